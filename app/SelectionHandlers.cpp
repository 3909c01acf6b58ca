/*
 * Connects ribbon and menu commands to the selection they act on. Each class supplies a message
 * map that leads from an id to a handler, and the handlers pass the work to m_pOwner, doing
 * nothing much when it is null. The first class deals with property sheets, shadows, client values
 * and live previews of colours and gallery styles; the second with grouping, order, position and
 * size. Previews rely on state kept between messages: saved attribute copies are put back quietly
 * after each trial, so the screen shows the trial while the objects already hold their old values.
 */
#include "app/SelectionHandlers.h"

#include <algorithm>
#include <utility>

#include "document/CPDoc.h"
#include "document/CPSelection.h"
#include "document/CPSlide.h"
#include "document/CPUndoCommandData.h"
#include "document/IPDocObserver.h"
#include "objects/CPSlideObject.h"
#include "platform/drawing/AttributeSet.h"
#include "platform/drawing/PropertyPages.h"
#include "platform/framework/ComDlgUtils.h"

using namespace selection_ids;

namespace {

// The undo code under which a handler opens a step around changes to several objects.
constexpr std::uint32_t kUndoBracket = 0x501;

// Takes a snapshot, so a loop keeps to the same objects even if a change alters the selection.
// Empty entries are left out, so the result can be shorter than GetObjectCount; a null selection
// gives an empty list.
std::vector<CPRef<CPSlideObject>> SelectedObjects(CPSelection* s) {
  std::vector<CPRef<CPSlideObject>> out;
  if (!s) return out;
  for (std::int32_t i = 0; i < s->GetObjectCount(); ++i)
    if (CPRef<CPSlideObject> o = s->GetSelectedObjects()->GetAt(i)) out.push_back(o);
  return out;
}

std::int32_t ObjectCount(CPSelection* s) { return s ? s->GetObjectCount() : 0; }

// Callers may pass no result pointer, so handlers answer through this helper.
void SetResult(std::int32_t* result, std::int32_t value) {
  if (result) *result = value;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// IMP_commands_selection

IMP_commands_selection::~IMP_commands_selection() { ClearSavedAttributes(); }

// The map is built on the first call and shared by all instances, with the base class's map as its
// parent. Pairing a command with OnUpdateHasObjects is what greys it out while nothing is
// selected.
const framework::MessageMap* IMP_commands_selection::GetMessageMap() const {
  using C = IMP_commands_selection;
  using namespace framework;
  using namespace request_ids;
  static const MessageMap map(IMP_commands_base::GetMessageMap(), {
      Command<&C::OnObjectProperties>(kFormatObject),
      Update<&C::OnUpdateFormatObject>(kFormatObject),
      Notify<&C::OnApplyGalleryAttributes>(kGallery, kGalleryApply),
      Notify<&C::OnGetGalleryAttributes>(kGallery, kGalleryGet),
      Notify<&C::OnPreviewGalleryAttributes>(kGallery, kGalleryPreview),
      Notify<&C::OnPreviewFillColor>(kFillColorPreview, kColorPreview),
      Command<&C::OnObjectProperties>(kFillProperties),
      Update<&C::OnUpdateHasObjects>(kFillProperties),
      Notify<&C::OnPreviewLineColor>(kLineColorPreview, kColorPreview),
      Command<&C::OnObjectProperties>(kLineProperties),
      Command<&C::OnObjectProperties>(kLineStyleProperties),
      Update<&C::OnUpdateHasObjects>(kLineStyleProperties),
      Update<&C::OnUpdateHasObjects>(kLineProperties),
      Update<&C::OnUpdateHasObjects>(42147),
      Update<&C::OnUpdateHasObjects>(42157),
      Update<&C::OnUpdateHasObjects>(42265),
      Notify<&C::OnPreviewShadowColor>(kShadowColorPreview, kColorPreview),
      CommandRange<&C::OnShadowCommand>(kToggleShadow, kShadowRight),
      Update<&C::OnUpdateHasObjects>(42204),
      UpdateRange<&C::OnUpdateHasObjects>(kToggleShadow, kShadowRight),
      Command<&C::OnObjectProperties>(kShadowProperties),
      Update<&C::OnUpdateHasObjects>(kShadowProperties),
      Notify<&C::OnIgnoredPreview>(kOtherColorPreview, kColorPreview),
      Notify<&C::OnHasSelectionRequest>(kSelection, kHasSelection),
      Update<&C::OnUpdatePrintPreview>(kPrintPreview),
      Command<&C::OnIgnoredCommand>(kIgnored),
      Notify<&C::OnSetClientValue>(kClientValue, kClientValueCode),
      Update<&C::OnUpdateHasObjects>(kClientValue),
  });
  return &map;
}

// Chooses the sheet page for a command. Ids not listed, the general format command among them,
// open the fill page, while kFillProperties goes to fill effects. The arrange class uses this too,
// which is why the size command is listed here.
std::int32_t IMP_commands_selection::PageOf(std::uint32_t id) {
  namespace pg = drawing::pages;
  switch (id) {
    case kFillProperties: return pg::kFillEffectsIndex;
    case kLineProperties:
    case kLineStyleProperties: return pg::kLineIndex;
    case kSizeProperties: return pg::kSizeIndex;
    case kShadowProperties: return pg::kShadowIndex;
    default: return pg::kFillIndex;
  }
}

void IMP_commands_selection::OnObjectProperties(std::uint32_t id) {
  if (m_pOwner) m_pOwner->ShowProperties(PageOf(id), nullptr);
}

void IMP_commands_selection::OnUpdateFormatObject(framework::CCmdUI* ui) { ui->Enable(ObjectCount(m_pOwner) != 0); }
void IMP_commands_selection::OnUpdateHasObjects(framework::CCmdUI* ui) { ui->Enable(ObjectCount(m_pOwner) >= 1); }

void IMP_commands_selection::NotifyObjectsChanged() {
  if (CPDoc* doc = m_pOwner ? m_pOwner->GetDocument() : nullptr) doc->NotifyObservers(hint::kObjectsChanged, 0);
}

// Stores one copy per selected object, in selection order. An object without a set still adds an
// empty entry, because RestoreSavedAttributes pairs copies and objects by index.
void IMP_commands_selection::SaveAttributes() {
  ClearSavedAttributes();
  for (auto& o : SelectedObjects(m_pOwner)) {
    ComRef<IAttributeSet> own(o->GetProperties());
    ComRef<IAttributeSet> copy;
    if (own) own->Clone(copy.Receive());
    saved_.push_back(std::move(copy));
  }
}

// Puts the saved values back but keeps the copies, so one save can serve a whole series of
// previews. With notify the views are told and repaint with the old values, which is how a preview
// ends on screen.
void IMP_commands_selection::RestoreSavedAttributes(bool notify) {
  // A selection that changed its size since the copies were taken is left alone.
  const auto objects = SelectedObjects(m_pOwner);
  if (saved_.empty() || saved_.size() != objects.size()) return;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    ComRef<IAttributeSet> own(objects[i]->GetProperties());
    if (!own || !saved_[i]) continue;
    // Without a hint the set is put back quietly: its drawing would otherwise tell the views, which
    // repaint at once, and the preview would vanish from the screen as soon as it was drawn.
    auto* quiet = notify ? nullptr : dynamic_cast<drawing::AttributeSet*>(own.get());
    if (quiet) quiet->SuspendReports(true);
    own->CopyFrom(saved_[i].get(), 5);
    if (quiet) quiet->SuspendReports(false);
  }
  if (notify) NotifyObjectsChanged();
}

// Shows a colour without keeping it. The first colour, while idle, saves the attributes, applies
// the colour and restores quietly; further colours apply and restore from the same copies. A value
// of -1 then restores with a notification and returns to idle. The early returns leave the result
// untouched.
void IMP_commands_selection::PreviewColor(std::int32_t onId, std::int32_t colourId, const std::int32_t* colour,
                                          std::int32_t* result) {
  CPDoc* doc = m_pOwner ? m_pOwner->GetDocument() : nullptr;
  if (!colour || !doc) return;
  const std::int32_t value = *colour;
  ComRef<IAttributeSet> set(drawing::NewAttributeSet());
  if (!set) return;  // nothing to show, nothing changed
  // The on switch is set along with the colour; otherwise an object whose fill, line or shadow is
  // off would show no preview.
  set->SetValue(onId, 1);
  set->SetValue(colourId, value);
  auto apply = [&] {
    set->AddRef();  // the selection takes one reference
    m_pOwner->ApplyAttributes(set.get(), true);
    RestoreSavedAttributes(false);
  };
  // Trial values must not enter the undo history. There is no return between here and ResumeUndo,
  // and none may be added without resuming first.
  doc->SuspendUndo();
  if (previewIdle_) {
    SaveAttributes();
    previewIdle_ = false;
    if (value != -1) apply();
  } else if (value == -1) {
    RestoreSavedAttributes(true);
    previewIdle_ = true;
  } else {
    apply();
  }
  doc->ResumeUndo();
  SetResult(result, 1);
}

// In these three handlers the first number is the on switch and the second the colour property.
void IMP_commands_selection::OnPreviewFillColor(std::int32_t* c, std::int32_t* r) { PreviewColor(443, 385, c, r); }
void IMP_commands_selection::OnPreviewLineColor(std::int32_t* c, std::int32_t* r) { PreviewColor(508, 448, c, r); }
void IMP_commands_selection::OnPreviewShadowColor(std::int32_t* c, std::int32_t* r) { PreviewColor(574, 513, c, r); }
void IMP_commands_selection::OnIgnoredPreview(std::int32_t*, std::int32_t* result) { SetResult(result, 0); }

// Makes the chosen style permanent. Undo is not suspended here, unlike in the previews. A request
// without attributes still ends the preview and answers 1.
void IMP_commands_selection::OnApplyGalleryAttributes(CPGalleryAttributesRequest* r, std::int32_t* result) {
  if (!r || !m_pOwner) {
    SetResult(result, 0);
    return;
  }
  previewIdle_ = true;
  if (r->attributes) {
    r->attributes->AddRef();  // the selection consumes one reference; the sender keeps its own
    m_pOwner->ApplyAttributes(r->attributes, true);
  }
  // The copies hold the values from before the choice. Once they are gone, an end-of-preview
  // message finds nothing to restore and the applied style stays.
  ClearSavedAttributes();
  SetResult(result, 1);
}

// Fills the set supplied by the caller from the selected objects, one after another in selection
// order. ObjectCount gives 0 for a null owner, so the later use of m_pOwner in the test is reached
// only when there is one.
void IMP_commands_selection::OnGetGalleryAttributes(CPGalleryAttributesRequest* r, std::int32_t* result) {
  if (!r || !r->attributes || ObjectCount(m_pOwner) < 1 || !m_pOwner->GetCurrentSlide()) {
    SetResult(result, 0);
    return;
  }
  for (auto& o : SelectedObjects(m_pOwner)) {
    ComRef<IAttributeSet> own(o->GetProperties());
    if (own) r->attributes->CopyFrom(own.get(), 4);
  }
  SetResult(result, 1);
}

// With end equal to 0 this shows a style, otherwise it finishes the preview. Fresh copies are
// taken for each style; that works because every trial restores the objects before returning, so
// the next save sees the original values again.
void IMP_commands_selection::OnPreviewGalleryAttributes(CPGalleryAttributesRequest* r, std::int32_t* result) {
  CPDoc* doc = m_pOwner ? m_pOwner->GetDocument() : nullptr;
  if (!r || !doc) return;
  doc->SuspendUndo();
  if (r->end == 0) {
    SaveAttributes();
    if (r->attributes) {
      r->attributes->AddRef();
      m_pOwner->ApplyAttributes(r->attributes, true);
    }
    RestoreSavedAttributes(false);
  } else {
    // The notification makes the views repaint with the original values, and only then may the
    // copies go.
    RestoreSavedAttributes(true);
    ClearSavedAttributes();
  }
  SetResult(result, 1);
  doc->ResumeUndo();
}

void IMP_commands_selection::OnShadowCommand(std::uint32_t id) {
  if (!m_pOwner) return;
  if (id == kToggleShadow) {
    m_pOwner->ToggleShadows(true);
    return;
  }
  // Indexed by the distance from kShadowUp, so the order here must match that of the four command
  // ids: kShadowUp + 2 picks the third entry, left.
  static constexpr std::int32_t kDirections[] = {shadow_direction::kUp, shadow_direction::kDown,
                                                 shadow_direction::kLeft, shadow_direction::kRight};
  m_pOwner->NudgeShadows(1.0f, kDirections[id - kShadowUp], true);
}

// The byte carries the actual answer; the result of 1 only says that the request was handled, even
// when nothing is selected.
void IMP_commands_selection::OnHasSelectionRequest(std::uint8_t* answer, std::int32_t* result) {
  if (answer) *answer = ObjectCount(m_pOwner) >= 1 ? 1 : 0;
  SetResult(result, 1);
}

void IMP_commands_selection::OnUpdatePrintPreview(framework::CCmdUI* ui) {
  ui->Enable(m_pOwner && m_pOwner->GetSlideCount() != 0);
}

void IMP_commands_selection::OnSetClientValue(CPClientValueRequest* r, std::int32_t* result) {
  if (!r || !m_pOwner) return;
  CPDoc* doc = m_pOwner->GetDocument();
  // The step is opened before the first object changes and committed after the last, so that the
  // changes belong together. Without a document there is no step, but the values are still set.
  CPUndoCommandData* step = doc ? doc->AddUndoData(m_pOwner, nullptr, kUndoBracket, 1) : nullptr;
  for (auto& o : SelectedObjects(m_pOwner)) o->SetClientValueUndoable(r->value);
  if (step) step->Commit();
  NotifyObjectsChanged();
  SetResult(result, 0);
}

// ---------------------------------------------------------------------------------------------
// IMP_commands_selection_objects_arrange

const framework::MessageMap* IMP_commands_selection_objects_arrange::GetMessageMap() const {
  using C = IMP_commands_selection_objects_arrange;
  using namespace framework;
  // Both spin directions lead to one handler, as the sign comes with the request's step. The order
  // commands are always enabled, even with an empty selection, whereas nudging, deleting and
  // rotating depend on the objects.
  static const MessageMap map(IMP_commands_base::GetMessageMap(), {
      Command<&C::OnGroup>(kGroup),
      Command<&C::OnUngroup>(kUngroup),
      Update<&C::OnUpdateAlwaysEnabled>(42106),
      Update<&C::OnUpdateGroup>(kGroup),
      Update<&C::OnUpdateUngroup>(kUngroup),
      Command<&C::OnOrderCommand>(kBringToFront),
      Command<&C::OnOrderCommand>(kSendToBack),
      Command<&C::OnOrderCommand>(kBringForward),
      Command<&C::OnOrderCommand>(kSendBackward),
      Update<&C::OnUpdateAlwaysEnabled>(kBringToFront),
      Update<&C::OnUpdateAlwaysEnabled>(kSendToBack),
      Update<&C::OnUpdateAlwaysEnabled>(kBringForward),
      Update<&C::OnUpdateAlwaysEnabled>(kSendBackward),
      CommandRange<&C::OnNudge>(kNudgeUp, kNudgeRight),
      UpdateRange<&C::OnUpdateHasObjects>(kNudgeUp, kNudgeRight),
      CommandRange<&C::OnRotateFlip>(kRotateRight, kFlipVertical),
      UpdateRange<&C::OnUpdateRotateFlip>(kRotateRight, kFlipVertical),
      Command<&C::OnDeleteObjects>(kDelete),
      Update<&C::OnUpdateHasObjects>(kDelete),
      CommandRange<&C::OnAlign>(kAlignLeft, kAlignBottom),
      Command<&C::OnDistributeHorizontally>(kDistributeHorizontally),
      Command<&C::OnDistributeVertically>(kDistributeVertically),
      Command<&C::OnToggleAlignToSlide>(kAlignToSlide),
      Update<&C::OnUpdateAlignToSlide>(kAlignToSlide),
      UpdateRange<&C::OnUpdateAlign>(kAlignLeft, kDistributeVertically),
      Update<&C::OnUpdateAlwaysEnabled>(40391),
      Notify<&C::OnWidthCommitted>(kWidthBox, kEditCommitted),
      Update<&C::OnUpdateWidth>(kWidthBox),
      Notify<&C::OnHeightCommitted>(kHeightBox, kEditCommitted),
      Update<&C::OnUpdateHeight>(kHeightBox),
      Notify<&C::OnWidthSpin>(kWidthBox, kSpinUp),
      Notify<&C::OnWidthSpin>(kWidthBox, kSpinDown),
      Notify<&C::OnHeightSpin>(kHeightBox, kSpinUp),
      Notify<&C::OnHeightSpin>(kHeightBox, kSpinDown),
      Command<&C::OnObjectProperties>(kSizeProperties),
  });
  return &map;
}

void IMP_commands_selection_objects_arrange::OnGroup() {
  if (m_pOwner) m_pOwner->Group();
}
void IMP_commands_selection_objects_arrange::OnUngroup() {
  if (m_pOwner) m_pOwner->Ungroup();
}
void IMP_commands_selection_objects_arrange::OnUpdateGroup(framework::CCmdUI* ui) {
  ui->Enable(m_pOwner && m_pOwner->HasSeveralObjects());
}
void IMP_commands_selection_objects_arrange::OnUpdateUngroup(framework::CCmdUI* ui) {
  ui->Enable(m_pOwner && m_pOwner->CanUngroup());
}

void IMP_commands_selection_objects_arrange::OnOrderCommand(std::uint32_t id) {
  if (!m_pOwner) return;
  // The order commands record no undo data (as the drawing order changes of the selection).
  const std::int32_t step = id == kBringToFront ? 2 : id == kSendToBack ? -2 : id == kBringForward ? 1 : -1;
  m_pOwner->ChangeObjectsOrder(step);
}

void IMP_commands_selection_objects_arrange::OnNudge(std::uint32_t id) {
  if (!m_pOwner) return;
  const bool horizontal = id == kNudgeLeft || id == kNudgeRight;
  // Up and left are negative, because coordinates grow to the right and downwards; horizontal
  // selects the axis. Left therefore gives -5 on the horizontal axis.
  const std::int32_t distance = (id == kNudgeUp || id == kNudgeLeft) ? -5 : 5;
  m_pOwner->NudgeObjects(distance, horizontal, true);
}

void IMP_commands_selection_objects_arrange::OnUpdateHasObjects(framework::CCmdUI* ui) {
  ui->Enable(ObjectCount(m_pOwner) >= 1);
}

void IMP_commands_selection_objects_arrange::OnRotateFlip(std::uint32_t id) {
  if (!m_pOwner) return;
  switch (id) {
    case kRotateRight: m_pOwner->RotateObjectsBy(90.0f, true); break;
    case kRotateLeft: m_pOwner->RotateObjectsBy(-90.0f, true); break;
    case kFlipHorizontal: m_pOwner->FlipObjects(true, true); break;
    default: m_pOwner->FlipObjects(false, true); break;
  }
}

// One object that can rotate is enough to enable the commands; with an empty selection they are
// disabled.
void IMP_commands_selection_objects_arrange::OnUpdateRotateFlip(framework::CCmdUI* ui) {
  bool any = false;
  for (auto& o : SelectedObjects(m_pOwner)) any = any || o->CanRotate();
  ui->Enable(any);
}

void IMP_commands_selection_objects_arrange::OnDeleteObjects() {
  if (m_pOwner) m_pOwner->DeleteObjects(1);
}

void IMP_commands_selection_objects_arrange::OnAlign(std::uint32_t id) {
  // The distance from kAlignLeft is passed as the alignment code, so the ids must stay consecutive
  // and in the order AlignObjects expects.
  if (m_pOwner) m_pOwner->AlignObjects(static_cast<std::int32_t>(id - kAlignLeft), true);
}

// This flag changes what aligning and distributing measure against: the slide when set, the
// objects' common bounds in Distribute when not. It also changes how many objects OnUpdateAlign
// asks for.
void IMP_commands_selection_objects_arrange::OnToggleAlignToSlide() {
  if (m_pOwner) m_pOwner->SetAlignToSlide(!m_pOwner->IsAlignToSlide());
}

void IMP_commands_selection_objects_arrange::OnUpdateAlignToSlide(framework::CCmdUI* ui) {
  ui->SetCheck(m_pOwner && m_pOwner->IsAlignToSlide() ? 1 : 0);
}

void IMP_commands_selection_objects_arrange::OnUpdateAlign(framework::CCmdUI* ui) {
  const std::int32_t n = ObjectCount(m_pOwner);
  // A single object can be aligned to the slide, but aligning objects to one another takes at
  // least two.
  ui->Enable(m_pOwner && (m_pOwner->IsAlignToSlide() ? n >= 1 : n >= 2));
}

// Spreads the objects along one axis and leaves their other coordinate alone. It compares their
// total extent with that of the reference, then places them in order of their leading edges, with
// equal gaps if they fit and equal overlaps if not.
void IMP_commands_selection_objects_arrange::Distribute(bool horizontal) {
  const auto objects = SelectedObjects(m_pOwner);
  CPDoc* doc = m_pOwner ? m_pOwner->GetDocument() : nullptr;
  // A null owner also yields an empty list, so this return protects the uses of m_pOwner below.
  if (objects.empty()) return;
  CPRectF reference;
  if (m_pOwner->IsAlignToSlide()) {
    CPRef<CPSlide> slide = m_pOwner->GetSelectedSlides()->GetFirst();
    if (!slide || !slide->GetSlideRect(reference)) return;  // no page to distribute over
  } else {
    m_pOwner->GetObjectsBounds(reference);
  }
  auto lowOf = [&](const CPRectF& b) { return horizontal ? b.left : b.top; };
  auto highOf = [&](const CPRectF& b) { return horizontal ? b.right : b.bottom; };
  float sum = 0;
  std::vector<std::pair<std::size_t, float>> order;  // (index in the selection, leading edge)
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const CPRectF b = objects[i]->GetBounds();
    sum += highOf(b) - lowOf(b);
    order.emplace_back(i, lowOf(b));
  }
  // Objects with the same leading edge keep their selection order, because the sort is stable.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  const float span = highOf(reference) - lowOf(reference);
  const float n = static_cast<float>(objects.size());
  CPUndoCommandData* step = doc ? doc->AddUndoData(m_pOwner, nullptr, kUndoBracket, 1) : nullptr;
  // Moves one object and returns its far edge, read back from the object after the move, as the
  // starting point for the next.
  auto place = [&](CPSlideObject& o, float at) {
    const CPRectF b = o.GetBounds();
    o.MoveTo(horizontal ? CPPointF{at, b.top} : CPPointF{b.left, at});
    return highOf(o.GetBounds());
  };
  float p = lowOf(reference);
  if (sum < span) {
    // There is a gap before the first object and after the last as well, hence n + 1. Three
    // objects 20 wide in a span of 100 from 0 leave 40, so each gap is 10 and they start at 10, 40
    // and 70.
    const float gap = (span - sum) / (n + 1);
    for (const auto& [index, edge] : order) p = place(*objects[index], p + gap);
  } else {
    // Wider together than the reference: they overlap by equal amounts, the first at its start.
    const float gap = objects.size() > 1 ? (sum - span) / (n - 1) : 0.0f;
    for (const auto& [index, edge] : order) p = place(*objects[index], p) - gap;
  }
  if (step) step->Commit();
  if (doc) doc->NotifyObservers(hint::kObjectsChanged, 0);
}

