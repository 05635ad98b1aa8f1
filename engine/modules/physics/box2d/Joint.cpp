/*
 * Wraps one Box2D joint for the game: it checks the bodies, creates the joint, finds the wrapper
 * again from it and tears both down. A subclass constructor fills a definition and passes it to
 * createJoint, which must run before any method that reads the joint. From then until destroyJoint
 * the wrapper holds a reference to itself on Box2D's behalf.
 */
#include "Joint.h"
#include "World.h"
#include "Body.h"
#include "Physics.h"
#include "common/Memoizer.h"
#include "common/Reference.h"
#include "common/Exception.h"

namespace dido
{
namespace physics
{
namespace box2d
{

Joint::Joint(Body *body1, Body *body2, Type kind)
	: world(body1->getWorld())
	, userData(nullptr)
	, body1(body1)
	, body2(body2)
	, joint(nullptr)
	, kind(kind)
	, soft(false)
{
	// A mouse joint passes no second body, so the pair checks are skipped for it.
	if (body2 != nullptr)
	{
		didoAssert(body1 != body2, "def->bodyA != def->bodyB");
		if (body2->getWorld() != world)
			throw Exception("Physics error: a joint's bodies must be in the same world");
	}
	didoAssert(!world->isLocked(), "IsLocked() == false");
	userData = new UserDataCell();
}

Joint::~Joint()
{
	if (userData != nullptr)
		delete userData->ref;
	delete userData;
}

b2Joint *Joint::createJoint(b2JointDef *def)
{
	// Box2D keeps the cell's address, so setUserData can change the cell's contents without
	// touching the joint.
	def->userData.pointer = (uintptr_t) userData;
	joint = world->getBox2DWorld()->CreateJoint(def);
	Memoizer::add(joint, this);
	retain();
	return joint;
}

void Joint::setSoft(bool s)
{
	if (s != soft)
	{
		soft = s;
		if (s)
			world->addSoftJoint(this);
		else
			world->removeSoftJoint(this);
	}
}

Body *Joint::getBodyA() const
{
	b2Body *b = joint->GetBodyA();
	return b != nullptr ? findBody(b) : nullptr;
}

Body *Joint::getBodyB() const
{
	b2Body *b = joint->GetBodyB();
	return b != nullptr ? findBody(b) : nullptr;
}

void Joint::getAnchors(b2Vec2 &a, b2Vec2 &b) const
{
	a = Physics::scaleUp(joint->GetAnchorA());
	b = Physics::scaleUp(joint->GetAnchorB());
}

b2Vec2 Joint::getReactionForce(float invDt) const
{
	return Physics::scaleUp(joint->GetReactionForce(invDt));
}

float Joint::getReactionTorque(float invDt) const
{
	return Physics::scaleUp(Physics::scaleUp(joint->GetReactionTorque(invDt)));
}

bool Joint::getCollideConnected() const
{
	return joint->GetCollideConnected();
}

Reference *Joint::getUserData() const
{
	return userData != nullptr ? userData->ref : nullptr;
}

void Joint::setUserData(Reference *ref)
{
	delete userData->ref;
	userData->ref = ref;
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

	// Kept in a local because the gear and Memoizer clean-up are keyed by the Box2D pointer.
	b2Joint *j = joint;
	if (!implicit)
	{
		// A gear joint never outlives the joints it couples.
		world->destroyGearsOf(j);
		world->getBox2DWorld()->DestroyJoint(j);
	}
	setSoft(false);
	world->removeGearJoint(this);
	Memoizer::remove(j);
	joint = nullptr;
	// Balances the retain in createJoint; it comes last because it may delete this object.
	release();
}

} // box2d
} // physics
} // dido
