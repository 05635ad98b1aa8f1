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

	// The checks Box2D makes, made first so a script's bad input never
	// reaches one of the library's own (which end the process).
	static void checkPolygon(const b2Vec2 *vertices, int count);
	static void checkPolygonArea(const b2PolygonShape &polygon);
	static void checkRayInput(const b2RayCastInput &input);
	static void checkChain(const b2Vec2 *vertices, int count, bool loop);

private:
	static int meter;
};

} // box2d
} // physics
} // dido
