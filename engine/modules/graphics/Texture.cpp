/*
 * Gives a new texture its starting state, checks filter settings, and translates filter and wrap
 * modes to and from their names. The constructor copies the shared default filter, so changing
 * that default later leaves existing textures as they were. The check is static and changes
 * nothing, so it can run before a filter is applied.
 */
#include "Texture.h"

namespace dido
{
namespace graphics
{

Texture::Filter Texture::defaultFilter;

Texture::Texture()
	: width(0), height(0), filter(defaultFilter)
{
	// Vertex has no initialisers of its own, so the array would otherwise hold indeterminate
	// values; Vertex() zeroes every field, alpha included.
	for (Vertex &v : vertices)
		v = Vertex();
}

bool Texture::validateFilter(const Filter &f, bool mipmapsAllowed)
{
	if (!mipmapsAllowed && f.mipmap != FILTER_NONE)
		return false;
	// Only mipmap may be FILTER_NONE: a filter with mag or min set to it is refused.
	if (f.mag != FILTER_LINEAR && f.mag != FILTER_NEAREST)
		return false;
	if (f.min != FILTER_LINEAR && f.min != FILTER_NEAREST)
		return false;
	if (f.mipmap != FILTER_LINEAR && f.mipmap != FILTER_NEAREST && f.mipmap != FILTER_NONE)
		return false;
	return true;
}

StringMap<Texture::FilterMode, Texture::FILTER_MAX_ENUM>::Entry Texture::filterModeEntries[] =
{
	{"linear", FILTER_LINEAR},
	{"nearest", FILTER_NEAREST},
	{"none", FILTER_NONE},
};
StringMap<Texture::FilterMode, Texture::FILTER_MAX_ENUM> Texture::filterModes(Texture::filterModeEntries);

StringMap<Texture::WrapMode, Texture::WRAP_MAX_ENUM>::Entry Texture::wrapModeEntries[] =
{
	{"clamp", WRAP_CLAMP},
	{"clampzero", WRAP_CLAMP_ZERO},
	{"repeat", WRAP_REPEAT},
	{"mirroredrepeat", WRAP_MIRRORED_REPEAT},
};
StringMap<Texture::WrapMode, Texture::WRAP_MAX_ENUM> Texture::wrapModes(Texture::wrapModeEntries);

bool Texture::getConstant(const char *in, FilterMode &out) { return filterModes.find(in, out); }
bool Texture::getConstant(FilterMode in, const char *&out) { return filterModes.find(in, out); }
bool Texture::getConstant(const char *in, WrapMode &out) { return wrapModes.find(in, out); }
bool Texture::getConstant(WrapMode in, const char *&out) { return wrapModes.find(in, out); }

} // graphics
} // dido
