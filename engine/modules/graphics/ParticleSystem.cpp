#include "ParticleSystem.h"
#include "common/Exception.h"
#include "common/assertion.h"
#include "common/memory.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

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
	double u = uniform();
	return (float) (min + u * ((double) max - min));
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
	if (!(s > 0.0f))
		s = 0.0f;
	float last = (float) (n - 1);
	if (s > last)
		s = last;
	i = std::min((size_t) s, n - 1);
	k = (i == n - 1) ? i : i + 1;
	f = s - (float) i;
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

ParticleSystem::ParticleSystem(Texture *tex, uint32_t size)
	: texture(tex)
{
	checkSize(size);
	sizes = {1.0f};
	colors = {ColorT<float>(1.0f, 1.0f, 1.0f, 1.0f)};
	resetOffset();
	resizePool(size);
}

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
	if (!fitsInMemory(size, sizeof(Particle)))
		throw Exception("Out of memory");
	Particle *fresh = new (std::nothrow) Particle[size];
	if (fresh == nullptr)
		throw Exception("Out of memory");
	pool.reset(fresh);
	maxParticles = size;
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
	pFree = pool.get();
	head = tail = nullptr;
	activeParticles = 0;
	emitterLife = emitterLifetime;
	emitCounter = 0;
}

void ParticleSystem::start()
{
	active = true;
}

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

	Particle *p = pFree++;
	initParticle(p, t);

	switch (insertMode)
	{
	default:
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

	activeParticles++;
}

void ParticleSystem::initParticle(Particle *p, float t)
{
	Vector e = prevPosition + (position - prevPosition) * t;

	float life = particleLifeMin;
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
		float a = (float) (2.0 * uniform() - 1.0);
		float b = (float) (2.0 * uniform() - 1.0);
		p->position.x += (float) (areaSpread.x * a * std::sqrt(1.0 - (double) b * b / 2.0));
		p->position.y += (float) (areaSpread.y * b * std::sqrt(1.0 - (double) a * a / 2.0));
		break;
	}
	default:
		break;
	}

	p->origin = e;

	float speed = random(speedMin, speedMax);
	float dirMin = direction - spread / 2.0f;
	float dirMax = direction + spread / 2.0f;
	float dir = random(dirMin, dirMax);
	p->velocity = Vector(std::cos(dir), std::sin(dir)) * speed;

	p->linearAcceleration.x = random(linearAccelerationMin.x, linearAccelerationMax.x);
	p->linearAcceleration.y = random(linearAccelerationMin.y, linearAccelerationMax.y);

	p->radialAcceleration = random(radialAccelerationMin, radialAccelerationMax);
	p->tangentialAcceleration = random(tangentialAccelerationMin, tangentialAccelerationMax);
	p->linearDamping = random(linearDampingMin, linearDampingMax);

	p->sizeOffset = (float) (uniform() * sizeVariation);
	p->sizeIntervalSize = (float) (1.0 - uniform() * sizeVariation) - p->sizeOffset;
	p->size = sizes[0];

	// Each end's half-width comes from the other end's value.
	float u = (float) uniform();
	float low = spinStart - (spinEnd / 2.0f) * spinVariation;
	float high = spinStart + (spinEnd / 2.0f) * spinVariation;
	p->spinStart = low * (1.0f - u) + high * u;

	u = (float) uniform();
	low = spinEnd - (spinStart / 2.0f) * spinVariation;
	high = spinEnd + (spinStart / 2.0f) * spinVariation;
	p->spinEnd = low * (1.0f - u) + high * u;

	p->rotation = random(rotationMin, rotationMax);
	p->angle = p->rotation;
	if (relativeRotation)
		p->angle += std::atan2(p->velocity.y, p->velocity.x);

	p->color = colors[0];
	p->quadIndex = 0;
}

