/*
 * Checks BezierCurve against hand-worked points, an independent Bernstein sum and exact exception
 * messages. Curves come from corner(), a quadratic, from cubic(), or from short point lists, and
 * results go through expectPoint or thrown(). The rendering tests fix how many points a polyline
 * has and where its joints lie, and the renderSegment tests then treat that polyline as the
 * reference to slice. A raw pointer from getSegment belongs to the caller, who must release it.
 */
#include "modules/math/BezierCurve.h"
#include "common/Exception.h"
#include "common/StrongRef.h"
#include "testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using dido::Vector;
using dido::math::BezierCurve;

namespace
{

std::vector<Vector> corner() { return {{0, 0}, {10, 0}, {10, 10}}; }
std::vector<Vector> cubic() { return {{0, 0}, {0, 10}, {10, 10}, {10, 0}}; }

// An eps of 0 demands exact equality, used where coordinates are copied or stay whole numbers.
// Failures are reported at the lines in here, so looping callers add a SCOPED_TRACE to tell the
// cases apart.
void expectPoint(const Vector &v, float x, float y, float eps = 1e-5f)
{
	EXPECT_NEAR(v.x, x, eps);
	EXPECT_NEAR(v.y, y, eps);
}

// Bernstein form, for comparison with de Casteljau.
Vector bernstein(const std::vector<Vector> &p, double t)
{
	// n is the degree. It would wrap to a huge value for an empty p, so callers must pass at least
	// one point.
	size_t n = p.size() - 1;
	double x = 0, y = 0;
	for (size_t i = 0; i <= n; i++)
	{
		// Binomial coefficient n over i, built factor by factor: for n = 3, i = 2 it goes 1, 3, 3.
		// Multiplying before dividing keeps each intermediate a whole number.
		double c = 1;
		for (size_t k = 0; k < i; k++)
			c = c * (double) (n - k) / (double) (k + 1);
		// std::pow(0, 0) is 1, so t = 0 and t = 1 give full weight to the first and last point
		// without a special case.
		double w = c * std::pow(t, (double) i) * std::pow(1 - t, (double) (n - i));
		x += w * p[i].x;
		y += w * p[i].y;
	}
	return Vector((float) x, (float) y);
}

const char *NOT_ENOUGH = "Invalid Bezier curve: Not enough control points.";

} // anonymous

TEST(BezierCurve, EvaluateMatchesTheBernsteinForm)
{
	BezierCurve c(corner());
	expectPoint(c.evaluate(0), 0, 0);
	expectPoint(c.evaluate(1), 10, 10);
	// The weights at 0.5 are 0.25, 0.5 and 0.25: x = 5 + 2.5 and y = 2.5.
	expectPoint(c.evaluate(0.5), 7.5, 2.5);

	BezierCurve k(cubic());
	for (double t : {0.0, 0.1, 0.25, 0.5, 0.8, 1.0})
	{
		Vector b = bernstein(cubic(), t);
		expectPoint(k.evaluate(t), b.x, b.y, 1e-4f);
	}

	EXPECT_EQ(thrown([&] { c.evaluate(1.5); }), "Invalid evaluation parameter: must be between 0 and 1");
	EXPECT_EQ(thrown([&] { c.evaluate(-0.1); }), "Invalid evaluation parameter: must be between 0 and 1");
	EXPECT_EQ(thrown([] { BezierCurve({{1, 1}}).evaluate(0.5); }), NOT_ENOUGH);
}

