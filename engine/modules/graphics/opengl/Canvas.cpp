/*
 * Drawing is redirected into a texture by binding this object's framebuffer, then handed back to
 * the screen or to the next canvas. One static pointer says who is being drawn into, and the grab,
 * draw, stencil and readback paths consult it to refuse feedback or to restore the right binding.
 * GL objects are built on load and dropped on unload, so the same pair serves construction,
 * destruction and a lost context. With multisampling, draws land in a renderbuffer and reach the
 * texture only through a resolve, done when a grab ends or before pixels are read. Format names
 * are first reduced to a sized format, which drives the upload parameters, the size tables and the
 * support cache.
 */
#include "Canvas.h"
#include "TextureSampling.h"
#include "modules/image/Image.h"
#include "modules/image/ImageData.h"
#include "common/Exception.h"
#include "common/RecursiveMutex.h"
#include "common/assertion.h"
#include "common/gamma.h"
#include "common/mainthread.h"

#include <algorithm>
#include <new>
#include <vector>

namespace dido
{
namespace graphics
{
namespace opengl
{

namespace
{

const float CLEAR[4] = {0.0f, 0.0f, 0.0f, 0.0f};

// An ES 3 context also answers yes to isES(20), so the second test is what singles out ES 2.
bool es2Only(const GLCaps &c) { return c.isES(20) && !c.isES(30); }
// When this is false, the normal format falls back to RGBA4 in getSizedFormat.
bool eightBitRendering(const GLCaps &c) { return !es2Only(c) || c.OES_rgb8_rgba8 || c.ARM_rgba8; }
// Without this control the enable must not be touched: on OpenGL ES the switch exists only through
// the extension.
bool sRGBWriteControl(const GLCaps &c) { return c.isGL() || c.EXT_sRGB_write_control; }

// The sized format is tested, so hdr, which resolves to RGBA16F, counts as floating point too.
bool holdsFloats(Canvas::Format format)
{
	switch (Canvas::getSizedFormat(format))
	{
	case Canvas::FORMAT_RG11B10F:
	case Canvas::FORMAT_R16F:
	case Canvas::FORMAT_RG16F:
	case Canvas::FORMAT_RGBA16F:
	case Canvas::FORMAT_R32F:
	case Canvas::FORMAT_RG32F:
	case Canvas::FORMAT_RGBA32F:
		return true;
	default:
		return false;
	}
}

uint8_t floatToByte(float v)
{
	// Clamps before scaling, and the added half rounds to nearest: 0.5 gives 127.5 + 0.5 = 128,
	// while 2.0 gives 255 and -1.0 gives 0.
	return (uint8_t) (std::min(std::max(v, 0.0f), 1.0f) * 255.0f + 0.5f);
}

// Reads a floating-point buffer as floats, a slice of rows at a time, and
// converts them as desktop GL would; false when the driver refuses.
bool readFloatsAsRGBA8(int x, int y, int w, int h, uint8_t *out)
{
	size_t rowValues = (size_t) w * 4;
	// A slice holds about one megabyte of floats. At w = 1024 a row is 4096 floats or 16384 bytes,
	// so 64 rows fit; a row larger than the limit still gets a slice of one, which keeps the loop
	// moving.
	int sliceRows = std::min(h, std::max(1, (int) ((1 << 20) / (rowValues * sizeof(float)))));
	std::vector<float> slice(rowValues * (size_t) sliceRows);

	for (int row = 0; row < h; row += sliceRows)
	{
		// The last slice may be shorter: with h = 100 and 64 rows a slice, the second pass reads
		// 36.
		int rows = std::min(sliceRows, h - row);
		gl.readPixels(x, y + row, w, rows, GL_RGBA, GL_FLOAT, slice.data());
		if (OpenGL::getError() != GL_NO_ERROR)
			return false;
		uint8_t *dst = out + rowValues * (size_t) row;
		for (size_t i = 0; i < rowValues * (size_t) rows; i++)
			dst[i] = floatToByte(slice[i]);
	}
	return true;
}

// Reads the rectangle of the bound read framebuffer as RGBA8, row 0 first;
// the caller checks glGetError. OpenGL ES reads a floating-point buffer as
// floats, though some ES 2 drivers refuse that and convert to bytes themselves.
void readRGBA8(int x, int y, int w, int h, bool floats, uint8_t *out)
{
	// A refused float read falls through to the byte read below, which overwrites whatever rows
	// the float path had already converted.
	if (floats && gl.getCaps().es && readFloatsAsRGBA8(x, y, w, h, out))
		return;
	gl.readPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out);
}

// Makes a framebuffer (with the texture as colour 0, cleared) and answers its
// status; the previous binding is left in place.
GLenum createFBO(GLuint &framebuffer, GLuint texture)
{
	// Taken before anything is bound, so that the caller's target can be put back at the end.
	GLuint current = gl.getFramebuffer();

	framebuffer = gl.genFramebuffer();
	gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);

