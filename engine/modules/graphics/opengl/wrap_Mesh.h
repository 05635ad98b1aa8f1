#pragma once

#include "Mesh.h"
#include "common/runtime.h"

#include <cmath>

namespace dido
{
namespace graphics
{
namespace opengl
{

Mesh *luax_checkmesh(lua_State *L, int idx);

// One attribute between Lua values and vertex bytes; each returns the pointer
// advanced past what it wrote or read.
char *luax_writeAttributeData(lua_State *L, int startidx, Mesh::DataType type, int components, char *data);
const char *luax_readAttributeData(lua_State *L, Mesh::DataType type, int components, const char *data);

// A colour byte from any Lua number, without undefined conversions. Inline
// for the common case: mesh tables convert every colour component. Below 256
// either way the int conversion truncates exactly and the cast keeps the low
// 8 bits, with one comparison.
unsigned char luax_tobyteslow(lua_Number n);
inline unsigned char luax_tobyte(lua_Number n)
{
	if (std::fabs(n) < 256)
		return (unsigned char) (int) n;
	return luax_tobyteslow(n);
}

// Pushes a texture as the Lua type of its class.
void luax_pushtexture(lua_State *L, Texture *texture);

int luaopen_mesh(lua_State *L);

} // opengl
} // graphics
} // dido
