/*
 * Holds three pages of the HTML export wizard: page structure, title block and pictures. Each
 * page's constructor builds its controls and wires their clicks. When a page becomes active,
 * ExchangeSettings(true) copies the wizard's current settings into the members and
 * UpdateData(false) then shows them; on leaving, UpdateData(true) and ExchangeSettings(false) go
 * the opposite way. That order matters, because the members are the station between controls and
 * settings. State that DoDataExchange does not carry, such as radio choices, the interval time and
 * the picture size, is kept up to date by click and change handlers instead.
 */
#include "export/HtmlTypePages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cstdint>
#include <limits>

#include "export/DesignPage.h"
#include "export/HtmlExportStrings.h"
#include "export/HtmlPageControls.h"
#include "export/HtmlPageIds.h"
#include "platform/base/Resources.h"

namespace HtmlExportUI {

namespace {

// Reaches the settings through the sheet the page sits in. The result is null when the sheet does
// not implement IExportWizardSite; the ExchangeSettings methods then return at once and leave the
// members as they are.
HtmlExportSettings* Current(const framework::ui::CXHelpPropertyPage& page) {
  auto* site = dynamic_cast<IExportWizardSite*>(page.Sheet());
  return site ? &site->CurrentSettings() : nullptr;
}

// The empty test has to come first, since the setting is dereferenced right after it.
std::u16string Text(const HtmlExportSettings::String& s) {
  return IsEmptySetting(s) ? std::u16string() : std::u16string(UpToZero(*s));
}

// Yields exactly 0 or 1 wherever the bit sits, because callers compare the result with 1: flags
// 0x14 and bit 0x10 give 1, not 16.
int Bit(std::uint32_t flags, std::uint32_t bit) { return (flags & bit) ? 1 : 0; }
// Touches the given bit alone. All pages write into the same flags word, so every other bit must
// come through unchanged.
void SetBit(std::uint32_t& flags, std::uint32_t bit, int on) {
  if (on)
    flags |= bit;
  else
    flags &= ~bit;
}

// Registers the control under its id, which is how GetDlgItem and the data exchange find it later,
// and hands it back in its own type so that the call can be nested inside addWidget.
template <class T>
T* Add(framework::ui::CXHelpDialog& d, int id, T* control) {
  d.SetDlgItem(id, control);
  return control;
}

/// A label whose mnemonic moves to `buddy`.
QLabel* Label(framework::ui::CXHelpDialog& d, const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text, &d);
  label->setBuddy(buddy);
  return label;
}

// The radio is handed back as a plain QRadioButton so that the builders can collect it for
// MakeRadioGroup.
QRadioButton* Radio(framework::ui::CXHelpDialog& d, int id, const QString& text) {
  return Add<QRadioButton>(d, id, new CClassicRadio(text, &d));
}

/// Template 17197: the structure radios 55090/55091 with the list 55092 and its label 55130, the
/// slide-text box 55113, the interval box 55093 with the time edit 55119 and its arrows 55131, the
/// loop box 55094.
void BuildTypePageTemplate(CTypePage& d, CIntervalEdit* edit) {
  d.setWindowTitle(QStringLiteral("Page Structure"));
  auto* layout = new QVBoxLayout(&d);
  auto* structure = new QGroupBox(QStringLiteral("Structure of the pages"), &d);
  auto* grid = new QGridLayout(structure);
  QRadioButton* off = Radio(d, ids::kListChoiceOff, QStringLiteral("&Standard: one page per slide with a navigation bar"));
  QRadioButton* on = Radio(d, ids::kListChoiceOn, QStringLiteral("&Chosen:"));
  MakeRadioGroup({off, on});
  grid->addWidget(off, 0, 0, 1, 2);
  grid->addWidget(on, 1, 0, 1, 2);
  // The list is created before its label, because the label needs it as its buddy.
  auto* list = Add(d, ids::kTypeList, new QComboBox(&d));
  grid->addWidget(Add(d, ids::kTypeListLabel, Label(d, QStringLiteral("Page &structure:"), list)), 2, 0);
  grid->addWidget(list, 2, 1);
  grid->setColumnStretch(1, 1);
  layout->addWidget(structure);
  layout->addWidget(Add(d, ids::kSlideTextCheck, new QCheckBox(QStringLiteral("Slide &texts as HTML text under the picture"), &d)));
  auto* advance = new QGroupBox(QStringLiteral("Slide pages"), &d);
  auto* a = new QGridLayout(advance);
  a->addWidget(Add(d, ids::kIntervalCheck, new QCheckBox(QStringLiteral("Go on to the next slide &automatically after:"), &d)), 0, 0);
  auto* timeRow = new QHBoxLayout();
  timeRow->setSpacing(0);
  // The edit arrives without a parent. Once its row is part of the group box's layout, Qt makes it
  // a child in the page's widget tree, which from then on owns and deletes it.
  d.SetDlgItem(ids::kIntervalEdit, edit);
  edit->setMaximumWidth(90);
  timeRow->addWidget(edit);
  timeRow->addWidget(Add(d, ids::kIntervalSpin, new CUpDownArrows(&d)));
  timeRow->addStretch(1);
  a->addLayout(timeRow, 0, 1);
  a->addWidget(Add(d, ids::kLoopCheck, new QCheckBox(QStringLiteral("After the last slide, go on to the &first"), &d)), 1, 0, 1, 2);
  layout->addWidget(advance);
  layout->addStretch(1);
}

/// Template 17198: the line 55112 and the counter box 55111; the title block box 55095 with its
/// group (labels 55125, 55127-55129, edits 55096-55099, boxes 55100 and 55134).
void BuildTitlePageTemplate(framework::ui::CXHelpDialog& d) {
  d.setWindowTitle(QStringLiteral("Title Block"));
  auto* layout = new QVBoxLayout(&d);
  auto* slide = new QGroupBox(QStringLiteral("Every slide page"), &d);
  auto* s = new QGridLayout(slide);
  auto* line = Add(d, ids::kTitleText5, new QLineEdit(&d));
  s->addWidget(Label(d, QStringLiteral("&Line on every slide page:"), line), 0, 0);
  s->addWidget(line, 0, 1);
  s->addWidget(Add(d, ids::kSlideCounterCheck, new QCheckBox(QStringLiteral("\"Slide &n of N\" on every slide page"), &d)), 1, 0, 1, 2);
  layout->addWidget(slide);
  layout->addWidget(Add(d, ids::kTitleTextsCheck, new QCheckBox(QStringLiteral("Title &block on the start page"), &d)));
  // The group has no title and no id of its own: the check box above it serves as its heading, and
  // EnableTitleGroup switches the controls inside one by one.
  auto* group = new QGroupBox(&d);
  auto* g = new QGridLayout(group);
  const int labels[4] = {ids::kTitleLabel1, ids::kTitleLabel2, ids::kTitleLabel3, ids::kTitleLabel4};
  const QString texts[4] = {QStringLiteral("&Title:"), QStringLiteral("&Author:"), QStringLiteral("&E-mail address:"),
                            QStringLiteral("Further &information:")};
  for (int i = 0; i < 4; ++i) {
    // The four edits take the ids kTitleText1 to kTitleText1 + 3, so these ids must stay
    // consecutive; DoDataExchange and EnableTitleGroup count on the same offsets. The label ids
    // are listed singly and need no such order.
    auto* edit = Add(d, ids::kTitleText1 + i, new QLineEdit(&d));
    g->addWidget(Add(d, labels[i], Label(d, texts[i], edit)), i, 0);
    g->addWidget(edit, i, 1);
  }
  g->addWidget(Add(d, ids::kDateCheck, new QCheckBox(QStringLiteral("&Date of the export"), &d)), 4, 0, 1, 2);
  g->addWidget(Add(d, ids::kFileNameCheck, new QCheckBox(QStringLiteral("Presentation's file &name"), &d)), 5, 0, 1, 2);
  layout->addWidget(group);
  layout->addStretch(1);
}

/// Template 17199: the format radios 55101-55103, the size radios 55105-55108 with the custom edits
/// 55120 and 55121, the index edits 55147-55149.
void BuildImagePageTemplate(framework::ui::CXHelpDialog& d) {
  d.setWindowTitle(QStringLiteral("Pictures"));
  auto* layout = new QVBoxLayout(&d);
  auto* format = new QGroupBox(QStringLiteral("Picture format"), &d);
  auto* f = new QHBoxLayout(format);
  std::vector<QRadioButton*> formats{Radio(d, ids::kFormatGif, QStringLiteral("&GIF")),
                                     Radio(d, ids::kFormatJpg, QStringLiteral("&JPG")),
                                     Radio(d, ids::kFormatPng, QStringLiteral("&PNG"))};
  MakeRadioGroup(formats);
  for (QRadioButton* b : formats) f->addWidget(b);
  f->addStretch(1);
  layout->addWidget(format);
  auto* size = new QGroupBox(QStringLiteral("Picture size"), &d);
  auto* s = new QGridLayout(size);
  // The order here is the order of the ids from kSize640 to kSizeCustom, which OnSetActive walks
  // through by adding to kSize640. A new size has to keep ids, radios and presets in step.
  std::vector<QRadioButton*> sizes{Radio(d, ids::kSize640, QStringLiteral("&640 x 480")),
                                   Radio(d, ids::kSize800, QStringLiteral("&800 x 600")),
                                   Radio(d, ids::kSize1024, QStringLiteral("&1024 x 764")),
                                   Radio(d, ids::kSizeCustom, QStringLiteral("&Custom:"))};
  MakeRadioGroup(sizes);
  for (int i = 0; i < 4; ++i) s->addWidget(sizes[static_cast<std::size_t>(i)], i, 0);
  auto* custom = new QHBoxLayout();
  custom->addWidget(Add(d, ids::kWidthEdit, new QLineEdit(&d)));
  custom->addWidget(new QLabel(QStringLiteral("x"), &d));
  custom->addWidget(Add(d, ids::kHeightEdit, new QLineEdit(&d)));
  custom->addWidget(new QLabel(QStringLiteral("pixels"), &d));
  // Row 3 is the row of the Custom radio, so the two edits stand beside it.
  s->addLayout(custom, 3, 1);
  layout->addWidget(size);
  auto* index = new QGroupBox(QStringLiteral("Index of slides on the start page"), &d);
  auto* x = new QGridLayout(index);
  const int numbers[3] = {ids::kThumbWidth, ids::kThumbHeight, ids::kColumns};
  const QString names[3] = {QStringLiteral("Thumbnail &width:"), QStringLiteral("Thumbnail &height:"),
                            QStringLiteral("C&olumns:")};
  for (int i = 0; i < 3; ++i) {
    auto* edit = Add(d, numbers[i], new QLineEdit(&d));
    x->addWidget(Label(d, names[i], edit), i, 0);
    x->addWidget(edit, i, 1);
  }
  layout->addWidget(index);
  layout->addStretch(1);
}

// Runs the handler on the user's clicks; Qt does not send clicked for setChecked. An id without a
// button is passed over. The page is the connection's context, so the handler cannot run after the
// page is gone.
void OnClicked(framework::ui::CXHelpDialog& d, int id, std::function<void()> handler) {
  if (auto* b = qobject_cast<QAbstractButton*>(d.GetDlgItem(id)))
    QObject::connect(b, &QAbstractButton::clicked, &d, std::move(handler));
}

}  // namespace

