#include "physics_bench.h"
#include "modules/physics/box2d/Contacts.h"

#include <cstdio>
#include <cstdlib>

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
	{
		fprintf(stderr, "%s\n", lua_tostring(L, -1));
		abort();
	}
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
	check(L, luaL_loadstring(L, "local w = world for i = 1, 600 do w:update(1 / 60) end"));
	return cpuTimeOf([&] { check(L, lua_pcall(L, 0, 0, 0)); });
}

double runLua(const char *scene)
{
	lua_State *L = newScene(scene);
	double t = stepLua(L);
	lua_close(L);
	return t;
}

RawBox2D::RawBox2D()
{
	dido::physics::box2d::removeContactHooks();
}

RawBox2D::~RawBox2D()
{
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