	if (texture != 0)
	{
		gl.attachTexture(GL_COLOR_ATTACHMENT0, texture);
		// Freshly allocated texture storage has undefined contents, hence the clear to transparent
		// black.
		gl.clear(GL_COLOR_BUFFER_BIT, CLEAR);
	}

	// The status belongs to the bound framebuffer, so it has to be asked for before the old
	// binding returns.
	GLenum status = gl.checkFramebufferStatus(GL_FRAMEBUFFER);
	gl.bindFramebuffer(GL_FRAMEBUFFER, current);
	return status;
}

// Never destroyed, like the list it guards.
thread::RecursiveMutex &liveLock()
{
	static thread::RecursiveMutex *m = new thread::RecursiveMutex;
	return *m;
}

void setFramebufferSRGB(bool on)
{
	// Switches only on a real change, and does nothing where the context has no such control.
	if (sRGBWriteControl(gl.getCaps()) && gl.hasFramebufferSRGB() != on)
		gl.setFramebufferSRGB(on);
}

} // anonymous

Canvas *Canvas::current = nullptr;
OpenGL::Viewport Canvas::systemViewport;
bool Canvas::screenHasSRGB = false;
std::atomic<int> Canvas::canvasCount{0};
bool Canvas::supportedFormats[] = {};
bool Canvas::checkedFormats[] = {};

Canvas::Canvas(int w, int h, Format f, int msaa)
	: format(f), status(GL_FRAMEBUFFER_COMPLETE), requestedSamples(msaa)
{
	width = w;
	height = h;

	// Corners run top-left, bottom-left, top-right, bottom-right, the order the quad renderer
	// expects. Texture t is 0 at y = 0 because the projection set while grabbing puts the top of
	// the drawing in row 0.
	vertices[0].x = 0; vertices[0].y = 0; vertices[0].s = 0; vertices[0].t = 0;
	vertices[1].x = 0; vertices[1].y = (float) h; vertices[1].s = 0; vertices[1].t = 1;
	vertices[2].x = (float) w; vertices[2].y = 0; vertices[2].s = 1; vertices[2].t = 0;
	vertices[3].x = (float) w; vertices[3].y = (float) h; vertices[3].s = 1; vertices[3].t = 1;

	// A failed load does not stop construction: the object still joins the count and the live
	// list, and status tells the caller it is unusable.
	loadVolatile();
	++canvasCount;

	thread::Lock lock(liveLock());
	live().push_back(this);
}

// Never destroyed: a Lua thread may drop the last Canvas while the process exits.
std::vector<Canvas *> &Canvas::live()
{
	DIDO_ASSERT(thread::heldByCaller(liveLock()), "the canvas list's lock is held");
	static std::vector<Canvas *> *canvases = new std::vector<Canvas *>;
	return *canvases;
}

Canvas::~Canvas()
{
	// The list lock is held only for the inner block and released before any GL work below.
	withdraw();
	{
		thread::Lock lock(liveLock());
		std::vector<Canvas *> &all = live();
		all.erase(std::remove(all.begin(), all.end(), this), all.end());
		// A null entry counts as changed, so the next grab rewrites the attachments.
		for (Canvas *c : all)
			std::replace(c->attachedCanvases.begin(), c->attachedCanvases.end(), this, (Canvas *) nullptr);
	}

	--canvasCount;
	// Off the main thread it is not the canvas drawn to: the drawing state
	// holds that one.
	if (isMainThread() && current == this)
		stopGrab(false);
	unloadVolatile();
}

// Builds the texture, then tries a multisampled pair of framebuffers and falls back to a single
// plain one. Each early return leaves status at something other than complete.
bool Canvas::loadVolatile()
{
	DebugGroup group("Canvas load");
	const GLCaps &caps = gl.getCaps();

	// The names are overwritten without being deleted, so any objects still owned in a live
	// context must go through unloadVolatile first.
	fbo = resolveFbo = texture = msaaBuffer = depthStencil = 0;
	status = GL_FRAMEBUFFER_COMPLETE;

	if (width <= 0 || height <= 0 || width > gl.getMaxTextureSize() || height > gl.getMaxTextureSize())
	{
		status = GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT;
		return false;
	}

	// Clamped to what the context offers and stored back: 16 asked with a limit of 8 becomes 8,
	// and a negative count becomes 0. A later reload starts from the clamped number.
	requestedSamples = std::max(std::min(gl.getMaxRenderbufferSamples(), requestedSamples), 0);

	texture = gl.genTexture();
	gl.bindTexture(texture);

	if (caps.ANGLE_texture_usage)
		gl.setTextureParameter(GL_TEXTURE_USAGE_ANGLE, GL_FRAMEBUFFER_ATTACHMENT_ANGLE);

	// A new texture object starts with GL's default parameters, so the remembered filter and wrap
	// are applied again on each load.
	setFilter(filter);
	setWrap(wrap);

	GLenum iformat, eformat, type;
	convertFormat(format, iformat, eformat, type);

	// Old errors are cleared first, so that the one read after the upload can only come from it.
	OpenGL::drainErrors();
	// ES 2 requires the internal format to equal the external one, so the unsized format is passed
	// for both; elsewhere the sized one is used.
	gl.uploadTexture(0, (GLint) (es2Only(caps) ? eformat : iformat), width, height, eformat, type, nullptr);
	if (OpenGL::getError() != GL_NO_ERROR)
	{
		gl.deleteTexture(texture);
		texture = 0;
		status = GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT;
		return false;
	}

	// False means either that no multisampling was wanted or that it failed; both continue with a
	// framebuffer drawing straight into the texture, and status is set afresh.
	if (!createMSAAFBO(iformat))
	{
		status = createFBO(fbo, texture);
		if (status != GL_FRAMEBUFFER_COMPLETE)
		{
			gl.deleteObject(OpenGL::OBJECT_FRAMEBUFFER, fbo);
			fbo = 0;
			return false;
		}
	}

	size_t prevsize = textureMemorySize;
	// Computed in 64 bits before dividing. A 256 by 256 rgba8 canvas takes 32 * 65536 / 8 = 262144
	// bytes; with 4 samples the renderbuffer adds 1048576, making 1310720.
	uint64_t bytes = (uint64_t) getFormatBitsPerPixel(format) * (uint64_t) width * (uint64_t) height / 8;
	textureMemorySize = (size_t) bytes;
	if (msaaBuffer != 0)
		textureMemorySize += (size_t) actualSamples * (size_t) bytes;
	gl.updateTextureMemorySize(prevsize, textureMemorySize);
	return true;
}

bool Canvas::createMSAAFBO(GLenum internalformat)
{
	actualSamples = requestedSamples;
	// One sample is no better than none, so both count as not multisampled and getMSAA reports 0.
	if (actualSamples <= 1)
	{
		actualSamples = 0;
		return false;
	}

	// While this canvas is bound its own framebuffer is rebuilt in place.
	bool self = current == this;
	// Remembers the name to restore, as the calls below replace the framebuffer binding.
	GLuint previous = current != nullptr ? current->fbo : gl.getDefaultFBO();

	fbo = gl.genFramebuffer();
	gl.bindFramebuffer(GL_FRAMEBUFFER, fbo);

	msaaBuffer = gl.genRenderbuffer();
	gl.bindRenderbuffer(msaaBuffer);
	gl.renderbufferStorage(actualSamples, internalformat, width, height);
	gl.attachRenderbuffer(GL_COLOR_ATTACHMENT0, msaaBuffer);
	// The driver may grant more samples than requested, so the real count is read back while the
	// renderbuffer is still bound.
	actualSamples = gl.getRenderbufferSamples();
	gl.bindRenderbuffer(0);

	status = gl.checkFramebufferStatus(GL_FRAMEBUFFER);
	if (status == GL_FRAMEBUFFER_COMPLETE)
	{
		gl.clear(GL_COLOR_BUFFER_BIT, CLEAR);
		// The second framebuffer holds the texture and is the target of resolves; it is made only
		// once the multisampled one is known to be complete.
		status = createFBO(resolveFbo, texture);
	}

	// Either framebuffer failing undoes both, and the zeroed names make resolveMSAA and
	// newImageData treat the canvas as a plain one.
	if (status != GL_FRAMEBUFFER_COMPLETE)
	{
		gl.deleteObject(OpenGL::OBJECT_FRAMEBUFFER, fbo);
		gl.deleteObject(OpenGL::OBJECT_FRAMEBUFFER, resolveFbo);
		gl.deleteObject(OpenGL::OBJECT_RENDERBUFFER, msaaBuffer);
		fbo = resolveFbo = msaaBuffer = 0;
		actualSamples = 0;
	}

	gl.bindFramebuffer(GL_FRAMEBUFFER, self ? fbo : previous);
	return status == GL_FRAMEBUFFER_COMPLETE;
}

void Canvas::unloadVolatile()
{
	gl.deleteObject(OpenGL::OBJECT_FRAMEBUFFER, fbo);
	gl.deleteObject(OpenGL::OBJECT_FRAMEBUFFER, resolveFbo);
	gl.deleteObject(OpenGL::OBJECT_RENDERBUFFER, depthStencil);
	gl.deleteObject(OpenGL::OBJECT_RENDERBUFFER, msaaBuffer);
	gl.deleteTexture(texture);
	// Zeroed names let hasStencil and checkCreateStencil see that the stencil must be made again
	// after a reload.
	fbo = resolveFbo = depthStencil = msaaBuffer = texture = 0;
	attachedCanvases.clear();
	// Reports the drop to zero, then forgets the size, so a second unload subtracts nothing.
	gl.updateTextureMemorySize(textureMemorySize, 0);
	textureMemorySize = 0;
}

void Canvas::drawv(const Affine2D &t, const Vertex *v)
{
	DebugGroup group("Canvas draw");

	gl.drawQuads(texture, t, v, 1);
}

void Canvas::draw(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky)
{
	drawq(nullptr, x, y, angle, sx, sy, ox, oy, kx, ky);
}

void Canvas::drawq(Quad *quad, float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky)
{
	// Sampling the texture while its own framebuffer is the target would read and write the same
	// storage.
	if (current == this)
		throw Exception("Cannot draw a Canvas to itself.");
	// Reading a canvas that is an extra target of the bound one is a feedback loop.
	if (current != nullptr && std::find(current->attachedCanvases.begin(), current->attachedCanvases.end(), this) != current->attachedCanvases.end())
		throw Exception("Cannot draw a Canvas to itself.");

	drawv(Affine2D(x, y, angle, sx, sy, ox, oy, kx, ky), quad != nullptr ? quad->getVertices() : vertices);
}

void Canvas::setFilter(const Filter &f)
{
	if (!validateFilter(f, false))
		throw Exception("Invalid texture filter.");

	// Stored only after validation, so a rejected filter leaves the previous one in force.
	filter = f;
	applyTextureFilter(texture, filter);
}

bool Canvas::setWrap(const Wrap &w)
{
	wrap = w;
	return applyTextureWrap(texture, wrap, width, height);
}

void Canvas::setupGrab()
{
	// Grabbing again is a no-op here, which keeps one projection push for each pop in stopGrab.
	if (current == this)
		return;

	// The outgoing canvas resolves and pops its projection but leaves the binding to this one. The
	// screen's viewport is saved only when leaving the screen; saving it between canvases would
	// record a canvas's size instead.
	if (current != nullptr)
		current->stopGrab(true);
	else
		systemViewport = gl.getViewport();

	// Binding sends what was gathered for the target before; only then is
	// this canvas the one drawn into.
	gl.bindFramebuffer(GL_FRAMEBUFFER, fbo);
	current = this;

	OpenGL::Viewport v;
	v.w = width;
	v.h = height;
	gl.setViewport(v);

	// Framebuffer row y is drawing row y: what is drawn at the top lands in row 0.
	gl.pushProjection(Matrix4::ortho(0.0f, (float) width, 0.0f, (float) height));
}

void Canvas::detachExtras(size_t from)
{
	// Entry i sits on colour attachment 1 + i, since attachment 0 is this canvas's own. This
	// canvas's framebuffer must be bound when it is called.
	for (size_t i = from; i < attachedCanvases.size(); i++)
		gl.attachTexture(GL_COLOR_ATTACHMENT1 + (GLenum) i, 0);
}

void Canvas::startGrab()
{
	DebugGroup group("Canvas set");
	setupGrab();

	// Set on each grab, even a repeated one, because the switch is context state and not part of
	// the framebuffer.
	setFramebufferSRGB(getSizedFormat(format) == FORMAT_SRGB);

	if (!attachedCanvases.empty())
	{
		// Canvases no longer drawn to must not stay attached: sampling one
		// while it is attached reads and writes the same texture.
		detachExtras(0);
		GLenum buf = GL_COLOR_ATTACHMENT0;
		gl.setDrawBuffers(1, &buf);
		attachedCanvases.clear();
	}
}

void Canvas::startGrab(const std::vector<Canvas *> &canvases)
{
	if (!canvases.empty())
	{
		// The extra one is this canvas itself: with a limit of 4, three others pass and four are
		// refused as 5.
		if ((int) canvases.size() + 1 > gl.getMaxRenderTargets())
			throw Exception("This system can't simultaneously render to %d canvases.", (int) canvases.size() + 1);
		if (actualSamples != 0)
			throw Exception("Multi-canvas rendering is not supported with MSAA.");
	}

	// All checks run before setupGrab, so an exception leaves the current target and its
	// attachments as they were.
	bool multiformats = isMultiFormatMultiCanvasSupported();
	for (Canvas *c : canvases)
	{
		if (c->getWidth() != width || c->getHeight() != height)
			throw Exception("All canvases must have the same dimensions.");
		if (c->format != format && !multiformats)
			throw Exception("This system doesn't support multi-canvas rendering with different canvas formats.");
		if (c->actualSamples != 0)
			throw Exception("Multi-canvas rendering is not supported with MSAA.");
	}

	// Order matters as well as membership, since the position in the list decides the colour
	// attachment.
	bool changed = canvases.size() != attachedCanvases.size();
	for (size_t i = 0; i < canvases.size() && !changed; i++)
		changed = canvases[i] != attachedCanvases[i];

	DebugGroup group("Canvas set");
	setupGrab();

	// The switch covers the whole framebuffer, so a single sRGB target among them is enough to
	// turn it on.
	bool srgb = getSizedFormat(format) == FORMAT_SRGB;
	for (Canvas *c : canvases)
		srgb = srgb || getSizedFormat(c->format) == FORMAT_SRGB;
	setFramebufferSRGB(srgb);

	// Attachments and draw buffers are stored in the framebuffer object, so an unchanged list is
	// still in place after rebinding.
	if (!changed)
		return;

	// Going from three extras to one detaches from index 1, clearing attachments 2 and 3;
	// attachment 1 is replaced by the loop below.
	if (attachedCanvases.size() > canvases.size())
		detachExtras(canvases.size());

	std::vector<GLenum> buffers;
	buffers.push_back(GL_COLOR_ATTACHMENT0);
	for (size_t i = 0; i < canvases.size(); i++)
	{
		gl.attachTexture(GL_COLOR_ATTACHMENT1 + (GLenum) i, canvases[i]->texture);
		buffers.push_back(GL_COLOR_ATTACHMENT1 + (GLenum) i);
	}
	gl.setDrawBuffers((GLsizei) buffers.size(), buffers.data());
	attachedCanvases = canvases;
}

void Canvas::stopGrab(bool switching)
{
	if (current != this)
		return;

	DebugGroup group("Canvas un-set");
	// Done while this canvas is still current, so the texture is up to date before anything
	// samples it. The split read and draw bindings it leaves are replaced below or by the next
	// canvas's setupGrab.
	resolveMSAA(false);

	gl.popProjection();

	// The static pointer still names this canvas here; setupGrab moves it once the new framebuffer
	// is bound.
	if (switching)
		return;

	gl.bindFramebuffer(GL_FRAMEBUFFER, gl.getDefaultFBO());
	current = nullptr;
	gl.setViewport(systemViewport);
	setFramebufferSRGB(screenHasSRGB);
}

// Copies the multisampled colour into the texture. Returns false without touching any binding when
// there is nothing to resolve; with restoreBinding false the caller must rebind a framebuffer
// afterwards.
bool Canvas::resolveMSAA(bool restoreBinding)
{
	if (resolveFbo == 0 || msaaBuffer == 0)
		return false;

	DebugGroup group("Canvas MSAA resolve");
	gl.bindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
	gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);

