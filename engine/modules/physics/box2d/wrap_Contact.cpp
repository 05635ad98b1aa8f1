/*
 * Lets Lua scripts read and adjust a contact through thin wrappers around Contact. Except for
 * isDestroyed, the methods fetch the object with luax_checkcontact, so a contact that is no longer
 * valid stops the call before its state is used. Nothing is cached here: a setter hands its value
 * straight to the object, and a getter asks the object again on each call.
 */
#include "wrap_Physics.h"

namespace dido
{
namespace physics
{
namespace box2d
{

Contact *luax_checkcontact(lua_State *L, int idx)
{
	return luax_checkvalid<Contact>(L, idx, TYPE_CONTACT, "Attempt to use destroyed contact.");
}

int w_Contact_getPositions(lua_State *L)
{
	Contact *c = luax_checkcontact(L, 1);
	luax_assert_argc(L, 1, 1);
	// Box2D gives a contact manifold at most two points, so this buffer covers an n of 0, 1 or 2.
	b2Vec2 points[2];
	int n = c->getPositions(points);
	for (int i = 0; i < n; i++)
	{
		lua_pushnumber(L, points[i].x);
		lua_pushnumber(L, points[i].y);
	}
	// Each point takes two stack slots. Two points return four values, x1, y1, x2, y2, and a
	// contact without points returns no values at all rather than nil.
	return n * 2;
}

int w_Contact_getNormal(lua_State *L)
{
	Contact *c = luax_checkcontact(L, 1);
	luax_assert_argc(L, 1, 1);
	b2Vec2 n = c->getNormal();
	lua_pushnumber(L, n.x);
	lua_pushnumber(L, n.y);
	return 2;
}

int w_Contact_getFriction(lua_State *L)
{
	lua_pushnumber(L, luax_checkcontact(L, 1)->getFriction());
	return 1;
}

int w_Contact_getRestitution(lua_State *L)
{
	lua_pushnumber(L, luax_checkcontact(L, 1)->getRestitution());
	return 1;
}

int w_Contact_isEnabled(lua_State *L)
{
	luax_pushboolean(L, luax_checkcontact(L, 1)->isEnabled());
	return 1;
}

int w_Contact_isTouching(lua_State *L)
{
	luax_pushboolean(L, luax_checkcontact(L, 1)->isTouching());
	return 1;
}

int w_Contact_setFriction(lua_State *L)
{
	Contact *c = luax_checkcontact(L, 1);
	float v = luax_checkfloat(L, 2);
	// The float is read outside the lambda, so a wrong argument is reported before the contact is
	// touched.
	luax_catchexcept(L, [&]() { c->setFriction(v); });
	return 0;
}

int w_Contact_setRestitution(lua_State *L)
{
	Contact *c = luax_checkcontact(L, 1);
	float v = luax_checkfloat(L, 2);
	luax_catchexcept(L, [&]() { c->setRestitution(v); });
	return 0;
}

int w_Contact_setEnabled(lua_State *L)
{
	luax_checkcontact(L, 1)->setEnabled(luax_toboolean(L, 2));
	return 0;
}

int w_Contact_resetFriction(lua_State *L)
{
	luax_checkcontact(L, 1)->resetFriction();
	return 0;
}

int w_Contact_resetRestitution(lua_State *L)
{
	luax_checkcontact(L, 1)->resetRestitution();
	return 0;
}

int w_Contact_setTangentSpeed(lua_State *L)
{
	Contact *c = luax_checkcontact(L, 1);
	float v = luax_checkfloat(L, 2);
	luax_catchexcept(L, [&]() { c->setTangentSpeed(v); });
	return 0;
}

int w_Contact_getTangentSpeed(lua_State *L)
{
	lua_pushnumber(L, luax_checkcontact(L, 1)->getTangentSpeed());
	return 1;
}

int w_Contact_getChildren(lua_State *L)
{
	Contact *c = luax_checkcontact(L, 1);
	int a, b;
	c->getChildren(a, b);
	// Child indices count from 0 in C++ and from 1 in Lua, so children 0 and 3 come back as 1 and
	// 4.
	lua_pushnumber(L, a + 1);
	lua_pushnumber(L, b + 1);
	return 2;
}

int w_Contact_getFixtures(lua_State *L)
{
	Contact *c = luax_checkcontact(L, 1);
	Fixture *a = nullptr, *b = nullptr;
	luax_catchexcept(L, [&]() { c->getFixtures(a, b); });
	// Both fixtures are looked up before the first push, so a lookup that throws leaves no
	// half-built result.
	luax_pushtype(L, TYPE_FIXTURE, a);
	luax_pushtype(L, TYPE_FIXTURE, b);
	return 2;
}

int w_Contact_isDestroyed(lua_State *L)
{
	// Tests the type alone. luax_checkcontact would raise an error for exactly those contacts that
	// this method has to answer true for.
	Contact *c = luax_checktype<Contact>(L, 1, TYPE_CONTACT);
	luax_pushboolean(L, !c->isValid());
	return 1;
}

static const luaL_Reg w_Contact_functions[] =
{
	{ "getPositions", w_Contact_getPositions },
	{ "getNormal", w_Contact_getNormal },
	{ "getFriction", w_Contact_getFriction },
	{ "getRestitution", w_Contact_getRestitution },
	{ "isEnabled", w_Contact_isEnabled },
	{ "isTouching", w_Contact_isTouching },
	{ "setFriction", w_Contact_setFriction },
	{ "setRestitution", w_Contact_setRestitution },
	{ "setEnabled", w_Contact_setEnabled },
	{ "resetFriction", w_Contact_resetFriction },
	{ "resetRestitution", w_Contact_resetRestitution },
	{ "setTangentSpeed", w_Contact_setTangentSpeed },
	{ "getTangentSpeed", w_Contact_getTangentSpeed },
	{ "getChildren", w_Contact_getChildren },
	{ "getFixtures", w_Contact_getFixtures },
	{ "isDestroyed", w_Contact_isDestroyed },
	{ nullptr, nullptr }
};

int luaopen_contact(lua_State *L)
{
	return luax_register_type(L, TYPE_CONTACT, "Contact", w_Contact_functions, nullptr);
}

} // box2d
} // physics
} // dido
