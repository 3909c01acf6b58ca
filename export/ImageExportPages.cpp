/*
 * Builds both wizard pages out of Qt widgets and turns what is typed and clicked into plain
 * members that the wizard reads. Each constructor first creates the controls and registers them by
 * id, because the signal connections look them up that way. On the output page clicks set the
 * slide choice, while the list text is parsed on request. On the image page the size buttons write
 * members and edits together, and the chosen format decides which extension buttons show. The
 * slide's own size must be in the image page's size members before its OnInitDialog runs, which
 * copies it from there.
 */
#include "export/ImageExportPages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <set>
#include <string>

#include "app/LastImageSize.h"
#include "export/ImageExportWizard.h"
#include "platform/base/Resources.h"
#include "platform/base/Utf.h"

namespace ImageExportUI {

using framework::ui::CDataExchange;

namespace {

QString Text(std::uint32_t id) { return QString::fromStdU16String(base::LoadStringOrEmpty(id)); }

/// The pieces of `text` between separators, empty pieces skipped.
std::vector<std::u16string> SplitSkippingEmpty(std::u16string_view text, char16_t separator) {
  // With "1;;3" the pieces are "1" and "3": the second search ends where it starts, so nothing is
  // added. The last piece ends at the text's size, which moves start one past it and stops the
  // loop.
  std::vector<std::u16string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::u16string_view::npos) end = text.size();
    if (end > start) out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

/// A decimal number of digits only; an empty text is 0. False when it does not fit 32 bits.
bool ToNumber(const std::u16string& digits, std::int32_t& value) {
  // Set before parsing because from_chars leaves the value alone on failure, so a refused number
  // reads as 0.
  value = 0;
  if (digits.empty()) return true;
  const std::string narrow = base::Utf16ToUtf8(digits);
  const auto [end, ec] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
  // Both tests are needed: from_chars succeeds after any leading digits, so "12x" would pass as 12
  // without the comparison of the end, while 2147483648 fails through ec.
  return ec == std::errc() && end == narrow.data() + narrow.size();
}

// A null widget or one that is not a button gives null, so test the result before using it.
QAbstractButton* ButtonOf(const framework::ui::CXHelpDialog& d, int id) {
  return qobject_cast<QAbstractButton*>(d.GetDlgItem(id));
}

// ---- layouts --------------------------------------------------------------------------------------

/// 17208: folder edit and chooser, the three slide choices with the list edit, the base name.
void BuildOutputPageTemplate(framework::ui::CXHelpDialog& d) {
  d.setWindowTitle(QStringLiteral("Output"));
  auto* layout = new QVBoxLayout(&d);
  layout->addWidget(new QLabel(QStringLiteral("Save the images in this folder:"), &d));
  auto* folderRow = new QHBoxLayout();
  auto* folder = new QLineEdit(&d);
  auto* browse = new QPushButton(QStringLiteral("Browse..."), &d);
  // Qt makes push buttons in a dialog auto-default, so Enter typed in an edit could otherwise
  // press this one.
  browse->setAutoDefault(false);
  d.SetDlgItem(ids::kOutputFolder, folder);
  d.SetDlgItem(ids::kBrowse, browse);
  folderRow->addWidget(folder, 1);
  folderRow->addWidget(browse);
  layout->addLayout(folderRow);

  auto* slides = new QGroupBox(QStringLiteral("Slides"), &d);
  auto* slidesLayout = new QGridLayout(slides);
  // The three radios share the group box as parent, which is what makes Qt uncheck the others when
  // one is checked.
  auto* all = new QRadioButton(QStringLiteral("All slides"), slides);
  auto* current = new QRadioButton(QStringLiteral("The current slide"), slides);
  auto* listed = new QRadioButton(QStringLiteral("Slides:"), slides);
  auto* list = new QLineEdit(slides);
  list->setPlaceholderText(QStringLiteral("1;3;5-7"));
  d.SetDlgItem(ids::kAllSlides, all);
  d.SetDlgItem(ids::kCurrentSlide, current);
  d.SetDlgItem(ids::kListedSlides, listed);
  d.SetDlgItem(ids::kSlideList, list);
  slidesLayout->addWidget(all, 0, 0, 1, 2);
  slidesLayout->addWidget(current, 1, 0, 1, 2);
  slidesLayout->addWidget(listed, 2, 0);
  slidesLayout->addWidget(list, 2, 1);
  slidesLayout->addWidget(new QLabel(QStringLiteral("Numbers and ranges separated by semicolons, such as 1;3;5-7"),
                                     slides),
                          3, 1);
  layout->addWidget(slides);

  auto* nameRow = new QHBoxLayout();
  auto* nameLabel = new QLabel(QStringLiteral("Base file name:"), &d);
  auto* name = new QLineEdit(&d);
  nameLabel->setBuddy(name);
  d.SetDlgItem(ids::kBaseName, name);
  nameRow->addWidget(nameLabel);
  nameRow->addWidget(name, 1);
  layout->addLayout(nameRow);
  layout->addWidget(new QLabel(QStringLiteral("Each image is named with the base name, the slide number and the "
                                              "extension, such as slide1.jpg."),
                               &d));
  layout->addStretch(1);
}

/// 17209: the format list and its extension variants, the size choices and the custom size edits.
void BuildImagePageTemplate(framework::ui::CXHelpDialog& d) {
  d.setWindowTitle(QStringLiteral("Image"));
  auto* layout = new QVBoxLayout(&d);
  auto* formatRow = new QHBoxLayout();
  auto* formatLabel = new QLabel(QStringLiteral("Format:"), &d);
  auto* format = new QComboBox(&d);
  format->setEditable(false);
  formatLabel->setBuddy(format);
  d.SetDlgItem(ids::kFormat, format);
  formatRow->addWidget(formatLabel);
  formatRow->addWidget(format, 1);
  layout->addLayout(formatRow);

  auto* extensions = new QGroupBox(QStringLiteral("Extension"), &d);
  auto* extensionRow = new QHBoxLayout(extensions);
  // The ids run on from kExtension1, and later code relies on that to reach a button by its index.
  // The buttons get no text here; UpdateExtensionChoices labels them for the chosen format. Their
  // own group box keeps them from excluding the size radios.
  for (int i = 0; i < ids::kExtensionCount; ++i) {
    auto* radio = new QRadioButton(extensions);
    d.SetDlgItem(ids::kExtension1 + i, radio);
    extensionRow->addWidget(radio);
  }
  extensionRow->addStretch(1);
  layout->addWidget(extensions);

  auto* size = new QGroupBox(QStringLiteral("Size"), &d);
  auto* sizeLayout = new QGridLayout(size);
  const std::pair<int, const char*> radios[] = {{ids::kSlideSize, "The slide's size"},
                                                {ids::kSize640x480, "640 x 480 pixels"},
                                                {ids::kSize800x600, "800 x 600 pixels"},
                                                {ids::kSize1024x768, "1024 x 768 pixels"},
                                                {ids::kCustomSize, "Custom size:"}};
  // Carries on after the loop: the five radios take rows 0 to 4 and the width and height edits
  // share row 5.
  int row = 0;
  for (const auto& [id, text] : radios) {
    auto* radio = new QRadioButton(QString::fromUtf8(text), size);
    d.SetDlgItem(id, radio);
    sizeLayout->addWidget(radio, row++, 0, 1, 4);
  }
  auto* width = new QLineEdit(size);
  auto* height = new QLineEdit(size);
  d.SetDlgItem(ids::kWidth, width);
  d.SetDlgItem(ids::kHeight, height);
  sizeLayout->addWidget(new QLabel(QStringLiteral("Width:"), size), row, 0);
  sizeLayout->addWidget(width, row, 1);
  sizeLayout->addWidget(new QLabel(QStringLiteral("Height:"), size), row, 2);
  sizeLayout->addWidget(height, row, 3);
  layout->addWidget(size);
  layout->addStretch(1);
}

}  // namespace

// ---- free functions ---------------------------------------------------------------------------------

bool IsSlideListItem(std::u16string_view text) {
  // Only the characters are checked. Texts such as "-" or "5-" pass here and are refused by the
  // bounds test in ParseSlideList.
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return (c >= u'0' && c <= u'9') || c == u'-'; });
}

