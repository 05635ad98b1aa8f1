#include "noise1234.h"
#include "lattice.h"

using noise1234::lattice;
using noise1234::perm;

namespace
{

// Quintic fade: zero first and second derivatives at both ends of a cell.
inline float fade(float t)
{
	return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

inline float lerp(float t, float a, float b)
{
	return a + t * (b - a);
}

// The 12 edge directions of a cube, padded to 16 by repeating four of them.
inline float grad(int hash, float x, float y, float z)
{
	int h = hash & 15;
	float u = h < 8 ? x : y;
	float v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
	return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

// The 32 directions from the centre of a 4-cube to the middles of its edges:
// one coordinate zero, the other three +1 or -1.
inline float grad(int hash, float x, float y, float z, float w)
{
	int h = hash & 31;
	float c[4] = {x, y, z, w};
	int zero = h >> 3;
	float sum = 0.0f;
	int bit = 0;
	for (int i = 0; i < 4; i++)
	{
		if (i == zero)
			continue;
		sum += ((h >> bit) & 1) ? -c[i] : c[i];
		bit++;
	}
	return sum;
}

// 1 / the largest sum the gradients can make anywhere in a cell, so results stay inside -1..1.
const float SCALE_3D = 0.96f;
const float SCALE_4D = 0.65f;

} // anonymous

float Noise1234::noise(float x, float y, float z)
{
	int ix, iy, iz;
	float fx, fy, fz;
	lattice(x, ix, fx);
	lattice(y, iy, fy);
	lattice(z, iz, fz);

	float u = fade(fx), v = fade(fy), w = fade(fz);

	int a = perm[ix] + iy, aa = perm[a] + iz, ab = perm[a + 1] + iz;
	int b = perm[ix + 1] + iy, ba = perm[b] + iz, bb = perm[b + 1] + iz;

	float n = lerp(w,
		lerp(v,
			lerp(u, grad(perm[aa], fx, fy, fz), grad(perm[ba], fx - 1, fy, fz)),
			lerp(u, grad(perm[ab], fx, fy - 1, fz), grad(perm[bb], fx - 1, fy - 1, fz))),
		lerp(v,
			lerp(u, grad(perm[aa + 1], fx, fy, fz - 1), grad(perm[ba + 1], fx - 1, fy, fz - 1)),
			lerp(u, grad(perm[ab + 1], fx, fy - 1, fz - 1), grad(perm[bb + 1], fx - 1, fy - 1, fz - 1))));

	return SCALE_3D * n;
}

float Noise1234::noise(float x, float y, float z, float w)
{
	int ic[4];
	float fc[4];
	lattice(x, ic[0], fc[0]);
	lattice(y, ic[1], fc[1]);
	lattice(z, ic[2], fc[2]);
	lattice(w, ic[3], fc[3]);

	// The 16 corners of the cell, interpolated one axis at a time (x first).
	float corner[16];
	for (int k = 0; k < 16; k++)
	{
		int d[4] = {k & 1, (k >> 1) & 1, (k >> 2) & 1, (k >> 3) & 1};
		int h = perm[perm[perm[perm[ic[0] + d[0]] + ic[1] + d[1]] + ic[2] + d[2]] + ic[3] + d[3]];
		corner[k] = grad(h, fc[0] - d[0], fc[1] - d[1], fc[2] - d[2], fc[3] - d[3]);
	}

	int count = 16;
	for (int axis = 0; axis < 4; axis++)
	{
		float t = fade(fc[axis]);
		count /= 2;
		for (int k = 0; k < count; k++)
			corner[k] = lerp(t, corner[2 * k], corner[2 * k + 1]);
	}

	return SCALE_4D * corner[0];
}
