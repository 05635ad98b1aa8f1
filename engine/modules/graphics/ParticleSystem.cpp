/*
 * Simulates a pool of particles and the emitter that feeds it. Live particles fill the pool from
 * its start, with pFree just past them, while a doubly linked list through the same slots keeps
 * their order apart from their place in memory; extras runs parallel to the pool by index. Each
 * update first ages, moves and removes existing particles, then creates the births due, spread
 * along the emitter's path since the last step. Flags record which rare terms live particles use,
 * so that the usual update can skip them. The random generator is shared by all systems.
 */
#include "ParticleSystem.h"
#include "common/Exception.h"
#include "common/assertion.h"
#include "common/memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace dido
{
namespace graphics
{

namespace
{

// Never destroyed: a Lua thread may still update a system while the process exits.
math::RandomGenerator &rng = *new math::RandomGenerator;

// One uniform draw in [0, 1).
double uniform()
{
	return (double) rng.rand() * 0x1p-64;
}

float random(float min, float max)
{
	// A draw is used up even when min equals max, so fixed settings still advance the generator.
	// The range is computed in double so that two large floats of opposite sign do not overflow.
	double u = uniform();
	return (float) (min + u * ((double) max - min));
}

// GCC and Clang vector types: arithmetic and comparisons act on four lanes at once.
typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));

// The blend of two colours at f as vertex bytes: toByte of each channel's
// blend, the four channels at once.
Color blendToBytes(const ColorT<float> &a, const ColorT<float> &b, float f)
{
	// The memcpy calls below rely on this layout.
	static_assert(sizeof(ColorT<float>) == sizeof(Float4), "a colour is four packed floats");
	Float4 c0, c1;
	memcpy(&c0, &a, sizeof(c0));
	memcpy(&c1, &b, sizeof(c1));
	Float4 v = (c0 * (1.0f - f) + c1 * f) * 255.0f;
	// A comparison with NaN is false, so a NaN channel becomes 0. Clamping must precede the
	// conversion, which truncates: a blend of 0.75 gives 191.25, stored as 191.
	v = v > 0.0f ? v : 0.0f;
	v = v < 255.0f ? v : 255.0f;
	Int4 n = __builtin_convertvector(v, Int4);
	Color out;
#ifdef __SSE2__
	// Each lane is 0 to 255 already, so saturating packs keep it.
	__m128i w = _mm_packs_epi32((__m128i) n, (__m128i) n);
	// Narrows 32-bit lanes to 16 and then 8 bits; the low four bytes are r, g, b, a in memory
	// order.
	int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(w, w));
	memcpy(static_cast<void *>(&out), &bytes, sizeof(out));
#else
	out = Color((unsigned char) n[0], (unsigned char) n[1], (unsigned char) n[2], (unsigned char) n[3]);
#endif
	return out;
}

// A ramp position in [0, 1]; NaN (a zero lifetime stepped backwards) counts as the start.
float clampUnit(float t)
{
	t = t > 0.0f ? t : 0.0f;
	return t < 1.0f ? t : 1.0f;
}

// Index, next index and blend for position s along a list of n entries.
void rampIndex(float s, size_t n, size_t &i, size_t &k, float &f)
{
	// NaN counts as the start; the same clamps without branches.
	s = s > 0.0f ? s : 0.0f;
	float last = (float) (n - 1);
	s = s < last ? s : last;
	// s is a number within the list here, so signed conversions are exact.
	int64_t whole = (int64_t) s;
	// For n = 3, s = 1.25 gives i = 1, k = 2, f = 0.25. At the last entry k stays equal to i, so
	// no read passes the end; the min also covers an n so large that n - 1 rounds up as a float.
	i = std::min((size_t) whole, n - 1);
	k = (i == n - 1) ? i : i + 1;
	f = s - (float) (int64_t) i;
}

} // anonymous

math::RandomGenerator &ParticleSystem::getRandomGenerator()
{
	return rng;
}

void ParticleSystem::checkSize(uint32_t size)
{
	if (size == 0 || size > MAX_PARTICLES)
		throw Exception("Invalid ParticleSystem size.");
}

