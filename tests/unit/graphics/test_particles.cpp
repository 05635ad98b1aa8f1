// The particle simulation with no GL: counts, motion, ramps, insert order, seeds.
#include "modules/graphics/ParticleSystem.h"
#include "common/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace dido;
using namespace dido::graphics;

namespace
{

// The simulation alone; drawing and cloning belong to the GL back end.
class Sim : public ParticleSystem
{
public:
	explicit Sim(uint32_t size) : ParticleSystem(nullptr, size) {}
	Sim(const Sim &o) : ParticleSystem(o) {}
	ParticleSystem *clone() override { return new Sim(*this); }
	void draw(float, float, float, float, float, float, float, float, float) override {}
	// Exposes the time saved up towards the next birth, which the emission tests check directly.
	float counter() const { return emitCounter; }
};

// Walks the links from the head, so the result is in list order and not in pool order. It holds
// pointers to the live particles, not copies.
std::vector<const ParticleSystem::Particle *> list(const ParticleSystem &ps)
{
	std::vector<const ParticleSystem::Particle *> out;
	for (const ParticleSystem::Particle *p = ps.getHead(); p; p = p->next)
		out.push_back(p);
	return out;
}

// The generator is shared by all systems, so seeding it also restarts the random sequence for
// systems that already exist.
void seed(uint64_t s)
{
	math::RandomGenerator::Seed sd;
	sd.b64 = s;
	ParticleSystem::getRandomGenerator().setSeed(sd);
}

} // anonymous

TEST(Particles, EmissionSpreadsBirthsAlongTheMove)
{
	Sim ps(100);
	ps.setParticleLifetime(10);
	ps.setEmissionRate(10);
	ps.moveTo(100, 0);
	ps.update(0.35f);
	auto l = list(ps);
	// At rate 10 a birth costs 0.1 s, so 0.35 s pays for three and leaves 0.05 in the counter.
	ASSERT_EQ(l.size(), 3u);
	// Born at fractions 0, 0.4, 0.8 of the way, and not aged in their own step.
	EXPECT_NEAR(l[0]->position.x, 0.0f, 1e-3);
	EXPECT_NEAR(l[1]->position.x, 40.0f, 1e-3);
	EXPECT_NEAR(l[2]->position.x, 80.0f, 1e-3);
	EXPECT_NEAR(ps.counter(), 0.05f, 1e-5);

	// Rate 0 accumulates; a new rate clamps the counter to one interval.
	Sim q(100);
	q.setParticleLifetime(100);
	// Ten seconds pass at rate 0. Without the clamp, the new rate would release 50 particles at
	// once.
	for (int i = 0; i < 100; i++)
		q.update(0.1f);
	EXPECT_EQ(q.getCount(), 0u);
	q.setEmissionRate(5);
	EXPECT_NEAR(q.counter(), 0.2f, 1e-6);
	// 0.2 saved plus 0.1 new pays for one birth at 0.2 s each, and the remaining 0.1 is too little
	// for a second.
	q.update(0.1f);
	EXPECT_EQ(q.getCount(), 1u);
}

TEST(Particles, HugeRatesAndStepsNeverSpinAndAFullPoolUsesTheCounter)
{
	Sim ps(5);
	ps.setParticleLifetime(100);
	EXPECT_THROW(ps.setEmissionRate(INFINITY), Exception);
	EXPECT_THROW(ps.setEmissionRate(-1), Exception);
	EXPECT_THROW(ps.setEmissionRate(NAN), Exception);
	// Both values are finite and so accepted, but their product overflows a float. A loop that
	// paid for births one at a time would practically never end, so the full pool has to stop it.
	ps.setEmissionRate(3.0e38f);
	ps.update(1.0e30f);
	EXPECT_EQ(ps.getCount(), 5u);

	// The births that did not fit are not made later.
	Sim q(2);
	q.setParticleLifetime(0.5f);
	q.setEmissionRate(10);
	// One second at rate 10 is worth ten births and only two fit. The counter must end at no more
	// than one interval, 0.1, or the other eight would appear as soon as room is free.
	q.update(1.0f);
	EXPECT_EQ(q.getCount(), 2u);
	EXPECT_LE(q.counter(), 0.1f + 1e-6);
	q.setEmissionRate(0);
	// Longer than the 0.5 s lifetime, and with rate 0 nothing replaces the two that die.
	q.update(0.6f);
	EXPECT_EQ(q.getCount(), 0u);
}

