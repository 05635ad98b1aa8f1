// Joints from Lua beside Box2D driven from C++: a chain of 200 revolute
// joints and 50 cars on motor-driven wheel joints, each stepped 600 times at
// 1/60; both sides end with every body in the same place. The wheel springs,
// kept as frequency and damping ratio, are turned into 2.4.1's stiffness
// before every step, on the effective mass along the axis at the current
// pose (the C++ side does the same, as a program wanting those springs on
// 2.4.1 must); that refresh is also set beside the steps it belongs to.
#include "physics_bench.h"
#include "modules/physics/box2d/World.h"

#include <cstdio>
#include <string>

using namespace dido;
using namespace dido::bench::physics;

namespace
{

// The gravity as the engine gets it: a Lua number, then a float.
const float G = (float) (9.81 * 30) / METER;
const int TURNS = 5;

const char *CHAIN = R"(
local p = dido.physics
world = p.newWorld(0, 9.81 * 30)
local anchor = p.newBody(world, 0, 0)
local link = p.newRectangleShape(10, 4)
local previous = anchor
for i = 1, 200 do
	local b = p.newBody(world, i * 10 - 5, 0, "dynamic")
	p.newFixture(b, link)
	p.newRevoluteJoint(previous, b, (i - 1) * 10, 0)
	previous = b
end
)";

const char *CARS = R"(
local p = dido.physics
world = p.newWorld(0, 9.81 * 30)
local ground = p.newBody(world, 0, 300)
p.newFixture(ground, p.newEdgeShape(-20000, 0, 20000, 0))
local chassisShape = p.newRectangleShape(80, 20)
local wheelShape = p.newCircleShape(12)
for i = 0, 49 do
	local x = i * 150
	local chassis = p.newBody(world, x, 250, "dynamic")
	p.newFixture(chassis, chassisShape)
	for _, dx in ipairs({-30, 30}) do
		local wheel = p.newBody(world, x + dx, 280, "dynamic")
		p.newFixture(wheel, wheelShape)
		local j = p.newWheelJoint(chassis, wheel, x + dx, 280, 0, 1)
		j:setMotorEnabled(true)
		j:setMotorSpeed(5)
		j:setMaxMotorTorque(2e5)
	end
end
)";

// The wheel springs of a world that have a stiffness: the ones refreshed.
// (Their values follow the bodies, so they differ once the cars have moved.)
std::string springs(const b2World &world)
{
	int wheels = 0, sprung = 0;
	for (const b2Joint *j = world.GetJointList(); j != nullptr; j = j->GetNext())
	{
		if (j->GetType() != e_wheelJoint)
			continue;
		wheels++;
		sprung += ((const b2WheelJoint *) j)->GetStiffness() > 0;
	}
	return std::to_string(sprung) + " of " + std::to_string(wheels) + " wheels sprung";
}

// The refresh alone, STEPS times; or, with stepping, the steps it belongs to.
double runRefresh(bool stepping, std::string &result)
{
	lua_State *L = newScene(CARS);
	lua_getglobal(L, "world");
	physics::box2d::World *world = luax_checktype<physics::box2d::World>(L, -1, TYPE_WORLD);
	lua_pop(L, 1);
	double t = stepping ? stepLua(L) : bench::cpuTimeOf([&] {
		for (int i = 0; i < STEPS; i++)
			world->refreshJoints();
	});
	result = springs(*world->getBox2DWorld());
	lua_close(L);
	return t;
}

double runChain(std::string &result)
{
	RawBox2D raw;
	b2World world(b2Vec2(0.0f, G));
	b2BodyDef def;
	b2Body *previous = world.CreateBody(&def);
	b2PolygonShape link;
	link.SetAsBox(5.0f / METER, 2.0f / METER);
	def.type = b2_dynamicBody;
	for (int i = 1; i <= 200; i++)
	{
		def.position.Set((i * 10 - 5) / METER, 0.0f);
		b2Body *b = world.CreateBody(&def);
		b->CreateFixture(&link, 1.0f);
		b2RevoluteJointDef jd;
		jd.Initialize(previous, b, b2Vec2((i - 1) * 10 / METER, 0.0f));
		world.CreateJoint(&jd);
		previous = b;
	}
	double t = stepBox2D(world);
	result = outcome(world);
	return t;
}

