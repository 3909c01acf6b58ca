#pragma once
// The 3x3 transform of slide geometry. Points are row vectors (x, y, 1) on the left of the matrix,
// so A x B applies A first; the translation lies in m6, m7.
#include <array>
#include <cstdint>

struct CPPointF {
  float x = 0;
  float y = 0;
};

class CPMatrix {
public:
  CPMatrix() { SetIdentity(); }

  void SetIdentity();
  void SetTranslate(float tx, float ty);
  void SetScale(float sx, float sy);
  /// A positive angle turns the x axis toward negative y (counter-clockwise on a y-down screen).
  void SetRotate(float degrees);
  void ClearTranslation() { m[6] = m[7] = 0; }
  float Determinant() const;
  /// Writes the inverse into `out`. A singular matrix gives non-finite elements; see IsInvertible.
  void Invert(CPMatrix& out) const;
  static void Multiply(const CPMatrix& a, const CPMatrix& b, CPMatrix& out);
  /// m = t x m: t applies before the old matrix.
  void PreMultiply(const CPMatrix& t);
  /// m = m x t: t applies after the old matrix.
  void PostMultiply(const CPMatrix& t);
  /// Projective transform in place; a weight closer to 0 than 0.0001 is held at +-0.0001.
  void TransformPoint(CPPointF& p) const;
  void TransformPointAffine(const CPPointF& in, CPPointF& out) const;

  bool IsInvertible() const;
  bool IsFinite() const;

  std::array<float, 9> m{};
};

/// Single-precision pi / 180, computed once from single-precision pi.
float CPDegreesToRadians();
