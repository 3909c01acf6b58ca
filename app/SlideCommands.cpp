/*
 * Turns command messages into changes on the selected slides and runs the dialogs some of them
 * need. The message map routes ids to handlers, which reach the document and its slides through
 * m_pOwner and do nothing when what they need is null. The file dialog and the colour scheme sheet
 * are called through replaceable functions kept in function-local statics. Saving a picture runs
 * the file dialog, then the size dialog, then the image manager, and the accepted size is
 * remembered for the next time. A colour scheme change opens an undo step before the first slide
 * or master is touched, commits it after the last and then notifies the document's observers.
 */
#include "app/SlideCommands.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>
#include <vector>

#include "app/CPShowPropsHook.h"
#include "app/SlideLayoutChoices.h"
#include "document/CPDoc.h"
#include "document/CPSelection.h"
#include "document/CPSlide.h"
#include "document/IPDocObserver.h"
#include "objects/CPSaveToImageManager.h"
#include "platform/base/Resources.h"
#include "platform/imaging/Imaging.h"

using namespace slide_command_ids;
using framework::ui::IDCANCEL;
using framework::ui::IDOK;

namespace slide_commands {
namespace {
// Starts as an empty function, which OnSlideColorScheme tests for before calling. Being a
// function-local static, it is constructed on first use, so a sheet may be installed even during
// static initialisation.
ColorSchemeSheet& Sheet() {
  static ColorSchemeSheet sheet;
  return sheet;
}
SaveDialog& Dialog() {
  static SaveDialog dialog = [](framework::ui::FileDialogRequest& r) { return framework::ui::ShowFileDialog(r, nullptr); };
  return dialog;
}
}  // namespace

// Hands back the function that was installed before, so a caller can put it back later.
ColorSchemeSheet SetColorSchemeSheet(ColorSchemeSheet sheet) { return std::exchange(Sheet(), std::move(sheet)); }
SaveDialog SetSaveDialog(SaveDialog dialog) { return std::exchange(Dialog(), std::move(dialog)); }
}  // namespace slide_commands

// ---- the picture-size dialog ----------------------------------------------------------------------

namespace {
/// Radio buttons without the automatic exclusion: the dialog checks and unchecks them itself.
class PlainRadio final : public QRadioButton {
public:
  // Qt refuses to uncheck the checked button of an auto-exclusive group, so with exclusion on,
  // unchecking through CheckDlgButton(id, 0) would have no effect.
  PlainRadio(const QString& text, QWidget* parent) : QRadioButton(text, parent) { setAutoExclusive(false); }

protected:
  // A click may only check the button. The inherited behaviour toggles, so without this a second
  // click on the checked size would leave no size checked.
  void nextCheckState() override {
    if (!isChecked()) setChecked(true);
  }
};
// The order must match names[] in the constructor, and the group[0] to group[3] connections there
// rely on it as well.
constexpr int kSizeButtons[] = {CPImagePropertiesDlg::kSlideSize, CPImagePropertiesDlg::kSize640,
                                CPImagePropertiesDlg::kSize800, CPImagePropertiesDlg::kSize1024,
                                CPImagePropertiesDlg::kCustom};
}  // namespace