TEST(Particles, EmitterLifetimeStopsTheSystem)
{
	Sim ps(100);
	ps.setParticleLifetime(5);
	ps.setEmissionRate(10);
	ps.setEmitterLifetime(1);
	// Eleven steps make 1.1 s, enough to pass the 1 s emitter lifetime despite rounding in the
	// sums. For the same reason the count is only bounded from below.
	for (int i = 0; i < 11; i++)
		ps.update(0.1f);
	EXPECT_TRUE(ps.isStopped());
	EXPECT_FALSE(ps.isActive());
	uint32_t n = ps.getCount();
	EXPECT_GE(n, 9u);
	ps.update(0.1f);
	EXPECT_EQ(ps.getCount(), n);
	// A stopped system ignores direct emission too, not only its rate.
	ps.emit(3);
	EXPECT_EQ(ps.getCount(), n);

	Sim p(10);
	p.setEmitterLifetime(2);
	p.update(0.5f);
	// Both states are inactive. Pausing keeps the emitter's partly used lifetime, which is what
	// sets it apart from a stop.
	p.pause();
	EXPECT_TRUE(p.isPaused());
	p.stop();
	EXPECT_TRUE(p.isStopped());
}

TEST(Particles, GravityFollowsTheStepwiseClosedForm)
{
	Sim ps(1);
	ps.setParticleLifetime(100);
	ps.setSpeed(10);
	ps.setDirection(0);
	ps.setLinearAcceleration(0, 20);
	ps.emit(1);
	const int steps = 50;
	const float dt = 0.02f;
	for (int i = 0; i < steps; i++)
		ps.update(dt);
	const ParticleSystem::Particle *p = ps.getHead();
	// Semi-implicit Euler: y = a dt^2 n(n+1)/2, x = v n dt.
	EXPECT_NEAR(p->position.x, 10.0f * steps * dt, 1e-3);
	// Velocity is updated before position, so step k moves by k * a * dt^2. For 50 steps that is
	// 20 * 0.0004 * 1275 = 10.2; updating position first would give 9.8.
	EXPECT_NEAR(p->position.y, 20.0f * dt * dt * steps * (steps + 1) / 2.0f, 1e-3);
	EXPECT_NEAR(p->velocity.y, 20.0f * steps * dt, 1e-3);
}

