#pragma once

namespace dido
{
namespace physics
{
namespace box2d
{

// Replaces entries of Box2D's contact tables, once per process: every
// contact's destruction first invalidates its wrapper (Box2D frees contacts
// it never reports ending), and chains collide on both sides, as scripts
// written for the engine expect, instead of 2.4.1's one side.
void installContactHooks();
// Puts Box2D's own entries back (for measuring the library alone).
void removeContactHooks();

} // box2d
} // physics
} // dido
