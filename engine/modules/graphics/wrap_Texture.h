#pragma once

#include "Texture.h"
#include "Quad.h"
#include "common/runtime.h"

namespace dido
{
namespace graphics
{

Texture *luax_checktexture(lua_State *L, int idx);

// min (string), mag (string, = min), anisotropy (number, 1) from idx on, over
// f; an unknown name raises "Invalid filter mode: %s".
void luax_checkfilter(lua_State *L, int idx, Texture::Filter &f);
// min, mag, anisotropy; "Unknown filter mode." for a mode without a name.
int luax_pushfilter(lua_State *L, const Texture::Filter &f);
Quad *luax_checkquad(lua_State *L, int idx);

// Texture's methods, which Image and Canvas list before their own.
extern const luaL_Reg w_Texture_functions[];

int luaopen_drawable(lua_State *L);
int luaopen_texture(lua_State *L);
int luaopen_quad(lua_State *L);

} // graphics
} // dido