// Reads a leading decimal number and refuses nothing: blanks are skipped, one sign is taken, and
// reading stops at the first character that is not a digit. " -12px" gives -12, while an empty
// text, "abc" and "+-5" give 0. Numbers too large for 32 bits end at the nearest limit, so
// "99999999999" gives 2147483647.
std::int32_t ReadDecimal(const std::u16string& text) {
  std::size_t i = 0;
  auto blank = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
  while (i < text.size() && blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  std::int64_t value = 0;
  // One more than INT32_MAX, which is the magnitude of INT32_MIN; a negative number may use it in
  // full, a positive one is cut by one at the end.
  constexpr std::int64_t kLimit = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // Clamping after each digit keeps the next step, value * 10 + 9, far inside 64 bits however
    // many digits follow.
    if (value > kLimit) value = kLimit;
  }
  if (negative) return static_cast<std::int32_t>(-value);  // down to INT32_MIN
  // "2147483648" reaches kLimit and becomes 2147483647, whereas "-2147483648" has already returned
  // its exact value above.
  return static_cast<std::int32_t>(value >= kLimit ? kLimit - 1 : value);
}

// Bypasses CPMinuteEdit when the edit is empty on purpose, but still runs QLineEdit's own focus
// handling. An edit that is empty although showsNothing answers false, or has not been set, takes
// the normal path.
void CIntervalEdit::focusOutEvent(QFocusEvent* event) {
  if (text().isEmpty() && showsNothing && showsNothing()) {
    QLineEdit::focusOutEvent(event);  // nothing shown: the time stays
    return;
  }
  CPMinuteEdit::focusOutEvent(event);
}

