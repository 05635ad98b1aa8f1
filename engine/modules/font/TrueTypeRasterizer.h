#pragma once

#include "Rasterizer.h"
#include "common/StringMap.h"

namespace dido
{
namespace font
{

// A rasterizer over a scalable font file at one pixel size; its back end
// does the parsing, hinting and rendering.
class TrueTypeRasterizer : public Rasterizer
{
public:
	enum Hinting
	{
		HINTING_NORMAL,
		HINTING_LIGHT,
		HINTING_MONO,
		HINTING_NONE,
		HINTING_MAX_ENUM
	};

	virtual ~TrueTypeRasterizer() {}

	static bool getConstant(const char *in, Hinting &out);
	static bool getConstant(Hinting in, const char *&out);

private:
	static StringMap<Hinting, HINTING_MAX_ENUM>::Entry hintingEntries[];
	static StringMap<Hinting, HINTING_MAX_ENUM> hintings;
};

} // font
} // dido
