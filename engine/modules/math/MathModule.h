#pragma once

// dido.math: random generators, Bezier curves, triangulation and convexity,
// noise, gamma conversion and data compression (LZ4, zlib, gzip).
// Back ends: none; the module is one class.
// Depends on: common, noise1234, zlib, LZ4.

#include "RandomGenerator.h"
#include "Compressor.h"
#include "common/Module.h"
#include "common/Vector.h"

#include <cstddef>
#include <vector>

namespace dido
{

class Data;

namespace math
{

class BezierCurve;
class CompressedData;

struct Triangle
{
	Triangle(const Vector &a, const Vector &b, const Vector &c) : a(a), b(b), c(c) {}
	Vector a, b, c;
};

// dido.math: one object for the whole process, so its generator keeps its
// state from one boot to the next. Never destroyed: Lua threads may still use
// it while the process exits.
class Math : public Module
{
public:
	static Math &instance;

	virtual ~Math();

	ModuleType getModuleType() const override { return MODULE_MATH; }
	const char *getName() const override { return "dido.math"; }

	RandomGenerator *getRandomGenerator() { return &rng; }

	RandomGenerator *newRandomGenerator();
	BezierCurve *newBezierCurve(const std::vector<Vector> &points);

	std::vector<Triangle> triangulate(const std::vector<Vector> &polygon);
	bool isConvex(const std::vector<Vector> &polygon);

	float gammaToLinear(float c) const;
	float linearToGamma(float c) const;

	CompressedData *compress(Compressor::Format format, Data *rawdata, int level);
	CompressedData *compress(Compressor::Format format, const char *rawbytes, size_t rawsize, int level);

	// new[] arrays the caller frees; decompressedSize receives the length.
	char *decompress(CompressedData *data, size_t &decompressedSize);
	// decompressedSize is in and out: the expected size or 0, then the actual one.
	char *decompress(Compressor::Format format, const char *cbytes, size_t compressedSize, size_t &decompressedSize);

private:
	Math();

	RandomGenerator rng;
};

} // math
} // dido