// ---- type page ------------------------------------------------------------------------------------

CTypePage::CTypePage() : CXHelpPropertyPage(ids::kTypePageTemplate, 0), m_pIntervalEdit(new CIntervalEdit()) {
  // The edit is already created in the initializer list, since the builder places it. The caption
  // is taken from the window title the builder sets, so it has to follow.
  BuildTypePageTemplate(*this, m_pIntervalEdit);
  SetCaption(windowTitle());
  OnClicked(*this, ids::kListChoiceOff, [this] { OnListChoiceOff(); });
  OnClicked(*this, ids::kListChoiceOn, [this] { OnListChoiceOn(); });
  OnClicked(*this, ids::kIntervalCheck, [this] { OnIntervalCheck(); });
  // Asks the check box itself rather than m_bInterval, which lags behind a click until the next
  // UpdateData(true).
  m_pIntervalEdit->showsNothing = [this] { return IsDlgButtonChecked(ids::kIntervalCheck) == 0; };
  if (auto* arrows = dynamic_cast<CUpDownArrows*>(GetDlgItem(ids::kIntervalSpin)))
    arrows->onDeltaPos = [this](int delta) { OnIntervalSpin(delta); };
}

CTypePage::~CTypePage() = default;  // the time edit is the page's child

// Carries the three check boxes and the list in both directions. The structure radios are not part
// of it: m_bListChoice is set by their click handlers and shown by OnSetActive.
void CTypePage::DoDataExchange(framework::ui::CDataExchange* pDX) {
  framework::ui::DDX_Check(pDX, ids::kIntervalCheck, m_bInterval);
  framework::ui::DDX_Check(pDX, ids::kLoopCheck, m_bIntervalOption);
  framework::ui::DDX_Check(pDX, ids::kSlideTextCheck, m_bTypeOption);
  auto* list = qobject_cast<QComboBox*>(pDX->PrepareCtrl(ids::kTypeList));
  if (list) {
    // A choice outside the list is shown as no selection, and with no selection nothing is pulled
    // back. With four entries a stored 7 thus shows as -1, stays 7 in the member and is stored as
    // 7 again.
    if (!pDX->m_bSaveAndValidate)
      list->setCurrentIndex(m_nListChoice >= 0 && m_nListChoice < list->count() ? m_nListChoice : -1);
    else if (list->currentIndex() >= 0)  // a stored choice the list does not hold stays as it is
      m_nListChoice = list->currentIndex();
  }
  // No value moves here; the time passes between the edit and the settings in ExchangeSettings.
  pDX->PrepareCtrl(ids::kIntervalEdit);
}

