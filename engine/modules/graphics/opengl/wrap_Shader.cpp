/*
 * Moves uniform values from Lua into a Shader. A send call looks up the uniform by name, and its
 * declared type picks a helper that converts the arguments and hands them to a Shader send method.
 * Numeric values are gathered in the shader's scratch buffer, which these sends share, so its
 * contents last only until the next one. Colours take the same path with scaling and gamma applied
 * in between.
 */
#include "wrap_Shader.h"
#include "modules/graphics/Graphics.h"
#include "modules/graphics/wrap_Texture.h"
#include "modules/math/MathModule.h"

#include <algorithm>
#include <cmath>
#include <climits>

namespace dido
{
namespace graphics
{
namespace opengl
{

Shader *luax_checkshader(lua_State *L, int idx)
{
	return luax_checktype<Shader>(L, idx, TYPE_SHADER);
}

namespace
{

// luaL_error does not return, so callers use the result without a null check.
const Shader::UniformInfo *checkuniform(lua_State *L, Shader *shader, const char *name)
{
	const Shader::UniformInfo *info = shader->getUniformInfo(name);
	if (info == nullptr)
		luaL_error(L, "Shader uniform '%s' does not exist.\nA common error is to define but not use the variable.", name);
	return info;
}

// The elements to send: the value arguments given, at least 1, at most the array size.
int elementCount(lua_State *L, int startidx, const Shader::UniformInfo *info)
{
	// With values from argument 3 on and a stack top of 4, given is 2: a float[4] uniform gets two
	// elements, a plain float just the first. A call without values still yields 1, so the type
	// check meets the absent argument.
	int given = std::max(lua_gettop(L) - startidx + 1, 1);
	return std::min(given, std::max(info->count, 1));
}

// The buffer grows and is never shrunk here. Growing can move it, so a pointer from an earlier
// call must not be used after a later one.
template <typename T>
T *scratch(Shader *shader, size_t elements)
{
	std::vector<unsigned char> &buf = shader->getScratchBuffer();
	size_t bytes = elements * sizeof(T);
	if (buf.size() < bytes)
		buf.resize(bytes, 0);
	return reinterpret_cast<T *>(buf.data());
}

// One-component uniforms take plain values, wider ones a table per element. The result is tightly
// packed: for a vec3, k = 2 of element i = 1 lands at 1 * 3 + 2 - 1 = 4. It points into the
// scratch buffer, so callers do not free it.
template <typename T, typename Read>
T *readValues(lua_State *L, Shader *shader, int startidx, const Shader::UniformInfo *info, int count, Read read)
{
	int components = info->components;
	T *values = scratch<T>(shader, (size_t) components * (size_t) count);

	if (components == 1)
	{
		for (int i = 0; i < count; i++)
			values[i] = read(L, startidx + i);
	}
	else
	{
		for (int i = 0; i < count; i++)
		{
			luaL_checktype(L, startidx + i, LUA_TTABLE);
			for (int k = 1; k <= components; k++)
			{
				lua_rawgeti(L, startidx + i, k);
				values[i * components + k - 1] = read(L, -1);
			}
			// The components stay on the stack while the element is read and are popped together.
			lua_pop(L, components);
		}
	}
	return values;
}

// Accepts real booleans only; plain Lua truthiness would let nil or a number through.
float readBool(lua_State *L, int idx)
{
	luaL_checktype(L, idx, LUA_TBOOLEAN);
	return lua_toboolean(L, idx) ? 1.0f : 0.0f;
}

int sendFloats(lua_State *L, Shader *shader, int startidx, const Shader::UniformInfo *info)
{
	int count = elementCount(L, startidx, info);
	float *values = readValues<float>(L, shader, startidx, info, count, luax_checkfloat);
	luax_catchexcept(L, [&]() { shader->sendFloats(info, values, count); });
	return 0;
}

int sendInts(lua_State *L, Shader *shader, int startidx, const Shader::UniformInfo *info)
{
	int count = elementCount(L, startidx, info);
	int *values = readValues<int>(L, shader, startidx, info, count, luax_checkint);
	luax_catchexcept(L, [&]() { shader->sendInts(info, values, count); });
	return 0;
}

// Booleans go out as 0.0 or 1.0 through sendFloats, since OpenGL lets float uniform calls set bool
// uniforms.
int sendBooleans(lua_State *L, Shader *shader, int startidx, const Shader::UniformInfo *info)
{
	int count = elementCount(L, startidx, info);
	float *values = readValues<float>(L, shader, startidx, info, count, readBool);
	luax_catchexcept(L, [&]() { shader->sendFloats(info, values, count); });
	return 0;
}

// Takes each matrix as a table of column tables or as one flat table of n * n numbers. Both are
// stored column by column, so a flat table must list the first column first.
int sendMatrices(lua_State *L, Shader *shader, int startidx, const Shader::UniformInfo *info)
{
	int count = elementCount(L, startidx, info);
	int n = info->components;
	// Non-square matrices have no dimension to read by; nothing is sent.
	if (n < 2 || n > 4)
		return 0;

	int elems = n * n;
	float *values = scratch<float>(shader, (size_t) elems * (size_t) count);

	for (int i = 0; i < count; i++)
	{
		int idx = startidx + i;
		luaL_checktype(L, idx, LUA_TTABLE);

		// The first entry alone decides the layout: a table means columns, anything else a flat
		// list.
		lua_rawgeti(L, idx, 1);
		bool columns = lua_istable(L, -1);
		lua_pop(L, 1);

		if (columns)
		{
			for (int c = 0; c < n; c++)
			{
				lua_rawgeti(L, idx, c + 1);
				luaL_checktype(L, -1, LUA_TTABLE);
				for (int r = 0; r < n; r++)
				{
					// The column table sits at -1 before the first push and one lower after each,
					// so -1 - r keeps pointing at it.
					lua_rawgeti(L, -1 - r, r + 1);
					// For the second mat3 (i = 1), column 1, row 2 goes to 9 + 3 + 2 = 14.
					values[i * elems + c * n + r] = (float) luaL_checknumber(L, -1);
				}
				lua_pop(L, n + 1);
			}
		}
		else
		{
			for (int k = 0; k < elems; k++)
			{
				lua_rawgeti(L, idx, k + 1);
				values[i * elems + k] = (float) luaL_checknumber(L, -1);
				lua_pop(L, 1);
			}
		}
	}

	luax_catchexcept(L, [&]() { shader->sendMatrices(info, values, count); });
	return 0;
}

int sendTexture(lua_State *L, Shader *shader, int startidx, const Shader::UniformInfo *info)
{
	Texture *texture = luax_checktexture(L, startidx);
	luax_catchexcept(L, [&]() { shader->sendTexture(info, texture); });
	return 0;
}

int w_Shader_getWarnings(lua_State *L)
{
	Shader *shader = luax_checkshader(L, 1);
	luax_pushstring(L, shader->getWarnings());
	return 1;
}

// Every send name does the same: the uniform's declared type picks the conversion.
int w_Shader_send(lua_State *L)
{
	Shader *shader = luax_checkshader(L, 1);
	const char *name = luaL_checkstring(L, 2);
	const Shader::UniformInfo *info = checkuniform(L, shader, name);

	switch (info->baseType)
	{
	case Shader::UNIFORM_FLOAT:
		return sendFloats(L, shader, 3, info);
	case Shader::UNIFORM_MATRIX:
		return sendMatrices(L, shader, 3, info);
	case Shader::UNIFORM_INT:
		return sendInts(L, shader, 3, info);
	case Shader::UNIFORM_BOOL:
		return sendBooleans(L, shader, 3, info);
	case Shader::UNIFORM_SAMPLER:
		return sendTexture(L, shader, 3, info);
	default:
		return luaL_error(L, "Unknown variable type for shader uniform '%s", name);
	}
}

int w_Shader_sendColor(lua_State *L)
{
	Shader *shader = luax_checkshader(L, 1);
	const char *name = luaL_checkstring(L, 2);
	const Shader::UniformInfo *info = checkuniform(L, shader, name);

	// With at least three components, the first three are the colour channels and a fourth is
	// alpha, which the gamma step relies on.
	if (info->baseType != Shader::UNIFORM_FLOAT || info->components < 3)
		return luaL_error(L, "sendColor can only be used on vec3 or vec4 uniforms.");

	int count = elementCount(L, 3, info);
	int components = info->components;
	float *values = readValues<float>(L, shader, 3, info, count, luax_checkfloat);

	bool gamma = isGammaCorrect();
	for (int i = 0; i < count; i++)
	{
		for (int k = 0; k < components; k++)
		{
			// Changes the scratch values in place. Channels arrive as 0 to 255, so 51 becomes 0.2;
			// alpha (k = 3) is a blend weight, not a light level, and is only scaled.
			float &v = values[i * components + k];
			v /= 255.0f;
			if (gamma && k < 3)
				v = math::Math::instance.gammaToLinear(v);
		}
	}

	luax_catchexcept(L, [&]() { shader->sendFloats(info, values, count); });
	return 0;
}

int w_Shader_getExternVariable(lua_State *L)
{
	Shader *shader = luax_checkshader(L, 1);
	const char *name = luaL_checkstring(L, 2);

	int components = 0;
	int count = 0;
	Shader::UniformType type = shader->getExternVariable(name, components, count);

	// components was preset to 0, and still being 0 means no such variable. Unlike send, this is
	// no error: Lua gets three nils.
	if (components == 0)
	{
		lua_pushnil(L);
		lua_pushnil(L);
		lua_pushnil(L);
		return 3;
	}

	const char *typestr = nullptr;
	if (!Shader::getConstant(type, typestr))
		return luaL_error(L, "Unknown extern variable type name.");

	lua_pushstring(L, typestr);
	lua_pushinteger(L, components);
	lua_pushinteger(L, count);
	return 3;
}

const luaL_Reg w_Shader_functions[] =
{
	{"getWarnings", w_Shader_getWarnings},
	{"send", w_Shader_send},
	{"sendInt", w_Shader_send},
	{"sendBoolean", w_Shader_send},
	{"sendFloat", w_Shader_send},
	{"sendMatrix", w_Shader_send},
	{"sendTexture", w_Shader_send},
	{"sendColor", w_Shader_sendColor},
	{"getExternVariable", w_Shader_getExternVariable},
	{nullptr, nullptr}
};

} // anonymous

int luaopen_shader(lua_State *L)
{
	return luax_register_type(L, TYPE_SHADER, "Shader", w_Shader_functions, nullptr);
}

} // opengl
} // graphics
} // dido
