/*
 * Translates cursor names to enum values and back. Two static tables feed two StringMaps, and the
 * four getConstant overloads pick the map and the direction by their argument types: "hand" gives
 * CURSOR_HAND, and CURSORTYPE_IMAGE gives "image".
 */
#include "Cursor.h"

namespace dido
{
namespace mouse
{

namespace
{

const StringMap<Cursor::SystemCursor, Cursor::CURSOR_MAX_ENUM>::Entry systemEntries[] = {
	{"arrow", Cursor::CURSOR_ARROW},
	{"ibeam", Cursor::CURSOR_IBEAM},
	{"wait", Cursor::CURSOR_WAIT},
	{"crosshair", Cursor::CURSOR_CROSSHAIR},
	{"waitarrow", Cursor::CURSOR_WAITARROW},
	{"sizenwse", Cursor::CURSOR_SIZENWSE},
	{"sizenesw", Cursor::CURSOR_SIZENESW},
	{"sizewe", Cursor::CURSOR_SIZEWE},
	{"sizens", Cursor::CURSOR_SIZENS},
	{"sizeall", Cursor::CURSOR_SIZEALL},
	{"no", Cursor::CURSOR_NO},
	{"hand", Cursor::CURSOR_HAND},
};

const StringMap<Cursor::CursorType, Cursor::CURSORTYPE_MAX_ENUM>::Entry typeEntries[] = {
	{"system", Cursor::CURSORTYPE_SYSTEM},
	{"image", Cursor::CURSORTYPE_IMAGE},
};

// Built on the first call and shared from then on, so a lookup does not depend on the order in
// which static objects of different files are constructed.
const StringMap<Cursor::SystemCursor, Cursor::CURSOR_MAX_ENUM> &systemCursors()
{
	static const StringMap<Cursor::SystemCursor, Cursor::CURSOR_MAX_ENUM> map(systemEntries);
	return map;
}

const StringMap<Cursor::CursorType, Cursor::CURSORTYPE_MAX_ENUM> &types()
{
	static const StringMap<Cursor::CursorType, Cursor::CURSORTYPE_MAX_ENUM> map(typeEntries);
	return map;
}

} // anonymous

bool Cursor::getConstant(const char *in, SystemCursor &out) { return systemCursors().find(in, out); }
bool Cursor::getConstant(SystemCursor in, const char *&out) { return systemCursors().find(in, out); }
bool Cursor::getConstant(const char *in, CursorType &out) { return types().find(in, out); }
bool Cursor::getConstant(CursorType in, const char *&out) { return types().find(in, out); }

} // mouse
} // dido