// A spring of 2 Hz and damping ratio 0.7 on every wheel joint, from the
// effective mass along its axis at the current pose.
void refreshWheelSprings(b2World &world)
{
	const float omega = 6.28318530718f * 2.0f;
	for (b2Joint *j = world.GetJointList(); j != nullptr; j = j->GetNext())
	{
		if (j->GetType() != e_wheelJoint)
			continue;
		b2WheelJoint *w = (b2WheelJoint *) j;
		const b2Body *a = w->GetBodyA(), *b = w->GetBodyB();
		b2Vec2 rA = b2Mul(a->GetTransform().q, w->GetLocalAnchorA() - a->GetLocalCenter());
		b2Vec2 rB = b2Mul(b->GetTransform().q, w->GetLocalAnchorB() - b->GetLocalCenter());
		b2Vec2 d = b->GetWorldCenter() + rB - a->GetWorldCenter() - rA;
		b2Vec2 ax = b2Mul(a->GetTransform().q, w->GetLocalAxisA());
		float sAx = b2Cross(d + rA, ax), sBx = b2Cross(rB, ax);
		auto inverse = [](const b2Body *body, float &m, float &i) {
			float mass = body->GetMass();
			const b2Vec2 &c = body->GetLocalCenter();
			float inertia = body->GetInertia() - mass * b2Dot(c, c);
			m = mass > 0.0f ? 1.0f / mass : 0.0f;
			i = inertia > 0.0f ? 1.0f / inertia : 0.0f;
		};
		float mA, iA, mB, iB;
		inverse(a, mA, iA);
		inverse(b, mB, iB);
		float invMass = mA + mB + iA * sAx * sAx + iB * sBx * sBx;
		float mass = invMass > 0.0f ? 1.0f / invMass : 0.0f;
		w->SetStiffness(mass * omega * omega);
		w->SetDamping(2.0f * mass * 0.7f * omega);
	}
}

double runCars(std::string &result)
{
	RawBox2D raw;
	b2World world(b2Vec2(0.0f, G));
	b2BodyDef def;
	def.position.Set(0.0f, 300.0f / METER);
	b2Body *ground = world.CreateBody(&def);
	b2EdgeShape edge;
	edge.SetTwoSided(b2Vec2(-20000.0f / METER, 0.0f), b2Vec2(20000.0f / METER, 0.0f));
	ground->CreateFixture(&edge, 1.0f);
	b2PolygonShape chassisShape;
	chassisShape.SetAsBox(40.0f / METER, 10.0f / METER);
	b2CircleShape wheelShape;
	wheelShape.m_radius = 12.0f / METER;
	def.type = b2_dynamicBody;
	for (int i = 0; i < 50; i++)
	{
		float x = i * 150.0f;
		def.position.Set(x / METER, 250.0f / METER);
		b2Body *chassis = world.CreateBody(&def);
		chassis->CreateFixture(&chassisShape, 1.0f);
		for (float dx : {-30.0f, 30.0f})
		{
			def.position.Set((x + dx) / METER, 280.0f / METER);
			b2Body *wheel = world.CreateBody(&def);
			wheel->CreateFixture(&wheelShape, 1.0f);
			b2WheelJointDef jd;
			jd.Initialize(chassis, wheel, wheel->GetPosition(), b2Vec2(0.0f, 1.0f));
			jd.enableMotor = true;
			jd.motorSpeed = 5.0f;
			jd.maxMotorTorque = 2e5f / METER / METER;
			world.CreateJoint(&jd);
		}
	}
	refreshWheelSprings(world);
	double t = bench::cpuTimeOf([&] {
		for (int i = 0; i < STEPS; i++)
		{
			refreshWheelSprings(world);
			world.Step(1.0f / 60.0f, 8, 6);
		}
	});
	result = outcome(world);
	return t;
}

void jointFigure(benchmark::State &state, const char *name, const char *scene, double (*raw)(std::string &))
{
	std::string engineEnd, rawEnd;
	bench::compare(state, steps(name, 1.1, TURNS), [&] { return runLua(scene, engineEnd); },
		[&] { return raw(rawEnd); }, [&] { return bench::same("final positions", engineEnd, rawEnd); });
}

void BM_JointChain(benchmark::State &state)
{
	jointFigure(state, "joints, a chain of 200 revolute joints", CHAIN, runChain);
}
DIDO_FIGURE(BM_JointChain);

void BM_JointCars(benchmark::State &state)
{
	jointFigure(state, "joints, 50 cars on wheel joints", CARS, runCars);
}
DIDO_FIGURE(BM_JointCars);

// The refresh against the engine's own steps of the same scene: the ratio is
// the refresh's share of a step. Both refresh the same springs.
void BM_JointSpringRefresh(benchmark::State &state)
{
	std::string refreshed, stepped;
	bench::compare(state, steps("joints, spring refresh / cars step", 0.01, TURNS), [&] { return runRefresh(false, refreshed); },
		[&] { return runRefresh(true, stepped); }, [&] { return bench::same("springs", refreshed, stepped); });
}
DIDO_FIGURE(BM_JointSpringRefresh);

} // anonymous