bool CTypePage::OnInitDialog() {
  CXHelpPropertyPage::OnInitDialog();
  QWidget* list = GetDlgItem(ids::kTypeList);
  // The names come from four consecutive string ids. The list index is what gets stored as
  // typeChoice, so the order of the entries is part of the meaning of stored settings. The list
  // must be filled before UpdateData(false), or no choice would be in range.
  for (std::uint32_t i = 0; i < 4; ++i) framework::ui::lists::AddString(list, base::LoadStringOrEmpty(strings::kTypeNames + i));
  return true;
}

// Besides the members, this moves the interval straight between the settings and the edit. The
// seconds are stored even when the interval box is off, so the time is still there when it is
// turned on again.
void CTypePage::ExchangeSettings(bool load) {
  HtmlExportSettings* s = Current(*this);
  if (!s) return;
  if (load) {
    m_bInterval = Bit(s->flags, html_flags::kAutoAdvance);
    m_bIntervalOption = Bit(s->flags, html_flags::kLoop);
    m_bTypeOption = Bit(s->flags, html_flags::kSlideText);
    m_bListChoice = Bit(s->flags, html_flags::kTypeChoice);
    m_nListChoice = static_cast<int>(s->typeChoice);
    m_pIntervalEdit->SetTotalSeconds(s->intervalSeconds);
  } else {
    SetBit(s->flags, html_flags::kAutoAdvance, m_bInterval);
    SetBit(s->flags, html_flags::kLoop, m_bIntervalOption);
    SetBit(s->flags, html_flags::kSlideText, m_bTypeOption);
    SetBit(s->flags, html_flags::kTypeChoice, m_bListChoice);
    s->typeChoice = static_cast<std::uint32_t>(m_nListChoice);
    s->intervalSeconds = m_pIntervalEdit->GetTotalSeconds();
  }
}

