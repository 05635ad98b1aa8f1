// What the physics benchmarks share: dido.physics opened in a fresh Lua state
// with a scene built by a script, the engine's steps timed from Lua, and
// Box2D's steps timed with its own contact tables.
#pragma once

#include "compare.h"
#include "common/runtime.h"
#include "modules/physics/box2d/Box2D.h"

#include <string>

namespace dido
{
namespace bench
{
namespace physics
{

const int STEPS = 600;
const float METER = 30.0f;

// Aborts with Lua's message when a chunk fails.
void check(lua_State *L, int status);

// A Lua state with dido.physics and a global world made by the scene script.
lua_State *newScene(const char *scene);

// The CPU seconds of STEPS updates of the global world from one Lua loop.
double stepLua(lua_State *L);

// Where every body of the world ended (its position and angle, bit for bit)
// and how many contacts it holds: two sides that simulated the same scene
// agree on it exactly.
std::string outcome(const b2World &world);

// The engine's world of the Lua state's global `world`.
const b2World &luaWorld(lua_State *L);

// Builds the scene, steps it from Lua, closes the state; the outcome is kept.
double runLua(const char *scene, std::string &result);

// While it lives, Box2D has its own contact tables, as a program using the
// library alone has them: make one before the b2World it measures.
struct RawBox2D
{
	RawBox2D();
	~RawBox2D();
};

// The CPU seconds of STEPS world steps at 1/60 with 8 and 6 iterations.
double stepBox2D(b2World &world);

// A figure of STEPS steps.
Figure steps(const char *name, double goal, int turns);

} // physics
} // bench
} // dido
