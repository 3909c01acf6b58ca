#pragma once
// The settings that travel with one presentation: page setup, slide-show settings, the default
// drawing attributes of new objects, the default text attributes and the grid.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/drawing/DrawingInterfaces.h"
#include "text/CPTextAttr.h"

class CPPageSetupSettings {
public:
  static constexpr std::int32_t kCustomSize = 8;
  static constexpr std::int32_t kPortrait = 2;

  CPPageSetupSettings();
  virtual ~CPPageSetupSettings() = default;

  std::int32_t GetWidth() const { return width_; }
  std::int32_t GetHeight() const { return height_; }
  std::int32_t GetFirstSlideNumber() const { return firstSlide_; }
  void SetFirstSlideNumber(std::int32_t n) { firstSlide_ = n; }
  std::int32_t GetOrientation() const { return orientation_; }
  std::int32_t GetPageSize() const { return sizeIndex_; }

  /// Store the value; the size becomes custom.
  void SetWidth(std::int32_t width);
  void SetHeight(std::int32_t height);
  /// Width and height from the preset table, exchanged for portrait.
  void SetPageSize(std::int32_t index);
  /// Nothing for the custom index; otherwise all three as given.
  void SetStandardSize(std::int32_t index, std::int32_t width, std::int32_t height);
  /// Nothing for 1 or the current value; otherwise store it and exchange width and height.
  void SetOrientation(std::int32_t orientation);
  /// 0, 0, width, height.
  void GetPageRect(float out[4]) const;
  /// The name of the page size, empty for the indexes without one.
  void GetPageSizeName(std::u16string& out) const;
  /// The string id of a page size's name, 0 when it has none.
  static std::uint32_t PageSizeNameId(std::int32_t index);

private:
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int32_t firstSlide_ = 1;
  std::int32_t orientation_ = 0;
  std::int32_t sizeIndex_ = 12;
};

/// The 80-byte show-settings record exchanged with the binary-presentation components.
struct CPShowInfoRecord {
  std::uint32_t penColor = 0;
  std::int32_t restartTime = 0;
  std::int16_t firstSlide = 0;
  std::int16_t lastSlide = 0;
  char16_t namedShow[32] = {};
  std::uint32_t flags = 0;
};
static_assert(sizeof(CPShowInfoRecord) == 80 && offsetof(CPShowInfoRecord, flags) == 76);

class CPSlideShowSettings {
public:
  static constexpr std::uint32_t kAutoAdvance = 0x1, kUseRange = 0x4, kUseNamedShow = 0x8, kBrowse = 0x10,
                                 kKiosk = 0x20;
  struct CustomShow {
    std::u16string name;
    std::vector<std::int32_t> slideIds;
    friend bool operator==(const CustomShow&, const CustomShow&) = default;
  };

  virtual ~CPSlideShowSettings() = default;

  void GetRange(std::int32_t& first, std::int32_t& last) const {
    first = first_;
    last = last_;
  }
  /// Store both, use the range and not a named show.
  void SetRange(std::int32_t first, std::int32_t last);
  bool IsAllSlides() const { return (flags_ & kUseRange) == 0; }
  void SetAllSlides() { flags_ &= ~(kUseRange | kUseNamedShow); }
  bool IsPresentMode() const { return (flags_ & (kBrowse | kKiosk)) == 0; }
  void SetPresentMode() { flags_ &= ~(kBrowse | kKiosk); }
  void SetFlag(std::uint32_t mask, bool on) { flags_ = on ? (flags_ | mask) : (flags_ & ~mask); }
  std::uint32_t GetFlags() const { return flags_; }
  void SetPenColor(std::uint32_t color) { penColor_ = color; }
  std::uint32_t GetPenColor() const { return penColor_; }
  void SetRestartTime(std::int32_t t) { restartTime_ = t; }
  std::int32_t GetRestartTime() const { return restartTime_; }
  void SetNamedShow(std::u16string name) { namedShow_ = std::move(name); }
  const std::u16string& GetNamedShow() const { return namedShow_; }
  bool IsDefault() const;

  /// Default settings write only the flags field, with 0; otherwise every field (the name cut to 31).
  void GetShowInfo(CPShowInfoRecord& out) const;
  /// Every field from the record (the name up to its terminating 0, at most 32 characters).
  void SetShowInfo(const CPShowInfoRecord& in);

  void AddCustomShow(const std::u16string& name, const std::vector<std::int32_t>& slideIds);
  std::size_t GetCustomShowCount() const { return customShows_.size(); }
  /// Throws std::out_of_range for an index past the end.
  CustomShow GetCustomShow(std::size_t index) const;

private:
  std::int16_t first_ = 0;
  std::int16_t last_ = 0;
  std::uint32_t penColor_ = 255;
  std::int32_t restartTime_ = 0;
  std::uint32_t flags_ = kAutoAdvance;
  std::u16string namedShow_;
  std::vector<CustomShow> customShows_;
};

/// Snapping a point to the slide's edges: the application's setting and distance in points.
struct CPEdgeSnap {
  bool on = false;
  std::int32_t distance = 10;
};

class CPDocSettings {
public:
  /// 0.2 cm in points.
  static constexpr float kDefaultGridSpacing = 72.0f * 0.3937008f * 0.2f;

  CPDocSettings();
  virtual ~CPDocSettings();
  CPDocSettings(const CPDocSettings&) = delete;
  CPDocSettings& operator=(const CPDocSettings&) = delete;

  CPPageSetupSettings& PageSetup() { return pageSetup_; }
  const CPPageSetupSettings& PageSetup() const { return pageSetup_; }
  CPSlideShowSettings& ShowSettings() { return show_; }
  const CPSlideShowSettings& ShowSettings() const { return show_; }

  /// The default object attributes with a reference added, or null when there is none.
  void GetDefaultAttributes(IAttributeSet** out) const;
  CPParaAttr& DefaultParaAttr() { return defaultPara_; }
  CPCharAttr& DefaultCharAttr() { return defaultChar_; }

  bool GetSnapToGrid() const { return snapToGrid_ != 0; }
  void SetSnapToGrid(bool on) { snapToGrid_ = on ? 1 : 0; }
  float GetGridSpacing() const { return gridSpacing_; }
  void SetGridSpacing(float spacing) { gridSpacing_ = spacing; }

  /// Snaps to the slide's edges first (when `edges` is on), then, when no edge caught the point, to the
  /// grid centred on the slide. True only when an edge caught it.
  bool SnapPoint(float& x, float& y, const CPEdgeSnap& edges) const;

private:
  CPPageSetupSettings pageSetup_;
  CPSlideShowSettings show_;
  IAttributeSet* defaults_ = nullptr;
  CPParaAttr defaultPara_;
  CPCharAttr defaultChar_;
  std::int32_t snapToGrid_ = 1;
  float gridSpacing_ = kDefaultGridSpacing;
};