TEST(BezierCurve, IndicesWrap)
{
	BezierCurve c(corner());
	struct Case
	{
		int index;
		float x, y;
	};
	// An index wraps modulo the three points in both directions: -4 lands on 2, -3000001 on 2, and
	// 1999999999 on 1. The huge values also show that the result holds far outside the count.
	const Case cases[] = {{0, 0, 0}, {-3, 0, 0}, {3, 0, 0}, {-1, 10, 10}, {1, 10, 0}, {5, 10, 10}, {-4, 10, 10}, {-3000001, 10, 10}, {2000000000, 10, 10}, {1999999999, 10, 0}};
	for (const Case &k : cases)
	{
		SCOPED_TRACE(k.index);
		expectPoint(c.getControlPoint(k.index), k.x, k.y, 0);
	}

	c.setControlPoint(-1, Vector(3, 4));
	expectPoint(c.getControlPoint(2), 3, 4, 0);
	// 4 wraps to 1, so the middle point goes and the one set to (3, 4) moves down to index 1.
	c.removeControlPoint(4);
	ASSERT_EQ(c.getControlPointCount(), 2u);
	expectPoint(c.getControlPoint(1), 3, 4, 0);
}

TEST(BezierCurve, InsertBeforeTheGivenPosition)
{
	struct Case
	{
		int index;
		std::vector<float> xs;
	};
	// Points 0, 1, 2 (by x); insert x = 9.
	const Case cases[] = {
		{-1, {0, 1, 9, 2}},
		{0, {9, 0, 1, 2}},
		{3, {0, 1, 2, 9}},
		{-3, {9, 0, 1, 2}},
		{4, {0, 9, 1, 2}},
		{6, {0, 1, 2, 9}},
		{-4, {0, 1, 9, 2}},
	};
	// Insertion has one more valid position than reading, since 3 means append. Larger indices
	// drop by 3 until they fit, so 4 becomes 1 but 6 becomes 3, the end and not the front.
	// Negative ones count from the end: -1 inserts before the last point.
	for (const Case &k : cases)
	{
		SCOPED_TRACE(k.index);
		BezierCurve c({{0, 0}, {1, 0}, {2, 0}});
		c.insertControlPoint(Vector(9, 0), k.index);
		// Must stop the test on a mismatch: getControlPoint wraps, so reading past the count would
		// quietly return some other point.
		ASSERT_EQ(c.getControlPointCount(), k.xs.size());
		for (size_t i = 0; i < k.xs.size(); i++)
			EXPECT_EQ(c.getControlPoint((int) i).x, k.xs[i]);
	}
}

TEST(BezierCurve, EmptyCurveNeitherLoopsNorReads)
{
	BezierCurve c({});
	EXPECT_EQ(c.getDegree(), -1);
	EXPECT_EQ(thrown([&] { c.getControlPoint(0); }), NOT_ENOUGH);
	EXPECT_EQ(thrown([&] { c.getControlPoint(-1); }), NOT_ENOUGH);
	EXPECT_EQ(thrown([&] { c.setControlPoint(2, Vector()); }), NOT_ENOUGH);
	EXPECT_EQ(thrown([&] { c.removeControlPoint(-1); }), NOT_ENOUGH);
	// The delete would only run if a segment came back, so that an unexpected success does not
	// leak it.
	EXPECT_EQ(thrown([&] { delete c.getSegment(0.2, 0.4); }), NOT_ENOUGH);
	EXPECT_EQ(thrown([&] { c.getDerivative(); }), "Cannot derive a curve of degree < 1.");
	EXPECT_EQ(thrown([&] { c.render(5); }), NOT_ENOUGH);
	EXPECT_EQ(thrown([&] { c.renderSegment(0, 1, 5); }), NOT_ENOUGH);

	// The first point goes in at any index.
	c.insertControlPoint(Vector(1, 2), -1);
	// With one point present, -1 wraps to 0, so (3, 4) goes in front of (1, 2).
	c.insertControlPoint(Vector(3, 4), -1);
	ASSERT_EQ(c.getControlPointCount(), 2u);
	expectPoint(c.getControlPoint(0), 3, 4, 0);

	BezierCurve d({});
	d.insertControlPoint(Vector(5, 6), 7);
	expectPoint(d.getControlPoint(0), 5, 6, 0);
}