// sizes and colors each get one entry before anything can be emitted, because particle setup and
// update read element 0 without checking.
ParticleSystem::ParticleSystem(Texture *tex, uint32_t size)
	: texture(tex)
{
	checkSize(size);
	sizes = {1.0f};
	colors = {ColorT<float>(1.0f, 1.0f, 1.0f, 1.0f)};
	resetOffset();
	resizePool(size);
}

// Copies the settings but no particles: the new system starts with an empty pool, a full emitter
// life and no births owed. Members are listed by hand, so a new setting must be added here or
// copies silently lose it.
ParticleSystem::ParticleSystem(const ParticleSystem &p)
	: Drawable()
	, texture(p.texture)
	, active(p.active)
	, insertMode(p.insertMode)
	, emissionRate(p.emissionRate)
	, emitCounter(0)
	, position(p.position)
	, prevPosition(p.prevPosition)
	, areaSpreadDistribution(p.areaSpreadDistribution)
	, areaSpread(p.areaSpread)
	, emitterLifetime(p.emitterLifetime)
	, emitterLife(p.emitterLifetime)
	, particleLifeMin(p.particleLifeMin)
	, particleLifeMax(p.particleLifeMax)
	, direction(p.direction)
	, spread(p.spread)
	, speedMin(p.speedMin)
	, speedMax(p.speedMax)
	, linearAccelerationMin(p.linearAccelerationMin)
	, linearAccelerationMax(p.linearAccelerationMax)
	, radialAccelerationMin(p.radialAccelerationMin)
	, radialAccelerationMax(p.radialAccelerationMax)
	, tangentialAccelerationMin(p.tangentialAccelerationMin)
	, tangentialAccelerationMax(p.tangentialAccelerationMax)
	, linearDampingMin(p.linearDampingMin)
	, linearDampingMax(p.linearDampingMax)
	, sizes(p.sizes)
	, sizeVariation(p.sizeVariation)
	, rotationMin(p.rotationMin)
	, rotationMax(p.rotationMax)
	, spinStart(p.spinStart)
	, spinEnd(p.spinEnd)
	, spinVariation(p.spinVariation)
	, offset(p.offset)
	, defaultOffset(p.defaultOffset)
	, colors(p.colors)
	, quads(p.quads)
	, relativeRotation(p.relativeRotation)
{
	resizePool(p.maxParticles);
}

ParticleSystem::~ParticleSystem()
{
}

void ParticleSystem::resizePool(uint32_t size)
{
	// The old pool stays until the new one exists, so a failure changes nothing.
	if (!fitsInMemory(size, sizeof(Particle) + sizeof(ParticleExtra)))
		throw Exception("Out of memory");
	// The nothrow form returns null on failure, which lets both allocations be tested together and
	// reported as the engine's own exception.
	std::unique_ptr<Particle[]> fresh(new (std::nothrow) Particle[size]);
	std::unique_ptr<ParticleExtra[]> freshExtras(new (std::nothrow) ParticleExtra[size]);
	if (!fresh || !freshExtras)
		throw Exception("Out of memory");
	pool = std::move(fresh);
	extras = std::move(freshExtras);
	maxParticles = size;
	// The new slots hold no live particles, so resizing always empties the system.
	reset();
}

void ParticleSystem::setBufferSize(uint32_t size)
{
	if (size == 0 || size > MAX_PARTICLES)
		throw Exception("Invalid buffer size");
	resizePool(size);
}

void ParticleSystem::reset()
{
	if (!pool)
		return;
	// Old slots are not cleared; they are overwritten as particles are born. Whether the system is
	// active and where it stands are left unchanged.
	pFree = pool.get();
	head = tail = nullptr;
	activeParticles = 0;
	emitterLife = emitterLifetime;
	emitCounter = 0;
	anyAccelerated = anyDamped = anySpun = anyTurned = false;
}

void ParticleSystem::start()
{
	active = true;
}

// Unlike pause, also refills the emitter's life and drops owed births, so a later start begins
// afresh. Live particles go on until they die.
void ParticleSystem::stop()
{
	active = false;
	emitterLife = emitterLifetime;
	emitCounter = 0;
}

