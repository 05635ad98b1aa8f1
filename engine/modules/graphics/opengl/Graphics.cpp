#include "Graphics.h"
#include "Canvas.h"
#include "common/Exception.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace dido
{
namespace graphics
{
namespace opengl
{

namespace
{

void GLAD_API_PTR debugCB(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei, const GLchar *msg, const void *)
{
	printf("OpenGL: %s [source=%s, type=%s, severity=%s, id=%d]\n", msg, OpenGL::debugSourceString(source),
		OpenGL::debugTypeString(type), OpenGL::debugSeverityString(severity), (int) id);
}

} // anonymous

Graphics::Graphics()
{
	currentWindow.set(Module::getInstance<Module>(MODULE_WINDOW));

	gl = OpenGL();

	states.reserve(10);
	states.push_back(DisplayState());

	// A module made after the window attaches to its context at once.
	SDL_Window *w = SDL_GL_GetCurrentWindow();
	if (currentWindow && w != nullptr)
	{
		int pw = 0, ph = 0;
		SDL_GL_GetDrawableSize(w, &pw, &ph);
		setMode(pw, ph);
	}
}

Graphics::~Graphics()
{
	states.clear();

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

bool Graphics::setMode(int w, int h)
{
	currentWindow.set(Module::getInstance<Module>(MODULE_WINDOW));

	width = w;
	height = h;

	// Without entry points every later step would call through null pointers.
	if (!gl.initContext())
		throw Exception("Could not load the OpenGL functions of the new context.");
	gl.setupContext();

	created = true;

	glEnable(GL_BLEND);
	if (!gl.getCaps().es || !gl.getCaps().isCore30())
		glHint(GL_GENERATE_MIPMAP_HINT, GL_NICEST);

	if (gl.getCaps().isGL())
	{
		glEnable(GL_MULTISAMPLE);
		glEnable(GL_TEXTURE_2D);
	}

	gl.setTextureUnit(0);
	glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

	const GLCaps &caps = gl.getCaps();
	if (caps.isGL(30) || caps.isES(30) || caps.ARB_framebuffer_sRGB || caps.EXT_framebuffer_sRGB || caps.EXT_sRGB)
	{
		if (caps.isGL() || caps.EXT_sRGB_write_control)
			gl.setFramebufferSRGB(isGammaCorrect());
	}
	else
		setGammaCorrect(false);

	if (caps.isGL(30))
	{
		GLint flags = 0;
		glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
		setDebug((flags & GL_CONTEXT_FLAG_DEBUG_BIT) != 0);
	}
	else
		setDebug(false);

	if (!Volatile::loadAll())
		printf("Could not reload all volatile objects.\n");

	if (!quadIndices)
		quadIndices.reset(new QuadIndices(20));

	setViewportSize(w, h);

	restoreState(states.back());

	pixelSizeStack.clear();
	pixelSizeStack.reserve(5);
	pixelSizeStack.push_back(1.0);

	createDefaultShaders();

	return true;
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

	if (Shader::current == nullptr && Shader::defaultShader != nullptr)
		Shader::defaultShader->attach(false);
}

void Graphics::unSetMode()
{
	if (!created)
		return;

	Volatile::unloadAll();
	gl.deInitContext();
	created = false;
}

void Graphics::setActive(bool enable)
{
	// Finish queued GL work before the application is suspended.
	if (created && active && !enable)
		glFinish();
	active = enable;
}

bool Graphics::isActive() const
{
	return active && created && currentWindow && SDL_GL_GetCurrentWindow() != nullptr;
}

void Graphics::setViewportSize(int w, int h)
{
	width = w;
	height = h;

	if (!created)
		return;

	OpenGL::Viewport view;
	view.w = w;
	view.h = h;
	gl.setViewport(view);

	// Top-left origin, y downward.
	gl.matrices.projection.back() = Matrix4::ortho(0.0f, (float) w, (float) h, 0.0f);
}

void Graphics::setDebug(bool enable)
{
	const GLCaps &caps = gl.getCaps();
	if (caps.es || !(caps.isGL(43) || caps.KHR_debug || caps.ARB_debug_output))
		return;

	PFNGLDEBUGMESSAGECALLBACKPROC callback = glad_glDebugMessageCallback;
	PFNGLDEBUGMESSAGECONTROLPROC control = glad_glDebugMessageControl;
	bool khr = caps.isGL(43) || caps.KHR_debug;
	if (!khr)
	{
		callback = (PFNGLDEBUGMESSAGECALLBACKPROC) glad_glDebugMessageCallbackARB;
		control = (PFNGLDEBUGMESSAGECONTROLPROC) glad_glDebugMessageControlARB;
	}
	if (callback == nullptr || control == nullptr)
		return;

	if (!enable)
	{
		callback(nullptr, nullptr);
		if (khr)
			glDisable(GL_DEBUG_OUTPUT);
		return;
	}

	glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
	callback(debugCB, nullptr);
	control(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
	control(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR, GL_DONT_CARE, 0, nullptr, GL_FALSE);
	control(GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR, GL_DONT_CARE, 0, nullptr, GL_FALSE);
	if (khr)
		glEnable(GL_DEBUG_OUTPUT);

	printf("OpenGL debug output enabled (DIDO_GRAPHICS_DEBUG=1)\n");
}

// Display state

void Graphics::setColor(const Colorf &c)
{
	Colorf glc = toGLColor(c);
	glVertexAttrib4f(ATTRIB_CONSTANTCOLOR, glc.r, glc.g, glc.b, glc.a);
	states.back().color = c;
}

void Graphics::setBlendMode(BlendMode mode, BlendAlpha alphamode)
{
	const GLCaps &caps = gl.getCaps();

	if (mode == BLEND_LIGHTEN || mode == BLEND_DARKEN)
	{
		if (!(caps.isGL(14) || caps.isES(30) || caps.EXT_blend_minmax))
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

	glBlendEquation(func);
	glBlendFuncSeparate(srcRGB, dstRGB, srcA, dstA);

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

	glEnable(GL_SCISSOR_TEST);
	gl.setScissor(box);

	states.back().scissor = true;
	states.back().scissorRect = box;
}

void Graphics::setScissor()
{
	states.back().scissor = false;
	glDisable(GL_SCISSOR_TEST);
}

void Graphics::intersectScissor(int x, int y, int w, int h)
{
	OpenGL::Viewport rect = states.back().scissorRect;
	if (!states.back().scissor)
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
	const DisplayState &s = states.back();
	x = s.scissorRect.x;
	y = s.scissorRect.y;
	w = s.scissorRect.w;
	h = s.scissorRect.h;
	return s.scissor;
}

void Graphics::drawToStencilBuffer(StencilAction action, int value)
{
	writingToStencil = true;

	glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
	glEnable(GL_STENCIL_TEST);
	glStencilFunc(GL_ALWAYS, value, 0xFFFFFFFF);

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

	glStencilOp(GL_KEEP, GL_KEEP, op);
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

	// Applied when stencil drawing ends.
	if (writingToStencil)
		return;

	if (compare == COMPARE_ALWAYS)
	{
		glDisable(GL_STENCIL_TEST);
		return;
	}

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

	glEnable(GL_STENCIL_TEST);
	glStencilFunc(glcompare, value, 0xFFFFFFFF);
	glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void Graphics::setStencilTest()
{
	DisplayState &state = states.back();
	state.stencilCompare = COMPARE_ALWAYS;
	state.stencilTestValue = 0;
	if (!writingToStencil)
		glDisable(GL_STENCIL_TEST);
}

void Graphics::getStencilTest(CompareMode &compare, int &value) const
{
	compare = states.back().stencilCompare;
	value = states.back().stencilTestValue;
}

void Graphics::clearStencil()
{
	glClear(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Graphics::setShader(Shader *shader)
{
	if (shader == nullptr)
		return setShader();

	shader->attach();
	states.back().shader.set(shader);
}

void Graphics::setShader()
{
	Shader::detach();
	states.back().shader.set(nullptr);
}

void Graphics::setColorMask(ColorMask mask)
{
	glColorMask(mask.r, mask.g, mask.b, mask.a);
	states.back().colorMask = mask;
}

void Graphics::setWireframe(bool enable)
{
	// ES has no polygon modes.
	if (gl.getCaps().es)
		return;

	glPolygonMode(GL_FRONT_AND_BACK, enable ? GL_LINE : GL_FILL);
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
	if (!pixelSizeStack.empty())
		pixelSizeStack.back() = 1.0;
}

void Graphics::restoreState(const DisplayState &s)
{
	setColor(s.color);
	setBackgroundColor(s.backgroundColor);

	setBlendMode(s.blendMode, s.blendAlphaMode);

	setLineWidth(s.lineWidth);
	setLineStyle(s.lineStyle);
	setLineJoin(s.lineJoin);

	setPointSize(s.pointSize);

	if (s.scissor)
		setScissor(s.scissorRect.x, s.scissorRect.y, s.scissorRect.w, s.scissorRect.h);
	else
		setScissor();

	setStencilTest(s.stencilCompare, s.stencilTestValue);

	setShader(s.shader.get());

	setColorMask(s.colorMask);
	setWireframe(s.wireframe);

	setDefaultFilter(s.defaultFilter);
	setDefaultMipmapFilter(s.defaultMipmapFilter, s.defaultMipmapSharpness);
}

void Graphics::restoreStateChecked(const DisplayState &s)
{
	const DisplayState &cur = states.back();

	if (s.color != cur.color)
		setColor(s.color);

	setBackgroundColor(s.backgroundColor);

	if (s.blendMode != cur.blendMode || s.blendAlphaMode != cur.blendAlphaMode)
		setBlendMode(s.blendMode, s.blendAlphaMode);

	setLineWidth(s.lineWidth);
	setLineStyle(s.lineStyle);
	setLineJoin(s.lineJoin);

	if (s.pointSize != cur.pointSize)
		setPointSize(s.pointSize);

	if (s.scissor != cur.scissor || (s.scissor && s.scissorRect != cur.scissorRect))
	{
		if (s.scissor)
			setScissor(s.scissorRect.x, s.scissorRect.y, s.scissorRect.w, s.scissorRect.h);
		else
			setScissor();
	}

	if (s.stencilCompare != cur.stencilCompare || s.stencilTestValue != cur.stencilTestValue)
		setStencilTest(s.stencilCompare, s.stencilTestValue);

	setShader(s.shader.get());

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
	Colorf glc = toGLColor(c);
	glClearColor(glc.r, glc.g, glc.b, glc.a);
	glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Graphics::clear(const std::vector<OptionalColorf> &colors)
{
	if (colors.empty())
		return;

	// With no canvas bound only the first entry counts.
	if (colors[0].enabled)
		clear(Colorf(colors[0].r, colors[0].g, colors[0].b, colors[0].a));
}

void Graphics::discard(const std::vector<bool> &colorbuffers, bool depthstencil)
{
	const GLCaps &caps = gl.getCaps();
	if (!(caps.isES(30) || caps.isGL(43) || caps.ARB_invalidate_subdata || caps.EXT_discard_framebuffer))
		return;

	std::vector<GLenum> attachments;
	attachments.reserve(3);

	if (Canvas::current == nullptr && gl.getDefaultFBO() == 0)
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
		size_t rendertargets = 1;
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

	if (caps.isES(30) || caps.isGL(43) || caps.ARB_invalidate_subdata)
		glInvalidateFramebuffer(GL_FRAMEBUFFER, (GLint) attachments.size(), attachments.data());
	else
		glDiscardFramebufferEXT(GL_FRAMEBUFFER, (GLint) attachments.size(), attachments.data());
}

void Graphics::present()
{
	if (!isActive())
		return;

	discard(std::vector<bool>(), true);

	// The device presents the colour renderbuffer bound at the swap.
	if (gl.getScreenTargets().colorRenderbuffer != 0)
		glBindRenderbuffer(GL_RENDERBUFFER, gl.getScreenTargets().colorRenderbuffer);

	if (SDL_Window *w = SDL_GL_GetCurrentWindow())
		SDL_GL_SwapWindow(w);

	gl.stats.drawCalls = 0;
	gl.stats.framebufferBinds = 0;
	gl.stats.shaderSwitches = 0;
}

// Factories

Quad *Graphics::newQuad(Quad::Viewport v, double sw, double sh)
{
	return new Quad(v, sw, sh);
}

Shader *Graphics::newShader(const Shader::ShaderSource &source)
{
	return new Shader(source);
}

} // opengl
} // graphics
} // dido