ParticleSystem::Particle *ParticleSystem::removeParticle(Particle *p)
{
	DIDO_ASSERT(activeParticles > 0 && pFree == pool.get() + activeParticles, "the live particles fill the pool from its start");
	DIDO_ASSERT(p >= pool.get() && p < pFree, "a removed particle is a live one");
	Particle *next = p->next;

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
		if (next == pFree)
			next = p;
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

void ParticleSystem::update(float dt)
{
	if (!pool || dt == 0.0f)
		return;

	// What the whole list shares is read once. A setting at zero (or a
	// single size or colour) gives the same values without its arithmetic.
	const size_t sizeCount = sizes.size();
	const size_t colorCount = colors.size();
	const size_t quadCount = quads.size();
	const bool relative = relativeRotation;

	Particle *p = head;
	while (p)
	{
		p->life -= dt;
		if (p->life <= 0.0f)
		{
			p = removeParticle(p);
			continue;
		}

		Vector accel = p->linearAcceleration;
		if (p->radialAcceleration != 0.0f || p->tangentialAcceleration != 0.0f)
		{
			Vector r = p->position - p->origin;
			r.normalize();
			accel = accel + r * p->radialAcceleration + Vector(-r.y, r.x) * p->tangentialAcceleration;
		}

		Vector v = p->velocity + accel * dt;
		if (p->linearDamping != 0.0f)
		{
			float damping = 1.0f + p->linearDamping * dt;
			v = Vector(v.x / damping, v.y / damping);
		}
		p->velocity = v;
		p->position = p->position + v * dt;

		float t = clampUnit(1.0f - p->life / p->lifetime);

		if (p->spinStart != 0.0f || p->spinEnd != 0.0f)
			p->rotation += (p->spinStart * (1.0f - t) + p->spinEnd * t) * dt;
		p->angle = p->rotation;
		if (relative)
			p->angle += std::atan2(p->velocity.y, p->velocity.x);

		size_t i, k;
		float f;
		if (sizeCount > 1)
		{
			rampIndex((p->sizeOffset + t * p->sizeIntervalSize) * (float) (sizeCount - 1), sizeCount, i, k, f);
			p->size = sizes[i] * (1.0f - f) + sizes[k] * f;
		}
		else
			p->size = sizes[0];

		if (colorCount > 1)
		{
			rampIndex(t * (float) (colorCount - 1), colorCount, i, k, f);
			const ColorT<float> &c0 = colors[i];
			const ColorT<float> &c1 = colors[k];
			p->color.r = c0.r * (1.0f - f) + c1.r * f;
			p->color.g = c0.g * (1.0f - f) + c1.g * f;
			p->color.b = c0.b * (1.0f - f) + c1.b * f;
			p->color.a = c0.a * (1.0f - f) + c1.a * f;
		}
		else
			p->color = colors[0];

		if (quadCount > 0)
		{
			float q = std::max(t * (float) quadCount, 0.0f);
			p->quadIndex = (int) std::min((size_t) q, quadCount - 1);
		}

		p = p->next;
	}

	if (active)
	{
		// The births due are counted at once rather than one loop step each, so
		// an enormous rate or step cannot spin, and a full pool still uses them up.
		if (emissionRate > 0.0f)
		{
			double interval = 1.0 / emissionRate;
			emitCounter += dt;
			double total = emitCounter;
			double due = std::ceil(total / interval - 1.0);
			if (due > 0.0)
			{
				uint32_t room = maxParticles - activeParticles;
				uint32_t n = due >= (double) room ? room : (uint32_t) due;
				for (uint32_t j = 0; j < n; j++)
				{
					double counter = total - j * interval;
					addParticle((float) (1.0 - (counter - interval) / (total - interval)));
				}
				double left = total - due * interval;
				emitCounter = (float) std::min(std::max(left, 0.0), interval);
			}
		}
		else
			emitCounter += dt;

		emitterLife -= dt;
		if (emitterLifetime != -1.0f && emitterLife < 0.0f)
			stop();
	}

	prevPosition = position;
}

void ParticleSystem::resetOffset()
{
	if (!defaultOffset)
		return;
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
	emitCounter = std::min(emitCounter, 1.0f / rate);
}

void ParticleSystem::setEmitterLifetime(float life)
{
	emitterLifetime = life;
	emitterLife = life;
}

void ParticleSystem::setParticleLifetime(float min, float max)
{
	particleLifeMin = min;
	particleLifeMax = max == 0.0f ? min : max;
}

void ParticleSystem::setPosition(float x, float y)
{
	position = Vector(x, y);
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
	if (!newSizes.empty())
		sizes = newSizes;
}

void ParticleSystem::setOffset(float x, float y)
{
	offset = Vector(x, y);
	defaultOffset = false;
}

void ParticleSystem::setColor(const std::vector<ColorT<float>> &newColors)
{
	if (newColors.empty())
		return;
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
