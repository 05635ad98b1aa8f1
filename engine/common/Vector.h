#pragma once

#include <cmath>

namespace dido
{

// Two floats and nothing else: arrays of Vector go to GL as packed 2D positions.
struct Vector
{
	float x, y;

	Vector() : x(0.0f), y(0.0f) {}
	Vector(float x, float y) : x(x), y(y) {}

	float getLength() const { return std::sqrt(x * x + y * y); }
	float getLengthSquare() const { return x * x + y * y; }

	// The perpendicular (-y, x).
	Vector getNormal() const { return Vector(-y, x); }

	// Scales to the given length and returns the length it had. The zero
	// vector stays zero.
	float normalize(float length = 1.0f)
	{
		float current = getLength();
		if (current > 0.0f)
		{
			x *= length / current;
			y *= length / current;
		}
		return current;
	}

	float dot(const Vector &v) const { return x * v.x + y * v.y; }
	float cross(const Vector &v) const { return x * v.y - y * v.x; }

	Vector operator + (const Vector &v) const { return Vector(x + v.x, y + v.y); }
	Vector operator - (const Vector &v) const { return Vector(x - v.x, y - v.y); }
	Vector operator - () const { return Vector(-x, -y); }
	Vector operator * (float s) const { return Vector(x * s, y * s); }
	Vector operator / (float s) const { return Vector(x / s, y / s); }

	Vector &operator += (const Vector &v) { x += v.x; y += v.y; return *this; }
	Vector &operator -= (const Vector &v) { x -= v.x; y -= v.y; return *this; }
	Vector &operator *= (float s) { x *= s; y *= s; return *this; }
	Vector &operator /= (float s) { x /= s; y /= s; return *this; }

	bool operator == (const Vector &v) const { return x == v.x && y == v.y; }
	bool operator != (const Vector &v) const { return !(*this == v); }
};

inline Vector operator * (float s, const Vector &v)
{
	return v * s;
}

static_assert(sizeof(Vector) == 2 * sizeof(float), "Vector must stay two packed floats");

} // dido
