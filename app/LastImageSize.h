#pragma once
// The picture size chosen last, shared by the save-as-picture dialog and the image export: a
// process-wide pair, both 0 when the program starts and never saved. Read and written on the
// user-interface thread only.
#include <cstdint>

struct LastImageSize {
  static inline std::int32_t width = 0;
  static inline std::int32_t height = 0;
};