void CTypePage::EnableList(bool on) {
  EnableDlgItem(ids::kTypeListLabel, on);
  EnableDlgItem(ids::kTypeList, on);
}

// The radios, the list's enabled state and the time text lie outside DoDataExchange, so they are
// set by hand after UpdateData. The time text depends on m_bInterval, which ExchangeSettings has
// just loaded.
bool CTypePage::OnSetActive() {
  ExchangeSettings(true);
  UpdateData(false);
  CheckRadioButton(ids::kListChoiceOff, ids::kListChoiceOn, m_bListChoice == 1 ? ids::kListChoiceOn : ids::kListChoiceOff);
  EnableList(m_bListChoice == 1);
  m_pIntervalEdit->UpdateText(m_bInterval != 0);
  return CXHelpPropertyPage::OnSetActive();
}

bool CTypePage::OnKillActive() {
  // Must come first: the test below needs the current state of the interval box, and
  // ExchangeSettings stores the members pulled here.
  UpdateData(true);
  // A time typed but not yet left counts as it is shown.
  if (m_bInterval && !m_pIntervalEdit->text().isEmpty()) m_pIntervalEdit->ReformatText();
  ExchangeSettings(false);
  return CXHelpPropertyPage::OnKillActive();
}

// Sets the member directly because no UpdateData call reads the radios. m_nListChoice is left
// alone, so going back to the list finds the earlier choice.
void CTypePage::OnListChoiceOff() {
  EnableList(false);
  m_bListChoice = 0;
}

void CTypePage::OnListChoiceOn() {
  EnableList(true);
  m_bListChoice = 1;
}

void CTypePage::OnIntervalCheck() {
  // Pulls the box's state after the click, which then decides whether the edit shows its time.
  UpdateData(true);
  m_pIntervalEdit->UpdateText(m_bInterval != 0);
}

