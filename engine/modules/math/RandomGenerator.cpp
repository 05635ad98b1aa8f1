/*
 * Produces pseudo-random numbers from one 64-bit state word. setSeed hashes a seed into that word,
 * rand advances it, and randomNormal builds on random, which scales rand's output. getState and
 * setState carry the word as hexadecimal text, so a sequence can be resumed.
 */
#include "RandomGenerator.h"
#include "common/Exception.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace dido
{
namespace math
{

namespace
{

// An unseeded generator starts here, so it repeats the same sequence on every run.
const uint64_t DEFAULT_SEED = 0x0139408DCBBF7A44ULL;

} // anonymous

// Thomas Wang's 64-bit integer hash.
uint64_t RandomGenerator::hashSeed(uint64_t k)
{
	k = (~k) + (k << 21);
	k = k ^ (k >> 24);
	k = k * 265;
	k = k ^ (k >> 14);
	k = k * 21;
	k = k ^ (k >> 28);
	k = k + (k << 31);
	// Zero is a fixed point of the xorshift step.
	if (k == 0)
		k = 0x77CFA1EEF01BCA90ULL;
	return k;
}

RandomGenerator::RandomGenerator()
{
	Seed s;
	s.b64 = DEFAULT_SEED;
	setSeed(s);
}

uint64_t RandomGenerator::rand()
{
	uint64_t x = state.load(std::memory_order_relaxed);
	x ^= x >> 12;
	x ^= x << 25;
	x ^= x >> 27;
	// The state keeps the value from before the multiplication; only the output is scrambled by
	// it.
	state.store(x, std::memory_order_relaxed);
	return x * 0x2545F4914F6CDD1DULL;
}

double RandomGenerator::randomNormal(double stddev)
{
	// Infinity marks an empty cache.
	const double none = std::numeric_limits<double>::infinity();
	double cached = cachedNormal.load(std::memory_order_relaxed);
	if (cached != none)
	{
		cachedNormal.store(none, std::memory_order_relaxed);
		return cached * stddev;
	}

	double u1 = random();
	double u2 = random();
	double r = std::sqrt(-2.0 * std::log(1.0 - u1));
	double phi = 6.283185307179586 * (1.0 - u2);

	// Cached without stddev, so the next call can scale it by its own.
	cachedNormal.store(r * std::cos(phi), std::memory_order_relaxed);
	return r * std::sin(phi) * stddev;
}

void RandomGenerator::setSeed(Seed newseed)
{
	// The seed is kept unhashed so that getSeed returns what was given.
	seed.store(newseed.b64, std::memory_order_relaxed);
	state.store(hashSeed(newseed.b64), std::memory_order_relaxed);
}

void RandomGenerator::setState(const std::string &statestr)
{
	if (statestr.size() < 3 || statestr.compare(0, 2, "0x") != 0)
		throw Exception("Invalid random state: %s", statestr.c_str());

	// Overflow saturates (ERANGE is not an error): the text is still a number.
	char *end = nullptr;
	errno = 0;
	unsigned long long value = strtoull(statestr.c_str(), &end, 16);
	if (end == nullptr || *end != '\0' || end != statestr.c_str() + statestr.size())
		throw Exception("Invalid random state: %s", statestr.c_str());

	state.store((uint64_t) value, std::memory_order_relaxed);
}

std::string RandomGenerator::getState() const
{
	char buf[32];
	// Zero padding gives 18 characters, in the form setState accepts.
	snprintf(buf, sizeof(buf), "0x%016" PRIx64, state.load(std::memory_order_relaxed));
	return buf;
}

} // math
} // dido
