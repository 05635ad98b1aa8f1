/*
 * Evaluates, splits, edits and flattens Bezier curves, mostly by repeated interpolation between
 * neighbouring control points (de Casteljau). Editing calls change the points in place under the
 * lock. Calculations such as evaluate, getSegment and render copy the points under the lock and
 * work on the copy, so a long render does not hold up other threads and sees one consistent set of
 * points. renderSegment cuts its result out of what render returns, and render leaves the work to
 * subdivide.
 */
#include "BezierCurve.h"
#include "common/Exception.h"

#include <algorithm>
#include <cmath>

namespace dido
{
namespace math
{

namespace
{

const char *NOT_ENOUGH_POINTS = "Invalid Bezier curve: Not enough control points.";

// Midpoint de Casteljau, k levels deep.
void subdivide(std::vector<Vector> &points, int k)
{
	if (k <= 0)
		return;

	size_t n = points.size();
	std::vector<Vector> left, right;
	left.reserve(n);
	right.reserve(n);

	// Each pass takes the two outermost points as control points of the halves, then replaces
	// neighbours by their midpoints. With x values 0, 2, 8, left gets 0, 1, 3 and right gets 8, 5,
	// 3, stored from the end inwards. Joined they are 0, 1, 3, 5, 8, so one level turns n points
	// into 2n - 1.
	for (size_t step = 1; step < n; step++)
	{
		left.push_back(points[0]);
		right.push_back(points[n - step]);
		for (size_t i = 0; i < n - step; i++)
			points[i] = (points[i] + points[i + 1]) * 0.5f;
	}
	left.push_back(points[0]);
	right.push_back(points[0]);

	subdivide(left, k - 1);
	subdivide(right, k - 1);

	// right's last point is left's last.
	points = left;
	points.insert(points.end(), right.rbegin() + 1, right.rend());
}

} // anonymous

BezierCurve::BezierCurve(const std::vector<Vector> &pts)
	: controlPoints(pts)
{
}

std::vector<Vector> BezierCurve::copyPoints() const
{
	thread::Lock lock(mutex);
	return controlPoints;
}

size_t BezierCurve::getControlPointCount() const
{
	thread::Lock lock(mutex);
	return controlPoints.size();
}

BezierCurve BezierCurve::getDerivative() const
{
	std::vector<Vector> points = copyPoints();
	if (points.size() < 2)
		throw Exception("Cannot derive a curve of degree < 1.");

	size_t n = points.size();
	// Points 0, 2, 8 have degree 2, so the derivative's points are 4 and 12.
	float degree = (float) (n - 1);
	std::vector<Vector> forward(n - 1);
	for (size_t i = 0; i + 1 < n; i++)
		forward[i] = (points[i + 1] - points[i]) * degree;

	return BezierCurve(forward);
}

size_t BezierCurve::wrapIndex(int i) const
{
	// Without a point there is nothing to wrap to.
	if (controlPoints.empty())
		throw Exception("%s", NOT_ENOUGH_POINTS);

	long long n = (long long) controlPoints.size();
	// The remainder takes the sign of i, hence the correction below: with 4 points, -1 gives 3 and
	// 5 gives 1.
	long long k = (long long) i % n;
	if (k < 0)
		k += n;
	return (size_t) k;
}

Vector BezierCurve::getControlPoint(int i) const
{
	thread::Lock lock(mutex);
	return controlPoints[wrapIndex(i)];
}

void BezierCurve::setControlPoint(int i, const Vector &point)
{
	thread::Lock lock(mutex);
	controlPoints[wrapIndex(i)] = point;
}

void BezierCurve::insertControlPoint(const Vector &point, int i)
{
	thread::Lock lock(mutex);

	// The first point of an empty curve goes in whatever the index.
	if (controlPoints.empty())
	{
		controlPoints.push_back(point);
		return;
	}

	// Negative indices count from the end; n itself appends.
	long long n = (long long) controlPoints.size();
	// With 4 points, -1 gives 3 and so inserts before the last point, 4 appends, 5 gives 1, and 8
	// appends too.
	long long k = i;
	if (k < 0)
	{
		k %= n;
		if (k < 0)
			k += n;
	}
	else if (k > n)
	{
		k %= n;
		if (k == 0)
			k = n;
	}

	controlPoints.insert(controlPoints.begin() + (ptrdiff_t) k, point);
}

void BezierCurve::removeControlPoint(int i)
{
	thread::Lock lock(mutex);
	controlPoints.erase(controlPoints.begin() + (ptrdiff_t) wrapIndex(i));
}

void BezierCurve::translate(const Vector &t)
{
	thread::Lock lock(mutex);
	for (Vector &p : controlPoints)
		p += t;
}

void BezierCurve::rotate(double angle, const Vector &center)
{
	float s = (float) std::sin(angle);
	float c = (float) std::cos(angle);

	thread::Lock lock(mutex);
	for (Vector &p : controlPoints)
	{
		// Kept apart because p.x is overwritten before p.y is worked out.
		Vector v = p - center;
		p.x = center.x + c * v.x - s * v.y;
		p.y = center.y + s * v.x + c * v.y;
	}
}

void BezierCurve::scale(double factor, const Vector &center)
{
	float f = (float) factor;
	thread::Lock lock(mutex);
	for (Vector &p : controlPoints)
		p = center + (p - center) * f;
}

Vector BezierCurve::evaluate(double t) const
{
	// Written so that NaN fails too.
	if (!(t >= 0 && t <= 1))
		throw Exception("Invalid evaluation parameter: must be between 0 and 1");

	// The usual small curve is worked on a copy on the stack, which costs
	// less than the allocation a vector would.
	Vector local[16];
	std::vector<Vector> large;
	Vector *q = local;
	size_t n = 0;
	{
		thread::Lock lock(mutex);
		n = controlPoints.size();
		if (n > 16)
		{
			large = controlPoints;
			q = large.data();
		}
		else
			std::copy(controlPoints.begin(), controlPoints.end(), local);
	}
	if (n < 2)
		throw Exception("%s", NOT_ENOUGH_POINTS);

	float a = (float) (1.0 - t);
	float b = (float) t;

	// Going upwards, q[i + 1] still holds the previous pass's value when it is read. Points 0, 2,
	// 8 at t = 0.25 become 0.5, 3.5 and then 1.25.
	for (size_t step = 1; step < n; step++)
		for (size_t i = 0; i < n - step; i++)
			q[i] = q[i] * a + q[i + 1] * b;

	return q[0];
}

BezierCurve *BezierCurve::getSegment(double t1, double t2) const
{
	if (!(t1 >= 0 && t2 <= 1))
		throw Exception("Invalid segment parameters: must be between 0 and 1");
	// Together with the check above this makes t2 greater than 0, so the division t1 / t2 below is
	// defined.
	if (!(t1 < t2))
		throw Exception("Invalid segment parameters: t1 must be smaller than t2");

	// The part from 0 to t2.
	std::vector<Vector> q = copyPoints();
	if (q.empty())
		throw Exception("%s", NOT_ENOUGH_POINTS);
	std::vector<Vector> left, right;
	size_t n = q.size();
	float ft2 = (float) t2;

	left.reserve(n);
	for (size_t step = 1; step < n; step++)
	{
		left.push_back(q[0]);
		for (size_t i = 0; i < n - step; i++)
			q[i] += (q[i + 1] - q[i]) * ft2;
	}
	left.push_back(q[0]);

	// Of that, the part from t1 / t2 to 1.
	float s = (float) (t1 / t2);
	size_t m = left.size();
	right.reserve(m);
	for (size_t step = 1; step < m; step++)
	{
		right.push_back(left[m - step]);
		for (size_t i = 0; i < m - step; i++)
			left[i] += (left[i + 1] - left[i]) * s;
	}
	right.push_back(left[0]);

	// right was gathered from the end backwards. For points 0, 2, 8 cut from 0.25 to 0.5, left is
	// 0, 1, 3, s is 0.5, and the result is 1.25, 2, 3.
	std::reverse(right.begin(), right.end());
	return new BezierCurve(right);
}

std::vector<Vector> BezierCurve::render(int accuracy) const
{
	std::vector<Vector> vertices = copyPoints();
	if (vertices.size() < 2)
		throw Exception("%s", NOT_ENOUGH_POINTS);

	// 2^k (n - 1) + 1 points; refuse before the memory runs out.
	size_t segments = vertices.size() - 1;
	// Four points have 3 segments: accuracy 22 passes with 12582913 points, 23 is refused.
	// Shifting the limit down cannot overflow as multiplying up could, and testing for 31 first
	// keeps the shift in range.
	if (accuracy > 0 && (accuracy >= 31 || segments > ((MAX_RENDER_POINTS - 1) >> accuracy)))
		throw Exception("Invalid Bezier curve accuracy: more than %zu points.", MAX_RENDER_POINTS);

	subdivide(vertices, accuracy);
	return vertices;
}

std::vector<Vector> BezierCurve::renderSegment(double start, double end, int accuracy) const
{
	std::vector<Vector> vertices = render(accuracy);
	double m = (double) vertices.size();

	if (start == end)
		return std::vector<Vector>();

	if (start < end)
	{
		// Parameters outside 0..1 stop at the ends of the polyline.
		double from = std::trunc(std::min(std::max(start * m, 0.0), m));
		// This end is exclusive. With 5 vertices, 0 to 0.5 keeps vertices 0 to 2 and 0.5 to 1
		// keeps 2 to 4, so the two halves share vertex 2.
		double to = std::trunc(std::min(std::max(end * m + 0.5, 0.0), m));
		if (from >= to)
			return std::vector<Vector>();
		return std::vector<Vector>(vertices.begin() + (ptrdiff_t) from, vertices.begin() + (ptrdiff_t) to);
	}

	return vertices;
}

} // math
} // dido
