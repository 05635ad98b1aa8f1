#pragma once

#include "Box2D.h"
#include "common/Object.h"

namespace dido
{
namespace physics
{
namespace box2d
{

class Fixture;

// One Box2D contact, as long as Box2D keeps it; held only by Lua.
class Contact : public Object
{
public:
	explicit Contact(b2Contact *contact);
	virtual ~Contact();

	// The wrapper of a Box2D contact with a reference for the caller: the
	// live one, or a new one.
	static Contact *get(b2Contact *contact);

	void invalidate();
	bool isValid() const { return contact != nullptr; }

	// Points in game units; returns the point count.
	int getPositions(b2Vec2 points[2]) const;
	b2Vec2 getNormal() const;
	float getFriction() const;
	float getRestitution() const;
	void setFriction(float friction);
	void setRestitution(float restitution);
	void resetFriction();
	void resetRestitution();
	bool isEnabled() const;
	void setEnabled(bool enabled);
	bool isTouching() const;
	void setTangentSpeed(float speed);
	float getTangentSpeed() const;
	void getChildren(int &a, int &b) const;
	void getFixtures(Fixture *&a, Fixture *&b) const;

private:
	b2Contact *contact;
};

} // box2d
} // physics
} // dido
