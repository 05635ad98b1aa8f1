#pragma once

#include "Box2D.h"
#include "common/Object.h"
#include "common/StrongRef.h"

#include <cstddef>
#include <type_traits>
#include <string>
#include <vector>

struct lua_State;

namespace dido
{

class Reference;

namespace physics
{
namespace box2d
{

class Body;
class Fixture;
class Joint;

// A failure inside a callback, kept until the operation that ran the
// callback has returned from Box2D.
struct CallbackError
{
	CallbackError() = default;
	~CallbackError();
	CallbackError(const CallbackError &) = delete;
	CallbackError &operator=(const CallbackError &) = delete;

	bool failed() const { return value != nullptr || !message.empty(); }

	Reference *value = nullptr;
	std::string message;
};

class World : public Object, public b2ContactListener, public b2ContactFilter, public b2DestructionListener
{
public:
	struct ContactCallback
	{
		Reference *ref = nullptr;
		lua_State *L = nullptr;
		void process(World *world, b2Contact *contact, const b2ContactImpulse *impulse);
	};

	struct ContactFilter
	{
		Reference *ref = nullptr;
		lua_State *L = nullptr;
		bool process(World *world, Fixture *a, Fixture *b);
	};

	// Counts as inside a callback from the first argument pushed: the
	// collector may run a finaliser there, and it must find the world locked.
	struct Dispatch
	{
		explicit Dispatch(World *w)
			: world(w)
		{
			w->callbackDepth++;
		}
		~Dispatch()
		{
			world->callbackDepth--;
		}
		World *world;
	};

	// Everything that may run a script's callback goes through one scope:
	// it keeps the world alive, points the callbacks at the calling state,
	// collects the first failure, and carries out the destructions queued
	// meanwhile once the outermost scope ends.
	class Scope
	{
	public:
		Scope(World *world, lua_State *L, CallbackError &error);
		~Scope();

	private:
		StrongRef<World> world;
		CallbackError *previous;
	};

	World(b2Vec2 gravity, bool sleep);
	virtual ~World();

	void update(float dt);
	// Sets the springs that 2.4.1 keeps as stiffness and damping (update does
	// it before each step).
	void refreshJoints();

	// Lua stack positions 1..4 (the world removed).
	void setCallbacks(lua_State *L);
	int getCallbacks(lua_State *L);
	void setContactFilter(lua_State *L);
	int getContactFilter(lua_State *L);
	void setCallbacksL(lua_State *L);

	void setGravity(float x, float y);
	b2Vec2 getGravity() const;
	void translateOrigin(float x, float y);
	void setSleepingAllowed(bool allow);
	bool isSleepingAllowed() const;
	// Box2D's lock, or one of this world's callbacks running.
	bool isLocked() const;
	bool isStepping() const;
	int getBodyCount() const;
	int getJointCount() const;
	int getContactCount() const;

	std::vector<Body *> getBodies() const;
	std::vector<b2Contact *> getContacts() const;
	b2Body *getGroundBody() const { return groundBody; }

	// The callback runs on the state given to the scope; it returns false to
	// stop (or once a callback has failed).
	struct QueryCallback : public b2QueryCallback
	{
		World *world;
		lua_State *L;
		Reference *function;
		bool ReportFixture(b2Fixture *fixture) override;
	};

	struct RayCastCallback : public b2RayCastCallback
	{
		World *world;
		lua_State *L;
		Reference *function;
		float ReportFixture(b2Fixture *fixture, const b2Vec2 &point, const b2Vec2 &normal, float fraction) override;
	};

	void queryBoundingBox(lua_State *L, const b2AABB &box, int funcidx);
	void rayCast(lua_State *L, const b2Vec2 &p1, const b2Vec2 &p2, int funcidx);

	void destroy();
	bool isValid() const { return world != nullptr; }
	b2World *getBox2DWorld() const { return world; }

	// Deferred destruction (each entry holds a reference).
	void queueDestroy(Body *body);
	void queueDestroy(Fixture *fixture);
	void queueSensor(Fixture *fixture);
	void queueDestroy(Joint *joint);

	// Joints whose springs are refreshed before each step, and gear joints,
	// which go before the joints and bodies they depend on.
	void addSoftJoint(Joint *joint);
	void removeSoftJoint(Joint *joint);
	void addGearJoint(Joint *gear);
	void removeGearJoint(Joint *gear);
	void destroyGearsOf(b2Joint *joint);
	void destroyGearsOf(b2Body *body);
	std::vector<Joint *> getJoints() const;

	// What the protected frame runs.
	struct ProtectedCall
	{
		int (*push)(lua_State *L, void *context) = nullptr;
		void *pushContext = nullptr;
		int nresults = 0;
		void (*read)(lua_State *L, void *context) = nullptr;
		void *readContext = nullptr;
	};
	// Makes the protected frame in L's registry, once; called where an error
	// may be raised, so a callback's first call allocates nothing.
	static void prepareCalls(lua_State *L);
	// Pushes a Lua function and its arguments (push returns how many
	// arguments), calls it and reads its results (read may be null), all
	// under one protection: an error the pushes raise (a finaliser's, no
	// memory) must not cross Box2D's frames. False when it failed (the
	// failure is kept) or a failure is already pending.
	template <typename Push, typename Read>
	bool call(lua_State *L, Push &&push, int nresults, Read &&read)
	{
		using R = std::remove_reference_t<Read>;
		ProtectedCall c = pushing(push, nresults);
		c.read = [](lua_State *L, void *f) { (*(R *) f)(L); };
		c.readContext = (void *) &read;
		return callProtected(L, c);
	}
	template <typename Push>
	bool call(lua_State *L, Push &&push, int nresults, std::nullptr_t)
	{
		return callProtected(L, pushing(push, nresults));
	}
	// Records an engine exception raised while Box2D was calling us.
	void fail(const char *message);
	bool failing() const;

	// b2ContactListener
	void BeginContact(b2Contact *contact) override;
	void EndContact(b2Contact *contact) override;
	void PreSolve(b2Contact *contact, const b2Manifold *oldManifold) override;
	void PostSolve(b2Contact *contact, const b2ContactImpulse *impulse) override;
	// b2ContactFilter
	bool ShouldCollide(b2Fixture *a, b2Fixture *b) override;
	// b2DestructionListener
	void SayGoodbye(b2Fixture *fixture) override;
	void SayGoodbye(b2Joint *joint) override;

private:
	bool callProtected(lua_State *L, const ProtectedCall &c);
	template <typename Push>
	static ProtectedCall pushing(Push &push, int nresults)
	{
		ProtectedCall c;
		c.push = [](lua_State *L, void *f) { return (*(Push *) f)(L); };
		c.pushContext = (void *) &push;
		c.nresults = nresults;
		return c;
	}

	void processDeferred();

	b2World *world;
	b2Body *groundBody;
	std::vector<Body *> bodyDestructionList;
	std::vector<Fixture *> fixtureDestructionList;
	std::vector<Fixture *> sensorChangeList;
	std::vector<Joint *> jointDestructionList;
	std::vector<Joint *> softJoints;
	std::vector<Joint *> gearJoints;
	bool destroyPending;

	ContactCallback beginContact;
	ContactCallback endContact;
	ContactCallback preSolve;
	ContactCallback postSolve;
	ContactFilter contactFilter;

	int callbackDepth;
	int scopeDepth;
	bool stepping;
	CallbackError *error;
};

} // box2d
} // physics
} // dido