// A step on the arrows also turns the interval on. With the box off, a delta of -1 raises the time
// the edit still holds, shows it and checks the box. Negative deltas count up; zero and positive
// ones count down.
int CTypePage::OnIntervalSpin(int delta) {
  // Pulling all controls first is needed because UpdateData(false) at the end writes every
  // exchanged member back, and stale members would undo the user's other changes.
  UpdateData(true);
  // The text is read again only while it shows the time: an empty edit keeps the time it holds.
  if (m_bInterval) m_pIntervalEdit->ReformatText();
  if (delta >= 0)
    m_pIntervalEdit->Decrement();
  else
    m_pIntervalEdit->Increment();
  m_pIntervalEdit->UpdateText(true);
  m_bInterval = 1;
  UpdateData(false);
  return 0;
}

// ---- title page -----------------------------------------------------------------------------------

CTitlePage::CTitlePage() : CXHelpPropertyPage(ids::kTitlePageTemplate, 0) {
  BuildTitlePageTemplate(*this);
  SetCaption(windowTitle());
  OnClicked(*this, ids::kTitleTextsCheck, [this] { OnTitleTextsCheck(); });
}

// m_strTitleText5 is the line for every slide page; texts 1 to 4 are title, author, e-mail address
// and further information, in the order the builder lays them out. m_bTitleOption stands for the
// slide counter, m_bTitleTextsOption1 for the export date and m_bTitleTextsOption2 for the file
// name.
void CTitlePage::DoDataExchange(framework::ui::CDataExchange* pDX) {
  framework::ui::DDX_Text(pDX, ids::kTitleText5, m_strTitleText5);
  framework::ui::DDX_Text(pDX, ids::kTitleText1, m_strTitleText1);
  framework::ui::DDX_Text(pDX, ids::kTitleText1 + 1, m_strTitleText2);
  framework::ui::DDX_Text(pDX, ids::kTitleText1 + 2, m_strTitleText3);
  framework::ui::DDX_Text(pDX, ids::kTitleText1 + 3, m_strTitleText4);
  framework::ui::DDX_Check(pDX, ids::kTitleTextsCheck, m_bTitleTexts);
  framework::ui::DDX_Check(pDX, ids::kDateCheck, m_bTitleTextsOption1);
  framework::ui::DDX_Check(pDX, ids::kSlideCounterCheck, m_bTitleOption);
  framework::ui::DDX_Check(pDX, ids::kFileNameCheck, m_bTitleTextsOption2);
}

// Covers just what belongs to the title block. The line and the counter for every slide page are
// left out because they apply with or without the block.
void CTitlePage::EnableTitleGroup(bool on) {
  for (int id : {ids::kTitleLabel1, ids::kTitleLabel2, ids::kTitleLabel3, ids::kTitleLabel4, ids::kTitleText1,
                 ids::kTitleText1 + 1, ids::kTitleText1 + 2, ids::kTitleText1 + 3, ids::kDateCheck, ids::kFileNameCheck})
    EnableDlgItem(id, on);
}

// All texts and flags are stored whatever the state of the title block box, so switching the block
// off does not lose what was typed into it.
void CTitlePage::ExchangeSettings(bool load) {
  HtmlExportSettings* s = Current(*this);
  if (!s) return;
  if (load) {
    m_strTitleText5 = Text(s->titleText5);
    m_strTitleText1 = Text(s->titleText1);
    m_strTitleText2 = Text(s->titleText2);
    m_strTitleText3 = Text(s->titleText3);
    m_strTitleText4 = Text(s->titleText4);
    m_bTitleTexts = Bit(s->flags, html_flags::kTitlePage);
    m_bTitleTextsOption1 = Bit(s->flags, html_flags::kExportDate);
    m_bTitleOption = Bit(s->flags, html_flags::kSlideCounter);
    m_bTitleTextsOption2 = Bit(s->flags, html_flags::kFileName);
  } else {
    s->titleText5 = m_strTitleText5;
    s->titleText1 = m_strTitleText1;
    s->titleText2 = m_strTitleText2;
    s->titleText3 = m_strTitleText3;
    s->titleText4 = m_strTitleText4;
    SetBit(s->flags, html_flags::kTitlePage, m_bTitleTexts);
    SetBit(s->flags, html_flags::kExportDate, m_bTitleTextsOption1);
    SetBit(s->flags, html_flags::kSlideCounter, m_bTitleOption);
    SetBit(s->flags, html_flags::kFileName, m_bTitleTextsOption2);
  }
}

