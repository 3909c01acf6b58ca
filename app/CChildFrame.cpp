/*
 * Runs one document window: docks three panes around the client view and swaps their arrangement
 * when the view mode changes. LoadFrame depends on order: the base builds the frame, then the
 * document and screen size are taken, then InitDockingPanes uses them. The pane manager calls
 * OnDockingPaneNotify when a pane is about to show, and that creates the pane's view on first
 * need. viewMode_ names the layout the live panes belong to, and both saving and switching rely on
 * it. Closing goes through closeEvent, which either drops this window's views or closes the whole
 * document.
 */
#include "app/CChildFrame.h"

#include <QCloseEvent>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/CMainFrame.h"
#include "app/CPApp.h"
#include "document/CPDoc.h"
#include "platform/base/Machine.h"
#include "platform/base/Resources.h"
#include "platform/framework/RuntimeClass.h"

namespace {
using framework::ui::CVLDockingPane;
using framework::ui::CVLDockingPaneLayout;
namespace ids = child_frame_ids;

constexpr char16_t kNormalSection[] = u"NormalView";
constexpr char16_t kMasterSection[] = u"MasterView";
constexpr char16_t kSorterSection[] = u"SortView";

QImage BitmapResource(std::uint32_t id) {
  const auto image = base::FindImage(base::ImageKind::Bitmap, id);
  QImage decoded;
  if (image)
    decoded.loadFromData(reinterpret_cast<const uchar*>(image->bytes.data()), static_cast<int>(image->bytes.size()));
  return decoded;
}

// A COLORREF keeps red in its lowest byte: 0xEDD9CA gives red 202, green 217 and blue 237.
QColor FromColorRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
}  // namespace

CChildFrame::CChildFrame() { setObjectName(QStringLiteral("ChildFrame")); }

CChildFrame::~CChildFrame() {
  // The window goes: the arrangements are kept while the panes still exist.
  SavePaneLayouts();
  // The callback holds this frame's pointer, and paneManager_ is destroyed only after this body
  // ends. Clearing it keeps the panes' teardown from calling into a half-destroyed frame.
  paneManager_.notify = nullptr;
}

bool CChildFrame::LoadFrame(framework::ui::CCreateContext& context) {
  setAttribute(Qt::WA_NoSystemBackground, false);
  if (!CVLChildFrame::LoadFrame(context)) return false;
  // A document of another type leaves this null; the panes then get no views and closeEvent
  // accepts without asking.
  document_ = dynamic_cast<CPDoc*>(context.document);
  // Must be known before InitDockingPanes, which picks the pane width from it. A height of 600
  // counts as small, 601 does not.
  smallScreen_ = base::Machine().ScreenSize().cy <= ids::kSmallScreenHeight;
  InitDockingPanes();
  if (auto* main = framework::ui::CVLApp::Get() ? framework::ui::CVLApp::Get()->GetMainFrame() : nullptr;
      main && main->MdiArea()) {
    // The signal reports activations in the whole MDI area, with null when no window is active.
    // Comparing with active_ lets only changes through: when two other windows trade places, this
    // frame stays inactive and nothing is called.
    QObject::connect(main->MdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
      const bool active = w && w->widget() == this;
      if (active != active_) OnMDIActivate(active);
    });
  }
  return true;
}

bool CChildFrame::OnCreateClient(framework::ui::CCreateContext& context) {
  framework::ui::CVLView* view = CreateView(context, this);
  if (!view) return false;
  setCentralWidget(view);
  // The tabbed view has made its selected tab's view the active one; a plain view is its own.
  if (!GetActiveView()) SetActiveView(view);
  return true;
}

void CChildFrame::ActivateFrame(int) {
  // The first activation follows the document's loading: pane views that came into view while the
  // window was being put up get their initial update now, with the document's contents, as every
  // view of a new frame does.
  if (!initialUpdateDone_) {
    // Set before the loop, so an activation that arrives during these updates does not start them
    // again.
    initialUpdateDone_ = true;
    for (framework::ui::CVLView* v : {sorterView_, outlineView_, notesView_})
      if (v) v->OnInitialUpdate();
  }
  CVLChildFrame::ActivateFrame(3 /* shown maximised */);
}

