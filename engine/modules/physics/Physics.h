#pragma once

// dido.physics: rigid bodies, fixtures, shapes, contacts and joints in worlds
// stepped by the engine, with lengths in game units (pixels) scaled by one
// process-wide meter.
// Back ends: box2d (Debian's Box2D 2.4.1, with the checks a script can reach
// made before the library sees the call).
// Depends on: common (objects, Lua binding runtime, Memoizer, Reference).

#include "common/Module.h"

namespace dido
{
namespace physics
{

// The module's one creation point: the first back end that starts.
Module *createPhysics();

} // physics
} // dido
