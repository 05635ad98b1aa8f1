/*
 * Checks RandomGenerator bit for bit against reference tables: the raw outputs, the doubles made
 * from them and the state as text after each step. Each draw advances the state, so the order of
 * calls within a test is part of what is checked. Seeds are hashed into a state, while setState
 * stores its value directly. randomNormal keeps a second value between calls, outside that state.
 */
#include "modules/math/RandomGenerator.h"
#include "common/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using dido::math::RandomGenerator;

namespace
{

// From tools/math_reference.py.
struct Draw
{
	// random is the same draw as output, divided by 2^64: 0xb096... gives 0.6898. A test therefore
	// uses one generator for each column, since reading either moves the state on.
	uint64_t output;
	double random;
	const char *stateAfter;
};

const Draw DEFAULT_SEQUENCE[] = {
	{0xb096fc78ce69f1f2ULL, 0.6898038668572679, "0xaddac4a81d09e11a"},
	{0x84297cf9a6252893ULL, 0.516258059453453, "0xa57f0973f0691d6f"},
	{0x9d8437bbd863de59ULL, 0.6152987321478487, "0xa3bbf2a0ec284d6d"},
	{0x714c6ef37fe1ac9fULL, 0.4425725311738293, "0x9c3d841393960feb"},
	{0x9d8f556223e1ea67ULL, 0.6154683460807814, "0x0b9119a7b68c0253"},
};

struct SeedCase
{
	uint64_t seed;
	const char *state;
	double first, second;
};

const SeedCase SEEDS[] = {
	{0x0ULL, "0x77cfa1eef01bca90", 0.21625054267112162, 0.9179125857744777},
	{0x5ULL, "0xcaf5148d95ea2900", 0.9251227474792827, 0.7826802147624016},
	{0x20000000000000ULL, "0x6237df27b416b76b", 0.8826914860599748, 0.1656444029377892},
	{0xffffffffULL, "0x36d5a7acfe812f64", 0.9962403765728666, 0.613249118609823},
	{0x123456789abcdef0ULL, "0xe8e8981fd9f20f7f", 0.8333209427996022, 0.4058481597012405},
	// Hashes to zero, a fixed point of xorshift, so it takes the fallback state.
	{0x7ffffbffffdfffffULL, "0x77cfa1eef01bca90", 0.21625054267112162, 0.9179125857744777},
};

RandomGenerator::Seed seedOf(uint64_t v)
{
	// b64 and the two halves in b32 are views of the same 64 bits, so setting one sets the other.
	RandomGenerator::Seed s;
	s.b64 = v;
	return s;
}

} // anonymous

TEST(RandomGenerator, NewGeneratorFollowsTheReferenceSequence)
{
	RandomGenerator rng;
	EXPECT_EQ(rng.getState(), "0x0c2ea4bab1fa6908");
	EXPECT_EQ(rng.getSeed().b64, 0x0139408DCBBF7A44ULL);

	for (const Draw &d : DEFAULT_SEQUENCE)
	{
		// rand() must come before getState(), as the table lists the state each draw leaves
		// behind.
		EXPECT_EQ(rng.rand(), d.output);
		EXPECT_EQ(rng.getState(), d.stateAfter);
	}

	RandomGenerator again;
	for (const Draw &d : DEFAULT_SEQUENCE)
		EXPECT_EQ(again.random(), d.random);
}

TEST(RandomGenerator, SeedsHashToTheReferenceStates)
{
	for (const SeedCase &c : SEEDS)
	{
		RandomGenerator rng;
		rng.setSeed(seedOf(c.seed));
		EXPECT_EQ(rng.getState(), c.state) << std::hex << c.seed;
		// getSeed returns the seed as given, not its hash.
		EXPECT_EQ(rng.getSeed().b64, c.seed);
		EXPECT_EQ(rng.random(), c.first);
		EXPECT_EQ(rng.random(), c.second);
	}
}

TEST(RandomGenerator, HalvesOfTheSeed)
{
	RandomGenerator::Seed s = seedOf(0x123456789abcdef0ULL);
	EXPECT_EQ(s.b32.low, 0x9abcdef0u);
	EXPECT_EQ(s.b32.high, 0x12345678u);
}

