/*
 * Turns pixel data or compressed blocks kept in memory into an OpenGL texture and draws it as a
 * textured quad. The constructors check the mipmap levels and keep the source data. init then
 * settles the corner vertices, the filter and sRGB use, and ends in loadVolatile, which creates
 * and fills the texture. Because the source data stays, unloadVolatile can drop the texture and
 * loadVolatile can build it again, while refresh uploads only changed data. A load may clear the
 * mipmap flag or fall back to a placeholder texture, and filtering and refresh follow that
 * outcome.
 */
#include "Image.h"
#include "OpenGL.h"
#include "TextureSampling.h"
#include "common/Exception.h"
#include "common/assertion.h"
#include "common/gamma.h"
#include "common/threads.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace dido
{
namespace graphics
{
namespace opengl
{

using image::CompressedImageData;
using image::ImageData;

namespace
{

bool es2Only(const GLCaps &c) { return c.isES(20) && !c.isES(30); }
// Where this is false, loadVolatile sets GL_GENERATE_MIPMAP instead, and the driver builds the
// levels as the first one is uploaded.
bool generateMipmapAvailable(const GLCaps &c) { return c.isES(20) || c.isGL(30) || c.ARB_framebuffer_object; }
bool sRGBTexturesAvailable(const GLCaps &c) { return c.isES(30) || c.EXT_sRGB || c.isGL(21) || c.EXT_texture_sRGB; }
bool npotLimited(const GLCaps &c) { return es2Only(c) && !c.OES_texture_npot; }
bool lodBiasAvailable(const GLCaps &c) { return c.isGL(14); }

bool isPow2(int n)
{
	// Without this guard 0 would pass the bit test below, as 0 & -1 is 0.
	if (n <= 0)
		return false;
	// Clearing the lowest set bit leaves nothing for a power of two: 8 & 7 is 0, but 12 & 11 is 8.
	return (n & (n - 1)) == 0;
}

// Levels below the first: each side halved, at least 1.
void checkLevelSizes(const std::vector<std::pair<int, int>> &sizes)
{
	// A lone level has no chain to check; its smaller levels can be generated at upload.
	if (sizes.size() <= 1)
		return;

	int w = sizes[0].first;
	int h = sizes[0].second;
	// The count runs down to 1x1. For 5x3, log2(5) is 2.32, cut to 2, plus 1 gives three levels:
	// 5x3, 2x1 and 1x1.
	int expected = (int) std::log2((double) std::max(w, h)) + 1;
	if ((int) sizes.size() != expected)
		throw Exception("Image does not have all required mipmap levels (expected %d, got %d)", expected, (int) sizes.size());

	for (size_t i = 1; i < sizes.size(); i++)
	{
		w = std::max(w / 2, 1);
		h = std::max(h / 2, 1);
		if (sizes[i].first != w)
			throw Exception("Width of image mipmap level %d is incorrect (expected %d, got %d)", (int) i + 1, w, sizes[i].first);
		if (sizes[i].second != h)
			throw Exception("Height of image mipmap level %d is incorrect (expected %d, got %d)", (int) i + 1, h, sizes[i].second);
	}
}

} // anonymous

// Atomic, so that counting stays exact when images are made or destroyed on different threads.
std::atomic<int> Image::imageCount{0};
Texture::FilterMode Image::defaultMipmapFilter = Texture::FILTER_LINEAR;
float Image::defaultMipmapSharpness = 0.0f;
// Zero means the driver's limit has not been asked for yet. The first load that supports a LOD
// bias fills it in, as the query needs a context.
float Image::maxMipmapSharpness = 0.0f;

Image::Image(const std::vector<ImageData *> &levels, const Flags &f)
	: mipmapSharpness(defaultMipmapSharpness), compressed(false), flags(f)
{
	// newImage always passes the level it was given first.
	DIDO_ASSERT(!levels.empty(), "an image has a level");

	std::vector<std::pair<int, int>> sizes;
	for (ImageData *d : levels)
		sizes.emplace_back(d->getWidth(), d->getHeight());
	// Checked before anything is stored or created, so a bad chain throws with no texture to give
	// back.
	checkLevelSizes(sizes);
	// Several levels make a mipmapped image whatever the caller's flags said.
	if (levels.size() > 1)
		flags.mipmaps = true;

	for (ImageData *d : levels)
		data.emplace_back(d);

	init(levels[0]->getWidth(), levels[0]->getHeight());
}

Image::Image(const std::vector<CompressedImageData *> &levels, const Flags &f)
	: mipmapSharpness(defaultMipmapSharpness), compressed(true), flags(f)
{
	DIDO_ASSERT(!levels.empty(), "an image has a level");

	int w = levels[0]->getWidth(0);
	int h = levels[0]->getHeight(0);

	// Compressed mipmaps come in two layouts: one object for each level, or a single object
	// holding the whole chain. Only the first size of each object counts in the first layout.
	if (levels.size() > 1)
	{
		std::vector<std::pair<int, int>> sizes;
		for (CompressedImageData *d : levels)
			sizes.emplace_back(d->getWidth(0), d->getHeight(0));
		checkLevelSizes(sizes);
		flags.mipmaps = true;
	}
	else if (flags.mipmaps)
	{
		// Missing compressed levels are not generated. A 64x64 image needs 7: data with 1 level
		// loads without mipmaps, data with 4 throws.
		int expected = (int) std::log2((double) std::max(w, h)) + 1;
		int count = levels[0]->getMipmapCount();
		if (count != expected)
		{
			if (count == 1)
				flags.mipmaps = false;
			else
				throw Exception("Image cannot have mipmaps: compressed image data does not have all required mipmap levels (expected %d, got %d)", expected, count);
		}
	}

	for (CompressedImageData *d : levels)
	{
		// loadFromCompressedData takes the GL format from the first object and uses it for every
		// level, so a mixed chain would be uploaded under the wrong format.
		if (d->getFormat() != levels[0]->getFormat())
			throw Exception("All image mipmap levels must have the same format.");
	}

	for (CompressedImageData *d : levels)
		cdata.emplace_back(d);

	init(w, h);
}

void Image::init(int w, int h)
{
	width = w;
	height = h;

	// Corners run top left, bottom left, top right, bottom right. Positions are in pixels and
	// texture coordinates go from 0 to 1, so the third corner of a 64x32 image is at (64, 0) with
	// s, t of (1, 0).
	vertices[0].x = 0; vertices[0].y = 0; vertices[0].s = 0; vertices[0].t = 0;
	vertices[1].x = 0; vertices[1].y = (float) h; vertices[1].s = 0; vertices[1].t = 1;
	vertices[2].x = (float) w; vertices[2].y = 0; vertices[2].s = 1; vertices[2].t = 0;
	vertices[3].x = (float) w; vertices[3].y = (float) h; vertices[3].s = 1; vertices[3].t = 1;
	for (Vertex &v : vertices)
		v.r = v.g = v.b = v.a = 255;

	if (flags.mipmaps)
		filter.mipmap = defaultMipmapFilter;

	if (!isGammaCorrect())
		flags.linear = false;
	// The linear flag means something only under gamma-correct rendering; there, an image not
	// marked linear is stored as sRGB.
	sRGB = isGammaCorrect() && !flags.linear;

	// Compressed formats without an sRGB form decide before the first load.
	if (compressed && sRGB)
	{
		// s goes in as the wish and comes back false for a format without an sRGB form, such as
		// BC5. The support check and the error text in loadVolatile rely on the settled value.
		bool s = sRGB;
		getCompressedFormat(cdata[0]->getFormat(), s);
		sRGB = s;
	}
	// Keeps the flag in step with what was chosen: under gamma correction, linear and sRGB are
	// always opposites.
	if (isGammaCorrect() && !sRGB)
		flags.linear = true;

	loadVolatile();
	// Counted after the load succeeds. A constructor that throws runs no destructor, so an earlier
	// increment would never be undone.
	++imageCount;
}

Image::~Image()
{
	withdraw();
	gl.deleteTexture(texture);
	texture = 0;
	// After unloadVolatile the recorded size is already 0, so nothing is subtracted twice.
	gl.updateTextureMemorySize(textureMemorySize, 0);
	--imageCount;
}

void Image::drawv(const Affine2D &t, const Vertex *v)
{
	DebugGroup group("Image draw");

	gl.drawQuads(texture, t, v, 1);
}

void Image::draw(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky)
{
	drawv(Affine2D(x, y, angle, sx, sy, ox, oy, kx, ky), vertices);
}

void Image::drawq(Quad *quad, float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky)
{
	drawv(Affine2D(x, y, angle, sx, sy, ox, oy, kx, ky), quad->getVertices());
}

void Image::setFilter(const Filter &f)
{
	// Validation comes before the assignment, so a rejected filter leaves the current one in
	// place.
	if (!validateFilter(f, flags.mipmaps))
	{
		if (f.mipmap != FILTER_NONE && !flags.mipmaps)
			throw Exception("Non-mipmapped image cannot have mipmap filtering.");
		throw Exception("Invalid texture filter.");
	}

	filter = f;

	// The placeholder has a single level of 2x2 pixels: a mipmap filter would find no further
	// levels, and nearest keeps its squares sharp.
	if (usingDefaultTexture)
	{
		filter.mipmap = FILTER_NONE;
		filter.min = filter.mag = FILTER_NEAREST;
	}

	applyTextureFilter(texture, filter);
}

bool Image::setWrap(const Wrap &w)
{
	wrap = w;
	return applyTextureWrap(texture, wrap, width, height);
}

void Image::setMipmapSharpness(float sharpness)
{
	if (!lodBiasAvailable(gl.getCaps()))
		return;

	// Kept just inside the driver's range: a limit of 16 allows -15.99 to 15.99. With no texture
	// loaded the value is only stored, and the next loadVolatile applies it.
	mipmapSharpness = std::min(std::max(sharpness, -(maxMipmapSharpness - 0.01f)), maxMipmapSharpness - 0.01f);
	if (texture == 0)
		return;
	gl.bindTexture(texture);
	// The sign flips because a negative bias picks larger levels: a sharpness of 1 samples one
	// level finer.
	gl.setTextureParameter(GL_TEXTURE_LOD_BIAS, -mipmapSharpness);
}

void Image::uploadDefaultTexture()
{
	// Set before setFilter, which reads it to force the plain nearest filter.
	usingDefaultTexture = true;
	setFilter(filter);

	// A small checker: visibly not the image, and never a driver error.
	const uint8_t px[] = {255, 255, 255, 255, 255, 160, 160, 255, 255, 160, 160, 255, 255, 255, 255, 255};
	gl.uploadTexture(0, GL_RGBA, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, px);
}

void Image::loadFromImageData()
{
	const GLCaps &caps = gl.getCaps();
	GLenum iformat = sRGB ? GL_SRGB8_ALPHA8 : GL_RGBA8;
	GLenum format = GL_RGBA;
	if (es2Only(caps))
	{
		// ES 2 requires the internal format and the pixel format to be the same, so both get the
		// unsized name.
		iformat = sRGB ? GL_SRGB_ALPHA : GL_RGBA;
		format = iformat;
	}

	// With mipmaps turned off by loadVolatile, only the first level is uploaded, even if more were
	// given.
	size_t levels = flags.mipmaps ? data.size() : 1;
	for (size_t i = 0; i < levels; i++)
	{
		ImageData *d = data[i].get();
		// Held during the upload, so another thread taking the same mutex cannot change the pixels
		// halfway.
		thread::Lock lock(d->getMutex());
		gl.uploadTexture((GLint) i, (GLint) iformat, d->getWidth(), d->getHeight(), format, GL_UNSIGNED_BYTE, d->getData());
	}

	if (data.size() <= 1 && flags.mipmaps && generateMipmapAvailable(caps))
		gl.generateMipmap();
}

void Image::loadFromCompressedData()
{
	bool s = sRGB;
	GLenum iformat = getCompressedFormat(cdata[0]->getFormat(), s);
	sRGB = s;

	int levels = 1;
	if (flags.mipmaps)
		levels = cdata.size() > 1 ? (int) cdata.size() : cdata[0]->getMipmapCount();

	for (int i = 0; i < levels; i++)
	{
		CompressedImageData *c = cdata.size() > 1 ? cdata[i].get() : cdata[0].get();
		// With one object per level, texture level 2 is level 0 of cdata[2]; with a single object
		// it is level 2 of cdata[0].
		int level = cdata.size() > 1 ? 0 : i;
		gl.uploadCompressedTexture(i, iformat, c->getWidth(level), c->getHeight(level), (GLsizei) c->getSize(level),
			c->getData(level));
	}
}

bool Image::loadVolatile()
{
	DebugGroup group("Image load");
	const GLCaps &caps = gl.getCaps();

	if (compressed)
	{
		CompressedImageData::Format fmt = cdata[0]->getFormat();
		// Tested before a texture name is generated, so a refusal leaves nothing to delete.
		if (!hasCompressedTextureSupport(fmt, sRGB))
		{
			const char *name = nullptr;
			if (!CompressedImageData::getConstant(fmt, name))
				throw Exception("cannot create image: format is not supported on this system.");
			throw Exception("Cannot create image: %s%s compressed images are not supported on this system.", sRGB ? "sRGB " : "", name);
		}
	}
	else if (sRGB)
	{
		if (!sRGBTexturesAvailable(caps))
			throw Exception("sRGB images are not supported on this system.");
		// ES 2 cannot generate mipmaps of sRGB textures.
		if (es2Only(caps) && caps.EXT_sRGB && data.size() <= 1)
		{
			// Flag and filter are cleared together: setFilter below throws when a mipmap filter
			// meets an image without mipmaps. The flag stays cleared for later loads.
			flags.mipmaps = false;
			filter.mipmap = FILTER_NONE;
		}
	}

	if (npotLimited(caps) && (!isPow2(width) || !isPow2(height)))
	{
		flags.mipmaps = false;
		filter.mipmap = FILTER_NONE;
	}

	if (maxMipmapSharpness == 0.0f && lodBiasAvailable(caps))
		maxMipmapSharpness = OpenGL::getFloat(GL_MAX_TEXTURE_LOD_BIAS);

	texture = gl.genTexture();
	gl.bindTexture(texture);

	setFilter(filter);
	setWrap(wrap);

	if (lodBiasAvailable(caps))
	{
		// The constructor copies the default sharpness unclamped; it is brought into range here,
		// once the limit is known.
		mipmapSharpness = std::min(std::max(mipmapSharpness, -(maxMipmapSharpness - 0.01f)), maxMipmapSharpness - 0.01f);
		gl.setTextureParameter(GL_TEXTURE_LOD_BIAS, -mipmapSharpness);
	}

	// An image larger than the driver allows still counts as loaded, but shows the placeholder,
	// and refresh then returns false.
	if (width > gl.getMaxTextureSize() || height > gl.getMaxTextureSize())
	{
		uploadDefaultTexture();
		return true;
	}

	// Tells GL that the texture ends at level 0, where by default it would expect a longer chain.
	// ES 2 does not have this parameter.
	if (!flags.mipmaps && (caps.isES(30) || caps.isGL()))
		gl.setTextureParameter(GL_TEXTURE_MAX_LEVEL, 0);

	// Must be set before the upload, since it is the change to level 0 that makes the driver build
	// the others.
	if (flags.mipmaps && !compressed && data.size() <= 1 && !generateMipmapAvailable(caps))
		gl.setTextureParameter(GL_GENERATE_MIPMAP, GL_TRUE);

	// GL keeps errors until they are read. One left by an earlier call would otherwise be blamed
	// on this upload.
	OpenGL::drainErrors();
	try
	{
		if (compressed)
			loadFromCompressedData();
		else
			loadFromImageData();

		GLenum err = OpenGL::getError();
		if (err != GL_NO_ERROR)
			throw Exception("Cannot create image (OpenGL error: %s)", OpenGL::errorString(err));
	}
	catch (Exception &)
	{
		gl.deleteTexture(texture);
		// Zero marks the image as having no texture, which unloadVolatile and refresh test for.
		texture = 0;
		throw;
	}

	size_t prevsize = textureMemorySize;
	textureMemorySize = compressed ? cdata[0]->getSize() : data[0]->getSize();
	// The levels below add 1/4 + 1/16 and so on, about a third: 262144 bytes are counted as
	// 349527.
	if (flags.mipmaps)
		textureMemorySize = (size_t) ((double) textureMemorySize * 1.33334);
	// Passing the previous size replaces this image's share of the total instead of adding to it.
	gl.updateTextureMemorySize(prevsize, textureMemorySize);

	usingDefaultTexture = false;
	return true;
}

void Image::unloadVolatile()
{
	if (texture == 0)
		return;
	gl.deleteTexture(texture);
	texture = 0;
	gl.updateTextureMemorySize(textureMemorySize, 0);
	// Cleared so that neither the next load nor the destructor takes the same bytes off again.
	textureMemorySize = 0;
}

bool Image::refresh(int x, int y, int w, int h)
{
	// Nothing to update: a later loadVolatile reads the source data in full anyway.
	if (texture == 0 || usingDefaultTexture)
		return false;

	// 64-bit sums: x + w must not wrap around for huge arguments.
	if (x < 0 || y < 0 || w < 1 || h < 1 || (long long) x + w > width || (long long) y + h > height)
		throw Exception("Invalid rectangle dimensions.");

	DebugGroup group("Image refresh");
	gl.bindTexture(texture);

	if (compressed)
	{
		// Compressed data is uploaded whole; the rectangle is checked but does not limit the work.
		loadFromCompressedData();
		return true;
	}

	const GLCaps &caps = gl.getCaps();
	GLenum format = GL_RGBA;
	if (es2Only(caps) && sRGB)
		format = GL_SRGB_ALPHA;

	// ES 2 has no row length: the rectangle is packed into a copy there.
	bool rowLength = !es2Only(caps);

	size_t levels = flags.mipmaps ? data.size() : 1;
	int x0 = x, y0 = y, x1 = x + w, y1 = y + h;
	for (size_t i = 0; i < levels; i++)
	{
		ImageData *d = data[i].get();
		int lw = d->getWidth();
		int lh = d->getHeight();
		// Halving can step past the edge at odd sizes. For width 5, the column [4, 5) becomes [2,
		// 3) on a level 2 wide; the clamps turn it into [1, 2), so the region is never empty.
		x1 = std::min(x1, lw);
		y1 = std::min(y1, lh);
		x0 = std::min(x0, x1 - 1);
		y0 = std::min(y0, y1 - 1);
		int rw = x1 - x0;
		int rh = y1 - y0;

		thread::Lock lock(d->getMutex());
		const uint8_t *pixels = (const uint8_t *) d->getData();
		const size_t stride = (size_t) lw * 4;
		// The first byte of the rectangle, at 4 bytes a pixel: with lw 8, x0 2 and y0 1 it is 32 +
		// 8 = 40 bytes in.
		const uint8_t *first = pixels + (size_t) y0 * stride + (size_t) x0 * 4;

		if (rw == lw || rowLength)
		{
			// Rows narrower than the level have gaps between them in memory; the row length makes
			// GL skip these. Full-width rows are contiguous and need no setting.
			if (rowLength && rw != lw)
				gl.setPixelStore(GL_UNPACK_ROW_LENGTH, lw);
			gl.uploadTextureRegion((GLint) i, x0, y0, rw, rh, format, GL_UNSIGNED_BYTE, first);
			// Pixel store settings belong to the context, not the texture, so a value left here
			// would make later uploads read wrong rows.
			if (rowLength && rw != lw)
				gl.setPixelStore(GL_UNPACK_ROW_LENGTH, 0);
		}
		else
		{
			size_t row = (size_t) rw * 4;
			std::vector<uint8_t> packed;
			try
			{
				packed.resize(row * (size_t) rh);
			}
			catch (std::bad_alloc &)
			{
				throw Exception("Out of memory.");
			}
			for (int r = 0; r < rh; r++)
				memcpy(packed.data() + row * (size_t) r, first + stride * (size_t) r, row);
			gl.uploadTextureRegion((GLint) i, x0, y0, rw, rh, format, GL_UNSIGNED_BYTE, packed.data());
		}

		// The next level covers every pixel the changed area touches.
		x0 = x0 / 2;
		y0 = y0 / 2;
		// The start rounds down and the end rounds up: [5, 8) becomes [2, 4), then [1, 2).
		x1 = std::max((x1 + 1) / 2, 1);
		y1 = std::max((y1 + 1) / 2, 1);
	}

	// With a single source level the loop changed only level 0, so the smaller ones are rebuilt
	// from it.
	if (data.size() <= 1 && flags.mipmaps && generateMipmapAvailable(caps))
		gl.generateMipmap();

	return true;
}

// s is both input and output: formats without an sRGB form set it to false, and the caller must
// use the returned value.
GLenum Image::getCompressedFormat(CompressedImageData::Format format, bool &s)
{
	using F = CompressedImageData;
	const GLCaps &caps = gl.getCaps();

	switch (format)
	{
	case F::FORMAT_DXT1: return s ? GL_COMPRESSED_SRGB_S3TC_DXT1_EXT : GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
	case F::FORMAT_DXT3: return s ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT : GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
	case F::FORMAT_DXT5: return s ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
	case F::FORMAT_BC4: s = false; return GL_COMPRESSED_RED_RGTC1;
	case F::FORMAT_BC4s: s = false; return GL_COMPRESSED_SIGNED_RED_RGTC1;
	case F::FORMAT_BC5: s = false; return GL_COMPRESSED_RG_RGTC2;
	case F::FORMAT_BC5s: s = false; return GL_COMPRESSED_SIGNED_RG_RGTC2;
	case F::FORMAT_BC6H: s = false; return GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT;
	case F::FORMAT_BC6Hs: s = false; return GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT;
	case F::FORMAT_BC7: return s ? GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM : GL_COMPRESSED_RGBA_BPTC_UNORM;
	case F::FORMAT_PVR1_RGB2: return s ? GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT : GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG;
	case F::FORMAT_PVR1_RGB4: return s ? GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT : GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG;
	case F::FORMAT_PVR1_RGBA2: return s ? GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT : GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG;
	case F::FORMAT_PVR1_RGBA4: return s ? GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT : GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG;
	case F::FORMAT_ETC1:
		// ETC2 decoders also read ETC1 data, and they bring an sRGB form that the plain ETC1
		// extension lacks. This condition must match etc2 in hasCompressedTextureSupport.
		if (caps.isES(30) || caps.isGL(43) || caps.ARB_ES3_compatibility)
			return s ? GL_COMPRESSED_SRGB8_ETC2 : GL_COMPRESSED_RGB8_ETC2;
		s = false;
		return GL_ETC1_RGB8_OES;
	case F::FORMAT_ETC2_RGB: return s ? GL_COMPRESSED_SRGB8_ETC2 : GL_COMPRESSED_RGB8_ETC2;
	case F::FORMAT_ETC2_RGBA: return s ? GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC : GL_COMPRESSED_RGBA8_ETC2_EAC;
	case F::FORMAT_ETC2_RGBA1: return s ? GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2 : GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2;
	case F::FORMAT_EAC_R: s = false; return GL_COMPRESSED_R11_EAC;
	case F::FORMAT_EAC_Rs: s = false; return GL_COMPRESSED_SIGNED_R11_EAC;
	case F::FORMAT_EAC_RG: s = false; return GL_COMPRESSED_RG11_EAC;
	case F::FORMAT_EAC_RGs: s = false; return GL_COMPRESSED_SIGNED_RG11_EAC;
// Each use expands to one case, pasting the block size into the enum name and both GL names.
#define DIDO_ASTC(b) case F::FORMAT_ASTC_##b: return s ? GL_COMPRESSED_SRGB8_ALPHA8_ASTC_##b##_KHR : GL_COMPRESSED_RGBA_ASTC_##b##_KHR;
	DIDO_ASTC(4x4) DIDO_ASTC(5x4) DIDO_ASTC(5x5) DIDO_ASTC(6x5) DIDO_ASTC(6x6) DIDO_ASTC(8x5) DIDO_ASTC(8x6)
	DIDO_ASTC(8x8) DIDO_ASTC(10x5) DIDO_ASTC(10x6) DIDO_ASTC(10x8) DIDO_ASTC(10x10) DIDO_ASTC(12x10) DIDO_ASTC(12x12)
#undef DIDO_ASTC
	default:
		// Never uploaded as compressed data: hasCompressedTextureSupport refuses unlisted formats,
		// and loadVolatile asks it first.
		return s ? GL_SRGB8_ALPHA8 : GL_RGBA8;
	}
}

// s matters only for PVR1, whose sRGB forms come from a separate extension; the other formats are
// judged without it.
bool Image::hasCompressedTextureSupport(CompressedImageData::Format format, bool s)
{
	using F = CompressedImageData;
	const GLCaps &c = gl.getCaps();
	bool s3tc = c.EXT_texture_compression_s3tc;
	bool etc2 = c.isES(30) || c.isGL(43) || c.ARB_ES3_compatibility;

	switch (format)
	{
	case F::FORMAT_DXT1:
		return s3tc || c.EXT_texture_compression_dxt1;
	case F::FORMAT_DXT3:
		return s3tc || c.ANGLE_texture_compression_dxt3;
	case F::FORMAT_DXT5:
		return s3tc || c.ANGLE_texture_compression_dxt5;
	case F::FORMAT_BC4:
	case F::FORMAT_BC4s:
	case F::FORMAT_BC5:
	case F::FORMAT_BC5s:
		return c.isGL(30) || c.ARB_texture_compression_rgtc || c.EXT_texture_compression_rgtc;
	case F::FORMAT_BC6H:
	case F::FORMAT_BC6Hs:
	case F::FORMAT_BC7:
		return c.isGL(42) || c.ARB_texture_compression_bptc;
	case F::FORMAT_PVR1_RGB2:
	case F::FORMAT_PVR1_RGB4:
	case F::FORMAT_PVR1_RGBA2:
	case F::FORMAT_PVR1_RGBA4:
		return s ? c.EXT_pvrtc_sRGB : c.IMG_texture_compression_pvrtc;
	case F::FORMAT_ETC1:
		return etc2 || c.OES_compressed_ETC1_RGB8_texture;
	case F::FORMAT_ETC2_RGB:
	case F::FORMAT_ETC2_RGBA:
	case F::FORMAT_ETC2_RGBA1:
	case F::FORMAT_EAC_R:
	case F::FORMAT_EAC_Rs:
	case F::FORMAT_EAC_RG:
	case F::FORMAT_EAC_RGs:
		return etc2;
	case F::FORMAT_ASTC_4x4:
	case F::FORMAT_ASTC_5x4:
	case F::FORMAT_ASTC_5x5:
	case F::FORMAT_ASTC_6x5:
	case F::FORMAT_ASTC_6x6:
	case F::FORMAT_ASTC_8x5:
	case F::FORMAT_ASTC_8x6:
	case F::FORMAT_ASTC_8x8:
	case F::FORMAT_ASTC_10x5:
	case F::FORMAT_ASTC_10x6:
	case F::FORMAT_ASTC_10x8:
	case F::FORMAT_ASTC_10x10:
	case F::FORMAT_ASTC_12x10:
	case F::FORMAT_ASTC_12x12:
		return c.isES(32) || c.KHR_texture_compression_astc_ldr;
	default:
		return false;
	}
}

// The one table behind both getConstant overloads, so a new flag needs an entry here to be found
// by name.
StringMap<Image::FlagType, Image::FLAG_TYPE_MAX_ENUM>::Entry Image::flagNameEntries[] =
{
	{"mipmaps", FLAG_TYPE_MIPMAPS},
	{"linear", FLAG_TYPE_LINEAR},
};
StringMap<Image::FlagType, Image::FLAG_TYPE_MAX_ENUM> Image::flagNames(Image::flagNameEntries);

bool Image::getConstant(const char *in, FlagType &out) { return flagNames.find(in, out); }
bool Image::getConstant(FlagType in, const char *&out) { return flagNames.find(in, out); }

} // opengl
} // graphics
} // dido
