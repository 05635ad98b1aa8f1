#pragma once

#include "common/Object.h"
#include "common/Vector.h"
#include "common/RecursiveMutex.h"

#include <vector>

namespace dido
{
namespace math
{

// A planar Bezier curve of any degree over its control points. Scripts can
// hand one curve to several threads: every call takes the curve's lock, so
// calls interleave whole.
class BezierCurve : public Object
{
public:
	// render refuses accuracies that would give more points than this.
	static const size_t MAX_RENDER_POINTS = size_t(1) << 24;

	BezierCurve(const std::vector<Vector> &controlPoints);
	virtual ~BezierCurve() {}

	// n - 1; an empty curve reports -1.
	int getDegree() const { return (int) getControlPointCount() - 1; }
	size_t getControlPointCount() const;

	BezierCurve getDerivative() const;

	Vector getControlPoint(int i) const;
	void setControlPoint(int i, const Vector &point);
	void insertControlPoint(const Vector &point, int i = -1);
	void removeControlPoint(int i);

	void translate(const Vector &t);
	void rotate(double angle, const Vector &center);
	void scale(double factor, const Vector &center);

	Vector evaluate(double t) const;
	BezierCurve *getSegment(double t1, double t2) const;

	std::vector<Vector> render(int accuracy = 4) const;
	std::vector<Vector> renderSegment(double start, double end, int accuracy = 4) const;

private:
	// The wrapped position of index i among the current points; throws on an
	// empty curve. The caller holds the lock.
	size_t wrapIndex(int i) const;
	// A copy of the points taken under the lock, for work done without it.
	std::vector<Vector> copyPoints() const;

	std::vector<Vector> controlPoints;
	mutable thread::RecursiveMutex mutex;
};

} // math
} // dido
