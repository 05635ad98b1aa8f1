/*
 * Wraps one Box2D body for scripts, converting lengths between game units and Box2D's units on the
 * way in and out. The constructor creates the body, registers the wrapper with Memoizer under the
 * body's address and takes a reference that destroy() gives back, so the wrapper can outlive the
 * body with a null pointer. Setters of float values test them with didoAssert, which throws,
 * before Box2D sees them. Setters that change position, mass, type or activity also require an
 * unlocked world, and those that make Box2D recompute the mass go through checkMass first.
 */
#include "Body.h"
#include "World.h"
#include "Fixture.h"
#include "Physics.h"
#include "common/Memoizer.h"
#include "common/Reference.h"
#include "common/Exception.h"

namespace dido
{
namespace physics
{
namespace box2d
{

namespace
{

b2BodyType toBox2D(physics::Body::Type type)
{
	switch (type)
	{
	case physics::Body::BODY_DYNAMIC:
		return b2_dynamicBody;
	case physics::Body::BODY_KINEMATIC:
		return b2_kinematicBody;
	default:
		return b2_staticBody;
	}
}

// Box2D's sums lose the inertia about the centre to rounding when it is
// tiny beside the inertia about the origin; refuse before that point.
const float inertiaMargin = 8.0f * b2_epsilon;

} // anonymous

Body::Body(World *world, b2Vec2 position, Type type)
	: body(nullptr)
	, world(world)
	, userData(nullptr)
	, staticAwake(true)
{
	// Both assertions run before the cell and the body are created, so a refused call leaves
	// neither behind.
	didoAssert(!world->isLocked(), "IsLocked() == false");
	b2BodyDef def;
	def.position = Physics::scaleDown(position);
	didoAssert(isFinite(def.position), "bd->position.IsValid()");

	userData = new UserDataCell();
	def.userData.pointer = (uintptr_t) userData;
	body = world->getBox2DWorld()->CreateBody(&def);
	// This reference stands for the live Box2D body: a wrapper that no script holds still lasts
	// until destroy() releases it.
	retain();

	// The body starts out static, Box2D's default, and an out-of-range type leaves it so. It has
	// no fixtures yet, so there is no mass to check.
	if (type > BODY_INVALID && type < BODY_MAX_ENUM)
		body->SetType(toBox2D(type));

	Memoizer::add(body, this);
}

// Takes over the cell the body already points to; without one, userData stays null until
// setUserData makes it. The body's world must already be registered with Memoizer, since the lock
// tests go through it.
Body::Body(b2Body *b)
	: body(b)
	, world((World *) Memoizer::find(b->GetWorld()))
	, userData((UserDataCell *) b->GetUserData().pointer)
	, staticAwake(true)
{
	retain();
	Memoizer::add(body, this);
}

// Runs on the last release, which can come well after destroy(); until then getUserData still
// answers from the cell.
Body::~Body()
{
	if (userData != nullptr)
		delete userData->ref;
	delete userData;
}

void Body::checkUnlocked() const
{
	didoAssert(!world->isLocked(), "m_world->IsLocked() == false");
}

// Does the sums of Box2D's ResetMassData in advance, without touching the body, so a refusal
// throws while the old state is intact. extra counts a fixture about to be added and exclude
// leaves out one about to be removed. Box2D computes mass from fixtures for dynamic bodies only,
// so other types pass at once.
void Body::checkMass(b2BodyType type, bool fixedRotation, const b2Shape *extra, float extraDensity, const b2Fixture *exclude) const
{
	if (type != b2_dynamicBody)
		return;

	float mass = 0.0f, inertia = 0.0f;
	b2Vec2 center(0.0f, 0.0f);
	auto add = [&](const b2Shape *shape, float density) {
		// Box2D skips fixtures of zero density too, so the area of a massless polygon is not
		// tested.
		if (density == 0.0f)
			return;
		if (shape->GetType() == b2Shape::e_polygon)
			Physics::checkPolygonArea(*(const b2PolygonShape *) shape);
		b2MassData data;
		shape->ComputeMass(&data, density);
		mass += data.mass;
		// A sum weighted by mass, which becomes the average once it is divided by the total mass
		// below.
		center += data.mass * data.center;
		inertia += data.I;
	};
	for (const b2Fixture *f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
	{
		if (f != exclude)
			add(f->GetShape(), f->GetDensity());
	}
	if (extra != nullptr)
		add(extra, extraDensity);

	// Without mass the centre sum is still zero, so the 1 has no effect on the subtraction below.
	if (mass > 0.0f)
		center *= 1.0f / mass;
	else
		mass = 1.0f;
	// The sum is the inertia about the body's origin; taking away mass times squared centre
	// distance leaves the inertia about the centre. A mass of 2 at (3, 0) with an inertia of 1 of
	// its own sums to 19, and 19 - 2 * 9 = 1 passes. A remainder lost in rounding is refused. With
	// fixed rotation Box2D uses no inertia, so nothing is tested.
	if (inertia > 0.0f && !fixedRotation)
		didoAssert(inertia - mass * b2Dot(center, center) > inertiaMargin * inertia, "m_I > 0.0f");
}

float Body::getX() const
{
	return Physics::scaleUp(body->GetPosition().x);
}

float Body::getY() const
{
	return Physics::scaleUp(body->GetPosition().y);
}

float Body::getAngle() const
{
	return body->GetAngle();
}

void Body::getLinearVelocity(float &x, float &y) const
{
	b2Vec2 v = Physics::scaleUp(body->GetLinearVelocity());
	x = v.x;
	y = v.y;
}

void Body::getWorldCenter(float &x, float &y) const
{
	b2Vec2 v = Physics::scaleUp(body->GetWorldCenter());
	x = v.x;
	y = v.y;
}

void Body::getLocalCenter(float &x, float &y) const
{
	b2Vec2 v = Physics::scaleUp(body->GetLocalCenter());
	x = v.x;
	y = v.y;
}

float Body::getAngularVelocity() const
{
	return body->GetAngularVelocity();
}

float Body::getMass() const
{
	return body->GetMass();
}

float Body::getInertia() const
{
	// Inertia is mass times length squared, so the length scale applies twice: at 10 units to the
	// metre, 1 would come out as 100. Box2D gives it about the body's origin, not its centre of
	// mass.
	return Physics::scaleUp(Physics::scaleUp(body->GetInertia()));
}

void Body::getMassData(float &x, float &y, float &mass, float &inertia) const
{
	b2MassData data;
	body->GetMassData(&data);
	Physics::scaleUp(data, x, y, mass, inertia);
}

float Body::getAngularDamping() const
{
	return body->GetAngularDamping();
}

float Body::getLinearDamping() const
{
	return body->GetLinearDamping();
}

float Body::getGravityScale() const
{
	return body->GetGravityScale();
}

Body::Type Body::getType() const
{
	switch (body->GetType())
	{
	case b2_staticBody:
		return BODY_STATIC;
	case b2_dynamicBody:
		return BODY_DYNAMIC;
	case b2_kinematicBody:
		return BODY_KINEMATIC;
	default:
		return BODY_INVALID;
	}
}

// Box2D ignores the impulse if the body is not dynamic, or if it sleeps and wake is false. The
// test is made on the converted value, so NaN or infinity cannot get into the velocity.
void Body::applyLinearImpulse(float ix, float iy, bool wake)
{
	b2Vec2 i = Physics::scaleDown(b2Vec2(ix, iy));
	didoAssert(isFinite(i), "impulse.IsValid()");
	body->ApplyLinearImpulseToCenter(i, wake);
}

// (x, y) is a point in the world; an impulse that passes beside the centre of mass also changes
// the spin.
void Body::applyLinearImpulse(float ix, float iy, float x, float y, bool wake)
{
	b2Vec2 i = Physics::scaleDown(b2Vec2(ix, iy));
	b2Vec2 p = Physics::scaleDown(b2Vec2(x, y));
	didoAssert(isFinite(i) && isFinite(p), "impulse.IsValid() && point.IsValid()");
	body->ApplyLinearImpulse(i, p, wake);
}

// An angular impulse contains a squared length, hence the two scalings; applyTorque converts the
// same way.
void Body::applyAngularImpulse(float impulse, bool wake)
{
	float i = Physics::scaleDown(Physics::scaleDown(impulse));
	didoAssert(isFinite(i), "b2IsValid(impulse)");
	body->ApplyAngularImpulse(i, wake);
}

void Body::applyTorque(float torque, bool wake)
{
	float t = Physics::scaleDown(Physics::scaleDown(torque));
	didoAssert(isFinite(t), "b2IsValid(torque)");
	body->ApplyTorque(t, wake);
}

void Body::applyForce(float fx, float fy, bool wake)
{
	b2Vec2 f = Physics::scaleDown(b2Vec2(fx, fy));
	didoAssert(isFinite(f), "force.IsValid()");
	body->ApplyForceToCenter(f, wake);
}

void Body::applyForce(float fx, float fy, float x, float y, bool wake)
{
	b2Vec2 f = Physics::scaleDown(b2Vec2(fx, fy));
	b2Vec2 p = Physics::scaleDown(b2Vec2(x, y));
	didoAssert(isFinite(f) && isFinite(p), "force.IsValid() && point.IsValid()");
	body->ApplyForce(f, p, wake);
}

// The position and angle setters all end here. p is already in Box2D units: setX, for example,
// scales its x but passes on the body's own y as it is.
void Body::setTransform(const b2Vec2 &p, float angle)
{
	checkUnlocked();
	didoAssert(isFinite(p) && isFinite(angle), "position.IsValid() && b2IsValid(angle)");
	body->SetTransform(p, angle);
}

void Body::setX(float x)
{
	setTransform(b2Vec2(Physics::scaleDown(x), body->GetPosition().y), body->GetAngle());
}

void Body::setY(float y)
{
	setTransform(b2Vec2(body->GetPosition().x, Physics::scaleDown(y)), body->GetAngle());
}

void Body::setPosition(float x, float y)
{
	setTransform(Physics::scaleDown(b2Vec2(x, y)), body->GetAngle());
}

void Body::setAngle(float angle)
{
	setTransform(body->GetPosition(), angle);
}

void Body::setLinearVelocity(float x, float y)
{
	b2Vec2 v = Physics::scaleDown(b2Vec2(x, y));
	didoAssert(isFinite(v), "v.IsValid()");
	body->SetLinearVelocity(v);
}

void Body::setAngularVelocity(float w)
{
	didoAssert(isFinite(w), "b2IsValid(omega)");
	body->SetAngularVelocity(w);
}

void Body::setAngularDamping(float d)
{
	didoAssert(isFinite(d), "b2IsValid(angularDamping)");
	body->SetAngularDamping(d);
}

void Body::setLinearDamping(float d)
{
	didoAssert(isFinite(d), "b2IsValid(linearDamping)");
	body->SetLinearDamping(d);
}

void Body::setGravityScale(float scale)
{
	didoAssert(isFinite(scale), "b2IsValid(gravityScale)");
	body->SetGravityScale(scale);
}

// Replaces whatever setMassData, setMass or setInertia stored with the sums over the fixtures.
void Body::resetMassData()
{
	checkUnlocked();
	checkMass(body->GetType(), body->IsFixedRotation());
	body->ResetMassData();
}

void Body::setMassData(float x, float y, float mass, float inertia)
{
	checkUnlocked();
	b2MassData data;
	data.center = Physics::scaleDown(b2Vec2(x, y));
	data.mass = mass;
	data.I = Physics::scaleDown(Physics::scaleDown(inertia));
	didoAssert(isFinite(data.center) && isFinite(data.mass) && isFinite(data.I),
		"massData->center.IsValid() && b2IsValid(massData->mass) && b2IsValid(massData->I)");

	// Box2D ignores mass data given to other body types, so only dynamic ones are tested. The
	// inertia is about the origin here too.
	if (body->GetType() == b2_dynamicBody && data.I > 0.0f && !body->IsFixedRotation())
	{
		// Box2D puts 1 in place of a mass that is not positive, and the test has to use the same
		// value: mass 0 with its centre 2 away and inertia 5 gives 5 - 1 * 4 = 1, which passes.
		float m = data.mass > 0.0f ? data.mass : 1.0f;
		didoAssert(data.I - m * b2Dot(data.center, data.center) > inertiaMargin * data.I, "m_I > 0.0f");
	}
	body->SetMassData(&data);
}

// Keeps the centre and the inertia about the origin, so a larger mass can be refused: in Box2D
// units, with the centre 1 away and inertia 3, a mass of 2 leaves 1 but a mass of 4 leaves -1. The
// kept values go up to game units because setMassData scales them down again.
void Body::setMass(float mass)
{
	b2MassData data;
	body->GetMassData(&data);
	b2Vec2 c = Physics::scaleUp(data.center);
	setMassData(c.x, c.y, mass, Physics::scaleUp(Physics::scaleUp(data.I)));
}

void Body::setInertia(float inertia)
{
	b2MassData data;
	body->GetMassData(&data);
	b2Vec2 c = Physics::scaleUp(data.center);
	setMassData(c.x, c.y, data.mass, inertia);
}

void Body::setType(Type type)
{
	// A type out of range is ignored without an error, even while the world is locked.
	if (type <= BODY_INVALID || type >= BODY_MAX_ENUM)
		return;
	checkUnlocked();
	b2BodyType t = toBox2D(type);
	// Tested against the new type, because SetType recomputes the mass: a static body gets the
	// mass of its fixtures only on turning dynamic.
	checkMass(t, body->IsFixedRotation());
	body->SetType(t);
	// A body set to static counts as awake, whatever setAwake stored earlier.
	if (t == b2_staticBody)
		staticAwake = true;
}

namespace
{

// A point or vector through one of Box2D's body transforms, in game units.
void transform(const b2Body *body, b2Vec2 (b2Body::*f)(const b2Vec2 &) const, float x, float y, float &ox, float &oy)
{
	// The same scaling suits points and vectors: for a pure rotation the two conversions cancel
	// out, and the velocity functions take a length and return a length per second.
	b2Vec2 v = Physics::scaleUp((body->*f)(Physics::scaleDown(b2Vec2(x, y))));
	ox = v.x;
	oy = v.y;
}

} // anonymous

void Body::getWorldPoint(float x, float y, float &ox, float &oy) const
{
	transform(body, &b2Body::GetWorldPoint, x, y, ox, oy);
}

void Body::getWorldVector(float x, float y, float &ox, float &oy) const
{
	transform(body, &b2Body::GetWorldVector, x, y, ox, oy);
}

void Body::getLocalPoint(float x, float y, float &ox, float &oy) const
{
	transform(body, &b2Body::GetLocalPoint, x, y, ox, oy);
}

void Body::getLocalVector(float x, float y, float &ox, float &oy) const
{
	transform(body, &b2Body::GetLocalVector, x, y, ox, oy);
}

void Body::getLinearVelocityFromWorldPoint(float x, float y, float &ox, float &oy) const
{
	transform(body, &b2Body::GetLinearVelocityFromWorldPoint, x, y, ox, oy);
}

void Body::getLinearVelocityFromLocalPoint(float x, float y, float &ox, float &oy) const
{
	transform(body, &b2Body::GetLinearVelocityFromLocalPoint, x, y, ox, oy);
}

bool Body::isBullet() const
{
	return body->IsBullet();
}

void Body::setBullet(bool bullet)
{
	body->SetBullet(bullet);
}

bool Body::isActive() const
{
	return body->IsEnabled();
}

// Box2D adds or removes the fixtures' broad-phase proxies here, which it cannot do in the middle
// of a step.
void Body::setActive(bool active)
{
	checkUnlocked();
	body->SetEnabled(active);
}

bool Body::isAwake() const
{
	if (body->GetType() == b2_staticBody)
		return staticAwake;
	return body->IsAwake();
}

void Body::setAwake(bool awake)
{
	if (body->GetType() == b2_staticBody)
		staticAwake = awake;
	body->SetAwake(awake);
}

bool Body::isSleepingAllowed() const
{
	return body->IsSleepingAllowed();
}

void Body::setSleepingAllowed(bool allow)
{
	body->SetSleepingAllowed(allow);
}

bool Body::isFixedRotation() const
{
	return body->IsFixedRotation();
}

void Body::setFixedRotation(bool fixed)
{
	checkUnlocked();
	// Tested with the new flag: turning fixed rotation off brings back the inertia test for
	// fixtures that were added without it.
	checkMass(body->GetType(), fixed);
	body->SetFixedRotation(fixed);
}

void Body::setUserData(Reference *ref)
{
	// The case of a wrapper made around a body that carried no cell.
	if (userData == nullptr)
	{
		userData = new UserDataCell();
		body->GetUserData().pointer = (uintptr_t) userData;
	}
	delete userData->ref;
	userData->ref = ref;
}

void Body::destroy()
{
	// Box2D cannot remove a body during a step. Until the queued call comes, the wrapper stays
	// valid and keeps its body.
	if (world->isLocked())
	{
		world->queueDestroy(this);
		return;
	}

	// DestroyBody also frees the joints on the body, and Box2D wants gear joints gone before the
	// joints they connect, so this comes first.
	world->destroyGearsOf(body);
	world->getBox2DWorld()->DestroyBody(body);
	// Done after DestroyBody, so that callbacks it sets off can still find this wrapper.
	Memoizer::remove(body);
	body = nullptr;
	// May delete this object, so nothing can follow it.
	release();
}

} // box2d
} // physics
} // dido