TEST(Particles, RampsAtTheirEndsAndMiddles)
{
	Sim ps(10);
	ps.setParticleLifetime(2);
	ps.setSizes({1, 3});
	std::vector<ColorT<float>> colors = {{255, 0, 0, 255}, {0, 0, 255, 255}};
	ps.setColor(colors);
	ps.emit(1);
	const ParticleSystem::Particle *p = ps.getHead();
	// Colours are kept as the vertex bytes they draw with.
	EXPECT_EQ(p->size, 1.0f);
	EXPECT_EQ(p->color.r, 255);
	// Halfway through the 2 s life: size is midway between 1 and 3, and 127.5 is cut to the byte
	// 127.
	ps.update(1.0f);
	EXPECT_NEAR(p->size, 2.0f, 1e-6);
	EXPECT_EQ(p->color.r, 127);
	EXPECT_EQ(p->color.b, 127);
	EXPECT_EQ(p->color.a, 255);
	ps.update(0.999f);
	EXPECT_NEAR(p->size, 3.0f, 1e-2);
	EXPECT_NEAR(p->color.b, 255, 3);
	// Total age is now 2.009 s, past the lifetime, so the particle is removed and p must not be
	// read again.
	ps.update(0.01f);
	EXPECT_EQ(ps.getCount(), 0u);

	// Quad frames by thirds of life.
	Quad::Viewport v = {0, 0, 4, 4};
	StrongRef<Quad> q0(new Quad(v, 16, 16), Acquire::NORETAIN);
	StrongRef<Quad> q1(new Quad(v, 16, 16), Acquire::NORETAIN);
	StrongRef<Quad> q2(new Quad(v, 16, 16), Acquire::NORETAIN);
	Sim qs(1);
	qs.setParticleLifetime(3);
	qs.setQuads({q0.get(), q1.get(), q2.get()});
	// Setting quads moves the offset to the quad's centre, half of its 4-pixel width.
	EXPECT_EQ(qs.getOffset().x, 2.0f);
	qs.emit(1);
	int frames[3];
	for (int i = 0; i < 3; i++)
	{
		// The ages come to 0.5, 1.5 and 2.5 s out of 3, the middle of each third, so rounding
		// cannot tip a frame over.
		qs.update(i == 0 ? 0.5f : 1.0f);
		frames[i] = qs.getHead()->quadIndex;
	}
	EXPECT_EQ(frames[0], 0);
	EXPECT_EQ(frames[1], 1);
	EXPECT_EQ(frames[2], 2);
}

TEST(Particles, BackwardStepsAndOddLifetimesStayInTheLists)
{
	struct Case { float lifetime; float dt; };
	// Stepping back raises the remaining life above the full lifetime, which puts the ramp
	// position below 0. Zero and tiny lifetimes add divisions that give infinity or NaN, and
	// neither may be used to index the size and colour lists.
	const Case cases[] = {{1, -0.5f}, {-1, -0.5f}, {0, -0.5f}, {1e-30f, -1e30f}};
	for (const Case &c : cases)
	{
		Sim ps(4);
		ps.setParticleLifetime(c.lifetime);
		ps.setSizes({1, 2, 3});
		ps.setSizeVariation(1);
		ps.setColor({{0, 0, 0, 0}, {255, 255, 255, 255}});
		ps.emit(1);
		ps.update(c.dt);
		for (const ParticleSystem::Particle *p : list(ps))
		{
			EXPECT_FALSE(std::isnan(p->size)) << c.lifetime;
			EXPECT_GE(p->size, 1.0f);
			EXPECT_LE(p->size, 3.0f);
			// A backward step pins the ramp at its start.
			EXPECT_EQ(p->color.r, 0) << c.lifetime;
		}
	}
}

TEST(Particles, InsertModesOrderTheList)
{
	Sim top(10);
	top.setParticleLifetime(10);
	top.emit(1);
	top.update(1);
	top.emit(1);
	auto l = list(top);
	ASSERT_EQ(l.size(), 2u);
	// life counts down, so the older particle has about 9 s left and the new one 10. Top mode adds
	// at the tail.
	EXPECT_LT(l[0]->life, l[1]->life);

	Sim bottom(10);
	bottom.setParticleLifetime(10);
	bottom.setInsertMode(ParticleSystem::INSERT_MODE_BOTTOM);
	bottom.emit(1);
	bottom.update(1);
	bottom.emit(1);
	l = list(bottom);
	EXPECT_GT(l[0]->life, l[1]->life); // newest first

	Sim mixed(20);
	mixed.setParticleLifetime(10);
	mixed.setInsertMode(ParticleSystem::INSERT_MODE_RANDOM);
	mixed.emit(7);
	mixed.setInsertMode(ParticleSystem::INSERT_MODE_TOP);
	mixed.emit(5);
	// Counting by the links as well as by getCount shows that random inserts followed by tail
	// inserts lost no particle.
	EXPECT_EQ(list(mixed).size(), 12u);
	EXPECT_EQ(mixed.getCount(), 12u);
}

