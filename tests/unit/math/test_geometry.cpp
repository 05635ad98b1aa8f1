/*
 * Checks Math's polygon and gamma functions and the life of its static instance. Triangulations
 * are judged by local helpers: cross() gives a triangle's winding and area() its size, so a result
 * can be verified without knowing which triangles were chosen. One square fixes the exact output
 * as well. Convexity and gamma are compared with tables and with the formulas written out.
 */
#include "modules/math/MathModule.h"
#include "common/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using dido::Vector;
using dido::math::Math;
using dido::math::Triangle;

namespace
{

typedef std::vector<Vector> Polygon;

// Twice the signed area of the triangle a, b, c: positive when it turns counter-clockwise with y
// pointing up, zero when the points are in line.
float cross(const Vector &a, const Vector &b, const Vector &c)
{
	return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

double area(const Polygon &p)
{
	double s = 0;
	for (size_t i = 0; i < p.size(); i++)
	{
		// The modulo joins the last point to the first, closing the outline. The absolute value
		// below makes the winding irrelevant: the 10 by 10 square gives 200 / 2 = 100 either way
		// round.
		const Vector &a = p[i], &b = p[(i + 1) % p.size()];
		s += (double) a.x * b.y - (double) b.x * a.y;
	}
	return std::fabs(s) / 2;
}

std::string triangulateError(const Polygon &p)
{
	// Only the engine's exception becomes text; success gives "", and an exception of another type
	// passes through and fails the test.
	try
	{
		Math::instance.triangulate(p);
	}
	catch (const dido::Exception &e)
	{
		return e.what();
	}
	return "";
}

Polygon star(int points, float outer, float inner)
{
	Polygon p;
	for (int i = 0; i < 2 * points; i++)
	{
		// Even steps lie on the outer radius and odd ones on the inner, pi / points apart: star(5,
		// 10, 4) starts at (10, 0) and its next corner is 4 from the centre at 36 degrees.
		float r = (i % 2) ? inner : outer;
		double a = M_PI * i / points;
		p.push_back(Vector((float) (r * std::cos(a)), (float) (r * std::sin(a))));
	}
	return p;
}

} // anonymous

TEST(Triangulate, ExactTrianglesOfTheSquare)
{
	std::vector<Triangle> t = Math::instance.triangulate({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
	ASSERT_EQ(t.size(), 2u);
	// The input runs clockwise, yet both triangles come out counter-clockwise. Vertex order is
	// part of the check, and equality is exact because coordinates are passed on without
	// arithmetic.
	const float expected[2][6] = {{10, 10, 0, 10, 0, 0}, {10, 10, 0, 0, 10, 0}};
	for (int i = 0; i < 2; i++)
	{
		const float got[6] = {t[i].a.x, t[i].a.y, t[i].b.x, t[i].b.y, t[i].c.x, t[i].c.y};
		for (int k = 0; k < 6; k++)
			EXPECT_EQ(got[k], expected[i][k]) << "triangle " << i << " value " << k;
	}
}

TEST(Triangulate, CoversThePolygonCounterClockwise)
{
	const Polygon cases[] = {
		{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
		{{0, 0}, {0, 10}, {10, 10}, {10, 0}},
		{{0, 0}, {10, 0}, {10, 10}, {5, 3}, {0, 10}},
		{{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {4, 3}, {4, 4}, {0, 4}},
		star(5, 10, 4),
		star(12, 30, 29),
	};
	for (const Polygon &p : cases)
	{
		SCOPED_TRACE(p.size());
		std::vector<Triangle> t = Math::instance.triangulate(p);
		// A simple polygon of n corners splits into n - 2 triangles. With that count, no clockwise
		// triangle and areas that add up to the whole, gaps and overlaps would have to cancel out
		// to go unnoticed.
		ASSERT_EQ(t.size(), p.size() - 2);
		double sum = 0;
		for (const Triangle &tri : t)
		{
			EXPECT_GE(cross(tri.a, tri.b, tri.c), 0.0f);
			sum += area({tri.a, tri.b, tri.c});
		}
		EXPECT_NEAR(sum, area(p), 1e-3 * area(p));
	}
}

TEST(Triangulate, Failures)
{
	EXPECT_EQ(triangulateError({{0, 0}, {1, 1}}), "Not a polygon");
	EXPECT_EQ(triangulateError({{4, 1}, {4, 3}, {0, 1}, {0, 3}, {1, 0}}), "Cannot triangulate polygon.");

	// Three points are one triangle, whatever they are.
	std::vector<Triangle> t = Math::instance.triangulate({{0, 0}, {1, 1}, {2, 2}});
	// The points are collinear, so the triangle has no area; it is returned all the same.
	ASSERT_EQ(t.size(), 1u);
	EXPECT_EQ(t[0].c, Vector(2, 2));
}

TEST(IsConvex, Table)
{
	struct Case
	{
		const char *name;
		Polygon p;
		bool convex;
	};
	const Case cases[] = {
		{"two points", {{0, 0}, {1, 1}}, false},
		{"square ccw", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
		{"square cw", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true},
		{"triangle", {{0, 0}, {5, 1}, {1, 4}}, true},
		{"collinear corner", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
		{"dart", {{0, 0}, {10, 0}, {10, 10}, {5, 3}, {0, 10}}, false},
		{"dart cw", {{0, 10}, {5, 3}, {10, 10}, {10, 0}, {0, 0}}, false},
		// The turn at the last vertex is straight: it must not decide.
		{"dart with straight last turn", {{0, 0}, {10, 0}, {10, 10}, {5, 3}, {0, 10}, {0, 5}}, false},
		{"notch behind straight last turn", {{0, 0}, {4, 0}, {4, 4}, {2, 2}, {0, 4}, {0, 2}}, false},
		{"pentagram", {{10, 0}, {-8.09f, 5.88f}, {3.09f, -9.51f}, {3.09f, 9.51f}, {-8.09f, -5.88f}}, false},
		{"hexagon", {{2, 0}, {1, 1.7f}, {-1, 1.7f}, {-2, 0}, {-1, -1.7f}, {1, -1.7f}}, true},
	};
	// Straight corners are allowed, but turns must agree in direction. The pentagram turns the
	// same way at each corner, 144 degrees five times, so comparing signs alone would accept it;
	// it goes round twice and must be refused.
	for (const Case &c : cases)
		EXPECT_EQ(Math::instance.isConvex(c.p), c.convex) << c.name;
}

TEST(Gamma, ConversionsAndRoundTrip)
{
	const Math &m = Math::instance;
	EXPECT_EQ(m.gammaToLinear(0.0f), 0.0f);
	EXPECT_EQ(m.gammaToLinear(1.0f), 1.0f);
	// The threshold itself still belongs to the linear part; 0.5 lies on the power curve, (0.5 +
	// 0.055) / 1.055 to the power 2.4.
	EXPECT_EQ(m.gammaToLinear(0.04045f), 0.04045f / 12.92f);
	EXPECT_EQ(m.gammaToLinear(0.5f), powf(0.555f / 1.055f, 2.4f));
	EXPECT_NEAR(m.gammaToLinear(0.5f), 0.21404f, 1e-5f);
	EXPECT_EQ(m.linearToGamma(0.0031308f), 0.0031308f * 12.92f);
	EXPECT_NEAR(m.linearToGamma(0.21404f), 0.5f, 1e-5f);
	EXPECT_NEAR(m.linearToGamma(1.0f), 1.0f, 1e-6f);

	for (int i = 0; i <= 255; i++)
	{
		float c = i / 255.0f;
		EXPECT_NEAR(m.linearToGamma(m.gammaToLinear(c)), c, 2e-6f) << i;
	}
}

TEST(MathModule, OneStaticInstanceThatNeverDies)
{
	EXPECT_STREQ(Math::instance.getName(), "dido.math");
	EXPECT_EQ(Math::instance.getModuleType(), dido::Module::MODULE_MATH);
	// A reference beyond the first keeps a single release from reaching zero and deleting a static
	// object.
	EXPECT_GE(Math::instance.getReferenceCount(), 2);
}
