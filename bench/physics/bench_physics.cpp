// dido.physics from Lua beside Box2D driven from C++: one fixed scene (a
// 20-row box pyramid and 500 circles in a chain bowl) stepped 600 times at
// 1/60, with no callbacks, four empty Lua callbacks, a Lua filter, and every
// body's position read from Lua each frame. The ratios print at the end.
#include "common/runtime.h"
#include "modules/physics/box2d/Box2D.h"
#include "modules/physics/box2d/Contacts.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

extern "C" int luaopen_dido_physics(lua_State *L);

using namespace dido;

namespace
{

const int STEPS = 600;
const float METER = 30.0f;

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

const char *VARIANTS[][2] = {
	{"no callbacks (lua)", ""},
	{"four empty callbacks (lua)", "local f = function() end world:setCallbacks(f, f, f, f)"},
	{"a filter (lua)", "world:setContactFilter(function() return true end)"},
	{"reading positions (lua)", ""},
	{"positions only (lua)", ""},
};

struct Counts
{
	long begin = 0, end = 0, pre = 0, post = 0, filter = 0;
};

// Best seconds per run of each benchmark, for the ratios.
struct Report
{
	std::map<std::string, double> best;
	Counts counts;

	void record(const std::string &name, double seconds)
	{
		auto it = best.find(name);
		if (it == best.end() || seconds < it->second)
			best[name] = seconds;
	}

	~Report()
	{
		auto get = [&](const char *n) { auto it = best.find(n); return it == best.end() ? 0.0 : it->second; };
		double c = get("scene (c++)");
		if (c == 0.0)
			return;
		printf("\n%-30s %12s %12s %8s\n", "engine through Lua", "ms/step", "c++ ms/step", "ratio");
		for (int i = 0; i < 4; i++)
		{
			auto &v = VARIANTS[i];
			double l = get(v[0]);
			if (l > 0.0)
				printf("%-30s %12.3f %12.3f %7.2fx\n", v[0], l * 1e3 / STEPS, c * 1e3 / STEPS, l / c);
		}
		double hooked = get("scene (c++, engine tables)");
		if (hooked > 0.0)
			printf("%-30s %12.3f %12.3f %7.2fx  (C++ with the engine's contact tables, against the library's)\n",
				"scene (c++, engine tables)", hooked * 1e3 / STEPS, c * 1e3 / STEPS, hooked / c);
		double none = get(VARIANTS[0][0]);
		long contacts = counts.begin + counts.end + counts.pre + counts.post;
		if (none > 0.0 && contacts > 0)
			printf("cost per contact callback: %.3f us (%ld calls)\n", (get(VARIANTS[1][0]) - none) * 1e6 / contacts, contacts);
		if (none > 0.0 && counts.filter > 0)
			printf("cost per filter call: %.3f us (%ld calls)\n", (get(VARIANTS[2][0]) - none) * 1e6 / counts.filter, counts.filter);
		double lua = get(VARIANTS[4][0]), cpp = get("positions only (c++)");
		if (lua > 0.0 && cpp > 0.0)
			printf("reading 710 positions a frame: %.3f us from Lua, %.3f us from C++ (%.1fx)\n",
				lua * 1e6 / STEPS, cpp * 1e6 / STEPS, lua / cpp);
	}
};

Report report;

void check(lua_State *L, int status)
{
	if (status != 0)
	{
		fprintf(stderr, "%s\n", lua_tostring(L, -1));
		abort();
	}
}

double runLua(int variant)
{
	const char *loops[] = {
		"local w = world for i = 1, 600 do w:update(1 / 60) end",
		"local w = world for i = 1, 600 do w:update(1 / 60) end",
		"local w = world for i = 1, 600 do w:update(1 / 60) end",
		"local w, list = world, bodies for i = 1, 600 do w:update(1 / 60) for j = 1, #list do local x, y = list[j]:getPosition() end end",
		"local list = bodies for i = 1, 600 do for j = 1, #list do local x, y = list[j]:getPosition() end end",
	};
	lua_State *L = luax_newstate();
	luax_insistpinnedthread(L);
	lua_newtable(L);
	lua_setglobal(L, "dido");
	lua_pushcfunction(L, luaopen_dido_physics);
	lua_call(L, 0, 0);
	check(L, luaL_dostring(L, SCENE));
	check(L, luaL_dostring(L, VARIANTS[variant][1]));
	check(L, luaL_loadstring(L, loops[variant]));
	auto start = std::chrono::steady_clock::now();
	check(L, lua_pcall(L, 0, 0, 0));
	std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
	lua_close(L);
	return took.count();
}

struct Counter : public b2ContactListener, public b2ContactFilter
{
	Counts counts;
	void BeginContact(b2Contact *) override { counts.begin++; }
	void EndContact(b2Contact *) override { counts.end++; }
	void PreSolve(b2Contact *, const b2Manifold *) override { counts.pre++; }
	void PostSolve(b2Contact *, const b2ContactImpulse *) override { counts.post++; }
	bool ShouldCollide(b2Fixture *a, b2Fixture *b) override
	{
		counts.filter++;
		return b2ContactFilter::ShouldCollide(a, b);
	}
};

// The same scene made and stepped by Box2D alone; or, with positionsOnly,
// made once and its positions read every frame.
void runScene(Counter *counter, bool positionsOnly = false)
{
	b2World world(b2Vec2(0.0f, 9.81f));
	if (counter != nullptr)
	{
		world.SetContactListener(counter);
		world.SetContactFilter(counter);
	}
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
	if (positionsOnly)
	{
		auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < STEPS; i++)
		{
			for (b2Body *b = world.GetBodyList(); b != nullptr; b = b->GetNext())
			{
				b2Vec2 p = b->GetPosition();
				float x = p.x * METER, y = p.y * METER;
				benchmark::DoNotOptimize(x);
				benchmark::DoNotOptimize(y);
			}
		}
		std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
		report.record("positions only (c++)", took.count());
		return;
	}
	for (int i = 0; i < STEPS; i++)
		world.Step(1.0f / 60.0f, 8, 6);
}

// Engine and library runs taken in turns, so a busy machine slows both alike.
void BM_Scene(benchmark::State &state)
{
	for (auto _ : state)
	{
		for (int v = 0; v < 5; v++)
			report.record(VARIANTS[v][0], runLua(v));

		// Box2D's own contact tables, as a program using the library alone has them.
		physics::box2d::removeContactHooks();
		auto start = std::chrono::steady_clock::now();
		runScene(nullptr);
		std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
		report.record("scene (c++)", took.count());
		runScene(nullptr, true);
		physics::box2d::installContactHooks();

		start = std::chrono::steady_clock::now();
		runScene(nullptr);
		took = std::chrono::steady_clock::now() - start;
		report.record("scene (c++, engine tables)", took.count());
	}
	physics::box2d::removeContactHooks();
	Counter counter;
	runScene(&counter);
	report.counts = counter.counts;
	physics::box2d::installContactHooks();
}
BENCHMARK(BM_Scene)->Iterations(5)->Unit(benchmark::kMillisecond);

} // anonymous
