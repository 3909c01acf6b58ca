/*
 * Lists the settings of one HTML export design as a tree of captions and values. The data exchange
 * finds the tree control, then OnInitDialog fills it, expands it and selects the first line;
 * without the control it stays at that. The design is read through a stored pointer, so it must
 * still exist when the dialog is initialised. Small helpers turn flags, numbers and optional
 * strings into text placed behind a caption, while the interval is put inside its caption through
 * a printf-style directive.
 */
#include "export/ViewDesign.h"

#include <algorithm>

#include "export/DesignTemplates.h"
#include "export/HtmlExportStrings.h"
#include "platform/base/Resources.h"
#include "platform/base/Utf.h"

namespace HtmlExportUI {
namespace {

using base::LoadStringOrEmpty;

std::u16string Text(const HtmlExportSettings::String& s) {
  // An unset string looks the same in the tree as one that is set but empty.
  return s ? std::u16string(UpToZero(*s)) : std::u16string();
}

std::u16string OnOff(bool on) { return LoadStringOrEmpty(on ? strings::kOn : strings::kOff); }

std::u16string Pair(std::int64_t a, std::int64_t b) {
  return base::FormatInt(a) + u" x " + base::FormatInt(b);
}

std::u16string ImageFormat(std::uint32_t format) {
  switch (format) {
    case 0: return u"GIF";
    case 1: return u"JPG";
    case 2: return u"PNG";
    // An unknown format leaves the line with its caption alone.
    default: return {};
  }
}

std::u16string PageType(const HtmlExportSettings& s) {
  if (!(s.flags & html_flags::kTypeChoice)) return LoadStringOrEmpty(strings::kStandardStructure);
  std::u16string text = LoadStringOrEmpty(strings::kChosenStructure);
  // The type names have consecutive string ids from 0 to 3. A larger choice would load some
  // unrelated string, so nothing is added.
  if (s.typeChoice <= 3) text += LoadStringOrEmpty(strings::kTypeNames + s.typeChoice);
  return text;
}

std::u16string ColorChoice(std::uint32_t choice) {
  std::u16string text = u": ";
  if (choice <= 2) text += LoadStringOrEmpty(strings::kColorNames + choice);
  return text;
}

bool IsFlag(char16_t c) { return c == u'-' || c == u'+' || c == u' ' || c == u'0' || c == u'#'; }

}  // namespace

// Handles a printf pattern with one integer without trusting the pattern to match. The first
// integer directive takes the value; further ones and other kinds stay as text, so "%s %d" with 5
// gives "%s 5".
std::u16string FormatIntervalCaption(std::u16string_view pattern, std::uint32_t value) {
  std::u16string out;
  bool replaced = false;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char16_t c = pattern[i];
    if (c != u'%') {
      out.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 < pattern.size() && pattern[i + 1] == u'%') {
      out.push_back(u'%');
      i += 2;
      continue;
    }
    // A directive: flags, width, a length modifier, the conversion.
    std::size_t j = i + 1;
    bool left = false, zero = false;
    while (j < pattern.size() && IsFlag(pattern[j])) {
      // Only the minus and zero flags have an effect here; the others are read past.
      left = left || pattern[j] == u'-';
      zero = zero || pattern[j] == u'0';
      ++j;
    }
    std::size_t width = 0;
    while (j < pattern.size() && pattern[j] >= u'0' && pattern[j] <= u'9') {
      // The cap is applied at each digit, so a very long width can neither overflow nor blow up
      // the caption.
      width = std::min<std::size_t>(width * 10 + static_cast<std::size_t>(pattern[j] - u'0'), 64);
      ++j;
    }
    while (j < pattern.size() && (pattern[j] == u'l' || pattern[j] == u'h')) ++j;
    const bool integer = j < pattern.size() && (pattern[j] == u'd' || pattern[j] == u'i' || pattern[j] == u'u');
    if (!integer || replaced) {
      // Only the percent sign is consumed; the rest of the directive is copied by the following
      // rounds as ordinary characters.
      out.push_back(u'%');  // shown as it stands
      ++i;
      continue;
    }
    // Widened first so that values above 2147483647 do not turn negative.
    std::u16string digits = base::FormatInt(static_cast<long long>(value));
    if (digits.size() < width) {
      const std::size_t pad = width - digits.size();
      // For 42, "%05d" gives 00042 and "%-5d" gives 42 with three blanks behind it. Left alignment
      // wins over zero padding, as in C.
      if (left)
        digits.append(pad, u' ');
      else
        digits.insert(0, pad, zero ? u'0' : u' ');
    }
    out += digits;
    replaced = true;
    i = j + 1;
  }
  return out;
}

CViewDesign::CViewDesign(const HtmlExportSettings* design, std::u16string name, QWidget* parent)
    : CXHelpDialog(ids::kViewDesignTemplate, parent), m_pDesign(design), m_strName(std::move(name)) {
  BuildViewDesignTemplate(*this);
}