void ParticleSystem::pause()
{
	active = false;
}

void ParticleSystem::emit(uint32_t num)
{
	if (!active || !pool)
		return;
	// Requests beyond the free room are dropped: with 95 of 100 slots live, emit(10) adds 5. The
	// 1.0 below places them at the current position, not along the path.
	num = std::min(num, maxParticles - activeParticles);
	while (num--)
		addParticle(1.0f);
}

void ParticleSystem::addParticle(float t)
{
	if (isFull())
		return;
	// A random insert picks its neighbour by index among the live ones.
	DIDO_ASSERT(pFree == pool.get() + activeParticles, "the live particles fill the pool from its start");

	// The slot is always the next free one; insertMode decides only the links, and so the order in
	// the list.
	Particle *p = pFree++;
	initParticle(p, t);

	switch (insertMode)
	{
	default:
	// The tail end of the list is the top.
	case INSERT_MODE_TOP:
		p->prev = tail;
		p->next = nullptr;
		if (tail)
			tail->next = p;
		else
			head = p;
		tail = p;
		break;
	case INSERT_MODE_RANDOM:
	{
		// With 4 live particles pos is 0 to 4: 0 to 3 insert after that slot's particle and 4
		// inserts at the head, so all five gaps are equally likely.
		uint64_t pos = rng.rand() % ((uint64_t) activeParticles + 1);
		if (pos < activeParticles)
		{
			Particle *after = &pool[pos];
			p->prev = after;
			p->next = after->next;
			if (after->next)
				after->next->prev = p;
			else
				tail = p;
			after->next = p;
			break;
		}
	}
	// A position past the live slots inserts at the head.
	// fallthrough
	case INSERT_MODE_BOTTOM:
		p->prev = nullptr;
		p->next = head;
		if (head)
			head->prev = p;
		else
			tail = p;
		head = p;
		break;
	}

	// Raised last: the random insert above needs the count without the new particle, and pFree
	// again equals the pool start plus this count.
	activeParticles++;
}

