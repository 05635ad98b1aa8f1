#include "wrap_Graphics.h"
#include "Graphics.h"
#include "Shader.h"

namespace dido
{
namespace graphics
{
namespace opengl
{

int w_setDefaultShaderCode(lua_State *L)
{
	luaL_checktype(L, 1, LUA_TTABLE);
	luaL_checktype(L, 2, LUA_TTABLE);

	const char *langs[2] = {"glsl", "glsles"};

	for (int gamma = 0; gamma < 2; gamma++)
	{
		int table = gamma + 1;
		for (int lang = 0; lang < 2; lang++)
		{
			lua_getfield(L, table, langs[lang]);
			luaL_checktype(L, -1, LUA_TTABLE);
			lua_getfield(L, -1, "vertex");
			lua_getfield(L, -2, "pixel");
			lua_getfield(L, -3, "videopixel");

			Shader::ShaderSource code;
			code.vertex = luax_checkstring(L, -3);
			code.pixel = luax_checkstring(L, -2);
			Shader::ShaderSource videocode;
			videocode.vertex = code.vertex;
			videocode.pixel = luax_checkstring(L, -1);
			lua_pop(L, 4);

			Shader::defaultCode[lang][gamma] = code;
			Shader::defaultVideoCode[lang][gamma] = videocode;
		}
	}

	// A module made while the window was open has a context but no default
	// shaders yet: they wait for this code.
	Graphics *g = Module::getInstance<Graphics>(Module::MODULE_GRAPHICS);
	if (g != nullptr)
		luax_catchexcept(L, [&]() { g->createDefaultShaders(); });

	return 0;
}

} // opengl
} // graphics
} // dido
