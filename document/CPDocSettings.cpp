/*
 * Keeps one presentation's page size, show options, custom shows, default object and text
 * attributes, and snapping grid. Page dimensions and the preset index are kept in step: choosing a
 * preset looks the dimensions up, while editing one dimension turns the size custom. Show options
 * are converted to and from a fixed-size record for the binary components. Point snapping reads
 * the current page size, trying the page edges first and then a grid that spreads from the page
 * centre.
 */
#include "document/CPDocSettings.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "document/DrawingUtils.h"
#include "platform/base/Resources.h"
#include "platform/com/ClassRegistry.h"

namespace {

// Values are kept unsigned so that they can be written in hex, and are cast to signed when the
// constructor stores them.
struct DefaultProperty {
  std::int32_t id;
  std::uint32_t value;
};
constexpr DefaultProperty kDefaultProperties[] = {
    {1117, 0}, {443, 1},           {385, 0x08000004}, {387, 0x08000000}, {384, 0}, {508, 1},
    {448, 0x08000001}, {450, 0x08000000}, {574, 0}, {513, 0x08000002}, {517, 0}, {518, 0},
};

// Page-size index -> string id of its name (0: none).
constexpr std::uint32_t kPageSizeNames[drawing_utils::kSlideSizePresetCount] = {
    17376, 17372, 17373, 17374, 0, 17375, 0, 17378, 17379, 0, 17371, 17370, 17369, 17377};

float SnapToLine(float v, float centre, float spacing) {
  const float n = std::floor(std::fabs(v - centre) / spacing + 0.5f);
  return v >= centre ? centre + n * spacing : centre - n * spacing;
}

}  // namespace

// ---- page setup ----

CPPageSetupSettings::CPPageSetupSettings() {
  // Orientation comes before the size because SetPageSize reads it to decide whether to exchange
  // the dimensions.
  SetOrientation(0);
  SetPageSize(12);
  firstSlide_ = 1;
}

void CPPageSetupSettings::SetWidth(std::int32_t width) {
  width_ = width;
  sizeIndex_ = kCustomSize;
}

void CPPageSetupSettings::SetHeight(std::int32_t height) {
  height_ = height;
  sizeIndex_ = kCustomSize;
}

void CPPageSetupSettings::SetPageSize(std::int32_t index) {
  sizeIndex_ = index;
  width_ = drawing_utils::GetSlideSizePresetWidth(index);
  height_ = drawing_utils::GetSlideSizePresetHeight(index);
  if (orientation_ == kPortrait) std::swap(width_, height_);
}

void CPPageSetupSettings::SetStandardSize(std::int32_t index, std::int32_t width, std::int32_t height) {
  // The custom index is ignored, so custom dimensions have to go through SetWidth and SetHeight.
  // Nothing is exchanged for portrait here: the dimensions must already be in their final order.
  if (index == kCustomSize) return;
  sizeIndex_ = index;
  width_ = width;
  height_ = height;
}

void CPPageSetupSettings::SetOrientation(std::int32_t orientation) {
  if (orientation == 1 || orientation == orientation_) return;
  orientation_ = orientation;
  // A 720 by 540 page becomes 540 by 720 when going from 0 to 2, and going back restores it. The
  // size index stays the same.
  std::swap(width_, height_);
}

void CPPageSetupSettings::GetPageRect(float out[4]) const {
  out[0] = 0;
  out[1] = 0;
  out[2] = static_cast<float>(width_);
  out[3] = static_cast<float>(height_);
}

std::uint32_t CPPageSetupSettings::PageSizeNameId(std::int32_t index) {
  return index >= 0 && index < drawing_utils::kSlideSizePresetCount ? kPageSizeNames[index] : 0;
}

void CPPageSetupSettings::GetPageSizeName(std::u16string& out) const {
  const std::uint32_t id = PageSizeNameId(sizeIndex_);
  out = id ? base::LoadStringOrEmpty(id) : std::u16string();
}

// ---- show settings ----

void CPSlideShowSettings::SetRange(std::int32_t first, std::int32_t last) {
  first_ = static_cast<std::int16_t>(first);
  last_ = static_cast<std::int16_t>(last);
  // Flags 0x9 become 0x5: the range bit is set, the named-show bit cleared and the others kept.
  // The two ends are stored in 16 bits, as in the exchanged record.
  flags_ = (flags_ | kUseRange) & ~kUseNamedShow;
}

