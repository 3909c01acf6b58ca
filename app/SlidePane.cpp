#include "app/SlidePane.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/SlideLayoutChoices.h"
#include "document/CPDoc.h"
#include "document/CPGlobalSettings.h"
#include "document/CPNormalSlide.h"
#include "objects/CPSelection.h"
#include "document/CPSlide.h"
#include "objects/CPSpellTextProvider.h"
#include "platform/base/Resources.h"
#include "platform/base/UiServices.h"
#include "platform/framework/ui/Frames.h"
#include "platform/spell/Speller.h"

using namespace slide_pane_ids;

namespace {
QString Str(std::uint32_t id) { return QString::fromStdU16String(base::LoadStringOrEmpty(id)); }
}  // namespace

// ---- the layout picker ------------------------------------------------------------------------------

CPSlideDesignDlg::CPSlideDesignDlg(QWidget* parent) : CXTPResizeDialog(kTemplate, parent) {
  setObjectName(QStringLiteral("SlideDesignDlg"));
  setWindowFlags(Qt::Widget);
  resize(230, 480);
  frame_ = new QLabel(QStringLiteral("Apply slide layout:"), this);
  frame_->setGeometry(8, 6, 214, 18);
  SetDlgItem(kFrame, frame_);
  caption_ = new QLabel(this);
  caption_->setGeometry(8, 26, 214, 18);
  SetDlgItem(kCaption, caption_);
  place_ = new QWidget(this);
  place_->setGeometry(8, 48, 214, 396);
  place_->hide();
  SetDlgItem(kGridPlace, place_);
  check_ = new QCheckBox(QStringLiteral("Show when inserting new slides"), this);
  check_->setGeometry(8, 452, 214, 20);
  SetDlgItem(kShowPane, check_);
  QObject::connect(check_, &QCheckBox::clicked, this,
                   [this](bool on) { GlobalSettings().SetShowSlidePane(on); });
}

CPSlideDesignDlg::~CPSlideDesignDlg() {
  DetachDocument();
  delete m_pGrid;
}

bool CPSlideDesignDlg::OnInitDialog() {
  CXTPResizeDialog::OnInitDialog();
  m_pGrid = new CPSlidesGrid;
  m_pGrid->m_nLastCell = 19;
  m_pGrid->m_nCellWidth = SlideLayoutChoices::kThumbnailWidth;
  m_pGrid->m_nCellHeight = SlideLayoutChoices::kThumbnailHeight;
  m_pGrid->m_nSpacingX = 4;
  m_pGrid->m_nSpacingY = 4;
  m_pGrid->m_nColumns = 3;
  m_pGrid->m_nRows = 7;
  m_pGrid->m_nSelectedCell = 0;
  using namespace framework::ui::window_style;
  m_pGrid->Create(QString(), kChild | kVisible | kBorder | kTabStop, place_->geometry(), this);
  m_pGrid->setObjectName(QStringLiteral("LayoutGrid"));
  m_pGrid->onNotify = [this](std::uint32_t notice, std::int32_t cell) -> std::int32_t {
    return notice == framework::ui::CStaticGrid::kSelChange ? OnLayoutChosen(cell) : 0;
  };
  m_pGrid->installEventFilter(this);
  m_pGrid->Refresh();
  m_pGrid->setFocus();
  caption_->setText(QString::fromStdU16String(SlideLayoutChoices::GetCaption(0)));
  // The grid grows with the dialog; the check box keeps to the bottom and stretches across.
  SetDlgItem(kGridPlace + 1000, m_pGrid);
  SetResize(kGridPlace + 1000, 0, 0, 1, 1);
  SetResize(kShowPane, 0, 1, 1, 1);
  SetResize(kCaption, 0, 0, 1, 0);
  EnableControls(false);
  return true;
}

void CPSlideDesignDlg::resizeEvent(QResizeEvent* event) {
  CXTPResizeDialog::resizeEvent(event);
  if (m_pGrid) m_pGrid->Refresh();
  update();
}

bool CPSlideDesignDlg::eventFilter(QObject* watched, QEvent* event) {
  // The arrow keys stay in the grid (they never move the focus to the other controls).
  if (watched == m_pGrid && event->type() == QEvent::ShortcutOverride) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
      event->accept();
      return true;
    }
  }
  return CXTPResizeDialog::eventFilter(watched, event);
}

namespace {
// A document that was closed is gone: its observer site must not be touched any more.
bool IsOpenDocument(const CPDoc* document) {
  if (!document) return false;
  framework::ui::CVLApp* app = framework::ui::CVLApp::Get();
  if (!app) return false;
  const framework::CVLDoc* base = document;  // the upcast adjusts the address when it must
  for (framework::CVLDoc* d : app->Documents())
    if (d == base) return true;
  return false;
}
}  // namespace

void CPSlideDesignDlg::AttachDocument(CPDoc* document) {
  if (!document) return;
  if (Document() == document) return;
  DetachDocument();
  document->AddObserver(&m_xDocObserver);
  attached_ = document;
  attachedWasOpen_ = IsOpenDocument(document);
  RefreshControls();
}


