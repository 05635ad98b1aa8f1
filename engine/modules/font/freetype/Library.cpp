/*
 * Ties a FreeType library handle to an object's lifetime; a failed start throws, so the destructor
 * never runs on it.
 */
#include "Library.h"
#include "common/Exception.h"

namespace dido
{
namespace font
{
namespace freetype
{

Library::Library()
	: library(nullptr)
{
	if (FT_Init_FreeType(&library) != 0)
		throw Exception("TrueTypeFont Loading error: FT_Init_FreeType failed");
}

Library::~Library()
{
	FT_Done_FreeType(library);
}

} // freetype
} // font
} // dido
