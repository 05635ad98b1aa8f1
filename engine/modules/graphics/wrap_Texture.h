#pragma once

#include "Texture.h"
#include "Quad.h"
#include "common/runtime.h"

namespace dido
{
namespace graphics
{

Texture *luax_checktexture(lua_State *L, int idx);
Quad *luax_checkquad(lua_State *L, int idx);

// Texture's methods, which Image and Canvas list before their own.
extern const luaL_Reg w_Texture_functions[];

int luaopen_drawable(lua_State *L);
int luaopen_texture(lua_State *L);
int luaopen_quad(lua_State *L);

} // graphics
} // dido