	gl.resolveColor(width, height);

	if (restoreBinding)
		gl.bindFramebuffer(GL_FRAMEBUFFER, current != nullptr ? current->fbo : gl.getDefaultFBO());
	return true;
}

bool Canvas::checkCreateStencil()
{
	// Made once and kept until unload, so repeated calls cost only this test.
	if (depthStencil != 0)
		return true;

	DebugGroup group("Canvas create stencil");
	const GLCaps &caps = gl.getCaps();

	if (current != this)
		gl.bindFramebuffer(GL_FRAMEBUFFER, fbo);

	// Picks by capability: a packed buffer on the combined attachment point, the same packed
	// buffer on two separate points, or plain stencil as the last resort.
	GLenum fmt = GL_STENCIL_INDEX8;
	std::vector<GLenum> attachments = {GL_STENCIL_ATTACHMENT};
	if (caps.isES(30) || caps.isGL(30) || caps.ARB_framebuffer_object)
	{
		fmt = GL_DEPTH24_STENCIL8;
		attachments = {GL_DEPTH_STENCIL_ATTACHMENT};
	}
	else if (caps.EXT_packed_depth_stencil || caps.OES_packed_depth_stencil)
	{
		fmt = GL_DEPTH24_STENCIL8;
		attachments = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
	}

	depthStencil = gl.genRenderbuffer();
	gl.bindRenderbuffer(depthStencil);
	gl.renderbufferStorage(requestedSamples, fmt, width, height);
	for (GLenum a : attachments)
		gl.attachRenderbuffer(a, depthStencil);
	gl.bindRenderbuffer(0);

	// On failure the name returns to zero, so hasStencil stays false and a later call tries again.
	bool success = gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
	if (success)
		gl.clear(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	else
	{
		gl.deleteObject(OpenGL::OBJECT_RENDERBUFFER, depthStencil);
		depthStencil = 0;
	}

	// When this canvas is the current one, neither branch runs and its framebuffer simply stays
	// bound.
	if (current != nullptr && current != this)
		gl.bindFramebuffer(GL_FRAMEBUFFER, current->fbo);
	else if (current == nullptr)
		gl.bindFramebuffer(GL_FRAMEBUFFER, gl.getDefaultFBO());

	return success;
}

image::ImageData *Canvas::newImageData(image::Image *imageModule, int x, int y, int w, int h)
{
	// The sums are widened so that a large x plus w cannot overflow and slip past the bound.
	if (x < 0 || y < 0 || w < 1 || h < 1 || (long long) x + w > width || (long long) y + h > height)
		throw Exception("Invalid ImageData rectangle dimensions.");

	size_t size = (size_t) w * (size_t) h * 4;
	uint8_t *pixels = new (std::nothrow) uint8_t[size];
	if (pixels == nullptr)
		throw Exception("Out of memory.");

	// Draws made since the last resolve are only in the renderbuffer. A canvas that is not current
	// was already resolved when its grab stopped.
	if (current == this)
		resolveMSAA(false);

	// Pixels cannot be read from a multisampled framebuffer, so the resolved one is read instead.
	if (resolveFbo != 0)
		gl.bindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo);
	else
		gl.bindFramebuffer(GL_FRAMEBUFFER, fbo);

	OpenGL::drainErrors();
	readRGBA8(x, y, w, h, holdsFloats(format), pixels);
	GLenum error = OpenGL::getError();

	// Restored before the error is examined, so that the exception leaves drawing where it was.
	gl.bindFramebuffer(GL_FRAMEBUFFER, current != nullptr ? current->fbo : gl.getDefaultFBO());

	// A refused read leaves the buffer as it was: never hand that out.
	if (error != GL_NO_ERROR)
	{
		delete[] pixels;
		throw Exception("Cannot read the canvas's pixels (OpenGL error: %s)", OpenGL::errorString(error));
	}

	try
	{
		// Once this returns, the buffer is no longer released here; it is freed only if the call
		// throws.
		return imageModule->newImageData(w, h, pixels, true);
	}
	catch (...)
	{
		delete[] pixels;
		throw;
	}
}

