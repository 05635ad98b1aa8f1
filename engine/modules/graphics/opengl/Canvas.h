#pragma once

// An off-screen render target: a texture on a framebuffer, optionally drawn
// through a multisampled renderbuffer resolved into the texture, with a
// stencil buffer made on first use. Rebuilt (cleared) when the context returns.

#include "OpenGL.h"
#include "modules/graphics/Texture.h"
#include "modules/graphics/Volatile.h"
#include "common/StringMap.h"

#include <atomic>
#include <vector>

namespace dido
{
namespace image
{
class Image;
class ImageData;
}

namespace graphics
{
namespace opengl
{

class Canvas : public Texture, public Volatile
{
public:
	enum Format
	{
		FORMAT_NORMAL,
		FORMAT_HDR,
		FORMAT_RGBA4,
		FORMAT_RGB5A1,
		FORMAT_RGB565,
		FORMAT_R8,
		FORMAT_RG8,
		FORMAT_RGBA8,
		FORMAT_RGB10A2,
		FORMAT_RG11B10F,
		FORMAT_R16F,
		FORMAT_RG16F,
		FORMAT_RGBA16F,
		FORMAT_R32F,
		FORMAT_RG32F,
		FORMAT_RGBA32F,
		FORMAT_SRGB,
		FORMAT_MAX_ENUM
	};

	// Never throws: an unusable canvas reports it through getStatus().
	Canvas(int width, int height, Format format, int msaa);
	virtual ~Canvas();

	void draw(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky) override;
	void drawq(Quad *quad, float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky) override;

	void setFilter(const Filter &f) override;
	bool setWrap(const Wrap &w) override;
	unsigned int getHandle() const override { return texture; }

	bool loadVolatile() override;
	void unloadVolatile() override;

	GLenum getStatus() const { return status; }
	Format getTextureFormat() const { return format; }
	int getMSAA() const { return actualSamples; }
	int getRequestedMSAA() const { return requestedSamples; }
	bool hasStencil() const { return depthStencil != 0; }
	// The extra canvases last attached to this one; null for one destroyed since.
	const std::vector<Canvas *> &getAttachedCanvases() const { return attachedCanvases; }

	// Grabbing: draws go to this canvas (and the listed ones, as further
	// colour attachments) until stopGrab.
	void startGrab();
	void startGrab(const std::vector<Canvas *> &canvases);
	// switching: another canvas binds itself next, so the screen is skipped.
	void stopGrab(bool switching = false);
	bool resolveMSAA(bool restoreBinding);
	bool checkCreateStencil();

	// A new ImageData of the rectangle, its row 0 at the top; caller owns it.
	image::ImageData *newImageData(image::Image *imageModule, int x, int y, int w, int h);

	static bool isSupported();
	static bool isFormatSupported(Format format);
	static bool isMultiFormatMultiCanvasSupported();
	static Format getSizedFormat(Format format);
	static void convertFormat(Format format, GLenum &internalformat, GLenum &externalformat, GLenum &type);
	static int getFormatBitsPerPixel(Format format);
	// Forgets what the last context could render to.
	static void resetFormatSupport();

	static bool getConstant(const char *in, Format &out);
	static bool getConstant(Format in, const char *&out);

	// The canvas being drawn into; null while drawing to the screen.
	static Canvas *current;
	// The screen's viewport, restored when drawing returns to it.
	static OpenGL::Viewport systemViewport;
	static bool screenHasSRGB;
	// Live canvases; a Lua thread may drop the last reference to one.
	static std::atomic<int> canvasCount;

private:
	void init();
	void setupGrab();
	bool createMSAAFBO(GLenum internalformat);
	void drawv(const Affine2D &t, const Vertex *v);
	void detachExtras(size_t from);

	GLuint fbo = 0;
	GLuint resolveFbo = 0;
	GLuint texture = 0;
	GLuint msaaBuffer = 0;
	GLuint depthStencil = 0;
	Format format;
	GLenum status;
	std::vector<Canvas *> attachedCanvases;
	int requestedSamples;
	int actualSamples = 0;
	size_t textureMemorySize = 0;

	// Every live canvas, so a destroyed one leaves no pointer in another's
	// attachment list (a new canvas at the same address would look attached).
	// The caller holds the list's lock.
	static std::vector<Canvas *> &live();

	static bool supportedFormats[FORMAT_MAX_ENUM];
	static bool checkedFormats[FORMAT_MAX_ENUM];

	static StringMap<Format, FORMAT_MAX_ENUM>::Entry formatEntries[];
	static StringMap<Format, FORMAT_MAX_ENUM> formats;
};

} // opengl
} // graphics
} // dido