void RemoveDuplicateNumbers(std::vector<std::int32_t>& numbers) {
  // The set only answers whether a number was met before, and the vector keeps the order: 3, 1, 3,
  // 2 becomes 3, 1, 2.
  std::set<std::int32_t> seen;
  std::vector<std::int32_t> kept;
  kept.reserve(numbers.size());
  for (std::int32_t n : numbers)
    if (seen.insert(n).second) kept.push_back(n);
  numbers = std::move(kept);
}

void SplitFormatString(std::u16string_view text, std::u16string& name, std::u16string& extensions) {
  // Empty pieces are dropped before counting, so with nothing ahead of the bar the extension list
  // itself becomes the name.
  const std::vector<std::u16string> pieces = SplitSkippingEmpty(text, u'|');
  name = pieces.size() > 0 ? pieces[0] : std::u16string();
  extensions = pieces.size() > 1 ? pieces[1] : std::u16string();
}

// ---- the output page --------------------------------------------------------------------------------

COutputPage::COutputPage() : CXHelpPropertyPage(ids::kOutputPageTemplate, 0) {
  BuildOutputPageTemplate(*this);
  SetCaption(windowTitle());
  // Qt emits clicked for a user's action but not for setChecked, so a handler is no way to learn
  // of a check made in code. Passing this as context ends the connection when the page is
  // destroyed.
  auto clicked = [this](int id, void (COutputPage::*handler)()) {
    if (QAbstractButton* b = ButtonOf(*this, id))
      QObject::connect(b, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  clicked(ids::kBrowse, &COutputPage::OnBrowse);
  clicked(ids::kAllSlides, &COutputPage::OnAllSlides);
  clicked(ids::kCurrentSlide, &COutputPage::OnCurrentSlide);
  clicked(ids::kListedSlides, &COutputPage::OnListedSlides);
}

// UpdateData(true) runs this to read the edits into the members, UpdateData(false) to write them
// back. Keep each length check directly behind the exchange of its own field. The slide choice is
// not exchanged; the click handlers keep it.
void COutputPage::DoDataExchange(CDataExchange* pDX) {
  using framework::ui::DDV_MaxChars;
  using framework::ui::DDX_Text;
  DDX_Text(pDX, ids::kOutputFolder, m_strOutputFolder);
  DDV_MaxChars(pDX, m_strOutputFolder, 255);
  DDX_Text(pDX, ids::kBaseName, m_strBaseName);
  DDV_MaxChars(pDX, m_strBaseName, 255);
  DDX_Text(pDX, ids::kSlideList, m_strSlideList);
  DDV_MaxChars(pDX, m_strSlideList, 255);
}

bool COutputPage::OnInitDialog() {
  CXHelpPropertyPage::OnInitDialog();
  // The radios take no part in the exchange, so a choice preset in the member is shown by hand
  // here, along with the enabled state its click handler would give the list edit. A value outside
  // 0 to 2 leaves these controls as they are.
  switch (m_nSlideChoice) {
    case 0:
      CheckDlgButton(ids::kAllSlides, 1);
      EnableDlgItem(ids::kSlideList, false);
      break;
    case 1:
      CheckDlgButton(ids::kCurrentSlide, 1);
      EnableDlgItem(ids::kSlideList, false);
      break;
    case 2:
      CheckDlgButton(ids::kListedSlides, 1);
      EnableDlgItem(ids::kSlideList, true);
      break;
    default:
      break;
  }
  return true;
}

std::int32_t COutputPage::GetSlideCount() const {
  // The cast gives null when the page has no sheet or sits in another kind of sheet. The limit is
  // then 0, and ParseSlideList refuses every number.
  const auto* wizard = dynamic_cast<const CWizard*>(Sheet());
  return wizard ? wizard->m_nSlideCount : 0;
}

void COutputPage::OnAllSlides() {
  m_nSlideChoice = 0;
  // Only the edit is disabled. The list text stays, so going back to the listed choice finds it
  // again.
  EnableDlgItem(ids::kSlideList, false);
}

void COutputPage::OnCurrentSlide() {
  m_nSlideChoice = 1;
  EnableDlgItem(ids::kSlideList, false);
}

void COutputPage::OnListedSlides() {
  m_nSlideChoice = 2;
  EnableDlgItem(ids::kSlideList, true);
}

void COutputPage::OnBrowse() {
  // Pulls the typed texts in first, because the UpdateData(false) below rewrites the name and the
  // list as well and would put back their old values. A refused text ends the action before the
  // chooser opens.
  if (!UpdateData(true)) return;
  const QString chosen = framework::ui::BrowseForFolder(Text(ids::kBrowseTitle),
                                                        QString::fromStdU16String(m_strOutputFolder), nullptr);
  if (chosen.isEmpty()) return;  // cancelled: the folder stays
  m_strOutputFolder = chosen.toStdU16String();
  UpdateData(false);
}

bool COutputPage::ParseSlideList() {
  // A page never shown has no controls to pull from; its members are what the caller set.
  if (Created()) UpdateData(true);
  m_slideNumbers.clear();
  // Works on a copy, so the member keeps the spaces as typed. Spaces are removed everywhere, not
  // just around separators: "1 - 3" reads as 1-3, and "1 2" as 12.
  std::u16string text = m_strSlideList;
  text.erase(std::remove(text.begin(), text.end(), u' '), text.end());
  const std::int32_t limit = GetSlideCount();

  bool ok = true;
  // A text without items leaves ok true and the numbers empty, which is why the wizard tests for
  // an empty text itself.
  for (const std::u16string& item : SplitSkippingEmpty(text, u';')) {
    if (!IsSlideListItem(item)) {
      ok = false;
      break;
    }
    std::int32_t low = 0, high = 0;
    if (item.find(u'-') != std::u16string::npos) {
      // A missing end reads as 0 and falls to the bounds test below: "5-" and "-5" both give low 5
      // and high 0, so low lies above high, and "-" gives 0 and 0, so low is under 1.
      const std::vector<std::u16string> ends = SplitSkippingEmpty(item, u'-');
      if (!ToNumber(ends.size() > 0 ? ends[0] : std::u16string(), low) ||
          !ToNumber(ends.size() > 1 ? ends[1] : std::u16string(), high)) {
        ok = false;
        break;
      }
    } else if (!ToNumber(item, low)) {
      ok = false;
      break;
    } else {
      // A single number is treated as a range of one, so the same bounds test and loop serve both
      // forms.
      high = low;
    }
    // Slides are numbered from 1: a 0 is refused like a number above the last slide.
    if (low < 1 || low > high || high > limit) {
      ok = false;
      break;
    }
    // High is already capped by the slide count, so a slip such as 1-2000000000 in a short
    // document is refused before it can fill the vector.
    for (std::int32_t n = low; n <= high; ++n) m_slideNumbers.push_back(n);
  }
  // Overlapping items are allowed: "3;1-3" collects 3, 1, 2, 3, drops the second 3 and is sorted
  // to 1, 2, 3. The typed order therefore has no effect on the result.
  RemoveDuplicateNumbers(m_slideNumbers);
  std::sort(m_slideNumbers.begin(), m_slideNumbers.end());
  // One bad item discards the good ones before it, so "1;3;x" leaves no half-read list behind.
  if (!ok) m_slideNumbers.clear();
  return ok;
}

// ---- the image page ---------------------------------------------------------------------------------

CImgPage::CImgPage() : CXHelpPropertyPage(ids::kImagePageTemplate, 0) {
  BuildImagePageTemplate(*this);
  SetCaption(windowTitle());
  auto clicked = [this](int id, void (CImgPage::*handler)()) {
    if (QAbstractButton* b = ButtonOf(*this, id))
      QObject::connect(b, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  clicked(ids::kSlideSize, &CImgPage::OnSlideSize);
  clicked(ids::kSize640x480, &CImgPage::OnSize640x480);
  clicked(ids::kSize800x600, &CImgPage::OnSize800x600);
  clicked(ids::kSize1024x768, &CImgPage::OnSize1024x768);
  // One handler serves all the extension buttons; i is captured by value, so each connection keeps
  // its own id.
  for (int i = 0; i < ids::kExtensionCount; ++i)
    if (QAbstractButton* b = ButtonOf(*this, ids::kExtension1 + i))
      QObject::connect(b, &QAbstractButton::clicked, this, [this, i] { OnExtensionChoice(ids::kExtension1 + i); });
  // The activated signal comes from a user's choice only, so filling the list or setting its index
  // in code does not run OnFormatChanged.
  if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(ids::kFormat)))
    QObject::connect(combo, &QComboBox::activated, this, [this](int) { OnFormatChanged(); });
  // QLineEdit has no signal for gaining focus, so the page watches both edits through its
  // eventFilter.
  for (int id : {ids::kWidth, ids::kHeight})
    if (QWidget* edit = GetDlgItem(id)) edit->installEventFilter(this);
}

bool CImgPage::eventFilter(QObject* watched, QEvent* event) {
  // Entering either edit, by mouse or by keyboard, counts as choosing the custom size. The event
  // still goes on to the base filter afterwards.
  if (event->type() == QEvent::FocusIn && (watched == GetDlgItem(ids::kWidth) || watched == GetDlgItem(ids::kHeight)))
    OnSizeEditFocus();
  return CXHelpPropertyPage::eventFilter(watched, event);
}

void CImgPage::DoDataExchange(CDataExchange* pDX) {
  using framework::ui::DDV_MinMaxInt;
  using framework::ui::DDX_Text;
  DDX_Text(pDX, ids::kWidth, m_nWidth);
  // 0 passes this check, so a page with an unfinished size can be left; the wizard refuses a zero
  // width or height on finishing.
  DDV_MinMaxInt(pDX, m_nWidth, 0, 10000);
  DDX_Text(pDX, ids::kHeight, m_nHeight);
  DDV_MinMaxInt(pDX, m_nHeight, 0, 10000);
  // Comes after the size checks, so a refused size can keep the index from being read.
  // OnFormatChanged asks the combo directly for that reason.
  framework::ui::DDX_CBIndex(pDX, ids::kFormat, m_nFormat);
}

bool CImgPage::OnInitDialog() {
  CXHelpPropertyPage::OnInitDialog();
  // The caller's preset is the slide's size. It is saved before the branches below overwrite the
  // members, and OnSlideSize restores it from here.
  m_nSlideWidth = m_nWidth;
  m_nSlideHeight = m_nHeight;

  const std::int32_t lastWidth = LastImageSize::width, lastHeight = LastImageSize::height;
  // The slide's size is tested ahead of the fixed ones: with an 800 x 600 slide and 800 x 600
  // remembered, the slide choice is marked. For a 720 x 540 slide, a remembered 640 x 480 marks
  // that preset and 1000 x 700 ends in the custom branch.
  if ((lastWidth == 0 && lastHeight == 0) || (lastWidth == m_nSlideWidth && lastHeight == m_nSlideHeight)) {
    CheckDlgButton(ids::kSlideSize, 1);
    OnSlideSize();
  } else if (lastWidth == 640 && lastHeight == 480) {
    CheckDlgButton(ids::kSize640x480, 1);
    OnSize640x480();
  } else if (lastWidth == 800 && lastHeight == 600) {
    CheckDlgButton(ids::kSize800x600, 1);
    OnSize800x600();
  } else if (lastWidth == 1024 && lastHeight == 768) {
    CheckDlgButton(ids::kSize1024x768, 1);
    OnSize1024x768();
  } else {
    CheckDlgButton(ids::kCustomSize, 1);
    m_nWidth = lastWidth;
    m_nHeight = lastHeight;
    ShowSize();
  }
  // Must run before UpdateExtensionChoices, which reads the extension table filled here and the
  // format index set here.
  FillFormatList();
  UpdateExtensionChoices();
  return true;
}

void CImgPage::FillFormatList() {
  QWidget* combo = GetDlgItem(ids::kFormat);
  // The combo and the table are emptied and refilled together, because a position in the combo is
  // used directly as an index into m_formatExtensions.
  framework::ui::lists::ResetContent(combo);
  m_formatExtensions.clear();
  for (std::uint32_t id : kFormatStrings) {
    std::u16string name, extensions;
    SplitFormatString(base::LoadStringOrEmpty(id), name, extensions);
    framework::ui::lists::InsertString(combo, -1, name);
    m_formatExtensions.push_back(extensions);
  }
  // Index 2 is the third entry of kFormatStrings. It is set whenever the page is initialised,
  // replacing an index stored earlier, and the exchange below then selects it in the combo.
  m_nFormat = 2;
  UpdateData(false);
}

void CImgPage::HideExtensionChoices() {
  for (int i = 0; i < ids::kExtensionCount; ++i)
    if (QWidget* radio = GetDlgItem(ids::kExtension1 + i)) radio->hide();
}

void CImgPage::UpdateExtensionChoices() {
  // Hiding everything first keeps buttons of the previous format from staying when the new one has
  // fewer extensions.
  HideExtensionChoices();
  // For an index outside the table, such as -1 for no selection, no button is shown and
  // m_strExtension keeps its value.
  if (m_nFormat < 0 || m_nFormat >= static_cast<std::int32_t>(m_formatExtensions.size())) return;
  std::u16string patterns = m_formatExtensions[static_cast<std::size_t>(m_nFormat)];
  // Turns "*.jpg;*.jpeg" into ".jpg;.jpeg", so the pieces keep the dot that the file names need.
  // Pieces beyond the fourth have no button and are left out.
  patterns.erase(std::remove(patterns.begin(), patterns.end(), u'*'), patterns.end());
  const std::vector<std::u16string> pieces = SplitSkippingEmpty(patterns, u';');
  for (int i = 0; i < ids::kExtensionCount && i < static_cast<int>(pieces.size()); ++i) {
    QAbstractButton* radio = ButtonOf(*this, ids::kExtension1 + i);
    if (!radio) continue;
    radio->setText(QString::fromStdU16String(pieces[static_cast<std::size_t>(i)]));
    radio->show();
    if (i == 0) {
      radio->setChecked(true);
      // Stored by hand because setChecked does not emit clicked, so OnExtensionChoice is not run
      // for this preselection.
      m_strExtension = pieces[0];
    }
  }
}

// Writes just the two edits. UpdateData(false) would also push the format index into the combo,
// which is still empty when OnInitDialog first comes here.
void CImgPage::ShowSize() {
  SetDlgItemText(ids::kWidth, base::Utf8ToUtf16(std::to_string(m_nWidth)));
  SetDlgItemText(ids::kHeight, base::Utf8ToUtf16(std::to_string(m_nHeight)));
}

void CImgPage::OnSlideSize() {
  m_nWidth = m_nSlideWidth;
  m_nHeight = m_nSlideHeight;
  ShowSize();
}

// The members are set before ShowSize, which reads them. The other fixed sizes follow the same
// order.
void CImgPage::OnSize640x480() {
  m_nWidth = 640;
  m_nHeight = 480;
  ShowSize();
}

void CImgPage::OnSize800x600() {
  m_nWidth = 800;
  m_nHeight = 600;
  ShowSize();
}

void CImgPage::OnSize1024x768() {
  m_nWidth = 1024;
  m_nHeight = 768;
  ShowSize();
}

// Marks the radio and leaves the size members alone; the typed numbers reach them with the next
// UpdateData(true).
void CImgPage::OnSizeEditFocus() {
  // Checking the custom radio takes the check from the other four, which are in its group.
  CheckDlgButton(ids::kCustomSize, 1);
}

void CImgPage::OnFormatChanged() {
  // The new format counts even when a size text was refused by the exchange.
  UpdateData(true);
  m_nFormat = framework::ui::lists::GetCurSel(GetDlgItem(ids::kFormat));
  // Also resets the extension to the new format's first one, whatever variant was picked before.
  UpdateExtensionChoices();
}

void CImgPage::OnExtensionChoice(int id) {
  UpdateData(true);
  // The button's label is the value itself, so any change to how the labels are written would end
  // up in the file names.
  if (QAbstractButton* radio = ButtonOf(*this, id)) m_strExtension = radio->text().toStdU16String();
}

}  // namespace ImageExportUI