void CChildFrame::InitDockingPanes() {
  paneManager_.InstallDockingPanes(this);
  paneManager_.notify = [this](int code, CVLDockingPane* pane) { return OnDockingPaneNotify(code, pane); };
  const int w = smallScreen_ ? ids::kSmallPaneWidth : ids::kPaneWidth;
  using framework::ui::pane_direction::kBottom;
  using framework::ui::pane_direction::kLeft;
  CVLDockingPane* notes = paneManager_.CreatePane(ids::kPaneNotes, QRect(0, 0, 200, ids::kPaneHeight), kBottom);
  CVLDockingPane* sorter = paneManager_.CreatePane(ids::kPaneSorter, QRect(0, 0, w, ids::kPaneHeight), kLeft);
  CVLDockingPane* outline = paneManager_.CreatePane(ids::kPaneOutline, QRect(0, 0, w, ids::kPaneHeight), kLeft);
  for (CVLDockingPane* p : {notes, sorter, outline})
    if (p) p->setWindowTitle(QString::fromStdU16String(base::LoadStringOrEmpty(p->GetID())));
  paneManager_.AttachPane(outline, sorter);
  if (sorter) sorter->raise();  // the thumbnails are the front tab of the left area
  // Building default layouts can close the live panes, so the current mode's layout is applied
  // afterwards. In the other order a first run could end with every pane closed.
  LoadPaneLayouts();
  SetPaneLayout(viewMode_);
  paneManager_.SetShowContentsWhileDragging(true);
  paneManager_.SetKeyboardNavigation(15);
  const QColor mask = FromColorRef(ids::kIconMask);
  paneManager_.SetIcon(ids::kPaneOutline, BitmapResource(ids::kPaneOutline), mask);
  paneManager_.SetIcon(ids::kPaneSorter, BitmapResource(ids::kPaneSorter), mask);
  paneManager_.SetIcon(ids::kPaneNotes, BitmapResource(ids::kNotesIcon), mask);
}

std::u16string CChildFrame::SectionPrefix() {
  CPApp* app = CPApp::Get();
  if (!app) return {};
  return app->GetActiveLanguageText() + u"_";
}

// The default for the normal mode is the arrangement live on entry, so this has to run before
// anything closes a pane, and the normal layout has to come first.
void CChildFrame::LoadPaneLayouts() {
  const std::u16string prefix = SectionPrefix();
  normalLayout_ = std::make_unique<CVLDockingPaneLayout>(&paneManager_);
  normalLayout_->Capture();
  {
    // Loaded into a separate object, so a failed load cannot disturb the arrangement captured
    // above.
    CVLDockingPaneLayout saved(&paneManager_);
    if (saved.Load(prefix + kNormalSection)) {
      normalLayout_->Copy(saved);
    } else if (smallScreen_) {
      // A small screen starts without the notes pane.
      paneManager_.ClosePane(ids::kPaneNotes);
      // Captured again because the first capture still has the notes pane open. A stored
      // arrangement wins over this default.
      normalLayout_->Capture();
    }
  }
  masterLayout_ = std::make_unique<CVLDockingPaneLayout>(&paneManager_);
  if (!masterLayout_->Load(prefix + kMasterSection)) {
    paneManager_.CloseAllPanes();
    masterLayout_->Capture();
  }
  sorterLayout_ = std::make_unique<CVLDockingPaneLayout>(&paneManager_);
  if (!sorterLayout_->Load(prefix + kSorterSection)) {
    paneManager_.CloseAllPanes();
    sorterLayout_->Capture();
  }
}

void CChildFrame::SavePaneLayouts() {
  if (!paneManager_.HasWindow() || !normalLayout_) return;
  const std::u16string prefix = SectionPrefix();
  // Brings the current mode's layout up to date; without it, pane changes made since the last mode
  // switch would not be stored.
  SavePaneLayout();
  if (normalLayout_) normalLayout_->Save(prefix + kNormalSection);
  if (sorterLayout_) sorterLayout_->Save(prefix + kSorterSection);
  if (masterLayout_) masterLayout_->Save(prefix + kMasterSection);
}

// Returns the address of the owning pointer, or null for an unknown mode. Callers test both, since
// the layouts are empty until LoadPaneLayouts runs.
std::unique_ptr<CVLDockingPaneLayout>* CChildFrame::LayoutOf(std::uint32_t mode) {
  switch (mode) {
    case view_mode::kNormal: return &normalLayout_;
    case view_mode::kMaster: return &masterLayout_;
    case view_mode::kSorter: return &sorterLayout_;
    default: return nullptr;
  }
}

void CChildFrame::SavePaneLayout() {
  if (auto* layout = LayoutOf(viewMode_); layout && *layout) (*layout)->Capture();
}

void CChildFrame::SetPaneLayout(std::uint32_t mode) {
  if (auto* layout = LayoutOf(mode); layout && *layout) (*layout)->Apply();
}

