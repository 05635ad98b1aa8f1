/*
 * Binds cursors to Lua. The getType method answers "image" for a cursor made from pixels, but for
 * a system cursor it gives the name of the shape, such as "hand", and not the word "system".
 */
#include "wrap_Cursor.h"

namespace dido
{
namespace mouse
{

Cursor *luax_checkcursor(lua_State *L, int idx)
{
	return luax_checktype<Cursor>(L, idx, TYPE_CURSOR);
}

int w_Cursor_getType(lua_State *L)
{
	Cursor *cursor = luax_checkcursor(L, 1);
	Cursor::CursorType type = cursor->getType();

	// Still null after an unknown type, which then ends in the Lua error below.
	const char *name = nullptr;
	if (type == Cursor::CURSORTYPE_IMAGE)
		Cursor::getConstant(type, name);
	else if (type == Cursor::CURSORTYPE_SYSTEM)
		Cursor::getConstant(cursor->getSystemType(), name);

	if (name == nullptr)
		return luaL_error(L, "Unknown cursor type.");
	lua_pushstring(L, name);
	return 1;
}

static const luaL_Reg functions[] =
{
	{ "getType", w_Cursor_getType },
	{ nullptr, nullptr }
};

int luaopen_cursor(lua_State *L)
{
	return luax_register_type(L, TYPE_CURSOR, "Cursor", functions, nullptr);
}

} // mouse
} // dido
