/*
 * Times one Box2D scene on two paths and reduces each to CPU seconds and a string that can be
 * compared. The Lua path runs newScene, stepLua, luaWorld and outcome; the C++ path holds a
 * RawBox2D while the caller's world goes through stepBox2D and outcome. The scene script must
 * leave its world in the global `world`, which both stepLua and luaWorld look up.
 */
#include "physics_bench.h"
#include "modules/physics/box2d/Contacts.h"
#include "modules/physics/box2d/World.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int luaopen_dido_physics(lua_State *L);

namespace dido
{
namespace bench
{
namespace physics
{

void check(lua_State *L, int status)
{
	if (status != 0)
		throw Failure(lua_tostring(L, -1));
}

lua_State *newScene(const char *scene)
{
	lua_State *L = luax_newstate();
	luax_insistpinnedthread(L);
	lua_newtable(L);
	lua_setglobal(L, "dido");
	lua_pushcfunction(L, luaopen_dido_physics);
	lua_call(L, 0, 0);
	check(L, luaL_dostring(L, scene));
	return L;
}

double stepLua(lua_State *L)
{
	// Compiled before the clock starts; the chunk waits on the stack for lua_pcall. Its literal
	// 600 must stay equal to STEPS, or the two sides simulate different lengths of time.
	check(L, luaL_loadstring(L, "local w = world for i = 1, 600 do w:update(1 / 60) end"));
	return cpuTimeOf([&] { check(L, lua_pcall(L, 0, 0, 0)); });
}

std::string outcome(const b2World &world)
{
	// FNV-1a over the bits of every body's position and angle, in the
	// world's order (both sides make their bodies in the same order).
	uint64_t hash = 1469598103934665603ull;
	auto add = [&](float f) {
		uint32_t bits;
		memcpy(&bits, &f, sizeof(bits));
		for (int i = 0; i < 4; i++)
			hash = (hash ^ ((bits >> (8 * i)) & 0xFF)) * 1099511628211ull;
	};
	int bodies = 0;
	for (const b2Body *b = world.GetBodyList(); b != nullptr; b = b->GetNext())
	{
		// The engine's world keeps a body of its own, without fixtures, for
		// its mouse joints.
		if (b->GetFixtureList() == nullptr)
			continue;
		bodies++;
		add(b->GetPosition().x);
		add(b->GetPosition().y);
		add(b->GetAngle());
	}
	char buf[128];
	snprintf(buf, sizeof(buf), "%d bodies at %016llx, %d contacts", bodies, (unsigned long long) hash, world.GetContactCount());
	return buf;
}

const b2World &luaWorld(lua_State *L)
{
	lua_getglobal(L, "world");
	auto *w = luax_checktype<dido::physics::box2d::World>(L, -1, TYPE_WORLD);
	lua_pop(L, 1);
	return *w->getBox2DWorld();
}

double runLua(const char *scene, std::string &result)
{
	lua_State *L = newScene(scene);
	double t = stepLua(L);
	// The reference from luaWorld points into an object the Lua state keeps alive, so the outcome
	// is taken before lua_close.
	result = outcome(luaWorld(L));
	lua_close(L);
	return t;
}

RawBox2D::RawBox2D()
{
	dido::physics::box2d::removeContactHooks();
}

RawBox2D::~RawBox2D()
{
	// Locals die in reverse order, so a guard declared before its b2World puts the hooks back only
	// after that world has destroyed its contacts.
	dido::physics::box2d::installContactHooks();
}

double stepBox2D(b2World &world)
{
	return cpuTimeOf([&] {
		for (int i = 0; i < STEPS; i++)
			world.Step(1.0f / 60.0f, 8, 6);
	});
}

Figure steps(const char *name, double goal, int turns)
{
	Figure f;
	f.name = name;
	f.items = STEPS;
	f.unit = "step";
	f.goal = goal;
	f.turns = turns;
	return f;
}

} // physics
} // bench
} // dido
