/*
 * Turns the slide view's command, notification and update messages into calls on the view that
 * owns the handler. The zoom commands meet in SetZoom, which takes a factor (1.0 is 100%) and a
 * fit flag, and the drawing tools meet in StartCreate, which arms the view's tool with a create
 * kind, a state and an extra value. The update handlers read the same zoom, tool and selection
 * back to enable, tick or label the controls. A handler may run without a view or a document, so
 * the pointers are tested before use.
 */
#include "app/SlideViewCommands.h"

#include <QString>

#include "app/ControlUpdates.h"
#include "app/SlideDialogs.h"
#include "document/CPDoc.h"
#include "document/CPSelection.h"
#include "document/CPSlide.h"
#include "document/IPDocObserver.h"
#include "views/CPCreateStates.h"
#include "views/CPLineTools.h"
#include "views/CPSelectionStates.h"
#include "views/CPSlideView.h"
#include "views/CPTool.h"

using namespace slide_view_commands;
using framework::ui::IDOK;

namespace {
CPSelection* SelectionOf(CPSlideView* view) {
  CPDoc* doc = view ? view->GetPresentation() : nullptr;
  return doc ? doc->GetSelection() : nullptr;
}
}  // namespace

// ---- IMP_commands_slide_view ----------------------------------------------------------------------

const framework::MessageMap* IMP_commands_slide_view::GetMessageMap() const {
  using C = IMP_commands_slide_view;
  using namespace framework;
  // Built on the first call and then shared by every instance, so it can hold handler methods but
  // nothing that belongs to one view.
  static const MessageMap map(IMP_commands_base::GetMessageMap(), {
      Command<&C::OnZoomIn>(ID_ZOOM_IN),
      Command<&C::OnZoomOut>(ID_ZOOM_OUT),
      Command<&C::OnZoomDialog>(ID_PREZ_VIEW_ZOOM),
      Notify<&C::OnZoomSlider>(kZoomSlider, kZoomSliderMoved),
      Command<&C::OnFitToWindow>(ID_PREZ_VIEW_FIT_TO_SCREEN),
      Update<&C::OnUpdateAlwaysEnabled>(kLayoutItem),
      Command<&C::OnSelectAll>(ID_EDIT_SELECT_ALL),
      Update<&C::OnUpdateSelectAll>(ID_EDIT_SELECT_ALL),
      Update<&C::OnUpdateSlidePosition>(kSlidePosition),
      Update<&C::OnUpdateZoomPanes>(kZoomSlider),
  });
  return &map;
}

void IMP_commands_slide_view::OnZoomIn() {
  // The step is added to the factor, so 1.0 becomes 1.1, ten percentage points and not ten percent
  // of the current zoom. Passing false leaves fit mode.
  if (m_pOwner) m_pOwner->SetZoom(m_pOwner->GetZoom() + kZoomStep, false);
}

void IMP_commands_slide_view::OnZoomOut() {
  if (m_pOwner) m_pOwner->SetZoom(m_pOwner->GetZoom() - kZoomStep, false);
}

void IMP_commands_slide_view::OnZoomDialog() {
  if (!m_pOwner) return;
  CPSlideZoomDlg dlg(nullptr);
  dlg.m_bFit = m_pOwner->IsFitting() ? 1 : 0;
  // The dialog works in whole percent and the cast cuts off the fraction: a factor of 0.667 is
  // shown as 66.
  dlg.m_nFitZoom = static_cast<std::int32_t>(m_pOwner->GetFitZoom() * 100);
  dlg.m_nZoom = static_cast<std::int32_t>(m_pOwner->GetZoom() * 100);
  // Nothing reaches the view unless the dialog ends with OK. The percentage is turned back into a
  // factor, 150 into 1.5, and the fit choice goes along with it.
  if (dlg.DoModal() == IDOK) m_pOwner->SetZoom(static_cast<float>(dlg.m_nZoom / 100.0), dlg.m_bFit != 0);
}

void IMP_commands_slide_view::OnZoomSlider(std::int32_t* percent, std::int32_t*) {
  if (m_pOwner && percent) m_pOwner->SetZoom(static_cast<float>(*percent / 100.0), false);
}

