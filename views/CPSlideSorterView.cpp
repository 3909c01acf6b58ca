/*
 * Shows the slides as thumbnails by hosting one list control that fills the view, and forwards
 * size, focus, zoom and select-all to it. Create makes the list; the initial update or a document
 * hint then releases its hold. The list may be missing when its creation failed, so every use
 * checks the pointer and the view then only paints its background. While the list fits its
 * thumbnails to the pane's width, the view reports no zoom and the zoom commands are disabled.
 */
#include "views/CPSlideSorterView.h"

#include <QPainter>

#include <cmath>

#include "document/CPDoc.h"
#include "platform/base/Resources.h"
#include "platform/framework/RuntimeClass.h"
#include "platform/gfx/Color.h"
#include "views/CPTabbedView.h"

CPSlideSorterView::CPSlideSorterView() { setFocusPolicy(Qt::StrongFocus); }

// After a document closing this is the second Destroy on the same list, so that call has to bear
// repetition.
CPSlideSorterView::~CPSlideSorterView() {
  if (list_) list_->Destroy();
  list_.reset();
  UnregisterObserver();
}

bool CPSlideSorterView::Create(framework::ui::CCreateContext& context, QWidget* parent) {
  if (!CPView::Create(context, parent)) return false;
  auto list = std::make_unique<CPListCtrl>();
  // A failed list does not fail the view. list_ is assigned only after success, so a non-null
  // pointer means a created control.
  if (!list->Create(0x50000000, rect(), this, thumbnail_ids::kList, context)) return true;  // stays empty
  list_ = std::move(list);
  list_->Initialize(false);  // the initial update draws the thumbnails in view, the worker the rest
  return true;
}

// The list is shut down before the base handles the closing. The object itself stays until the
// destructor.
void CPSlideSorterView::OnDocumentClosing() {
  if (list_) list_->Destroy();
  CPView::OnDocumentClosing();
}

void CPSlideSorterView::OnInitialUpdate() {
  if (!list_) return;
  list_->OnDocumentLoaded();
  list_->ReleaseHold();
}

// Only true has an effect; false does not switch the fitting off.
void CPSlideSorterView::SetFitToPane(bool fit) {
  if (list_ && fit) list_->SetFitToWidth();
}

bool CPSlideSorterView::OnCmdMsg(framework::CmdMsg& msg) {
  // The pane leaves the status bar's text to the main view.
  if (msg.id == sorter_ids::kStatusPane && list_ && list_->IsFitToWidth()) return false;
  return CPView::OnCmdMsg(msg);
}

std::u16string CPSlideSorterView::GetZoomList() {
  std::u16string list = base::LoadStringOrEmpty(sorter_ids::kZoomList);
  return list.empty() ? CPView::GetZoomList() : list;
}

void CPSlideSorterView::SetZoom(float zoom, bool) {
  if (list_) list_->SetZoom(zoom);
}

// -1 stands for no zoom of its own: there is no list, or the width of the pane sets the scale.
float CPSlideSorterView::GetZoom() { return list_ && !list_->IsFitToWidth() ? list_->GetZoom() : -1.0f; }

// The initial update releases the hold too, so ReleaseHold may run more than once for a document.
void CPSlideSorterView::OnDocNotify(std::uint32_t code, std::uintptr_t) {
  if ((code == hint::kDocumentOpened || code == hint::kNewDocument) && list_) list_->ReleaseHold();
}

void CPSlideSorterView::OpenInNormalView() {
  if (CPTabbedView* tabbed = CPTabbedView::FromView(this)) tabbed->ViewNormal();
}

std::intptr_t CPSlideSorterView::OnOpenSelectedSlide() {
  OpenInNormalView();
  return -1;
}

// Six steps make five intervals, each including its lower end. A zoom equal to step 2, or between
// steps 2 and 3, gives step 3.
float CPSlideSorterView::ZoomInFrom(float z) {
  for (int i = 0; i + 1 < 6; ++i)
    if (kZoomSteps[i] <= z && z < kZoomSteps[i + 1]) return kZoomSteps[i + 1];
  // Below the first step the first step; at or above the last nothing changes.
  return z < kZoomSteps[0] ? kZoomSteps[0] : z;
}

