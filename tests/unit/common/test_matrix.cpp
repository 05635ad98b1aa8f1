/*
 * Checks the 2D transform math of Matrix4, Matrix3, Affine2D and Vector against hand-written
 * elements, mapped points and one another. Points go through apply, which reads the raw elements
 * itself, so an index error in the classes cannot hide behind their own code. Composite and
 * in-place operations are compared with the plain product, and tests of overwriting start from
 * general4 so that leftover values show. Comparisons allow EPS, except where a constant, a copied
 * element or the agreement of two ways to multiply has to be exact.
 */
#include "common/Matrix.h"
#include "common/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using dido::Matrix3;
using dido::Matrix4;

namespace
{

// Absorbs the rounding of chained float products; exact checks pass 0 or use EXPECT_EQ instead.
const float EPS = 1e-4f;

struct Point
{
	float x, y;
};

// Maps the point as (x, y, 0, 1) with four-element columns: x scales elements 0 and 1, y scales 4
// and 5, and the translation sits in 12 and 13.
Point apply(const Matrix4 &m, float x, float y)
{
	const float *e = m.getElements();
	return {e[0] * x + e[4] * y + e[12], e[1] * x + e[5] * y + e[13]};
}

// The same map with three-element columns, which puts the y column at 3 and 4 and the translation
// at 6 and 7.
Point apply(const Matrix3 &m, float x, float y)
{
	const float *e = m.getElements();
	return {e[0] * x + e[3] * y + e[6], e[1] * x + e[4] * y + e[7]};
}

void expectNear(const float *a, const float *b, int n, float eps = EPS)
{
	for (int i = 0; i < n; i++)
		EXPECT_NEAR(a[i], b[i], eps) << "element " << i;
}

void expectNear(const Matrix4 &a, const Matrix4 &b) { expectNear(a.getElements(), b.getElements(), 16); }
void expectNear(const Matrix3 &a, const Matrix3 &b) { expectNear(a.getElements(), b.getElements(), 9); }

// A matrix with no zero or one anywhere, so a misplaced index shows.
Matrix4 general4()
{
	Matrix4 m(3.0f, -7.0f, 0.4f, 1.5f, 0.8f, -1.2f, 0.6f, -2.5f, 1.1f);
	Matrix4 p = Matrix4::ortho(-3.0f, 5.0f, 7.0f, -2.0f);
	return m * p;
}

} // anonymous

TEST(Matrix4, DefaultIsIdentityAndNeutralTransformToo)
{
	const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
	expectNear(Matrix4().getElements(), identity, 16, 0.0f);
	// Unit scale with zero position, angle, origin and shear has to give exact ones and zeros,
	// hence the tolerance of 0.
	expectNear(Matrix4(0, 0, 0, 1, 1, 0, 0, 0, 0).getElements(), identity, 16, 0.0f);

	Matrix4 m = general4();
	m.setIdentity();
	expectNear(m.getElements(), identity, 16, 0.0f);
}

TEST(Matrix4, RawTransformationPlacesElements)
{
	Matrix4 m(2, 3, 4, 5, 6, 7);
	const float *e = m.getElements();
	const float expected[16] = {2, 3, 0, 0, 4, 5, 0, 0, 0, 0, 1, 0, 6, 7, 0, 1};
	expectNear(e, expected, 16, 0.0f);

	// Starting from a filled matrix shows elements that the setter fails to reset.
	Matrix4 n = general4();
	n.setRawTransformation(2, 3, 4, 5, 6, 7);
	expectNear(n, m);
}

TEST(Matrix4, OffsetPointLandsOnPosition)
{
	Matrix4 m;
	// The origin is subtracted before scaling: x = 2 * (10 - 10) + 30 = 30, and for 11 it is 2 * 1
	// + 30 = 32.
	m.setTransformation(30, 40, 0, 2, 2, 10, 10, 0, 0);
	Point p = apply(m, 10, 10);
	EXPECT_NEAR(p.x, 30, EPS);
	EXPECT_NEAR(p.y, 40, EPS);
	// One unit right of the origin is two units right of the position.
	p = apply(m, 11, 10);
	EXPECT_NEAR(p.x, 32, EPS);
	EXPECT_NEAR(p.y, 40, EPS);
}