void ParticleSystem::initParticle(Particle *p, float t)
{
	ParticleExtra *x = &extras[p - pool.get()];
	// t = 0 is where the emitter was at the last update, t = 1 where it is now.
	Vector e = prevPosition + (position - prevPosition) * t;

	float life = particleLifeMin;
	// Equal bounds take no random draw here.
	if (particleLifeMin != particleLifeMax)
		life = random(particleLifeMin, particleLifeMax);
	p->lifetime = life;
	p->life = life;

	p->position = e;
	switch (areaSpreadDistribution)
	{
	case DISTRIBUTION_UNIFORM:
		p->position.x += random(-areaSpread.x, areaSpread.x);
		p->position.y += random(-areaSpread.y, areaSpread.y);
		break;
	case DISTRIBUTION_NORMAL:
		p->position.x += (float) rng.randomNormal(areaSpread.x);
		p->position.y += (float) rng.randomNormal(areaSpread.y);
		break;
	case DISTRIBUTION_ELLIPSE:
	{
		// Maps a square onto an ellipse without rejecting draws: a = b = 1 gives about 0.707 of
		// each radius, which lies on the edge.
		float a = (float) (2.0 * uniform() - 1.0);
		float b = (float) (2.0 * uniform() - 1.0);
		p->position.x += (float) (areaSpread.x * a * std::sqrt(1.0 - (double) b * b / 2.0));
		p->position.y += (float) (areaSpread.y * b * std::sqrt(1.0 - (double) a * a / 2.0));
		break;
	}
	default:
		break;
	}

	// The origin leaves out the area spread, so radial acceleration points away from the emitter
	// and not from the particle's own birthplace.
	x->origin = e;

	float speed = random(speedMin, speedMax);
	float dirMin = direction - spread / 2.0f;
	float dirMax = direction + spread / 2.0f;
	float dir = random(dirMin, dirMax);
	p->velocity = Vector(std::cos(dir), std::sin(dir)) * speed;

	p->linearAcceleration.x = random(linearAccelerationMin.x, linearAccelerationMax.x);
	p->linearAcceleration.y = random(linearAccelerationMin.y, linearAccelerationMax.y);

	x->radialAcceleration = random(radialAccelerationMin, radialAccelerationMax);
	x->tangentialAcceleration = random(tangentialAccelerationMin, tangentialAccelerationMax);
	x->linearDamping = random(linearDampingMin, linearDampingMax);

	// Picks the part of the size list this particle runs through. Without variation it is all of
	// it, offset 0 and interval 1. With variation 0.5 and draws 0.4 and 0.6, the offset is 0.2 and
	// the interval 0.7 - 0.2 = 0.5, so it runs from 0.2 to 0.7.
	x->sizeOffset = (float) (uniform() * sizeVariation);
	x->sizeIntervalSize = (float) (1.0 - uniform() * sizeVariation) - x->sizeOffset;
	p->size = sizes[0];

	// Each end's half-width comes from the other end's value.
	float u = (float) uniform();
	float low = spinStart - (spinEnd / 2.0f) * spinVariation;
	float high = spinStart + (spinEnd / 2.0f) * spinVariation;
	x->spinStart = low * (1.0f - u) + high * u;

	u = (float) uniform();
	low = spinEnd - (spinStart / 2.0f) * spinVariation;
	high = spinEnd + (spinStart / 2.0f) * spinVariation;
	x->spinEnd = low * (1.0f - u) + high * u;

	// The rotation is kept apart from the drawn angle, so that the heading added for relative
	// rotation does not build up from step to step.
	x->rotation = random(rotationMin, rotationMax);
	p->angle = x->rotation;
	if (relativeRotation)
		p->angle += std::atan2(p->velocity.y, p->velocity.x);

	const ColorT<float> &c = colors[0];
	p->color = Color(toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a));
	p->quadIndex = 0;

	// Flags are only raised here; the full update lowers them again.
	anyAccelerated = anyAccelerated || x->radialAcceleration != 0.0f || x->tangentialAcceleration != 0.0f;
	anyDamped = anyDamped || x->linearDamping != 0.0f;
	anySpun = anySpun || x->spinStart != 0.0f || x->spinEnd != 0.0f;
	anyTurned = anyTurned || relativeRotation;
}

// Returns the particle to visit next. Removal may move another particle into p's slot, so a
// pointer taken earlier to the last live particle is no longer valid.
ParticleSystem::Particle *ParticleSystem::removeParticle(Particle *p)
{
	DIDO_ASSERT(activeParticles > 0 && pFree == pool.get() + activeParticles, "the live particles fill the pool from its start");
	DIDO_ASSERT(p >= pool.get() && p < pFree, "a removed particle is a live one");
	Particle *next = p->next;

	// Unlinking comes before the move: if the last particle is a neighbour of p, its links are
	// already right when it is copied.
	if (p->prev)
		p->prev->next = p->next;
	else
		head = p->next;
	if (p->next)
		p->next->prev = p->prev;
	else
		tail = p->prev;

	pFree--;
	if (p != pFree)
	{
		// Keep the pool compact: the last live particle fills the hole.
		*p = *pFree;
		extras[p - pool.get()] = extras[pFree - pool.get()];
		// The next particle was the one moved, and it now lives in p.
		if (next == pFree)
			next = p;
		// The moved particle's neighbours still point at its old slot. With slots 0 to 4 live and
		// slot 1 removed, slot 4 is copied to 1 and its neighbours are turned to 1.
		if (p->prev)
			p->prev->next = p;
		else
			head = p;
		if (p->next)
			p->next->prev = p;
		else
			tail = p;
	}

	activeParticles--;
	return next;
}

