#pragma once

namespace dido
{

// A 2D draw's transform: (x, y) maps to (a x + c y + tx, b x + d y + ty).
struct Affine2D
{
	float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

	Affine2D() = default;
	// translate(x, y) * rotate(angle) * scale(sx, sy) * shear(kx, ky) * translate(-ox, -oy)
	Affine2D(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky);
};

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
	// The same product with a 2D transform: only the columns it changes.
	Matrix4 &operator *= (const Affine2D &t);
	// This matrix's 2D part after t, as a 2D transform (what the full product
	// gives at elements 0, 1, 4, 5, 12 and 13). Inline: every gathered draw
	// asks.
	Affine2D times2D(const Affine2D &t) const
	{
		Affine2D r;
		r.a = e[0] * t.a + e[4] * t.b;
		r.b = e[1] * t.a + e[5] * t.b;
		r.c = e[0] * t.c + e[4] * t.d;
		r.d = e[1] * t.c + e[5] * t.d;
		r.tx = e[0] * t.tx + e[4] * t.ty + e[12];
		r.ty = e[1] * t.tx + e[5] * t.ty + e[13];
		return r;
	}
	// This matrix's 2D part alone (times2D of the identity).
	Affine2D get2D() const
	{
		Affine2D r;
		r.a = e[0];
		r.b = e[1];
		r.c = e[4];
		r.d = e[5];
		r.tx = e[12];
		r.ty = e[13];
		return r;
	}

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
