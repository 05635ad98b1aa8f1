#pragma once

#include "RandomGenerator.h"
#include "common/runtime.h"

namespace dido
{
namespace math
{

// A seed from one number at idx, or from a low and a high half at idx and idx + 1.
RandomGenerator::Seed luax_checkrandomseed(lua_State *L, int idx);
RandomGenerator *luax_checkrandomgenerator(lua_State *L, int idx);
int luaopen_randomgenerator(lua_State *L);

} // math
} // dido
