/*
 * Holds the parts of the renderer that do not depend on a graphics API: colour conversion, the
 * choice of back end, and the tables that translate script strings to enumeration values and back.
 * Each enumeration has an entry array and a StringMap built over it, and a macro generates the
 * pair of getConstant overloads that query the map. Scripts' spellings are fixed here, so changing
 * a string changes the Lua API.
 */
#include "Graphics.h"
#include "opengl/Graphics.h"
#include "modules/math/MathModule.h"
#include "common/backends.h"


namespace dido
{
namespace graphics
{

// Works in place and expects the 0-1 scale, so callers holding 0-255 colours must divide first.
// With the switch off the colour is left as it was.
void gammaCorrectColor(Colorf &c)
{
	if (!isGammaCorrect())
		return;
	const math::Math &m = math::Math::instance;
	c.r = m.gammaToLinear(c.r);
	c.g = m.gammaToLinear(c.g);
	c.b = m.gammaToLinear(c.b);
}

Colorf toGLColor(const Colorf &c)
{
	// Scaling comes before the gamma step, which works on 0-1 values: 255 becomes 1.0 and 51
	// becomes 0.2, and only then is the curve applied.
	Colorf out(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
	gammaCorrectColor(out);
	return out;
}

Graphics *Graphics::create()
{
	// Tried in table order, so a further back end goes in as a row placed by preference. Each row
	// pairs a name with a function that builds the instance as a Graphics pointer.
	static const Backend<Graphics> backends[] = {
		{"opengl", newInstance<opengl::Graphics, Graphics>},
	};
	return startFirstBackend("graphics", backends);
}

// Both directions return the map's own success flag, so callers must test it before using out.
#define DIDO_GRAPHICS_CONSTANT(Enum, map) \
	bool Graphics::getConstant(const char *in, Enum &out) { return map.find(in, out); } \
	bool Graphics::getConstant(Enum in, const char *&out) { return map.find(in, out); }

// Each entry array is defined ahead of the map that takes it, because statics in one source file
// are initialised in order of definition.
StringMap<Graphics::DrawMode, Graphics::DRAW_MAX_ENUM>::Entry Graphics::drawModeEntries[] =
{
	{"line", DRAW_LINE},
	{"fill", DRAW_FILL},
};
StringMap<Graphics::DrawMode, Graphics::DRAW_MAX_ENUM> Graphics::drawModes(Graphics::drawModeEntries);

StringMap<Graphics::ArcMode, Graphics::ARC_MAX_ENUM>::Entry Graphics::arcModeEntries[] =
{
	{"open", ARC_OPEN},
	{"closed", ARC_CLOSED},
	{"pie", ARC_PIE},
};
StringMap<Graphics::ArcMode, Graphics::ARC_MAX_ENUM> Graphics::arcModes(Graphics::arcModeEntries);

StringMap<Graphics::BlendMode, Graphics::BLEND_MAX_ENUM>::Entry Graphics::blendModeEntries[] =
{
	{"alpha", BLEND_ALPHA},
	{"add", BLEND_ADD},
	{"subtract", BLEND_SUBTRACT},
	{"multiply", BLEND_MULTIPLY},
	{"lighten", BLEND_LIGHTEN},
	{"darken", BLEND_DARKEN},
	{"screen", BLEND_SCREEN},
	{"replace", BLEND_REPLACE},
};
StringMap<Graphics::BlendMode, Graphics::BLEND_MAX_ENUM> Graphics::blendModes(Graphics::blendModeEntries);

StringMap<Graphics::BlendAlpha, Graphics::BLENDALPHA_MAX_ENUM>::Entry Graphics::blendAlphaEntries[] =
{
	{"alphamultiply", BLENDALPHA_MULTIPLY},
	{"premultiplied", BLENDALPHA_PREMULTIPLIED},
};
StringMap<Graphics::BlendAlpha, Graphics::BLENDALPHA_MAX_ENUM> Graphics::blendAlphaModes(Graphics::blendAlphaEntries);

// Rows need not follow the enumeration's order, since each carries its own value: smooth is listed
// first here although LINE_ROUGH is 0.
StringMap<Graphics::LineStyle, Graphics::LINE_MAX_ENUM>::Entry Graphics::lineStyleEntries[] =
{
	{"smooth", LINE_SMOOTH},
	{"rough", LINE_ROUGH},
};
StringMap<Graphics::LineStyle, Graphics::LINE_MAX_ENUM> Graphics::lineStyles(Graphics::lineStyleEntries);

StringMap<Graphics::LineJoin, Graphics::LINE_JOIN_MAX_ENUM>::Entry Graphics::lineJoinEntries[] =
{
	{"none", LINE_JOIN_NONE},
	{"miter", LINE_JOIN_MITER},
	{"bevel", LINE_JOIN_BEVEL},
};
StringMap<Graphics::LineJoin, Graphics::LINE_JOIN_MAX_ENUM> Graphics::lineJoins(Graphics::lineJoinEntries);

StringMap<Graphics::StencilAction, Graphics::STENCIL_MAX_ENUM>::Entry Graphics::stencilActionEntries[] =
{
	{"replace", STENCIL_REPLACE},
	{"increment", STENCIL_INCREMENT},
	{"decrement", STENCIL_DECREMENT},
	{"incrementwrap", STENCIL_INCREMENT_WRAP},
	{"decrementwrap", STENCIL_DECREMENT_WRAP},
	{"invert", STENCIL_INVERT},
};
StringMap<Graphics::StencilAction, Graphics::STENCIL_MAX_ENUM> Graphics::stencilActions(Graphics::stencilActionEntries);

StringMap<Graphics::CompareMode, Graphics::COMPARE_MAX_ENUM>::Entry Graphics::compareModeEntries[] =
{
	{"less", COMPARE_LESS},
	{"lequal", COMPARE_LEQUAL},
	{"equal", COMPARE_EQUAL},
	{"gequal", COMPARE_GEQUAL},
	{"greater", COMPARE_GREATER},
	{"notequal", COMPARE_NOTEQUAL},
	{"always", COMPARE_ALWAYS},
};
StringMap<Graphics::CompareMode, Graphics::COMPARE_MAX_ENUM> Graphics::compareModes(Graphics::compareModeEntries);

// A new feature needs a value in the enumeration before FEATURE_MAX_ENUM, which sizes the map, and
// a row here to give it a name.
StringMap<Graphics::Feature, Graphics::FEATURE_MAX_ENUM>::Entry Graphics::featureEntries[] =
{
	{"multicanvasformats", FEATURE_MULTI_CANVAS_FORMATS},
	{"clampzero", FEATURE_CLAMP_ZERO},
	{"lighten", FEATURE_LIGHTEN},
};
StringMap<Graphics::Feature, Graphics::FEATURE_MAX_ENUM> Graphics::features(Graphics::featureEntries);

StringMap<Graphics::SystemLimit, Graphics::LIMIT_MAX_ENUM>::Entry Graphics::systemLimitEntries[] =
{
	{"pointsize", LIMIT_POINT_SIZE},
	{"texturesize", LIMIT_TEXTURE_SIZE},
	{"multicanvas", LIMIT_MULTI_CANVAS},
	{"canvasmsaa", LIMIT_CANVAS_MSAA},
};
StringMap<Graphics::SystemLimit, Graphics::LIMIT_MAX_ENUM> Graphics::systemLimits(Graphics::systemLimitEntries);

StringMap<Graphics::StackType, Graphics::STACK_MAX_ENUM>::Entry Graphics::stackTypeEntries[] =
{
	{"all", STACK_ALL},
	{"transform", STACK_TRANSFORM},
};
StringMap<Graphics::StackType, Graphics::STACK_MAX_ENUM> Graphics::stackTypes(Graphics::stackTypeEntries);

// One line per enumeration; overload resolution on the enum type then picks the right map.
DIDO_GRAPHICS_CONSTANT(DrawMode, drawModes)
DIDO_GRAPHICS_CONSTANT(ArcMode, arcModes)
DIDO_GRAPHICS_CONSTANT(BlendMode, blendModes)
DIDO_GRAPHICS_CONSTANT(BlendAlpha, blendAlphaModes)
DIDO_GRAPHICS_CONSTANT(LineStyle, lineStyles)
DIDO_GRAPHICS_CONSTANT(LineJoin, lineJoins)
DIDO_GRAPHICS_CONSTANT(StencilAction, stencilActions)
DIDO_GRAPHICS_CONSTANT(CompareMode, compareModes)
DIDO_GRAPHICS_CONSTANT(Feature, features)
DIDO_GRAPHICS_CONSTANT(SystemLimit, systemLimits)
DIDO_GRAPHICS_CONSTANT(StackType, stackTypes)

#undef DIDO_GRAPHICS_CONSTANT

} // graphics
} // dido