TEST(Particles, RemovalKeepsThePoolCompactAndTheListWhole)
{
	seed(7);
	Sim ps(64);
	// Random lifetimes make particles die in the middle of the list, not just at its ends, over 10
	// s of steady births.
	ps.setParticleLifetime(0.1f, 2.0f);
	ps.setInsertMode(ParticleSystem::INSERT_MODE_RANDOM);
	ps.setEmissionRate(40);
	for (int i = 0; i < 200; i++)
	{
		ps.update(0.05f);
		auto l = list(ps);
		ASSERT_EQ(l.size(), ps.getCount());
		for (size_t j = 0; j < l.size(); j++)
		{
			if (j > 0)
			{
				// Removal has to mend both directions. A stale prev would not show in a forward
				// walk, but would break the next removal.
				ASSERT_EQ(l[j]->prev, l[j - 1]);
			}
			ASSERT_GT(l[j]->life, 0.0f);
		}
	}
}

TEST(Particles, AFixedSeedGivesIdenticalRuns)
{
	auto run = []()
	{
		// Seeded inside the run: otherwise the second run would carry on the shared sequence where
		// the first one left it.
		seed(12345);
		Sim ps(200);
		ps.setParticleLifetime(0.5f, 1.5f);
		ps.setEmissionRate(100);
		ps.setSpeed(10, 50);
		ps.setSpread(6.28f);
		ps.setAreaSpread(ParticleSystem::DISTRIBUTION_NORMAL, 5, 5);
		ps.setRadialAcceleration(-5, 5);
		ps.setTangentialAcceleration(-5, 5);
		ps.setSpin(0, 10);
		ps.setSpinVariation(1);
		ps.setInsertMode(ParticleSystem::INSERT_MODE_RANDOM);
		for (int i = 0; i < 60; i++)
			ps.update(1.0f / 60.0f);
		std::vector<float> out;
		for (const ParticleSystem::Particle *p : list(ps))
		{
			out.push_back(p->position.x);
			out.push_back(p->position.y);
			out.push_back(p->angle);
		}
		return out;
	};
	std::vector<float> a = run();
	std::vector<float> b = run();
	ASSERT_FALSE(a.empty());
	// Exact comparison is right here, since the same operations on the same random numbers give
	// the same floats. The empty check before it keeps two empty runs from passing.
	EXPECT_EQ(a, b);
}

TEST(Particles, SpinVariationWidthComesFromTheOtherEnd)
{
	Sim ps(100);
	ps.setParticleLifetime(10);
	ps.setSpin(0, 10);
	ps.setSpinVariation(1);
	ps.emit(100);
	bool spread = false;
	for (const ParticleSystem::Particle *p : list(ps))
	{
		const ParticleSystem::ParticleExtra &x = ps.getExtra(p);
		// The start value varies by half of the other end, 10 / 2 = 5 to each side. The end
		// value's width comes from the start, which is 0, so it stays at 10.
		EXPECT_GE(x.spinStart, -5.0f);
		EXPECT_LE(x.spinStart, 5.0f);
		EXPECT_NEAR(x.spinEnd, 10.0f, 1e-5);
		spread = spread || std::fabs(x.spinStart) > 1.0f;
	}
	// Without this, a system that applied no variation at all would pass the range checks above.
	EXPECT_TRUE(spread);
}

