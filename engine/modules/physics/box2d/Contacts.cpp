/*
 * Swaps functions in Box2D's contact tables and holds the replacements. Registry::install saves
 * the tables, sends the destruction of existing contact kinds through destroyHook, then registers
 * ChainContact for chains against circles and polygons. After that Box2D does the calling: create
 * when two fixtures come near each other, Evaluate to measure the contact, destroy at its end. The
 * saved tables stay in use while the hooks are in, because destroyHook passes each call on to
 * them.
 */
#include "Contacts.h"
#include "Contact.h"
#include "Shape.h"
#include "Box2D.h"
#include "common/Memoizer.h"
#include "common/RecursiveMutex.h"

#include <new>

namespace dido
{
namespace physics
{
namespace box2d
{

namespace
{

const int typeCount = b2Shape::e_typeCount;

b2ContactRegister original[typeCount][typeCount];
bool installed = false;

// Many contacts never get a wrapper, as those are made on demand, so finding none is normal.
void invalidateWrapper(b2Contact *contact)
{
	Contact *c = (Contact *) Memoizer::find(contact);
	if (c != nullptr)
		c->invalidate();
}

void destroyHook(b2Contact *contact, b2BlockAllocator *allocator)
{
	invalidateWrapper(contact);
	// The types are read before the call below frees the contact; they pick the same table slot
	// Box2D used.
	int a = contact->GetFixtureA()->GetType();
	int b = contact->GetFixtureB()->GetType();
	original[a][b].destroyFcn(contact, allocator);
}

// The chain's child edge turned so the other shape lies on its colliding
// side; an end edge without a ghost vertex collides as a plain edge.
void orientEdge(b2EdgeShape &edge, const b2ChainShape *chain, int index, const b2Vec2 &centre)
{
	Ghosts g = getGhosts(chain);
	// A chain of 4 vertices has edges 0 to 2, so the last index is m_count - 2 = 2. A loop has a
	// neighbour at both ends of every edge.
	if (!g.loop && ((index == 0 && !g.previous) || (index == chain->m_count - 2 && !g.next)))
	{
		edge.m_oneSided = false;
		return;
	}
	// A one-sided edge collides on the right of its direction. For (0, 0) to (1, 0) and a centre
	// at (0.5, 1) the cross product is 1, so the centre is on the left and the edge is reversed.
	// The ghost vertices swap as well, to stay beside their own ends.
	if (b2Cross(edge.m_vertex2 - edge.m_vertex1, centre - edge.m_vertex1) > 0.0f)
	{
		b2Vec2 v0 = edge.m_vertex0, v1 = edge.m_vertex1;
		edge.m_vertex0 = edge.m_vertex3;
		edge.m_vertex1 = edge.m_vertex2;
		edge.m_vertex2 = v1;
		edge.m_vertex3 = v0;
	}
}

template <typename Shape>
class ChainContact : public b2Contact
{
public:
	ChainContact(b2Fixture *a, int32 ia, b2Fixture *b, int32 ib)
		: b2Contact(a, ia, b, ib)
	{
	}

	static b2Contact *create(b2Fixture *a, int32 ia, b2Fixture *b, int32 ib, b2BlockAllocator *allocator)
	{
		// The memory comes from Box2D's block allocator, so destroy() must run the destructor by
		// hand and free the same size.
		void *mem = allocator->Allocate(sizeof(ChainContact));
		return new (mem) ChainContact(a, ia, b, ib);
	}

	static void destroy(b2Contact *contact, b2BlockAllocator *allocator)
	{
		invalidateWrapper(contact);
		((ChainContact *) contact)->~ChainContact();
		allocator->Free(contact, sizeof(ChainContact));
	}

	void Evaluate(b2Manifold *manifold, const b2Transform &xfA, const b2Transform &xfB) override
	{
		// The chain is always fixture A: it is registered as the first type, and Box2D swaps the
		// fixtures when they come the other way round.
		const b2ChainShape *chain = (const b2ChainShape *) m_fixtureA->GetShape();
		const Shape *other = (const Shape *) m_fixtureB->GetShape();
		b2EdgeShape edge;
		chain->GetChildEdge(&edge, m_indexA);
		// The centre goes from the other shape's space through the world into the chain's, where
		// the edge's vertices are.
		orientEdge(edge, chain, m_indexA, b2MulT(xfA, b2Mul(xfB, centreOf(other))));
		collide(manifold, &edge, xfA, other, xfB);
	}

private:
	static b2Vec2 centreOf(const b2CircleShape *s) { return s->m_p; }
	static b2Vec2 centreOf(const b2PolygonShape *s) { return s->m_centroid; }

	static void collide(b2Manifold *m, const b2EdgeShape *e, const b2Transform &xfA, const b2CircleShape *s, const b2Transform &xfB)
	{
		b2CollideEdgeAndCircle(m, e, xfA, s, xfB);
	}

	static void collide(b2Manifold *m, const b2EdgeShape *e, const b2Transform &xfA, const b2PolygonShape *s, const b2Transform &xfB)
	{
		b2CollideEdgeAndPolygon(m, e, xfA, s, xfB);
	}
};

// Only for reaching the tables, which Box2D keeps for its contact classes.
class Registry : public b2Contact
{
public:
	static void install()
	{
		// Without this, Box2D would fill the tables when it creates its first contact and
		// overwrite the hooks.
		if (!s_initialized)
		{
			InitializeRegisters();
			s_initialized = true;
		}
		for (int a = 0; a < typeCount; a++)
		{
			for (int b = 0; b < typeCount; b++)
			{
				original[a][b] = s_registers[a][b];
				if (s_registers[a][b].createFcn != nullptr)
					s_registers[a][b].destroyFcn = destroyHook;
			}
		}
		// Comes after the loop, so original keeps Box2D's own chain entries for remove().
		AddType(ChainContact<b2CircleShape>::create, ChainContact<b2CircleShape>::destroy, b2Shape::e_chain, b2Shape::e_circle);
		AddType(ChainContact<b2PolygonShape>::create, ChainContact<b2PolygonShape>::destroy, b2Shape::e_chain, b2Shape::e_polygon);
	}

	static void remove()
	{
		for (int a = 0; a < typeCount; a++)
			for (int b = 0; b < typeCount; b++)
				s_registers[a][b] = original[a][b];
	}
};

} // anonymous

void installContactHooks()
{
	// Modules can be opened from several Lua threads at once.
	static thread::RecursiveMutex *mutex = new thread::RecursiveMutex;
	thread::Lock lock(mutex);
	// A second install would save destroyHook as an original entry, and it would then call itself
	// without end.
	if (!installed)
	{
		Registry::install();
		installed = true;
	}
}

void removeContactHooks()
{
	if (installed)
	{
		Registry::remove();
		installed = false;
	}
}

} // box2d
} // physics
} // dido
