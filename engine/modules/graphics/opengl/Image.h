#pragma once

// An image on the GPU: one texture made from decoded RGBA8 levels or from
// GPU-compressed data, rebuilt from the kept levels when the context returns.

#include "modules/graphics/Texture.h"
#include "modules/graphics/Volatile.h"
#include "modules/image/ImageData.h"
#include "modules/image/CompressedImageData.h"
#include "common/Matrix.h"
#include "common/StrongRef.h"
#include "common/StringMap.h"

#include <dido/gltypes.h>

#include <atomic>
#include <vector>

namespace dido
{
namespace graphics
{
namespace opengl
{

class Image : public Texture, public Volatile
{
public:
	enum FlagType
	{
		FLAG_TYPE_MIPMAPS,
		FLAG_TYPE_LINEAR,
		FLAG_TYPE_MAX_ENUM
	};

	struct Flags
	{
		bool mipmaps = false;
		bool linear = false;
	};

	// Both take a reference on every level; errors leave nothing made.
	Image(const std::vector<image::ImageData *> &data, const Flags &flags);
	Image(const std::vector<image::CompressedImageData *> &cdata, const Flags &flags);
	virtual ~Image();

	void draw(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky) override;
	void drawq(Quad *quad, float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky) override;

	void setFilter(const Filter &f) override;
	bool setWrap(const Wrap &w) override;
	unsigned int getHandle() const override { return texture; }

	bool loadVolatile() override;
	void unloadVolatile() override;

	// Uploads the rectangle again from the kept levels; false when there is
	// nothing to upload to (unloaded, or the placeholder is shown).
	bool refresh(int x, int y, int w, int h);

	void setMipmapSharpness(float sharpness);
	float getMipmapSharpness() const { return mipmapSharpness; }

	const Flags &getFlags() const { return flags; }
	bool isCompressed() const { return compressed; }
	bool isUsingDefaultTexture() const { return usingDefaultTexture; }
	const std::vector<StrongRef<image::ImageData>> &getImageData() const { return data; }
	const std::vector<StrongRef<image::CompressedImageData>> &getCompressedData() const { return cdata; }

	static void setDefaultMipmapSharpness(float sharpness) { defaultMipmapSharpness = sharpness; }
	static float getDefaultMipmapSharpness() { return defaultMipmapSharpness; }
	static void setDefaultMipmapFilter(FilterMode f) { defaultMipmapFilter = f; }
	static FilterMode getDefaultMipmapFilter() { return defaultMipmapFilter; }

	static bool hasCompressedTextureSupport(image::CompressedImageData::Format format, bool sRGB);
	// The GL internal format of a compressed format; sRGB is cleared for
	// formats that have no sRGB form.
	static GLenum getCompressedFormat(image::CompressedImageData::Format format, bool &sRGB);

	static bool getConstant(const char *in, FlagType &out);
	static bool getConstant(FlagType in, const char *&out);

	// Live images; a Lua thread may drop the last reference to one.
	static std::atomic<int> imageCount;

private:
	void init(int w, int h);
	void uploadDefaultTexture();
	void loadFromImageData();
	void loadFromCompressedData();
	void drawv(const Affine2D &t, const Vertex *v);

	std::vector<StrongRef<image::ImageData>> data;
	std::vector<StrongRef<image::CompressedImageData>> cdata;

	GLuint texture = 0;
	float mipmapSharpness;
	bool compressed;
	Flags flags;
	bool sRGB = false;
	bool usingDefaultTexture = false;
	size_t textureMemorySize = 0;

	static FilterMode defaultMipmapFilter;
	static float defaultMipmapSharpness;
	static float maxMipmapSharpness;

	static StringMap<FlagType, FLAG_TYPE_MAX_ENUM>::Entry flagNameEntries[];
	static StringMap<FlagType, FLAG_TYPE_MAX_ENUM> flagNames;
};

} // opengl
} // graphics
} // dido
