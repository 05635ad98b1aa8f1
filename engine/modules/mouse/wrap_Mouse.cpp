/*
 * Exposes the mouse module to Lua. Each function checks its arguments, fetches the module
 * instance, calls the matching virtual method and pushes the result. The entry point at the end
 * creates the instance and registers it with the function table and the cursor type. Cursor
 * creation can throw in C++, so those calls run inside luax_catchexcept.
 */
#include "wrap_Mouse.h"
#include "wrap_Cursor.h"
#include "modules/image/ImageData.h"

namespace dido
{
namespace mouse
{

namespace
{

// Looked up again at each call instead of being kept in a static pointer, so the bindings hold no
// module pointer of their own.
Mouse *instance(lua_State *L)
{
	return luax_liveinstance<Mouse>(L, Module::MODULE_MOUSE, "mouse");
}

} // anonymous

int w_newCursor(lua_State *L)
{
	// A file name, file or file data is first converted through the image module's newImageData,
	// so the check below sees an ImageData in slot 1. lua_isstring also accepts numbers, which
	// take the same path.
	if (lua_isstring(L, 1) || luax_istype(L, 1, TYPE_FILE) || luax_istype(L, 1, TYPE_FILE_DATA))
		luax_convobj(L, 1, "image", "newImageData");

	image::ImageData *data = luax_checktype<image::ImageData>(L, 1, TYPE_IMAGE_DATA);
	// The hot spot defaults to 0, 0, the top left pixel.
	int hotx = luax_toint(luaL_optnumber(L, 2, 0));
	int hoty = luax_toint(luaL_optnumber(L, 3, 0));

	Cursor *cursor = nullptr;
	luax_catchexcept(L, [&]() { cursor = instance(L)->newCursor(data, hotx, hoty); });
	// This cursor arrives with a reference owned by the caller, hence pushnew; cursors that the
	// module keeps are pushed with luax_pushtype.
	luax_pushnew(L, TYPE_CURSOR, cursor);
	return 1;
}

int w_getSystemCursor(lua_State *L)
{
	const char *name = luaL_checkstring(L, 1);
	Cursor::SystemCursor type;
	// Checked before the module is asked, since type is not set when the name is unknown.
	if (!Cursor::getConstant(name, type))
		return luaL_error(L, "Invalid system cursor type: %s", name);

	Cursor *cursor = nullptr;
	luax_catchexcept(L, [&]() { cursor = instance(L)->getSystemCursor(type); });
	luax_pushtype(L, TYPE_CURSOR, cursor);
	return 1;
}

int w_setCursor(lua_State *L)
{
	// No argument and nil both bring back the default cursor.
	if (lua_isnoneornil(L, 1))
	{
		instance(L)->setCursor();
		return 0;
	}
	instance(L)->setCursor(luax_checkcursor(L, 1));
	return 0;
}

int w_getCursor(lua_State *L)
{
	Cursor *cursor = instance(L)->getCursor();
	if (cursor != nullptr)
		luax_pushtype(L, TYPE_CURSOR, cursor);
	else
		lua_pushnil(L);
	return 1;
}

int w_hasCursor(lua_State *L)
{
	luax_pushboolean(L, instance(L)->hasCursor());
	return 1;
}

int w_getX(lua_State *L)
{
	lua_pushnumber(L, instance(L)->getX());
	return 1;
}

int w_getY(lua_State *L)
{
	lua_pushnumber(L, instance(L)->getY());
	return 1;
}

int w_setX(lua_State *L)
{
	instance(L)->setX(luaL_checknumber(L, 1));
	return 0;
}

int w_setY(lua_State *L)
{
	instance(L)->setY(luaL_checknumber(L, 1));
	return 0;
}

int w_setPosition(lua_State *L)
{
	double x = luaL_checknumber(L, 1);
	double y = luaL_checknumber(L, 2);
	instance(L)->setPosition(x, y);
	return 0;
}

int w_getPosition(lua_State *L)
{
	double x = 0, y = 0;
	instance(L)->getPosition(x, y);
	lua_pushnumber(L, x);
	lua_pushnumber(L, y);
	return 2;
}

// idx is where the value lies on the stack, argn the argument an error names. They differ for a
// table: its entry sits at -1 but is reported as argument 1. Numeric strings pass, as lua_isnumber
// accepts them.
int checkButton(lua_State *L, int idx, int argn)
{
	if (!lua_isnumber(L, idx))
		luaL_argerror(L, argn, lua_pushfstring(L, "number expected, got %s", luaL_typename(L, idx)));
	return luax_toint(lua_tonumber(L, idx));
}

int w_isDown(lua_State *L)
{
	std::vector<int> buttons;
	// Buttons come as one table or as separate arguments, so isDown({1, 2}) and isDown(1, 2) ask
	// the same: whether at least one is down. With no buttons the answer is false.
	if (lua_istable(L, 1))
	{
		int n = (int) lua_objlen(L, 1);
		buttons.reserve(luax_reservelen((size_t) n));
		for (int i = 1; i <= n; i++)
		{
			lua_rawgeti(L, 1, i);
			buttons.push_back(checkButton(L, -1, 1));
			// Popped on each pass, so a long table does not pile up values on the Lua stack.
			lua_pop(L, 1);
		}
	}
	else
	{
		int n = lua_gettop(L);
		buttons.reserve(n);
		for (int i = 1; i <= n; i++)
			buttons.push_back(checkButton(L, i, i));
	}

	luax_pushboolean(L, instance(L)->isDown(buttons));
	return 1;
}

int w_setVisible(lua_State *L)
{
	instance(L)->setVisible(luax_toboolean(L, 1));
	return 0;
}

int w_isVisible(lua_State *L)
{
	luax_pushboolean(L, instance(L)->isVisible());
	return 1;
}

int w_setGrabbed(lua_State *L)
{
	instance(L)->setGrabbed(luax_toboolean(L, 1));
	return 0;
}

int w_isGrabbed(lua_State *L)
{
	luax_pushboolean(L, instance(L)->isGrabbed());
	return 1;
}

int w_setRelativeMode(lua_State *L)
{
	// The result tells whether SDL accepted the change, not which mode is now on.
	luax_pushboolean(L, instance(L)->setRelativeMode(luax_toboolean(L, 1)));
	return 1;
}

int w_getRelativeMode(lua_State *L)
{
	luax_pushboolean(L, instance(L)->getRelativeMode());
	return 1;
}

static const luaL_Reg functions[] =
{
	{ "newCursor", w_newCursor },
	{ "getSystemCursor", w_getSystemCursor },
	{ "setCursor", w_setCursor },
	{ "getCursor", w_getCursor },
	{ "hasCursor", w_hasCursor },
	{ "getX", w_getX },
	{ "getY", w_getY },
	{ "setX", w_setX },
	{ "setY", w_setY },
	{ "setPosition", w_setPosition },
	{ "isDown", w_isDown },
	{ "setVisible", w_setVisible },
	{ "isVisible", w_isVisible },
	{ "getPosition", w_getPosition },
	{ "setGrabbed", w_setGrabbed },
	{ "isGrabbed", w_isGrabbed },
	{ "setRelativeMode", w_setRelativeMode },
	{ "getRelativeMode", w_getRelativeMode },
	{ nullptr, nullptr }
};

// Openers for the object types this module hands to Lua, ended by a null pointer.
static const lua_CFunction types[] =
{
	luaopen_cursor,
	nullptr
};

} // mouse
} // dido

using namespace dido;

DIDO_EXPORT int luaopen_dido_mouse(lua_State *L)
{
	Module *instance = luax_instantiate(L, Module::MODULE_MOUSE, mouse::Mouse::create);

	WrappedModule w = {instance, "mouse", TYPE_MOUSE_MODULE, mouse::functions, mouse::types};

	return luax_register_module(L, w);
}