// A size of zero gives an empty text, so the box shows nothing instead of a zero.
std::u16string IMP_commands_selection_objects_arrange::FormatSize(float points) {
  if (points == 0.0f) return {};
  return VLComDlgUtils::FormatOutput(points * drawing::PointsToDisplayUnit(), drawing::DisplayUnitName());
}

// Callers must have checked m_pOwner and that the value is positive. The value is remembered
// because Commit and Spin fall back on it when the box parses to 0.
void IMP_commands_selection_objects_arrange::Resize(float value, bool width) {
  if (width) {
    m_pOwner->SetObjectsWidth(value, true);
    lastWidth_ = value;
  } else {
    m_pOwner->SetObjectsHeight(value, true);
    lastHeight_ = value;
  }
  if (CPDoc* doc = m_pOwner->GetDocument()) doc->NotifyObservers(hint::kObjectsChanged, 0);
}

// Handles a size typed into a box. A request without a control returns with the result untouched;
// a size that cannot be used still answers 1, as the message has been dealt with.
void IMP_commands_selection_objects_arrange::Commit(CPBarEditRequest* r, std::int32_t* result, bool width) {
  if (!r || !r->control || !m_pOwner) return;
  double value = VLComDlgUtils::ParseNumber(r->control->GetEditText(), drawing::DisplayUnitName());
  if (value == 0.0) value = width ? lastWidth_ : lastHeight_;
  SetResult(result, 1);
  // Without a positive size there is nothing to set: the objects stay as they are.
  if (!(value > 0.0)) return;
  Resize(static_cast<float>(value), width);
}

