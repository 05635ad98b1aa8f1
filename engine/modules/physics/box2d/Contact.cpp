/*
 * Gives scripts a view of a contact that Box2D owns. get() keeps to one wrapper per live contact
 * by looking it up in Memoizer, and invalidate() cuts the tie when the contact goes away. The
 * other methods use the pointer without a test, so callers must ask isValid() first.
 */
#include "Contact.h"
#include "Fixture.h"
#include "Physics.h"
#include "common/Memoizer.h"
#include "common/Exception.h"

namespace dido
{
namespace physics
{
namespace box2d
{

Contact::Contact(b2Contact *contact)
	: contact(contact)
{
	Memoizer::add(contact, this);
}

Contact::~Contact()
{
	invalidate();
}

Contact *Contact::get(b2Contact *contact)
{
	Contact *c = (Contact *) Memoizer::find(contact);
	if (c != nullptr)
	{
		c->retain();
		return c;
	}
	return new Contact(contact);
}

// Can be called again without effect, as the destructor does. The entry has to go because Box2D's
// allocator can reuse the address for another contact.
void Contact::invalidate()
{
	if (contact != nullptr)
	{
		Memoizer::remove(contact);
		contact = nullptr;
	}
}

int Contact::getPositions(b2Vec2 points[2]) const
{
	b2WorldManifold manifold;
	contact->GetWorldManifold(&manifold);
	int count = contact->GetManifold()->pointCount;
	// Entries of points beyond the returned count, which can be 0, are left untouched.
	for (int i = 0; i < count && i < b2_maxManifoldPoints; i++)
		points[i] = Physics::scaleUp(manifold.points[i]);
	return count;
}

b2Vec2 Contact::getNormal() const
{
	b2WorldManifold manifold;
	contact->GetWorldManifold(&manifold);
	// A direction, not a length, so it is not scaled.
	return manifold.normal;
}

float Contact::getFriction() const
{
	return contact->GetFriction();
}

float Contact::getRestitution() const
{
	return contact->GetRestitution();
}

// Overrides the value mixed from the two fixtures until resetFriction().
void Contact::setFriction(float friction)
{
	didoAssert(isFinite(friction), "b2IsValid(friction)");
	contact->SetFriction(friction);
}

void Contact::setRestitution(float restitution)
{
	didoAssert(isFinite(restitution), "b2IsValid(restitution)");
	contact->SetRestitution(restitution);
}

void Contact::resetFriction()
{
	contact->ResetFriction();
}

void Contact::resetRestitution()
{
	contact->ResetRestitution();
}

bool Contact::isEnabled() const
{
	return contact->IsEnabled();
}

// Box2D enables the contact again at its next update, so disabling must be repeated each step.
void Contact::setEnabled(bool enabled)
{
	contact->SetEnabled(enabled);
}

bool Contact::isTouching() const
{
	return contact->IsTouching();
}

void Contact::setTangentSpeed(float speed)
{
	didoAssert(isFinite(speed), "b2IsValid(speed)");
	contact->SetTangentSpeed(speed);
}

float Contact::getTangentSpeed() const
{
	return contact->GetTangentSpeed();
}

void Contact::getChildren(int &a, int &b) const
{
	a = contact->GetChildIndexA();
	b = contact->GetChildIndexB();
}

void Contact::getFixtures(Fixture *&a, Fixture *&b) const
{
	a = findFixture(contact->GetFixtureA());
	b = findFixture(contact->GetFixtureB());
}

} // box2d
} // physics
} // dido