bool CPSlideShowSettings::IsDefault() const {
  // Custom shows are not part of the test, since the record has no field for them.
  return penColor_ == 255 && restartTime_ == 0 && first_ == 0 && last_ == 0 && flags_ == kAutoAdvance &&
         namedShow_.empty();
}

void CPSlideShowSettings::GetShowInfo(CPShowInfoRecord& out) const {
  if (IsDefault()) {
    out.flags = 0;
    return;
  }
  out.penColor = penColor_;
  out.restartTime = restartTime_;
  out.firstSlide = first_;
  out.lastSlide = last_;
  // Clearing all 32 units first guarantees a terminating 0: a 40-character name is cut to 31 and
  // the last unit stays 0.
  std::fill(std::begin(out.namedShow), std::end(out.namedShow), u'\0');
  std::copy_n(namedShow_.begin(), std::min<std::size_t>(namedShow_.size(), 31), out.namedShow);
  out.flags = flags_;
}

void CPSlideShowSettings::SetShowInfo(const CPShowInfoRecord& in) {
  penColor_ = in.penColor;
  restartTime_ = in.restartTime;
  first_ = in.firstSlide;
  last_ = in.lastSlide;
  flags_ = in.flags;
  // Without a terminating 0 the search ends at the array's end and all 32 units are taken, with no
  // read beyond it.
  const auto* end = std::find(std::begin(in.namedShow), std::end(in.namedShow), u'\0');
  namedShow_.assign(std::begin(in.namedShow), end);
}

void CPSlideShowSettings::AddCustomShow(const std::u16string& name, const std::vector<std::int32_t>& slideIds) {
  customShows_.push_back({name, slideIds});
}

CPSlideShowSettings::CustomShow CPSlideShowSettings::GetCustomShow(std::size_t index) const {
  return customShows_.at(index);
}

// ---- document settings ----

CPDocSettings::CPDocSettings() {
  if (SUCCEEDED(CoCreateInstance(drawing::CLSID_AttributeSet, nullptr, CLSCTX_ALL, IAttributeSet::kIID,
                                 reinterpret_cast<void**>(&defaults_))) &&
      defaults_) {
    // Runs only when the attribute set was created; otherwise the pointer stays null, which
    // GetDefaultAttributes and the destructor both allow for.
    for (const auto& p : kDefaultProperties) defaults_->SetValue(p.id, static_cast<std::int32_t>(p.value));
  } else {
    defaults_ = nullptr;
  }
  defaultChar_.mask = textattr::kCharFont | textattr::kCharSize | textattr::kCharColor;
  defaultChar_.font = 0;
  defaultChar_.size = 12;
  defaultChar_.color = 0x01000000;
}

CPDocSettings::~CPDocSettings() {
  if (defaults_) defaults_->Release();
}

void CPDocSettings::GetDefaultAttributes(IAttributeSet** out) const {
  if (!out) return;
  *out = defaults_;
  // The added reference belongs to the caller, so the set stays valid for them even after these
  // settings are destroyed.
  if (defaults_) defaults_->AddRef();
}

bool CPDocSettings::SnapPoint(float& x, float& y, const CPEdgeSnap& edges) const {
  const std::int32_t w = pageSetup_.GetWidth(), h = pageSetup_.GetHeight();
  bool snapped = false;
  if (edges.on) {
    const float d = static_cast<float>(edges.distance);
    auto edge = [&](float& v, std::int32_t far) {
      // Both limits are exclusive. On a page 720 wide with distance 10, an x of 714 becomes 720,
      // while 710 and 730 are not caught.
      if (-d < v && v < d) {
        v = 0;
        snapped = true;
      }
      if (static_cast<float>(far) - d < v && v < static_cast<float>(far) + d) {
        v = static_cast<float>(far);
        snapped = true;
      }
    };
    edge(x, w);
    edge(y, h);
  }
  // One caught axis turns the grid off for both, so the other coordinate stays as it was. The
  // spacing test also prevents a division by zero in SnapToLine.
  if (snapToGrid_ && !snapped && gridSpacing_ > 0) {
    // The centre uses whole-number division, so a page 541 wide has its grid centred on 270.
    x = SnapToLine(x, static_cast<float>(w / 2), gridSpacing_);
    y = SnapToLine(y, static_cast<float>(h / 2), gridSpacing_);
    return false;
  }
  return snapped;
}
