/*
 * Pins the arithmetic of CPMatrix and CPRectF and of the conversions from float to integers and
 * 16.16 values. Points act as row vectors: the translation sits in elements 6 and 7 and the weight
 * in element 8. Rectangles may have reversed sides, and their edges lie outside them. Conversions
 * cut towards zero and clamp what does not fit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "objects/CPRectF.h"

namespace {

CPMatrix Translate(float x, float y) {
  CPMatrix m;
  m.SetTranslate(x, y);
  return m;
}
CPMatrix Rotate(float d) {
  CPMatrix m;
  m.SetRotate(d);
  return m;
}
CPMatrix Scale(float x, float y) {
  CPMatrix m;
  m.SetScale(x, y);
  return m;
}

TEST(Matrix, InverseTimesMatrixIsIdentity) {
  const CPMatrix cases[] = {
      Translate(10, -20), Translate(1e4f, 3.5f), Rotate(90), Rotate(-33.3f), Rotate(725),
      Scale(2, 0.5f),     Scale(-1, 1),          Scale(1e-3f, 1e3f),
  };
  for (const auto& base : cases) {
    // Translate(0, 0) is the identity, so each base matrix is also tried by itself.
    for (const auto& extra : {Translate(0, 0), Rotate(17), Translate(-300, 250)}) {
      CPMatrix m = base;
      m.PostMultiply(extra);
      CPMatrix inv, prod;
      m.Invert(inv);
      CPMatrix::Multiply(inv, m, prod);
      for (int i = 0; i < 9; ++i) {
        // Indices 0, 4 and 8 are the diagonal of the 3x3 matrix.
        const float want = (i % 4 == 0) ? 1.0f : 0.0f;
        // Translations of large magnitude carry their own float rounding.
        const float tol = (i == 6 || i == 7) ? 1e-5f * (1 + std::fabs(m.m[6]) + std::fabs(m.m[7])) : 1e-5f;
        EXPECT_NEAR(prod.m[i], want, tol) << "element " << i;
      }
    }
  }
}

TEST(Matrix, RotationConventionAndComposition) {
  CPMatrix r = Rotate(90);
  EXPECT_NEAR(r.m[0], 0, 1e-6);
  EXPECT_NEAR(r.m[4], 0, 1e-6);
  // The point (1, 0) gets y = 1 * m[1] = -1, so a positive angle turns it towards smaller y.
  EXPECT_FLOAT_EQ(r.m[1], -1);
  EXPECT_FLOAT_EQ(r.m[3], 1);
  CPPointF p{1, 0};
  r.TransformPoint(p);
  EXPECT_NEAR(p.x, 0, 1e-6);
  EXPECT_NEAR(p.y, -1, 1e-6);

  // PreMultiply(t): t first, then the old matrix; PostMultiply(t): the old matrix first.
  CPMatrix a = Scale(2, 3), b = a;
  // For a, (1,1) moves to (2,2) and scales to (4,6). For b, it scales to (2,3) and moves to (3,4).
  a.PreMultiply(Translate(1, 1));
  b.PostMultiply(Translate(1, 1));
  CPPointF q{1, 1}, s{1, 1};
  a.TransformPoint(q);
  b.TransformPoint(s);
  EXPECT_FLOAT_EQ(q.x, 4);
  EXPECT_FLOAT_EQ(q.y, 6);
  EXPECT_FLOAT_EQ(s.x, 3);
  EXPECT_FLOAT_EQ(s.y, 4);
}

TEST(Matrix, ZeroWeightIsGuarded) {
  CPMatrix m;
  m.m[8] = 0;
  CPPointF p{1, 2};
  m.TransformPoint(p);
  // The result matches a division by 0.0001 in place of the zero weight: 1 / 0.0001 = 10000.
  EXPECT_FLOAT_EQ(p.x, 10000);
  EXPECT_FLOAT_EQ(p.y, 20000);
  EXPECT_FALSE(Scale(0, 1).IsInvertible());
}

TEST(RectF, UnionContainsNormalize) {
  CPRectF r;
  r.SetEmpty();
  r.UnionPoint({3, 4});
  EXPECT_EQ(r, CPRectF(3, 4, 3, 4));
  // Edges do not count as inside, so a rectangle without area contains nothing, not even its own
  // point.
  EXPECT_FALSE(r.Contains({3, 4}));
  CPRectF a(0, 0, 10, 10), rev(10, 10, 0, 0);
  for (CPPointF p : {CPPointF{5, 5}, CPPointF{0, 5}, CPPointF{10, 5}, CPPointF{5, 10}, CPPointF{-1, 5}})
    EXPECT_EQ(a.Contains(p), rev.Contains(p));
  EXPECT_TRUE(rev.Contains({5, 5}));
  EXPECT_FALSE(a.Contains({0, 5}));
  rev.Normalize();
  EXPECT_EQ(rev, a);
}

TEST(RectF, ConversionsAndScaling) {
  base::Rect out;
  // Cutting is towards zero and not downwards: -1.7 gives -1 and -0.5 gives 0.
  CPRectF(-1.7f, 2.7f, 3.2f, -0.5f).ToRect(out);
  EXPECT_EQ(out.left, -1);
  EXPECT_EQ(out.top, 2);
  EXPECT_EQ(out.right, 3);
  EXPECT_EQ(out.bottom, 0);
  CPRectF s(0, 0, 100, 40);
  s.ScaleAboutCenter(0.5f);
  EXPECT_EQ(s, CPRectF(25, 10, 75, 30));
  EXPECT_EQ(CPFloatToFixed(1.5f), (1 << 16) | 0x8000);
  // -1.5 * 65536 = -98304, which is 0xFFFE8000 in two's complement.
  EXPECT_EQ(CPFloatToFixed(-1.5f), static_cast<std::int32_t>(0xFFFE8000u));
  EXPECT_EQ(CPFloatToFixed(-0.5f), static_cast<std::int32_t>(0xFFFF8000u));
  EXPECT_FLOAT_EQ(CPFixedToFloat(0x8000), 0.5f);
  EXPECT_FLOAT_EQ(CPFixedToFloat(CPFloatToFixed(-1.5f)), -1.5f);
}

TEST(RectF, ValuesOutsideTheIntegerRangesAreClamped) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const float inf = std::numeric_limits<float>::infinity();
  base::Rect out;
  // Casting a float outside the integer range is undefined in C++, so clamping has to come before
  // the cast. NaN has no nearer end and becomes 0.
  CPRectF(1e20f, -1e20f, 3e9f, -3e9f).ToRect(out);
  EXPECT_EQ(out.left, kMax);
  EXPECT_EQ(out.top, kMin);
  EXPECT_EQ(out.right, kMax);
  EXPECT_EQ(out.bottom, kMin);
  CPRectF(inf, -inf, std::nanf(""), 2147483520.0f).ToRect(out);  // the largest float below 2^31 stays
  EXPECT_EQ(out.left, kMax);
  EXPECT_EQ(out.top, kMin);
  EXPECT_EQ(out.right, 0);
  EXPECT_EQ(out.bottom, 2147483520);
  CPRectF empty;
  empty.SetEmpty();  // the start of a union: infinite sides
  empty.ToRect(out);
  EXPECT_EQ(out.left, kMax);
  EXPECT_EQ(out.right, kMin);

  // 16.16 values: the integral part keeps to 16 signed bits.
  EXPECT_EQ(CPFloatToFixed(32767.5f), static_cast<std::int32_t>(0x7FFF8000u));
  EXPECT_EQ(CPFloatToFixed(40000.0f), kMax);
  EXPECT_EQ(CPFloatToFixed(1e30f), kMax);
  EXPECT_EQ(CPFloatToFixed(inf), kMax);
  // -32768 * 65536 is exactly the smallest 32-bit value, so this one still fits; -40000 is the one
  // that is clamped.
  EXPECT_EQ(CPFloatToFixed(-32768.0f), kMin);
  EXPECT_EQ(CPFloatToFixed(-40000.0f), kMin);
  EXPECT_EQ(CPFloatToFixed(-inf), kMin);
  EXPECT_EQ(CPFloatToFixed(std::nanf("")), 0);
}

}  // namespace
