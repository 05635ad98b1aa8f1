#include "Graphics.h"
#include "Canvas.h"
#include "Polyline.h"
#include "modules/image/Image.h"
#include "modules/image/ImageData.h"
#include "modules/window/Window.h"
#include "modules/font/Font.h"
#include "common/Exception.h"
#include "common/assertion.h"
#include "common/memory.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace dido
{
namespace graphics
{
namespace opengl
{


Graphics::Graphics()
{
	currentWindow.set(Module::getInstance<window::Window>(MODULE_WINDOW));

	gl = OpenGL();

	states.reserve(10);
	states.push_back(DisplayState());
	stack.push_back({STACK_TRANSFORM, 1.0});

	// A module made after the window attaches to its context at once.
	window::Window *w = currentWindow.get();
	if (w != nullptr && w->isOpen())
	{
		int pw = 0, ph = 0;
		w->getPixelDimensions(pw, ph);
		try
		{
			setMode(pw, ph);
		}
		catch (...)
		{
			// No destructor runs for a module never made: what loaded goes now.
			unSetMode();
			throw;
		}
	}
}

Graphics::~Graphics()
{
	// The window outlives this module (it is held here) and takes its context
	// with it: objects kept past this boot (in a named channel, by a thread)
	// drop their names while that context is current, and the next one
	// rebuilds them. Names of a dead context would stand for the next
	// context's objects. Only the context's thread can reach its names.
	if (gl.isContextThread())
		unSetMode();

	states.clear();
	defaultFont.set(nullptr);

	if (Shader::defaultShader != nullptr)
	{
		Shader::defaultShader->release();
		Shader::defaultShader = nullptr;
	}
	if (Shader::defaultVideoShader != nullptr)
	{
		Shader::defaultVideoShader->release();
		Shader::defaultVideoShader = nullptr;
	}

	quadIndices.reset();
}

void Graphics::setMode(int w, int h)
{
	currentWindow.set(Module::getInstance<window::Window>(MODULE_WINDOW));

	width = w;
	height = h;

	// Without entry points every later step would call through null pointers.
	if (!gl.initContext())
		throw Exception("Could not load the OpenGL functions of the new context.");
	gl.setupContext();

	created = true;

	// What the last context could render to says nothing about this one.
	Canvas::resetFormatSupport();

	gl.setEnabled(GL_BLEND, true);
	if (!gl.getCaps().es || !gl.getCaps().isCore30())
		gl.setHint(GL_GENERATE_MIPMAP_HINT, GL_NICEST);

	if (gl.getCaps().isGL())
	{
		gl.setEnabled(GL_MULTISAMPLE, true);
		gl.setEnabled(GL_TEXTURE_2D, true);
	}

	gl.setTextureUnit(0);
	gl.setPixelStore(GL_UNPACK_ALIGNMENT, 1);

	const GLCaps &caps = gl.getCaps();
	if (caps.isGL(30) || caps.isES(30) || caps.ARB_framebuffer_sRGB || caps.EXT_framebuffer_sRGB || caps.EXT_sRGB)
	{
		if (caps.isGL() || caps.EXT_sRGB_write_control)
			gl.setFramebufferSRGB(isGammaCorrect());
	}
	else
		setGammaCorrect(false);

	// A context can do sRGB while the window it draws to is linear (EGL
	// surfaces without an sRGB colour space): gamma-correct drawing would
	// come out dark there, so it falls back as on a context without sRGB.
	if (isGammaCorrect() && !gl.isScreenSRGB())
		setGammaCorrect(false);

	if (caps.isGL(30))
	{
		GLint flags = OpenGL::getInteger(GL_CONTEXT_FLAGS);
		setDebug((flags & GL_CONTEXT_FLAG_DEBUG_BIT) != 0);
	}
	else
		setDebug(false);

	Canvas::screenHasSRGB = isGammaCorrect();

	// A failure is the game's to see, once the mode is whole: objects after
	// the one that failed stay without GL names until the next mode.
	std::string reloadFailure;
	bool reloaded = Volatile::loadAll(&reloadFailure);

	if (!quadIndices)
		quadIndices.reset(new QuadIndices(20));

	setViewportSize(w, h);

	restoreState(saveState());

	// The context's transform stack starts afresh, so pushes left open before
	// the mode are gone with it; the state current now is the one kept.
	stack.clear();
	stack.reserve(5);
	stack.push_back({STACK_TRANSFORM, 1.0});
	states.erase(states.begin(), states.end() - 1);

	createDefaultShaders();

	if (!reloaded)
	{
		if (reloadFailure.empty())
			throw Exception("Could not reload all volatile objects.");
		throw Exception("Could not reload all volatile objects: %s", reloadFailure.c_str());
	}
}

void Graphics::createDefaultShaders()
{
	if (!created)
		return;

	int lang = gl.getCaps().es ? 1 : 0;
	int gamma = isGammaCorrect() ? 1 : 0;

	// The sources come from the module's Lua chunk; until they are stored
	// there is nothing to build (the chunk calls again once they are).
	if (Shader::defaultShader == nullptr && !Shader::defaultCode[lang][gamma].vertex.empty())
		Shader::defaultShader = newShader(Shader::defaultCode[lang][gamma]);

	if (Shader::defaultVideoShader == nullptr && !Shader::defaultVideoCode[lang][gamma].vertex.empty())
		Shader::defaultVideoShader = newShader(Shader::defaultVideoCode[lang][gamma]);

	if (Shader::getCurrent() == nullptr && Shader::defaultShader != nullptr)
		Shader::defaultShader->attach(false);
}

void Graphics::unSetMode()
{
	if (!created)
		return;

	// The record keeps its canvases; the next context binds them again.
	if (Canvas::current != nullptr)
		Canvas::current->stopGrab(false);

	Volatile::unloadAll();
	gl.deInitContext();
	created = false;
}

void Graphics::setActive(bool enable)
{
	// Finish queued GL work before the application is suspended.
	if (created && active && !enable)
	{
		gl.finish();
	}
	active = enable;
}

bool Graphics::isActive() const
{
	return active && created && currentWindow && currentWindow->isOpen();
}

void Graphics::setViewportSize(int w, int h)
{
	width = w;
	height = h;

	if (!created)
		return;

	std::vector<StrongRef<Canvas>> canvases = states.back().canvases;
	setCanvas();

	OpenGL::Viewport view;
	view.w = w;
	view.h = h;
	gl.setViewport(view);
	Canvas::systemViewport = gl.getViewport();

	// Top-left origin, y downward.
	gl.setProjection(Matrix4::ortho(0.0f, (float) w, (float) h, 0.0f));

	setCanvas(canvases);
}

void Graphics::setDebug(bool enable)
{
	if (gl.setDebugOutput(enable) && enable)
		::printf("OpenGL debug output enabled (DIDO_GRAPHICS_DEBUG=1)\n");
}

// Display state

void Graphics::setColor(const Colorf &c)
{
	gl.setColor(c);
}

void Graphics::setBlendMode(BlendMode mode, BlendAlpha alphamode)
{
	const GLCaps &caps = gl.getCaps();

	if (mode == BLEND_LIGHTEN || mode == BLEND_DARKEN)
	{
		// Without a context the support is not known yet; the next one decides.
		if (created && !(caps.isGL(14) || caps.isES(30) || caps.EXT_blend_minmax))
			throw Exception("The 'lighten' and 'darken' blend modes are not supported on this system.");
		if (alphamode != BLENDALPHA_PREMULTIPLIED)
		{
			const char *name = "unknown";
			getConstant(mode, name);
			throw Exception("The '%s' blend mode must be used with premultiplied alpha.", name);
		}
	}

	GLenum func = GL_FUNC_ADD;
	GLenum srcRGB = GL_ONE;
	GLenum srcA = GL_ONE;
	GLenum dstRGB = GL_ZERO;
	GLenum dstA = GL_ZERO;

	switch (mode)
	{
	case BLEND_ALPHA:
		srcRGB = srcA = GL_ONE;
		dstRGB = dstA = GL_ONE_MINUS_SRC_ALPHA;
		break;
	case BLEND_MULTIPLY:
		srcRGB = srcA = GL_DST_COLOR;
		dstRGB = dstA = GL_ZERO;
		break;
	case BLEND_SUBTRACT:
		func = GL_FUNC_REVERSE_SUBTRACT;
		srcRGB = GL_ONE;
		srcA = GL_ZERO;
		dstRGB = dstA = GL_ONE;
		break;
	case BLEND_ADD:
		srcRGB = GL_ONE;
		srcA = GL_ZERO;
		dstRGB = dstA = GL_ONE;
		break;
	case BLEND_LIGHTEN:
		func = GL_MAX;
		break;
	case BLEND_DARKEN:
		func = GL_MIN;
		break;
	case BLEND_SCREEN:
		srcRGB = srcA = GL_ONE;
		dstRGB = dstA = GL_ONE_MINUS_SRC_COLOR;
		break;
	case BLEND_REPLACE:
	default:
		srcRGB = srcA = GL_ONE;
		dstRGB = dstA = GL_ZERO;
		break;
	}

	// Colours are multiplied by their alpha while blending.
	if (srcRGB == GL_ONE && alphamode == BLENDALPHA_MULTIPLY)
		srcRGB = GL_SRC_ALPHA;

	if (created)
	{
		gl.setBlendFunction(func, srcRGB, dstRGB, srcA, dstA);
	}

	states.back().blendMode = mode;
	states.back().blendAlphaMode = alphamode;
}

Graphics::BlendMode Graphics::getBlendMode(BlendAlpha &alphamode) const
{
	alphamode = states.back().blendAlphaMode;
	return states.back().blendMode;
}

void Graphics::setPointSize(float size)
{
	if (created)
		gl.setPointSize(size);
	states.back().pointSize = size;
}

void Graphics::setScissor(int x, int y, int w, int h)
{
	OpenGL::Viewport box;
	box.x = x;
	box.y = y;
	box.w = w;
	box.h = h;
	gl.setScissor(box);
}

void Graphics::setScissor()
{
	gl.clearScissor();
}

void Graphics::intersectScissor(int x, int y, int w, int h)
{
	OpenGL::Viewport rect;
	if (!gl.getScissor(rect))
	{
		rect.x = 0;
		rect.y = 0;
		rect.w = INT_MAX;
		rect.h = INT_MAX;
	}

	// 64-bit sums: boxes near the int range must not wrap.
	long long x1 = std::max<long long>(rect.x, x);
	long long y1 = std::max<long long>(rect.y, y);
	long long x2 = std::min<long long>((long long) rect.x + rect.w, (long long) x + w);
	long long y2 = std::min<long long>((long long) rect.y + rect.h, (long long) y + h);

	long long nw = std::max<long long>(0, x2 - x1);
	long long nh = std::max<long long>(0, y2 - y1);
	setScissor((int) x1, (int) y1, (int) std::min<long long>(nw, INT_MAX), (int) std::min<long long>(nh, INT_MAX));
}

bool Graphics::getScissor(int &x, int &y, int &w, int &h) const
{
	OpenGL::Viewport box;
	bool on = gl.getScissor(box);
	x = box.x;
	y = box.y;
	w = box.w;
	h = box.h;
	return on;
}

void Graphics::drawToStencilBuffer(StencilAction action, int value)
{
	if (!created)
		return;

	writingToStencil = true;

	if (Canvas::current != nullptr)
		Canvas::current->checkCreateStencil();

	gl.setColorMask(false, false, false, false);
	gl.setEnabled(GL_STENCIL_TEST, true);

	GLenum op = GL_REPLACE;
	switch (action)
	{
	case STENCIL_REPLACE:
	default:
		op = GL_REPLACE;
		break;
	case STENCIL_INCREMENT:
		op = GL_INCR;
		break;
	case STENCIL_DECREMENT:
		op = GL_DECR;
		break;
	case STENCIL_INCREMENT_WRAP:
		op = GL_INCR_WRAP;
		break;
	case STENCIL_DECREMENT_WRAP:
		op = GL_DECR_WRAP;
		break;
	case STENCIL_INVERT:
		op = GL_INVERT;
		break;
	}

	gl.setStencil(GL_ALWAYS, value, op);
}

void Graphics::stopDrawToStencilBuffer()
{
	if (!writingToStencil)
		return;

	writingToStencil = false;

	const DisplayState &state = states.back();
	setColorMask(state.colorMask);
	setStencilTest(state.stencilCompare, state.stencilTestValue);
}

void Graphics::setStencilTest(CompareMode compare, int value)
{
	DisplayState &state = states.back();
	state.stencilCompare = compare;
	state.stencilTestValue = value;

	// Applied when stencil drawing ends, or with the next context.
	if (writingToStencil || !created)
		return;

	if (compare == COMPARE_ALWAYS)
	{
		gl.setEnabled(GL_STENCIL_TEST, false);
		return;
	}

	if (Canvas::current != nullptr)
		Canvas::current->checkCreateStencil();

	// GL compares the test value against the stored one, so each mode maps to its mirror.
	GLenum glcompare = GL_EQUAL;
	switch (compare)
	{
	case COMPARE_LESS:
		glcompare = GL_GREATER;
		break;
	case COMPARE_LEQUAL:
		glcompare = GL_GEQUAL;
		break;
	case COMPARE_EQUAL:
	default:
		glcompare = GL_EQUAL;
		break;
	case COMPARE_GEQUAL:
		glcompare = GL_LEQUAL;
		break;
	case COMPARE_GREATER:
		glcompare = GL_LESS;
		break;
	case COMPARE_NOTEQUAL:
		glcompare = GL_NOTEQUAL;
		break;
	}

	gl.setEnabled(GL_STENCIL_TEST, true);
	gl.setStencil(glcompare, value, GL_KEEP);
}

void Graphics::setStencilTest()
{
	DisplayState &state = states.back();
	state.stencilCompare = COMPARE_ALWAYS;
	state.stencilTestValue = 0;
	if (!writingToStencil && created)
	{
		gl.setEnabled(GL_STENCIL_TEST, false);
	}
}

void Graphics::getStencilTest(CompareMode &compare, int &value) const
{
	compare = states.back().stencilCompare;
	value = states.back().stencilTestValue;
}

void Graphics::clearStencil()
{
	if (created)
	{
		gl.clear(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	}
}

void Graphics::setFont(Font *font)
{
	states.back().font.set(font);
}

void Graphics::checkSetDefaultFont()
{
	if (states.back().font)
		return;

	if (!defaultFont)
	{
		font::Font *fontmodule = Module::getInstance<font::Font>(MODULE_FONT);
		if (fontmodule == nullptr)
			throw Exception("Font module has not been loaded.");

		StrongRef<font::Rasterizer> r = adopt(fontmodule->newTrueTypeRasterizer(12, font::TrueTypeRasterizer::HINTING_NORMAL));
		defaultFont = adopt(newFont(r.get(), Texture::getDefaultFilter()));
	}

	states.back().font.set(defaultFont.get());
}

Font *Graphics::getFont()
{
	checkSetDefaultFont();
	return states.back().font.get();
}

void Graphics::print(const std::vector<Font::ColoredString> &str, float x, float y, float angle, float sx, float sy,
	float ox, float oy, float kx, float ky)
{
	checkSetDefaultFont();
	if (created && states.back().font)
		states.back().font->print(str, x, y, angle, sx, sy, ox, oy, kx, ky);
}

void Graphics::printf(const std::vector<Font::ColoredString> &str, float x, float y, float wrap, Font::AlignMode align,
	float angle, float sx, float sy, float ox, float oy, float kx, float ky)
{
	checkSetDefaultFont();
	if (created && states.back().font)
		states.back().font->printf(str, x, y, wrap, align, angle, sx, sy, ox, oy, kx, ky);
}

void Graphics::setShader(Shader *shader)
{
	if (shader == nullptr)
		return setShader();

	if (created)
		shader->attach();
	states.back().shader.set(shader);
}

void Graphics::setShader()
{
	if (created)
		Shader::detach();
	states.back().shader.set(nullptr);
}

void Graphics::setCanvas(Canvas *canvas)
{
	if (canvas == nullptr)
	{
		setCanvas();
		return;
	}
	if (created)
		canvas->startGrab();

	std::vector<StrongRef<Canvas>> list;
	list.emplace_back(canvas);
	states.back().canvases = std::move(list);
}

void Graphics::setCanvas(const std::vector<Canvas *> &canvases)
{
	if (canvases.empty())
	{
		setCanvas();
		return;
	}
	if (canvases.size() == 1)
	{
		setCanvas(canvases[0]);
		return;
	}

	// Without a context the list waits for the next one.
	if (created)
		canvases[0]->startGrab(std::vector<Canvas *>(canvases.begin() + 1, canvases.end()));

	std::vector<StrongRef<Canvas>> list;
	for (Canvas *c : canvases)
		list.emplace_back(c);
	states.back().canvases = std::move(list);
}

void Graphics::setCanvas(const std::vector<StrongRef<Canvas>> &canvases)
{
	std::vector<Canvas *> list;
	for (const StrongRef<Canvas> &c : canvases)
		list.push_back(c.get());
	setCanvas(list);
}

void Graphics::setCanvas()
{
	if (Canvas::current != nullptr)
		Canvas::current->stopGrab(false);
	states.back().canvases.clear();
}

std::vector<Canvas *> Graphics::getCanvas() const
{
	std::vector<Canvas *> list;
	for (const StrongRef<Canvas> &c : states.back().canvases)
		list.push_back(c.get());
	return list;
}

void Graphics::setColorMask(ColorMask mask)
{
	if (created)
	{
		gl.setColorMask(mask.r, mask.g, mask.b, mask.a);
	}
	states.back().colorMask = mask;
}

void Graphics::setWireframe(bool enable)
{
	// ES has no polygon modes; without a context the next one decides.
	if (!created || gl.getCaps().es)
		return;

	gl.setPolygonMode(enable ? GL_LINE : GL_FILL);
	states.back().wireframe = enable;
}

void Graphics::setDefaultFilter(const Texture::Filter &f)
{
	Texture::setDefaultFilter(f);
	states.back().defaultFilter = f;
}

void Graphics::setDefaultMipmapFilter(Texture::FilterMode filter, float sharpness)
{
	// Images read these when they are made.
	Image::setDefaultMipmapFilter(filter);
	Image::setDefaultMipmapSharpness(sharpness);
	states.back().defaultMipmapFilter = filter;
	states.back().defaultMipmapSharpness = sharpness;
}

void Graphics::getDefaultMipmapFilter(Texture::FilterMode *filter, float *sharpness) const
{
	*filter = states.back().defaultMipmapFilter;
	*sharpness = states.back().defaultMipmapSharpness;
}

void Graphics::reset()
{
	DisplayState s;
	stopDrawToStencilBuffer();
	restoreState(s);
	origin();
}

void Graphics::origin()
{
	if (gl.matrices.transform.empty())
		return;
	gl.getTransform().setIdentity();
	stack.back().pixelSize = 1.0;
}

void Graphics::restoreScissor(const DisplayState &s)
{
	// The state cache keeps its scissor over contexts and sends it to each.
	OpenGL::Viewport box;
	bool on = gl.getScissor(box);
	if (s.scissor == on && (!on || s.scissorRect == box))
		return;
	if (s.scissor)
		setScissor(s.scissorRect.x, s.scissorRect.y, s.scissorRect.w, s.scissorRect.h);
	else
		setScissor();
}

Graphics::DisplayState &Graphics::saveState()
{
	DisplayState &s = states.back();
	s.color = gl.getColor();
	s.scissor = gl.getScissor(s.scissorRect);
	return s;
}

void Graphics::restoreState(const DisplayState &s)
{
	setColor(s.color);
	setBackgroundColor(s.backgroundColor);

	try
	{
		setBlendMode(s.blendMode, s.blendAlphaMode);
	}
	catch (Exception &)
	{
		// A mode chosen before this context existed that it cannot do.
		setBlendMode(BLEND_ALPHA, BLENDALPHA_MULTIPLY);
	}

	setLineWidth(s.lineWidth);
	setLineStyle(s.lineStyle);
	setLineJoin(s.lineJoin);

	setPointSize(s.pointSize);

	restoreScissor(s);

	setStencilTest(s.stencilCompare, s.stencilTestValue);

	setFont(s.font.get());
	setShader(s.shader.get());

	setCanvas(s.canvases);

	setColorMask(s.colorMask);
	setWireframe(s.wireframe);

	setDefaultFilter(s.defaultFilter);
	setDefaultMipmapFilter(s.defaultMipmapFilter, s.defaultMipmapSharpness);
}

void Graphics::restoreStateChecked(const DisplayState &s)
{
	const DisplayState &cur = states.back();

	if (s.color != gl.getColor())
		setColor(s.color);

	setBackgroundColor(s.backgroundColor);

	if (s.blendMode != cur.blendMode || s.blendAlphaMode != cur.blendAlphaMode)
		setBlendMode(s.blendMode, s.blendAlphaMode);

	setLineWidth(s.lineWidth);
	setLineStyle(s.lineStyle);
	setLineJoin(s.lineJoin);

	if (s.pointSize != cur.pointSize)
		setPointSize(s.pointSize);

	restoreScissor(s);

	if (s.stencilCompare != cur.stencilCompare || s.stencilTestValue != cur.stencilTestValue)
		setStencilTest(s.stencilCompare, s.stencilTestValue);

	setFont(s.font.get());
	setShader(s.shader.get());

	bool canvaseschanged = s.canvases.size() != cur.canvases.size();
	for (size_t i = 0; i < s.canvases.size() && !canvaseschanged; i++)
		canvaseschanged = s.canvases[i].get() != cur.canvases[i].get();
	if (canvaseschanged)
		setCanvas(s.canvases);

	if (s.colorMask != cur.colorMask)
		setColorMask(s.colorMask);

	if (s.wireframe != cur.wireframe)
		setWireframe(s.wireframe);

	setDefaultFilter(s.defaultFilter);
	setDefaultMipmapFilter(s.defaultMipmapFilter, s.defaultMipmapSharpness);
}

// Frame

void Graphics::clear(Colorf c)
{
	if (!created)
		return;
	Colorf glc = toGLColor(c);
	const float rgba[] = {glc.r, glc.g, glc.b, glc.a};
	gl.clear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, rgba);
	// A frame starts here: GL code of the game's own (through the FFI)
	// may have set array pointers since the last.
	gl.forgetVertexAttribPointers();
}

void Graphics::clear(const std::vector<OptionalColorf> &colors)
{
	if (colors.empty())
		return;

	size_t ncanvases = states.back().canvases.size();
	if (ncanvases > 0 && colors.size() != ncanvases)
		throw Exception("Number of clear colors must match the number of active canvases (%ld)", (long) ncanvases);

	// With none or one canvas bound only the first entry counts.
	if (ncanvases <= 1)
	{
		if (colors[0].enabled)
			clear(Colorf(colors[0].r, colors[0].g, colors[0].b, colors[0].a));
		return;
	}

	if (!created)
		return;

	bool drawbuffer = false;
	for (size_t i = 0; i < colors.size(); i++)
	{
		if (!colors[i].enabled)
			continue;
		Colorf c = toGLColor(Colorf(colors[i].r, colors[i].g, colors[i].b, colors[i].a));
		const GLfloat rgba[] = {c.r, c.g, c.b, c.a};
		if (gl.clearColorBuffer((GLint) i, rgba))
			drawbuffer = true;
	}

	gl.clear(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

	if (drawbuffer)
	{
		std::vector<GLenum> bufs;
		for (size_t i = 0; i < ncanvases; i++)
			bufs.push_back(GL_COLOR_ATTACHMENT0 + (GLenum) i);
		gl.setDrawBuffers((GLsizei) bufs.size(), bufs.data());
	}
}

void Graphics::discard(const std::vector<bool> &colorbuffers, bool depthstencil)
{
	const GLCaps &caps = gl.getCaps();
	if (!created || !(caps.isES(30) || caps.isGL(43) || caps.ARB_invalidate_subdata || caps.EXT_discard_framebuffer))
		return;

	std::vector<GLenum> attachments;
	attachments.reserve(3);

	if (!gl.isCanvasBound() && gl.getDefaultFBO() == 0)
	{
		if (!colorbuffers.empty() && colorbuffers[0])
			attachments.push_back(GL_COLOR);
		if (depthstencil)
		{
			attachments.push_back(GL_STENCIL);
			attachments.push_back(GL_DEPTH);
		}
	}
	else
	{
		// The screen here is an application-owned framebuffer.
		size_t rendertargets = std::max<size_t>(states.back().canvases.size(), 1);
		for (size_t i = 0; i < colorbuffers.size() && i < rendertargets; i++)
		{
			if (colorbuffers[i])
				attachments.push_back(GL_COLOR_ATTACHMENT0 + (GLenum) i);
		}
		if (depthstencil)
		{
			attachments.push_back(GL_STENCIL_ATTACHMENT);
			attachments.push_back(GL_DEPTH_ATTACHMENT);
		}
	}

	if (attachments.empty())
		return;

	gl.discardFramebuffer(attachments);
}

void Graphics::present()
{
	// The frame's gathered draws go out with it, also when it is not shown:
	// the next frame's must not join them.
	if (created)
		gl.endFrame();

	if (!isActive())
		return;

	// Presenting leaves the script drawing where it was.
	std::vector<StrongRef<Canvas>> canvases = states.back().canvases;
	setCanvas();

	discard(std::vector<bool>(), true);

	// The device presents the colour renderbuffer bound at the swap.
	if (gl.getScreenTargets().colorRenderbuffer != 0)
		gl.bindRenderbuffer(gl.getScreenTargets().colorRenderbuffer);

	if (currentWindow)
		currentWindow->swapBuffers();
	gl.forgetVertexAttribPointers();

	setCanvas(canvases);

	gl.stats.drawCalls = 0;
	gl.stats.framebufferBinds = 0;
	gl.stats.shaderSwitches = 0;
}

// Queries

bool Graphics::isSupported(Feature feature) const
{
	const GLCaps &caps = gl.getCaps();
	switch (feature)
	{
	case FEATURE_MULTI_CANVAS_FORMATS:
		// Canvases of different formats bound together: ES 3 and desktop 3.
		return caps.isCore30() || caps.ARB_framebuffer_object;
	case FEATURE_CLAMP_ZERO:
		return gl.isClampZeroTextureWrapSupported();
	case FEATURE_LIGHTEN:
		return caps.isGL(14) || caps.isES(30) || caps.EXT_blend_minmax;
	default:
		return false;
	}
}

double Graphics::getSystemLimit(SystemLimit limit) const
{
	switch (limit)
	{
	case LIMIT_POINT_SIZE:
		return (double) gl.getMaxPointSize();
	case LIMIT_TEXTURE_SIZE:
		return (double) gl.getMaxTextureSize();
	case LIMIT_MULTI_CANVAS:
		return (double) gl.getMaxRenderTargets();
	case LIMIT_CANVAS_MSAA:
		return (double) gl.getMaxRenderbufferSamples();
	default:
		return 0.0;
	}
}

Graphics::RendererInfo Graphics::getRendererInfo() const
{
	RendererInfo info;
	info.name = gl.getCaps().es ? "OpenGL ES" : "OpenGL";

	// No context, no entry points: the same answer as a driver that has none.
	const char *str = created ? OpenGL::getString(GL_VERSION) : nullptr;
	if (str == nullptr)
		throw Exception("Cannot retrieve renderer version information.");
	info.version = str;

	str = OpenGL::getString(GL_VENDOR);
	if (str == nullptr)
		throw Exception("Cannot retrieve renderer vendor information.");
	info.vendor = str;

	str = OpenGL::getString(GL_RENDERER);
	if (str == nullptr)
		throw Exception("Cannot retrieve renderer device information.");
	info.device = str;

	return info;
}

Graphics::Stats Graphics::getStats() const
{
	Stats stats;
	stats.drawCalls = gl.countDraws();
	stats.canvasSwitches = gl.stats.framebufferBinds;
	stats.shaderSwitches = gl.stats.shaderSwitches;
	stats.canvases = Canvas::canvasCount;
	stats.images = Image::imageCount;
	stats.fonts = Font::fontCount;
	stats.textureMemory = (int64_t) gl.stats.textureMemory;
	return stats;
}

// Stack and transform

void Graphics::push(StackType type)
{
	if (stack.size() - 1 >= MAX_USER_STACK_DEPTH)
		throw Exception("Maximum stack depth reached (more pushes than pops?)");

	gl.pushTransform();

	if (type == STACK_ALL)
		states.push_back(saveState());

	stack.push_back({type, stack.back().pixelSize});
}

void Graphics::pop()
{
	if (stack.size() <= 1)
		throw Exception("Minimum stack depth reached (more pops than pushes?)");

	gl.popTransform();

	if (stack.back().type == STACK_ALL)
	{
		DIDO_ASSERT(states.size() >= 2, "a push of everything pushed a display state");
		DisplayState &newstate = states[states.size() - 2];
		restoreStateChecked(newstate);
		// The states are the same now, so the top can go.
		states.pop_back();
	}

	stack.pop_back();
}

void Graphics::rotate(float r)
{
	gl.getTransform().rotate(r);
}

void Graphics::scale(float x, float y)
{
	gl.getTransform().scale(x, y);
	stack.back().pixelSize *= 2. / (double) (std::fabs(x) + std::fabs(y));
}

void Graphics::translate(float x, float y)
{
	gl.getTransform().translate(x, y);
}

void Graphics::shear(float kx, float ky)
{
	gl.getTransform().shear(kx, ky);
}

// Screenshot

image::ImageData *Graphics::newScreenshot(image::Image *imageModule, bool copyAlpha)
{
	int w = width;
	int h = height;
	if (!created || w <= 0 || h <= 0)
		throw Exception("Cannot take a screenshot without a window.");

	// The window is read, not the canvas being drawn to; that one is bound
	// again afterwards.
	std::vector<StrongRef<Canvas>> canvases = states.back().canvases;
	setCanvas();

	size_t row = (size_t) w * 4;
	size_t size = row * (size_t) h;

	uint8_t *pixels = new (std::nothrow) uint8_t[size];
	uint8_t *screenshot = new (std::nothrow) uint8_t[size];
	if (pixels == nullptr || screenshot == nullptr)
	{
		delete[] pixels;
		delete[] screenshot;
		setCanvas(canvases);
		throw Exception("Out of memory.");
	}

	GLuint resolve = gl.getScreenTargets().resolveFramebuffer;
	if (resolve != 0)
	{
		// Multisampled screen: resolve it before reading.
		gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve);
		gl.resolveColor(w, h);
		gl.bindFramebuffer(GL_READ_FRAMEBUFFER, resolve);
	}

	OpenGL::drainErrors();
	gl.readPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
	GLenum error = OpenGL::getError();

	if (resolve != 0)
		gl.bindFramebuffer(GL_FRAMEBUFFER, gl.getDefaultFBO());

	// A refused read leaves the buffer as it was: never hand that out.
	if (error != GL_NO_ERROR)
	{
		delete[] pixels;
		delete[] screenshot;
		setCanvas(canvases);
		throw Exception("Cannot read the screen's pixels (OpenGL error: %s)", OpenGL::errorString(error));
	}

	if (!copyAlpha)
	{
		for (size_t i = 3; i < size; i += 4)
			pixels[i] = 255;
	}

	// GL's rows run bottom-up.
	for (int i = 0; i < h; i++)
		memcpy(screenshot + row * (size_t) (h - 1 - i), pixels + row * (size_t) i, row);
	delete[] pixels;

	image::ImageData *result = nullptr;
	try
	{
		result = imageModule->newImageData(w, h, screenshot, true);
	}
	catch (...)
	{
		delete[] screenshot;
		setCanvas(canvases);
		throw;
	}

	setCanvas(canvases);
	return result;
}

// Factories

Image *Graphics::newImage(const std::vector<image::ImageData *> &data, const Image::Flags &flags)
{
	return new Image(data, flags);
}

Image *Graphics::newImage(const std::vector<image::CompressedImageData *> &cdata, const Image::Flags &flags)
{
	return new Image(cdata, flags);
}

Quad *Graphics::newQuad(Quad::Viewport v, double sw, double sh)
{
	return new Quad(v, sw, sh);
}

Canvas *Graphics::newCanvas(int w, int h, Canvas::Format format, int msaa)
{
	if (!Canvas::isSupported())
		throw Exception("Canvases are not supported by your OpenGL drivers!");

	if (!Canvas::isFormatSupported(format))
	{
		const char *name = nullptr;
		if (!Canvas::getConstant(Canvas::getSizedFormat(format), name))
			name = "rgba8";
		throw Exception("The %s canvas format is not supported by your OpenGL drivers.", name);
	}

	// Zero or negative sizes would otherwise surface as a format error.
	if (w <= 0 || h <= 0)
		throw Exception("Cannot create canvas: width and height must be greater than 0 (got %dx%d).", w, h);

	if (w > gl.getMaxTextureSize())
		throw Exception("Cannot create canvas: width of %d pixels is too large for this system.", w);
	if (h > gl.getMaxTextureSize())
		throw Exception("Cannot create canvas: height of %d pixels is too large for this system.", h);

	// The texture, and its multisampled twin when MSAA is asked, in the device's memory.
	int samples = std::min(msaa, gl.getMaxRenderbufferSamples());
	size_t pixelBytes = (size_t) Canvas::getFormatBitsPerPixel(format) / 8 * (samples > 1 ? 1 + (size_t) samples : 1);
	if (!fitsInMemory((size_t) w * (size_t) h, pixelBytes))
		throw Exception("Out of memory.");

	OpenGL::drainErrors();

	Canvas *canvas = new Canvas(w, h, format, msaa);
	GLenum status = canvas->getStatus();
	if (status == GL_FRAMEBUFFER_COMPLETE)
		return canvas;

	canvas->release();

	const char *reason = nullptr;
	switch (status)
	{
	case GL_FRAMEBUFFER_UNDEFINED:
	case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
	case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
	case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
	case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
		reason = "Error in graphics driver.";
		break;
	case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
		reason = "Texture format cannot be rendered to on this system.";
		break;
	case GL_FRAMEBUFFER_UNSUPPORTED:
		reason = "Not supported by your OpenGL drivers.";
		break;
	default:
	{
		GLenum err = OpenGL::getError();
		if (err != GL_NO_ERROR)
			throw Exception("Cannot create canvas: Aliens did it (OpenGL error code: %d)", (int) err);
		reason = "May not be supported by your OpenGL drivers.";
		break;
	}
	}
	throw Exception("Cannot create canvas: %s", reason);
}

Shader *Graphics::newShader(const Shader::ShaderSource &source)
{
	return new Shader(source);
}

Font *Graphics::newFont(font::Rasterizer *r, const Texture::Filter &filter)
{
	return new Font(r, filter);
}

Text *Graphics::newText(Font *font, const std::vector<Font::ColoredString> &text)
{
	return new Text(font, text);
}

} // opengl
} // graphics
} // dido
