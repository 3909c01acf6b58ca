#pragma once
// A 3 x 3 float matrix for row vectors: [x y 1] * M. Elements are stored row by row, so m[0] is the
// horizontal scale, m[4] the vertical scale and m[6], m[7] the translation:
//   x' = x * m[0] + y * m[3] + m[6],   y' = x * m[1] + y * m[4] + m[7].
// The paint context hands its slide-to-device transform out in this form; the model's own matrix
// type converts to and from it element by element.
#include <array>

namespace drawing::paint {

struct Matrix3 {
  std::array<float, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};

  static Matrix3 Identity() { return {}; }
  static Matrix3 Affine(float sx, float shy, float shx, float sy, float dx, float dy) {
    return Matrix3{{sx, shy, 0, shx, sy, 0, dx, dy, 1}};
  }
  float operator[](int i) const { return m[static_cast<std::size_t>(i)]; }
  /// This transform followed by `then` (row vectors: this * then).
  Matrix3 Then(const Matrix3& then) const {
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        float s = 0;
        for (int k = 0; k < 3; ++k) s += m[static_cast<std::size_t>(i * 3 + k)] * then.m[static_cast<std::size_t>(k * 3 + j)];
        r.m[static_cast<std::size_t>(i * 3 + j)] = s;
      }
    return r;
  }
  void Map(float x, float y, float* ox, float* oy) const {
    *ox = x * m[0] + y * m[3] + m[6];
    *oy = x * m[1] + y * m[4] + m[7];
  }
  friend bool operator==(const Matrix3&, const Matrix3&) = default;
};

}  // namespace drawing::paint
