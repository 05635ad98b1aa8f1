#pragma once

#include "OpenGL.h"
#include "Canvas.h"
#include "GLBuffer.h"
#include "Image.h"
#include "Shader.h"
#include "Font.h"
#include "Text.h"
#include "modules/graphics/Graphics.h"
#include "modules/graphics/Quad.h"
#include "modules/graphics/Texture.h"
#include "common/StrongRef.h"

#include <memory>
#include <string>
#include <vector>

namespace dido
{
namespace window
{
class Window;
}

namespace image
{
class Image;
class ImageData;
}

namespace graphics
{
namespace opengl
{

// The OpenGL renderer: a stack of display-state records mirrored into GL, the
// frame, and the context's life as the window makes and destroys it.
class Graphics : public graphics::Graphics
{
public:
	struct DisplayState
	{
		// As a push saved it: the current colour is the state cache's.
		Colorf color = Colorf(255.0f, 255.0f, 255.0f, 255.0f);
		Colorf backgroundColor = Colorf(0.0f, 0.0f, 0.0f, 255.0f);
		BlendMode blendMode = BLEND_ALPHA;
		BlendAlpha blendAlphaMode = BLENDALPHA_MULTIPLY;
		float lineWidth = 1.0f;
		LineStyle lineStyle = LINE_SMOOTH;
		LineJoin lineJoin = LINE_JOIN_MITER;
		float pointSize = 1.0f;
		// As a push saved it, as the colour.
		bool scissor = false;
		OpenGL::Viewport scissorRect;
		CompareMode stencilCompare = COMPARE_ALWAYS;
		int stencilTestValue = 0;
		StrongRef<Font> font;
		StrongRef<Shader> shader;
		std::vector<StrongRef<Canvas>> canvases;
		ColorMask colorMask;
		bool wireframe = false;
		Texture::Filter defaultFilter;
		Texture::FilterMode defaultMipmapFilter = Texture::FILTER_NEAREST;
		float defaultMipmapSharpness = 0.0f;
	};

	struct OptionalColorf
	{
		float r, g, b, a;
		bool enabled;
	};

	struct RendererInfo
	{
		std::string name;
		std::string version;
		std::string vendor;
		std::string device;
	};

	struct Stats
	{
		int drawCalls;
		int canvasSwitches;
		int shaderSwitches;
		int canvases;
		int images;
		int fonts;
		int64_t textureMemory;
	};

	static const size_t MAX_USER_STACK_DEPTH = 64;

	Graphics();
	virtual ~Graphics();

	const char *getName() const override { return "dido.graphics.opengl"; }

	void setViewportSize(int width, int height) override;
	void setMode(int width, int height) override;
	void unSetMode() override;
	void setActive(bool active) override;
	bool isActive() const override;
	bool isCreated() const { return created; }

	int getWidth() const { return width; }
	int getHeight() const { return height; }

	// Display state.
	void setColor(const Colorf &c);
	Colorf getColor() const { return gl.getColor(); }
	void setBackgroundColor(const Colorf &c) { states.back().backgroundColor = c; }
	Colorf getBackgroundColor() const { return states.back().backgroundColor; }
	void setBlendMode(BlendMode mode, BlendAlpha alphamode);
	BlendMode getBlendMode(BlendAlpha &alphamode) const;
	void setLineWidth(float width) { states.back().lineWidth = width; }
	float getLineWidth() const { return states.back().lineWidth; }
	void setLineStyle(LineStyle style) { states.back().lineStyle = style; }
	LineStyle getLineStyle() const { return states.back().lineStyle; }
	void setLineJoin(LineJoin join) { states.back().lineJoin = join; }
	LineJoin getLineJoin() const { return states.back().lineJoin; }
	void setPointSize(float size);
	float getPointSize() const { return states.back().pointSize; }

	void setScissor(int x, int y, int width, int height);
	void setScissor();
	void intersectScissor(int x, int y, int width, int height);
	bool getScissor(int &x, int &y, int &width, int &height) const;

	void drawToStencilBuffer(StencilAction action, int value);
	void stopDrawToStencilBuffer();
	void setStencilTest(CompareMode compare, int value);
	void setStencilTest();
	void getStencilTest(CompareMode &compare, int &value) const;
	void clearStencil();

	void setFont(Font *font);
	// The current font; the 12-pixel default one is made when there is none.
	Font *getFont();
	void checkSetDefaultFont();

	void print(const std::vector<Font::ColoredString> &str, float x, float y, float angle, float sx, float sy,
		float ox, float oy, float kx, float ky);
	void printf(const std::vector<Font::ColoredString> &str, float x, float y, float wrap, Font::AlignMode align,
		float angle, float sx, float sy, float ox, float oy, float kx, float ky);