TEST(Particles, ATermSetToZeroStillActsOnTheParticlesBornWithIt)
{
	// Each case: a setting given to the first particle, then zeroed for the
	// second; the first must still feel it, the second not.
	struct Case
	{
		const char *name;
		void (*set)(ParticleSystem &, float);
		// Subtracts the starting speed of 10 where needed, and is signed so that the effect grows
		// upwards; 0 means untouched. Motion is along x, so radial pull shows in x and tangential
		// in y.
		float (*read)(const ParticleSystem::Particle &);
	};
	const Case cases[] = {
		{"spin", [](ParticleSystem &ps, float v) { ps.setSpin(v); }, [](const ParticleSystem::Particle &p) { return p.angle; }},
		{"radial", [](ParticleSystem &ps, float v) { ps.setRadialAcceleration(v); },
			[](const ParticleSystem::Particle &p) { return p.velocity.x - 10.0f; }},
		{"tangential", [](ParticleSystem &ps, float v) { ps.setTangentialAcceleration(v); },
			[](const ParticleSystem::Particle &p) { return p.velocity.y; }},
		{"damping", [](ParticleSystem &ps, float v) { ps.setLinearDamping(v, v); },
			[](const ParticleSystem::Particle &p) { return 10.0f - p.velocity.x; }},
	};
	for (const Case &c : cases)
	{
		Sim ps(4);
		ps.setParticleLifetime(10);
		ps.setSpeed(10);
		c.set(ps, 2);
		ps.emit(1);
		ps.update(0.1f);
		c.set(ps, 0);
		ps.emit(1);
		ps.update(0.1f);
		// Default insertion adds at the tail, so l[0] is the particle born with the setting and
		// l[1] the one born after it was zeroed.
		auto l = list(ps);
		ASSERT_EQ(l.size(), 2u);
		float before = c.read(*l[0]);
		ps.update(0.1f);
		// Spin 2, for example, adds 0.2 in this step. A term skipped because the system's current
		// setting is 0 would add nothing.
		EXPECT_GT(c.read(*l[0]) - before, 0.01f) << c.name;
		EXPECT_EQ(c.read(*l[1]), 0.0f) << c.name;
	}

	// An angle turned with the motion returns to the rotation once relative rotation is off.
	Sim rel(4);
	rel.setParticleLifetime(10);
	rel.setSpeed(10);
	rel.setDirection(1);
	rel.setRotation(0.25f);
	rel.setRelativeRotation(true);
	rel.emit(1);
	// Relative rotation adds the direction of motion to the rotation: 1 + 0.25.
	EXPECT_NEAR(rel.getHead()->angle, 1.25f, 1e-5);
	rel.setRelativeRotation(false);
	rel.update(0.1f);
	EXPECT_EQ(rel.getHead()->angle, 0.25f);
}

TEST(Particles, SettingsCloneWithoutParticlesAndUpdateZeroIsANoOp)
{
	Sim ps(10);
	ps.setEmissionRate(3);
	ps.setParticleLifetime(4);
	ps.setOffset(1, 2);
	ps.setPosition(5, 5);
	ps.moveTo(9, 9);
	ps.emit(4);
	ps.pause();
	ps.update(0);
	EXPECT_EQ(ps.getCount(), 4u);

	std::unique_ptr<ParticleSystem> c(ps.clone());
	EXPECT_EQ(c->getCount(), 0u);
	EXPECT_EQ(c->getBufferSize(), 10u);
	EXPECT_EQ(c->getEmissionRate(), 3.0f);
	// The paused state is copied along with the settings, although the particles are not.
	EXPECT_FALSE(c->isActive());
	EXPECT_EQ(c->getOffset().y, 2.0f);

	EXPECT_THROW(ps.setBufferSize(0), Exception);
	EXPECT_THROW(ps.setBufferSize(ParticleSystem::MAX_PARTICLES + 1), Exception);
	// Sizes are checked before anything is freed, so a refused resize keeps the particles. An
	// accepted one drops them all, even when the pool only shrinks.
	EXPECT_EQ(ps.getCount(), 4u);
	ps.setBufferSize(3);
	EXPECT_EQ(ps.getCount(), 0u);
	EXPECT_EQ(ps.getBufferSize(), 3u);
	EXPECT_THROW(Sim(0), Exception);
}
