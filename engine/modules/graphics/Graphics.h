// dido.graphics: the renderer behind every frame.
//
// This header is the API-neutral interface (the window and event modules reach
// it only as a Renderer, through the module registry), the enumerations scripts name as strings, the
// colour type and the process-wide gamma-correct switch. One back end:
// opengl/ (OpenGL ES 2/3 and desktop GL 2.1+ through a generated glad loader).
// Depends on common (Module, StringMap) and math (sRGB conversion).
#pragma once

#include "common/Module.h"
#include "common/Renderer.h"
#include "common/StringMap.h"
#include "common/gamma.h"

namespace dido
{
namespace graphics
{

// Four components: floats on the 0-255 scale in the display state and the Lua
// API, bytes in vertices.
template <typename T>
struct ColorT
{
	T r, g, b, a;

	ColorT() : r(0), g(0), b(0), a(0) {}
	ColorT(T r, T g, T b, T a) : r(r), g(g), b(b), a(a) {}

	bool operator==(const ColorT &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
	bool operator!=(const ColorT &o) const { return !(*this == o); }
};

typedef ColorT<float> Colorf;
typedef ColorT<unsigned char> Color;

// c on the 0-1 scale: r, g, b become linear while the switch is on; alpha never.
void gammaCorrectColor(Colorf &c);

// Script colour (0-255) to what GL takes (0-1, gamma-corrected when on).
Colorf toGLColor(const Colorf &c);

class Graphics : public Module, public Renderer
{
public:
	enum DrawMode { DRAW_LINE, DRAW_FILL, DRAW_MAX_ENUM };
	enum ArcMode { ARC_OPEN, ARC_CLOSED, ARC_PIE, ARC_MAX_ENUM };
	enum BlendMode
	{
		BLEND_ALPHA, BLEND_ADD, BLEND_SUBTRACT, BLEND_MULTIPLY, BLEND_LIGHTEN, BLEND_DARKEN,
		BLEND_SCREEN, BLEND_REPLACE, BLEND_MAX_ENUM
	};
	enum BlendAlpha { BLENDALPHA_MULTIPLY, BLENDALPHA_PREMULTIPLIED, BLENDALPHA_MAX_ENUM };
	enum LineStyle { LINE_ROUGH, LINE_SMOOTH, LINE_MAX_ENUM };
	enum LineJoin { LINE_JOIN_NONE, LINE_JOIN_MITER, LINE_JOIN_BEVEL, LINE_JOIN_MAX_ENUM };
	enum StencilAction
	{
		STENCIL_REPLACE, STENCIL_INCREMENT, STENCIL_DECREMENT, STENCIL_INCREMENT_WRAP,
		STENCIL_DECREMENT_WRAP, STENCIL_INVERT, STENCIL_MAX_ENUM
	};
	enum CompareMode
	{
		COMPARE_LESS, COMPARE_LEQUAL, COMPARE_EQUAL, COMPARE_GEQUAL, COMPARE_GREATER,
		COMPARE_NOTEQUAL, COMPARE_ALWAYS, COMPARE_MAX_ENUM
	};
	enum Feature { FEATURE_MULTI_CANVAS_FORMATS, FEATURE_CLAMP_ZERO, FEATURE_LIGHTEN, FEATURE_MAX_ENUM };
	enum SystemLimit
	{
		LIMIT_POINT_SIZE, LIMIT_TEXTURE_SIZE, LIMIT_MULTI_CANVAS, LIMIT_CANVAS_MSAA, LIMIT_MAX_ENUM
	};
	enum StackType { STACK_ALL, STACK_TRANSFORM, STACK_MAX_ENUM };

	struct ColorMask
	{
		bool r = true, g = true, b = true, a = true;

		bool operator==(const ColorMask &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
		bool operator!=(const ColorMask &o) const { return !(*this == o); }
	};

	virtual ~Graphics() {}

	// The module's one creation point: the first back end that starts.
	static Graphics *create();

	ModuleType getModuleType() const override { return MODULE_GRAPHICS; }

	static bool getConstant(const char *in, DrawMode &out);
	static bool getConstant(DrawMode in, const char *&out);
	static bool getConstant(const char *in, ArcMode &out);
	static bool getConstant(ArcMode in, const char *&out);
	static bool getConstant(const char *in, BlendMode &out);
	static bool getConstant(BlendMode in, const char *&out);
	static bool getConstant(const char *in, BlendAlpha &out);
	static bool getConstant(BlendAlpha in, const char *&out);
	static bool getConstant(const char *in, LineStyle &out);
	static bool getConstant(LineStyle in, const char *&out);
	static bool getConstant(const char *in, LineJoin &out);
	static bool getConstant(LineJoin in, const char *&out);
	static bool getConstant(const char *in, StencilAction &out);
	static bool getConstant(StencilAction in, const char *&out);
	static bool getConstant(const char *in, CompareMode &out);
	static bool getConstant(CompareMode in, const char *&out);
	static bool getConstant(const char *in, Feature &out);
	static bool getConstant(Feature in, const char *&out);
	static bool getConstant(const char *in, SystemLimit &out);
	static bool getConstant(SystemLimit in, const char *&out);
	static bool getConstant(const char *in, StackType &out);
	static bool getConstant(StackType in, const char *&out);

private:
	static StringMap<DrawMode, DRAW_MAX_ENUM>::Entry drawModeEntries[];
	static StringMap<DrawMode, DRAW_MAX_ENUM> drawModes;
	static StringMap<ArcMode, ARC_MAX_ENUM>::Entry arcModeEntries[];
	static StringMap<ArcMode, ARC_MAX_ENUM> arcModes;
	static StringMap<BlendMode, BLEND_MAX_ENUM>::Entry blendModeEntries[];
	static StringMap<BlendMode, BLEND_MAX_ENUM> blendModes;
	static StringMap<BlendAlpha, BLENDALPHA_MAX_ENUM>::Entry blendAlphaEntries[];
	static StringMap<BlendAlpha, BLENDALPHA_MAX_ENUM> blendAlphaModes;
	static StringMap<LineStyle, LINE_MAX_ENUM>::Entry lineStyleEntries[];
	static StringMap<LineStyle, LINE_MAX_ENUM> lineStyles;
	static StringMap<LineJoin, LINE_JOIN_MAX_ENUM>::Entry lineJoinEntries[];
	static StringMap<LineJoin, LINE_JOIN_MAX_ENUM> lineJoins;
	static StringMap<StencilAction, STENCIL_MAX_ENUM>::Entry stencilActionEntries[];
	static StringMap<StencilAction, STENCIL_MAX_ENUM> stencilActions;
	static StringMap<CompareMode, COMPARE_MAX_ENUM>::Entry compareModeEntries[];
	static StringMap<CompareMode, COMPARE_MAX_ENUM> compareModes;
	static StringMap<Feature, FEATURE_MAX_ENUM>::Entry featureEntries[];
	static StringMap<Feature, FEATURE_MAX_ENUM> features;
	static StringMap<SystemLimit, LIMIT_MAX_ENUM>::Entry systemLimitEntries[];
	static StringMap<SystemLimit, LIMIT_MAX_ENUM> systemLimits;
	static StringMap<StackType, STACK_MAX_ENUM>::Entry stackTypeEntries[];
	static StringMap<StackType, STACK_MAX_ENUM> stackTypes;
};

} // graphics
} // dido
