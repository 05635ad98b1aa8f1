#pragma once

#include "Box2D.h"
#include "common/Object.h"
#include "modules/physics/Shape.h"

#include <cstdint>

namespace dido
{

class Reference;

namespace physics
{
namespace box2d
{

class Body;
class Shape;
struct UserDataCell;

class Fixture : public Object
{
public:
	Fixture(Body *body, Shape *shape, float density);
	virtual ~Fixture();

	physics::Shape::Type getType() const;
	void setFriction(float friction);
	void setRestitution(float restitution);
	void setDensity(float density);
	void setSensor(bool sensor);
	// Carries out a sensor change a step's callback asked for, once the step is over.
	void applyPendingSensor();
	float getFriction() const;
	float getRestitution() const;
	float getDensity() const;
	bool isSensor() const;
	Body *getBody() const { return body; }
	// A new view of the fixture's shape, owned by the caller.
	Shape *getShape();
	bool isValid() const { return fixture != nullptr; }

	void setFilterData(const int v[3]);
	void getFilterData(int v[3]) const;
	uint16_t getCategoryBits() const;
	void setCategoryBits(uint16_t bits);
	uint16_t getMaskBits() const;
	void setMaskBits(uint16_t bits);
	int getGroupIndex() const;
	void setGroupIndex(int index);

	bool testPoint(float x, float y) const;
	// Child indices are 0-based and checked.
	bool rayCast(b2Vec2 p1, b2Vec2 p2, float maxFraction, int child, b2Vec2 &normal, float &fraction) const;
	b2AABB getBoundingBox(int child) const;
	void getMassData(float &x, float &y, float &mass, float &inertia) const;

	Reference *getUserData() const;
	void setUserData(Reference *ref);

	// implicit: Box2D is removing the fixture itself, with its body.
	void destroy(bool implicit = false);

	b2Fixture *getBox2DFixture() const { return fixture; }

private:
	Body *body;
	// -1, or the sensor flag a callback set while the world stepped.
	int pendingSensor;
	UserDataCell *userData;
	b2Fixture *fixture;
};

} // box2d
} // physics
} // dido