CPImagePropertiesDlg::CPImagePropertiesDlg(QWidget* parent) : CXHelpDialog(kTemplate, parent) {
  setWindowTitle(QStringLiteral("Picture Size"));
  auto* outer = new QHBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("Size of the picture"), this);
  auto* grid = new QGridLayout(box);
  const QString names[] = {QStringLiteral("&Slide size"), QStringLiteral("&640 x 480"), QStringLiteral("&800 x 600"),
                           QStringLiteral("&1024 x 768"), QStringLiteral("&Custom")};
  std::vector<QRadioButton*> group;
  for (int i = 0; i < 5; ++i) {
    auto* b = new PlainRadio(names[i], box);
    SetDlgItem(kSizeButtons[i], b);
    group.push_back(b);
    grid->addWidget(b, i, 0, 1, 4);
  }
  // Exclusion is done on toggled, so it covers checks made by code as well as clicks. Unchecking
  // the others fires toggled again with on == false, which returns at once and ends the chain. The
  // lambda holds its own copy of group because the local vector is gone once the constructor
  // returns.
  for (QRadioButton* b : group) {
    QObject::connect(b, &QAbstractButton::toggled, b, [b, group](bool on) {
      if (!on) return;
      for (QRadioButton* other : group)
        if (other != b) other->setChecked(false);
    });
  }
  // These use clicked, which setChecked does not emit, so checking a button from code never
  // overwrites the numbers. The Custom button has no handler: choosing it keeps the numbers that
  // are shown.
  QObject::connect(group[0], &QRadioButton::clicked, this, [this] { OnSlideSize(); });
  QObject::connect(group[1], &QRadioButton::clicked, this, [this] { OnSize640(); });
  QObject::connect(group[2], &QRadioButton::clicked, this, [this] { OnSize800(); });
  QObject::connect(group[3], &QRadioButton::clicked, this, [this] { OnSize1024(); });
  const QString labels[] = {QStringLiteral("&Width:"), QStringLiteral("&Height:")};
  const int edits[] = {kWidth, kHeight};
  for (int i = 0; i < 2; ++i) {
    auto* label = new QLabel(labels[i], box);
    auto* edit = new QLineEdit(box);
    edit->setFixedWidth(64);
    label->setBuddy(edit);
    SetDlgItem(edits[i], edit);
    // Lets eventFilter see the box gain focus, which switches the choice to Custom.
    edit->installEventFilter(this);
    // Rows 0 to 4 hold the radio buttons, so the width lands in row 5 and the height in row 6.
    grid->addWidget(label, 5 + i, 1);
    grid->addWidget(edit, 5 + i, 2);
    grid->addWidget(new QLabel(QStringLiteral("pixels"), box), 5 + i, 3);
  }
  grid->setColumnMinimumWidth(0, 16);
  outer->addWidget(box, 1);
  auto* buttons = new QVBoxLayout();
  buttons->addWidget(AddPushButton(IDOK, QStringLiteral("OK")));
  buttons->addWidget(AddPushButton(IDCANCEL, QStringLiteral("Cancel")));
  buttons->addStretch(1);
  outer->addLayout(buttons);
  outer->setSizeConstraint(QLayout::SetFixedSize);
}

// Runs in both directions: UpdateData(false) fills the boxes from the members, UpdateData(true)
// reads them back and checks each side against 0 to kMaxSide.
void CPImagePropertiesDlg::DoDataExchange(framework::ui::CDataExchange* pDX) {
  framework::ui::DDX_Text(pDX, kWidth, m_nWidth);
  framework::ui::DDV_MinMaxInt(pDX, m_nWidth, 0, kMaxSide);
  framework::ui::DDX_Text(pDX, kHeight, m_nHeight);
  framework::ui::DDV_MinMaxInt(pDX, m_nHeight, 0, kMaxSide);
}

// A remembered 0 x 0 stands for no size yet and selects the slide size. Otherwise the button is
// found by comparing numbers: 800 x 600 checks kSize800, while 800 x 480 matches no preset and
// checks kCustom. A slide size accepted earlier, say 720 x 540, was stored as plain numbers and so
// also comes back as kCustom.
bool CPImagePropertiesDlg::OnInitDialog() {
  CXHelpDialog::OnInitDialog();
  const std::int32_t w = s_nLastWidth, h = s_nLastHeight;
  int checked = kCustom;
  if (w == 0 && h == 0) {
    checked = kSlideSize;
    m_nWidth = m_nSlideWidth;
    m_nHeight = m_nSlideHeight;
  } else {
    if (w == 640 && h == 480) checked = kSize640;
    else if (w == 800 && h == 600) checked = kSize800;
    else if (w == 1024 && h == 768) checked = kSize1024;
    m_nWidth = w;
    m_nHeight = h;
  }
  for (int id : kSizeButtons) CheckDlgButton(id, id == checked ? 1 : 0);
  // Must follow the assignments above, since it copies the members into the boxes.
  UpdateData(false);
  return true;
}

// Writes the two boxes only and leaves the radio buttons alone.
void CPImagePropertiesDlg::ShowSize() {
  SetDlgItemText(kWidth, QString::number(m_nWidth).toStdU16String());
  SetDlgItemText(kHeight, QString::number(m_nHeight).toStdU16String());
}

void CPImagePropertiesDlg::Preset(std::int32_t width, std::int32_t height) {
  m_nWidth = width;
  m_nHeight = height;
  ShowSize();
}

void CPImagePropertiesDlg::OnSlideSize() { Preset(m_nSlideWidth, m_nSlideHeight); }
void CPImagePropertiesDlg::OnSize640() { Preset(640, 480); }
void CPImagePropertiesDlg::OnSize800() { Preset(800, 600); }
void CPImagePropertiesDlg::OnSize1024() { Preset(1024, 768); }

// The numbers stay as they are, so the user can start from a preset and alter one side.
void CPImagePropertiesDlg::OnEditFocus() {
  for (int id : {kSlideSize, kSize640, kSize800, kSize1024}) CheckDlgButton(id, 0);
  CheckDlgButton(kCustom, 1);
}

