/*
 * Attaches a copy of a shape to a body and lets scripts work with it. The constructor checks its
 * input, creates the fixture, carries over the chain's ghost flags and takes a reference that
 * destroy() gives back. Two requests can arrive during a step and are put off through the world: a
 * sensor change waits in pendingSensor for applyPendingSensor(), and a destroy() is queued.
 * Destruction comes either from a script or implicitly, when Box2D removes the body; both ways end
 * by unregistering the wrapper and clearing its pointer.
 */
#include "Fixture.h"
#include "Body.h"
#include "World.h"
#include "Shape.h"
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

Fixture::Fixture(Body *body, Shape *shape, float density)
	: body(body)
	, pendingSensor(-1)
	, userData(nullptr)
	, fixture(nullptr)
{
	didoAssert(!body->getWorld()->isLocked(), "m_world->IsLocked() == false");
	didoAssert(isFinite(density) && density >= 0.0f, "b2IsValid(density) && density >= 0.0f");

	const b2Shape *s = shape->getBox2DShape();
	if (s->GetType() == b2Shape::e_chain)
	{
		// The fixture's copy is made with CreateChain over every stored
		// vertex, so a loop's closing pair is checked too.
		const b2ChainShape *c = (const b2ChainShape *) s;
		Physics::checkChain(c->m_vertices, c->m_count, false);
	}
	b2Body *b = body->getBox2DBody();
	// Tried out before the fixture exists, because CreateFixture recomputes the body's mass when
	// the density is above zero.
	if (density > 0.0f)
		body->checkMass(b->GetType(), b->IsFixedRotation(), s, density);

	userData = new UserDataCell();
	b2FixtureDef def;
	def.shape = s;
	def.userData.pointer = (uintptr_t) userData;
	def.density = density;
	fixture = b->CreateFixture(&def);

	// The flags are recorded per shape, and CreateFixture cloned the shape, so the clone needs its
	// own record; orientEdge reads it when the chain collides.
	Ghosts g = getGhosts(s);
	if (g.previous || g.next || g.loop)
		setGhosts(fixture->GetShape(), g);

	// Keeps the wrapper alive while the fixture exists, even if no script holds it.
	retain();
	Memoizer::add(fixture, this);
}

Fixture::~Fixture()
{
	if (userData != nullptr)
		delete userData->ref;
	delete userData;
}

physics::Shape::Type Fixture::getType() const
{
	Shape view(fixture->GetShape(), false);
	return view.getType();
}

void Fixture::setFriction(float friction)
{
	didoAssert(isFinite(friction), "b2IsValid(friction)");
	fixture->SetFriction(friction);
}

void Fixture::setRestitution(float restitution)
{
	didoAssert(isFinite(restitution), "b2IsValid(restitution)");
	fixture->SetRestitution(restitution);
}

// The body's mass stays as it was until its resetMassData() is called or something else makes
// Box2D recompute it.
void Fixture::setDensity(float density)
{
	didoAssert(isFinite(density) && density >= 0.0f, "b2IsValid(density) && density >= 0.0f");
	fixture->SetDensity(density);
}

void Fixture::setSensor(bool sensor)
{
	// Box2D reads the flag all through a step (its sub-steps keep contacts
	// measured before a change): a change made in one of the step's callbacks
	// waits for the step to end.
	World *w = body->getWorld();
	if (w->getBox2DWorld()->IsLocked())
	{
		// Queued once however often the flag changes, and the last value wins: true then false in
		// one step queues one entry and applies false.
		if (pendingSensor < 0)
			w->queueSensor(this);
		pendingSensor = sensor ? 1 : 0;
		return;
	}

	bool was = fixture->IsSensor();
	fixture->SetSensor(sensor);
	// Box2D keeps a sensor's touching contacts without points until it
	// measures them again, which skips contacts of sleeping bodies: until then
	// the solver must not take them (an island can still reach them).
	if (was && !sensor)
	{
		// The list holds the contacts of the whole body, so those of its other fixtures are passed
		// over.
		for (b2ContactEdge *e = fixture->GetBody()->GetContactList(); e != nullptr; e = e->next)
		{
			b2Contact *c = e->contact;
			if (c->GetFixtureA() == fixture || c->GetFixtureB() == fixture)
				c->SetEnabled(false);
		}
	}
}

void Fixture::applyPendingSensor()
{
	// Cleared first, so that isSensor() goes back to reading Box2D's flag. A fixture destroyed in
	// the meantime just drops the change.
	int pending = pendingSensor;
	pendingSensor = -1;
	if (pending >= 0 && fixture != nullptr)
		setSensor(pending == 1);
}

float Fixture::getFriction() const
{
	return fixture->GetFriction();
}

float Fixture::getRestitution() const
{
	return fixture->GetRestitution();
}

float Fixture::getDensity() const
{
	return fixture->GetDensity();
}

bool Fixture::isSensor() const
{
	// A waiting change is reported at once, so a script reads back what it has just set.
	return pendingSensor >= 0 ? pendingSensor == 1 : fixture->IsSensor();
}