template <bool full>
void ParticleSystem::updateParticles(float dt)
{
	// What the whole list shares is read once. A setting at zero (or a
	// single size or colour) gives the same values without its arithmetic,
	// and a term no live particle has is not looked at.
	const size_t sizeCount = sizes.size();
	const size_t colorCount = colors.size();
	const size_t quadCount = quads.size();
	const bool relative = relativeRotation;
	// In the version with full false these are constant false, so the compiler can drop the
	// branches that test them.
	const bool accelerated = full && anyAccelerated, damped = full && anyDamped, spun = full && anySpun;
	const bool turning = full;
	const float sizeLast = (float) (sizeCount - 1), colorLast = (float) (colorCount - 1);
	const float firstSize = sizes[0];
	const Color firstColor(toByte(colors[0].r), toByte(colors[0].g), toByte(colors[0].b), toByte(colors[0].a));
	bool seenAccelerated = false, seenDamped = false, seenSpun = false;

	// Read once: the particles written cannot be these pointers.
	Particle *const base = pool.get();
	ParticleExtra *const extra = extras.get();

	Particle *p = head;
	while (p)
	{
		p->life -= dt;
		// Tested before any other work, so nothing below sees an expired particle. The returned
		// pointer replaces p->next, which may be stale by then.
		if (p->life <= 0.0f)
		{
			p = removeParticle(p);
			continue;
		}

		ParticleExtra &x = extra[p - base];
		Vector accel = p->linearAcceleration;
		if (accelerated && (x.radialAcceleration != 0.0f || x.tangentialAcceleration != 0.0f))
		{
			seenAccelerated = true;
			Vector r = p->position - x.origin;
			r.normalize();
			// r is a unit vector away from the origin and (-r.y, r.x) is r turned a quarter: with
			// r = (1, 0), radial 10 and tangential 5 add (10, 5).
			accel = accel + r * x.radialAcceleration + Vector(-r.y, r.x) * x.tangentialAcceleration;
		}

		Vector v = p->velocity + accel * dt;
		if (damped && x.linearDamping != 0.0f)
		{
			seenDamped = true;
			// Dividing slows smoothly whatever the step: speed 100 with damping 1 and dt 0.5
			// becomes about 66.7, and positive damping cannot reverse the motion when time runs
			// forward.
			float damping = 1.0f + x.linearDamping * dt;
			v = Vector(v.x / damping, v.y / damping);
		}
		p->velocity = v;
		// Uses the velocity just updated, not the one from before the step.
		p->position = p->position + v * dt;

		// Age as a fraction: a lifetime of 2 with 0.5 left gives 0.75.
		float t = clampUnit(1.0f - p->life / p->lifetime);

		// Without spin or relative rotation the angle already is the rotation.
		if (turning)
		{
			if (spun && (x.spinStart != 0.0f || x.spinEnd != 0.0f))
			{
				seenSpun = true;
				x.rotation += (x.spinStart * (1.0f - t) + x.spinEnd * t) * dt;
			}
			p->angle = x.rotation;
			if (relative)
				p->angle += std::atan2(p->velocity.y, p->velocity.x);
		}

		size_t i, k;
		float f;
		if (sizeCount > 1)
		{
			// With three sizes, offset 0.2, interval 0.5 and t = 0.5, the position is 0.45 * 2 =
			// 0.9: a blend of 0.1 of the first size and 0.9 of the second.
			rampIndex((x.sizeOffset + t * x.sizeIntervalSize) * sizeLast, sizeCount, i, k, f);
			p->size = sizes[i] * (1.0f - f) + sizes[k] * f;
		}
		else
			p->size = firstSize;

		if (colorCount > 1)
		{
			rampIndex(t * colorLast, colorCount, i, k, f);
			p->color = blendToBytes(colors[i], colors[k], f);
		}
		else
			p->color = firstColor;

		if (quadCount > 0)
		{
			// Quads switch without blending, each for an equal share of the life: with 4 quads, t
			// = 0.6 gives 2, and t = 1 is held to 3.
			float q = std::max(t * (float) quadCount, 0.0f);
			p->quadIndex = (int) std::min((size_t) q, quadCount - 1);
		}

		p = p->next;
	}

	if (full)
	{
		// Rebuilt from the survivors, so once the last particle with a term has died the next
		// update can take the shorter version.
		anyAccelerated = seenAccelerated;
		anyDamped = seenDamped;
		anySpun = seenSpun;
		// With relative rotation off, this pass has set every angle back to its plain rotation.
		anyTurned = relative;
	}
}