// Only observes the event and then passes it on, so the edit box still handles its own focus
// change.
bool CPImagePropertiesDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && (watched == GetDlgItem(kWidth) || watched == GetDlgItem(kHeight)))
    OnEditFocus();
  return CXHelpDialog::eventFilter(watched, event);
}

// When a box fails the exchange, the dialog stays open and the remembered size keeps its old
// value.
void CPImagePropertiesDlg::OnOK() {
  if (!UpdateData(true)) return;
  s_nLastWidth = m_nWidth;
  s_nLastHeight = m_nHeight;
  EndDialog(IDOK);
}

// ---- the slide commands ---------------------------------------------------------------------------

const framework::MessageMap* IMP_commands_selection_slide::GetMessageMap() const {
  using C = IMP_commands_selection_slide;
  using namespace framework;
  // Built once, on the first call, and linked to the base class map for ids not listed here.
  // Saving a picture and the colour scheme have no update entry in this map; their handlers check
  // for themselves whether there is anything to work on.
  static const MessageMap map(IMP_commands_base::GetMessageMap(), {
      Update<&C::OnUpdateSlideLayout>(ID_PREZ_SLIDELAYOUT),
      Notify<&C::OnSlideLayoutChosen>(ID_PREZ_SLIDELAYOUT, kLayoutChosen),
      Update<&C::OnUpdateAlwaysEnabled>(kRibbonCommand),
      Command<&C::OnSlideUp>(ID_PREZ_SLIDEUP),
      Command<&C::OnSlideDown>(ID_PREZ_SLIDEDOWN),
      Update<&C::OnUpdateSlideUpDown>(ID_PREZ_SLIDEUP),
      Update<&C::OnUpdateSlideUpDown>(ID_PREZ_SLIDEDOWN),
      Command<&C::OnSaveSlideToImage>(ID_PREZ_SAVESLIDETOIMAGE),
      Command<&C::OnSlideDelete>(ID_PREZ_SLIDEDELETE),
      Update<&C::OnUpdateSlideDelete>(ID_PREZ_SLIDEDELETE),
      Command<&C::OnFormatBackground>(ID_PREZ_FORMAT_BACKGROUND),
      Update<&C::OnUpdateAlwaysEnabled>(ID_PREZ_FORMAT_BACKGROUND),
      Command<&C::OnSlideColorScheme>(ID_PREZ_FORMAT_SLIDECOLORSCHEME),
  });
  return &map;
}

void IMP_commands_selection_slide::OnUpdateSlideLayout(framework::CCmdUI* ui) {
  ui->Enable(m_pOwner && m_pOwner->GetSlideCount() != 0);
}

// Sets result to 1 only after the layout has been passed on; with no owner or no id it is left
// untouched.
void IMP_commands_selection_slide::OnSlideLayoutChosen(std::int32_t* resourceId, std::int32_t* result) {
  if (!m_pOwner || !resourceId) return;
  m_pOwner->SetSlidesLayout(SlideLayoutChoices::FindByResourceId(*resourceId));
  if (result) *result = 1;
}

void IMP_commands_selection_slide::MoveCurrent(std::int32_t steps) {
  if (CPSlide* slide = m_pOwner ? m_pOwner->GetCurrentSlide() : nullptr) slide->MoveBy(steps);
}

// Looks only at the number of selected slides, not at the position, so both commands stay enabled
// on the first and the last slide.
void IMP_commands_selection_slide::OnUpdateSlideUpDown(framework::CCmdUI* ui) {
  ui->Enable(m_pOwner && m_pOwner->GetSlideCount() > 0);
}

// Shared by the command and its update, so both follow the same rule. A true answer also implies
// that m_pOwner is not null, which OnSlideDelete relies on.
bool IMP_commands_selection_slide::CanDelete() const {
  CPDoc* doc = m_pOwner ? m_pOwner->GetDocument() : nullptr;
  return doc && !doc->MastersCurrent() && !doc->Slides().IsEmpty();
}

void IMP_commands_selection_slide::OnSlideDelete() {
  // Only what the update allows: masters are never deleted through this command.
  if (CanDelete()) m_pOwner->DeleteSlides(1);
}

void IMP_commands_selection_slide::OnUpdateSlideDelete(framework::CCmdUI* ui) { ui->Enable(CanDelete()); }

// The hook lives only for this call: whatever Create returned must be given to Destroy once the
// sheet call is back.
void IMP_commands_selection_slide::OnFormatBackground() {
  if (!m_pOwner) return;
  CPShowSlidePropsHook* hook = CPShowSlidePropsHook::Create(m_pOwner);
  if (!hook) return;
  hook->ShowPropertySheet(nullptr, 0);
  CPShowPropsHook::Destroy(hook);
}