void CViewDesign::DoDataExchange(framework::ui::CDataExchange* pDX) {
  // Stays null when the control is not a tree widget, which OnInitDialog and FillTree test for.
  m_treeSettings = qobject_cast<QTreeWidget*>(pDX->PrepareCtrl(ids::kSettingsTree));
}

bool CViewDesign::OnInitDialog() {
  CXHelpDialog::OnInitDialog();
  if (!m_treeSettings) return true;
  FillTree();
  // Runs after the filling because expandItem works on items already in the tree.
  for (int i = 0; i < m_treeSettings->topLevelItemCount(); ++i)
    ExpandBranch(m_treeSettings->topLevelItem(i), *m_treeSettings);
  if (m_treeSettings->topLevelItemCount() > 0) m_treeSettings->setCurrentItem(m_treeSettings->topLevelItem(0));
  return true;
}

void CViewDesign::ExpandBranch(QTreeWidgetItem* item, QTreeWidget& tree) {
  if (!item) return;
  tree.expandItem(item);
  for (int i = 0; i < item->childCount(); ++i) ExpandBranch(item->child(i), tree);
}

void CViewDesign::FillTree() {
  if (!m_pDesign || !m_treeSettings) return;
  const HtmlExportSettings& s = *m_pDesign;
  // Returns the new item so that it can serve as parent for the lines below it; a null parent
  // makes a top-level line. The tree takes ownership in both cases.
  auto add = [this](QTreeWidgetItem* parent, std::uint32_t caption, const std::u16string& value) {
    const QString text = QString::fromStdU16String(LoadStringOrEmpty(caption) + value);
    auto* item = new QTreeWidgetItem(QStringList{text});
    if (parent)
      parent->addChild(item);
    else
      m_treeSettings->addTopLevelItem(item);
    return item;
  };
  const auto flag = [&s](std::uint32_t bit) { return OnOff((s.flags & bit) != 0); };

  add(nullptr, strings::kDesignName, m_strName);
  QTreeWidgetItem* output = add(nullptr, strings::kOutput, {});
  add(output, strings::kPageExtension, Text(s.pageExtension));
  // No flag is behind this line: it reads as on whenever an image folder is set.
  QTreeWidgetItem* folder = add(output, strings::kSeparateImageFolder, OnOff(!IsEmptySetting(s.imageFolder)));
  add(folder, strings::kImageFolder, Text(s.imageFolder));
  add(nullptr, strings::kTemplateFolder, Text(s.templateFolder));
  QTreeWidgetItem* pages = add(nullptr, strings::kPages, {});
  add(pages, strings::kPageStructure, PageType(s));
  QTreeWidgetItem* advance = add(pages, strings::kAutoAdvance, flag(html_flags::kAutoAdvance));
  add(advance, strings::kLoop, flag(html_flags::kLoop));
  {
    // Built without add, since the seconds belong inside the caption and not behind it.
    auto* item = new QTreeWidgetItem(QStringList{QString::fromStdU16String(
        FormatIntervalCaption(LoadStringOrEmpty(strings::kInterval), s.intervalSeconds))});
    advance->addChild(item);
  }
  add(pages, strings::kSlideText, flag(html_flags::kSlideText));
  QTreeWidgetItem* title = add(nullptr, strings::kTitlePage, flag(html_flags::kTitlePage));
  // The title lines are listed even when the title page is off, so stored texts remain visible.
  add(title, strings::kTitle, Text(s.titleText1));
  add(title, strings::kAuthor, Text(s.titleText2));
  add(title, strings::kEmail, Text(s.titleText3));
  add(title, strings::kFurtherInformation, Text(s.titleText4));
  add(title, strings::kExportDate, flag(html_flags::kExportDate));
  add(title, strings::kFileName, flag(html_flags::kFileName));
  QTreeWidgetItem* slides = add(nullptr, strings::kSlidePages, {});
  // The fifth text is listed under the slide pages, apart from the four of the title page.
  add(slides, strings::kSlideLine, Text(s.titleText5));
  add(slides, strings::kSlideCounter, flag(html_flags::kSlideCounter));
  QTreeWidgetItem* pictures = add(nullptr, strings::kPictures, {});
  add(pictures, strings::kPictureFormat, ImageFormat(s.imageFormat));
  add(pictures, strings::kPictureSize, Pair(s.imageWidth, s.imageHeight));
  QTreeWidgetItem* index = add(pictures, strings::kIndexOfSlides, {});
  add(index, strings::kThumbnailSize, Pair(s.extraWidth, s.extraHeight));
  add(index, strings::kColumns, base::FormatInt(s.extraValue));
  add(nullptr, strings::kColorsCaption, ColorChoice(s.colorChoice));
}

}  // namespace HtmlExportUI