void ParticleSystem::update(float dt)
{
	// A NaN or infinite step would leave lives and the emit counter that
	// no later step can bring back: particles that never die, an emitter
	// that never emits or stops again.
	if (!std::isfinite(dt))
		throw Exception("Invalid particle system time step (must be a finite number)");
	if (!pool || dt == 0.0f)
		return;

	// While no live particle has a term that is zero for most systems, nor
	// an angle apart from its rotation, those terms are compiled out.
	if (anyAccelerated || anyDamped || anySpun || anyTurned || relativeRotation)
		updateParticles<true>(dt);
	else
		updateParticles<false>(dt);

	// Births follow the ageing, so new particles do not lose life to the step that made them.
	if (active)
	{
		// The births due are counted at once rather than one loop step each, so
		// an enormous rate or step cannot spin, and a full pool still uses them up.
		if (emissionRate > 0.0f)
		{
			double interval = 1.0 / emissionRate;
			emitCounter += dt;
			double total = emitCounter;
			// Counts births so that at most one interval stays owed. At rate 10 and a total of
			// 0.35, due is ceil(2.5) = 3, the births get t = 0, 0.4 and 0.8, and 0.05 is carried
			// over. due > 0 means total exceeds interval, so the division below is never by zero.
			double due = std::ceil(total / interval - 1.0);
			if (due > 0.0)
			{
				uint32_t room = maxParticles - activeParticles;
				// Compared as doubles first, because a huge due would not fit the cast.
				uint32_t n = due >= (double) room ? room : (uint32_t) due;
				for (uint32_t j = 0; j < n; j++)
				{
					double counter = total - j * interval;
					addParticle((float) (1.0 - (counter - interval) / (total - interval)));
				}
				double left = total - due * interval;
				// Rounding can push the remainder slightly outside its range.
				emitCounter = (float) std::min(std::max(left, 0.0), interval);
			}
		}
		else
			emitCounter += dt;

		emitterLife -= dt;
		// A lifetime of exactly -1 never runs out.
		if (emitterLifetime != -1.0f && emitterLife < 0.0f)
			stop();
	}

	// Also done while inactive, so moving a paused emitter does not smear later births along that
	// path.
	prevPosition = position;
}

void ParticleSystem::resetOffset()
{
	if (!defaultOffset)
		return;
	// Quads take precedence over the texture, and the first one stands for all. A 64 by 32 image
	// gives (32, 16); with neither, the offset stays as it was.
	if (quads.empty())
	{
		if (texture)
			offset = Vector(float(texture->getWidth()) * 0.5f, float(texture->getHeight()) * 0.5f);
	}
	else
	{
		Quad::Viewport v = quads[0]->getViewport();
		offset = Vector((float) (v.w * 0.5), (float) (v.h * 0.5));
	}
}

void ParticleSystem::setTexture(Texture *tex)
{
	texture.set(tex);
	resetOffset();
}

void ParticleSystem::setEmissionRate(float rate)
{
	// An infinite rate has no interval between births.
	if (!(rate >= 0.0f) || std::isinf(rate))
		throw Exception("Invalid emission rate");
	emissionRate = rate;
	// Owed time is cut to one new interval, so raising the rate causes no burst: 0.5 owed at a new
	// rate of 100 becomes 0.01. A rate of 0 makes the limit infinite and changes nothing.
	emitCounter = std::min(emitCounter, 1.0f / rate);
}

void ParticleSystem::setEmitterLifetime(float life)
{
	if (std::isnan(life))
		throw Exception("Invalid emitter lifetime");
	emitterLifetime = life;
	// Setting the lifetime also restarts the countdown.
	emitterLife = life;
}

void ParticleSystem::setParticleLifetime(float min, float max)
{
	// A NaN life never reaches zero: the particle would never die.
	if (std::isnan(min) || std::isnan(max))
		throw Exception("Invalid particle lifetime");
	particleLifeMin = min;
	// A max of 0 means a fixed lifetime of min.
	particleLifeMax = max == 0.0f ? min : max;
}

void ParticleSystem::setPosition(float x, float y)
{
	position = Vector(x, y);
	// A jump: moving both ends leaves no path for the next births to spread along. moveTo changes
	// only the current end, so births fill the way between.
	prevPosition = position;
}

