#pragma once

#include "common/runtime.h"

namespace dido
{
namespace graphics
{
namespace opengl
{

// dido.graphics._setDefaultShaderCode(defaults, defaults_gammacorrect): the
// module's chunk stores the default shader sources through it.
int w_setDefaultShaderCode(lua_State *L);

} // opengl
} // graphics
} // dido