void CChildFrame::SetViewMode(std::uint32_t mode) {
  if (!paneManager_.HasWindow() || !normalLayout_) return;
  // SavePaneLayout files the live panes under viewMode_, so that field must still hold the old
  // mode here. Going from normal to sorter, normalLayout_ captures the panes, sorterLayout_ is
  // applied, then the mode changes. Setting it first would overwrite the sorter layout.
  SavePaneLayout();
  SetPaneLayout(mode);
  viewMode_ = mode;
}

CVLDockingPane* CChildFrame::GetFocusedPane() const {
  return paneManager_.HasWindow() ? paneManager_.GetFocusedPane() : nullptr;
}

framework::CCmdTarget* CChildFrame::GetFocusedPaneView() {
  CVLDockingPane* pane = GetFocusedPane();
  return pane ? dynamic_cast<framework::CCmdTarget*>(pane->GetChild()) : nullptr;
}

CPTabbedView* CChildFrame::GetTabbedView() const { return CPTabbedView::FromView(GetActiveView()); }

void CChildFrame::OnSetPreviewMode(bool preview) { paneManager_.OnSetPreviewMode(preview); }

// Returns 0 for notifications it does not deal with and 1 for a pane about to show, even when no
// view could be made.
int CChildFrame::OnDockingPaneNotify(int code, CVLDockingPane* pane) {
  if (!document_ || code != framework::ui::kPaneAboutToShow || !pane) return 0;
  if (pane->GetChild()) return 1;
  framework::ui::CVLView** slot = nullptr;
  const char* viewClass = nullptr;
  std::uint32_t windowId = 0;
  switch (pane->GetID()) {
    case ids::kPaneSorter: slot = &sorterView_, viewClass = "CPSlideSorterView", windowId = ids::kSorterViewId; break;
    case ids::kPaneOutline: slot = &outlineView_, viewClass = "CPOutlineView", windowId = ids::kOutlineViewId; break;
    case ids::kPaneNotes: slot = &notesView_, viewClass = "CPNotesView", windowId = ids::kNotesViewId; break;
    default: return 1;
  }
  // The slot remembers the view beyond its attachment, so a pane that has lost its child gets the
  // same view back.
  if (!*slot) {
    const framework::RuntimeClass* cls = framework::FindRuntimeClass(viewClass);
    framework::CCmdTarget* made = cls ? cls->CreateObject() : nullptr;
    auto* view = dynamic_cast<framework::ui::CVLView*>(made);
    if (!view) {
      delete made;
      return 1;  // no such view here: the pane stays empty
    }
    framework::ui::CCreateContext context{viewClass, document_, nullptr, this};
    view->setProperty("vlWindowId", static_cast<uint>(windowId));
    // The slot is still null here, so a failed creation is tried again the next time the pane is
    // shown.
    if (!view->Create(context, this)) {
      delete view;
      return 1;
    }
    *slot = view;
    if (auto* fit = dynamic_cast<IPFitToPaneView*>(view)) fit->SetFitToPane(true);
    view->OnInitialUpdate();
  }
  pane->Attach(*slot);
  return 1;
}

void CChildFrame::OnMDIActivate(bool active) {
  active_ = active;
  auto* main = dynamic_cast<CMainFrame*>(framework::ui::CVLApp::Get() ? framework::ui::CVLApp::Get()->GetMainFrame()
                                                                        : nullptr);
  if (!main) return;
  if (active) {
    main->SetSlidePaneDocument(document_);
    main->SetSpellPaneDocument(document_);
  } else {
    // Another window may have put its own document into the pane before this one hears of its
    // deactivation. Clearing only while the pane still holds this document keeps that newer
    // choice.
    if (main->SlidePaneDocument() == document_) main->SetSlidePaneDocument(nullptr);
    if (main->SpellPaneDocument() == document_) main->SetSpellPaneDocument(nullptr);
  }
}

std::uint32_t CChildFrame::PaneOfCommand(std::uint32_t id) {
  switch (id) {
    case ids::ID_PREZ_VIEW_PANE_SORTER: return ids::kPaneSorter;
    case ids::ID_PREZ_VIEW_PANE_OUTLINE: return ids::kPaneOutline;
    case ids::ID_PREZ_VIEW_PANE_NOTES: return ids::kPaneNotes;
    default: return 0;
  }
}

void CChildFrame::OnTogglePane(std::uint32_t id) {
  CVLDockingPane* pane = paneManager_.FindPane(PaneOfCommand(id));
  if (!pane) return;
  if (pane->IsShown())
    paneManager_.ClosePane(pane->GetID());
  else
    paneManager_.ShowPane(pane->GetID(), true);
}

