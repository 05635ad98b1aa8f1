#pragma once

#include "Box2D.h"
#include "modules/physics/Shape.h"
#include "common/StrongRef.h"

#include <vector>

namespace dido
{
namespace physics
{
namespace box2d
{

class Fixture;

// What 2.4.1 no longer keeps itself: whether an edge's or chain's ghost
// vertices were given, and whether a chain is a loop. Kept per Box2D shape.
struct Ghosts
{
	bool previous = false;
	bool next = false;
	bool loop = false;
};

Ghosts getGhosts(const b2Shape *shape);
void setGhosts(const b2Shape *shape, const Ghosts &ghosts);
void eraseGhosts(const b2Shape *shape);

// A view over one Box2D shape: owning it (made by a constructor), or a
// fixture's, which it can use only while that fixture exists.
class Shape : public physics::Shape
{
public:
	Shape(b2Shape *shape, bool own);
	Shape(b2Shape *shape, Fixture *fixture);
	virtual ~Shape();

	Type getType() const;
	float getRadius() const;
	int getChildCount() const;
	bool testPoint(float x, float y, float angle, float px, float py) const;
	// Positions in game units; the child index is checked.
	bool rayCast(b2Vec2 p1, b2Vec2 p2, float maxFraction, float x, float y, float angle, int child, b2Vec2 &normal, float &fraction) const;
	b2AABB computeAABB(float x, float y, float angle, int child) const;
	// Centre scaled up, inertia about the shape's origin scaled up twice.
	void computeMass(float density, float &cx, float &cy, float &mass, float &inertia) const;

	// False for a fixture's view once the fixture is gone.
	bool isValid() const;
	b2Shape *getBox2DShape() const { return shape; }

	// Throws Box2D's text for a child index outside the shape.
	void checkChild(int child) const;

protected:
	b2Shape *shape;
	bool own;
	StrongRef<Fixture> fixture;
};

class CircleShape : public Shape
{
public:
	using Shape::Shape;

	float getRadius() const;
	void setRadius(float r);
	void getPoint(float &x, float &y) const;
	void setPoint(float x, float y);
};

class PolygonShape : public Shape
{
public:
	using Shape::Shape;

	std::vector<b2Vec2> getPoints() const;
	bool validate() const;
};

class EdgeShape : public Shape
{
public:
	using Shape::Shape;

	void setNextVertex(float x, float y);
	void setNextVertex();
	void setPreviousVertex(float x, float y);
	void setPreviousVertex();
	bool getNextVertex(float &x, float &y) const;
	bool getPreviousVertex(float &x, float &y) const;
	void getPoints(b2Vec2 &v1, b2Vec2 &v2) const;
};

class ChainShape : public Shape
{
public:
	ChainShape(b2ChainShape *shape, bool loop, bool own);
	ChainShape(b2Shape *shape, Fixture *fixture);

	void setNextVertex(float x, float y);
	void setNextVertex();
	void setPreviousVertex(float x, float y);
	void setPreviousVertex();
	bool getNextVertex(float &x, float &y) const;
	bool getPreviousVertex(float &x, float &y) const;
	EdgeShape *getChildEdge(int index) const;
	int getVertexCount() const;
	b2Vec2 getPoint(int index) const;
	const b2Vec2 *getPoints() const;
	bool isLoop() const;

private:
	b2ChainShape *chain() const { return (b2ChainShape *) shape; }
};

} // box2d
} // physics
} // dido
