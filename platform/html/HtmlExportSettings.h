#pragma once
// The settings of one HTML export: what the wizard's pages edit, what a saved design holds and what
// the HTML writer reads. Standard C++ only.
//
// The strings are optional so that "no string" and "an empty string" stay apart where a page or the
// design file tells them apart; the comparison of designs treats both as empty.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// Option bits of HtmlExportSettings::flags (all other bits are 0).
namespace html_flags {
constexpr std::uint32_t kTypeChoice = 0x1;     // the page structure of typeChoice applies
constexpr std::uint32_t kAutoAdvance = 0x2;    // slide pages go on after intervalSeconds
constexpr std::uint32_t kTitlePage = 0x4;      // a title block on the start page (titleText1-4)
constexpr std::uint32_t kSlideText = 0x8;      // the slides' texts as HTML text under the picture
constexpr std::uint32_t kLoop = 0x40;          // with kAutoAdvance, the last page goes on to the first
constexpr std::uint32_t kSlideCounter = 0x80;  // "Slide n of N" on every slide page
constexpr std::uint32_t kExportDate = 0x100;   // with kTitlePage, the date of the export
constexpr std::uint32_t kFileName = 0x200;     // with kTitlePage, the presentation's file name
}  // namespace html_flags

/// The picture sizes offered as presets. The third height is 764: designs saved with that preset
/// hold 764 and are recognised by it.
namespace html_presets {
constexpr std::uint32_t kWidths[3] = {640, 800, 1024};
constexpr std::uint32_t kHeights[3] = {480, 600, 764};
}  // namespace html_presets

struct HtmlExportSettings {
  using String = std::optional<std::u16string>;

  std::uint32_t flags = 0;
  String outputPath;      // full path of the start page
  String templateFolder;  // folder of the chosen template, ending with a separator
  String templateRoot;    // folder of the built-in templates (not stored in designs)
  String pageExtension;   // extension of the produced pages, without its dot
  String imageFolder;     // folder of the pictures inside the output folder; empty: beside the pages
  std::uint32_t imageFormat = 0;  // 0 GIF, 1 JPG, 2 PNG
  std::uint32_t imageWidth = 0;
  std::uint32_t imageHeight = 0;
  std::int32_t extraWidth = 0;   // thumbnail size of the start page's index of slides
  std::int32_t extraHeight = 0;
  std::uint32_t exportCode = 0;  // set to 5 by the export command
  std::int32_t extraValue = 0;   // columns of the index of slides
  String titleText1;             // title
  String titleText2;             // author
  String titleText3;             // e-mail address
  String titleText4;             // further information
  String titleText5;             // the line on every slide page
  String documentPath;           // the presentation's path (not stored in designs)
  std::uint32_t intervalSeconds = 0;
  std::uint32_t backgroundColor = 0;  // 0x00BBGGRR
  std::uint32_t textColor = 0;
  std::uint32_t accentColor = 0;
  std::uint32_t linkColor = 0;
  std::uint32_t followedLinkColor = 0;
  std::uint32_t colorChoice = 0;  // 0 template, 1 presentation's scheme, 2 the five colours above
  std::uint32_t typeChoice = 0;   // page structure 0-3, with html_flags::kTypeChoice
};

/// Releases every string (null) and sets every number to 0.
void InitSettings(HtmlExportSettings& settings);
/// The export wizard's defaults: InitSettings, then "Slide n of N" on the pages, JPG pictures of
/// 800 x 600, thumbnails of 100 x 100 in one column, five seconds a slide, the template's colours.
void SetWizardDefaults(HtmlExportSettings& settings);
/// `target` becomes a copy of `source`: the numbers as they are, each string up to its first zero
/// code unit, a null string null.
void CopySettings(HtmlExportSettings& target, const HtmlExportSettings& source);
/// True when the two records are the same design: the numbers and colours exactly; the folder
/// strings without regard to case, the other texts code unit by code unit (a null and an empty string
/// are equal); outputPath, templateRoot and documentPath take no part.
bool IsSameSettings(const HtmlExportSettings& a, const HtmlExportSettings& b);

/// True when the two texts differ (ordinal, case-sensitive, the whole texts).
bool IsStringDifferent(std::u16string_view a, std::u16string_view b);

/// A string up to its first zero code unit.
std::u16string_view UpToZero(std::u16string_view s);
/// True for a null string or one whose text (up to its first zero) is empty.
bool IsEmptySetting(const HtmlExportSettings::String& s);