TEST(Matrix4, TransformationIsProductOfItsParts)
{
	struct Case
	{
		float x, y, angle, sx, sy, ox, oy, kx, ky;
	};
	const Case cases[] = {
		{0, 0, 0, 1, 1, 0, 0, 0, 0},
		{12, -5, 0.7f, 1, 1, 0, 0, 0, 0},
		{3, 4, 1.3f, 2, -0.5f, 8, 6, 0, 0},
		{-20, 9, -2.1f, 1.5f, 3, -4, 2, 0.3f, -0.6f},
		{0, 0, 3.14159f, 1, 1, 0, 0, 1.2f, 0.4f},
	};

	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "angle " << c.angle << " kx " << c.kx);

		// Each relative call multiplies on the right, so a point meets them in reverse: it is
		// moved by minus the origin, sheared, scaled, rotated and last moved to the position.
		// Swapping two of these calls changes the expected matrix.
		Matrix4 expected;
		expected.translate(c.x, c.y);
		expected.rotate(c.angle);
		expected.scale(c.sx, c.sy);
		expected.shear(c.kx, c.ky);
		expected.translate(-c.ox, -c.oy);

		Matrix4 direct(c.x, c.y, c.angle, c.sx, c.sy, c.ox, c.oy, c.kx, c.ky);
		expectNear(direct, expected);

		// The setter must not depend on what the matrix held before.
		Matrix4 set = general4();
		set.setTransformation(c.x, c.y, c.angle, c.sx, c.sy, c.ox, c.oy, c.kx, c.ky);
		expectNear(set, expected);

		// Matrix3 keeps the translation in its last column (the upper-left
		// cut of a Matrix4 would drop it), so compare mapped points.
		Matrix3 m3(c.x, c.y, c.angle, c.sx, c.sy, c.ox, c.oy, c.kx, c.ky);
		const float *e3 = m3.getElements();
		// Elements 2, 5 and 8 are the bottom row, which stays 0, 0, 1 for an affine map.
		EXPECT_EQ(e3[2], 0.0f);
		EXPECT_EQ(e3[5], 0.0f);
		EXPECT_EQ(e3[8], 1.0f);
		for (Point q : {Point{0, 0}, Point{5, -3}, Point{-7, 11}})
		{
			Point a = apply(m3, q.x, q.y);
			Point b = apply(expected, q.x, q.y);
			EXPECT_NEAR(a.x, b.x, EPS);
			EXPECT_NEAR(a.y, b.y, EPS);
		}
	}
}

