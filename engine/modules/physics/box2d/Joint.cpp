#include "Joint.h"
#include "World.h"
#include "common/Memoizer.h"

namespace dido
{
namespace physics
{
namespace box2d
{

Joint::Joint(World *world)
	: world(world)
	, joint(nullptr)
{
}

Joint::~Joint()
{
}

void Joint::destroyJoint(bool implicit)
{
	if (joint == nullptr)
		return;
	if (!implicit && world->isLocked())
	{
		world->queueDestroy(this);
		return;
	}
	b2Joint *j = joint;
	Memoizer::remove(j);
	joint = nullptr;
	if (!implicit)
		world->getBox2DWorld()->DestroyJoint(j);
	release();
}

} // box2d
} // physics
} // dido