// Adds the signed step to the size in the box, or to the last size set when the text parses to 0.
// A text of 1 with a step of -1 comes to 0, so neither the objects nor the text change.
void IMP_commands_selection_objects_arrange::Spin(CPBarEditRequest* r, std::int32_t* result, bool width) {
  if (!r || !r->control || !m_pOwner) {
    SetResult(result, 0);
    return;
  }
  double value = VLComDlgUtils::ParseNumber(r->control->GetEditText(), u"");
  if (value == 0.0) value = width ? lastWidth_ : lastHeight_;
  value += static_cast<float>(r->step);
  SetResult(result, 1);
  // Written as a negated comparison so that a NaN is turned away too, along with zero and negative
  // sizes.
  if (!(value > 0.0)) return;
  Resize(static_cast<float>(value), width);
  // The text is written here directly because UpdateSize leaves a box alone while it has the
  // focus.
  r->control->SetEditText(FormatSize(static_cast<float>(value)));
}

// Keeps a size box in step with the first selected object. The box is enabled even without a
// selection; a command UI object that is not a bar edit gets no text.
void IMP_commands_selection_objects_arrange::UpdateSize(framework::CCmdUI* ui, bool width) {
  ui->Enable(true);
  const auto* box = dynamic_cast<const CPBarEditCmdUI*>(ui);
  IPBarEdit* edit = box ? box->Edit() : nullptr;
  // What the user is typing stays.
  if (!edit || edit->HasFocus() || !m_pOwner) return;
  edit->SetEditText(FormatSize(width ? m_pOwner->GetFirstObjectWidth() : m_pOwner->GetFirstObjectHeight()));
}

void IMP_commands_selection_objects_arrange::OnObjectProperties(std::uint32_t id) {
  if (m_pOwner) m_pOwner->ShowProperties(IMP_commands_selection::PageOf(id), nullptr);
}
