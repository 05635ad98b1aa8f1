#pragma once

#include "Box2D.h"
#include "common/Object.h"

namespace dido
{
namespace physics
{
namespace box2d
{

class World;

// What the world needs of a joint: its Box2D joint and its destruction.
class Joint : public Object
{
public:
	virtual ~Joint();

	bool isValid() const { return joint != nullptr; }
	b2Joint *getBox2DJoint() const { return joint; }
	World *getWorld() const { return world; }

	// implicit: Box2D is removing the joint itself, with one of its bodies.
	void destroyJoint(bool implicit = false);

protected:
	Joint(World *world);

	World *world;
	b2Joint *joint;
};

} // box2d
} // physics
} // dido
