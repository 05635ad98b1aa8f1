#pragma once

// Box2D as the physics back end sees it: the library's inline checks call
// didoAssert instead of the C library's assert, which would end the process.
namespace dido
{
namespace physics
{
namespace box2d
{

// Throws "Box2D assertion failed: <text>" when the condition does not hold.
void didoAssert(bool condition, const char *text);

} // box2d
} // physics
} // dido

#include <box2d/b2_common.h>
#undef b2Assert
#define b2Assert(A) ::dido::physics::box2d::didoAssert((A), #A)
#include <box2d/box2d.h>
#include <box2d/b2_distance.h>

namespace dido
{
namespace physics
{
namespace box2d
{

inline bool isFinite(float v)
{
	return v - v == 0.0f;
}

inline bool isFinite(const b2Vec2 &v)
{
	return isFinite(v.x) && isFinite(v.y);
}

} // box2d
} // physics
} // dido