// A document the application listed when it was attached is alive while it is still listed; one it
// never listed (made by hand) is the caller's to keep.
bool CPSlideDesignDlg::AttachedIsAlive() const {
  if (!attached_) return false;
  return !attachedWasOpen_ || IsOpenDocument(attached_);
}

void CPSlideDesignDlg::DetachDocument() {
  if (AttachedIsAlive())
    if (IPSObserver* site = m_xDocObserver.Site()) site->RemoveObserver(&m_xDocObserver);
  m_xDocObserver.SetSite(nullptr);
  attached_ = nullptr;
  attachedWasOpen_ = false;
}

CPDoc* CPSlideDesignDlg::Document() const {
  if (!AttachedIsAlive()) return nullptr;
  IPSObserver* site = m_xDocObserver.Site();
  return site ? site->GetDocument() : nullptr;
}

void CPSlideDesignDlg::EnableControls(bool on) {
  for (int id : {kFrame, kCaption, kGridPlace, kShowPane})
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(on);
  if (m_pGrid) m_pGrid->setEnabled(on);
}

void CPSlideDesignDlg::RefreshControls() {
  EnableControls(true);
  check_->setChecked(GlobalSettings().GetShowSlidePane());
}

void CPSlideDesignDlg::XSDocObserver::OnDocEvent(void* sender, std::uint32_t hint, std::uintptr_t parameter) {
  if (sender == this) return;
  owner_->OnDocEvent(hint, parameter);
}

void CPSlideDesignDlg::OnDocEvent(std::uint32_t code, std::uintptr_t) {
  switch (code) {
    case hint::kCurrentSlide: {
      CPDoc* doc = Document();
      CPSelection* selection = doc ? doc->GetSelection() : nullptr;
      CPSlide* slide = selection ? selection->GetCurrentSlide() : nullptr;
      if (!selection || !slide || !m_pGrid) return;
      // A layout just chosen is the slide's layout, even before its placeholders are laid out.
      std::int32_t layout = slide->GetLayoutKind();
      if (auto* normal = dynamic_cast<CPNormalSlide*>(slide); normal && normal->PendingLayout() > 0)
        layout = normal->PendingLayout();
      const std::int32_t row = SlideLayoutChoices::FindByLayout(layout);
      m_pGrid->SetSelectedCell(row);
      caption_->setText(QString::fromStdU16String(SlideLayoutChoices::GetCaption(row)));
      m_pGrid->viewport()->update();
      break;
    }
    case hint::kDocumentOpened:
    case hint::kNewDocument: EnableControls(true); break;
    case hint::kDocumentClosing: EnableControls(false); break;
    default: break;
  }
}

std::int32_t CPSlideDesignDlg::OnLayoutChosen(std::int32_t cell) {
  caption_->setText(QString::fromStdU16String(SlideLayoutChoices::GetCaption(cell)));
  CPDoc* doc = Document();
  if (CPSelection* selection = doc ? doc->GetSelection() : nullptr)
    selection->SetSlidesLayout(SlideLayoutChoices::GetLayout(cell));
  return 1;
}

// ---- the slide pane ---------------------------------------------------------------------------------

CPSlidePane::CPSlidePane(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SlidePane"));
  setWindowTitle(Str(kTitle));
  m_pDesignDlg = new CPSlideDesignDlg(this);
  m_pDesignDlg->OnInitDialog();
  m_pDesignDlg->show();
  m_pDesignDlg->move(0, 0);
}

CPSlidePane::~CPSlidePane() = default;

void CPSlidePane::SetDocument(CPDoc* document) {
  if (m_pDesignDlg) m_pDesignDlg->AttachDocument(document);
}

void CPSlidePane::ClearDocument() {
  if (m_pDesignDlg) m_pDesignDlg->DetachDocument();
}

void CPSlidePane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The whole client area: a dialog placed itself where a window of its own would stand when shown.
  if (m_pDesignDlg) m_pDesignDlg->setGeometry(rect());
}

// ---- the spelling pane ------------------------------------------------------------------------------

CPSpellPane::CPSpellPane(CSpeller* speller, QWidget* parent) : CVLSpellPane(speller, parent) {
  setObjectName(QStringLiteral("SpellPane"));
}

void CPSpellPane::onWrongWord(const SpellWrongWord& wrong) {
  CVLSpellPane::onWrongWord(wrong);
  if (auto* provider = Speller() ? dynamic_cast<CPSpellTextProvider*>(Speller()->getTextProvider()) : nullptr)
    provider->ShowCurrentWord();
}

void CPSpellPane::endSpell() {
  CVLSpellPane::endSpell();
  // The speller lets its text provider go before it tells the pane, so the end of a check is told
  // whenever the pane hears it.
  base::DoMessageBox(kEndOfCheck, base::MessageButtons::Ok, base::MessageIcon::Information);
}
