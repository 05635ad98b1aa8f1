/*
 * Builds and combines the column-major matrices that place 2D drawing. Affine2D works out the six
 * numbers of a 2D transform, and both matrix classes copy them from it, so a 4x4 and a 3x3 built
 * from the same arguments agree. Full products go through multiply4 and multiply3, while the other
 * right-multiplications update columns in place.
 */
#include "Matrix.h"

#include <cmath>

namespace dido
{

namespace
{

// r = a * b with every term read before anything is written, so r may be a or b.
void multiply4(const float *a, const float *b, float *r)
{
	float t[16];

	// Each group of four lines is one column of the product: t[4 * j + i] sums a[4 * k + i] * b[4
	// * j + k] over k.
	t[0]  = a[0] * b[0]  + a[4] * b[1]  + a[8]  * b[2]  + a[12] * b[3];
	t[1]  = a[1] * b[0]  + a[5] * b[1]  + a[9]  * b[2]  + a[13] * b[3];
	t[2]  = a[2] * b[0]  + a[6] * b[1]  + a[10] * b[2]  + a[14] * b[3];
	t[3]  = a[3] * b[0]  + a[7] * b[1]  + a[11] * b[2]  + a[15] * b[3];

	t[4]  = a[0] * b[4]  + a[4] * b[5]  + a[8]  * b[6]  + a[12] * b[7];
	t[5]  = a[1] * b[4]  + a[5] * b[5]  + a[9]  * b[6]  + a[13] * b[7];
	t[6]  = a[2] * b[4]  + a[6] * b[5]  + a[10] * b[6]  + a[14] * b[7];
	t[7]  = a[3] * b[4]  + a[7] * b[5]  + a[11] * b[6]  + a[15] * b[7];

	t[8]  = a[0] * b[8]  + a[4] * b[9]  + a[8]  * b[10] + a[12] * b[11];
	t[9]  = a[1] * b[8]  + a[5] * b[9]  + a[9]  * b[10] + a[13] * b[11];
	t[10] = a[2] * b[8]  + a[6] * b[9]  + a[10] * b[10] + a[14] * b[11];
	t[11] = a[3] * b[8]  + a[7] * b[9]  + a[11] * b[10] + a[15] * b[11];

	t[12] = a[0] * b[12] + a[4] * b[13] + a[8]  * b[14] + a[12] * b[15];
	t[13] = a[1] * b[12] + a[5] * b[13] + a[9]  * b[14] + a[13] * b[15];
	t[14] = a[2] * b[12] + a[6] * b[13] + a[10] * b[14] + a[14] * b[15];
	t[15] = a[3] * b[12] + a[7] * b[13] + a[11] * b[14] + a[15] * b[15];

	for (int i = 0; i < 16; i++)
		r[i] = t[i];
}

// The 3x3 counterpart of multiply4; t again lets operator *= pass its own array as r.
void multiply3(const float *a, const float *b, float *r)
{
	float t[9];

	t[0] = a[0] * b[0] + a[3] * b[1] + a[6] * b[2];
	t[1] = a[1] * b[0] + a[4] * b[1] + a[7] * b[2];
	t[2] = a[2] * b[0] + a[5] * b[1] + a[8] * b[2];

	t[3] = a[0] * b[3] + a[3] * b[4] + a[6] * b[5];
	t[4] = a[1] * b[3] + a[4] * b[4] + a[7] * b[5];
	t[5] = a[2] * b[3] + a[5] * b[4] + a[8] * b[5];

	t[6] = a[0] * b[6] + a[3] * b[7] + a[6] * b[8];
	t[7] = a[1] * b[6] + a[4] * b[7] + a[7] * b[8];
	t[8] = a[2] * b[6] + a[5] * b[7] + a[8] * b[8];

	for (int i = 0; i < 9; i++)
		r[i] = t[i];
}

} // anonymous

Affine2D::Affine2D(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky)
{
	// Most sprites are not turned: skip the trigonometry (same values).
	float co = 1.0f, si = 0.0f;
	if (angle != 0.0f)
	{
		co = std::cos(angle);
		si = std::sin(angle);
	}

	// The shear puts ky in the first column and kx in the second; the scale then multiplies rows,
	// and the rotation mixes them.
	a = co * sx - si * ky * sy;
	b = si * sx + co * ky * sy;
	c = co * kx * sx - si * sy;
	d = si * kx * sx + co * sy;
	// Needs a to d already set. The origin (ox, oy) lands on (x, y): position (100, 50), scale 2
	// and origin (8, 8) without turn or shear give tx = 84 and ty = 34, so (8, 8) maps to (100,
	// 50).
	tx = x - ox * a - oy * c;
	ty = y - ox * b - oy * d;
}

// Matrix4

Matrix4 Matrix4::ortho(float left, float right, float bottom, float top)
{
	Matrix4 m;

	// Opposite edges must differ, as their differences are divisors. With left 0, right 800,
	// bottom 600 and top 0, (0, 0) maps to (-1, 1) and (800, 600) to (1, -1).
	m.e[0] = 2.0f / (right - left);
	m.e[5] = 2.0f / (top - bottom);
	m.e[10] = -1.0f;
	m.e[12] = -(right + left) / (right - left);
	m.e[13] = -(top + bottom) / (top - bottom);

	return m;
}

Matrix4::Matrix4()
{
	setIdentity();
}

Matrix4::Matrix4(float a, float b, float c, float d, float x, float y)
{
	setRawTransformation(a, b, c, d, x, y);
}

Matrix4::Matrix4(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky)
{
	setTransformation(x, y, angle, sx, sy, ox, oy, kx, ky);
}

void Matrix4::setIdentity()
{
	for (int i = 0; i < 16; i++)
		e[i] = 0.0f;
	e[0] = e[5] = e[10] = e[15] = 1.0f;
}

void Matrix4::setRawTransformation(float a, float b, float c, float d, float x, float y)
{
	// Elements not given here must be the identity's, whatever the matrix held before.
	setIdentity();
	e[0] = a;
	e[1] = b;
	e[4] = c;
	e[5] = d;
	e[12] = x;
	e[13] = y;
}

void Matrix4::setTransformation(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky)
{
	Affine2D t(x, y, angle, sx, sy, ox, oy, kx, ky);
	setRawTransformation(t.a, t.b, t.c, t.d, t.tx, t.ty);
}

void Matrix4::setTranslation(float x, float y)
{
	setIdentity();
	e[12] = x;
	e[13] = y;
}

void Matrix4::setRotation(float r)
{
	setIdentity();
	float c = std::cos(r);
	float s = std::sin(r);
	// A quarter turn sends (1, 0) to (0, 1), which looks clockwise where y points down.
	e[0] = c;
	e[1] = s;
	e[4] = -s;
	e[5] = c;
}

void Matrix4::setScale(float sx, float sy)
{
	setIdentity();
	e[0] = sx;
	e[5] = sy;
}

void Matrix4::setShear(float kx, float ky)
{
	setIdentity();
	e[4] = kx;
	e[1] = ky;
}

// The right-multiplications below touch only the columns the operand
// changes, summing in the same order as the full product.

void Matrix4::translate(float x, float y)
{
	// The offset passes through the existing transform: after scale(2, 2), translate(10, 0) moves
	// by 20.
	for (int i = 0; i < 4; i++)
		e[12 + i] = e[i] * x + e[4 + i] * y + e[12 + i];
}

void Matrix4::rotate(float r)
{
	float c = std::cos(r);
	float s = std::sin(r);
	for (int i = 0; i < 4; i++)
	{
		// Both old columns are saved, since the second result still needs the first column after
		// it is overwritten.
		float c0 = e[i];
		float c1 = e[4 + i];
		e[i] = c0 * c + c1 * s;
		e[4 + i] = c0 * -s + c1 * c;
	}
}

void Matrix4::scale(float sx, float sy)
{
	for (int i = 0; i < 4; i++)
	{
		// Column 3 is left alone, so a translation already present is not scaled.
		e[i] *= sx;
		e[4 + i] *= sy;
	}
}

void Matrix4::shear(float kx, float ky)
{
	for (int i = 0; i < 4; i++)
	{
		float c0 = e[i];
		float c1 = e[4 + i];
		e[i] = c0 + c1 * ky;
		e[4 + i] = c0 * kx + c1;
	}
}

Matrix4 Matrix4::operator * (const Matrix4 &other) const
{
	Matrix4 r;
	multiply4(e, other.e, r.e);
	return r;
}

Matrix4 &Matrix4::operator *= (const Matrix4 &other)
{
	// e is operand and result at once, and other may be this very matrix; multiply4's temporary
	// allows both.
	multiply4(e, other.e, e);
	return *this;
}

Matrix4 &Matrix4::operator *= (const Affine2D &t)
{
	// Columns 2 and 3 of t's 4x4 are those of the identity but for the
	// translation: the terms left out of the full product are zeros.
	for (int i = 0; i < 4; i++)
	{
		// All three results need the old columns 0 and 1, so they are read before the writes.
		float c0 = e[i];
		float c1 = e[4 + i];
		e[i] = c0 * t.a + c1 * t.b;
		e[4 + i] = c0 * t.c + c1 * t.d;
		e[12 + i] = c0 * t.tx + c1 * t.ty + e[12 + i];
	}
	return *this;
}

// Matrix3

Matrix3::Matrix3()
{
	setIdentity();
}

Matrix3::Matrix3(const Matrix4 &m)
{
	// Takes the upper-left 3x3 block, skipping each column's fourth element. The translation in
	// s[12] and s[13] is dropped, unlike in setTransformation, which keeps it in the third column.
	const float *s = m.getElements();
	e[0] = s[0];
	e[1] = s[1];
	e[2] = s[2];
	e[3] = s[4];
	e[4] = s[5];
	e[5] = s[6];
	e[6] = s[8];
	e[7] = s[9];
	e[8] = s[10];
}

Matrix3::Matrix3(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky)
{
	setTransformation(x, y, angle, sx, sy, ox, oy, kx, ky);
}

void Matrix3::setIdentity()
{
	for (int i = 0; i < 9; i++)
		e[i] = 0.0f;
	e[0] = e[4] = e[8] = 1.0f;
}

void Matrix3::setTransformation(float x, float y, float angle, float sx, float sy, float ox, float oy, float kx, float ky)
{
	Affine2D t(x, y, angle, sx, sy, ox, oy, kx, ky);
	e[0] = t.a;
	e[1] = t.b;
	e[2] = 0.0f;
	e[3] = t.c;
	e[4] = t.d;
	e[5] = 0.0f;
	e[6] = t.tx;
	e[7] = t.ty;
	e[8] = 1.0f;
}

Matrix3 Matrix3::operator * (const Matrix3 &other) const
{
	Matrix3 r;
	multiply3(e, other.e, r.e);
	return r;
}

Matrix3 &Matrix3::operator *= (const Matrix3 &other)
{
	multiply3(e, other.e, e);
	return *this;
}

Matrix3 Matrix3::transposedInverse() const
{
	// Minors of the first column.
	float m0 = e[4] * e[8] - e[5] * e[7];
	float m1 = e[3] * e[8] - e[5] * e[6];
	float m2 = e[3] * e[7] - e[4] * e[6];

	// Expands along the first column, so the minors serve both the determinant and the result's
	// first column. For a diagonal of 2, 4, 1, m0 is 4 and det is 8, giving a diagonal of 0.5,
	// 0.25, 1.
	float det = e[0] * m0 - e[1] * m1 + e[2] * m2;
	float t = 1.0f / det;

	// The cofactor matrix over the determinant is the inverse transposed.
	Matrix3 r;
	r.e[0] = m0 * t;
	r.e[1] = -m1 * t;
	r.e[2] = m2 * t;
	r.e[3] = -(e[1] * e[8] - e[2] * e[7]) * t;
	r.e[4] = (e[0] * e[8] - e[2] * e[6]) * t;
	r.e[5] = -(e[0] * e[7] - e[1] * e[6]) * t;
	r.e[6] = (e[1] * e[5] - e[2] * e[4]) * t;
	r.e[7] = -(e[0] * e[5] - e[2] * e[3]) * t;
	r.e[8] = (e[0] * e[4] - e[1] * e[3]) * t;
	return r;
}

} // dido