bool Canvas::isSupported()
{
	const GLCaps &c = gl.getCaps();
	return c.isES(20) || c.isGL(30) || c.ARB_framebuffer_object || c.EXT_framebuffer_object;
}

bool Canvas::isMultiFormatMultiCanvasSupported()
{
	const GLCaps &c = gl.getCaps();
	return gl.getMaxRenderTargets() >= 2 && (c.isES(30) || c.isGL(30) || c.ARB_framebuffer_object);
}

// Turns the two abstract formats into concrete ones. Normal depends on gamma correction and the
// context, so the same canvas format can mean sRGB, RGBA8 or RGBA4; others pass through unchanged.
Canvas::Format Canvas::getSizedFormat(Format f)
{
	switch (f)
	{
	case FORMAT_NORMAL:
		if (isGammaCorrect())
			return FORMAT_SRGB;
		return eightBitRendering(gl.getCaps()) ? FORMAT_RGBA8 : FORMAT_RGBA4;
	case FORMAT_HDR:
		return FORMAT_RGBA16F;
	default:
		return f;
	}
}

void Canvas::convertFormat(Format f, GLenum &iformat, GLenum &eformat, GLenum &type)
{
	const GLCaps &c = gl.getCaps();
	// ES 3 refuses the OES type with sized half-float formats (hdr would never
	// render there), so the OES type is kept for ES 2's unsized uploads.
	GLenum halftype = GL_HALF_FLOAT;
	if (c.OES_texture_half_float && !c.isES(30))
		halftype = GL_HALF_FLOAT_OES;
	else if (c.isGL())
		halftype = GL_FLOAT;

	f = getSizedFormat(f);
	// Defaults shared by most cases below; each case overrides only what differs.
	eformat = GL_RGBA;
	type = GL_UNSIGNED_BYTE;

	switch (f)
	{
	case FORMAT_RGBA4: iformat = GL_RGBA4; type = GL_UNSIGNED_SHORT_4_4_4_4; break;
	case FORMAT_RGB5A1: iformat = GL_RGB5_A1; type = GL_UNSIGNED_SHORT_5_5_5_1; break;
	case FORMAT_RGB565: iformat = GL_RGB565; eformat = GL_RGB; type = GL_UNSIGNED_SHORT_5_6_5; break;
	case FORMAT_R8: iformat = GL_R8; eformat = GL_RED; break;
	case FORMAT_RG8: iformat = GL_RG8; eformat = GL_RG; break;
	case FORMAT_RGB10A2: iformat = GL_RGB10_A2; type = GL_UNSIGNED_INT_2_10_10_10_REV; break;
	case FORMAT_RG11B10F: iformat = GL_R11F_G11F_B10F; eformat = GL_RGB; type = GL_UNSIGNED_INT_10F_11F_11F_REV; break;
	case FORMAT_R16F: iformat = GL_R16F; eformat = GL_RED; type = halftype; break;
	case FORMAT_RG16F: iformat = GL_RG16F; eformat = GL_RG; type = halftype; break;
	case FORMAT_RGBA16F: iformat = GL_RGBA16F; type = halftype; break;
	case FORMAT_R32F: iformat = GL_R32F; eformat = GL_RED; type = GL_FLOAT; break;
	case FORMAT_RG32F: iformat = GL_RG32F; eformat = GL_RG; type = GL_FLOAT; break;
	case FORMAT_RGBA32F: iformat = GL_RGBA32F; type = GL_FLOAT; break;
	case FORMAT_SRGB:
		iformat = GL_SRGB8_ALPHA8;
		// ES 2 uploads use this value as the internal format too, and plain GL_RGBA would lose the
		// sRGB encoding.
		if (es2Only(c))
			eformat = GL_SRGB_ALPHA;
		break;
	case FORMAT_RGBA8:
	default:
		iformat = GL_RGBA8;
		break;
	}
}

