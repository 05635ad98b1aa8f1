#pragma once

#include "Box2D.h"
#include "common/Module.h"
#include "modules/physics/Body.h"

#include <vector>

namespace dido
{
namespace physics
{
namespace box2d
{

class World;
class Body;
class Fixture;
class Shape;
class CircleShape;
class PolygonShape;
class EdgeShape;
class ChainShape;
class Joint;

class Physics : public Module
{
public:
	Physics();
	virtual ~Physics();

	ModuleType getModuleType() const override { return MODULE_PHYSICS; }
	const char *getName() const override { return "dido.physics.box2d"; }

	World *newWorld(float gx, float gy, bool sleep);
	Body *newBody(World *world, float x, float y, physics::Body::Type type);
	Fixture *newFixture(Body *body, Shape *shape, float density);

	CircleShape *newCircleShape(float radius);
	CircleShape *newCircleShape(float x, float y, float radius);
	PolygonShape *newRectangleShape(float w, float h);
	PolygonShape *newRectangleShape(float x, float y, float w, float h, float angle);
	EdgeShape *newEdgeShape(float x1, float y1, float x2, float y2);
	// Vertices in game units.
	PolygonShape *newPolygonShape(const std::vector<b2Vec2> &vertices);
	ChainShape *newChainShape(bool loop, const std::vector<b2Vec2> &vertices);

	static void setMeter(int scale);
	static int getMeter();

	static float scaleDown(float f) { return f / (float) meter; }
	static float scaleUp(float f) { return f * (float) meter; }
	static b2Vec2 scaleDown(const b2Vec2 &v) { return b2Vec2(scaleDown(v.x), scaleDown(v.y)); }
	static b2Vec2 scaleUp(const b2Vec2 &v) { return b2Vec2(scaleUp(v.x), scaleUp(v.y)); }
	static b2AABB scaleDown(const b2AABB &a);
	static b2AABB scaleUp(const b2AABB &a);
	static void scaleDown(float &x, float &y) { x = scaleDown(x); y = scaleDown(y); }
	static void scaleUp(float &x, float &y) { x = scaleUp(x); y = scaleUp(y); }
	// The centre scaled up once, the inertia twice.
	static void scaleUp(const b2MassData &data, float &x, float &y, float &mass, float &inertia);

	// The checks Box2D makes, made first so a script's bad input never
	// reaches one of the library's own (which end the process).
	static void checkPolygon(const b2Vec2 *vertices, int count);
	static void checkPolygonArea(const b2PolygonShape &polygon);
	// A ray in Box2D units from one in game units, checked.
	static b2RayCastInput rayInput(const b2Vec2 &p1, const b2Vec2 &p2, float maxFraction);
	static void checkChain(const b2Vec2 *vertices, int count, bool loop);

private:
	static int meter;
};

// The engine object wrapping a Box2D one. Each is known from its creation
// until its destruction, so a miss throws ("A body has escaped Memoizer!").
Body *findBody(b2Body *b);
Fixture *findFixture(b2Fixture *f);
Joint *findJoint(b2Joint *j);

} // box2d
} // physics
} // dido