Shape *Fixture::getShape()
{
	b2Shape *s = fixture->GetShape();
	if (s == nullptr)
		return nullptr;
	switch (s->GetType())
	{
	case b2Shape::e_circle:
		return new CircleShape(s, this);
	case b2Shape::e_polygon:
		return new PolygonShape(s, this);
	case b2Shape::e_edge:
		return new EdgeShape(s, this);
	case b2Shape::e_chain:
		return new ChainShape(s, this);
	default:
		return new Shape(s, this);
	}
}

void Fixture::setFilterData(const int v[3])
{
	b2Filter f;
	// Only the low 16 bits are kept, and the group is then read as signed: 65535 gives a mask with
	// all bits set, but a group index of -1.
	f.categoryBits = (uint16) v[0];
	f.maskBits = (uint16) v[1];
	f.groupIndex = (int16) (uint16) v[2];
	fixture->SetFilterData(f);
}

void Fixture::getFilterData(int v[3]) const
{
	const b2Filter &f = fixture->GetFilterData();
	v[0] = f.categoryBits;
	v[1] = f.maskBits;
	v[2] = f.groupIndex;
}

uint16_t Fixture::getCategoryBits() const
{
	return fixture->GetFilterData().categoryBits;
}

void Fixture::setCategoryBits(uint16_t bits)
{
	// Changes a copy and writes it back whole, which keeps the other two fields and makes Box2D
	// filter the fixture's contacts again.
	b2Filter f = fixture->GetFilterData();
	f.categoryBits = bits;
	fixture->SetFilterData(f);
}

uint16_t Fixture::getMaskBits() const
{
	return fixture->GetFilterData().maskBits;
}

void Fixture::setMaskBits(uint16_t bits)
{
	b2Filter f = fixture->GetFilterData();
	f.maskBits = bits;
	fixture->SetFilterData(f);
}

int Fixture::getGroupIndex() const
{
	return fixture->GetFilterData().groupIndex;
}

void Fixture::setGroupIndex(int index)
{
	b2Filter f = fixture->GetFilterData();
	f.groupIndex = (int16) (uint16) index;
	fixture->SetFilterData(f);
}

bool Fixture::testPoint(float x, float y) const
{
	b2Vec2 p = Physics::scaleDown(b2Vec2(x, y));
	return fixture->TestPoint(p);
}

// On a miss, normal and fraction are left as the caller had them. The normal is a direction and
// stays unscaled.
bool Fixture::rayCast(b2Vec2 p1, b2Vec2 p2, float maxFraction, int child, b2Vec2 &normal, float &fraction) const
{
	Shape view(fixture->GetShape(), false);
	view.checkChild(child);
	b2RayCastInput input = Physics::rayInput(p1, p2, maxFraction);
	b2RayCastOutput output;
	if (!fixture->RayCast(&output, input, child))
		return false;
	normal = output.normal;
	fraction = output.fraction;
	return true;
}

b2AABB Fixture::getBoundingBox(int child) const
{
	// The index is checked by GetAABB's own inline assertion, which throws through didoAssert. An
	// inactive body's fixture has no proxies, so any index is refused.
	return Physics::scaleUp(fixture->GetAABB(child));
}

void Fixture::getMassData(float &x, float &y, float &mass, float &inertia) const
{
	const b2Shape *s = fixture->GetShape();
	// Box2D divides by the polygon's area to find its centre, so the area is checked first.
	if (s->GetType() == b2Shape::e_polygon)
		Physics::checkPolygonArea(*(const b2PolygonShape *) s);
	b2MassData data;
	fixture->GetMassData(&data);
	b2Vec2 c = Physics::scaleUp(data.center);
	x = c.x;
	y = c.y;
	mass = data.mass;
	inertia = data.I;
}

Reference *Fixture::getUserData() const
{
	return userData != nullptr ? userData->ref : nullptr;
}

void Fixture::setUserData(Reference *ref)
{
	delete userData->ref;
	userData->ref = ref;
}

void Fixture::destroy(bool implicit)
{
	if (fixture == nullptr)
		return;
	if (!implicit && body->getWorld()->isLocked())
	{
		body->getWorld()->queueDestroy(this);
		return;
	}

	b2Fixture *f = fixture;
	if (!implicit)
	{
		b2Body *b = body->getBox2DBody();
		// Removing a fixture recomputes the mass, so the ones that stay are tested without f. A
		// refusal throws before anything has changed.
		body->checkMass(b->GetType(), b->IsFixedRotation(), nullptr, 0.0f, f);
	}
	// Still known while Box2D ends the fixture's contacts, whose end
	// callbacks receive it.
	eraseGhosts(f->GetShape());
	// In the implicit case Box2D is already freeing the fixture. Otherwise this call frees the
	// shape too, which is why its ghost record was erased beforehand.
	if (!implicit)
		body->getBox2DBody()->DestroyFixture(f);
	Memoizer::remove(f);
	fixture = nullptr;
	// Can delete this object, so it has to be the last step.
	release();
}

} // box2d
} // physics
} // dido
