/*
 * Builds the physics module for Lua: factories that turn script arguments into worlds, bodies,
 * fixtures, shapes and joints, plus a distance query between two fixtures and the meter setting.
 * The factories read their arguments first, construct inside luax_catchexcept and push the result
 * last. Joints are made directly with new, the other objects through the module that instance()
 * looks up, so luaopen_dido_physics has to have set that module up. luax_raisecallbackerror is the
 * last step of luax_worldcall, which world methods use to report errors from script callbacks.
 */
#include "wrap_Physics.h"
#include "wrap_Joint.h"
#include "modules/physics/Physics.h"
#include "common/Reference.h"

#include <vector>

namespace dido
{
namespace physics
{
namespace box2d
{

// A stored value takes precedence over a text message. With neither, the 0 returned doubles as the
// count of results of the Lua method that called luax_worldcall. lua_error does not return, so
// each branch empties what it raises beforehand.
int luax_raisecallbackerror(lua_State *L, CallbackError &error)
{
	if (error.value != nullptr)
	{
		// Pushed while the holder still exists; the delete has to come after this and before
		// lua_error.
		error.value->push(L);
		delete error.value;
		error.value = nullptr;
		return lua_error(L);
	}
	if (!error.message.empty())
	{
		// Lua makes its own copy of the string, so clearing the message next does not affect the
		// error.
		lua_pushstring(L, error.message.c_str());
		error.message.clear();
		return lua_error(L);
	}
	return 0;
}

void luax_pushshape(lua_State *L, Shape *shape)
{
	// Kinds the switch does not list keep this base type, so the script still gets a usable Shape.
	Type type = TYPE_SHAPE;
	switch (shape->getType())
	{
	case physics::Shape::SHAPE_CIRCLE:
		type = TYPE_CIRCLE_SHAPE;
		break;
	case physics::Shape::SHAPE_POLYGON:
		type = TYPE_POLYGON_SHAPE;
		break;
	case physics::Shape::SHAPE_EDGE:
		type = TYPE_EDGE_SHAPE;
		break;
	case physics::Shape::SHAPE_CHAIN:
		type = TYPE_CHAIN_SHAPE;
		break;
	default:
		break;
	}
	luax_pushtype(L, type, shape);
}

namespace
{

Physics *instance()
{
	return Module::getInstance<Physics>(Module::MODULE_PHYSICS);
}

// Vertex numbers from a table at idx or from the arguments idx..top.
std::vector<b2Vec2> checkvertices(lua_State *L, int idx, bool strict)
{
	std::vector<b2Vec2> points;
	// idx has to be positive: the reads below push values, which would change what a negative
	// index refers to.
	bool table = lua_istable(L, idx);
	// Separate arguments are counted from idx to the top. newChainShape(false, 0, 0, 10, 0) has
	// idx 2 and top 5, so n is 4 and two points result. With nothing at idx, n is 0 and the list
	// is empty.
	int n = table ? (int) luax_objlen(L, idx) : lua_gettop(L) - idx + 1;
	if (table && !strict)
	{
		// Values that are not numbers read as 0, so nothing below stops at a
		// hole: the list ends at the first one. The length is only a border,
		// and one of a few spread-out keys can be in the hundreds of millions.
		for (int i = 1; i <= n; i++)
		{
			lua_rawgeti(L, idx, i);
			bool hole = lua_isnil(L, -1);
			lua_pop(L, 1);
			if (hole)
			{
				// For {0, 0, 10, 0, nil, 5} with a length of 6, the hole is at i = 5, so n becomes
				// 4 and the last 5 is ignored.
				n = i - 1;
				break;
			}
		}
	}
	// Tested after the cut at a hole, so a hole in the middle of a pair raises this error too. An
	// even n also keeps the read of i + 2 within the list.
	if (n % 2 != 0)
		luaL_error(L, "Number of vertex components must be a multiple of two.");
	points.reserve(luax_reservelen((size_t) n / 2));
	for (int i = 0; i < n; i += 2)
	{
		float x, y;
		if (table)
		{
			// Raw reads bypass metamethods. With both values pushed, x is at -2 and y at -1;
			// popping the two keeps the stack level however long the list is.
			lua_rawgeti(L, idx, i + 1);
			lua_rawgeti(L, idx, i + 2);
			// In strict mode a value that is neither a number nor a numeric string raises an error
			// instead of becoming 0.
			x = (float) (strict ? luaL_checknumber(L, -2) : lua_tonumber(L, -2));
			y = (float) (strict ? luaL_checknumber(L, -1) : lua_tonumber(L, -1));
			lua_pop(L, 2);
		}
		else
		{
			// Separate arguments are checked whether strict is set or not.
			x = luax_checkfloat(L, idx + i);
			y = luax_checkfloat(L, idx + i + 1);
		}
		points.push_back(b2Vec2(x, y));
	}
	return points;
}

} // anonymous

// All three arguments are optional: no gravity, and sleeping allowed.
int w_newWorld(lua_State *L)
{
	float gx = luax_optfloat(L, 1, 0.0f);
	float gy = luax_optfloat(L, 2, 0.0f);
	bool sleep = luax_optboolean(L, 3, true);
	World *world = nullptr;
	World::prepareCalls(L);
	luax_catchexcept(L, [&]() { world = instance()->newWorld(gx, gy, sleep); });
	luax_pushnew(L, TYPE_WORLD, world);
	return 1;
}

int w_newBody(lua_State *L)
{
	World *world = luax_checkworld(L, 1);
	float x = luax_optfloat(L, 2, 0.0f);
	float y = luax_optfloat(L, 3, 0.0f);
	physics::Body::Type type = physics::Body::BODY_STATIC;
	// Absent or nil leaves the body static. lua_isstring also accepts numbers, so a number is
	// looked up by its text and named in the error if it matches no type.
	if (!lua_isnoneornil(L, 4) && lua_isstring(L, 4))
	{
		const char *name = lua_tostring(L, 4);
		if (!physics::Body::getConstant(name, type))
			return luaL_error(L, "Invalid Body type: %s", name);
	}
	Body *body = nullptr;
	luax_catchexcept(L, [&]() { body = instance()->newBody(world, x, y, type); });
	luax_pushnew(L, TYPE_BODY, body);
	return 1;
}

// Body and shape are both checked for validity before anything is made; density defaults to 1.
int w_newFixture(lua_State *L)
{
	Body *body = luax_checkbody(L, 1);
	Shape *shape = luax_checkshape(L, 2);
	float density = luax_optfloat(L, 3, 1.0f);
	Fixture *fixture = nullptr;
	luax_catchexcept(L, [&]() { fixture = instance()->newFixture(body, shape, density); });
	luax_pushnew(L, TYPE_FIXTURE, fixture);
	return 1;
}

// The argument count alone picks the form: radius only, or centre and radius. A trailing nil
// counts as an argument, so (r, nil) is a count of 2 and is rejected.
int w_newCircleShape(lua_State *L)
{
	int top = lua_gettop(L);
	CircleShape *shape = nullptr;
	if (top == 1)
	{
		float r = luax_checkfloat(L, 1);
		luax_catchexcept(L, [&]() { shape = instance()->newCircleShape(r); });
	}
	else if (top == 3)
	{
		float x = luax_checkfloat(L, 1);
		float y = luax_checkfloat(L, 2);
		float r = luax_checkfloat(L, 3);
		luax_catchexcept(L, [&]() { shape = instance()->newCircleShape(x, y, r); });
	}
	else
		return luaL_error(L, "Incorrect number of parameters");
	luax_pushnew(L, TYPE_CIRCLE_SHAPE, shape);
	return 1;
}

int w_newRectangleShape(lua_State *L)
{
	int top = lua_gettop(L);
	PolygonShape *shape = nullptr;
	if (top == 2)
	{
		float w = luax_checkfloat(L, 1);
		float h = luax_checkfloat(L, 2);
		luax_catchexcept(L, [&]() { shape = instance()->newRectangleShape(w, h); });
	}
	else if (top == 4 || top == 5)
	{
		// Here the position comes first and the size moves to arguments 3 and 4, unlike the
		// two-argument form. The angle is 0 when only four are given.
		float x = luax_checkfloat(L, 1);
		float y = luax_checkfloat(L, 2);
		float w = luax_checkfloat(L, 3);
		float h = luax_checkfloat(L, 4);
		float angle = luax_optfloat(L, 5, 0.0f);
		luax_catchexcept(L, [&]() { shape = instance()->newRectangleShape(x, y, w, h, angle); });
	}
	else
		return luaL_error(L, "Incorrect number of parameters");
	luax_pushnew(L, TYPE_POLYGON_SHAPE, shape);
	return 1;
}

int w_newEdgeShape(lua_State *L)
{
	float x1 = luax_checkfloat(L, 1);
	float y1 = luax_checkfloat(L, 2);
	float x2 = luax_checkfloat(L, 3);
	float y2 = luax_checkfloat(L, 4);
	EdgeShape *shape = nullptr;
	luax_catchexcept(L, [&]() { shape = instance()->newEdgeShape(x1, y1, x2, y2); });
	luax_pushnew(L, TYPE_EDGE_SHAPE, shape);
	return 1;
}

int w_newPolygonShape(lua_State *L)
{
	// Strict: a hole or a non-number in the table is an error here, not the end of the list.
	std::vector<b2Vec2> points = checkvertices(L, 1, true);
	int v = (int) points.size();
	if (v < 3)
		return luaL_error(L, "Expected a minimum of 3 vertices, got %d.", v);
	// Box2D polygons keep their vertices in arrays of b2_maxPolygonVertices, so a longer list must
	// not get through. The limit is inclusive.
	if (v > b2_maxPolygonVertices)
		return luaL_error(L, "Expected a maximum of %d vertices, got %d.", b2_maxPolygonVertices, v);
	PolygonShape *shape = nullptr;
	luax_catchexcept(L, [&]() { shape = instance()->newPolygonShape(points); });
	luax_pushnew(L, TYPE_POLYGON_SHAPE, shape);
	return 1;
}

int w_newChainShape(lua_State *L)
{
	bool loop = luax_toboolean(L, 1);
	// The loop flag is argument 1, so vertices start at 2. Not strict: a table is read up to its
	// first hole, and no vertex count is enforced here.
	std::vector<b2Vec2> points = checkvertices(L, 2, false);
	ChainShape *shape = nullptr;
	luax_catchexcept(L, [&]() { shape = instance()->newChainShape(loop, points); });
	luax_pushnew(L, TYPE_CHAIN_SHAPE, shape);
	return 1;
}

namespace
{

// Pushes a new joint as its kind and drops the creator's reference.
int pushnew(lua_State *L, Joint *joint)
{
	// Pushing comes before the release, so the joint is still held while its kind is looked up.
	luax_pushjoint(L, joint);
	joint->release();
	return 1;
}

} // anonymous

// Both anchors are required in this form; only the collide flag may be left out.
int w_newDistanceJoint(lua_State *L)
{
	Body *b1 = luax_checkbody(L, 1);
	Body *b2 = luax_checkbody(L, 2);
	float x1 = luax_checkfloat(L, 3), y1 = luax_checkfloat(L, 4);
	float x2 = luax_checkfloat(L, 5), y2 = luax_checkfloat(L, 6);
	bool collide = luax_optboolean(L, 7, false);
	Joint *j = nullptr;
	luax_catchexcept(L, [&]() { j = new DistanceJoint(b1, b2, x1, y1, x2, y2, collide); });
	return pushnew(L, j);
}

int w_newMouseJoint(lua_State *L)
{
	Body *body = luax_checkbody(L, 1);
	float x = luax_checkfloat(L, 2), y = luax_checkfloat(L, 3);
	Joint *j = nullptr;
	luax_catchexcept(L, [&]() { j = new MouseJoint(body, x, y); });
	return pushnew(L, j);
}

// The forms with one anchor point (given for both bodies) below a count of
// arguments, and with two at or above it.
struct Anchors
{
	float xA, yA, xB, yB;
	// Index of the first argument after the anchors: 5 with one anchor, 7 with two.
	int next;
};

// The threshold is the smallest argument count that means two anchors, so it depends on how many
// required arguments follow them. Callers read the rest relative to next, never at fixed
// positions.
Anchors checkanchors(lua_State *L, int threshold)
{
	Anchors a;
	a.xA = luax_checkfloat(L, 3);
	a.yA = luax_checkfloat(L, 4);
	if (lua_gettop(L) < threshold)
	{
		a.xB = a.xA;
		a.yB = a.yA;
		a.next = 5;
	}
	else
	{
		a.xB = luax_checkfloat(L, 5);
		a.yB = luax_checkfloat(L, 6);
		a.next = 7;
	}
	return a;
}

// Revolute and weld joints take the same arguments: two bodies, one anchor or
// two, collideConnected and a reference angle.
template <typename J>
int newAngledJoint(lua_State *L)
{
	Body *b1 = luax_checkbody(L, 1);
	Body *b2 = luax_checkbody(L, 2);
	// Two bodies and two anchors make 6. (b1, b2, x, y, true) has 5 arguments, so one anchor
	// serves both bodies and the flag is read at 5.
	Anchors a = checkanchors(L, 6);
	bool collide = luax_optboolean(L, a.next, false);
	// With one anchor there are at most 5 arguments and this reads index 6, so the angle is then
	// 0. Giving a reference angle takes the two-anchor form, where it is argument 8.
	float angle = luax_optfloat(L, a.next + 1, 0.0f);
	Joint *j = nullptr;
	luax_catchexcept(L, [&]() { j = new J(b1, b2, a.xA, a.yA, a.xB, a.yB, collide, angle); });
	return pushnew(L, j);
}

int w_newRevoluteJoint(lua_State *L)
{
	return newAngledJoint<RevoluteJoint>(L);
}

int w_newPrismaticJoint(lua_State *L)
{
	Body *b1 = luax_checkbody(L, 1);
	Body *b2 = luax_checkbody(L, 2);
	// The required axis adds two to the threshold. (b1, b2, x, y, 1, 0, true) has 7 arguments: one
	// anchor, axis at 5 and 6, flag at 7. With two anchors the axis is at 7 and 8, the flag at 9
	// and the angle at 10.
	Anchors a = checkanchors(L, 8);
	float ax = luax_checkfloat(L, a.next), ay = luax_checkfloat(L, a.next + 1);
	bool collide = luax_optboolean(L, a.next + 2, false);
	float angle = luax_optfloat(L, a.next + 3, 0.0f);
	Joint *j = nullptr;
	luax_catchexcept(L, [&]() { j = new PrismaticJoint(b1, b2, a.xA, a.yA, a.xB, a.yB, ax, ay, collide, angle); });
	return pushnew(L, j);
}

int w_newPulleyJoint(lua_State *L)
{
	Body *b1 = luax_checkbody(L, 1);
	Body *b2 = luax_checkbody(L, 2);
	b2Vec2 g1(luax_checkfloat(L, 3), luax_checkfloat(L, 4));
	b2Vec2 g2(luax_checkfloat(L, 5), luax_checkfloat(L, 6));
	b2Vec2 a1(luax_checkfloat(L, 7), luax_checkfloat(L, 8));
	b2Vec2 a2(luax_checkfloat(L, 9), luax_checkfloat(L, 10));
	float ratio = luax_optfloat(L, 11, 1.0f);
	// Defaults to true, while the other joints that read this flag here default to false.
	bool collide = luax_optboolean(L, 12, true);
	Joint *j = nullptr;
	luax_catchexcept(L, [&]() { j = new PulleyJoint(b1, b2, g1, g2, a1, a2, ratio, collide); });
	return pushnew(L, j);
}

// Joins two existing joints instead of two bodies, so those have to be created first.
int w_newGearJoint(lua_State *L)
{
	Joint *j1 = luax_checkjoint(L, 1);
	Joint *j2 = luax_checkjoint(L, 2);
	float ratio = luax_optfloat(L, 3, 1.0f);
	bool collide = luax_optboolean(L, 4, false);
	Joint *j = nullptr;
	luax_catchexcept(L, [&]() { j = new GearJoint(j1, j2, ratio, collide); });
	return pushnew(L, j);
}

int w_newFrictionJoint(lua_State *L)
{
	Body *b1 = luax_checkbody(L, 1);
	Body *b2 = luax_checkbody(L, 2);
	// Nothing required follows the anchors, so 6 arguments already mean two of them; the flag is
	// then argument 7, otherwise 5.
	Anchors a = checkanchors(L, 6);
	bool collide = luax_optboolean(L, a.next, false);
	Joint *j = nullptr;
	luax_catchexcept(L, [&]() { j = new FrictionJoint(b1, b2, a.xA, a.yA, a.xB, a.yB, collide); });
	return pushnew(L, j);
}

int w_newWeldJoint(lua_State *L)
{
	return newAngledJoint<WeldJoint>(L);
}

int w_newWheelJoint(lua_State *L)
{
	Body *b1 = luax_checkbody(L, 1);
	Body *b2 = luax_checkbody(L, 2);
	// As for prismatic joints, the axis is required, so two anchors need at least 8 arguments.
	Anchors a = checkanchors(L, 8);
	float ax = luax_checkfloat(L, a.next), ay = luax_checkfloat(L, a.next + 1);
	bool collide = luax_optboolean(L, a.next + 2, false);
	Joint *j = nullptr;
	luax_catchexcept(L, [&]() { j = new WheelJoint(b1, b2, a.xA, a.yA, a.xB, a.yB, ax, ay, collide); });
	return pushnew(L, j);
}

int w_newRopeJoint(lua_State *L)
{
	Body *b1 = luax_checkbody(L, 1);
	Body *b2 = luax_checkbody(L, 2);
	float x1 = luax_checkfloat(L, 3), y1 = luax_checkfloat(L, 4);
	float x2 = luax_checkfloat(L, 5), y2 = luax_checkfloat(L, 6);
	// Required, unlike the collide flag after it: there is no default length.
	float maxLength = luax_checkfloat(L, 7);
	bool collide = luax_optboolean(L, 8, false);
	Joint *j = nullptr;
	luax_catchexcept(L, [&]() { j = new RopeJoint(b1, b2, x1, y1, x2, y2, maxLength, collide); });
	return pushnew(L, j);
}

int w_newMotorJoint(lua_State *L)
{
	Body *b1 = luax_checkbody(L, 1);
	Body *b2 = luax_checkbody(L, 2);
	Joint *j = nullptr;
	// Without a factor the constructor's own defaults apply, and argument 4 is not looked at.
	if (lua_isnoneornil(L, 3))
		luax_catchexcept(L, [&]() { j = new MotorJoint(b1, b2); });
	else
	{
		float factor = luax_checkfloat(L, 3);
		bool collide = luax_optboolean(L, 4, false);
		luax_catchexcept(L, [&]() { j = new MotorJoint(b1, b2, factor, collide); });
	}
	return pushnew(L, j);
}

// Returns the distance, then the nearest point on the first fixture and the one on the second.
int w_getDistance(lua_State *L)
{
	Fixture *a = luax_checkfixture(L, 1);
	Fixture *b = luax_checkfixture(L, 2);
	b2DistanceOutput out;
	luax_catchexcept(L, [&]() {
		b2DistanceInput input;
		// Index 0 selects the first child. For a chain shape that is its first edge, so the rest
		// of the chain is not measured.
		input.proxyA.Set(a->getBox2DFixture()->GetShape(), 0);
		input.proxyB.Set(b->getBox2DFixture()->GetShape(), 0);
		input.transformA = a->getBox2DFixture()->GetBody()->GetTransform();
		input.transformB = b->getBox2DFixture()->GetBody()->GetTransform();
		// Measures between surfaces, not cores: circles of radius 1 with centres 5 apart give 3.
		// Overlapping shapes give 0.
		input.useRadii = true;
		b2SimplexCache cache;
		// b2Distance reads the cache as a starting guess, so a fresh one has to be marked empty.
		cache.count = 0;
		b2Distance(&out, &cache, &input);
	});
	// Box2D worked in its own units; all five results are converted back to the script's scale.
	lua_pushnumber(L, Physics::scaleUp(out.distance));
	lua_pushnumber(L, Physics::scaleUp(out.pointA.x));
	lua_pushnumber(L, Physics::scaleUp(out.pointA.y));
	lua_pushnumber(L, Physics::scaleUp(out.pointB.x));
	lua_pushnumber(L, Physics::scaleUp(out.pointB.y));
	return 5;
}

int w_getMeter(lua_State *L)
{
	lua_pushinteger(L, Physics::getMeter());
	return 1;
}

// The scale is static on Physics, so it is not a setting of one world. setMeter may throw, hence
// the wrapper.
int w_setMeter(lua_State *L)
{
	int meter = luax_checkint(L, 1);
	luax_catchexcept(L, [&]() { Physics::setMeter(meter); });
	return 0;
}

// Function names as scripts see them; the null pair ends the list.
static const luaL_Reg functions[] =
{
	{ "newWorld", w_newWorld },
	{ "newBody", w_newBody },
	{ "newFixture", w_newFixture },
	{ "newCircleShape", w_newCircleShape },
	{ "newRectangleShape", w_newRectangleShape },
	{ "newEdgeShape", w_newEdgeShape },
	{ "newPolygonShape", w_newPolygonShape },
	{ "newChainShape", w_newChainShape },
	{ "newDistanceJoint", w_newDistanceJoint },
	{ "newMouseJoint", w_newMouseJoint },
	{ "newRevoluteJoint", w_newRevoluteJoint },
	{ "newPrismaticJoint", w_newPrismaticJoint },
	{ "newPulleyJoint", w_newPulleyJoint },
	{ "newGearJoint", w_newGearJoint },
	{ "newFrictionJoint", w_newFrictionJoint },
	{ "newWeldJoint", w_newWeldJoint },
	{ "newWheelJoint", w_newWheelJoint },
	{ "newRopeJoint", w_newRopeJoint },
	{ "newMotorJoint", w_newMotorJoint },
	{ "getDistance", w_getDistance },
	{ "getMeter", w_getMeter },
	{ "setMeter", w_setMeter },
	{ nullptr, nullptr }
};

// One opener for each Lua type that the functions above can return or scripts can receive; the
// null entry ends the list.
static const lua_CFunction types[] =
{
	luaopen_world,
	luaopen_contact,
	luaopen_body,
	luaopen_fixture,
	luaopen_shape,
	luaopen_circleshape,
	luaopen_polygonshape,
	luaopen_edgeshape,
	luaopen_chainshape,
	luaopen_joint,
	luaopen_mousejoint,
	luaopen_distancejoint,
	luaopen_prismaticjoint,
	luaopen_revolutejoint,
	luaopen_pulleyjoint,
	luaopen_gearjoint,
	luaopen_frictionjoint,
	luaopen_weldjoint,
	luaopen_wheeljoint,
	luaopen_ropejoint,
	luaopen_motorjoint,
	nullptr
};

} // box2d
} // physics
} // dido

using namespace dido;

// The symbol name matters: require("dido.physics") makes Lua look for luaopen_ followed by the
// module name with dots turned into underscores.
DIDO_EXPORT int luaopen_dido_physics(lua_State *L)
{
	Module *instance = luax_instantiate(L, Module::MODULE_PHYSICS, physics::createPhysics);

	WrappedModule w;
	w.module = instance;
	w.name = "physics";
	w.type = TYPE_PHYSICS_MODULE;
	w.functions = physics::box2d::functions;
	w.types = physics::box2d::types;
	return luax_register_module(L, w);
}