// Here each interval includes its upper end, so a zoom equal to step 3 gives step 2, and the first
// step stays where it is.
float CPSlideSorterView::ZoomOutFrom(float z) {
  for (int i = 0; i + 1 < 6; ++i)
    if (kZoomSteps[i] < z && z <= kZoomSteps[i + 1]) return kZoomSteps[i];
  return kZoomSteps[0];
}

// Shared by the commands and their update handler, so a command is enabled exactly when it would
// be carried out.
bool CPSlideSorterView::ZoomCommandsApply() const { return list_ && !list_->IsFitToWidth(); }

void CPSlideSorterView::OnZoomIn() {
  if (!ZoomCommandsApply()) return;
  const float z = list_->GetZoom(), next = ZoomInFrom(z);
  // At the end of the range the zoom comes back unchanged, and the list is not set again.
  if (next != z) list_->SetZoom(next);
}

void CPSlideSorterView::OnZoomOut() {
  if (!ZoomCommandsApply()) return;
  const float z = list_->GetZoom(), next = ZoomOutFrom(z);
  if (next != z) list_->SetZoom(next);
}

void CPSlideSorterView::OnUpdateZoom(framework::CCmdUI* ui) { ui->Enable(ZoomCommandsApply()); }

void CPSlideSorterView::OnSelectAll() {
  if (list_) list_->SelectAll();
}

void CPSlideSorterView::OnUpdateStatusPane(framework::CCmdUI* ui) {
  ui->Enable(true);
  ui->SetText(base::LoadStringOrEmpty(sorter_ids::kCaption));
}

void CPSlideSorterView::resizeEvent(QResizeEvent* event) {
  CPView::resizeEvent(event);
  if (list_) list_->setGeometry(0, 0, width(), height());
}

void CPSlideSorterView::focusInEvent(QFocusEvent* event) {
  CPView::focusInEvent(event);
  if (list_) list_->setFocus();
}

void CPSlideSorterView::paintEvent(QPaintEvent*) {
  // Whatever the list does not cover, in the button face.
  QPainter p(this);
  // A COLORREF keeps red in the lowest byte: 0x00F0C0A0 gives red 0xA0, green 0xC0 and blue 0xF0.
  const gfx::COLORREF c = gfx::GetSysColor(15);
  QRegion rest(rect());
  if (list_) rest -= QRegion(list_->geometry());
  for (const QRect& r : rest)
    p.fillRect(r, QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)));
}

// Built on the first call and chained to the base view's map. Copy, cut and both paste commands
// are bound to an empty handler and disabled, so they do not fall through to the base's handlers.
const framework::MessageMap* CPSlideSorterView::GetMessageMap() const {
  using namespace sorter_ids;
  static const framework::MessageMap map(CPView::GetMessageMap(), {
      framework::Command<&CPSlideSorterView::OpenInNormalView>(thumbnail_ids::kOpenInNormalView),
      framework::Command<&CPSlideSorterView::OnZoomIn>(ID_ZOOM_IN),
      framework::Command<&CPSlideSorterView::OnZoomOut>(ID_ZOOM_OUT),
      framework::Update<&CPSlideSorterView::OnUpdateZoom>(ID_ZOOM_IN),
      framework::Update<&CPSlideSorterView::OnUpdateZoom>(ID_ZOOM_OUT),
      framework::Command<&CPSlideSorterView::OnSelectAll>(ID_EDIT_SELECT_ALL),
      framework::Command<&CPSlideSorterView::OnNothing>(ID_EDIT_COPY),
      framework::Command<&CPSlideSorterView::OnNothing>(ID_EDIT_CUT),
      framework::Command<&CPSlideSorterView::OnNothing>(ID_EDIT_PASTE),
      framework::Command<&CPSlideSorterView::OnNothing>(ID_EDIT_PASTE_SPECIAL),
      framework::Update<&CPSlideSorterView::OnUpdateDisabled>(ID_EDIT_COPY),
      framework::Update<&CPSlideSorterView::OnUpdateDisabled>(ID_EDIT_CUT),
      framework::Update<&CPSlideSorterView::OnUpdateDisabled>(ID_EDIT_PASTE),
      framework::Update<&CPSlideSorterView::OnUpdateDisabled>(ID_EDIT_PASTE_SPECIAL),
      framework::Update<&CPSlideSorterView::OnUpdateStatusPane>(kStatusPane),
  });
  return &map;
}

// Code that creates the view by name has to use exactly this string.
void RegisterSorterViewClass() { framework::RegisterClassOf<CPSlideSorterView>("CPSlideSorterView"); }