TEST(Matrix4, SetOperationsOverwriteEverything)
{
	float c = std::cos(0.5f), s = std::sin(0.5f);
	struct Case
	{
		const char *name;
		std::function<void(Matrix4 &)> set;
		float expected[16];
	};
	// Expected elements are listed column by column. For the shear, kx = 0.25 lands in element 4
	// and ky = 0.75 in element 1, so x becomes x + 0.25y and y becomes 0.75x + y.
	const Case cases[] = {
		{"translation", [](Matrix4 &m) { m.setTranslation(3, -4); },
			{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, -4, 0, 1}},
		{"rotation", [](Matrix4 &m) { m.setRotation(0.5f); },
			{c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
		{"scale", [](Matrix4 &m) { m.setScale(2, -3); },
			{2, 0, 0, 0, 0, -3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
		{"shear", [](Matrix4 &m) { m.setShear(0.25f, 0.75f); },
			{1, 0.75f, 0, 0, 0.25f, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
	};

	for (const Case &k : cases)
	{
		SCOPED_TRACE(k.name);
		Matrix4 m = general4();
		k.set(m);
		expectNear(m.getElements(), k.expected, 16);
	}
}

TEST(Matrix4, RelativeOperationsMultiplyOnTheRight)
{
	struct Case
	{
		const char *name;
		std::function<void(Matrix4 &)> apply;
		std::function<void(Matrix4 &)> set;
	};
	const Case cases[] = {
		{"translate", [](Matrix4 &m) { m.translate(3, -4); }, [](Matrix4 &m) { m.setTranslation(3, -4); }},
		{"rotate", [](Matrix4 &m) { m.rotate(0.9f); }, [](Matrix4 &m) { m.setRotation(0.9f); }},
		{"scale", [](Matrix4 &m) { m.scale(2, -3); }, [](Matrix4 &m) { m.setScale(2, -3); }},
		{"shear", [](Matrix4 &m) { m.shear(0.25f, -0.75f); }, [](Matrix4 &m) { m.setShear(0.25f, -0.75f); }},
	};

	for (const Case &k : cases)
	{
		SCOPED_TRACE(k.name);
		Matrix4 base = general4();
		// The setter builds the operation alone, so base * op is the reference for the relative
		// call; op * base would be the wrong order.
		Matrix4 op;
		k.set(op);

		Matrix4 m = base;
		k.apply(m);
		expectNear(m, base * op);
	}
}

TEST(Matrix4, TranslateAppliesBeforeExistingScale)
{
	Matrix4 m;
	m.setScale(2, 2);
	// The new translation is itself scaled: 0 + 5 = 5 and then 5 * 2 = 10. Had it been applied
	// after the scale, x would be 5.
	m.translate(5, 0);
	Point p = apply(m, 0, 0);
	EXPECT_NEAR(p.x, 10, EPS);
	EXPECT_NEAR(p.y, 0, EPS);
	p = apply(m, 1, 1);
	EXPECT_NEAR(p.x, 12, EPS);
	EXPECT_NEAR(p.y, 2, EPS);
}

TEST(Matrix4, ProductIsColumnMajor)
{
	// a = translation by (1, 2), b = scale by 3: a * b scales first, then translates.
	Matrix4 a, b;
	a.setTranslation(1, 2);
	b.setScale(3, 3);
	// (1, 1) is scaled to (3, 3) and moved to (4, 5). The other order moves it to (2, 3) first and
	// scales that to (6, 9).
	Point p = apply(a * b, 1, 1);
	EXPECT_NEAR(p.x, 4, EPS);
	EXPECT_NEAR(p.y, 5, EPS);
	p = apply(b * a, 1, 1);
	EXPECT_NEAR(p.x, 6, EPS);
	EXPECT_NEAR(p.y, 9, EPS);

	Matrix4 c = a;
	c *= b;
	expectNear(c, a * b);
}

TEST(Matrix4, InPlaceProductWithItself)
{
	Matrix4 m = general4();
	Matrix4 copy = m;
	// The reference is computed from a copy before the in-place product, which must not read
	// elements it has already overwritten when both operands are the same object.
	Matrix4 expected = copy * copy;
	m *= m;
	expectNear(m, expected);

	// Hand-checked: a rotation by 0.6 squared is a rotation by 1.2.
	Matrix4 r;
	r.setRotation(0.6f);
	r *= r;
	Matrix4 twice;
	twice.setRotation(1.2f);
	expectNear(r, twice);
}

// A draw's transform applied with the 2D products gives exactly what the full
// 4x4 product gives (the batched and the one-by-one draws must agree to the bit).
TEST(Matrix4, ProductsWithA2DTransformAreTheFullProductExactly)
{
	const dido::Affine2D draws[] = {
		dido::Affine2D(),
		dido::Affine2D(13.5f, -7.25f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f),
		dido::Affine2D(3.0f, -7.0f, 0.4f, 1.5f, 0.8f, -1.2f, 0.6f, -2.5f, 1.1f),
		dido::Affine2D(100.1f, 0.3f, 2.9f, -0.5f, 3.0f, 4.0f, 4.0f, 0.0f, 0.25f),
	};
	// The identity covers an empty transform stack, the other one a stack with rotation, shear and
	// uneven scale.
	Matrix4 stacks[] = {Matrix4(), Matrix4(5.0f, 6.0f, 0.7f, 2.0f, 2.0f, 1.0f, 1.0f, 0.1f, 0.0f)};
	stacks[1].scale(1.5f, 0.75f);
	for (const Matrix4 &stack : stacks)
	{
		for (const dido::Affine2D &t : draws)
		{
			// The six affine parts fill the first two columns and the translation; the rest is as
			// in the identity.
			Matrix4 full = stack * Matrix4(t.a, t.b, t.c, t.d, t.tx, t.ty);
			Matrix4 inPlace = stack;
			inPlace *= t;
			// EXPECT_EQ and not a tolerance: terms added in another order could already differ in
			// the last bit.
			for (int i = 0; i < 16; i++)
				EXPECT_EQ(inPlace.getElements()[i], full.getElements()[i]) << "element " << i;

			dido::Affine2D r = stack.times2D(t);
			const float *e = full.getElements();
			const float got[6] = {r.a, r.b, r.c, r.d, r.tx, r.ty};
			// These are the places of the six affine parts in a 4x4 matrix, in the order a, b, c,
			// d, tx, ty.
			const float want[6] = {e[0], e[1], e[4], e[5], e[12], e[13]};
			for (int i = 0; i < 6; i++)
				EXPECT_EQ(got[i], want[i]) << "part " << i;
		}
	}
	// The draw's own transform is the one its nine numbers always made.
	dido::Affine2D t(3.0f, -7.0f, 0.4f, 1.5f, 0.8f, -1.2f, 0.6f, -2.5f, 1.1f);
	Matrix4 m(3.0f, -7.0f, 0.4f, 1.5f, 0.8f, -1.2f, 0.6f, -2.5f, 1.1f);
	const float *e = m.getElements();
	const float parts[6] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
	const float want[6] = {e[0], e[1], e[4], e[5], e[12], e[13]};
	for (int i = 0; i < 6; i++)
		EXPECT_EQ(parts[i], want[i]) << "part " << i;
}

TEST(Matrix4, OrthoMapsScreenCorners)
{
	// The arguments are left, right, bottom and top, so y grows downward on screen: y = 0 maps to
	// 1 and y = 600 to -1. The centre gives 2 * 400 / 800 - 1 = 0.
	Matrix4 m = Matrix4::ortho(0, 800, 600, 0);
	Point p = apply(m, 0, 0);
	EXPECT_NEAR(p.x, -1, EPS);
	EXPECT_NEAR(p.y, 1, EPS);
	p = apply(m, 800, 600);
	EXPECT_NEAR(p.x, 1, EPS);
	EXPECT_NEAR(p.y, -1, EPS);
	p = apply(m, 400, 300);
	EXPECT_NEAR(p.x, 0, EPS);
	EXPECT_NEAR(p.y, 0, EPS);

	const float *e = m.getElements();
	// With the six affine elements checked through points, these eight must be exactly zero, which
	// leaves the depth scale and the last element.
	const float rest[] = {e[2], e[3], e[6], e[7], e[8], e[9], e[11], e[14]};
	for (float v : rest)
		EXPECT_EQ(v, 0.0f);
	EXPECT_EQ(e[10], -1.0f);
	EXPECT_EQ(e[15], 1.0f);
}

TEST(Matrix3, FromMatrix4TakesUpperLeft)
{
	Matrix4 m = general4();
	const float *s = m.getElements();
	Matrix3 n(m);
	// Picks the first three elements of the first three columns; elements 12 and 13, the
	// translation, are left out.
	const float expected[9] = {s[0], s[1], s[2], s[4], s[5], s[6], s[8], s[9], s[10]};
	expectNear(n.getElements(), expected, 9, 0.0f);

	const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
	expectNear(Matrix3().getElements(), identity, 9, 0.0f);
	n.setIdentity();
	expectNear(n.getElements(), identity, 9, 0.0f);
}

TEST(Matrix3, ProductsMatchMatrix4AndAreAliasSafe)
{
	Matrix4 a(4, -2, 0.5f, 1.5f, -0.5f, 3, 1, 0.2f, 0.1f);
	Matrix4 b(-1, 7, -1.1f, 0.7f, 2, 2, -3, 0, -0.4f);
	// For 2D transforms the upper-left 3x3 of a product is the product of the parts.
	Matrix3 a3(a), b3(b);
	expectNear(a3 * b3, Matrix3(a * b));

	Matrix3 c = a3;
	c *= b3;
	expectNear(c, Matrix3(a * b));

	Matrix3 self = a3;
	// Both operands are the same object, so the old elements are needed until the whole product is
	// known.
	self *= self;
	expectNear(self, Matrix3(a * a));
}

TEST(Matrix3, TransposedInverse)
{
	Matrix3 identity;
	expectNear(identity.transposedInverse(), identity);

	Matrix4 r4;
	r4.setRotation(0.8f);
	Matrix3 r(r4);
	// The inverse of a rotation is its transpose, so transposing the inverse gives the rotation
	// back.
	expectNear(r.transposedInverse(), r);

	// General case: M * transpose(transposedInverse(M)) is the identity.
	Matrix3 m(Matrix4(2, 3, 1.1f, 1.5f, -0.5f, 4, -2, 0.3f, 0.2f));
	const float *a = m.getElements();
	Matrix3 ti = m.transposedInverse();
	const float *t = ti.getElements();
	for (int row = 0; row < 3; row++)
	{
		for (int col = 0; col < 3; col++)
		{
			// Entry (row, col) of m times the transpose of ti. Columns are stored in a row, so 3 *
			// k + row is column k of m, and the transpose turns its partner into 3 * k + col.
			float sum = 0;
			for (int k = 0; k < 3; k++)
				sum += a[3 * k + row] * t[3 * k + col];
			EXPECT_NEAR(sum, row == col ? 1.0f : 0.0f, EPS) << row << "," << col;
		}
	}
}

TEST(Vector, ArithmeticAndLength)
{
	using dido::Vector;
	Vector a(3, 4), b(1, -2);
	EXPECT_EQ(a + b, Vector(4, 2));
	EXPECT_EQ(a - b, Vector(2, 6));
	EXPECT_EQ(a * 2, Vector(6, 8));
	EXPECT_EQ(2 * a, Vector(6, 8));
	EXPECT_EQ(-a, Vector(-3, -4));
	EXPECT_FLOAT_EQ(a.getLength(), 5);

	Vector n = a;
	// normalize returns the length from before the change: (3, 4) has length 5, and scaling by 10
	// / 5 gives (6, 8).
	EXPECT_FLOAT_EQ(n.normalize(10), 5);
	EXPECT_FLOAT_EQ(n.x, 6);
	EXPECT_FLOAT_EQ(n.y, 8);

	Vector zero;
	// A zero vector has no direction; it keeps its value and reports length 0 instead of dividing
	// by it.
	EXPECT_EQ(zero.normalize(), 0.0f);
	EXPECT_EQ(zero, Vector(0, 0));
}
