/*
 * Builds worlds, bodies, fixtures and shapes from game units, checks their input, and finds the
 * engine object behind a Box2D pointer. The shape factories share one course: scale the input down
 * by the static meter, test it with didoAssert, then allocate the b2 shape and give it to an
 * owning wrapper. Because the tests come before the allocation, refused input leaves nothing to
 * free. Polygons and chains need more than a finite test, so checkPolygon and checkChain go
 * through the points in Box2D units first.
 */
#include "Physics.h"
#include "World.h"
#include "Body.h"
#include "Fixture.h"
#include "Shape.h"
#include "Contacts.h"
#include "common/Exception.h"
#include "common/Memoizer.h"

#include <cmath>

namespace dido
{
namespace physics
{
namespace box2d
{

void didoAssert(bool condition, const char *text)
{
	// The text is an argument of a fixed format, so a percent sign inside it is printed and not
	// read as a directive.
	if (!condition)
		throw Exception("Box2D assertion failed: %s", text);
}

namespace
{

template <typename T>
T *find(void *key, const char *escaped)
{
	// The cast is unchecked: it holds only if the object stored under this key is a T, which the
	// callers below settle by the Box2D type they accept.
	T *t = (T *) Memoizer::find(key);
	if (t == nullptr)
		throw Exception(escaped);
	return t;
}

} // anonymous

Body *findBody(b2Body *b)
{
	return find<Body>(b, "A body has escaped Memoizer!");
}

Fixture *findFixture(b2Fixture *f)
{
	return find<Fixture>(f, "A fixture has escaped Memoizer!");
}

Joint *findJoint(b2Joint *j)
{
	return find<Joint>(j, "A joint has escaped Memoizer!");
}

// Game units per Box2D metre. At 30, a length of 60 becomes 2.0 in Box2D and scales back up to 60.
int Physics::meter = 30;

Physics::Physics()
{
	installContactHooks();
}

Physics::~Physics()
{
}

World *Physics::newWorld(float gx, float gy, bool sleep)
{
	return new World(b2Vec2(gx, gy), sleep);
}

Body *Physics::newBody(World *world, float x, float y, physics::Body::Type type)
{
	return new Body(world, b2Vec2(x, y), type);
}

Fixture *Physics::newFixture(Body *body, Shape *shape, float density)
{
	return new Fixture(body, shape, density);
}

CircleShape *Physics::newCircleShape(float radius)
{
	return newCircleShape(0.0f, 0.0f, radius);
}

CircleShape *Physics::newCircleShape(float x, float y, float radius)
{
	b2Vec2 p = scaleDown(b2Vec2(x, y));
	float r = scaleDown(radius);
	didoAssert(isFinite(p) && isFinite(r), "m_p.IsValid() && b2IsValid(m_radius)");
	b2CircleShape *s = new b2CircleShape();
	s->m_p = p;
	s->m_radius = r;
	return new CircleShape(s, true);
}

PolygonShape *Physics::newRectangleShape(float w, float h)
{
	return newRectangleShape(0.0f, 0.0f, w, h, 0.0f);
}

PolygonShape *Physics::newRectangleShape(float x, float y, float w, float h, float angle)
{
	b2Vec2 c = scaleDown(b2Vec2(x, y));
	// SetAsBox takes half extents: with the meter at 30, a width of 120 gives hx = 120 * 0.5 / 30
	// = 2.
	float hx = scaleDown(w * 0.5f), hy = scaleDown(h * 0.5f);
	didoAssert(isFinite(c) && isFinite(hx) && isFinite(hy) && isFinite(angle), "center.IsValid() && b2IsValid(angle)");
	b2PolygonShape *s = new b2PolygonShape();
	s->SetAsBox(hx, hy, c, angle);
	return new PolygonShape(s, true);
}

EdgeShape *Physics::newEdgeShape(float x1, float y1, float x2, float y2)
{
	b2Vec2 v1 = scaleDown(b2Vec2(x1, y1)), v2 = scaleDown(b2Vec2(x2, y2));
	didoAssert(isFinite(v1) && isFinite(v2), "v1.IsValid() && v2.IsValid()");
	b2EdgeShape *s = new b2EdgeShape();
	// SetTwoSided also clears the one-sided flag, so the edge collides from both sides and its
	// ghost vertices have no effect.
	s->SetTwoSided(v1, v2);
	return new EdgeShape(s, true);
}

PolygonShape *Physics::newPolygonShape(const std::vector<b2Vec2> &vertices)
{
	std::vector<b2Vec2> points(vertices.size());
	for (size_t i = 0; i < vertices.size(); i++)
		points[i] = scaleDown(vertices[i]);
	// The scaled points are the ones to check, since the weld distance and the least area are in
	// Box2D units.
	checkPolygon(points.data(), (int) points.size());
	b2PolygonShape *s = new b2PolygonShape();
	s->Set(points.data(), (int) points.size());
	return new PolygonShape(s, true);
}

ChainShape *Physics::newChainShape(bool loop, const std::vector<b2Vec2> &vertices)
{
	std::vector<b2Vec2> points(vertices.size());
	for (size_t i = 0; i < vertices.size(); i++)
		points[i] = scaleDown(vertices[i]);
	int n = (int) points.size();
	// Has to come before the ghost vertices are worked out: they read points[1] and points[n - 2],
	// so two points must exist.
	checkChain(points.data(), n, loop);

	b2ChainShape *s = new b2ChainShape();
	// CreateLoop repeats the first point at the end and takes its ghosts from the neighbours
	// across the seam: 4 points give 5 stored vertices and 4 edges.
	if (loop)
		s->CreateLoop(points.data(), n);
	else
	{
		// 2.4.1 wants ghost vertices at both ends; straight extensions stand in
		// until a script sets them, and the ghost flags say they are absent.
		b2Vec2 prev = points[0] - (points[1] - points[0]);
		// For (0,0), (1,0), (3,0) prev is (-1,0) and next is (5,0).
		b2Vec2 next = points[n - 1] + (points[n - 1] - points[n - 2]);
		s->CreateChain(points.data(), n, prev, next);
	}
	return new ChainShape(s, loop, true);
}

void Physics::setMeter(int scale)
{
	// Zero would make scaleDown divide by zero, and a negative scale would mirror coordinates and
	// swap the corners of boxes.
	if (scale <= 0)
		throw Exception("Physics error: invalid meter");
	// Numbers already stored in Box2D are not converted: a radius kept as 2 reads as 60 with the
	// meter at 30 and as 100 at 50.
	meter = scale;
}

int Physics::getMeter()
{
	return meter;
}

b2AABB Physics::scaleDown(const b2AABB &a)
{
	b2AABB r;
	r.lowerBound = scaleDown(a.lowerBound);
	r.upperBound = scaleDown(a.upperBound);
	return r;
}

b2AABB Physics::scaleUp(const b2AABB &a)
{
	b2AABB r;
	r.lowerBound = scaleUp(a.lowerBound);
	r.upperBound = scaleUp(a.upperBound);
	return r;
}

void Physics::scaleUp(const b2MassData &data, float &x, float &y, float &mass, float &inertia)
{
	b2Vec2 c = scaleUp(data.center);
	x = c.x;
	y = c.y;
	mass = data.mass;
	inertia = scaleUp(scaleUp(data.I));
}

namespace
{

// Twice the polygon's signed area, as Box2D sums it from the first vertex.
float polygonArea(const b2Vec2 *vs, int count)
{
	// For the square (0,0), (1,0), (1,1), (0,1) the terms are 0, 0.5, 0.5 and 0, so the result is
	// 1; the same corners clockwise give -1.
	float area = 0.0f;
	// Corners are taken relative to the first one, which keeps the products small, and so more
	// exact, for a polygon far from the origin.
	b2Vec2 s = vs[0];
	for (int i = 0; i < count; i++)
	{
		b2Vec2 e1 = vs[i] - s;
		b2Vec2 e2 = (i + 1 < count ? vs[i + 1] : vs[0]) - s;
		area += 0.5f * b2Cross(e1, e2);
	}
	return area;
}

// Box2D refuses areas at its epsilon; a small margin keeps our rounding
// from letting through what the library's would refuse.
const float minArea = 4.0f * b2_epsilon;

} // anonymous

// Follows the steps of b2PolygonShape::Set and throws where Set would assert. The hull built here
// is only judged; Set makes its own from the same points.
void Physics::checkPolygon(const b2Vec2 *vertices, int count)
{
	// Duplicates count towards the upper limit, because welding comes later.
	didoAssert(count >= 3 && count <= b2_maxPolygonVertices, "3 <= count && count <= b2_maxPolygonVertices");
	for (int i = 0; i < count; i++)
		didoAssert(isFinite(vertices[i]), "vertices[i].IsValid()");

	// Points closer than half the linear slop are welded together.
	std::vector<b2Vec2> ps;
	const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
	for (int i = 0; i < count; i++)
	{
		bool unique = true;
		for (const b2Vec2 &p : ps)
		{
			// The earlier of two close points stays and the later one is dropped, so the order of
			// the input decides which is kept.
			if (b2DistanceSquared(vertices[i], p) < weld)
			{
				unique = false;
				break;
			}
		}
		if (unique)
			ps.push_back(vertices[i]);
	}
	int n = (int) ps.size();
	didoAssert(n >= 3, "false");

	// Gift wrapping from the rightmost (then lowest) point.
	int i0 = 0;
	for (int i = 1; i < n; i++)
	{
		if (ps[i].x > ps[i0].x || (ps[i].x == ps[i0].x && ps[i].y < ps[i0].y))
			i0 = i;
	}
	std::vector<b2Vec2> hull;
	int ih = i0;
	// Rounding could keep the wrap from coming back to i0. The guard stops it after n + 1 rounds,
	// and the assertion below then throws.
	for (int guard = 0; guard <= n; guard++)
	{
		hull.push_back(ps[ih]);
		int ie = 0;
		for (int j = 1; j < n; j++)
		{
			// While the candidate is the current point itself, r would be the zero vector and no
			// cross product could tell points apart, so j is taken as it comes.
			if (ie == ih)
			{
				ie = j;
				continue;
			}
			// A negative cross product puts j clockwise of the candidate, so j replaces it and the
			// hull runs counter-clockwise. From (1,0) with candidate (0,0), the point (1,1) gives
			// -1 and wins.
			b2Vec2 r = ps[ie] - ps[ih];
			b2Vec2 v = ps[j] - ps[ih];
			float c = b2Cross(r, v);
			if (c < 0.0f)
				ie = j;
			// Of points in one line the farthest wins, so a point in the middle of a side does not
			// become a corner.
			if (c == 0.0f && v.LengthSquared() > r.LengthSquared())
				ie = j;
		}
		ih = ie;
		if (ie == i0)
			break;
	}
	// Three points in a line wrap to their two ends and fail here.
	didoAssert(hull.size() >= 3 && ih == i0, "false");
	didoAssert(polygonArea(hull.data(), (int) hull.size()) > minArea, "area > b2_epsilon");
}

void Physics::checkPolygonArea(const b2PolygonShape &polygon)
{
	// Judges the vertices stored in the shape, for polygons such as rectangles that were built
	// without checkPolygon.
	didoAssert(polygonArea(polygon.m_vertices, polygon.m_count) > minArea, "area > b2_epsilon");
}

b2RayCastInput Physics::rayInput(const b2Vec2 &p1, const b2Vec2 &p2, float maxFraction)
{
	b2RayCastInput input;
	input.p1 = scaleDown(p1);
	input.p2 = scaleDown(p2);
	// A ratio along the ray and not a length, so it is not scaled.
	input.maxFraction = maxFraction;
	didoAssert(isFinite(input.p1) && isFinite(input.p2) && isFinite(input.maxFraction) && input.maxFraction >= 0.0f,
		"input.p1.IsValid() && input.p2.IsValid() && 0.0f <= input.maxFraction");
	return input;
}

void Physics::checkChain(const b2Vec2 *vertices, int count, bool loop)
{
	for (int i = 0; i < count; i++)
		didoAssert(isFinite(vertices[i]), "vertices[i].IsValid()");
	// Close neighbours are refused here, not welded as in checkPolygon, since a chain keeps its
	// vertices as given. A distance of exactly the slop is refused too.
	const float slop2 = b2_linearSlop * b2_linearSlop;
	if (loop)
	{
		didoAssert(count >= 3, "count >= 3");
		for (int i = 1; i < count; i++)
			didoAssert(b2DistanceSquared(vertices[i - 1], vertices[i]) > slop2, "b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop");
	}
	else
	{
		didoAssert(count >= 2, "count >= 2");
		for (int i = 1; i < count; i++)
			didoAssert(b2DistanceSquared(vertices[i - 1], vertices[i]) > slop2, "b2DistanceSquared(vertices[i-1], vertices[i]) > b2_linearSlop * b2_linearSlop");
	}
}

} // box2d
} // physics
} // dido
