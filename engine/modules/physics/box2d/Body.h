#pragma once

#include "Box2D.h"
#include "Physics.h"
#include "modules/physics/Body.h"

struct lua_State;

namespace dido
{

class Reference;

namespace physics
{
namespace box2d
{

class World;
class Shape;

// The heap cell a body, fixture or joint keeps its script's user data in;
// its address is the Box2D object's user-data pointer.
struct UserDataCell
{
	Reference *ref = nullptr;
};

class Body : public physics::Body
{
public:
	Body(World *world, b2Vec2 position, Type type);
	// Wraps a Box2D body that has no wrapper yet.
	explicit Body(b2Body *body);
	virtual ~Body();

	float getX() const;
	float getY() const;
	void getPosition(float &x, float &y) const
	{
		b2Vec2 p = Physics::scaleUp(body->GetPosition());
		x = p.x;
		y = p.y;
	}
	float getAngle() const;
	void getLinearVelocity(float &x, float &y) const;
	void getWorldCenter(float &x, float &y) const;
	void getLocalCenter(float &x, float &y) const;
	float getAngularVelocity() const;
	float getMass() const;
	float getInertia() const;
	void getMassData(float &x, float &y, float &mass, float &inertia) const;
	float getAngularDamping() const;
	float getLinearDamping() const;
	float getGravityScale() const;
	Type getType() const;

	void applyLinearImpulse(float ix, float iy, bool wake);
	void applyLinearImpulse(float ix, float iy, float x, float y, bool wake);
	void applyAngularImpulse(float impulse, bool wake);
	void applyTorque(float torque, bool wake);
	void applyForce(float fx, float fy, bool wake);
	void applyForce(float fx, float fy, float x, float y, bool wake);

	void setX(float x);
	void setY(float y);
	void setPosition(float x, float y);
	void setAngle(float angle);
	void setLinearVelocity(float x, float y);
	void setAngularVelocity(float w);
	void setAngularDamping(float d);
	void setLinearDamping(float d);
	void setGravityScale(float scale);
	void resetMassData();
	void setMassData(float x, float y, float mass, float inertia);
	void setMass(float mass);
	void setInertia(float inertia);
	void setType(Type type);

	void getWorldPoint(float x, float y, float &ox, float &oy) const;
	void getWorldVector(float x, float y, float &ox, float &oy) const;
	void getLocalPoint(float x, float y, float &ox, float &oy) const;
	void getLocalVector(float x, float y, float &ox, float &oy) const;
	void getLinearVelocityFromWorldPoint(float x, float y, float &ox, float &oy) const;
	void getLinearVelocityFromLocalPoint(float x, float y, float &ox, float &oy) const;

	bool isBullet() const;
	void setBullet(bool bullet);
	bool isActive() const;
	void setActive(bool active);
	bool isAwake() const;
	void setAwake(bool awake);
	bool isSleepingAllowed() const;
	void setSleepingAllowed(bool allow);
	bool isFixedRotation() const;
	void setFixedRotation(bool fixed);

	World *getWorld() const { return world; }
	b2Body *getBox2DBody() const { return body; }
	bool isValid() const { return body != nullptr; }

	// Queued while the world is locked or inside one of its callbacks.
	void destroy();

	// The user data, null when none was set.
	Reference *getUserData() const { return userData != nullptr ? userData->ref : nullptr; }
	// Takes over the reference.
	void setUserData(Reference *ref);

	// Refuses what would fail Box2D's mass checks once the body's mass is
	// recomputed with the given body type, plus an optional new fixture.
	void checkMass(b2BodyType type, bool fixedRotation, const b2Shape *extra = nullptr, float extraDensity = 0.0f,
		const b2Fixture *exclude = nullptr) const;

private:
	void checkUnlocked() const;
	void setTransform(const b2Vec2 &p, float angle);

	b2Body *body;
	World *world;
	UserDataCell *userData;
	// 2.4.1 keeps no awake flag for static bodies; scripts still see one.
	bool staticAwake;
};

} // box2d
} // physics
} // dido