int Canvas::getFormatBitsPerPixel(Format f)
{
	switch (getSizedFormat(f))
	{
	case FORMAT_RGBA4:
	case FORMAT_RGB5A1:
	case FORMAT_RGB565:
	case FORMAT_RG8:
	case FORMAT_R16F:
		return 16;
	case FORMAT_R8:
		return 8;
	case FORMAT_RGBA16F:
	case FORMAT_RG32F:
		return 64;
	case FORMAT_RGBA32F:
		return 128;
	// The remaining formats, such as RGBA8, sRGB, RGB10A2, RG11B10F and R32F, all take four bytes
	// a pixel.
	default:
		return 32;
	}
}

// Rules a format out by version and extensions first, then settles the rest by building a tiny
// framebuffer and asking the driver.
bool Canvas::isFormatSupported(Format f)
{
	// Probing needs a context.
	if (!gl.isContextInitialized() || !isSupported() || (int) f < 0 || f >= FORMAT_MAX_ENUM)
		return false;

	const GLCaps &c = gl.getCaps();
	bool desktop = !c.es;
	// Results are cached under the sized format, so normal and rgba8 share one probe when they
	// resolve alike.
	Format slot = getSizedFormat(f);
	bool ok = true;

	switch (slot)
	{
	case FORMAT_RGBA16F:
		ok = desktop ? (c.isGL(30) || c.ARB_texture_float)
			: (c.EXT_color_buffer_half_float && (c.isES(30) || c.OES_texture_half_float));
		break;
	case FORMAT_RGB565:
		ok = c.isES(20) || c.isGL(42) || c.ARB_ES2_compatibility;
		break;
	case FORMAT_R8:
	case FORMAT_RG8:
		ok = desktop ? (c.isGL(30) || c.ARB_texture_rg) : (c.isES(30) || c.EXT_texture_rg);
		break;
	case FORMAT_RGBA8:
		ok = desktop || c.isES(30) || c.OES_rgb8_rgba8 || c.ARM_rgba8;
		break;
	case FORMAT_RGB10A2:
		ok = c.isES(30) || desktop;
		break;
	case FORMAT_RG11B10F:
		ok = c.isGL(30) || c.EXT_packed_float || c.APPLE_color_buffer_packed_float;
		break;
	case FORMAT_R16F:
	case FORMAT_RG16F:
		ok = desktop ? (c.isGL(30) || (c.ARB_texture_float && c.ARB_texture_rg))
			: (c.EXT_color_buffer_half_float && (c.isES(30) || (c.OES_texture_half_float && c.EXT_texture_rg)));
		break;
	case FORMAT_R32F:
	case FORMAT_RG32F:
		ok = c.isGL(30) || (c.ARB_texture_float && c.ARB_texture_rg);
		break;
	case FORMAT_RGBA32F:
		ok = c.isGL(30) || c.ARB_texture_float;
		break;
	case FORMAT_SRGB:
		ok = desktop ? (c.isGL(30) || ((c.ARB_framebuffer_sRGB || c.EXT_framebuffer_sRGB) && (c.isGL(21) || c.EXT_texture_sRGB)))
			: (c.isES(30) || c.EXT_sRGB);
		break;
	// RGBA4 and RGB5A1 have no capability test and are left to the probe.
	default:
		break;
	}

	if (!ok)
		return false;

	if (checkedFormats[slot])
		return supportedFormats[slot];

	GLenum iformat, eformat, type;
	convertFormat(slot, iformat, eformat, type);

	GLuint tex = gl.genTexture();
	gl.bindTexture(tex);

	Filter f2;
	f2.min = f2.mag = FILTER_NEAREST;
	gl.setTextureFilter(f2);
	gl.setTextureWrap(Wrap());

	// Two by two texels are enough, as only completeness is being asked; the parameters match
	// those loadVolatile would use.
	gl.uploadTexture(0, (GLint) (es2Only(c) ? eformat : iformat), 2, 2, eformat, type, nullptr);

	GLuint framebuffer = 0;
	GLenum status = createFBO(framebuffer, tex);

	gl.deleteObject(OpenGL::OBJECT_FRAMEBUFFER, framebuffer);
	gl.deleteTexture(tex);

	// An unsupported result is remembered as well, so the probe runs once per format until
	// resetFormatSupport.
	checkedFormats[slot] = true;
	supportedFormats[slot] = status == GL_FRAMEBUFFER_COMPLETE;
	return supportedFormats[slot];
}

