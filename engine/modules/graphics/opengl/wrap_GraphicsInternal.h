#pragma once

// What the wrap_Graphics files share: the dido.graphics functions, listed in
// one table by the opener in wrap_Graphics.cpp, and their argument helpers.
// Each file holds one theme of the module's functions:
//   wrap_Graphics.cpp         the opener, the frame (reset, clear, discard,
//                             present) and the queries
//   wrap_GraphicsState.cpp    colours, blending, scissor, stencil, lines and
//                             points, default filters, the shader and canvases
//                             drawn with and to, the transform stack
//   wrap_GraphicsObjects.cpp  the constructors (new...)
//   wrap_GraphicsText.cpp     the current font and immediate text
//   wrap_GraphicsDraw.cpp     draw and the shapes
// The methods of the module's types are in wrap_<Type>.cpp.

#include "Graphics.h"
#include "wrap_Graphics.h"
#include "common/Module.h"
#include "common/runtime.h"

#include <cstring>

namespace dido
{
namespace graphics
{
namespace opengl
{

inline Graphics *instance()
{
	return Module::getInstance<Graphics>(Module::MODULE_GRAPHICS);
}

// r, g, b (and a, 255) as numbers from idx, or one table {r, g, b[, a]} there.
Colorf checkcolor(lua_State *L, int idx);

template <typename T>
T checkenum(lua_State *L, int idx, const char *message)
{
	const char *name = luaL_checkstring(L, idx);
	T value;
	if (!graphics::Graphics::getConstant(name, value))
		luaL_error(L, message, name);
	return value;
}

// The names of an argument's few most likely values, looked up once: an
// argument compared against them first costs less than hashing its name
// (the shapes' draw mode, at every call).
template <typename T, size_t N>
class LikelyNames
{
public:
	explicit LikelyNames(const T (&values)[N])
	{
		for (size_t i = 0; i < N; i++)
		{
			const char *name = "";
			graphics::Graphics::getConstant(values[i], name);
			entries[i] = {values[i], name, strlen(name)};
		}
	}

	bool find(const char *name, size_t len, T &out) const
	{
		for (const Entry &e : entries)
		{
			if (len == e.len && memcmp(name, e.name, len) == 0)
			{
				out = e.value;
				return true;
			}
		}
		return false;
	}

private:
	struct Entry
	{
		T value;
		const char *name;
		size_t len;
	};
	Entry entries[N];
};

// As above, looking at the likely names first.
template <typename T, size_t N>
T checkenum(lua_State *L, int idx, const char *message, const LikelyNames<T, N> &likely)
{
	size_t len = 0;
	const char *name = luaL_checklstring(L, idx, &len);
	T value;
	if (likely.find(name, len, value))
		return value;
	return checkenum<T>(L, idx, message);
}

// wrap_Graphics.cpp
int w_reset(lua_State *L);
int w_clear(lua_State *L);
int w_discard(lua_State *L);
int w_present(lua_State *L);
int w_isCreated(lua_State *L);
int w_isActive(lua_State *L);
int w_isGammaCorrect(lua_State *L);
int w_getWidth(lua_State *L);
int w_getHeight(lua_State *L);
int w_getDimensions(lua_State *L);
int w_getSupported(lua_State *L);
int w_getRendererInfo(lua_State *L);
int w_getSystemLimits(lua_State *L);
int w_getStats(lua_State *L);
int w_getCanvasFormats(lua_State *L);
int w_getCompressedImageFormats(lua_State *L);

// wrap_GraphicsState.cpp
int w_setScissor(lua_State *L);
int w_intersectScissor(lua_State *L);
int w_getScissor(lua_State *L);
int w_stencil(lua_State *L);
int w_setStencilTest(lua_State *L);
int w_getStencilTest(lua_State *L);
int w_setColor(lua_State *L);
int w_getColor(lua_State *L);
int w_setBackgroundColor(lua_State *L);
int w_getBackgroundColor(lua_State *L);
int w_setColorMask(lua_State *L);
int w_getColorMask(lua_State *L);
int w_setBlendMode(lua_State *L);
int w_getBlendMode(lua_State *L);
int w_setDefaultFilter(lua_State *L);
int w_getDefaultFilter(lua_State *L);
int w_setDefaultMipmapFilter(lua_State *L);
int w_getDefaultMipmapFilter(lua_State *L);
int w_setLineWidth(lua_State *L);
int w_setLineStyle(lua_State *L);
int w_setLineJoin(lua_State *L);
int w_getLineWidth(lua_State *L);
int w_getLineStyle(lua_State *L);
int w_getLineJoin(lua_State *L);
int w_setPointSize(lua_State *L);
int w_getPointSize(lua_State *L);
int w_setWireframe(lua_State *L);
int w_isWireframe(lua_State *L);
int w_setShader(lua_State *L);
int w_getShader(lua_State *L);
int w_setCanvas(lua_State *L);
int w_getCanvas(lua_State *L);
int w_push(lua_State *L);
int w_pop(lua_State *L);
int w_rotate(lua_State *L);
int w_scale(lua_State *L);
int w_translate(lua_State *L);
int w_shear(lua_State *L);
int w_origin(lua_State *L);

// wrap_GraphicsObjects.cpp
int w_newQuad(lua_State *L);
int w_newImage(lua_State *L);
int w_newCanvas(lua_State *L);
int w_newMesh(lua_State *L);
int w_newShader(lua_State *L);
int w_newFont(lua_State *L);
int w_newImageFont(lua_State *L);
int w_newText(lua_State *L);
int w_newSpriteBatch(lua_State *L);
int w_newParticleSystem(lua_State *L);
int w_newVideo(lua_State *L);
int w_newScreenshot(lua_State *L);

// wrap_GraphicsText.cpp
int w_setNewFont(lua_State *L);
int w_setFont(lua_State *L);
int w_getFont(lua_State *L);
int w_print(lua_State *L);
int w_printf(lua_State *L);

// wrap_GraphicsDraw.cpp
int w_draw(lua_State *L);
int w_points(lua_State *L);
int w_line(lua_State *L);
int w_rectangle(lua_State *L);
int w_circle(lua_State *L);
int w_ellipse(lua_State *L);
int w_arc(lua_State *L);
int w_polygon(lua_State *L);

} // opengl
} // graphics
} // dido
