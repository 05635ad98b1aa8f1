/*
 * Runs a b2World for Lua: steps it, answers queries and ray casts, carries Box2D's callbacks into
 * scripts, and puts off destruction asked for while the world is locked. A Scope around a step or
 * query names the CallbackError that failures go to. Callbacks run through callProtected, which
 * records the first failure there and skips the scripts that would follow. When the outermost
 * Scope closes, the queued bodies, fixtures, joints and sensor changes are worked off, and a
 * put-off destruction of the world itself is carried out.
 */
#include "World.h"
#include "Physics.h"
#include "Body.h"
#include "Fixture.h"
#include "Contact.h"
#include "Joint.h"
#include "common/Memoizer.h"
#include "common/Reference.h"
#include "common/Exception.h"
#include "common/runtime.h"

#include <algorithm>

namespace dido
{
namespace physics
{
namespace box2d
{

CallbackError::~CallbackError()
{
	// Null unless a Lua error was stored; failures raised in C++ are kept as text in message.
	delete value;
}

// Scopes nest: previous keeps the outer error target and the destructor puts it back, so a query
// made inside a callback reports to its own caller.
World::Scope::Scope(World *w, lua_State *L, CallbackError &error)
	: world(w)
	, previous(w->error)
{
	// Only the outermost caller steps the world: a coroutine that a callback
	// resumes may end and be collected while the step still runs scripts.
	if (L != nullptr && w->scopeDepth == 0)
		w->setCallbacksL(L);
	// Only the address is kept, so the CallbackError has to outlive the scope.
	w->error = &error;
	w->scopeDepth++;
}

World::Scope::~Scope()
{
	World *w = world.get();
	// The depth is lowered further down, so 1 means the outermost scope. A world already destroyed
	// is let in as well, so that its queued references are released; isValid is tested first
	// because w->world may be null.
	if (w->scopeDepth == 1 && w->callbackDepth == 0 && (!w->isValid() || !w->world->IsLocked()))
	{
		// A destructor must not throw. The error target is still this scope's at this point, so a
		// failure in the deferred work reaches the same caller.
		try
		{
			w->processDeferred();
		}
		catch (const std::exception &e)
		{
			w->fail(e.what());
		}
	}
	w->scopeDepth--;
	w->error = previous;
}

World::World(b2Vec2 gravity, bool sleep)
	: world(nullptr)
	, groundBody(nullptr)
	, destroyPending(false)
	, callbackDepth(0)
	, scopeDepth(0)
	, stepping(false)
	, error(nullptr)
{
	b2Vec2 g = Physics::scaleDown(gravity);
	// Tested before the allocation: a constructor that throws gets no destructor call, and the
	// b2World would leak.
	didoAssert(isFinite(g), "gravity.IsValid()");
	world = new b2World(g);
	world->SetAllowSleeping(sleep);
	world->SetContactListener(this);
	world->SetContactFilter(this);
	world->SetDestructionListener(this);

	b2BodyDef def;
	// A static body that belongs to the world and gets no wrapper here. It is left out of
	// getBodyCount and getBodies, and destroy handles it apart, since findBody would throw for it.
	groundBody = world->CreateBody(&def);

	Memoizer::add(world, this);
}

World::~World()
{
	// A world collected by Lua runs no more scripts.
	setCallbacksL(nullptr);
	// A failure must not leave the destructor, and the references below still have to be given
	// back.
	try
	{
		destroy();
	}
	catch (const std::exception &)
	{
	}
	// Each queued entry holds a reference taken when it was queued. The work is no longer done,
	// but the references must still be released.
	for (Body *b : bodyDestructionList)
		b->release();
	for (Fixture *f : fixtureDestructionList)
		f->release();
	for (Fixture *f : sensorChangeList)
		f->release();
	for (Joint *j : jointDestructionList)
		j->release();

	ContactCallback *callbacks[] = {&beginContact, &endContact, &preSolve, &postSolve};
	for (ContactCallback *c : callbacks)
		delete c->ref;
	delete contactFilter.ref;
}

bool World::isLocked() const
{
	// Box2D does not lock itself during queries and ray casts, though scripts run inside them, so
	// callbackDepth counts as a lock as well. After destroy the pointer is null and only the depth
	// is left to ask.
	return callbackDepth > 0 || (world != nullptr && world->IsLocked());
}

bool World::isStepping() const
{
	return stepping;
}

void World::update(float dt)
{
	// A step started from a query's callback would move bodies in the very tree the query is
	// walking.
	if (stepping || callbackDepth > 0 || world->IsLocked())
		throw Exception("Physics error: World:update called from inside one of the world's callbacks");
	didoAssert(isFinite(dt), "b2IsValid(dt)");
	// Done before the step, so that what refresh changes on a joint counts in this step.
	refreshJoints();
	stepping = true;
	// 8 velocity and 6 position iterations. The flag is reset by a plain assignment, which relies
	// on the listener functions below letting no exception through Step.
	world->Step(dt, 8, 6);
	stepping = false;
}

void World::refreshJoints()
{
	for (Joint *j : softJoints)
		j->refresh();
}

// Goes round until nothing is left, since work done in one round may queue more. Each list is
// swapped into a local one before it is walked, so an addition goes to the fresh list and cannot
// upset the running loop.
void World::processDeferred()
{
	while (!bodyDestructionList.empty() || !fixtureDestructionList.empty() || !jointDestructionList.empty() || !sensorChangeList.empty() || destroyPending)
	{
		std::vector<Fixture *> sensors;
		sensors.swap(sensorChangeList);
		for (Fixture *f : sensors)
		{
			// The queue's reference keeps the fixture alive through the call, so the release comes
			// last.
			f->applyPendingSensor();
			f->release();
		}

		// Bodies first: their fixtures and joints go with them.
		std::vector<Body *> bodies;
		bodies.swap(bodyDestructionList);
		for (size_t i = 0; i < bodies.size(); i++)
		{
			// Nothing stops a body from being queued twice; the second entry finds it invalid and
			// is only released.
			if (bodies[i]->isValid())
			{
				try
				{
					bodies[i]->destroy();
				}
				catch (...)
				{
					// The list is local, so references not given back here would be lost. Entries
					// before i have been released already; i itself has not.
					for (size_t k = i; k < bodies.size(); k++)
						bodies[k]->release();
					throw;
				}
			}
			bodies[i]->release();
		}

		std::vector<Fixture *> fixtures;
		fixtures.swap(fixtureDestructionList);
		for (Fixture *f : fixtures)
		{
			// A fixture whose body went in the loop above is no longer valid and only gives up its
			// reference.
			if (f->isValid())
				f->destroy();
			f->release();
		}

		std::vector<Joint *> joints;
		joints.swap(jointDestructionList);
		for (Joint *j : joints)
		{
			if (j->isValid())
				j->destroyJoint();
			j->release();
		}

		if (destroyPending)
		{
			// Cleared before the call so that the loop can end; destroy sets it again only if it
			// finds the world locked.
			destroyPending = false;
			destroy();
		}
	}
}

void World::addSoftJoint(Joint *joint)
{
	// Stored without a reference, so a joint has to be taken off the list before it is freed.
	softJoints.push_back(joint);
}

void World::removeSoftJoint(Joint *joint)
{
	softJoints.erase(std::remove(softJoints.begin(), softJoints.end(), joint), softJoints.end());
}

void World::addGearJoint(Joint *gear)
{
	gearJoints.push_back(gear);
}

void World::removeGearJoint(Joint *gear)
{
	gearJoints.erase(std::remove(gearJoints.begin(), gearJoints.end(), gear), gearJoints.end());
}

// A b2GearJoint points at two other joints, and Box2D does not remove it when one of them goes.
// The gears must therefore be destroyed before the joint they use.
void World::destroyGearsOf(b2Joint *joint)
{
	// A copy, so that gearJoints may change while gears are being destroyed.
	std::vector<Joint *> gears = gearJoints;
	for (Joint *g : gears)
	{
		b2GearJoint *gj = (b2GearJoint *) g->getBox2DJoint();
		if (gj != nullptr && (gj->GetJoint1() == joint || gj->GetJoint2() == joint))
			g->destroyJoint();
	}
}

void World::destroyGearsOf(b2Body *body)
{
	std::vector<Joint *> gears = gearJoints;
	for (Joint *g : gears)
	{
		b2GearJoint *gj = (b2GearJoint *) g->getBox2DJoint();
		if (gj == nullptr)
			continue;
		b2Joint *j1 = gj->GetJoint1(), *j2 = gj->GetJoint2();
		// A gear hangs on up to four bodies through its two joints. Destroying one of them takes a
		// joint along and would leave the gear pointing at freed memory.
		if (j1->GetBodyA() == body || j1->GetBodyB() == body || j2->GetBodyA() == body || j2->GetBodyB() == body)
			g->destroyJoint();
	}
}

std::vector<Joint *> World::getJoints() const
{
	std::vector<Joint *> joints;
	// Box2D puts new joints at the head of its list, so the newest comes first.
	for (b2Joint *j = world->GetJointList(); j != nullptr; j = j->GetNext())
		joints.push_back(findJoint(j));
	return joints;
}

void World::queueDestroy(Body *body)
{
	// This reference is given back by processDeferred, or by the destructor if the queue is never
	// worked off.
	body->retain();
	bodyDestructionList.push_back(body);
}

void World::queueDestroy(Fixture *fixture)
{
	fixture->retain();
	fixtureDestructionList.push_back(fixture);
}

void World::queueSensor(Fixture *fixture)
{
	fixture->retain();
	sensorChangeList.push_back(fixture);
}

void World::queueDestroy(Joint *joint)
{
	joint->retain();
	jointDestructionList.push_back(joint);
}

bool World::failing() const
{
	// Outside a Scope there is nowhere to record a failure, so nothing counts as failing and
	// callbacks go on running.
	return error != nullptr && error->failed();
}

void World::fail(const char *message)
{
	// The first failure is kept, as later ones may merely follow from it.
	if (error != nullptr && !error->failed())
		error->message = message;
}

namespace
{

// The protected frame every callback runs in. Made once per Lua state and
// kept in its registry: a C function pushed anew, or lua_cpcall, would be a
// new object on every callback.
int protectedCall(lua_State *L)
{
	auto *c = (const World::ProtectedCall *) lua_touserdata(L, 1);
	// Drops the pointer argument, so the stack holds just what push adds: the function, then its
	// arguments. The count push returns leaves out the function.
	lua_settop(L, 0);
	int nargs = c->push(L, c->pushContext);
	lua_call(L, nargs, c->nresults);
	// Still inside the protected frame, so a Lua error raised while reading the results is caught
	// too.
	if (c->read != nullptr)
		c->read(L, c->readContext);
	return 0;
}

// Only the address matters: it is a registry key that no other code can hit by chance.
char protectedCallKey;

void pushProtectedCall(lua_State *L)
{
	lua_pushlightuserdata(L, &protectedCallKey);
	lua_rawget(L, LUA_REGISTRYINDEX);
	if (lua_isnil(L, -1))
	{
		lua_pop(L, 1);
		lua_pushcfunction(L, protectedCall);
		lua_pushlightuserdata(L, &protectedCallKey);
		// With the key on top, -2 is the function. The rawset takes the key and this copy, leaving
		// the function for the caller.
		lua_pushvalue(L, -2);
		lua_rawset(L, LUA_REGISTRYINDEX);
	}
}

} // anonymous

// Makes the frame ahead of time. Creating a C function allocates and can raise a Lua error, which
// must not happen under Box2D's frames; afterwards a callback only reads the registry.
void World::prepareCalls(lua_State *L)
{
	pushProtectedCall(L);
	lua_pop(L, 1);
}

bool World::callProtected(lua_State *L, const ProtectedCall &c)
{
	if (failing())
		return false;
	Dispatch dispatch(this);
	// Room for the protected frame and its one argument. lua_checkstack reports trouble by its
	// result and not by a Lua error, so it can be handled here.
	if (!lua_checkstack(L, 2))
	{
		fail("Lua stack overflow in a physics callback");
		return false;
	}
	pushProtectedCall(L);
	lua_pushlightuserdata(L, (void *) &c);
	int status = luax_pcall(L, 1, 0);
	if (status != 0)
	{
		// The error value is kept as it is, so a table survives as well as a string. If a failure
		// is already recorded, or no Scope is open, the value is popped to keep the stack level.
		if (error != nullptr && !error->failed())
			error->value = new Reference(L);
		else
			lua_pop(L, 1);
		return false;
	}
	return true;
}

void World::ContactCallback::process(World *w, b2Contact *contact, const b2ContactImpulse *impulse)
{
	// Tested before the lookups, so a contact costs almost nothing when no script listens.
	if (ref == nullptr || L == nullptr || w->failing())
		return;

	Fixture *a = findFixture(contact->GetFixtureA());
	Fixture *b = findFixture(contact->GetFixtureB());
	w->call(L, [&](lua_State *L) {
		ref->push(L);
		luax_pushtype(L, TYPE_FIXTURE, a);
		luax_pushtype(L, TYPE_FIXTURE, b);
		Contact *c = Contact::get(contact);
		luax_pushnew(L, TYPE_CONTACT, c);

		// The two fixtures and the contact. Impulses add two numbers for each contact point, so
		// two points make 3 + 4 = 7 arguments.
		int nargs = 3;
		if (impulse != nullptr)
		{
			for (int i = 0; i < impulse->count; i++)
			{
				// An impulse is mass times length over time, so it takes the length scale once.
				lua_pushnumber(L, Physics::scaleUp(impulse->normalImpulses[i]));
				lua_pushnumber(L, Physics::scaleUp(impulse->tangentImpulses[i]));
				nargs += 2;
			}
		}
		return nargs;
	}, 0, nullptr);
}

bool World::ContactFilter::process(World *w, Fixture *a, Fixture *b)
{
	// Stays true when the call is skipped or fails, so the pair then collides as its masks allow.
	bool result = true;
	w->call(L, [&](lua_State *L) {
		ref->push(L);
		luax_pushtype(L, TYPE_FIXTURE, a);
		luax_pushtype(L, TYPE_FIXTURE, b);
		return 2;
	}, 1, [&](lua_State *L) {
		result = lua_toboolean(L, -1) != 0;
	});
	return result;
}

// Nothing may leave these: an exception or a Lua error crossing Box2D's
// frames would leave the world locked and its allocator out of order.
void World::BeginContact(b2Contact *contact)
{
	try
	{
		beginContact.process(this, contact, nullptr);
	}
	catch (const std::exception &e)
	{
		fail(e.what());
	}
}

void World::EndContact(b2Contact *contact)
{
	try
	{
		endContact.process(this, contact, nullptr);
	}
	catch (const std::exception &e)
	{
		fail(e.what());
	}
	// Done even when the script failed or was not called: Box2D may free the contact after this,
	// and the object Lua holds must let go of it. Coming after the callback, it leaves the contact
	// usable there. A miss means no wrapper is registered for this contact.
	Contact *c = (Contact *) Memoizer::find(contact);
	if (c != nullptr)
		c->invalidate();
}

void World::PreSolve(b2Contact *contact, const b2Manifold *)
{
	try
	{
		preSolve.process(this, contact, nullptr);
	}
	catch (const std::exception &e)
	{
		fail(e.what());
	}
}

void World::PostSolve(b2Contact *contact, const b2ContactImpulse *impulse)
{
	try
	{
		postSolve.process(this, contact, impulse);
	}
	catch (const std::exception &e)
	{
		fail(e.what());
	}
}

bool World::ShouldCollide(b2Fixture *fa, b2Fixture *fb)
{
	try
	{
		Fixture *a = findFixture(fa);
		Fixture *b = findFixture(fb);

		const b2Filter &filterA = fa->GetFilterData();
		const b2Filter &filterB = fb->GetFilterData();
		// A shared group other than 0 decides alone: 2 and 2 collide, -2 and -2 do not, whatever
		// the masks say. Otherwise both masks must accept the other's category, and the script is
		// asked last, so it can refuse a pair but not force one.
		if (filterA.groupIndex != 0 && filterA.groupIndex == filterB.groupIndex)
			return filterA.groupIndex > 0;
		if ((filterA.maskBits & filterB.categoryBits) == 0 || (filterB.maskBits & filterA.categoryBits) == 0)
			return false;

		if (contactFilter.ref == nullptr || contactFilter.L == nullptr || failing())
			return true;
		return contactFilter.process(this, a, b);
	}
	catch (const std::exception &e)
	{
		fail(e.what());
		return false;
	}
}

void World::SayGoodbye(b2Fixture *f)
{
	// Box2D calls this for a fixture that goes with its body. A plain find is used because
	// findFixture would throw on a miss, through Box2D's frames.
	Fixture *fixture = (Fixture *) Memoizer::find(f);
	if (fixture != nullptr)
		fixture->destroy(true);
}

void World::SayGoodbye(b2Joint *j)
{
	Joint *joint = (Joint *) Memoizer::find(j);
	if (joint != nullptr)
		joint->destroyJoint(true);
}

void World::setCallbacks(lua_State *L)
{
	int n = lua_gettop(L);
	// The four types are checked before an old callback is dropped, as luaL_checktype leaves by a
	// Lua error and the old set should then still be whole.
	for (int i = 1; i <= 4; i++)
	{
		if (!lua_isnoneornil(L, i))
			luaL_checktype(L, i, LUA_TFUNCTION);
	}

	ContactCallback *callbacks[] = {&beginContact, &endContact, &preSolve, &postSolve};
	for (ContactCallback *c : callbacks)
	{
		delete c->ref;
		// Nulled at once, so an error raised further on cannot leave a pointer to a deleted
		// reference. A callback not given stays unset.
		c->ref = nullptr;
	}
	for (int i = 1; i <= n && i <= 4; i++)
	{
		lua_pushvalue(L, i);
		callbacks[i - 1]->ref = luax_refif(L, LUA_TFUNCTION);
		// Inside a Scope the Lua state it chose is kept; the state calling here may be a coroutine
		// that ends before the step does.
		if (scopeDepth == 0)
			callbacks[i - 1]->L = L;
	}
}

int World::getCallbacks(lua_State *L)
{
	ContactCallback *callbacks[] = {&beginContact, &endContact, &preSolve, &postSolve};
	for (ContactCallback *c : callbacks)
	{
		// An unset callback is pushed as nil to keep the four results in their places.
		if (c->ref != nullptr)
			c->ref->push(L);
		else
			lua_pushnil(L);
	}
	return 4;
}

void World::setContactFilter(lua_State *L)
{
	if (!lua_isnoneornil(L, 1))
		luaL_checktype(L, 1, LUA_TFUNCTION);
	delete contactFilter.ref;
	contactFilter.ref = nullptr;
	lua_pushvalue(L, 1);
	contactFilter.ref = luax_refif(L, LUA_TFUNCTION);
	if (scopeDepth == 0)
		contactFilter.L = L;
}

int World::getContactFilter(lua_State *L)
{
	if (contactFilter.ref != nullptr)
		contactFilter.ref->push(L);
	else
		lua_pushnil(L);
	return 1;
}

// A null state switches the callbacks off without dropping the functions, since they are not
// called unless L is set.
void World::setCallbacksL(lua_State *L)
{
	beginContact.L = L;
	endContact.L = L;
	preSolve.L = L;
	postSolve.L = L;
	contactFilter.L = L;
}

void World::setGravity(float x, float y)
{
	b2Vec2 g = Physics::scaleDown(b2Vec2(x, y));
	didoAssert(isFinite(g), "gravity.IsValid()");
	world->SetGravity(g);
}

b2Vec2 World::getGravity() const
{
	return Physics::scaleUp(world->GetGravity());
}

void World::translateOrigin(float x, float y)
{
	// ShiftOrigin makes the given point the new origin: after a shift by (30,0), a body at (100,0)
	// reads (70,0).
	didoAssert(!isLocked(), "(m_flags & e_locked) == 0");
	b2Vec2 p = Physics::scaleDown(b2Vec2(x, y));
	didoAssert(isFinite(p), "newOrigin.IsValid()");
	world->ShiftOrigin(p);
}

void World::setSleepingAllowed(bool allow)
{
	world->SetAllowSleeping(allow);
}

bool World::isSleepingAllowed() const
{
	return world->GetAllowSleeping();
}

int World::getBodyCount() const
{
	return world->GetBodyCount() - 1;
}

int World::getJointCount() const
{
	return world->GetJointCount();
}

int World::getContactCount() const
{
	return world->GetContactCount();
}

std::vector<Body *> World::getBodies() const
{
	std::vector<Body *> bodies;
	for (b2Body *b = world->GetBodyList(); b != nullptr; b = b->GetNext())
	{
		if (b == groundBody)
			continue;
		bodies.push_back(findBody(b));
	}
	return bodies;
}

// The pointers are Box2D's own and may be freed by the next step, so they are for immediate use.
std::vector<b2Contact *> World::getContacts() const
{
	std::vector<b2Contact *> contacts;
	for (b2Contact *c = world->GetContactList(); c != nullptr; c = c->GetNext())
		contacts.push_back(c);
	return contacts;
}

bool World::QueryCallback::ReportFixture(b2Fixture *f)
{
	// Returning false ends the query, so no further fixtures are reported after a failure.
	if (world->failing())
		return false;
	try
	{
		Fixture *fixture = findFixture(f);
		// Starts as false, so a call that fails ends the query too.
		bool more = false;
		world->call(L, [&](lua_State *L) {
			function->push(L);
			luax_pushtype(L, TYPE_FIXTURE, fixture);
			return 1;
		}, 1, [&](lua_State *L) {
			more = lua_toboolean(L, -1) != 0;
		});
		return more;
	}
	catch (const std::exception &e)
	{
		world->fail(e.what());
		return false;
	}
}

float World::RayCastCallback::ReportFixture(b2Fixture *f, const b2Vec2 &point, const b2Vec2 &normal, float fraction)
{
	if (world->failing())
		return 0.0f;
	try
	{
		Fixture *fixture = findFixture(f);
		bool number = true;
		float r = 0.0f;
		bool called = world->call(L, [&](lua_State *L) {
			function->push(L);
			luax_pushtype(L, TYPE_FIXTURE, fixture);
			b2Vec2 p = Physics::scaleUp(point);
			lua_pushnumber(L, p.x);
			lua_pushnumber(L, p.y);
			lua_pushnumber(L, normal.x);
			lua_pushnumber(L, normal.y);
			lua_pushnumber(L, fraction);
			return 6;
		}, 1, [&](lua_State *L) {
			// Tests the type itself, because lua_isnumber would also accept a string such as "1".
			number = lua_type(L, -1) == LUA_TNUMBER;
			if (number)
				r = (float) lua_tonumber(L, -1);
		});
		if (!called)
			return 0.0f;
		if (!number)
		{
			world->fail("Raycast callback didn't return a number!");
			return 0.0f;
		}
		// Box2D's shapes cannot take a fraction that is not a number; one past
		// the end point clips nothing.
		if (r != r)
			return 0.0f;
		// To Box2D, 0 ends the cast, -1 skips this fixture, and a value up to 1 shortens the ray:
		// 0.4 drops hits beyond 40 percent of it. A result of 2.5 becomes 1.
		return r > 1.0f ? 1.0f : r;
	}
	catch (const std::exception &e)
	{
		world->fail(e.what());
		return 0.0f;
	}
}

void World::queryBoundingBox(lua_State *L, const b2AABB &box, int funcidx)
{
	b2AABB b = Physics::scaleDown(box);
	didoAssert(isFinite(b.lowerBound) && isFinite(b.upperBound), "aabb.IsValid()");
	QueryCallback query;
	query.world = this;
	query.L = L;
	// Held in the registry: the callback is called from a protected frame of
	// its own, which does not see the caller's stack.
	lua_pushvalue(L, funcidx);
	Reference function(L);
	query.function = &function;
	// Reads its callback and reference from this frame's stack, which works because QueryAABB is
	// finished when it returns. A script's failure is not thrown here but waits in the
	// CallbackError.
	world->QueryAABB(&query, b);
}

void World::rayCast(lua_State *L, const b2Vec2 &p1, const b2Vec2 &p2, int funcidx)
{
	b2Vec2 a = Physics::scaleDown(p1), b = Physics::scaleDown(p2);
	didoAssert(isFinite(a) && isFinite(b), "p1.IsValid() && p2.IsValid()");
	// Measured after scaling, on the ends Box2D will get. A ray without length has no direction to
	// cast along.
	didoAssert((b - a).LengthSquared() > 0.0f, "r.LengthSquared() > 0.0f");
	RayCastCallback ray;
	ray.world = this;
	ray.L = L;
	lua_pushvalue(L, funcidx);
	Reference function(L);
	ray.function = &function;
	world->RayCast(&ray, a, b);
}

void World::destroy()
{
	if (world == nullptr)
		return;
	if (isLocked())
	{
		// Only noted for now; processDeferred carries it out when the outermost Scope closes.
		destroyPending = true;
		return;
	}

	// Read each next pointer first: destroying a body unlinks it.
	b2Body *b = world->GetBodyList();
	while (b != nullptr)
	{
		b2Body *next = b->GetNext();
		if (b != groundBody)
		{
			findBody(b)->destroy();
		}
		b = next;
	}
	// Goes last and straight through Box2D, as there is no wrapper to destroy it by.
	world->DestroyBody(groundBody);
	groundBody = nullptr;

	// Removed before the delete, so that a later object at the same address is not taken for this
	// world.
	Memoizer::remove(world);
	delete world;
	// Makes a second destroy return at once.
	world = nullptr;
}

} // box2d
} // physics
} // dido