void ParticleSystem::moveTo(float x, float y)
{
	position = Vector(x, y);
}

void ParticleSystem::setAreaSpread(AreaSpreadDistribution distribution, float x, float y)
{
	areaSpreadDistribution = distribution;
	areaSpread = Vector(x, y);
}

void ParticleSystem::setLinearAcceleration(float x, float y)
{
	linearAccelerationMin = linearAccelerationMax = Vector(x, y);
}

void ParticleSystem::setLinearAcceleration(float xmin, float ymin, float xmax, float ymax)
{
	linearAccelerationMin = Vector(xmin, ymin);
	linearAccelerationMax = Vector(xmax, ymax);
}

void ParticleSystem::setSizes(const std::vector<float> &newSizes)
{
	// An empty list is ignored, which keeps element 0 valid for the update.
	if (!newSizes.empty())
		sizes = newSizes;
}

void ParticleSystem::setOffset(float x, float y)
{
	offset = Vector(x, y);
	// From now on a new texture or new quads leave the offset alone.
	defaultOffset = false;
}

void ParticleSystem::setColor(const std::vector<ColorT<float>> &newColors)
{
	if (newColors.empty())
		return;
	// Stored on the 0-1 scale, which blendToBytes expects; getColor scales back to 0-255.
	colors.clear();
	for (const ColorT<float> &c : newColors)
		colors.emplace_back(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

std::vector<ColorT<float>> ParticleSystem::getColor() const
{
	std::vector<ColorT<float>> out;
	for (const ColorT<float> &c : colors)
		out.emplace_back(c.r * 255.0f, c.g * 255.0f, c.b * 255.0f, c.a * 255.0f);
	return out;
}

void ParticleSystem::setQuads(const std::vector<Quad *> &newQuads)
{
	// Built aside first: a failed allocation leaves the old quads in place, and a quad in both
	// lists stays referenced throughout.
	std::vector<StrongRef<Quad>> list;
	for (Quad *q : newQuads)
		list.emplace_back(q);
	quads = std::move(list);
	resetOffset();
}

void ParticleSystem::setQuads()
{
	quads.clear();
}

// The pointers are borrowed; the references stay with the system.
std::vector<Quad *> ParticleSystem::getQuads() const
{
	std::vector<Quad *> out;
	for (const StrongRef<Quad> &q : quads)
		out.push_back(q.get());
	return out;
}

bool ParticleSystem::getConstant(const char *in, AreaSpreadDistribution &out)
{
	return distributions.find(in, out);
}

bool ParticleSystem::getConstant(AreaSpreadDistribution in, const char *&out)
{
	return distributions.find(in, out);
}

bool ParticleSystem::getConstant(const char *in, InsertMode &out)
{
	return insertModes.find(in, out);
}

bool ParticleSystem::getConstant(InsertMode in, const char *&out)
{
	return insertModes.find(in, out);
}

// These tables serve the getConstant pairs above in both directions.
StringMap<ParticleSystem::AreaSpreadDistribution, ParticleSystem::DISTRIBUTION_MAX_ENUM>::Entry ParticleSystem::distributionsEntries[] =
{
	{"none", DISTRIBUTION_NONE},
	{"uniform", DISTRIBUTION_UNIFORM},
	{"normal", DISTRIBUTION_NORMAL},
	{"ellipse", DISTRIBUTION_ELLIPSE},
};
StringMap<ParticleSystem::AreaSpreadDistribution, ParticleSystem::DISTRIBUTION_MAX_ENUM> ParticleSystem::distributions(ParticleSystem::distributionsEntries);

StringMap<ParticleSystem::InsertMode, ParticleSystem::INSERT_MODE_MAX_ENUM>::Entry ParticleSystem::insertModesEntries[] =
{
	{"top", INSERT_MODE_TOP},
	{"bottom", INSERT_MODE_BOTTOM},
	{"random", INSERT_MODE_RANDOM},
};
StringMap<ParticleSystem::InsertMode, ParticleSystem::INSERT_MODE_MAX_ENUM> ParticleSystem::insertModes(ParticleSystem::insertModesEntries);

} // graphics
} // dido