void Canvas::resetFormatSupport()
{
	// Clearing the checked flag is what forces a new probe, which a new context with other
	// capabilities needs.
	for (int i = 0; i < FORMAT_MAX_ENUM; i++)
		checkedFormats[i] = supportedFormats[i] = false;
}

StringMap<Canvas::Format, Canvas::FORMAT_MAX_ENUM>::Entry Canvas::formatEntries[] =
{
	{"normal", FORMAT_NORMAL},
	{"hdr", FORMAT_HDR},
	{"rgba4", FORMAT_RGBA4},
	{"rgb5a1", FORMAT_RGB5A1},
	{"rgb565", FORMAT_RGB565},
	{"r8", FORMAT_R8},
	{"rg8", FORMAT_RG8},
	{"rgba8", FORMAT_RGBA8},
	{"rgb10a2", FORMAT_RGB10A2},
	{"rg11b10f", FORMAT_RG11B10F},
	{"r16f", FORMAT_R16F},
	{"rg16f", FORMAT_RG16F},
	{"rgba16f", FORMAT_RGBA16F},
	{"r32f", FORMAT_R32F},
	{"rg32f", FORMAT_RG32F},
	{"rgba32f", FORMAT_RGBA32F},
	{"srgb", FORMAT_SRGB},
};
// One map serves both directions, name to format and back; a new format needs an entry above as
// well as its enum value.
StringMap<Canvas::Format, Canvas::FORMAT_MAX_ENUM> Canvas::formats(Canvas::formatEntries);

bool Canvas::getConstant(const char *in, Format &out) { return formats.find(in, out); }
bool Canvas::getConstant(Format in, const char *&out) { return formats.find(in, out); }

} // opengl
} // graphics
} // dido