void IMP_commands_slide_view::OnFitToWindow() {
  if (m_pOwner) m_pOwner->SetZoom(0.0f, true);
}

void IMP_commands_slide_view::OnSelectAll() {
  CPSelection* selection = SelectionOf(m_pOwner);
  CPDoc* doc = m_pOwner ? m_pOwner->GetPresentation() : nullptr;
  if (!selection || !doc) return;
  // The old selection has to go first, because the loop below selects with kAdd, which extends
  // what is already selected.
  selection->ClearObjectSelection(0);
  if (CPSlide* slide = selection->GetCurrentSlide()) {
    CPDrawingGroupIterator it;
    slide->GetDrawingIterator(it);
    // The objects are gathered before any is selected, so the walk through the slide's drawing has
    // ended by the time SelectObject changes anything.
    std::vector<CPRef<CPSlideObject>> objects;
    for (; !it.IsDone(); it.Next())
      if (CPSlideObject* o = it.GetCurrentObject()) objects.emplace_back(o);
    for (auto& o : objects) selection->SelectObject(o.get(), select_flags::kAdd);
  }
  // Sent once after the loop instead of once per object. It is also sent when there is no current
  // slide, since the selection was cleared by then.
  doc->NotifyObservers(hint::kObjectSelection, reinterpret_cast<std::uintptr_t>(selection));
}

void IMP_commands_slide_view::OnUpdateSelectAll(framework::CCmdUI* ui) {
  CPSelection* selection = SelectionOf(m_pOwner);
  CPSlide* slide = selection ? selection->GetCurrentSlide() : nullptr;
  bool any = false;
  if (slide) {
    CPDrawingGroupIterator it;
    slide->GetDrawingIterator(it);
    // An iterator that is done before its first step means an empty slide, so one look is enough
    // and nothing is counted.
    any = !it.IsDone();
  }
  ui->Enable(any);
}

void IMP_commands_slide_view::OnUpdateSlidePosition(framework::CCmdUI* ui) {
  ui->Enable(true);
  if (m_pOwner) ui->SetText(m_pOwner->StatusText());
}

void IMP_commands_slide_view::OnUpdateZoomPanes(framework::CCmdUI* ui) {
  ui->Enable(true);
  auto* bar = dynamic_cast<CPStatusBarCmdUI*>(ui);
  // The slider and the percentage exist only on the status bar's own update object. Another kind
  // of CCmdUI fails the cast and is just enabled.
  if (!bar || !m_pOwner) return;
  // One truncated value feeds both the slider and the pane, so the two can't show different
  // numbers.
  const auto percent = static_cast<std::int32_t>(m_pOwner->GetZoom() * 100);
  bar->UpdatePositionByZoom(kZoomSlider, percent);
  bar->SetPaneText(ID_PREZ_VIEW_ZOOM, QStringLiteral("%1%").arg(percent).toStdU16String());
}

// ---- IMP_commands_slide_view_drawing --------------------------------------------------------------

const framework::MessageMap* IMP_commands_slide_view_drawing::GetMessageMap() const {
  using C = IMP_commands_slide_view_drawing;
  using namespace framework;
  // The gallery id carries two notifications told apart by their codes, and three ids share one
  // update handler, so the gallery and its buttons are enabled together.
  static const MessageMap map(IMP_commands_base::GetMessageMap(), {
      Command<&C::OnTextArtTool>(ID_INSERT_FX),
      Update<&C::OnUpdateTextArtTool>(ID_INSERT_FX),
      Command<&C::OnTextBoxTool>(ID_INSERT_TEXTBOX),
      Update<&C::OnUpdateTextBoxTool>(ID_INSERT_TEXTBOX),
      Command<&C::OnSelectTool>(ID_SELECT),
      Update<&C::OnUpdateSelectTool>(ID_SELECT),
      Notify<&C::OnShapePicked>(kShapeGallery, kShapePicked),
      Notify<&C::OnShapeQuery>(kShapeGallery, kToolQuery),
      Update<&C::OnUpdateShapeGallery>(kShapeGallery),
      Update<&C::OnUpdateShapeGallery>(kShapesButton),
      Update<&C::OnUpdateShapeGallery>(ID_INSERT_SHAPES),
  });
  return &map;
}

