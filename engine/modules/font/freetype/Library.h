#pragma once

#include "common/Object.h"
#include "common/RecursiveMutex.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace dido
{
namespace font
{
namespace freetype
{

// The FreeType library handle, shared by the font module and every face made
// from it: each holds a reference, so the handle outlives the last face even
// when the module goes first.
class Library : public Object
{
public:
	Library();
	virtual ~Library();

	FT_Library get() const { return library; }

	// Held around every face creation and destruction: those edit the
	// library's own lists, and faces are made from several threads.
	thread::RecursiveMutex &faceMutex() { return mutex; }

private:
	FT_Library library;
	thread::RecursiveMutex mutex;
};

} // freetype
} // font
} // dido
