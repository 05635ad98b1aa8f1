// dido.physics from Lua beside Box2D driven from C++: one fixed scene (a
// 20-row box pyramid and 500 circles in a chain bowl) stepped 600 times at
// 1/60, with no callbacks, with four empty callbacks and with a filter (Lua
// functions against empty C++ listeners), and every body's position read
// from Lua each frame against a bare C function doing the same read.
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

// The scene, in game units; the C++ side divides by the meter as the engine does.
const char *SCENE = R"(
local p = dido.physics
world = p.newWorld(0, 9.81 * 30)
local bowl = p.newBody(world, 0, 0)
p.newFixture(bowl, p.newChainShape(false, -600, -1200, -600, 600, 600, 600, 600, -1200))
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

double runScene(const char *extra)
{
	lua_State *L = luaScene(extra);
	double t = stepLua(L);
	lua_close(L);
	return t;
}

struct Listener : public b2ContactListener, public b2ContactFilter
{
	bool listen, filter;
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
double runCpp(bool listen, bool filter, long *calls = nullptr)
{
	RawBox2D raw;
	b2World world(b2Vec2(0.0f, 9.81f));
	Listener listener;
	if (listen)
		world.SetContactListener(&listener);
	if (filter)
		world.SetContactFilter(&listener);
	b2BodyDef def;
	b2Body *bowl = world.CreateBody(&def);
	b2Vec2 points[] = {{-600, -1200}, {-600, 600}, {600, 600}, {600, -1200}};
	for (b2Vec2 &v : points)
		v *= 1.0f / METER;
	b2ChainShape chain;
	chain.CreateChain(points, 4, points[0] - (points[1] - points[0]), points[3] + (points[3] - points[2]));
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
	if (calls != nullptr)
		*calls = listener.calls;
	return t;
}

void BM_PhysicsScene(benchmark::State &state)
{
	bench::compare(state, steps("physics scene, no callbacks", 1.1, TURNS),
		[] { return runScene(""); }, [] { return runCpp(false, false); });
}
DIDO_FIGURE(BM_PhysicsScene);

// Shown for what a Lua callback costs beside an empty C++ one.
void BM_PhysicsCallbacks(benchmark::State &state)
{
	long calls = 0;
	runCpp(true, false, &calls);
	bench::Figure f = steps("physics scene, four empty Lua callbacks", 0, TURNS);
	bench::compare(state, f, [] { return runScene("local f = function() end world:setCallbacks(f, f, f, f)"); },
		[] { return runCpp(true, false); });
	printf("(%ld contact callbacks in the scene)\n", calls);
}
DIDO_FIGURE(BM_PhysicsCallbacks);

void BM_PhysicsFilter(benchmark::State &state)
{
	long calls = 0;
	runCpp(false, true, &calls);
	bench::compare(state, steps("physics scene, a Lua contact filter", 0, TURNS),
		[] { return runScene("world:setContactFilter(function() return true end)"); }, [] { return runCpp(false, true); });
	printf("(%ld filter calls in the scene)\n", calls);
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
	const char *loop = "local list = ... for i = 1, 600 do for j = 1, #list do local x, y = list[j]:getPosition() end end";
	check(L, luaL_loadstring(L, loop));
	int fn = luaL_ref(L, LUA_REGISTRYINDEX);
	auto run = [&](const char *list) {
		lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
		lua_getglobal(L, list);
		return bench::cpuTimeOf([&] { check(L, lua_pcall(L, 1, 0, 0)); });
	};
	bench::Figure f;
	f.name = "physics Body:getPosition from Lua";
	f.items = STEPS * BODIES;
	f.unit = "call";
	f.goal = 1.2;
	f.turns = 7;
	bench::compare(state, f, [&] { return run("bodies"); }, [&] { return run("bare"); });
	lua_close(L);
}
DIDO_FIGURE(BM_PhysicsPositions);

} // anonymous
