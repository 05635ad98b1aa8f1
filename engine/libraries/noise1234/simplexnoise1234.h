#pragma once

// Simplex noise (gradients summed over the corners of the simplex around the
// point, radially attenuated), values nominally in -1..1 and 0 at the origin.
class SimplexNoise1234
{
public:
	static float noise(float x);
	static float noise(float x, float y);
};
