/*
 * Declares what the shared joint bindings and the specific joint types need from each other: the
 * checking and pushing functions, the common method table and one registration function per Lua
 * joint type.
 */
#pragma once

#include "wrap_Physics.h"
#include "Joints.h"

namespace dido
{
namespace physics
{
namespace box2d
{

Joint *luax_checkjoint(lua_State *L, int idx);
// Pushes a joint with the Lua type of its kind.
void luax_pushjoint(lua_State *L, Joint *joint);

// Incomplete array type, so sizeof cannot give its length; readers rely on the null entry at the
// end.
extern const luaL_Reg w_Joint_functions[];

int luaopen_joint(lua_State *L);
int luaopen_distancejoint(lua_State *L);
int luaopen_revolutejoint(lua_State *L);
int luaopen_prismaticjoint(lua_State *L);
int luaopen_weldjoint(lua_State *L);
int luaopen_frictionjoint(lua_State *L);
int luaopen_wheeljoint(lua_State *L);
int luaopen_ropejoint(lua_State *L);
int luaopen_mousejoint(lua_State *L);
int luaopen_pulleyjoint(lua_State *L);
int luaopen_gearjoint(lua_State *L);
int luaopen_motorjoint(lua_State *L);

} // box2d
} // physics
} // dido
