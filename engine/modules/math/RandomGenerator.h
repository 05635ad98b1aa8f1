#pragma once

#include "common/Object.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <string>

namespace dido
{
namespace math
{

// xorshift64* with a hashed 64-bit seed; deterministic across platforms.
// Scripts can hand one generator (the math module's own among them) to
// several threads: its few words are atomic, so draws made at once may repeat
// or skip values but never tear the state. No lock: a draw costs a few
// nanoseconds, and a lock would cost more than the draw.
class RandomGenerator : public Object
{
public:
	union Seed
	{
		uint64_t b64;
		struct
		{
			uint32_t low;
			uint32_t high;
		} b32;
	};

	RandomGenerator();
	virtual ~RandomGenerator() {}

	uint64_t rand();

	// In 0..1; the rounding of the 64-bit output can give exactly 1.
	inline double random()
	{
		return (double) rand() * 0x1p-64;
	}

	inline double random(double min, double max)
	{
		return min + random() * (max - min);
	}

	// Box-Muller: every other call returns the cached partner of the last pair.
	double randomNormal(double stddev);

	void setSeed(Seed seed);
	Seed getSeed() const
	{
		Seed s;
		s.b64 = seed.load(std::memory_order_relaxed);
		return s;
	}

	void setState(const std::string &statestr);
	std::string getState() const;

	static uint64_t hashSeed(uint64_t seed);

private:
	std::atomic<uint64_t> seed;
	std::atomic<uint64_t> state;
	std::atomic<double> cachedNormal{std::numeric_limits<double>::infinity()};
};

} // math
} // dido
