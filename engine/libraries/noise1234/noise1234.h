#pragma once

// Classic Perlin noise (gradient noise on the integer lattice, quintic fade),
// values nominally in -1..1 and 0 at every lattice point.
class Noise1234
{
public:
	static float noise(float x, float y, float z);
	static float noise(float x, float y, float z, float w);
};