TEST(BezierCurve, RenderCountsAndEnds)
{
	struct Case
	{
		std::vector<Vector> points;
		int accuracy;
		size_t count;
	};
	// The count is degree * 2^accuracy + 1, as neighbouring pieces share their joint: 3 * 32 + 1 =
	// 97 for a cubic at 5, 2 * 16 + 1 = 33 for the quadratic at 4. Accuracy of zero or less leaves
	// the control polygon itself.
	const Case cases[] = {
		{cubic(), 5, 97},
		{cubic(), 0, 4},
		{cubic(), -3, 4},
		{cubic(), 1, 7},
		{corner(), 4, 33},
		{{{0, 0}, {4, 2}}, 3, 9},
		{cubic(), 16, 196609},
	};
	for (const Case &k : cases)
	{
		SCOPED_TRACE(k.accuracy);
		BezierCurve c(k.points);
		std::vector<Vector> v = c.render(k.accuracy);
		ASSERT_EQ(v.size(), k.count);
		EXPECT_EQ(v.front(), k.points.front());
		EXPECT_EQ(v.back(), k.points.back());
	}

	// The polyline is the control polygons of the 2^k pieces: their joints lie
	// on the curve, evenly in t.
	BezierCurve c(cubic());
	// Accuracy 3 gives 8 cubic pieces and 25 points. Every third one is a joint, so v[3 * i] sits
	// at t = i / 8; the points between are control points and need not lie on the curve.
	std::vector<Vector> v = c.render(3);
	for (size_t i = 0; i <= 8; i++)
	{
		Vector e = c.evaluate((double) i / 8.0);
		expectPoint(v[3 * i], e.x, e.y, 1e-4f);
	}

	std::vector<Vector> zero = c.render(0);
	EXPECT_EQ(zero, cubic());
}

TEST(BezierCurve, RenderAccuracyIsBounded)
{
	// The bound is 2^24 points: a cubic at accuracy k gives 3 * 2^k + 1, a line 2^k + 1.
	const std::string refused = "Invalid Bezier curve accuracy: more than 16777216 points.";
	BezierCurve c(cubic());
	BezierCurve line({{0, 0}, {1, 1}});

	EXPECT_EQ(c.render(12).size(), 3u * (1u << 12) + 1);

	// 3 * 2^23 + 1 is 25165825, well over the bound, while the line at 24 exceeds it by exactly
	// one point. Accuracies of 31, 64 and more must be refused before 2^k is formed in an integer
	// that cannot hold it.
	EXPECT_EQ(thrown([&] { c.render(23); }), refused);
	EXPECT_EQ(thrown([&] { line.render(24); }), refused);
	EXPECT_EQ(thrown([&] { c.render(31); }), refused);
	EXPECT_EQ(thrown([&] { c.render(64); }), refused);
	EXPECT_EQ(thrown([&] { c.render(2000000000); }), refused);
	EXPECT_EQ(thrown([&] { c.renderSegment(0, 1, 100); }), refused);
}

TEST(BezierCurve, RenderSegment)
{
	BezierCurve c(cubic());
	std::vector<Vector> all = c.render(5);
	size_t m = all.size();

	EXPECT_EQ(c.renderSegment(0, 1, 5), all);
	// Swapped ends select the same part, in the same direction; equal ends select nothing.
	EXPECT_EQ(c.renderSegment(1, 0, 5), all);
	EXPECT_TRUE(c.renderSegment(0.5, 0.5, 5).empty());

	std::vector<Vector> half = c.renderSegment(0.25, 0.5, 5);
	// The start is truncated and the end rounded half up. With m = 97 that is 24.25 to 24 and 48.5
	// + 0.5 to 49, so 25 points.
	size_t from = (size_t) (0.25 * m), to = (size_t) (0.5 * m + 0.5);
	ASSERT_EQ(half.size(), to - from);
	EXPECT_EQ(half.front(), all[from]);

	// Parameters past the ends stop at the ends.
	EXPECT_EQ(c.renderSegment(0.5, 3, 5), std::vector<Vector>(all.begin() + (ptrdiff_t) (0.5 * m), all.end()));
	EXPECT_EQ(c.renderSegment(-2, 1, 5), all);
	EXPECT_TRUE(c.renderSegment(2, 3, 5).empty());
	EXPECT_TRUE(c.renderSegment(-3, -2, 5).empty());
	EXPECT_EQ(c.renderSegment(-INFINITY, INFINITY, 5), all);
}

