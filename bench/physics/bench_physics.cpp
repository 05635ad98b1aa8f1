// dido.physics from Lua beside Box2D driven from C++: one fixed scene (a
// 20-row box pyramid and 500 circles in a closed chain box) stepped 600 times
// at 1/60, with no callbacks, with four counting callbacks and with a
// counting filter (Lua functions against C++ listeners), and every body's
// position read from Lua each frame against a bare C function doing the same
// read. Both sides end with every body in the same place.
#include "physics_bench.h"
#include "modules/physics/box2d/Body.h"

#include <cstdio>
#include <string>

using namespace dido;
using namespace dido::bench::physics;

namespace
{

const int BODIES = 710;
const int TURNS = 3;

// The scene, in game units; the C++ side divides by the meter as the engine
// does. The box is a loop wound with its inside on the colliding side of
// every edge, where the engine's two-sided chains and 2.4.1's one-sided ones
// collide alike, so both sides simulate one scene.
const char *SCENE = R"(
local p = dido.physics
world = p.newWorld(0, 9.81 * 30)
local bowl = p.newBody(world, 0, 0)
p.newFixture(bowl, p.newChainShape(true, -600, -1200, -600, 600, 600, 600, 600, -1200))
bodies = {}
local box = p.newRectangleShape(20, 20)
for row = 0, 19 do
	for i = 0, 19 - row do
		local b = p.newBody(world, -200 + row * 10 + i * 21, 589 - row * 21, "dynamic")
		p.newFixture(b, box)
		bodies[#bodies + 1] = b
	end
end
local ball = p.newCircleShape(6)
for i = 0, 499 do
	local b = p.newBody(world, -500 + (i % 50) * 20, -100 - math.floor(i / 50) * 20, "dynamic")
	p.newFixture(b, ball)
	bodies[#bodies + 1] = b
end
)";

// The scene with a script's additions (callbacks, a filter).
lua_State *luaScene(const char *extra)
{
	lua_State *L = newScene(SCENE);
	check(L, luaL_dostring(L, extra));
	return L;
}

// What a side ended with: its outcome and the calls its callbacks counted.
struct Result
{
	std::string outcome;
	double calls = 0;
};

// The scene stepped from Lua; a script's callbacks count their calls in the
// global `calls`.
double runScene(const char *extra, Result &result)
{
	lua_State *L = luaScene(extra);
	check(L, luaL_dostring(L, "calls = 0"));
	double t = stepLua(L);
	result.outcome = outcome(luaWorld(L));
	lua_getglobal(L, "calls");
	result.calls = lua_tonumber(L, -1);
	lua_pop(L, 1);
	lua_close(L);
	return t;
}

std::string differs(const Result &engine, const Result &raw)
{
	return bench::same("final positions", engine.outcome, raw.outcome) + bench::same("callback calls", engine.calls, raw.calls);
}

struct Listener : public b2ContactListener, public b2ContactFilter
{
	long calls = 0;
	void BeginContact(b2Contact *) override { calls++; }
	void EndContact(b2Contact *) override { calls++; }
	void PreSolve(b2Contact *, const b2Manifold *) override { calls++; }
	void PostSolve(b2Contact *, const b2ContactImpulse *) override { calls++; }
	bool ShouldCollide(b2Fixture *a, b2Fixture *b) override
	{
		calls++;
		return b2ContactFilter::ShouldCollide(a, b);
	}
};

// The same scene made and stepped by Box2D alone, with Box2D's own contact
// tables, as a program using the library alone has them.
double runCpp(bool listen, bool filter, Result &result)
{
	RawBox2D raw;
	// The gravity as the engine gets it: a Lua number, then a float.
	b2World world(b2Vec2(0.0f, (float) (9.81 * 30) / METER));
	Listener listener;
	if (listen)
		world.SetContactListener(&listener);
	if (filter)
		world.SetContactFilter(&listener);
	b2BodyDef def;
	b2Body *bowl = world.CreateBody(&def);
	b2Vec2 points[] = {{-600, -1200}, {-600, 600}, {600, 600}, {600, -1200}};
	for (b2Vec2 &v : points)
		v = b2Vec2(v.x / METER, v.y / METER);
	b2ChainShape chain;
	chain.CreateLoop(points, 4);
	bowl->CreateFixture(&chain, 1.0f);

	b2PolygonShape box;
	box.SetAsBox(10.0f / METER, 10.0f / METER);
	def.type = b2_dynamicBody;
	for (int row = 0; row < 20; row++)
	{
		for (int i = 0; i < 20 - row; i++)
		{
			def.position.Set((-200.0f + row * 10 + i * 21) / METER, (589.0f - row * 21) / METER);
			world.CreateBody(&def)->CreateFixture(&box, 1.0f);
		}
	}
	b2CircleShape ball;
	ball.m_radius = 6.0f / METER;
	for (int i = 0; i < 500; i++)
	{
		def.position.Set((-500.0f + (i % 50) * 20) / METER, (-100.0f - (i / 50) * 20) / METER);
		world.CreateBody(&def)->CreateFixture(&ball, 1.0f);
	}
	double t = stepBox2D(world);
	result.outcome = outcome(world);
	result.calls = (double) listener.calls;
	return t;
}

void sceneFigure(benchmark::State &state, const bench::Figure &f, const char *extra, bool listen, bool filter)
{
	Result engine, raw;
	bench::compare(state, f, [&] { return runScene(extra, engine); }, [&] { return runCpp(listen, filter, raw); },
		[&] { return differs(engine, raw); });
	printf("(%s, %.0f callback calls)\n", raw.outcome.c_str(), raw.calls);
}

void BM_PhysicsScene(benchmark::State &state)
{
	sceneFigure(state, steps("physics scene, no callbacks", 1.1, TURNS), "", false, false);
}
DIDO_FIGURE(BM_PhysicsScene);

// Shown for what a Lua callback costs beside a C++ one doing the same count.
void BM_PhysicsCallbacks(benchmark::State &state)
{
	sceneFigure(state, steps("physics scene, four counting Lua callbacks", 0, TURNS),
		"local f = function() calls = calls + 1 end world:setCallbacks(f, f, f, f)", true, false);
}
DIDO_FIGURE(BM_PhysicsCallbacks);

void BM_PhysicsFilter(benchmark::State &state)
{
	sceneFigure(state, steps("physics scene, a counting Lua contact filter", 0, TURNS),
		"world:setContactFilter(function() calls = calls + 1 return true end)", false, true);
}
DIDO_FIGURE(BM_PhysicsFilter);

int bare_getPosition(lua_State *L)
{
	const b2Vec2 &p = (*(b2Body **) lua_touserdata(L, 1))->GetPosition();
	lua_pushnumber(L, p.x * METER);
	lua_pushnumber(L, p.y * METER);
	return 2;
}

// Every body's position read from Lua each frame, beside the same loop over
// bare userdata holding the same Box2D bodies.
void BM_PhysicsPositions(benchmark::State &state)
{
	lua_State *L = luaScene("");
	lua_newtable(L);
	lua_getglobal(L, "bodies");
	for (int i = 1; i <= BODIES; i++)
	{
		lua_rawgeti(L, -1, i);
		physics::box2d::Body *b = luax_checktype<physics::box2d::Body>(L, -1, TYPE_BODY);
		lua_pop(L, 1);
		b2Body **bare = (b2Body **) lua_newuserdata(L, sizeof(b2Body *));
		*bare = b->getBox2DBody();
		if (luaL_newmetatable(L, "bare.Body"))
		{
			lua_pushvalue(L, -1);
			lua_setfield(L, -2, "__index");
			lua_pushcfunction(L, bare_getPosition);
			lua_setfield(L, -2, "getPosition");
		}
		lua_setmetatable(L, -2);
		lua_rawseti(L, -3, i);
	}
	lua_pop(L, 1);
	lua_setglobal(L, "bare");
	const char *loop = "local list = ... local s = 0 for i = 1, 600 do for j = 1, #list do local x, y = list[j]:getPosition() s = s + x + y end end return s";
	check(L, luaL_loadstring(L, loop));
	int fn = luaL_ref(L, LUA_REGISTRYINDEX);
	double sums[2] = {0, 0};
	auto run = [&](const char *list, double &sum) {
		lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
		lua_getglobal(L, list);
		double t = bench::cpuTimeOf([&] { check(L, lua_pcall(L, 1, 1, 0)); });
		sum = lua_tonumber(L, -1);
		lua_pop(L, 1);
		return t;
	};
	bench::Figure f;
	f.name = "physics Body:getPosition from Lua";
	f.items = STEPS * BODIES;
	f.unit = "call";
	f.goal = 1.2;
	f.turns = 7;
	bench::compare(state, f, [&] { return run("bodies", sums[0]); }, [&] { return run("bare", sums[1]); },
		[&] { return bench::same("sum of the positions read", sums[0], sums[1]); });
	lua_close(L);
}
DIDO_FIGURE(BM_PhysicsPositions);

} // anonymous