bool CTitlePage::OnSetActive() {
  ExchangeSettings(true);
  UpdateData(false);
  // Follows the loaded flag, since no click handler has run at this point to set the group's
  // state.
  EnableTitleGroup(m_bTitleTexts != 0);
  return CXHelpPropertyPage::OnSetActive();
}

bool CTitlePage::OnKillActive() {
  UpdateData(true);
  ExchangeSettings(false);
  return CXHelpPropertyPage::OnKillActive();
}

void CTitlePage::OnTitleTextsCheck() {
  // Brings m_bTitleTexts up to the state after the click before the group follows it.
  UpdateData(true);
  EnableTitleGroup(m_bTitleTexts != 0);
}

// ---- image page -----------------------------------------------------------------------------------

CImagePage::CImagePage() : CXHelpPropertyPage(ids::kImagePageTemplate, 0) {
  BuildImagePageTemplate(*this);
  SetCaption(windowTitle());
  // The numbers 0, 1 and 2 are the stored imageFormat values and also the offsets from kFormatGif
  // that OnSetActive uses to check the radio.
  OnClicked(*this, ids::kFormatGif, [this] { OnFormat(0); });
  OnClicked(*this, ids::kFormatJpg, [this] { OnFormat(1); });
  OnClicked(*this, ids::kFormatPng, [this] { OnFormat(2); });
  OnClicked(*this, ids::kSize640, [this] { OnSizePreset(640, 480); });
  OnClicked(*this, ids::kSize800, [this] { OnSizePreset(800, 600); });
  OnClicked(*this, ids::kSize1024, [this] { OnSizePreset(1024, 764); });
  OnClicked(*this, ids::kSizeCustom, [this] { OnSizeCustom(); });
  // Qt sends textChanged for texts set by code as well as for typing, so the writes in
  // EnableCustomSize also come back through OnChangeWidth and OnChangeHeight.
  if (auto* e = qobject_cast<QLineEdit*>(GetDlgItem(ids::kWidthEdit)))
    QObject::connect(e, &QLineEdit::textChanged, this, [this] { OnChangeWidth(); });
  if (auto* e = qobject_cast<QLineEdit*>(GetDlgItem(ids::kHeightEdit)))
    QObject::connect(e, &QLineEdit::textChanged, this, [this] { OnChangeHeight(); });
}

// Carries only the index numbers. Picture width and height are missing here because their members
// already follow each change of the edits.
void CImagePage::DoDataExchange(framework::ui::CDataExchange* pDX) {
  framework::ui::DDX_Text(pDX, ids::kThumbWidth, m_nExtraWidth);
  framework::ui::DDX_Text(pDX, ids::kThumbHeight, m_nExtraHeight);
  framework::ui::DDX_Text(pDX, ids::kColumns, m_nExtraValue);
}

bool CImagePage::OnInitDialog() {
  CXHelpPropertyPage::OnInitDialog();
  return true;
}

