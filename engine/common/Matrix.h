#pragma once

namespace dido
{

// Column-major 4x4 matrix: e[4 * column + row]. Points are column vectors
// multiplied on the right, so (x, y) maps to (e0x + e4y + e12, e1x + e5y + e13).
class Matrix4
{
public:
	static Matrix4 ortho(float left, float right, float bottom, float top);

	Matrix4();
	Matrix4(float a, float b, float c, float d, float x, float y);
	Matrix4(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky);

	void setIdentity();
	void setRawTransformation(float a, float b, float c, float d, float x, float y);
	void setTransformation(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky);
	void setTranslation(float x, float y);
	void setRotation(float r);
	void setScale(float sx, float sy);
	void setShear(float kx, float ky);

	// Each of these multiplies on the right: the new transform reaches
	// incoming points before the existing one.
	void translate(float x, float y);
	void rotate(float r);
	void scale(float sx, float sy);
	void shear(float kx, float ky);

	Matrix4 operator * (const Matrix4 &other) const;
	Matrix4 &operator *= (const Matrix4 &other);

	const float *getElements() const { return e; }

private:
	float e[16];
};

// Column-major 3x3 matrix: e[3 * column + row].
class Matrix3
{
public:
	Matrix3();
	explicit Matrix3(const Matrix4 &m);
	Matrix3(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky);

	void setIdentity();
	void setTransformation(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky);

	Matrix3 operator * (const Matrix3 &other) const;
	Matrix3 &operator *= (const Matrix3 &other);

	const float *getElements() const { return e; }

	// The normal matrix. A singular matrix is not detected: the result then
	// holds infinities or NaNs.
	Matrix3 transposedInverse() const;

private:
	float e[9];
};

} // dido