TEST(RandomGenerator, StateRoundTripRepeatsTheSequence)
{
	RandomGenerator rng;
	// Moves off the initial state, so restoring cannot pass by merely resetting.
	rng.rand();
	std::string saved = rng.getState();
	double a = rng.random(), b = rng.random();

	rng.setState(saved);
	EXPECT_EQ(rng.random(), a);
	EXPECT_EQ(rng.random(), b);

	// The state is taken as it is, without hashing; the seed is left alone.
	rng.setState("0xaddac4a81d09e11a");
	// That text is the state after the first default draw, so the next output is the second row.
	EXPECT_EQ(rng.rand(), DEFAULT_SEQUENCE[1].output);
	EXPECT_EQ(rng.getSeed().b64, 0x0139408DCBBF7A44ULL);
}

TEST(RandomGenerator, StateTexts)
{
	struct Case
	{
		const char *text;
		bool valid;
		// Read for valid texts only. It shows the normal form: lower case, padded to 16 digits.
		const char *stored;
	};
	const Case cases[] = {
		{"0x0", true, "0x0000000000000000"},
		{"0xABCdef", true, "0x0000000000abcdef"},
		{"0x0c2ea4bab1fa6908", true, "0x0c2ea4bab1fa6908"},
		// Too many digits saturate, as strtoull does.
		{"0x1ffffffffffffffff", true, "0xffffffffffffffff"},
		{"0X1234", false, nullptr},
		{"0x", false, nullptr},
		{"1234", false, nullptr},
		{"0x12g", false, nullptr},
		{"0x12 ", false, nullptr},
		{"", false, nullptr},
	};

	// A valid text is a lower-case 0x, at least one hex digit and nothing after it, not even a
	// space.
	for (const Case &c : cases)
	{
		RandomGenerator rng;
		if (c.valid)
		{
			EXPECT_NO_THROW(rng.setState(c.text)) << c.text;
			EXPECT_EQ(rng.getState(), c.stored) << c.text;
		}
		else
		{
			try
			{
				rng.setState(c.text);
				ADD_FAILURE() << "accepted " << c.text;
			}
			catch (const dido::Exception &e)
			{
				EXPECT_EQ(std::string(e.what()), std::string("Invalid random state: ") + c.text);
			}
			// A refused text must leave the generator as it was, here in its initial state.
			EXPECT_EQ(rng.getState(), "0x0c2ea4bab1fa6908") << "changed by " << c.text;
		}
	}

	RandomGenerator zero;
	zero.setState("0x0");
	// setState does not hash, so zero can be set, and from there each draw is zero again.
	EXPECT_EQ(zero.random(), 0.0);
	EXPECT_EQ(zero.random(), 0.0);
}

TEST(RandomGenerator, NormalPairsAndTheirCache)
{
	RandomGenerator rng;
	// Values are made in pairs: the first call draws and computes two, returns one and keeps the
	// other for the second call.
	EXPECT_NEAR(rng.randomNormal(1.0), 0.15602818920749564, 1e-15);
	EXPECT_NEAR(rng.randomNormal(1.0), -1.522089416620753, 1e-15);
	// The cached partner is scaled by the call that returns it.
	EXPECT_NEAR(rng.randomNormal(2.0), -0.9759926901330775, 1e-15);
	// The cached value, about -1.2932, times this call's 10. The tolerance grows with the size of
	// the result.
	EXPECT_NEAR(rng.randomNormal(10.0), -12.932269384293127, 1e-14);

	// The cache survives a new seed.
	RandomGenerator other;
	other.randomNormal(1.0);
	other.setSeed(seedOf(5));
	// Still the partner from before setSeed, so a new seed alone does not make the next normal
	// value repeatable.
	EXPECT_NEAR(other.randomNormal(1.0), -1.522089416620753, 1e-15);
}

TEST(RandomGenerator, LargestOutputRoundsToOne)
{
	RandomGenerator rng;
	rng.setState("0xa8d395be4b19cce8");
	// A double holds 53 bits, so an output close enough to 2^64 rounds up to it and the quotient
	// is exactly 1. Callers cannot assume that random() stays below 1.
	EXPECT_EQ(rng.random(), 1.0);
}

TEST(RandomGenerator, RangeForm)
{
	RandomGenerator a, b;
	double r = a.random();
	// Both generators start alike, so r is the draw b uses: 0.6898 over a span of 8 from -2 gives
	// about 3.518.
	EXPECT_EQ(b.random(-2.0, 6.0), -2.0 + r * 8.0);
}
