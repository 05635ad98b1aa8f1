/*
 * Samples the simplex and gradient noise functions and checks their statistics and special points,
 * not exact values. Random points test the range, straight walks test continuity and spread, and
 * lattice points, huge numbers, infinity and NaN test the edges. frand makes the random points
 * repeatable.
 */
#include "noise1234/noise1234.h"
#include "noise1234/simplexnoise1234.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{

struct Range
{
	// The ends start crossed, so the first value sets both. A NaN compares false and changes
	// neither.
	float lo = 1e9f, hi = -1e9f;
	void add(float v)
	{
		lo = std::min(lo, v);
		hi = std::max(hi, v);
	}
};

float frand(uint32_t &s)
{
	// Relies on unsigned wrap-around, and the caller's s carries the sequence. The upper 24 bits
	// fit a float exactly, so the result is at least 0 and stays below 1.
	s = s * 1664525u + 1013904223u;
	return (float) (s >> 8) / 16777216.0f;
}

} // anonymous

TEST(Noise, NominalRangeIsUsedButNotLeft)
{
	Range r1, r2, r3, r4;
	uint32_t s = 7;
	for (int i = 0; i < 200000; i++)
	{
		// Coordinates run from -256 up to, but not including, 256; the draws happen in the order
		// x, y, z, w.
		float x = frand(s) * 512 - 256, y = frand(s) * 512 - 256, z = frand(s) * 512 - 256, w = frand(s) * 512 - 256;
		r1.add(SimplexNoise1234::noise(x));
		r2.add(SimplexNoise1234::noise(x, y));
		r3.add(Noise1234::noise(x, y, z));
		r4.add(Noise1234::noise(x, y, z, w));
	}
	for (const Range &r : {r1, r2, r3, r4})
	{
		EXPECT_GE(r.lo, -1.0f);
		EXPECT_LE(r.hi, 1.0f);
		// Most of the range is reached.
		EXPECT_LT(r.lo, -0.6f);
		EXPECT_GT(r.hi, 0.6f);
	}
}

TEST(Noise, ZeroOnTheLatticeAndAtTheOrigin)
{
	EXPECT_EQ(SimplexNoise1234::noise(0.0f), 0.0f);
	// In two dimensions only the origin is checked: the simplex grid is skewed, so whole-number
	// points are generally not its corners.
	EXPECT_EQ(SimplexNoise1234::noise(0.0f, 0.0f), 0.0f);
	for (int i = -3; i <= 3; i++)
	{
		EXPECT_EQ(SimplexNoise1234::noise((float) i), 0.0f);
		EXPECT_EQ(Noise1234::noise((float) i, 2.0f, -5.0f), 0.0f);
		EXPECT_EQ(Noise1234::noise(1.0f, (float) i, 7.0f, -2.0f), 0.0f);
	}
}

TEST(Noise, CoherentAndVaried)
{
	const std::function<float(float)> fields[] = {
		[](float t) { return SimplexNoise1234::noise(t); },
		[](float t) { return SimplexNoise1234::noise(t, 0.37f * t + 1.3f); },
		[](float t) { return Noise1234::noise(t, 0.37f * t + 1.3f, 2.9f - 0.61f * t); },
		[](float t) { return Noise1234::noise(t, 0.37f * t + 1.3f, 2.9f - 0.61f * t, 0.23f * t); },
	};
	for (const auto &f : fields)
	{
		float maxstep = 0.0f;
		double sum = 0, sumsq = 0;
		const int N = 20000;
		for (int i = 0; i < N; i++)
		{
			float t = i * 0.01f;
			// The walk covers t from 0 to 200 and so crosses many cells, while the 0.001 step
			// measures the slope, limited to about 20.
			float a = f(t), b = f(t + 0.001f);
			maxstep = std::max(maxstep, std::fabs(b - a));
			sum += a;
			sumsq += (double) a * a;
		}
		// A step of 0.001 moves the value by little: no jumps between cells.
		EXPECT_LT(maxstep, 0.02f);
		// Centred on zero, and not flat.
		EXPECT_LT(std::fabs(sum / N), 0.1);
		// The mean square catches a constant zero, which the two checks before it would accept.
		EXPECT_GT(sumsq / N, 0.01);
	}
}

TEST(Noise, SameInputSameOutputAndHugeInputsStaySane)
{
	EXPECT_EQ(Noise1234::noise(1.5f, 2.25f, 3.125f), Noise1234::noise(1.5f, 2.25f, 3.125f));
	// Same fractions, next cell along z: the difference comes from the lattice's gradients alone.
	EXPECT_NE(Noise1234::noise(1.5f, 2.25f, 3.125f), Noise1234::noise(1.5f, 2.25f, 4.125f));
	for (float big : {1e30f, -1e30f, INFINITY, NAN, 3e9f})
	{
		// The way out is for a NaN input only, so infinity must still give a value in range. The
		// Noise1234 checks below also accept a NaN result. 3e9 is just beyond a 32-bit int.
		EXPECT_TRUE(std::fabs(SimplexNoise1234::noise(big)) <= 1.0f || std::isnan(big));
		EXPECT_TRUE(std::fabs(SimplexNoise1234::noise(big, 0.5f)) <= 1.0f || std::isnan(big));
		float v = Noise1234::noise(big, 0.5f, 0.25f);
		EXPECT_TRUE(std::fabs(v) <= 1.0f || std::isnan(v));
		v = Noise1234::noise(0.5f, big, 0.25f, 0.75f);
		EXPECT_TRUE(std::fabs(v) <= 1.0f || std::isnan(v));
	}
}
