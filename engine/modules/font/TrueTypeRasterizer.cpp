/*
 * Translates hinting modes to and from their text names; both getConstant overloads search one
 * static map, built from the entry table defined just before it, and return whether the lookup
 * succeeded.
 */
#include "TrueTypeRasterizer.h"

namespace dido
{
namespace font
{

bool TrueTypeRasterizer::getConstant(const char *in, Hinting &out)
{
	return hintings.find(in, out);
}

bool TrueTypeRasterizer::getConstant(Hinting in, const char *&out)
{
	return hintings.find(in, out);
}

StringMap<TrueTypeRasterizer::Hinting, TrueTypeRasterizer::HINTING_MAX_ENUM>::Entry TrueTypeRasterizer::hintingEntries[] =
{
	{"normal", HINTING_NORMAL},
	{"light", HINTING_LIGHT},
	{"mono", HINTING_MONO},
	{"none", HINTING_NONE},
};

StringMap<TrueTypeRasterizer::Hinting, TrueTypeRasterizer::HINTING_MAX_ENUM> TrueTypeRasterizer::hintings(TrueTypeRasterizer::hintingEntries);

} // font
} // dido