	void setShader(Shader *shader);
	void setShader();
	Shader *getShader() const { return states.back().shader.get(); }

	// Draws go to these canvases (all of one size) until the next call; none
	// draws to the screen. The state keeps its list when binding fails.
	void setCanvas(Canvas *canvas);
	void setCanvas(const std::vector<Canvas *> &canvases);
	void setCanvas(const std::vector<StrongRef<Canvas>> &canvases);
	void setCanvas();
	std::vector<Canvas *> getCanvas() const;

	void setColorMask(ColorMask mask);
	ColorMask getColorMask() const { return states.back().colorMask; }
	void setWireframe(bool enable);
	bool isWireframe() const { return states.back().wireframe; }

	void setDefaultFilter(const Texture::Filter &f);
	const Texture::Filter &getDefaultFilter() const { return Texture::getDefaultFilter(); }
	void setDefaultMipmapFilter(Texture::FilterMode filter, float sharpness);
	void getDefaultMipmapFilter(Texture::FilterMode *filter, float *sharpness) const;

	void reset();
	void origin();

	// The current state, with what the state cache keeps copied in.
	DisplayState &saveState();
	void restoreState(const DisplayState &s);
	void restoreStateChecked(const DisplayState &s);
	void restoreScissor(const DisplayState &s);
	const DisplayState &getState() const { return states.back(); }

	// Frame.
	void clear(Colorf c);
	void clear(const std::vector<OptionalColorf> &colors);
	void discard(const std::vector<bool> &colorbuffers, bool depthstencil);
	void present();

	// Queries.
	bool isSupported(Feature feature) const;
	double getSystemLimit(SystemLimit limit) const;
	RendererInfo getRendererInfo() const;
	Stats getStats() const;

	// Untextured shapes, from client-side arrays; coords are x, y pairs and
	// count is their number of floats.
	void points(const float *coords, const uint8_t *colors, size_t numpoints);
	void polyline(const float *coords, size_t count);
	void polygon(DrawMode mode, const float *coords, size_t count);
	void rectangle(DrawMode mode, float x, float y, float w, float h);
	void rectangle(DrawMode mode, float x, float y, float w, float h, float rx, float ry, int points);
	void circle(DrawMode mode, float x, float y, float radius, int points);
	void ellipse(DrawMode mode, float x, float y, float a, float b, int points);
	void arc(DrawMode drawmode, ArcMode arcmode, float x, float y, float radius, float angle1, float angle2, int points);

	// The graphics stack and the current transform.
	void push(StackType type);
	void pop();
	void rotate(float r);
	void scale(float x, float y);
	void translate(float x, float y);
	void shear(float kx, float ky);

	// The window's pixels, top row first; a new ImageData owned by the caller.
	image::ImageData *newScreenshot(image::Image *imageModule, bool copyAlpha);

	void setDebug(bool enable);
	// Builds the default shaders once their code is stored and a context exists.
	void createDefaultShaders();

	// Factories: new objects with one reference, owned by the caller.
	Image *newImage(const std::vector<image::ImageData *> &data, const Image::Flags &flags);
	Image *newImage(const std::vector<image::CompressedImageData *> &cdata, const Image::Flags &flags);
	Quad *newQuad(Quad::Viewport v, double sw, double sh);
	Canvas *newCanvas(int width, int height, Canvas::Format format, int msaa);
	Shader *newShader(const Shader::ShaderSource &source);
	Font *newFont(font::Rasterizer *r, const Texture::Filter &filter);
	Text *newText(Font *font, const std::vector<Font::ColoredString> &text = {});

	// The shared quad index buffer, made by setMode.
	const QuadIndices *getQuadIndices() const { return quadIndices.get(); }

private:
	// The window module whose context this draws into.
	StrongRef<window::Window> currentWindow;
	StrongRef<Font> defaultFont;
	// The game's pushes, one frame each above the base frame: what it pushed
	// and the size of a pixel in its coordinates there. The one record of
	// the stack's depth (the GL back end's transforms follow it).
	struct StackFrame
	{
		StackType type;
		double pixelSize;
	};
	std::vector<StackFrame> stack;
	std::unique_ptr<QuadIndices> quadIndices;
	int width = 0;
	int height = 0;
	bool created = false;
	bool active = true;
	bool writingToStencil = false;
	std::vector<DisplayState> states;
	// The unit circle of the last point count an ellipse asked for: games
	// draw many circles of one count, and the sines were most of each.
	std::vector<float> unitCircle;
	int unitCirclePoints = 0;
};

} // opengl
} // graphics
} // dido
