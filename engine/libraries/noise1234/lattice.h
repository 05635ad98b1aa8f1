#pragma once

#include <cmath>
#include <cstdint>

namespace noise1234
{

// A fixed permutation of 0..255, repeated once so that hashes of sums of two
// lattice coordinates (each below 256) need no wrapping.
struct Permutation
{
	uint8_t p[512] = {};

	constexpr Permutation()
	{
		uint8_t v[256] = {};
		for (int i = 0; i < 256; i++)
			v[i] = (uint8_t) i;
		// Fisher-Yates driven by a fixed 32-bit LCG: the same table on every build.
		uint32_t state = 0x2F6B1D35u;
		for (int i = 255; i > 0; i--)
		{
			state = state * 1664525u + 1013904223u;
			int j = (int) ((state >> 8) % (uint32_t) (i + 1));
			uint8_t t = v[i];
			v[i] = v[j];
			v[j] = t;
		}
		for (int i = 0; i < 512; i++)
			p[i] = v[i & 255];
	}

	constexpr int operator[](int i) const { return p[i]; }
};

constexpr Permutation perm;

// Splits x into its lattice cell (wrapped to 0..255) and the offset in it.
// Coordinates too large for a float to have a fraction, and NaN, fall into cell 0.
inline void lattice(float x, int &cell, float &offset)
{
	float f = std::floor(x);
	if (!(std::fabs(f) < 16777216.0f))
	{
		cell = 0;
		offset = 0.0f;
		return;
	}
	cell = (int) f & 255;
	offset = x - f;
}

} // noise1234
