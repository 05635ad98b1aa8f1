/*
 * Keeps the state textures have in common, which is size, filter, wrap and four vertices, and
 * leaves drawing, the GL handle and applying the modes to derived classes. Size and vertices start
 * at zero, so a derived class has to fill them in before they are of use. The filter starts as a
 * copy of one static default.
 */
#pragma once

#include "Drawable.h"
#include "Quad.h"
#include "Vertex.h"
#include "common/StringMap.h"

namespace dido
{
namespace graphics
{

// A drawable made of pixels: images and canvases.
class Texture : public Drawable
{
public:
	// The MAX_ENUM entries size the string maps, so a new mode goes before them and needs a name
	// in the matching table.
	enum FilterMode { FILTER_NONE, FILTER_LINEAR, FILTER_NEAREST, FILTER_MAX_ENUM };
	enum WrapMode { WRAP_CLAMP, WRAP_CLAMP_ZERO, WRAP_REPEAT, WRAP_MIRRORED_REPEAT, WRAP_MAX_ENUM };

	struct Filter
	{
		FilterMode min = FILTER_LINEAR;
		FilterMode mag = FILTER_LINEAR;
		// With no mipmapping here, an untouched Filter passes validateFilter even when mipmaps are
		// not allowed.
		FilterMode mipmap = FILTER_NONE;
		float anisotropy = 1.0f;
	};

	struct Wrap
	{
		WrapMode s = WRAP_CLAMP;
		WrapMode t = WRAP_CLAMP;
	};

	Texture();
	virtual ~Texture() {}

	virtual void drawq(Quad *quad, float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky) = 0;

	virtual int getWidth() const { return width; }
	virtual int getHeight() const { return height; }

	virtual void setFilter(const Filter &f) = 0;
	virtual const Filter &getFilter() const { return filter; }

	// Whether the modes were accepted.
	virtual bool setWrap(const Wrap &w) = 0;
	virtual const Wrap &getWrap() const { return wrap; }

	// This version points into the object itself, so the result must not outlive the texture.
	virtual const Vertex *getVertices() const { return vertices; }
	virtual unsigned int getHandle() const = 0;

	static void setDefaultFilter(const Filter &f) { defaultFilter = f; }
	static const Filter &getDefaultFilter() { return defaultFilter; }

	static bool validateFilter(const Filter &f, bool mipmapsAllowed);

	static bool getConstant(const char *in, FilterMode &out);
	static bool getConstant(FilterMode in, const char *&out);
	static bool getConstant(const char *in, WrapMode &out);
	static bool getConstant(WrapMode in, const char *&out);

protected:
	int width;
	int height;
	Filter filter;
	Wrap wrap;
	Vertex vertices[4];

private:
	static Filter defaultFilter;

	static StringMap<FilterMode, FILTER_MAX_ENUM>::Entry filterModeEntries[];
	static StringMap<FilterMode, FILTER_MAX_ENUM> filterModes;
	static StringMap<WrapMode, WRAP_MAX_ENUM>::Entry wrapModeEntries[];
	static StringMap<WrapMode, WRAP_MAX_ENUM> wrapModes;
};

} // graphics
} // dido
