#pragma once
// The request records that travel the command route (control id, request code and one of these
// bodies): character and paragraph formats and the zoom. The senders live with the application shell;
// the receivers (the text editor, the slide objects, the views) list (id, code) in their message maps.
#include <cstdint>
#include <string>

#include "platform/textsvc/RichEditTypes.h"

namespace framework {
/// The notification header in front of a headed body: left unset by the senders, read by nobody.
struct NotifyHeader {
  std::uint32_t window = 0;
  std::uint32_t control = 0;
  std::uint32_t code = 0;
};
}  // namespace framework

namespace request_ids {
constexpr std::uint32_t kFormat = 1000;
constexpr std::uint32_t kSetCharFormat = 1325, kGetCharFormat = 1326, kSetParaFormat = 1327, kGetParaFormat = 1328,
                        kSetTextProperty = 1329, kGetTextProperty = 1330, kChangeCase = 1331, kGrowFont = 1332;
constexpr std::uint32_t kZoom = 1001;
constexpr std::uint32_t kSetZoom = 201, kGetZoom = 202;
constexpr std::uint32_t kGalleryApply = 1127, kGalleryGet = 1128, kGalleryPreview = 1129;
constexpr std::uint32_t kSelection = 1002;
constexpr std::uint32_t kHasSelection = 309;
constexpr std::uint32_t kNewSlide = 17294, kSlideLayout = 17308, kGalleryItem = 400;
/// A colour control's preview while the pointer rests on a colour (-1 when it leaves).
constexpr std::uint32_t kColorPreview = 1225;
}  // namespace request_ids

struct CPCharFormatRequest {
  framework::NotifyHeader header;
  CHARFORMAT2W format;
  /// The colour is the slide scheme's text colour.
  std::uint8_t schemeColor = 0;
};

struct CPParaFormatRequest {
  framework::NotifyHeader header;
  PARAFORMAT2 format;
};

struct CPZoomRequest {
  framework::NotifyHeader header;
  /// 1.0 is 100 %, -1.0 fits the window.
  float zoom = -1.0f;
  std::uint8_t fit = 0;
  /// The view's zoom list, entries separated by "\n".
  std::u16string list;
};
