/*
 * The abstract cursor that the mouse module hands out, with the enums for its kinds and the
 * lookups that give them names.
 */
#pragma once

#include "common/Object.h"
#include "common/StringMap.h"

namespace dido
{
namespace mouse
{

// A pointer image: one of the system's, or made from pixels with a hot spot.
class Cursor : public Object
{
public:
	// The order matters: the SDL back end casts these values straight to SDL_SystemCursor and
	// checks them against CURSOR_MAX_ENUM, so each one must equal SDL's.
	enum SystemCursor
	{
		CURSOR_ARROW,
		CURSOR_IBEAM,
		CURSOR_WAIT,
		CURSOR_CROSSHAIR,
		CURSOR_WAITARROW,
		CURSOR_SIZENWSE,
		CURSOR_SIZENESW,
		CURSOR_SIZEWE,
		CURSOR_SIZENS,
		CURSOR_SIZEALL,
		CURSOR_NO,
		CURSOR_HAND,
		CURSOR_MAX_ENUM
	};

	enum CursorType
	{
		CURSORTYPE_SYSTEM,
		CURSORTYPE_IMAGE,
		CURSORTYPE_MAX_ENUM
	};

	virtual ~Cursor() {}

	virtual void *getHandle() const = 0;
	virtual CursorType getType() const = 0;
	virtual SystemCursor getSystemType() const = 0;

	static bool getConstant(const char *in, SystemCursor &out);
	static bool getConstant(SystemCursor in, const char *&out);
	static bool getConstant(const char *in, CursorType &out);
	static bool getConstant(CursorType in, const char *&out);
};

} // mouse
} // dido
