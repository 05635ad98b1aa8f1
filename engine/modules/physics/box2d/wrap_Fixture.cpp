/*
 * Binds fixtures to Lua: material values, collision filtering, user data, geometry queries and
 * destruction. Methods first turn argument 1 into a Fixture with luax_checkfixture, which rejects
 * destroyed ones; isDestroyed is the exception. Categories and masks travel as lists of numbers
 * from 1 to 16 on the Lua side and as 16-bit fields on the C++ side, with getbits and pushbits
 * converting between them. Those methods and setUserData remove the fixture from the stack first,
 * so that the remaining arguments start at index 1.
 */
#include "wrap_Physics.h"
#include "common/Reference.h"

namespace dido
{
namespace physics
{
namespace box2d
{

Fixture *luax_checkfixture(lua_State *L, int idx)
{
	return luax_checkvalid<Fixture>(L, idx, TYPE_FIXTURE, "Attempt to use destroyed fixture.");
}

namespace
{

// Category numbers 1..16, from a table at 1 or from the arguments.
uint16_t getbits(lua_State *L)
{
	bool table = lua_istable(L, 1);
	// An empty table or an empty argument list gives n = 0, so the loop is skipped and the result
	// is 0, meaning no categories.
	int n = table ? (int) luax_objlen(L, 1) : lua_gettop(L);
	uint16_t bits = 0;
	for (int i = 1; i <= n; i++)
	{
		lua_Integer v;
		if (table)
		{
			lua_rawgeti(L, 1, i);
			v = lua_tointeger(L, -1);
			// Popping each element keeps the stack level, so a long table does not fill it up.
			lua_pop(L, 1);
		}
		else
			v = lua_tointeger(L, i);
		// This must come before the shift, since v = 0 would shift by -1. lua_tointeger yields 0
		// for something that is not a number, so such values are refused here too. luaL_error does
		// not return.
		if (v < 1 || v > 16)
			luaL_error(L, "Values must be in range 1-16.");
		// Number 1 maps to bit 0 and number 16 to bit 15, so 1 and 3 together give 0x0005. A
		// repeated number sets the same bit again and changes nothing.
		bits |= (uint16_t) (1u << (v - 1));
	}
	return bits;
}

// The inverse of getbits: pushes the number of each set bit in ascending order and returns how
// many were pushed. For example, 0x0005 pushes 1 and 3 and returns 2. At most 16 values are
// pushed, which fits in the 20 free slots Lua guarantees a C function on entry.
int pushbits(lua_State *L, uint16_t bits)
{
	int n = 0;
	for (int i = 0; i < 16; i++)
	{
		if (bits & (1u << i))
		{
			lua_pushinteger(L, i + 1);
			n++;
		}
	}
	return n;
}

} // anonymous

int w_Fixture_getType(lua_State *L)
{
	Fixture *f = luax_checkfixture(L, 1);
	// Starts as a valid pointer because the result of getConstant is not tested before the name is
	// pushed.
	const char *name = "";
	physics::Shape::getConstant(f->getType(), name);
	lua_pushstring(L, name);
	return 1;
}

int w_Fixture_setFriction(lua_State *L)
{
	Fixture *f = luax_checkfixture(L, 1);
	float v = luax_checkfloat(L, 2);
	luax_catchexcept(L, [&]() { f->setFriction(v); });
	return 0;
}

int w_Fixture_setRestitution(lua_State *L)
{
	Fixture *f = luax_checkfixture(L, 1);
	float v = luax_checkfloat(L, 2);
	luax_catchexcept(L, [&]() { f->setRestitution(v); });
	return 0;
}

int w_Fixture_setDensity(lua_State *L)
{
	Fixture *f = luax_checkfixture(L, 1);
	float v = luax_checkfloat(L, 2);
	luax_catchexcept(L, [&]() { f->setDensity(v); });
	return 0;
}

int w_Fixture_setSensor(lua_State *L)
{
	luax_checkfixture(L, 1)->setSensor(luax_toboolean(L, 2));
	return 0;
}

int w_Fixture_getFriction(lua_State *L)
{
	lua_pushnumber(L, luax_checkfixture(L, 1)->getFriction());
	return 1;
}

int w_Fixture_getRestitution(lua_State *L)
{
	lua_pushnumber(L, luax_checkfixture(L, 1)->getRestitution());
	return 1;
}

int w_Fixture_getDensity(lua_State *L)
{
	lua_pushnumber(L, luax_checkfixture(L, 1)->getDensity());
	return 1;
}

int w_Fixture_getBody(lua_State *L)
{
	Body *b = luax_checkfixture(L, 1)->getBody();
	// Without a body the method returns no values, so a script sees nothing rather than an
	// explicit nil.
	if (b == nullptr)
		return 0;
	luax_pushtype(L, TYPE_BODY, b);
	return 1;
}

int w_Fixture_getShape(lua_State *L)
{
	Fixture *f = luax_checkfixture(L, 1);
	Shape *shape = nullptr;
	luax_catchexcept(L, [&]() { shape = f->getShape(); });
	if (shape == nullptr)
		return 0;
	luax_pushshape(L, shape);
	// Gives up this function's own reference to the shape. Doing so before the push could destroy
	// the shape while luax_pushshape still needs it.
	shape->release();
	return 1;
}

int w_Fixture_isSensor(lua_State *L)
{
	luax_pushboolean(L, luax_checkfixture(L, 1)->isSensor());
	return 1;
}

int w_Fixture_testPoint(lua_State *L)
{
	Fixture *f = luax_checkfixture(L, 1);
	float x = luax_checkfloat(L, 2);
	float y = luax_checkfloat(L, 3);
	luax_pushboolean(L, f->testPoint(x, y));
	return 1;
}

int w_Fixture_rayCast(lua_State *L)
{
	Fixture *f = luax_checkfixture(L, 1);
	b2Vec2 p1(luax_checkfloat(L, 2), luax_checkfloat(L, 3));
	b2Vec2 p2(luax_checkfloat(L, 4), luax_checkfloat(L, 5));
	float maxFraction = luax_checkfloat(L, 6);
	// The child index is the one optional argument; the five numbers before it are required.
	int child = luax_optindex(L, 7);
	bool hit = false;
	b2Vec2 normal;
	float fraction = 0.0f;
	luax_catchexcept(L, [&]() { hit = f->rayCast(p1, p2, maxFraction, child, normal, fraction); });
	// hit travels with the other two results because normal and fraction mean nothing after a
	// miss.
	return luax_pushrayhit(L, hit, normal, fraction);
}

int w_Fixture_setFilterData(lua_State *L)
{
	Fixture *f = luax_checkfixture(L, 1);
	int v[3];
	// All three integers are checked before setFilterData runs, so a bad third argument leaves the
	// filter unchanged. getFilterData returns the values in this same order.
	v[0] = luax_checkint(L, 2);
	v[1] = luax_checkint(L, 3);
	v[2] = luax_checkint(L, 4);
	f->setFilterData(v);
	return 0;
}

int w_Fixture_getFilterData(lua_State *L)
{
	Fixture *f = luax_checkfixture(L, 1);
	int v[3];
	f->getFilterData(v);
	lua_pushinteger(L, v[0]);
	lua_pushinteger(L, v[1]);
	lua_pushinteger(L, v[2]);
	return 3;
}

int w_Fixture_setCategory(lua_State *L)
{
	Fixture *f = luax_checkfixture(L, 1);
	// Drops the fixture so that getbits finds the table, or the first category number, at index 1.
	lua_remove(L, 1);
	f->setCategoryBits(getbits(L));
	return 0;
}

int w_Fixture_getCategory(lua_State *L)
{
	Fixture *f = luax_checkfixture(L, 1);
	lua_remove(L, 1);
	return pushbits(L, f->getCategoryBits());
}

int w_Fixture_setMask(lua_State *L)
{
	Fixture *f = luax_checkfixture(L, 1);
	lua_remove(L, 1);
	// Lua lists the categories to leave out, while the stored mask has bits for those let in,
	// hence the inversion. Passing 1 and 2 gives 0x0003 and stores 0xFFFC; passing nothing stores
	// 0xFFFF. The cast is needed because ~ works on an int and sets the upper bits as well.
	f->setMaskBits((uint16_t) ~getbits(L));
	return 0;
}

int w_Fixture_getMask(lua_State *L)
{
	Fixture *f = luax_checkfixture(L, 1);
	lua_remove(L, 1);
	// Inverts back, so a stored 0xFFFC becomes 0x0003 and returns 1 and 2, the numbers given to
	// setMask.
	return pushbits(L, (uint16_t) ~f->getMaskBits());
}

int w_Fixture_setUserData(lua_State *L)
{
	Fixture *f = luax_checkfixture(L, 1);
	lua_remove(L, 1);
	// With the fixture removed, exactly one value must remain. It is then the stack top that
	// Reference works from, and clearing the data takes an explicit nil.
	luax_assert_argc(L, 1, 1);
	f->setUserData(new Reference(L));
	return 0;
}

int w_Fixture_getUserData(lua_State *L)
{
	Fixture *f = luax_checkfixture(L, 1);
	Reference *ref = f->getUserData();
	if (ref != nullptr)
		ref->push(L);
	else
		lua_pushnil(L);
	return 1;
}

int w_Fixture_getBoundingBox(lua_State *L)
{
	Fixture *f = luax_checkfixture(L, 1);
	int child = luax_optindex(L, 2);
	b2AABB box;
	luax_catchexcept(L, [&]() { box = f->getBoundingBox(child); });
	return luax_pushaabb(L, box);
}

int w_Fixture_getMassData(lua_State *L)
{
	Fixture *f = luax_checkfixture(L, 1);
	float x = 0, y = 0, m = 0, i = 0;
	luax_catchexcept(L, [&]() { f->getMassData(x, y, m, i); });
	lua_pushnumber(L, x);
	lua_pushnumber(L, y);
	lua_pushnumber(L, m);
	lua_pushnumber(L, i);
	return 4;
}

int w_Fixture_getGroupIndex(lua_State *L)
{
	lua_pushinteger(L, luax_checkfixture(L, 1)->getGroupIndex());
	return 1;
}

int w_Fixture_setGroupIndex(lua_State *L)
{
	Fixture *f = luax_checkfixture(L, 1);
	f->setGroupIndex(luax_checkint(L, 2));
	return 0;
}

int w_Fixture_destroy(lua_State *L)
{
	Fixture *f = luax_checkfixture(L, 1);
	return luax_worldcall(L, f->getBody()->getWorld(), [&]() { f->destroy(); });
}

int w_Fixture_isDestroyed(lua_State *L)
{
	// Skips the validity test of luax_checkfixture, as a destroyed fixture is a legitimate
	// argument here.
	Fixture *f = luax_checktype<Fixture>(L, 1, TYPE_FIXTURE);
	luax_pushboolean(L, !f->isValid());
	return 1;
}

static const luaL_Reg w_Fixture_functions[] =
{
	{ "getType", w_Fixture_getType },
	{ "setFriction", w_Fixture_setFriction },
	{ "setRestitution", w_Fixture_setRestitution },
	{ "setDensity", w_Fixture_setDensity },
	{ "setSensor", w_Fixture_setSensor },
	{ "getFriction", w_Fixture_getFriction },
	{ "getRestitution", w_Fixture_getRestitution },
	{ "getDensity", w_Fixture_getDensity },
	{ "getBody", w_Fixture_getBody },
	{ "getShape", w_Fixture_getShape },
	{ "isSensor", w_Fixture_isSensor },
	{ "testPoint", w_Fixture_testPoint },
	{ "rayCast", w_Fixture_rayCast },
	{ "setFilterData", w_Fixture_setFilterData },
	{ "getFilterData", w_Fixture_getFilterData },
	{ "setCategory", w_Fixture_setCategory },
	{ "getCategory", w_Fixture_getCategory },
	{ "setMask", w_Fixture_setMask },
	{ "getMask", w_Fixture_getMask },
	{ "setUserData", w_Fixture_setUserData },
	{ "getUserData", w_Fixture_getUserData },
	{ "getBoundingBox", w_Fixture_getBoundingBox },
	{ "getMassData", w_Fixture_getMassData },
	{ "getGroupIndex", w_Fixture_getGroupIndex },
	{ "setGroupIndex", w_Fixture_setGroupIndex },
	{ "destroy", w_Fixture_destroy },
	{ "isDestroyed", w_Fixture_isDestroyed },
	{ nullptr, nullptr }
};

int luaopen_fixture(lua_State *L)
{
	return luax_register_type(L, TYPE_FIXTURE, "Fixture", w_Fixture_functions, nullptr);
}

} // box2d
} // physics
} // dido