bool IMP_commands_slide_view_drawing::HasSelectedSlide() const {
  CPSelection* selection = SelectionOf(m_pOwner);
  return selection && selection->GetSlideCount() != 0;
}

void IMP_commands_slide_view_drawing::OnTextArtTool() {
  // The kind given here is what GetCreateKind returns later, and the update handler compares
  // against it to tick the button.
  if (m_pOwner) m_pOwner->Tool().StartCreate(kTextArtKind, CPNormalShape1::GetInstance(), 0);
}

void IMP_commands_slide_view_drawing::OnUpdateTextArtTool(framework::CCmdUI* ui) {
  ui->Enable(HasSelectedSlide());
  ui->SetCheck(m_pOwner && m_pOwner->Tool().GetCreateKind() == kTextArtKind ? 1 : 0);
}

void IMP_commands_slide_view_drawing::OnTextBoxTool() {
  if (m_pOwner) m_pOwner->Tool().StartCreate(kTextBoxKind, CPNormalShape1::GetInstance(), 0);
}

void IMP_commands_slide_view_drawing::OnUpdateTextBoxTool(framework::CCmdUI* ui) {
  CPDoc* doc = m_pOwner ? m_pOwner->GetPresentation() : nullptr;
  ui->Enable(doc && doc->Current().GetCount() != 0);
  ui->SetCheck(m_pOwner && m_pOwner->Tool().GetCreateKind() == kTextBoxKind ? 1 : 0);
}

void IMP_commands_slide_view_drawing::OnSelectTool() {
  // Kind 0 stands for creating nothing. OnUpdateSelectTool ticks the selection tool for exactly
  // that value.
  if (m_pOwner) m_pOwner->Tool().StartCreate(0, CPSelectState::GetInstance(), 0);
}

void IMP_commands_slide_view_drawing::OnUpdateSelectTool(framework::CCmdUI* ui) {
  ui->SetCheck(m_pOwner && m_pOwner->Tool().GetCreateKind() == 0 ? 1 : 0);
}

// The result is set before the record is tested, so the notification counts as answered even when
// nothing can be armed; the result pointer itself must be valid.
void IMP_commands_slide_view_drawing::OnShapePicked(CPShapeGalleryNotify* record, std::int32_t* result) {
  *result = 1;
  if (!record || !m_pOwner) return;
  CPTool& tool = m_pOwner->Tool();
  const std::int32_t kind = record->kind, extra = record->extra;
  switch (kind) {
    case 20:
      // The curve is tested before the range, so it gets its own state whatever its number is.
      // With an extra that fits neither test the tool armed earlier stays armed.
      if (extra == line_style::kCurve)
        tool.StartCreate(20, CPCurveState1::GetInstance(), extra);
      else if (extra >= 0 && extra <= 5)
        tool.StartCreate(20, CPLineState1::GetInstance(), extra);
      break;  // any other extra arms nothing
    // These three kinds share the connector state and pass their extra on, while the default
    // branch drops it and arms with 0.
    case 32:
    case 33:
    case 37: tool.StartCreate(kind, CPConnectorState1::GetInstance(), extra); break;
    default: tool.StartCreate(kind, CPNormalShape1::GetInstance(), 0); break;
  }
}

void IMP_commands_slide_view_drawing::OnShapeQuery(CPShapeGalleryNotify* record, std::int32_t* result) {
  *result = 1;
  if (!record || !m_pOwner) return;
  const CPTool& tool = m_pOwner->Tool();
  // The record is filled in for the gallery to read: kind and extra are the values last armed
  // through StartCreate, which lets it mark the matching shape.
  record->header.control = static_cast<std::uint32_t>(-1);
  record->kind = tool.GetCreateKind();
  record->extra = tool.GetCreateExtra();
  record->flags[0] = record->flags[1] = record->flags[2] = 1;
}

void IMP_commands_slide_view_drawing::OnUpdateShapeGallery(framework::CCmdUI* ui) { ui->Enable(HasSelectedSlide()); }
