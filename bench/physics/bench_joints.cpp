// Joints from Lua beside Box2D driven from C++: a chain of 200 revolute
// joints and 50 cars on motor-driven wheel joints, each stepped 600 times at
// 1/60. The wheel springs, kept as frequency and damping ratio, are turned
// into 2.4.1's stiffness before every step; that refresh is set beside the
// steps it belongs to.
#include "physics_bench.h"
#include "modules/physics/box2d/World.h"

using namespace dido;
using namespace dido::bench::physics;

namespace
{

const float G = 9.81f;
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

double runRefresh()
{
	lua_State *L = newScene(CARS);
	lua_getglobal(L, "world");
	physics::box2d::World *world = luax_checktype<physics::box2d::World>(L, -1, TYPE_WORLD);
	double t = bench::cpuTimeOf([&] {
		for (int i = 0; i < STEPS; i++)
			world->refreshJoints();
	});
	lua_close(L);
	return t;
}

double runChain()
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
	return stepBox2D(world);
}

double runCars()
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
			jd.maxMotorTorque = 2e5f / (METER * METER);
			// A program on 2.4.1 alone sets the spring once.
			b2LinearStiffness(jd.stiffness, jd.damping, 2.0f, 0.7f, chassis, wheel);
			world.CreateJoint(&jd);
		}
	}
	return stepBox2D(world);
}

void BM_JointChain(benchmark::State &state)
{
	bench::compare(state, steps("joints, a chain of 200 revolute joints", 1.1, TURNS), [] { return runLua(CHAIN); }, runChain);
}
DIDO_FIGURE(BM_JointChain);

void BM_JointCars(benchmark::State &state)
{
	bench::compare(state, steps("joints, 50 cars on wheel joints", 1.1, TURNS), [] { return runLua(CARS); }, runCars);
}
DIDO_FIGURE(BM_JointCars);

// The refresh against the engine's own steps of the same scene: the ratio is
// the refresh's share of a step.
void BM_JointSpringRefresh(benchmark::State &state)
{
	bench::compare(state, steps("joints, spring refresh / cars step", 0.01, TURNS), runRefresh, [] { return runLua(CARS); });
}
DIDO_FIGURE(BM_JointSpringRefresh);

} // anonymous
