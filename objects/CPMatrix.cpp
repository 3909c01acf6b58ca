/*
 * Does the arithmetic of 3x3 matrices kept as nine floats row by row. Products and determinants
 * are summed in double and narrowed at the end, which limits rounding. The setters replace the
 * whole matrix, so a combined transform is built up with PreMultiply and PostMultiply.
 */
#include "objects/CPMatrix.h"

#include <cmath>

float CPDegreesToRadians() {
  static const float k = 3.1415927f / 180.0f;
  return k;
}

void CPMatrix::SetIdentity() { m = {1, 0, 0, 0, 1, 0, 0, 0, 1}; }

void CPMatrix::SetTranslate(float tx, float ty) {
  SetIdentity();
  m[6] = tx;
  m[7] = ty;
}

void CPMatrix::SetScale(float sx, float sy) { m = {sx, 0, 0, 0, sy, 0, 0, 0, 1}; }

void CPMatrix::SetRotate(float degrees) {
  const float theta = degrees * CPDegreesToRadians();
  const float c = std::cos(theta);
  const float s = std::sin(theta);
  // At 90 degrees c is about 0 and s is 1, so the point (1, 0) goes to (c, -s) = (0, -1).
  m = {c, -s, 0, s, c, 0, 0, 0, 1};
}

float CPMatrix::Determinant() const {
  const double a0 = m[0], a1 = m[1], a2 = m[2], a3 = m[3], a4 = m[4], a5 = m[5], a6 = m[6], a7 = m[7], a8 = m[8];
  return static_cast<float>(a0 * a4 * a8 + a1 * a5 * a6 + a2 * a3 * a7 - a2 * a4 * a6 - a0 * a5 * a7 - a1 * a3 * a8);
}

// Divides the adjugate by the determinant; n carries the minus sign of the odd cofactors. The
// elements are copied first, so `out` may be this matrix.
void CPMatrix::Invert(CPMatrix& out) const {
  const float d = Determinant();
  const float r = 1.0f / d;
  const float n = -r;
  const double a0 = m[0], a1 = m[1], a2 = m[2], a3 = m[3], a4 = m[4], a5 = m[5], a6 = m[6], a7 = m[7], a8 = m[8];
  out.m[0] = static_cast<float>((a4 * a8 - a5 * a7) * r);
  out.m[1] = static_cast<float>((a1 * a8 - a2 * a7) * n);
  out.m[2] = static_cast<float>((a1 * a5 - a2 * a4) * r);
  out.m[3] = static_cast<float>((a3 * a8 - a5 * a6) * n);
  out.m[4] = static_cast<float>((a0 * a8 - a2 * a6) * r);
  out.m[5] = static_cast<float>((a0 * a5 - a2 * a3) * n);
  out.m[6] = static_cast<float>((a3 * a7 - a4 * a6) * r);
  out.m[7] = static_cast<float>((a0 * a7 - a1 * a6) * n);
  out.m[8] = static_cast<float>((a0 * a4 - a1 * a3) * r);
}

// `out` must be a different matrix from `a` and `b`, because it is written while they are still
// being read.
void CPMatrix::Multiply(const CPMatrix& a, const CPMatrix& b, CPMatrix& out) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += static_cast<double>(a.m[i * 3 + k]) * b.m[k * 3 + j];
      out.m[i * 3 + j] = static_cast<float>(s);
    }
}

void CPMatrix::PreMultiply(const CPMatrix& t) {
  const CPMatrix old = *this;
  Multiply(t, old, *this);
}

void CPMatrix::PostMultiply(const CPMatrix& t) {
  const CPMatrix old = *this;
  Multiply(old, t, *this);
}

void CPMatrix::TransformPoint(CPPointF& p) const {
  const double x = p.x, y = p.y;
  float w = static_cast<float>(m[2] * x + m[5] * y + m[8]);
  // Keeps the sign: a weight of -0.00001 becomes -0.0001.
  if (std::fabs(w) < 0.0001f) w = w >= 0 ? 0.0001f : -0.0001f;
  p.x = static_cast<float>((m[0] * x + m[3] * y + m[6]) / w);
  p.y = static_cast<float>((m[1] * x + m[4] * y + m[7]) / w);
}

// Ignores elements 2, 5 and 8, so it is exact only when they are 0, 0 and 1. `in` and `out` may be
// the same point.
void CPMatrix::TransformPointAffine(const CPPointF& in, CPPointF& out) const {
  const double x = in.x, y = in.y;
  const float ox = static_cast<float>(x * m[0] + y * m[3] + m[6]);
  const float oy = static_cast<float>(x * m[1] + y * m[4] + m[7]);
  out.x = ox;
  out.y = oy;
}

// Only a zero or non-finite determinant is rejected; a very small one passes.
bool CPMatrix::IsInvertible() const {
  const float d = Determinant();
  return std::isfinite(d) && d != 0.0f;
}

bool CPMatrix::IsFinite() const {
  for (float v : m)
    if (!std::isfinite(v)) return false;
  return true;
}
