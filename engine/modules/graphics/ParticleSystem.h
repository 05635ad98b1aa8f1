#pragma once

// The particle emitter and simulator, with no GL: a fixed pool of particles,
// kept compact, linked in drawing order. The GL back end draws and clones it.
// Depends on: math (RandomGenerator), graphics Texture and Quad.

#include "Drawable.h"
#include "Quad.h"
#include "Texture.h"
#include "Graphics.h"
#include "common/StrongRef.h"
#include "common/StringMap.h"
#include "common/Vector.h"
#include "modules/math/RandomGenerator.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace dido
{
namespace graphics
{

class ParticleSystem : public Drawable
{
public:
	enum AreaSpreadDistribution
	{
		DISTRIBUTION_NONE,
		DISTRIBUTION_UNIFORM,
		DISTRIBUTION_NORMAL,
		DISTRIBUTION_ELLIPSE,
		DISTRIBUTION_MAX_ENUM
	};

	enum InsertMode
	{
		INSERT_MODE_TOP,
		INSERT_MODE_BOTTOM,
		INSERT_MODE_RANDOM,
		INSERT_MODE_MAX_ENUM
	};

	static const uint32_t MAX_PARTICLES = 536870911;

	// What every update and draw reads, in one cache line; the colour is
	// already in a vertex's bytes.
	struct alignas(64) Particle
	{
		Particle *prev;
		Particle *next;

		Vector position;
		Vector velocity;
		Vector linearAcceleration;
		float life;
		float lifetime;
		float size;
		float angle;
		Color color;
		int quadIndex;
	};

	// The rest, in a pool beside the particles': read only by the terms
	// whose settings were not zero when some live particle was born.
	struct ParticleExtra
	{
		Vector origin;
		float radialAcceleration;
		float tangentialAcceleration;
		float linearDamping;

		float sizeOffset;
		float sizeIntervalSize;

		float rotation;
		float spinStart;
		float spinEnd;
	};

	ParticleSystem(Texture *texture, uint32_t size);
	ParticleSystem(const ParticleSystem &other);
	virtual ~ParticleSystem();

	virtual ParticleSystem *clone() = 0;

	// Discards every particle. Nothing changes when it fails.
	virtual void setBufferSize(uint32_t size);
	uint32_t getBufferSize() const { return maxParticles; }

	void reset();
	void start();
	void stop();
	void pause();
	void emit(uint32_t num);
	void update(float dt);

	bool isActive() const { return active; }
	bool isPaused() const { return !active && emitterLife < emitterLifetime; }
	bool isStopped() const { return !active && emitterLife >= emitterLifetime; }
	bool isEmpty() const { return activeParticles == 0; }
	bool isFull() const { return activeParticles == maxParticles; }
	uint32_t getCount() const { return activeParticles; }

	void setTexture(Texture *tex);
	Texture *getTexture() const { return texture.get(); }

	void setInsertMode(InsertMode mode) { insertMode = mode; }
	InsertMode getInsertMode() const { return insertMode; }

	void setEmissionRate(float rate);
	float getEmissionRate() const { return emissionRate; }

	void setEmitterLifetime(float life);
	float getEmitterLifetime() const { return emitterLifetime; }

	void setParticleLifetime(float min, float max = 0);
	void getParticleLifetime(float &min, float &max) const { min = particleLifeMin; max = particleLifeMax; }

	void setPosition(float x, float y);
	void moveTo(float x, float y);
	const Vector &getPosition() const { return position; }

	void setAreaSpread(AreaSpreadDistribution distribution, float x, float y);
	AreaSpreadDistribution getAreaSpreadDistribution() const { return areaSpreadDistribution; }
	const Vector &getAreaSpreadParameters() const { return areaSpread; }

	void setDirection(float d) { direction = d; }
	float getDirection() const { return direction; }
	void setSpread(float s) { spread = s; }
	float getSpread() const { return spread; }

	void setSpeed(float speed) { speedMin = speedMax = speed; }
	void setSpeed(float min, float max) { speedMin = min; speedMax = max; }
	void getSpeed(float &min, float &max) const { min = speedMin; max = speedMax; }

	void setLinearAcceleration(float x, float y);
	void setLinearAcceleration(float xmin, float ymin, float xmax, float ymax);
	void getLinearAcceleration(Vector &min, Vector &max) const { min = linearAccelerationMin; max = linearAccelerationMax; }

	void setRadialAcceleration(float a) { radialAccelerationMin = radialAccelerationMax = a; }
	void setRadialAcceleration(float min, float max) { radialAccelerationMin = min; radialAccelerationMax = max; }
	void getRadialAcceleration(float &min, float &max) const { min = radialAccelerationMin; max = radialAccelerationMax; }

	void setTangentialAcceleration(float a) { tangentialAccelerationMin = tangentialAccelerationMax = a; }
	void setTangentialAcceleration(float min, float max) { tangentialAccelerationMin = min; tangentialAccelerationMax = max; }
	void getTangentialAcceleration(float &min, float &max) const { min = tangentialAccelerationMin; max = tangentialAccelerationMax; }

	void setLinearDamping(float min, float max) { linearDampingMin = min; linearDampingMax = max; }
	void getLinearDamping(float &min, float &max) const { min = linearDampingMin; max = linearDampingMax; }

	void setSize(float size) { sizes = {size}; }
	// An empty list is ignored: the list is never empty.
	void setSizes(const std::vector<float> &newSizes);
	const std::vector<float> &getSizes() const { return sizes; }
	void setSizeVariation(float v) { sizeVariation = v; }
	float getSizeVariation() const { return sizeVariation; }

	void setRotation(float r) { rotationMin = rotationMax = r; }
	void setRotation(float min, float max) { rotationMin = min; rotationMax = max; }
	void getRotation(float &min, float &max) const { min = rotationMin; max = rotationMax; }

	void setSpin(float s) { spinStart = spinEnd = s; }
	void setSpin(float start, float end) { spinStart = start; spinEnd = end; }
	void getSpin(float &start, float &end) const { start = spinStart; end = spinEnd; }
	void setSpinVariation(float v) { spinVariation = v; }
	float getSpinVariation() const { return spinVariation; }

	void setOffset(float x, float y);
	const Vector &getOffset() const { return offset; }

	// On the 0 to 255 scale; an empty list is ignored.
	void setColor(const std::vector<ColorT<float>> &newColors);
	std::vector<ColorT<float>> getColor() const;

	void setQuads(const std::vector<Quad *> &newQuads);
	void setQuads();
	std::vector<Quad *> getQuads() const;

	void setRelativeRotation(bool enable) { relativeRotation = enable; }
	bool hasRelativeRotation() const { return relativeRotation; }

	// The drawing list, head first.
	const Particle *getHead() const { return head; }
	const ParticleExtra &getExtra(const Particle *p) const { return extras[p - pool.get()]; }

	// A colour channel on the 0 to 1 scale as a vertex byte, saturated
	// without branches; NaN counts as nothing.
	static unsigned char toByte(float c)
	{
		float v = c * 255.0f;
		v = v > 0.0f ? v : 0.0f;
		v = v < 255.0f ? v : 255.0f;
		return (unsigned char) v;
	}

	// Shared by every system. Scripts never reseed it; tests do.
	static math::RandomGenerator &getRandomGenerator();

	static bool getConstant(const char *in, AreaSpreadDistribution &out);
	static bool getConstant(AreaSpreadDistribution in, const char *&out);
	static bool getConstant(const char *in, InsertMode &out);
	static bool getConstant(InsertMode in, const char *&out);

protected:
	std::unique_ptr<Particle[]> pool;
	std::unique_ptr<ParticleExtra[]> extras;
	Particle *pFree = nullptr;
	Particle *head = nullptr;
	Particle *tail = nullptr;

	StrongRef<Texture> texture;
	bool active = true;
	InsertMode insertMode = INSERT_MODE_TOP;
	uint32_t maxParticles = 0;
	uint32_t activeParticles = 0;

	float emissionRate = 0;
	float emitCounter = 0;
	Vector position;
	Vector prevPosition;

	AreaSpreadDistribution areaSpreadDistribution = DISTRIBUTION_NONE;
	Vector areaSpread;

	float emitterLifetime = -1;
	float emitterLife = 0;

	float particleLifeMin = 0;
	float particleLifeMax = 0;

	float direction = 0;
	float spread = 0;

	float speedMin = 0;
	float speedMax = 0;

	Vector linearAccelerationMin;
	Vector linearAccelerationMax;

	float radialAccelerationMin = 0;
	float radialAccelerationMax = 0;
	float tangentialAccelerationMin = 0;
	float tangentialAccelerationMax = 0;
	float linearDampingMin = 0;
	float linearDampingMax = 0;

	std::vector<float> sizes;
	float sizeVariation = 0;

	float rotationMin = 0;
	float rotationMax = 0;

	float spinStart = 0;
	float spinEnd = 0;
	float spinVariation = 0;

	Vector offset;
	bool defaultOffset = true;

	std::vector<ColorT<float>> colors;
	std::vector<StrongRef<Quad>> quads;

	bool relativeRotation = false;

private:
	// Whether some live particle may have a radial or tangential
	// acceleration, a damping, a spin, or an angle apart from its rotation;
	// while none does, the update leaves those terms out.
	bool anyAccelerated = false;
	bool anyDamped = false;
	bool anySpun = false;
	bool anyTurned = false;

	static void checkSize(uint32_t size);
	void resizePool(uint32_t size);
	void resetOffset();
	template <bool full>
	void updateParticles(float dt);
	void addParticle(float t);
	void initParticle(Particle *p, float t);
	Particle *removeParticle(Particle *p);

	static StringMap<AreaSpreadDistribution, DISTRIBUTION_MAX_ENUM>::Entry distributionsEntries[];
	static StringMap<AreaSpreadDistribution, DISTRIBUTION_MAX_ENUM> distributions;
	static StringMap<InsertMode, INSERT_MODE_MAX_ENUM>::Entry insertModesEntries[];
	static StringMap<InsertMode, INSERT_MODE_MAX_ENUM> insertModes;
};

} // graphics
} // dido
