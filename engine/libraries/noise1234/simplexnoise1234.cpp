#include "simplexnoise1234.h"
#include "lattice.h"

#include <cmath>

using noise1234::perm;

namespace
{

// Slopes of 1 to 8, either sign.
inline float grad(int hash, float x)
{
	int h = hash & 15;
	float g = 1.0f + (float) (h & 7);
	return ((h & 8) ? -g : g) * x;
}

// Eight directions: the axes and the diagonals, the diagonals scaled to unit length.
inline float grad(int hash, float x, float y)
{
	static const float dirs[8][2] = {
		{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f},
		{0.70710678f, 0.70710678f}, {-0.70710678f, 0.70710678f},
		{0.70710678f, -0.70710678f}, {-0.70710678f, -0.70710678f},
	};
	const float *d = dirs[hash & 7];
	return d[0] * x + d[1] * y;
}

// Cells of the skewed grid, wrapped to 0..255, as the Perlin lattice is.
inline int cell(float f)
{
	if (!(std::fabs(f) < 16777216.0f))
		return 0;
	return (int) f & 255;
}

// 1 / the largest sum the gradients can make, so results stay inside -1..1.
const float SCALE_1D = 0.395f;
const float SCALE_2D = 99.0f;

} // anonymous

float SimplexNoise1234::noise(float x)
{
	float f0 = std::floor(x);
	if (!(std::fabs(f0) < 16777216.0f))
		return 0.0f;

	int i0 = cell(f0);
	float x0 = x - f0;
	float x1 = x0 - 1.0f;

	float t0 = 1.0f - x0 * x0;
	t0 *= t0;
	float n0 = t0 * t0 * grad(perm[i0], x0);

	float t1 = 1.0f - x1 * x1;
	t1 *= t1;
	float n1 = t1 * t1 * grad(perm[i0 + 1], x1);

	return SCALE_1D * (n0 + n1);
}

float SimplexNoise1234::noise(float x, float y)
{
	// Skew to the grid of equilateral triangle pairs and back.
	const float F2 = 0.366025403f; // (sqrt(3) - 1) / 2
	const float G2 = 0.211324865f; // (3 - sqrt(3)) / 6

	float s = (x + y) * F2;
	float fi = std::floor(x + s);
	float fj = std::floor(y + s);
	if (!(std::fabs(fi) < 16777216.0f) || !(std::fabs(fj) < 16777216.0f))
		return 0.0f;

	float t = (fi + fj) * G2;
	float x0 = x - (fi - t);
	float y0 = y - (fj - t);

	// Which of the two triangles of the cell holds the point.
	int i1 = x0 > y0 ? 1 : 0;
	int j1 = 1 - i1;

	float x1 = x0 - i1 + G2;
	float y1 = y0 - j1 + G2;
	float x2 = x0 - 1.0f + 2.0f * G2;
	float y2 = y0 - 1.0f + 2.0f * G2;

	int ii = cell(fi);
	int jj = cell(fj);

	float n = 0.0f;
	float corners[3][2] = {{x0, y0}, {x1, y1}, {x2, y2}};
	int hashes[3] = {
		perm[ii + perm[jj]],
		perm[ii + i1 + perm[jj + j1]],
		perm[ii + 1 + perm[jj + 1]],
	};

	for (int c = 0; c < 3; c++)
	{
		float cx = corners[c][0], cy = corners[c][1];
		float a = 0.5f - cx * cx - cy * cy;
		if (a > 0.0f)
		{
			a *= a;
			n += a * a * grad(hashes[c], cx, cy);
		}
	}

	return SCALE_2D * n;
}
