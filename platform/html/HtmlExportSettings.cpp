/*
 * Resets, fills, copies and compares the record of settings for an HTML export. Its text fields
 * are optional UTF-16 strings that count only up to their first zero character, and copying, the
 * empty test and comparing all apply that rule through UpToZero. InitSettings is the common base:
 * the wizard defaults and the copy both start from a fresh record and then assign fields. A copied
 * field is not always a compared one, so a new setting needs a decision in both CopySettings and
 * IsSameSettings.
 */
#include "platform/html/HtmlExportSettings.h"

#include "platform/base/Utf.h"

namespace {

using String = HtmlExportSettings::String;

// Null stays null and empty text stays empty text, although the comparison treats the two as
// equal. Anything from the first zero on is dropped, so "ab", zero, "cd" is copied as "ab".
String CopyString(const String& s) {
  if (!s) return std::nullopt;
  return std::u16string(UpToZero(*s));
}

/// Two strings of the design comparison: empty (null or no text) against empty is equal, empty
/// against text differs, two texts by `foldCase`.
bool SameString(const String& a, const String& b, bool foldCase) {
  const bool emptyA = IsEmptySetting(a), emptyB = IsEmptySetting(b);
  // This must come before the dereferences below: past this line both optionals are known to hold
  // text.
  if (emptyA || emptyB) return emptyA == emptyB;
  const std::u16string_view ta = UpToZero(*a), tb = UpToZero(*b);
  // IsStringDifferent compares exactly, so case is ignored only because both sides are lowered
  // first.
  if (foldCase) return !IsStringDifferent(base::ToLower(ta), base::ToLower(tb));
  return ta == tb;
}

}  // namespace

// The result points into the caller's text and is valid only as long as that text is. A zero in
// first place gives an empty view.
std::u16string_view UpToZero(std::u16string_view s) {
  const auto zero = s.find(u'\0');
  return zero == std::u16string_view::npos ? s : s.substr(0, zero);
}

bool IsEmptySetting(const String& s) { return !s || UpToZero(*s).empty(); }

bool IsStringDifferent(std::u16string_view a, std::u16string_view b) { return a != b; }

void InitSettings(HtmlExportSettings& settings) { settings = HtmlExportSettings{}; }

void SetWizardDefaults(HtmlExportSettings& settings) {
  // The reset has to come first. It clears the strings and gives the fields not named below their
  // initial values, whatever the record held before.
  InitSettings(settings);
  settings.flags = html_flags::kSlideCounter;
  settings.imageFormat = 1;
  settings.extraValue = 1;
  settings.extraWidth = 100;
  settings.extraHeight = 100;
  settings.colorChoice = 0;
  settings.imageWidth = 800;
  settings.imageHeight = 600;
  settings.intervalSeconds = 5;
}

void CopySettings(HtmlExportSettings& target, const HtmlExportSettings& source) {
  // Without this check, copying a record onto itself would wipe it, as the reset below would clear
  // the source before it is read.
  if (&target == &source) return;
  // A field missing from the list below ends up with its initial value, not with the target's old
  // one.
  InitSettings(target);
  target.flags = source.flags;
  target.imageFormat = source.imageFormat;
  target.imageWidth = source.imageWidth;
  target.imageHeight = source.imageHeight;
  target.extraWidth = source.extraWidth;
  target.extraHeight = source.extraHeight;
  target.exportCode = source.exportCode;
  target.extraValue = source.extraValue;
  target.intervalSeconds = source.intervalSeconds;
  target.backgroundColor = source.backgroundColor;
  target.textColor = source.textColor;
  target.accentColor = source.accentColor;
  target.linkColor = source.linkColor;
  target.followedLinkColor = source.followedLinkColor;
  target.colorChoice = source.colorChoice;
  target.typeChoice = source.typeChoice;
  target.outputPath = CopyString(source.outputPath);
  target.templateFolder = CopyString(source.templateFolder);
  target.templateRoot = CopyString(source.templateRoot);
  target.pageExtension = CopyString(source.pageExtension);
  target.imageFolder = CopyString(source.imageFolder);
  target.titleText1 = CopyString(source.titleText1);
  target.titleText2 = CopyString(source.titleText2);
  target.titleText3 = CopyString(source.titleText3);
  target.titleText4 = CopyString(source.titleText4);
  target.titleText5 = CopyString(source.titleText5);
  target.documentPath = CopyString(source.documentPath);
}

// Equal here does not mean identical: outputPath, templateRoot and documentPath are copied by
// CopySettings but not compared, so records that differ only in those count as the same. A null
// string and an empty one also match.
bool IsSameSettings(const HtmlExportSettings& a, const HtmlExportSettings& b) {
  // The numbers, in this order.
  if (a.flags != b.flags || a.imageFormat != b.imageFormat || a.imageWidth != b.imageWidth ||
      a.imageHeight != b.imageHeight || a.extraWidth != b.extraWidth || a.extraHeight != b.extraHeight ||
      a.extraValue != b.extraValue || a.exportCode != b.exportCode || a.intervalSeconds != b.intervalSeconds ||
      a.typeChoice != b.typeChoice || a.colorChoice != b.colorChoice)
    return false;
  // The colours.
  if (a.backgroundColor != b.backgroundColor || a.textColor != b.textColor || a.accentColor != b.accentColor ||
      a.linkColor != b.linkColor || a.followedLinkColor != b.followedLinkColor)
    return false;
  // The strings; the two folders without regard to case.
  return SameString(a.templateFolder, b.templateFolder, true) && SameString(a.titleText1, b.titleText1, false) &&
         SameString(a.titleText2, b.titleText2, false) && SameString(a.titleText3, b.titleText3, false) &&
         SameString(a.titleText4, b.titleText4, false) && SameString(a.titleText5, b.titleText5, false) &&
         SameString(a.pageExtension, b.pageExtension, false) && SameString(a.imageFolder, b.imageFolder, true);
}
