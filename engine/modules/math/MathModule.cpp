/*
 * Cuts polygons into triangles, tests them for convexity, converts colour components and routes
 * compression to a back end chosen by format. triangulate clips ears using the geometric tests at
 * the top, while isConvex adds up turns by itself. compress wraps its result in a CompressedData,
 * whose format and sizes decompress later reads back. One process-wide object serves all callers.
 */
#include "MathModule.h"
#include "BezierCurve.h"
#include "CompressedData.h"
#include "common/Data.h"
#include "common/Exception.h"

#include <cmath>
#include <list>

namespace dido
{
namespace math
{

namespace
{

// Collinear counts as counter-clockwise.
inline bool ccw(const Vector &a, const Vector &b, const Vector &c)
{
	// The cross product of ab and ac: for (0,0), (1,0), (0,1) it is 1, so true; with c at (0,-1)
	// it is -1, so false.
	return ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) >= 0.0f;
}

// q and the corner opposite each edge lie on the same side of it, or on it.
inline bool onSameSide(const Vector &a, const Vector &b, const Vector &c, const Vector &q)
{
	float cq = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
	float cc = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
	// A point on the edge gives 0 and passes, so a reflex vertex touching a candidate triangle
	// blocks that ear.
	return cq * cc >= 0.0f;
}

inline bool inTriangle(const Vector &q, const Vector &a, const Vector &b, const Vector &c)
{
	return onSameSide(a, b, c, q) && onSameSide(b, c, a, q) && onSameSide(c, a, b, q);
}

// True when no reflex vertex other than the corners themselves lies in the triangle.
bool isEar(size_t ia, size_t ib, size_t ic, const std::vector<Vector> &v, const std::list<size_t> &reflex)
{
	const Vector &a = v[ia], &b = v[ib], &c = v[ic];
	if (!ccw(a, b, c))
		return false;

	for (size_t r : reflex)
	{
		if (r == ia || r == ib || r == ic)
			continue;
		if (inTriangle(v[r], a, b, c))
			return false;
	}
	return true;
}

} // anonymous

// The reference names a heap object that is never deleted, so no destructor runs at exit. Static
// initialisers in other files must not count on it being set yet.
Math &Math::instance = *new Math();

Math::Math()
{
	// Never brought to zero by releases from Lua.
	retain();
}

Math::~Math()
{
}

RandomGenerator *Math::newRandomGenerator()
{
	return new RandomGenerator();
}

BezierCurve *Math::newBezierCurve(const std::vector<Vector> &points)
{
	return new BezierCurve(points);
}

std::vector<Triangle> Math::triangulate(const std::vector<Vector> &polygon)
{
	std::vector<Triangle> triangles;
	size_t n = polygon.size();

	if (n < 3)
		throw Exception("Not a polygon");
	if (n == 3)
	{
		triangles.push_back(Triangle(polygon[0], polygon[1], polygon[2]));
		return triangles;
	}

	// Neighbours are kept as indices, so cutting a corner relinks two entries and leaves the
	// points where they are.
	std::vector<size_t> next(n), prev(n);
	size_t leftmost = 0;
	for (size_t i = 0; i < n; i++)
	{
		next[i] = i + 1 == n ? 0 : i + 1;
		prev[i] = i == 0 ? n - 1 : i - 1;

		const Vector &lm = polygon[leftmost];
		const Vector &p = polygon[i];
		// The leftmost point, lowest on ties, cannot be a reflex corner, so its turn tells which
		// way the outline runs.
		if (p.x < lm.x || (p.x == lm.x && p.y < lm.y))
			leftmost = i;
	}

	// Walk the ring counter-clockwise.
	if (!ccw(polygon[prev[leftmost]], polygon[leftmost], polygon[next[leftmost]]))
		next.swap(prev);

	std::list<size_t> reflex;
	for (size_t i = 0; i < n; i++)
		if (!ccw(polygon[prev[i]], polygon[i], polygon[next[i]]))
			reflex.push_back(i);

	size_t remaining = n;
	size_t current = 1;
	size_t skipped = 0;

	// Each cut removes one corner and the last three form the final triangle, so 5 points give 3
	// triangles. A full lap without an ear ends in the exception instead of looping forever.
	while (remaining > 3)
	{
		size_t p = prev[current];
		size_t x = next[current];

		if (isEar(p, current, x, polygon, reflex))
		{
			triangles.push_back(Triangle(polygon[p], polygon[current], polygon[x]));
			next[p] = x;
			prev[x] = p;
			// A cut corner must leave the list too, or it could block later ears.
			reflex.remove(current);
			remaining--;
			skipped = 0;
		}
		else if (++skipped > remaining)
			throw Exception("Cannot triangulate polygon.");

		current = x;
	}

	triangles.push_back(Triangle(polygon[prev[current]], polygon[current], polygon[next[current]]));
	return triangles;
}

bool Math::isConvex(const std::vector<Vector> &polygon)
{
	size_t n = polygon.size();
	if (n < 3)
		return false;

	// Every turn must go the way of the first that is not straight, and the
	// turns together must make one full turn (a star turns the same way at
	// every corner but goes round twice).
	float reference = 0.0f;
	double winding = 0.0;

	for (size_t k = 0; k < n; k++)
	{
		const Vector &a = polygon[(k + n - 1) % n];
		const Vector &b = polygon[k];
		const Vector &c = polygon[(k + 1) % n];
		Vector in = b - a;
		Vector out = c - b;
		float turn = in.cross(out);

		if (turn != 0.0f)
		{
			if (reference == 0.0f)
				reference = turn;
			else if ((turn < 0.0f) != (reference < 0.0f))
				return false;
		}

		winding += std::atan2((double) turn, (double) in.dot(out));
	}

	// A square adds four quarter turns, about 6.28, and passes; a five-pointed star adds five
	// turns of 144 degrees, about 12.57, and fails. The limit, about 9.42, lies midway and leaves
	// room for rounding.
	return std::fabs(winding) < 3.0 * M_PI;
}

float Math::gammaToLinear(float c) const
{
	// The sRGB curve is a straight line near zero. Negative input takes this branch too, which
	// keeps it out of powf, where it would give NaN.
	if (c <= 0.04045f)
		return c / 12.92f;
	return powf((c + 0.055f) / 1.055f, 2.4f);
}

float Math::linearToGamma(float c) const
{
	if (c <= 0.0031308f)
		return c * 12.92f;
	return 1.055f * powf(c, 0.41666666f) - 0.055f;
}

CompressedData *Math::compress(Compressor::Format format, Data *rawdata, int level)
{
	return compress(format, (const char *) rawdata->getData(), rawdata->getSize(), level);
}

CompressedData *Math::compress(Compressor::Format format, const char *rawbytes, size_t rawsize, int level)
{
	Compressor *compressor = Compressor::getCompressor(format);
	if (compressor == nullptr)
		throw Exception("Invalid compression format.");

	size_t compressedSize = 0;
	char *cbytes = compressor->compress(format, rawbytes, rawsize, level, compressedSize);

	try
	{
		return new CompressedData(format, cbytes, compressedSize, rawsize, true);
	}
	catch (...)
	{
		// Until the constructor succeeds nothing else holds the array, so it is freed here before
		// the exception goes on.
		delete[] cbytes;
		throw;
	}
}

char *Math::decompress(CompressedData *data, size_t &decompressedSize)
{
	// The recorded size goes in as the expected one; when it matches the block's header, the LZ4
	// back end insists on exactly that many bytes.
	decompressedSize = data->getDecompressedSize();
	return decompress(data->getFormat(), (const char *) data->getData(), data->getSize(), decompressedSize);
}

char *Math::decompress(Compressor::Format format, const char *cbytes, size_t compressedSize, size_t &decompressedSize)
{
	Compressor *compressor = Compressor::getCompressor(format);
	if (compressor == nullptr)
		throw Exception("Invalid compression format.");

	return compressor->decompress(format, cbytes, compressedSize, decompressedSize);
}

} // math
} // dido