void CChildFrame::OnUpdateTogglePane(framework::CCmdUI* ui) {
  CVLDockingPane* pane = paneManager_.FindPane(PaneOfCommand(ui->Id()));
  ui->SetCheck(pane && pane->IsShown() ? 1 : 0);
}

void CChildFrame::OnViewNormal() {
  if (CPTabbedView* t = GetTabbedView()) t->ViewNormal();
}

void CChildFrame::OnViewSlideMaster() {
  if (CPTabbedView* t = GetTabbedView()) t->ViewSlideMaster();
}

void CChildFrame::OnViewSlideSorter() {
  if (CPTabbedView* t = GetTabbedView()) t->ViewSlideSorter();
}

// Reads the mode from the tabbed view, not from viewMode_. Any id other than the first two counts
// as the sorter, so a further command mapped here needs its own case.
void CChildFrame::OnUpdateViewMode(framework::CCmdUI* ui) {
  CPTabbedView* t = GetTabbedView();
  if (!t) return;
  using namespace tabbed_view_ids;
  const std::uint32_t mode = ui->Id() == ID_PREZ_VIEW_NORMAL        ? view_mode::kNormal
                             : ui->Id() == ID_PREZ_VIEW_SLIDEMASTER ? view_mode::kMaster
                                                                    : view_mode::kSorter;
  ui->SetCheck(t->GetViewMode() == mode ? 1 : 0);
}

const framework::MessageMap* CChildFrame::GetMessageMap() const {
  using namespace tabbed_view_ids;
  // Built on the first call and shared by all frames, so it can hold nothing specific to one
  // window. The pane entries cover 40256 to 40258 as a range, so new pane commands outside it need
  // their own entries.
  static const framework::MessageMap map(
      CVLChildFrame::GetMessageMap(),
      {
          framework::CommandRange<&CChildFrame::OnTogglePane>(ids::ID_PREZ_VIEW_PANE_SORTER, ids::ID_PREZ_VIEW_PANE_NOTES),
          framework::UpdateRange<&CChildFrame::OnUpdateTogglePane>(ids::ID_PREZ_VIEW_PANE_SORTER,
                                                                   ids::ID_PREZ_VIEW_PANE_NOTES),
          framework::Command<&CChildFrame::OnViewNormal>(ID_PREZ_VIEW_NORMAL),
          framework::Command<&CChildFrame::OnViewSlideMaster>(ID_PREZ_VIEW_SLIDEMASTER),
          framework::Command<&CChildFrame::OnViewSlideSorter>(ID_PREZ_VIEW_SLIDESORTER),
          framework::Update<&CChildFrame::OnUpdateViewMode>(ID_PREZ_VIEW_NORMAL),
          framework::Update<&CChildFrame::OnUpdateViewMode>(ID_PREZ_VIEW_SLIDEMASTER),
          framework::Update<&CChildFrame::OnUpdateViewMode>(ID_PREZ_VIEW_SLIDESORTER),
          framework::Update<&CChildFrame::OnUpdateAlwaysEnabled>(ids::ID_WINDOW_SWITCH),
          framework::Update<&CChildFrame::OnUpdateAlwaysEnabled>(ids::ID_WINDOW_CLOSEALL),
      });
  return &map;
}

void CChildFrame::closeEvent(QCloseEvent* event) {
  if (documentClosing_ || !document_) {
    event->accept();
    return;
  }
  // The last window of its document asks it to save its changes, then closes it.
  bool elsewhere = false;
  for (framework::IVLDocView* v : document_->Views()) {
    auto* view = dynamic_cast<framework::ui::CVLView*>(v);
    if (view && view->GetParentFrame() != this) elsewhere = true;
  }
  if (elsewhere) {
    // Walks a copy, because RemoveView may change the list being read.
    for (framework::IVLDocView* v : std::vector<framework::IVLDocView*>(document_->Views())) {
      auto* view = dynamic_cast<framework::ui::CVLView*>(v);
      if (view && view->GetParentFrame() == this) document_->RemoveView(v);
    }
    event->accept();
    return;
  }
  if (!document_->SaveModified()) {
    event->ignore();
    return;
  }
  // Set before OnCloseDocument: closing the document can close this window again, and the test at
  // the top then accepts without a second question.
  documentClosing_ = true;
  event->accept();
  document_->OnCloseDocument();
}

void RegisterDocumentWindowClasses() {
  framework::RegisterClassOf<CChildFrame>("CChildFrame");
  RegisterTabbedViewClass();
}