// The casts between signed and unsigned keep the 32-bit pattern, so a format this page does not
// know is stored again as it was loaded.
void CImagePage::ExchangeSettings(bool load) {
  HtmlExportSettings* s = Current(*this);
  if (!s) return;
  if (load) {
    m_nImageFormat = static_cast<int>(s->imageFormat);
    m_nImageWidth = static_cast<int>(s->imageWidth);
    m_nImageHeight = static_cast<int>(s->imageHeight);
    m_nExtraWidth = s->extraWidth;
    m_nExtraHeight = s->extraHeight;
    m_nExtraValue = s->extraValue;
  } else {
    s->imageFormat = static_cast<std::uint32_t>(m_nImageFormat);
    s->imageWidth = static_cast<std::uint32_t>(m_nImageWidth);
    s->imageHeight = static_cast<std::uint32_t>(m_nImageHeight);
    s->extraWidth = m_nExtraWidth;
    s->extraHeight = m_nExtraHeight;
    s->extraValue = m_nExtraValue;
  }
}

// Writes the current size into both edits in either state, so the disabled edits show the size of
// the chosen preset. The members must hold the wanted size before the call.
void CImagePage::EnableCustomSize(bool on) {
  EnableDlgItem(ids::kWidthEdit, on);
  EnableDlgItem(ids::kHeightEdit, on);
  // Written as "%d"; the edits' change notices read them back to the same values.
  const int width = m_nImageWidth, height = m_nImageHeight;
  // With a width of 800 the edit gets "800", its notice runs OnChangeWidth, and ReadDecimal sets
  // m_nImageWidth to 800 again. The local copies keep the second write independent of what the
  // first one triggers.
  SetDlgItemText(ids::kWidthEdit, QString::number(width).toStdU16String());
  SetDlgItemText(ids::kHeightEdit, QString::number(height).toStdU16String());
}

bool CImagePage::OnSetActive() {
  ExchangeSettings(true);
  UpdateData(false);
  // A format outside 0-2 shows no radio checked and stays as it is.
  for (int i = 0; i < 3; ++i) CheckDlgButton(ids::kFormatGif + i, m_nImageFormat == i);
  EnableCustomSize(false);
  // Custom is the answer unless width and height both match the same preset; a matching width with
  // another height stays custom. The match at index i selects kSize640 + i, so the presets must be
  // in the order of the radio ids.
  int size = ids::kSizeCustom;
  for (int i = 0; i < 3; ++i)
    if (m_nImageWidth == static_cast<int>(html_presets::kWidths[i]) &&
        m_nImageHeight == static_cast<int>(html_presets::kHeights[i]))
      size = ids::kSize640 + i;
  for (int id = ids::kSize640; id <= ids::kSizeCustom; ++id) CheckDlgButton(id, id == size);
  // The edits were disabled above for the preset case and are opened again just for a custom size.
  if (size == ids::kSizeCustom) EnableCustomSize(true);
  return CXHelpPropertyPage::OnSetActive();
}

// The result of UpdateData is itself the answer here; unlike the other two pages, this one does
// not go on to the base class.
bool CImagePage::OnKillActive() {
  // The members pulled before a refused number keep their new values and are stored; the refusal (its
  // message shown once) keeps the page.
  const bool accepted = UpdateData(true);
  ExchangeSettings(false);
  return accepted;
}

void CImagePage::OnFormat(int format) { m_nImageFormat = format; }

// The members are set first because EnableCustomSize copies them into the edits.
void CImagePage::OnSizePreset(int width, int height) {
  m_nImageWidth = width;
  m_nImageHeight = height;
  EnableCustomSize(false);
}

// Starts from the size last in force: after the 800 x 600 preset, the edits open with 800 and 600.
void CImagePage::OnSizeCustom() { EnableCustomSize(true); }

// Runs on each change, so the member follows the typing digit by digit. An emptied edit makes the
// width 0 rather than keeping the old one.
void CImagePage::OnChangeWidth() { m_nImageWidth = ReadDecimal(GetDlgItemText(ids::kWidthEdit)); }

void CImagePage::OnChangeHeight() { m_nImageHeight = ReadDecimal(GetDlgItemText(ids::kHeightEdit)); }

}  // namespace HtmlExportUI
