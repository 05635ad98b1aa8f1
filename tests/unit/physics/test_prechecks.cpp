// The checks the physics wrappers make before Box2D sees a call must never
// let through what Box2D's own checks (which end the process) refuse. Random
// near-degenerate input: whatever a check accepts is handed to Box2D here,
// so a check that is too lenient ends this test run.
#include "modules/physics/box2d/Box2D.h"
#include "modules/physics/box2d/Physics.h"
#include "modules/physics/box2d/World.h"
#include "modules/physics/box2d/Body.h"
#include "modules/physics/box2d/Fixture.h"
#include "modules/physics/box2d/Shape.h"
#include "common/StrongRef.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace dido;
using namespace dido::physics::box2d;

namespace
{

bool accepted(const std::vector<b2Vec2> &vs)
{
	try
	{
		Physics::checkPolygon(vs.data(), (int) vs.size());
		return true;
	}
	catch (const std::exception &)
	{
		return false;
	}
}

} // anonymous

TEST(PhysicsChecks, PolygonsTheCheckAcceptsAreAcceptedByBox2D)
{
	std::mt19937 rng(24);
	std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
	int accepts = 0, refusals = 0;
	for (int i = 0; i < 20000; i++)
	{
		int n = 3 + (int) (rng() % 6);
		// Points in a cluster of varying size, squeezed toward a line now and then,
		// so many cases sit near Box2D's weld distance and area limit.
		float size = std::pow(10.0f, -3.5f + 3.0f * (unit(rng) + 1.0f) * 0.5f);
		float squeeze = rng() % 3 == 0 ? std::pow(10.0f, -6.0f * (unit(rng) + 1.0f) * 0.5f) : 1.0f;
		b2Vec2 centre(unit(rng) * 10.0f, unit(rng) * 10.0f);
		std::vector<b2Vec2> vs;
		for (int k = 0; k < n; k++)
			vs.push_back(centre + b2Vec2(unit(rng) * size, unit(rng) * size * squeeze));
		if (!accepted(vs))
		{
			refusals++;
			continue;
		}
		accepts++;
		b2PolygonShape shape;
		shape.Set(vs.data(), n);
		b2MassData mass;
		shape.ComputeMass(&mass, 1.0f);
		EXPECT_GT(mass.mass, 0.0f);
	}
	// Both sides of the limits were reached.
	EXPECT_GT(accepts, 1000);
	EXPECT_GT(refusals, 1000);
}

// A body's mass data and a small circle far from its body's origin, both near
// the point where the inertia about the centre of mass rounds away.
TEST(PhysicsChecks, MassTheChecksAcceptAreAcceptedByBox2D)
{
	std::mt19937 rng(25);
	std::uniform_real_distribution<float> unit(0.0f, 1.0f);
	World *world = new World(b2Vec2(0.0f, 0.0f), true);
	int accepts = 0, refusals = 0;
	for (int i = 0; i < 4000; i++)
	{
		Body *body = new Body(world, b2Vec2(0.0f, 0.0f), Body::BODY_DYNAMIC);
		float x = std::pow(10.0f, 4.0f * unit(rng));
		float mass = std::pow(10.0f, 4.0f * unit(rng) - 2.0f);
		float inertia = mass * x * x * (1.0f + (unit(rng) - 0.5f) * 1e-5f);
		try
		{
			if (i % 2 == 0)
				body->setMassData(x, 0.0f, mass, inertia);
			else
			{
				StrongRef<CircleShape> circle(Physics().newCircleShape(x, 0.0f, std::pow(10.0f, 2.0f * unit(rng) - 2.0f)), Acquire::NORETAIN);
				Fixture *f = new Fixture(body, circle.get(), 1.0f);
				f->release();
			}
			accepts++;
		}
		catch (const std::exception &)
		{
			refusals++;
		}
		body->destroy();
		body->release();
	}
	world->release();
	EXPECT_GT(accepts, 100);
	EXPECT_GT(refusals, 100);
}
