/*
 * Gives access to Box2D shapes in game units, through wrappers that either own the b2 shape or
 * look at one inside a fixture. Wrappers keep no geometry of their own: getters scale the stored
 * values up, while setters that take coordinates or a radius scale down, check, and only then
 * write. Ghost and loop flags live in a table keyed by the b2Shape pointer, so two wrappers over
 * one shape see the same flags. An entry has to go when its shape is freed, which the owning
 * destructor sees to.
 */
#include "Shape.h"
#include "Physics.h"
#include "Fixture.h"
#include "common/Memoizer.h"
#include "common/Exception.h"

#include <cmath>
#include <unordered_map>

namespace dido
{
namespace physics
{
namespace box2d
{

namespace
{

// Never destroyed: a Lua thread may still make or drop fixtures while the
// process exits.
std::unordered_map<const b2Shape *, Ghosts> &ghostTable()
{
	static auto *table = new std::unordered_map<const b2Shape *, Ghosts>;
	return *table;
}

b2Transform transformOf(float x, float y, float angle)
{
	b2Vec2 p = Physics::scaleDown(b2Vec2(x, y));
	didoAssert(isFinite(p) && isFinite(angle), "xf.p.IsValid() && b2IsValid(angle)");
	return b2Transform(p, b2Rot(angle));
}

} // anonymous

Ghosts getGhosts(const b2Shape *shape)
{
	auto &t = ghostTable();
	// Looked up with find, because operator[] would add an entry for each shape merely asked
	// about. A shape without an entry reads as all false.
	auto it = t.find(shape);
	return it == t.end() ? Ghosts() : it->second;
}

void setGhosts(const b2Shape *shape, const Ghosts &ghosts)
{
	// All false is stored as no entry, which getGhosts reads back the same way, so the table holds
	// only shapes with a flag set.
	if (!ghosts.previous && !ghosts.next && !ghosts.loop)
		ghostTable().erase(shape);
	else
		ghostTable()[shape] = ghosts;
}

void eraseGhosts(const b2Shape *shape)
{
	ghostTable().erase(shape);
}

Shape::Shape(b2Shape *shape, bool own)
	: shape(shape)
	, own(own)
{
	// Registered only when owning, and the destructor removes it under the same condition. A view
	// made for a fixture leaves Memoizer alone.
	if (own)
		Memoizer::add(shape, this);
}

Shape::Shape(b2Shape *shape, Fixture *fixture)
	: shape(shape)
	, own(false)
	, fixture(fixture)
{
}

Shape::~Shape()
{
	if (shape != nullptr && own)
	{
		// Both tables are keyed by address, so their entries go before the delete. Otherwise a new
		// shape at the same address would inherit these ghost flags.
		Memoizer::remove(shape);
		eraseGhosts(shape);
		delete shape;
	}
	shape = nullptr;
}

bool Shape::isValid() const
{
	// For a view the pointer alone proves nothing, as it is not cleared when the fixture goes; the
	// fixture has to be asked.
	return shape != nullptr && (own || (fixture && fixture->isValid()));
}

Shape::Type Shape::getType() const
{
	switch (shape->GetType())
	{
	case b2Shape::e_circle:
		return SHAPE_CIRCLE;
	case b2Shape::e_polygon:
		return SHAPE_POLYGON;
	case b2Shape::e_edge:
		return SHAPE_EDGE;
	case b2Shape::e_chain:
		return SHAPE_CHAIN;
	default:
		return SHAPE_INVALID;
	}
}

float Shape::getRadius() const
{
	// For polygons, edges and chains this is the thin skin Box2D keeps around them, not the size
	// of the outline.
	return Physics::scaleUp(shape->m_radius);
}

int Shape::getChildCount() const
{
	// A chain has one child per edge, so 5 vertices give 4; the other kinds have one.
	return shape->GetChildCount();
}

void Shape::checkChild(int child) const
{
	// Below 0 Box2D would read before the chain's vertices.
	if (shape->GetType() == b2Shape::e_chain)
	{
		didoAssert(child >= 0, "0 <= childIndex");
		// The bound is the vertex count, as in Box2D, where index m_count - 1 pairs the last
		// vertex with the first.
		didoAssert(child < ((b2ChainShape *) shape)->m_count, "childIndex < m_count");
	}
}

bool Shape::testPoint(float x, float y, float angle, float px, float py) const
{
	b2Transform xf = transformOf(x, y, angle);
	// Edges and chains have no inside, so Box2D answers false for them.
	return shape->TestPoint(xf, Physics::scaleDown(b2Vec2(px, py)));
}

bool Shape::rayCast(b2Vec2 p1, b2Vec2 p2, float maxFraction, float x, float y, float angle, int child, b2Vec2 &normal, float &fraction) const
{
	checkChild(child);
	b2Transform xf = transformOf(x, y, angle);
	b2RayCastInput input = Physics::rayInput(p1, p2, maxFraction);
	b2RayCastOutput output;
	if (!shape->RayCast(&output, input, xf, child))
		return false;
	// Neither output is scaled: the normal has unit length, and the fraction is a share of the
	// ray, so 0.25 from (0,0) to (100,0) is a hit at x = 25. On a miss both stay as the caller
	// left them.
	normal = output.normal;
	fraction = output.fraction;
	return true;
}

b2AABB Shape::computeAABB(float x, float y, float angle, int child) const
{
	checkChild(child);
	b2Transform xf = transformOf(x, y, angle);
	b2AABB box;
	shape->ComputeAABB(&box, xf, child);
	return Physics::scaleUp(box);
}

void Shape::computeMass(float density, float &cx, float &cy, float &mass, float &inertia) const
{
	// ComputeMass asserts on a polygon without area. A rectangle of zero width can exist, as its
	// factory tests only for finite numbers, and it is refused here.
	if (shape->GetType() == b2Shape::e_polygon)
		Physics::checkPolygonArea(*(b2PolygonShape *) shape);
	b2MassData data;
	shape->ComputeMass(&data, density);
	Physics::scaleUp(data, cx, cy, mass, inertia);
}

float CircleShape::getRadius() const
{
	return Physics::scaleUp(shape->m_radius);
}

void CircleShape::setRadius(float r)
{
	r = Physics::scaleDown(r);
	// Tested before the write, so a refused radius leaves the old one in place. Only the shape is
	// written; a body using it keeps its mass until that is reset.
	didoAssert(isFinite(r), "b2IsValid(m_radius)");
	shape->m_radius = r;
}

void CircleShape::getPoint(float &x, float &y) const
{
	b2Vec2 p = Physics::scaleUp(((b2CircleShape *) shape)->m_p);
	x = p.x;
	y = p.y;
}

void CircleShape::setPoint(float x, float y)
{
	b2Vec2 p = Physics::scaleDown(b2Vec2(x, y));
	didoAssert(isFinite(p), "m_p.IsValid()");
	((b2CircleShape *) shape)->m_p = p;
}

// Returns the hull as Box2D stored it, so the order and number of points can differ from those
// given: welded points and points along a side are gone.
std::vector<b2Vec2> PolygonShape::getPoints() const
{
	b2PolygonShape *p = (b2PolygonShape *) shape;
	std::vector<b2Vec2> points;
	for (int i = 0; i < p->m_count && i < b2_maxPolygonVertices; i++)
		points.push_back(Physics::scaleUp(p->m_vertices[i]));
	return points;
}

bool PolygonShape::validate() const
{
	return ((b2PolygonShape *) shape)->Validate();
}

namespace
{

// The slot is the shape's own vertex member, passed by reference. If the check throws, neither the
// slot nor the flag has changed.
void setGhost(b2Shape *shape, b2Vec2 &slot, float x, float y, bool next)
{
	b2Vec2 p = Physics::scaleDown(b2Vec2(x, y));
	didoAssert(isFinite(p), "vertex.IsValid()");
	slot = p;
	// The stored flags are read first and one is changed, so the other side and the loop flag
	// survive.
	Ghosts g = getGhosts(shape);
	(next ? g.next : g.previous) = true;
	setGhosts(shape, g);
}

// Drops the flag only; the coordinates stay in the shape, but getGhost no longer reports them.
void clearGhost(b2Shape *shape, bool next)
{
	Ghosts g = getGhosts(shape);
	(next ? g.next : g.previous) = false;
	setGhosts(shape, g);
}

bool getGhost(const b2Shape *shape, const b2Vec2 &slot, float &x, float &y, bool next)
{
	Ghosts g = getGhosts(shape);
	// The flag decides, not the slot: an open chain starts with made-up ghost vertices that no
	// script has set.
	if (!(next ? g.next : g.previous))
		return false;
	b2Vec2 p = Physics::scaleUp(slot);
	x = p.x;
	y = p.y;
	return true;
}

} // anonymous

// Edges stay two-sided, as scripts expect; the ghost vertices are kept only.
void EdgeShape::setNextVertex(float x, float y)
{
	// Box2D numbers the vertices along the line: 0 is the previous ghost, 1 and 2 are the edge, 3
	// is the next ghost.
	setGhost(shape, ((b2EdgeShape *) shape)->m_vertex3, x, y, true);
}

void EdgeShape::setNextVertex()
{
	clearGhost(shape, true);
}

void EdgeShape::setPreviousVertex(float x, float y)
{
	setGhost(shape, ((b2EdgeShape *) shape)->m_vertex0, x, y, false);
}

void EdgeShape::setPreviousVertex()
{
	clearGhost(shape, false);
}

bool EdgeShape::getNextVertex(float &x, float &y) const
{
	return getGhost(shape, ((b2EdgeShape *) shape)->m_vertex3, x, y, true);
}

bool EdgeShape::getPreviousVertex(float &x, float &y) const
{
	return getGhost(shape, ((b2EdgeShape *) shape)->m_vertex0, x, y, false);
}

void EdgeShape::getPoints(b2Vec2 &v1, b2Vec2 &v2) const
{
	b2EdgeShape *e = (b2EdgeShape *) shape;
	v1 = Physics::scaleUp(e->m_vertex1);
	v2 = Physics::scaleUp(e->m_vertex2);
}

ChainShape::ChainShape(b2ChainShape *shape, bool loop, bool own)
	: Shape(shape, own)
{
	// The loop flag is what isLoop reads later; the b2 chain itself holds only a list of vertices.
	Ghosts g = getGhosts(shape);
	g.loop = loop;
	setGhosts(shape, g);
}

// Leaves the table alone, so that making a view does not change the flags recorded for the
// fixture's shape.
ChainShape::ChainShape(b2Shape *shape, Fixture *fixture)
	: Shape(shape, fixture)
{
}

bool ChainShape::isLoop() const
{
	return getGhosts(shape).loop;
}

void ChainShape::setNextVertex(float x, float y)
{
	// On a loop the ghosts are the real neighbours across the seam, and replacing one would spoil
	// the join between the last edge and the first.
	if (isLoop())
		throw Exception("Physics error: Can't call setNextVertex on a loop ChainShape");
	setGhost(shape, chain()->m_nextVertex, x, y, true);
}

void ChainShape::setNextVertex()
{
	clearGhost(shape, true);
}

void ChainShape::setPreviousVertex(float x, float y)
{
	if (isLoop())
		throw Exception("Physics error: Can't call setPreviousVertex on a loop ChainShape");
	setGhost(shape, chain()->m_prevVertex, x, y, false);
}

void ChainShape::setPreviousVertex()
{
	clearGhost(shape, false);
}

bool ChainShape::getNextVertex(float &x, float &y) const
{
	return getGhost(shape, chain()->m_nextVertex, x, y, true);
}

bool ChainShape::getPreviousVertex(float &x, float &y) const
{
	return getGhost(shape, chain()->m_prevVertex, x, y, false);
}

EdgeShape *ChainShape::getChildEdge(int index) const
{
	b2ChainShape *c = chain();
	didoAssert(0 <= index && index < c->m_count - 1, "0 <= index && index < m_count - 1");
	b2EdgeShape *e = new b2EdgeShape();
	c->GetChildEdge(e, index);
	// GetChildEdge marks its result one-sided; clearing that makes the copy collide like an edge
	// from newEdgeShape.
	e->m_oneSided = false;

	Ghosts cg = getGhosts(c);
	Ghosts eg;
	// Inner edges have real neighbours. In an open chain of 4 vertices with no ghosts set, edge 0
	// gets next, edge 1 gets both and edge 2 gets previous.
	eg.previous = index > 0 || cg.previous || cg.loop;
	eg.next = index < c->m_count - 2 || cg.next || cg.loop;
	// The wrapper owns a copy, so changing it does not touch the chain.
	EdgeShape *edge = new EdgeShape(e, true);
	setGhosts(e, eg);
	return edge;
}

int ChainShape::getVertexCount() const
{
	// A loop counts its repeated first point: made from 4 points, it returns 5.
	return chain()->m_count;
}

b2Vec2 ChainShape::getPoint(int index) const
{
	if (index < 0 || index >= chain()->m_count)
		throw Exception("Physics error: index out of bounds");
	return Physics::scaleUp(chain()->m_vertices[index]);
}

const b2Vec2 *ChainShape::getPoints() const
{
	// Points into the chain's own array, in Box2D units unlike getPoint, and is good only while
	// the shape lives.
	return chain()->m_vertices;
}

} // box2d
} // physics
} // dido
