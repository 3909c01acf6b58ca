#pragma once
// The slide layouts and their placeholders (constant tables and the look-ups over them), and the
// header/footer record of the document, its notes pages and single slides.
//
// A layout record is nine words: the geometry, then up to eight placeholder types (0 for an empty
// entry). A placement record gives, for a geometry, the number n of placeholders and the position of
// each: 0 its own full area, 1 top half, 2 bottom half, 3 right half, 4 left half, 5 top-left,
// 6 top-right, 7 bottom-right and 8 bottom-left quarter of the body area.
//
// Geometries and placeholder types also come from files, so every look-up checks its index: an unknown
// layout number or geometry has no placeholders, an unknown placeholder type takes its defaults from
// the master body and has the rectangle (0, 0, 1, 1).
#include <array>
#include <cstdint>
#include <string>

namespace layout {
// Geometries.
constexpr std::int32_t kTitleSlide = 0, kTitleBody = 1, kMasterTitle = 2, kTitleOnly = 7, kTwoColumns = 8,
                       kTwoRows = 9, kColumnTwoRows = 10, kTwoRowsColumn = 11, kTwoColumnsRow = 13,
                       kFourObjects = 14, kBigObject = 15, kBlank = 16, kVerticalTitleBody = 17,
                       kVerticalTwoRows = 18;
constexpr std::int32_t kGeometryCount = 19;
constexpr std::int32_t kLayoutCount = 29;

// Placeholder types.
constexpr std::int32_t kNone = 0, kMasterTitlePh = 1, kMasterBody = 2, kMasterCenterTitle = 3,
                       kMasterSubTitle = 4, kMasterNotesSlideImage = 5, kMasterNotesBody = 6, kMasterDate = 7,
                       kMasterSlideNumber = 8, kMasterFooter = 9, kMasterHeader = 10, kNotesSlideImage = 11,
                       kNotesBody = 12, kTitle = 13, kBody = 14, kCenterTitle = 15, kSubTitle = 16,
                       kVerticalTitle = 17, kVerticalBody = 18, kObject = 19, kGraph = 20, kTable = 21,
                       kClipArt = 22, kOrgChart = 23, kMedia = 24;
constexpr std::int32_t kRectCount = 25;        // types with a default rectangle
constexpr std::int32_t kMasterTypeCount = 26;  // types with a master placeholder type

// Text types.
constexpr std::int32_t kTextTitle = 0, kTextBody = 1, kTextNotes = 2, kTextOther = 4, kTextCenterBody = 5,
                       kTextCenterTitle = 6, kTextHalfBody = 7, kTextQuarterBody = 8;
}  // namespace layout

using CPLayoutRecord = std::array<std::int32_t, 9>;
using CPPlacementRecord = std::array<std::int32_t, 9>;
using CPPlaceholderRect = std::array<float, 4>;  // left, top, right, bottom, fractions of the page

/// The record of a layout number (0 to 28); the blank layout's for any other number.
const CPLayoutRecord* GetSlideLayoutInfo(std::int32_t layout);
/// The placement of a geometry (0 to 18); the empty placement (n = 0, -1) for any other.
const CPPlacementRecord* GetLayoutPlacementInfo(std::int32_t geometry);
/// The default rectangle of a placeholder type (0 to 24); (0, 0, 1, 1) for any other.
const CPPlaceholderRect* GetPlaceholderDefaultRect(std::int32_t type);
/// The master placeholder type that supplies a type's defaults; the master body for unknown types.
std::int32_t GetMasterPlaceholderType(std::int32_t type);
/// The text type of a placeholder's text at a placement position.
std::int32_t PlaceholderTypeToTextType(std::int32_t type, std::int32_t position);
/// The master title, title and centre title (not the vertical title).
bool IsTitlePlaceholderType(std::int32_t type, std::int32_t position);

class CPHeaderFooterSettings {
public:
  static constexpr std::uint16_t kHasDate = 0x1, kHasTodayDate = 0x2, kHasUserDate = 0x4, kHasSlideNumber = 0x8,
                                 kHasHeader = 0x10, kHasFooter = 0x20;
  /// The kinds of the document's records.
  static constexpr std::int32_t kSlides = 3, kNotes = 4;

  std::uint16_t GetFlags() const { return flags_; }
  void SetFlags(std::uint16_t flags) { flags_ = flags; }
  bool HasDate() const { return (flags_ & kHasDate) != 0; }
  bool HasTodayDate() const { return HasDate() && (flags_ & kHasTodayDate) != 0; }
  bool HasUserDate() const { return HasDate() && (flags_ & kHasUserDate) != 0; }
  bool HasSlideNumber() const { return (flags_ & kHasSlideNumber) != 0; }
  bool HasHeader() const { return (flags_ & kHasHeader) != 0; }
  bool HasFooter() const { return (flags_ & kHasFooter) != 0; }

  void SetFormatId(std::int16_t id) { formatId_ = id; }
  std::int16_t GetFormatId() const { return formatId_; }
  void SetHeaderText(std::u16string text) { header_ = std::move(text); }
  std::u16string GetHeaderText() const { return header_; }
  void SetFooterText(std::u16string text) { footer_ = std::move(text); }
  std::u16string GetFooterText() const { return footer_; }
  void SetUserDateText(std::u16string text) { userDate_ = std::move(text); }
  std::u16string GetUserDateText() const { return userDate_; }
  /// The user date text when the record has a user date, else empty (today's date is formatted by
  /// whoever draws it).
  std::u16string GetDateText() const { return HasUserDate() ? userDate_ : std::u16string(); }
  /// Empties the three texts; the flags stay.
  void Clear() {
    header_.clear();
    footer_.clear();
    userDate_.clear();
  }

private:
  std::uint16_t flags_ = 0;
  std::int16_t formatId_ = 0;
  std::u16string header_, footer_, userDate_;
};
