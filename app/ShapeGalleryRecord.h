#pragma once
// The record of the shape gallery's notifications, shared by the gallery that sends them and the
// slide view that answers them.
#include <cstdint>

#include "platform/framework/Requests.h"

/// After the header: the picked item's shape kind and extra value; the tool query's answer (the
/// header's control word becomes -1, the three flag bytes 1).
struct CPShapeGalleryNotify {
  framework::NotifyHeader header;
  std::int32_t kind = 0;
  std::int32_t extra = 0;
  std::uint8_t flags[3] = {0, 0, 0};
};
