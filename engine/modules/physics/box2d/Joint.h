#pragma once

#include "Box2D.h"
#include "modules/physics/Joint.h"

namespace dido
{

class Reference;

namespace physics
{
namespace box2d
{

class World;
class Body;
struct UserDataCell;

class Joint : public physics::Joint
{
public:
	virtual ~Joint();

	virtual Body *getBodyA() const;
	virtual Body *getBodyB() const;
	// Sets what 2.4.1 no longer keeps from what the joint stores (springs
	// given as frequency and damping ratio); run before every step.
	virtual void refresh() {}

	Type getType() const { return kind; }
	bool isValid() const { return joint != nullptr; }
	b2Joint *getBox2DJoint() const { return joint; }
	World *getWorld() const { return world; }

	void getAnchors(b2Vec2 &a, b2Vec2 &b) const;
	b2Vec2 getReactionForce(float invDt) const;
	float getReactionTorque(float invDt) const;
	bool getCollideConnected() const;

	Reference *getUserData() const;
	void setUserData(Reference *ref);

	// Queued while the world is locked or inside one of its callbacks;
	// implicit: Box2D is removing the joint itself, with one of its bodies.
	void destroyJoint(bool implicit = false);

protected:
	Joint(Body *body1, Body *body2, Type kind);

	b2Joint *createJoint(b2JointDef *def);
	// Whether refresh has work to do: the world calls it only then.
	void setSoft(bool soft);

	World *world;
	UserDataCell *userData;
	Body *body1;
	Body *body2;
	b2Joint *joint;
	Type kind;
	bool soft;
};

} // box2d
} // physics
} // dido