// Cancelling either dialog ends the command before anything is written.
void IMP_commands_selection_slide::OnSaveSlideToImage() {
  CPSlide* slide = m_pOwner ? m_pOwner->GetCurrentSlide() : nullptr;
  if (!slide) return;  // nothing to save
  framework::ui::FileDialogRequest request;
  request.open = false;
  request.filter = QString::fromStdU16String(imaging::FilterString());
  request.filterIndex = 1;
  const QString chosen = slide_commands::Dialog()(request);
  if (chosen.isEmpty()) return;
  // The path stays exactly as chosen: names are case-sensitive here.
  const std::u16string path = chosen.toStdU16String();
  float width = 0, height = 0;
  slide->GetSlideSize(width, height);
  CPImagePropertiesDlg dlg(nullptr);
  // OnInitDialog reads these two, so they must be set before DoModal. The cast drops fractions:
  // 719.5 becomes 719.
  dlg.m_nSlideWidth = static_cast<std::int32_t>(width);
  dlg.m_nSlideHeight = static_cast<std::int32_t>(height);
  if (dlg.DoModal() != IDOK) return;
  CPSaveToImageManager manager(dlg.m_nWidth, dlg.m_nHeight);
  manager.SaveSlideToFile(slide, path);
}

void IMP_commands_selection_slide::OnSlideColorScheme() {
  CPDoc* doc = m_pOwner ? m_pOwner->GetDocument() : nullptr;
  CPSlide* current = m_pOwner ? m_pOwner->GetCurrentSlide() : nullptr;
  const slide_commands::ColorSchemeSheet& sheet = slide_commands::Sheet();
  if (!doc || !current || !sheet) return;
  CPColorSchemes* list = current->GetColorSchemes();
  if (!list) return;
  const CPColorScheme applying = current->GetEffectiveColorScheme();
  // The sheet edits *list in place, so the copy has to be taken before it runs. It is put back
  // only on IDCANCEL; after OK or Apply the edits to the list stay.
  const CPColorSchemes kept = *list;
  CPColorScheme result;
  const int answer = sheet(base::LoadStringOrEmpty(kColorSchemeCaption), *list, applying, result);
  if (answer == IDOK) {
    // The step may be null, in which case the scheme is still applied and only the commit is
    // skipped.
    CPUndoCommandData* step = doc->AddUndoData(m_pOwner, nullptr, selection_undo::kBracket, 1);
    if (doc->MastersCurrent()) {
      // The masters are collected first, so the loop that changes them walks a fixed local list
      // whatever SetColorScheme does to the document.
      std::vector<CPRef<CPSlide>> masters;
      for (std::int32_t i = 0; i < doc->Masters().GetCount(); ++i) masters.push_back(doc->Masters().GetAt(i));
      for (auto& m : masters)
        if (m) m->SetColorScheme(result, false);
    } else {
      // The chosen scheme goes to the current slide's master. The slides themselves receive a
      // default-constructed scheme with true as second argument, not the chosen one.
      if (CPSlide* master = current->GetMaster()) master->SetColorScheme(result, false);
      std::vector<CPRef<CPSlide>> slides;
      for (std::int32_t i = 0; i < doc->Slides().GetCount(); ++i) slides.push_back(doc->Slides().GetAt(i));
      for (auto& s : slides)
        if (s) s->SetColorScheme(CPColorScheme(), true);
    }
    if (step) step->Commit();
    m_pOwner->NotifySchemeColors();
    doc->NotifyObservers(hint::kColorSchemes, 1);
  } else if (answer == framework::ui::ID_APPLY_NOW) {
    // Apply touches only the selected slides and no master, and observers get 0 with the hint
    // where OK sends 1.
    CPUndoCommandData* step = doc->AddUndoData(m_pOwner, nullptr, selection_undo::kBracket, 1);
    std::vector<CPRef<CPSlide>> selected;
    for (std::int32_t i = 0; i < m_pOwner->GetSlideCount(); ++i) selected.push_back(m_pOwner->GetSelectedSlides()->GetAt(i));
    for (auto& s : selected)
      if (s) s->SetColorScheme(result, false);
    m_pOwner->NotifySchemeColors();
    if (step) step->Commit();
    doc->NotifyObservers(hint::kColorSchemes, 0);
  } else if (answer == IDCANCEL) {
    *list = kept;  // schemes added or deleted in the sheet are taken back
  }
}
