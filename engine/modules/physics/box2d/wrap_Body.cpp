/*
 * Binds Body to Lua as C functions that take the body at stack position 1, read the other
 * arguments, call the C++ method and return how many results they pushed. Small templates and
 * helpers carry the repeated patterns, so many bindings are a single line that names a method or a
 * lambda. Many setters run inside luax_catchexcept, while the changes that can make Box2D call the
 * world's listeners go through luax_worldcall with the body's world. Arguments are read before
 * either wrapper starts. luaopen_body registers the table through which scripts reach the
 * functions.
 */
#include "wrap_Physics.h"
#include "wrap_Joint.h"
#include "common/Reference.h"

namespace dido
{
namespace physics
{
namespace box2d
{

namespace
{

// Returns the number of values pushed, which is what Lua expects from a C function, so a binding
// can return this call directly.
int pushpair(lua_State *L, float x, float y)
{
	lua_pushnumber(L, x);
	lua_pushnumber(L, y);
	return 2;
}

// Passing an address such as &Body::getWorldPoint converts it to one of these types, so a method
// must be const and match the float parameters exactly to be used with getpair or convert.
typedef void (Body::*PairGetter)(float &, float &) const;
typedef void (Body::*PointConverter)(float, float, float &, float &) const;

// The method fills x and y through its reference parameters and must set both, since they start
// uninitialised.
int getpair(lua_State *L, PairGetter get)
{
	Body *b = luax_checkbody(L, 1);
	float x, y;
	(b->*get)(x, y);
	return pushpair(L, x, y);
}

// Takes one point or vector as two required numbers and returns two. The same code serves both
// directions, world to local and local to world, because only the member pointer differs.
int convert(lua_State *L, PointConverter f)
{
	Body *b = luax_checkbody(L, 1);
	float x = luax_checkfloat(L, 2);
	float y = luax_checkfloat(L, 3);
	float ox, oy;
	(b->*f)(x, y, ox, oy);
	return pushpair(L, ox, oy);
}

// The force and impulse forms: (x, y[, wake]) at the centre, or
// (x, y, px, py[, wake]) at a point.
template <typename Centre, typename AtPoint>
int applyvector(lua_State *L, const Centre &centre, const AtPoint &atPoint)
{
	Body *b = luax_checkbody(L, 1);
	float fx = luax_checkfloat(L, 2);
	float fy = luax_checkfloat(L, 3);
	// The count includes the body, so n is 3 for a bare (x, y).
	int n = lua_gettop(L);
	// With four values only the type of the last tells the forms apart. (body, 1, 2, true) is a
	// force at the centre with wake set, (body, 1, 2, 3) is half a point and raises the error, and
	// (body, 1, 2, 3, 4) acts at point (3, 4) with wake defaulting to true. An explicit nil in
	// fourth place also counts towards n and so raises the error.
	if (n < 4 || (n == 4 && lua_type(L, 4) == LUA_TBOOLEAN))
	{
		bool wake = luax_optboolean(L, 4, true);
		luax_catchexcept(L, [&]() { centre(b, fx, fy, wake); });
	}
	else if (n == 4)
		return luaL_error(L, "Wrong number of parameters.");
	else
	{
		// The point is read here and not in the lambda, so a bad argument raises its Lua error
		// before the wrapped call begins.
		float x = luax_checkfloat(L, 4);
		float y = luax_checkfloat(L, 5);
		bool wake = luax_optboolean(L, 6, true);
		luax_catchexcept(L, [&]() { atPoint(b, fx, fy, x, y, wake); });
	}
	return 0;
}

// Shared body of the setters that take one required number. The callable receives the checked body
// and the value, and runs inside luax_catchexcept; nothing is returned to the script.
template <typename F>
int setfloat(lua_State *L, const F &set)
{
	Body *b = luax_checkbody(L, 1);
	float v = luax_checkfloat(L, 2);
	luax_catchexcept(L, [&]() { set(b, v); });
	return 0;
}

} // anonymous

int w_Body_getX(lua_State *L)
{
	lua_pushnumber(L, luax_checkbody(L, 1)->getX());
	return 1;
}

int w_Body_getY(lua_State *L)
{
	lua_pushnumber(L, luax_checkbody(L, 1)->getY());
	return 1;
}

int w_Body_getAngle(lua_State *L)
{
	lua_pushnumber(L, luax_checkbody(L, 1)->getAngle());
	return 1;
}

int w_Body_getPosition(lua_State *L)
{
	float x, y;
	luax_checkbody(L, 1)->getPosition(x, y);
	return pushpair(L, x, y);
}

int w_Body_getLinearVelocity(lua_State *L)
{
	return getpair(L, &Body::getLinearVelocity);
}

int w_Body_getWorldCenter(lua_State *L)
{
	return getpair(L, &Body::getWorldCenter);
}

int w_Body_getLocalCenter(lua_State *L)
{
	return getpair(L, &Body::getLocalCenter);
}

int w_Body_getAngularVelocity(lua_State *L)
{
	lua_pushnumber(L, luax_checkbody(L, 1)->getAngularVelocity());
	return 1;
}

int w_Body_getMass(lua_State *L)
{
	lua_pushnumber(L, luax_checkbody(L, 1)->getMass());
	return 1;
}

int w_Body_getInertia(lua_State *L)
{
	lua_pushnumber(L, luax_checkbody(L, 1)->getInertia());
	return 1;
}

// Returns x, y, mass and inertia in the same order that setMassData reads them, so the four
// results can be passed straight back to it.
int w_Body_getMassData(lua_State *L)
{
	Body *b = luax_checkbody(L, 1);
	float x, y, m, i;
	b->getMassData(x, y, m, i);
	lua_pushnumber(L, x);
	lua_pushnumber(L, y);
	lua_pushnumber(L, m);
	lua_pushnumber(L, i);
	return 4;
}

int w_Body_getAngularDamping(lua_State *L)
{
	lua_pushnumber(L, luax_checkbody(L, 1)->getAngularDamping());
	return 1;
}

int w_Body_getLinearDamping(lua_State *L)
{
	lua_pushnumber(L, luax_checkbody(L, 1)->getLinearDamping());
	return 1;
}

int w_Body_getGravityScale(lua_State *L)
{
	lua_pushnumber(L, luax_checkbody(L, 1)->getGravityScale());
	return 1;
}

// getConstant is overloaded for both directions: given a type it fills in the name here, and given
// a name it fills in the type in setType.
int w_Body_getType(lua_State *L)
{
	Body *b = luax_checkbody(L, 1);
	const char *name = "";
	physics::Body::getConstant(b->getType(), name);
	lua_pushstring(L, name);
	return 1;
}

// The lambdas choose between the overloads of applyLinearImpulse by argument count. The bare
// method name could not be passed, because a template parameter cannot be deduced from an
// overloaded member.
int w_Body_applyLinearImpulse(lua_State *L)
{
	return applyvector(L,
		[](Body *b, float x, float y, bool wake) { b->applyLinearImpulse(x, y, wake); },
		[](Body *b, float x, float y, float px, float py, bool wake) { b->applyLinearImpulse(x, y, px, py, wake); });
}

int w_Body_applyForce(lua_State *L)
{
	return applyvector(L,
		[](Body *b, float x, float y, bool wake) { b->applyForce(x, y, wake); },
		[](Body *b, float x, float y, float px, float py, bool wake) { b->applyForce(x, y, px, py, wake); });
}

// There is no point form here, so the optional wake flag has a fixed place at position 3 and needs
// none of applyvector's counting.
int w_Body_applyAngularImpulse(lua_State *L)
{
	Body *b = luax_checkbody(L, 1);
	float v = luax_checkfloat(L, 2);
	bool wake = luax_optboolean(L, 3, true);
	luax_catchexcept(L, [&]() { b->applyAngularImpulse(v, wake); });
	return 0;
}

int w_Body_applyTorque(lua_State *L)
{
	Body *b = luax_checkbody(L, 1);
	float v = luax_checkfloat(L, 2);
	bool wake = luax_optboolean(L, 3, true);
	luax_catchexcept(L, [&]() { b->applyTorque(v, wake); });
	return 0;
}

int w_Body_setX(lua_State *L)
{
	return setfloat(L, [](Body *b, float v) { b->setX(v); });
}

int w_Body_setY(lua_State *L)
{
	return setfloat(L, [](Body *b, float v) { b->setY(v); });
}

int w_Body_setAngle(lua_State *L)
{
	return setfloat(L, [](Body *b, float v) { b->setAngle(v); });
}

int w_Body_setLinearVelocity(lua_State *L)
{
	Body *b = luax_checkbody(L, 1);
	float x = luax_checkfloat(L, 2);
	float y = luax_checkfloat(L, 3);
	luax_catchexcept(L, [&]() { b->setLinearVelocity(x, y); });
	return 0;
}

int w_Body_setAngularVelocity(lua_State *L)
{
	return setfloat(L, [](Body *b, float v) { b->setAngularVelocity(v); });
}

int w_Body_setPosition(lua_State *L)
{
	Body *b = luax_checkbody(L, 1);
	float x = luax_checkfloat(L, 2);
	float y = luax_checkfloat(L, 3);
	luax_catchexcept(L, [&]() { b->setPosition(x, y); });
	return 0;
}

int w_Body_resetMassData(lua_State *L)
{
	Body *b = luax_checkbody(L, 1);
	luax_catchexcept(L, [&]() { b->resetMassData(); });
	return 0;
}

// All four numbers are required, and they are all checked before the body is touched, so a bad
// argument cannot leave the mass data half set.
int w_Body_setMassData(lua_State *L)
{
	Body *b = luax_checkbody(L, 1);
	float x = luax_checkfloat(L, 2);
	float y = luax_checkfloat(L, 3);
	float m = luax_checkfloat(L, 4);
	float i = luax_checkfloat(L, 5);
	luax_catchexcept(L, [&]() { b->setMassData(x, y, m, i); });
	return 0;
}

int w_Body_setMass(lua_State *L)
{
	return setfloat(L, [](Body *b, float v) { b->setMass(v); });
}

int w_Body_setInertia(lua_State *L)
{
	return setfloat(L, [](Body *b, float v) { b->setInertia(v); });
}

int w_Body_setAngularDamping(lua_State *L)
{
	return setfloat(L, [](Body *b, float v) { b->setAngularDamping(v); });
}

int w_Body_setLinearDamping(lua_State *L)
{
	return setfloat(L, [](Body *b, float v) { b->setLinearDamping(v); });
}

int w_Body_setGravityScale(lua_State *L)
{
	return setfloat(L, [](Body *b, float v) { b->setGravityScale(v); });
}

// An unknown name raises an error before the world call, leaving the body as it was. The change
// itself needs luax_worldcall because Box2D destroys a body's contacts when its type changes, and
// that can call EndContact on the world.
int w_Body_setType(lua_State *L)
{
	Body *b = luax_checkbody(L, 1);
	const char *name = luaL_checkstring(L, 2);
	physics::Body::Type type;
	if (!physics::Body::getConstant(name, type))
		return luaL_error(L, "Invalid Body type: %s", name);
	return luax_worldcall(L, b->getWorld(), [&]() { b->setType(type); });
}

int w_Body_getWorldPoint(lua_State *L)
{
	return convert(L, &Body::getWorldPoint);
}

int w_Body_getWorldVector(lua_State *L)
{
	return convert(L, &Body::getWorldVector);
}

int w_Body_getLocalPoint(lua_State *L)
{
	return convert(L, &Body::getLocalPoint);
}

int w_Body_getLocalVector(lua_State *L)
{
	return convert(L, &Body::getLocalVector);
}

int w_Body_getLinearVelocityFromWorldPoint(lua_State *L)
{
	return convert(L, &Body::getLinearVelocityFromWorldPoint);
}

int w_Body_getLinearVelocityFromLocalPoint(lua_State *L)
{
	return convert(L, &Body::getLinearVelocityFromLocalPoint);
}

// Uses the Lua stack as a queue: each round takes the pair at the bottom and pushes its converted
// pair on top. From (1, 2, 3, 4) the first round leaves 3, 4, X1, Y1 and the second X1, Y1, X2,
// Y2. Two values leave before two arrive, so the stack never grows past its starting height and
// needs no lua_checkstack.
int w_Body_getWorldPoints(lua_State *L)
{
	Body *b = luax_checkbody(L, 1);
	// Removed before the count is taken, so that n covers the coordinates alone and the first pair
	// sits at positions 1 and 2.
	lua_remove(L, 1);
	luax_assert_argc(L, 2);
	int n = lua_gettop(L);
	// Integer division drops an odd value: five numbers make two pairs. The fifth ends up below
	// the four results, and Lua discards whatever lies under the returned count.
	int pairs = n / 2;
	for (int i = 0; i < pairs; i++)
	{
		float x = (float) lua_tonumber(L, 1);
		float y = (float) lua_tonumber(L, 2);
		// Removing position 1 shifts the rest down, so the second call removes y.
		lua_remove(L, 1);
		lua_remove(L, 1);
		float ox, oy;
		b->getWorldPoint(x, y, ox, oy);
		lua_pushnumber(L, ox);
		lua_pushnumber(L, oy);
	}
	// An unpaired last number yields nothing.
	return pairs * 2;
}

int w_Body_isBullet(lua_State *L)
{
	luax_pushboolean(L, luax_checkbody(L, 1)->isBullet());
	return 1;
}

int w_Body_setBullet(lua_State *L)
{
	luax_checkbody(L, 1)->setBullet(luax_toboolean(L, 2));
	return 0;
}

int w_Body_isActive(lua_State *L)
{
	luax_pushboolean(L, luax_checkbody(L, 1)->isActive());
	return 1;
}

int w_Body_isAwake(lua_State *L)
{
	luax_pushboolean(L, luax_checkbody(L, 1)->isAwake());
	return 1;
}

int w_Body_setSleepingAllowed(lua_State *L)
{
	luax_checkbody(L, 1)->setSleepingAllowed(luax_toboolean(L, 2));
	return 0;
}

int w_Body_isSleepingAllowed(lua_State *L)
{
	luax_pushboolean(L, luax_checkbody(L, 1)->isSleepingAllowed());
	return 1;
}

// Deactivating a body in Box2D destroys its contacts, which can reach EndContact, so this goes
// through the world call, unlike setAwake below.
int w_Body_setActive(lua_State *L)
{
	Body *b = luax_checkbody(L, 1);
	bool active = luax_toboolean(L, 2);
	return luax_worldcall(L, b->getWorld(), [&]() { b->setActive(active); });
}

int w_Body_setAwake(lua_State *L)
{
	luax_checkbody(L, 1)->setAwake(luax_toboolean(L, 2));
	return 0;
}

int w_Body_setFixedRotation(lua_State *L)
{
	Body *b = luax_checkbody(L, 1);
	bool fixed = luax_toboolean(L, 2);
	luax_catchexcept(L, [&]() { b->setFixedRotation(fixed); });
	return 0;
}

int w_Body_isFixedRotation(lua_State *L)
{
	luax_pushboolean(L, luax_checkbody(L, 1)->isFixedRotation());
	return 1;
}

int w_Body_getWorld(lua_State *L)
{
	luax_pushtype(L, TYPE_WORLD, luax_checkbody(L, 1)->getWorld());
	return 1;
}

// Builds an array starting at 1, in the order of Box2D's own list; a body without fixtures gives
// an empty table. Box2D holds only its b2Fixture pointers, so Memoizer is asked for the wrapper of
// each one, and a missing wrapper raises an error instead of leaving a hole in the array.
int w_Body_getFixtureList(lua_State *L)
{
	Body *b = luax_checkbody(L, 1);
	lua_newtable(L);
	int i = 1;
	for (b2Fixture *f = b->getBox2DBody()->GetFixtureList(); f != nullptr; f = f->GetNext())
	{
		Fixture *fixture = (Fixture *) Memoizer::find(f);
		if (fixture == nullptr)
			return luaL_error(L, "A fixture has escaped Memoizer!");
		luax_pushtype(L, TYPE_FIXTURE, fixture);
		// The table lies just below the pushed fixture, hence -2. lua_rawseti pops the value, so
		// the table is on top again for the next round.
		lua_rawseti(L, -2, i++);
	}
	return 1;
}

// Walks the body's joint edges, not the joints themselves. Box2D gives a joint one edge for each
// of its two bodies, so the same joint is listed by both.
int w_Body_getJointList(lua_State *L)
{
	Body *b = luax_checkbody(L, 1);
	lua_newtable(L);
	int i = 1;
	for (b2JointEdge *e = b->getBox2DBody()->GetJointList(); e != nullptr; e = e->next)
	{
		Joint *joint = (Joint *) Memoizer::find(e->joint);
		if (joint == nullptr)
			return luaL_error(L, "A joint has escaped Memoizer!");
		luax_pushjoint(L, joint);
		lua_rawseti(L, -2, i++);
	}
	return 1;
}

// Box2D creates a contact once the bounding boxes of two fixtures overlap, so the list can hold
// contacts whose shapes do not touch.
int w_Body_getContactList(lua_State *L)
{
	Body *b = luax_checkbody(L, 1);
	lua_newtable(L);
	int i = 1;
	for (b2ContactEdge *e = b->getBox2DBody()->GetContactList(); e != nullptr; e = e->next)
	{
		Contact *c = Contact::get(e->contact);
		luax_pushnew(L, TYPE_CONTACT, c);
		lua_rawseti(L, -2, i++);
	}
	return 1;
}

// Destroying a body in Box2D takes its joints, fixtures and contacts with it, which can call
// SayGoodbye and EndContact on the world. That is why it runs as a world call.
int w_Body_destroy(lua_State *L)
{
	Body *b = luax_checkbody(L, 1);
	return luax_worldcall(L, b->getWorld(), [&]() { b->destroy(); });
}

// Checks the type alone instead of calling luax_checkbody, so the state of the body comes from
// isValid and reaches the script as a boolean.
int w_Body_isDestroyed(lua_State *L)
{
	Body *b = luax_checktype<Body>(L, 1, TYPE_BODY);
	luax_pushboolean(L, !b->isValid());
	return 1;
}

int w_Body_setUserData(lua_State *L)
{
	Body *b = luax_checkbody(L, 1);
	// With the body gone, exactly one value must remain, and it is on top of the stack when the
	// Reference is made. Nothing here keeps the new Reference, so the body is left holding it.
	lua_remove(L, 1);
	luax_assert_argc(L, 1, 1);
	b->setUserData(new Reference(L));
	return 0;
}

// A body with no stored reference gives nil, so the script gets one result in either case.
int w_Body_getUserData(lua_State *L)
{
	Body *b = luax_checkbody(L, 1);
	Reference *ref = b->getUserData();
	if (ref != nullptr)
		ref->push(L);
	else
		lua_pushnil(L);
	return 1;
}

// Maps the names scripts use to the functions above. A new binding stays out of reach until it is
// listed here, and the null pair must stay last because it marks the end.
static const luaL_Reg w_Body_functions[] =
{
	{ "getX", w_Body_getX },
	{ "getY", w_Body_getY },
	{ "getAngle", w_Body_getAngle },
	{ "getPosition", w_Body_getPosition },
	{ "getLinearVelocity", w_Body_getLinearVelocity },
	{ "getWorldCenter", w_Body_getWorldCenter },
	{ "getLocalCenter", w_Body_getLocalCenter },
	{ "getAngularVelocity", w_Body_getAngularVelocity },
	{ "getMass", w_Body_getMass },
	{ "getInertia", w_Body_getInertia },
	{ "getMassData", w_Body_getMassData },
	{ "getAngularDamping", w_Body_getAngularDamping },
	{ "getLinearDamping", w_Body_getLinearDamping },
	{ "getGravityScale", w_Body_getGravityScale },
	{ "getType", w_Body_getType },
	{ "applyLinearImpulse", w_Body_applyLinearImpulse },
	{ "applyAngularImpulse", w_Body_applyAngularImpulse },
	{ "applyForce", w_Body_applyForce },
	{ "applyTorque", w_Body_applyTorque },
	{ "setX", w_Body_setX },
	{ "setY", w_Body_setY },
	{ "setLinearVelocity", w_Body_setLinearVelocity },
	{ "setAngle", w_Body_setAngle },
	{ "setAngularVelocity", w_Body_setAngularVelocity },
	{ "setPosition", w_Body_setPosition },
	{ "resetMassData", w_Body_resetMassData },
	{ "setMassData", w_Body_setMassData },
	{ "setMass", w_Body_setMass },
	{ "setInertia", w_Body_setInertia },
	{ "setAngularDamping", w_Body_setAngularDamping },
	{ "setLinearDamping", w_Body_setLinearDamping },
	{ "setGravityScale", w_Body_setGravityScale },
	{ "setType", w_Body_setType },
	{ "getWorldPoint", w_Body_getWorldPoint },
	{ "getWorldVector", w_Body_getWorldVector },
	{ "getLocalPoint", w_Body_getLocalPoint },
	{ "getLocalVector", w_Body_getLocalVector },
	{ "getLinearVelocityFromWorldPoint", w_Body_getLinearVelocityFromWorldPoint },
	{ "getLinearVelocityFromLocalPoint", w_Body_getLinearVelocityFromLocalPoint },
	{ "getWorldPoints", w_Body_getWorldPoints },
	{ "isBullet", w_Body_isBullet },
	{ "setBullet", w_Body_setBullet },
	{ "isActive", w_Body_isActive },
	{ "isAwake", w_Body_isAwake },
	{ "setSleepingAllowed", w_Body_setSleepingAllowed },
	{ "isSleepingAllowed", w_Body_isSleepingAllowed },
	{ "setActive", w_Body_setActive },
	{ "setAwake", w_Body_setAwake },
	{ "setFixedRotation", w_Body_setFixedRotation },
	{ "isFixedRotation", w_Body_isFixedRotation },
	{ "getWorld", w_Body_getWorld },
	{ "getFixtureList", w_Body_getFixtureList },
	{ "getJointList", w_Body_getJointList },
	{ "getContactList", w_Body_getContactList },
	{ "destroy", w_Body_destroy },
	{ "isDestroyed", w_Body_isDestroyed },
	{ "setUserData", w_Body_setUserData },
	{ "getUserData", w_Body_getUserData },
	{ nullptr, nullptr }
};

// The final nullptr ends the variable list of function tables; Body passes just one.
int luaopen_body(lua_State *L)
{
	return luax_register_type(L, TYPE_BODY, "Body", w_Body_functions, nullptr);
}

} // box2d
} // physics
} // dido