TEST(BezierCurve, SegmentTracesThePart)
{
	BezierCurve c(cubic());
	dido::StrongRef<BezierCurve> s;
	BezierCurve *raw = c.getSegment(0.25, 0.75);
	s.set(raw);
	// The StrongRef holds its own reference after set(), so the one that came with the new object
	// is given back here. Releasing before set() could destroy the segment.
	raw->release();

	ASSERT_EQ(s->getControlPointCount(), 4u);
	Vector a = c.evaluate(0.25), b = c.evaluate(0.75);
	expectPoint(s->evaluate(0), a.x, a.y, 1e-4f);
	expectPoint(s->evaluate(1), b.x, b.y, 1e-4f);
	// The segment is reparametrised to 0..1: its 0.5 is 0.25 + 0.5 * 0.5 = 0.5 on the whole curve.
	Vector mid = c.evaluate(0.5);
	expectPoint(s->evaluate(0.5), mid.x, mid.y, 1e-4f);

	EXPECT_EQ(thrown([&] { delete c.getSegment(0.5, 0.5); }), "Invalid segment parameters: t1 must be smaller than t2");
	EXPECT_EQ(thrown([&] { delete c.getSegment(-0.5, 0.5); }), "Invalid segment parameters: must be between 0 and 1");
	EXPECT_EQ(thrown([&] { delete c.getSegment(0.5, 1.5); }), "Invalid segment parameters: must be between 0 and 1");

	// A single point cannot be evaluated, but it can be cut: the segment is that same point.
	BezierCurve one({{3, 4}});
	BezierCurve *p = one.getSegment(0.1, 0.2);
	ASSERT_EQ(p->getControlPointCount(), 1u);
	expectPoint(p->getControlPoint(0), 3, 4, 0);
	p->release();
}

TEST(BezierCurve, DerivativeAndTransforms)
{
	BezierCurve line({{0, 0}, {4, 2}});
	BezierCurve d = line.getDerivative();
	ASSERT_EQ(d.getControlPointCount(), 1u);
	expectPoint(d.getControlPoint(0), 4, 2, 0);

	BezierCurve k(cubic());
	BezierCurve dk = k.getDerivative();
	EXPECT_EQ(dk.getDegree(), 2);
	// Derivative points are the degree times the difference of neighbours: 3 * ((0, 10) - (0, 0))
	// = (0, 30).
	expectPoint(dk.getControlPoint(0), 0, 30, 0);
	expectPoint(dk.getControlPoint(1), 30, 0, 0);
	expectPoint(dk.getControlPoint(2), 0, -30, 0);

	EXPECT_EQ(thrown([] { BezierCurve({{1, 1}}).getDerivative(); }), "Cannot derive a curve of degree < 1.");

	BezierCurve t(corner());
	t.translate(Vector(1, -1));
	expectPoint(t.getControlPoint(1), 11, -1, 0);
	// About (1, -1), the offset (10, 0) turns to (0, 10), giving (1, 9); doubling that offset then
	// gives (1, 19).
	t.rotate(M_PI / 2, Vector(1, -1));
	expectPoint(t.getControlPoint(1), 1, 9, 1e-5f);
	t.scale(2, Vector(1, -1));
	expectPoint(t.getControlPoint(1), 1, 19, 1e-5f);
}
