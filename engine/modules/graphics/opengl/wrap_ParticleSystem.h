/*
 * Declares the argument check and the Lua registration entry for particle systems.
 */
#pragma once

#include "ParticleSystem.h"
#include "common/runtime.h"

namespace dido
{
namespace graphics
{
namespace opengl
{

ParticleSystem *luax_checkparticlesystem(lua_State *L, int idx);
int luaopen_particlesystem(lua_State *L);

} // opengl
} // graphics
} // dido
