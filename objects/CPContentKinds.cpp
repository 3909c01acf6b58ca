/*
 * Lets slide objects that hold lines, text boxes, text art and connectors answer clicks, show
 * their handles and be edited in place. Geometry and properties come from the owning CPSlideObject
 * and its drawing. For text, a click asks the owner to set an editor, Activate opens the host's
 * editor through StartEditor, and Deactivate closes it through StopEditor. A connector drag runs
 * BeginTrack, then TrackTo for each move, then EndTrack or CancelTrack. BeginTrack saves the
 * connector's state and picks a step function, EndTrack writes the states before and after as one
 * undo record, and CancelTrack puts the saved state back.
 */
#include "objects/CPContentKinds.h"

#include "platform/drawing/Placement.h"

#include <bit>
#include <cmath>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "document/CPUndoCommandData.h"
#include "document/CPSelection.h"
#include "document/DrawingUtils.h"
#include "document/IPDocObserver.h"
#include "objects/CPSlideObject.h"
#include "objects/IPDrawingOperationHost.h"
#include "platform/gfx/Picture.h"
#include "objects/IPObjectActivationHost.h"
#include "platform/base/Resources.h"

namespace {

float Distance(const CPPointF& a, const CPPointF& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The centre is truncated to whole pixels first, then boxed from 3 before to 4 after. A point at
// (10.8, 20.2) gives the box 7 to 14 by 17 to 24, which is centred on pixel (10, 20) when the
// right and bottom edges are exclusive.
void Dot(IPHandlePainter* dc, const CPPointF& p, std::uint32_t color) {
  const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
  dc->Ellipse(x - 3, y - 3, x + 4, y + 4, color);
}

// Colours hold red in the lowest byte, then green, then blue. 0x0000FFFF is therefore red plus
// green, which is yellow; read in the usual web order it would be cyan.
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr std::uint32_t kGreen = 0x0000FF00;
constexpr std::uint32_t kYellow = 0x0000FFFF;
constexpr std::uint32_t kGlued = 0x00000FFF;  // red (255, 15, 0)
constexpr std::uint32_t kReplaceAndNotify = 0xF0000004;

void Notify(CPSlideObject* owner, std::uint32_t h, std::uintptr_t parameter) {
  if (CPDoc* doc = owner ? owner->GetDocument() : nullptr) doc->NotifyObservers(h, parameter);
}

// A float property of the set (inherited values included); -1 and absent give the default.
float FloatProperty(IAttributeSet* set, std::int32_t id, float fallback) {
  // The property store hands out 32-bit integers, so a float travels as its bit pattern:
  // 0x3F800000 comes back as 1.0. The pattern -1 is a NaN when read as a float, so treating it as
  // absent loses no usable value. The finite check keeps other NaNs and infinities out of the text
  // rectangle.
  std::int32_t bits = 0;
  if (!set || set->Lookup(id, 1, &bits) != S_OK || bits == -1) return fallback;
  const float v = std::bit_cast<float>(bits);
  return std::isfinite(v) ? v : fallback;
}

// Shared by all text objects and null until SetTextHeightMeasure installs a function.
// AnchoredTextRect then returns the whole text area.
CPTextObject::TextHeightMeasure g_measure = nullptr;

// The first adjustment handle within `reach` of p whose kind is not skipped; -1 when none.
template <typename Skip>
std::int32_t AdjustHandleAt(const CPSlideObject& o, const CPPointF& p, float reach, Skip skip) {
  const std::int32_t n = o.GetAdjustHandleCount();
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t kind = o.GetAdjustHandleKind(i);
    // Negative kinds are dropped before the caller's filter sees them. The lowest matching index
    // wins, even when a later handle lies closer to the point.
    if (kind < 0 || skip(kind)) continue;
    CPPointF at;
    o.GetAdjustHandlePos(at, i);
    if (Distance(at, p) < reach) return i;
  }
  return -1;
}

bool HiddenHandleKind(std::int32_t kind) { return kind == 0 || kind == 4 || kind == 5; }

}  // namespace

// ---- in-place editing ---------------------------------------------------------------------------------

bool CPInPlaceTextContent::IsInPlaceActive() const { return GetOwner() && GetOwner()->IsInPlaceActive(); }

// Needs both a host kept by StartEditor and an editor that still has its window. If the window has
// gone, the methods built on this treat the object as not being edited, even though host_ is still
// set.
CPTextEdit* CPInPlaceTextContent::RunningEditor() const {
  CPTextEdit* edit = host_ ? host_->GetTextEditor() : nullptr;
  return edit && edit->HasWindow() ? edit : nullptr;
}

// Returns -1 and leaves this object as it was when the host has no editor or the editor refuses
// the owner. The order matters after that: text is loaded before the mouse message is sent, so the
// click acts on the final text, and observers are told last, when the owner is already marked
// active.
std::int32_t CPInPlaceTextContent::StartEditor(IPObjectActivationHost* host, std::uint32_t message, bool loadText,
                                               std::u16string_view text) {
  CPTextEdit* edit = host ? host->GetTextEditor() : nullptr;
  if (!edit || !edit->BeginEdit(GetOwner())) return -1;
  host_ = host;
  if (loadText) edit->SetText(text);
  host->InvalidateView();
  if (message != edit_message::kNone) edit->SendMouseMessage(message, 0);
  edit->SetFocus();
  GetOwner()->SetInPlaceActive(true);
  Notify(GetOwner(), hint::kTextEditStarted, reinterpret_cast<std::uintptr_t>(GetOwner()));
  return 1;
}

// The text is fetched before EndEdit, while the editor still holds it. A false result means no
// editor was running and `text` was not touched; the Deactivate methods rely on it to send their
// end notification once per editing session.
bool CPInPlaceTextContent::StopEditor(std::u16string* text) {
  CPTextEdit* edit = RunningEditor();
  if (!edit) return false;
  if (text) *text = edit->GetText();
  edit->EndEdit();
  if (GetOwner()) GetOwner()->SetInPlaceActive(false);
  host_ = nullptr;
  return true;
}

// The caller must have checked that there is an owner. With Shift or Control held no editor opens,
// and the result is 1, the same answer OnClick gives when it starts no editing.
std::int32_t CPInPlaceTextContent::StartFromClick(CPClickEvent& click, std::uint32_t message) {
  if (click.keys & (track_keys::kShift | track_keys::kControl)) return 1;
  GetOwner()->SetTextEditor(click.host, message, kReplaceAndNotify);
  return 0;
}

// ---- lines --------------------------------------------------------------------------------------------

std::int32_t CPLineObject::HitTest(const CPPointF& p) {
  CPSlideObject* o = GetOwner();
  if (!o) return hit::kMiss;
  // Small targets are tried before large ones. The ends lie on the line itself, so testing the
  // body first would hide them.
  if (AdjustHandleAt(*o, p, 2.0f, HiddenHandleKind) >= 0) return hit::kAdjust;
  CPPointF pts[9];
  GetHandlePoints(pts);
  if (Distance(pts[0], p) < 2.0f) return hit::kTopLeft;
  if (Distance(pts[2], p) < 2.0f) return hit::kBottomRight;
  // Success from the drawing's hit test is not enough: `part` must also have become nonzero,
  // otherwise the point counts as a miss.
  std::int32_t part = 0;
  if (IDrawing* d = o->ClientDrawing(); d && d->HitTest(p.x, p.y, 2.0f, &part) == S_OK && part != 0)
    return hit::kBody;
  return hit::kMiss;
}

std::int32_t CPLineObject::DrawHandles(IPHandlePainter* dc, IPCoordsMapping* mapping) {
  if (!dc || !mapping || !GetOwner()) return 0;
  CPPointF pts[9];
  GetHandlePoints(pts);
  dc->SaveState();
  // Points 0 and 2 are opposite corners of the bounds and stand for the two ends of the line,
  // matching the two corners HitTest looks at.
  for (int i : {0, 2}) {
    CPPointF d;
    mapping->SlideToDevice(pts[i], d);
    Dot(dc, d, kWhite);
  }
  dc->RestoreState();
  return 0;
}

// ---- text boxes ---------------------------------------------------------------------------------------

void CPTextObject::SetTextHeightMeasure(TextHeightMeasure measure) { g_measure = measure; }

CPRectF CPTextObject::TextArea() const {
  CPSlideObject* o = GetOwner();
  if (!o) return {};
  CPRectF r = o->GetBounds();
  r.Normalize();
  // A shape's type gives its text a rectangle of its own inside the bounds (an ellipse's inscribed
  // box, a star's middle); for text boxes and rectangles it is the bounds.
  CPRectF frame;
  // The shape's own frame replaces the bounds only when it has a positive width and height. An
  // empty or inverted frame leaves the normalized bounds in use.
  if (drawing::TextFrameOf(o->ClientDrawing(), &frame.left, &frame.top, &frame.right, &frame.bottom) &&
      frame.right > frame.left && frame.bottom > frame.top)
    r = frame;
  ComRef<IAttributeSet> set(o->GetProperties());
  // Half of property 459 is added to every margin. With the defaults, left and right lose 7.2 +
  // 0.375 = 7.575 each and top and bottom 3.6 + 0.375 = 3.975 each, so a box of 100 by 50 leaves
  // 84.85 by 42.05 for text.
  const float half = FloatProperty(set.get(), 459, 0.75f) / 2;
  r.InflateSides(-(FloatProperty(set.get(), 129, 7.2f) + half), -(FloatProperty(set.get(), 130, 3.6f) + half),
                 -(FloatProperty(set.get(), 131, 7.2f) + half), -(FloatProperty(set.get(), 132, 3.6f) + half));
  return r;
}

CPRectF CPTextObject::AnchoredTextRect() const {
  CPRectF r = TextArea();
  CPSlideObject* o = GetOwner();
  const float height = g_measure && o ? g_measure(o, r.right - r.left) : 0.0f;
  // Written as a negated comparison so that a NaN height is turned away along with zero and
  // negative ones.
  if (!(height > 0)) return r;
  // For an area from 10 to 110 and text 40 high, anchor 1 gives 40 to 80, anchor 2 gives 70 to 110
  // and the others give 10 to 50. Text taller than the area is not clipped: at height 140, anchor
  // 1 gives -10 to 130.
  switch (o->GetTextAnchor()) {
    case 1: {
      // Both edges are copied first because the second formula still needs the old top after r.top
      // has been overwritten.
      const float top = r.top, bottom = r.bottom;
      r.top = (top + bottom - height) / 2;
      r.bottom = (top + bottom + height) / 2;
      break;
    }
    case 2:
      r.top = r.bottom - height;
      break;
    default:
      r.bottom = r.top + height;
  }
  return r;
}

namespace {
// Compares whole numbers, with the right and bottom edges exclusive. For a rectangle from 10.9 to
// 20.2, x = 10.1 is inside because both truncate to 10, while x = 20.0 is outside.
bool InsideTruncated(const CPRectF& r, const CPPointF& p) {
  const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
  return x >= static_cast<int>(r.left) && x < static_cast<int>(r.right) && y >= static_cast<int>(r.top) &&
         y < static_cast<int>(r.bottom);
}
}  // namespace

std::int32_t CPTextObject::HitTest(const CPPointF& p) {
  CPSlideObject* o = GetOwner();
  if (!o) return hit::kMiss;
  // The base decides first, and its handle codes pass through unchanged. A body hit becomes a
  // frame hit when it misses the text, and a miss becomes a frame hit within 7 units of the
  // bounds, so the border can be grabbed from slightly outside.
  const std::int32_t code = CPBaseObject::HitTest(p);
  if (code == hit::kBody) return InsideTruncated(AnchoredTextRect(), p) ? hit::kBody : hit::kFrame;
  if (code != hit::kMiss) return code;
  CPRectF b = o->GetBounds();
  b.Normalize();
  b.Inflate(7.0f, 7.0f);
  return b.Contains(p) ? hit::kFrame : hit::kMiss;
}

// This is more than a query: a point that is not on the text deactivates the owner, which may end
// an edit in progress. The rotation handle is turned into a miss only after that test.
std::int32_t CPTextObject::HitTestEx(const CPPointF& p, CPHitResult& out) {
  std::int32_t code = HitTest(p);
  if (code != hit::kBody && GetOwner()) GetOwner()->Deactivate();
  if (code == hit::kRotation) code = hit::kMiss;
  out.code = code;
  out.extra = 0;
  return code;
}

void CPTextObject::GetHandlePoints(CPPointF out[9]) const {
  CPSlideObject* o = GetOwner();
  if (!o) return CPBaseObject::GetHandlePoints(out);
  // The base's points on the bounds grown by 4 outward, whichever way the axes run.
  const CPRectF b = o->GetBounds();
  // The sign follows the direction of each axis, so flipped bounds also grow outward: left 100 and
  // right 20 become 104 and 16. A fixed +4 would shrink them.
  const float gx = b.right >= b.left ? 4.0f : -4.0f, gy = b.bottom >= b.top ? 4.0f : -4.0f;
  const CPRectF g(b.left - gx, b.top - gy, b.right + gx, b.bottom + gy);
  CPMatrix m, inv;
  o->GetTransform(m);
  o->GetInverseTransform(inv);
  // Without the translation, the transformed unit vector measures only the scale of the x axis.
  // The lift is multiplied by that scale because the inverse transform below divides it out again:
  // at a uniform scale of 2 the lift is 28 here and 14 afterwards.
  m.ClearTranslation();
  CPPointF unit{1.0f, 0.0f};
  m.TransformPoint(unit);
  const float lift = 14.0f * std::hypot(unit.x, unit.y);
  const float mx = (g.left + g.right) / 2, my = (g.top + g.bottom) / 2;
  // The order is fixed and other code indexes into it: four corners going round from left/top,
  // then the middles of the top, right, bottom and left edges, then the rotation handle.
  const CPPointF pts[9] = {{g.left, g.top}, {g.right, g.top}, {g.right, g.bottom}, {g.left, g.bottom}, {mx, g.top},
                           {g.right, my},   {mx, g.bottom},   {g.left, my},        {mx, g.top - lift}};
  for (int i = 0; i < 9; ++i) {
    out[i] = pts[i];
    inv.TransformPoint(out[i]);
  }
}

HRESULT CPTextObject::GetContentFlags(std::int32_t* flags) {
  if (flags) *flags = 257;
  return 0;
}

// Answers 2 on the text, 1 elsewhere within the bounds and 0 outside. The text is tested first
// because tall text can reach past the bounds, and such a point still counts as text.
HRESULT CPTextObject::HitTestContent(float x, float y, std::int32_t* part) {
  if (!part) return 0;
  CPSlideObject* o = GetOwner();
  *part = 0;
  if (!o) return 0;
  CPRectF b = o->GetBounds();
  b.Normalize();
  if (InsideTruncated(AnchoredTextRect(), {x, y}))
    *part = 2;
  else if (b.Contains({x, y}))
    *part = 1;
  return 0;
}

std::int32_t CPTextObject::DrawHandles(IPHandlePainter* dc, IPCoordsMapping* mapping) {
  if (!dc || !mapping || !GetOwner()) return 0;
  CPPointF pts[9];
  GetHandlePoints(pts);
  // Source and result are the same point, so the mapping has to read both coordinates before it
  // writes either.
  for (auto& p : pts) mapping->SlideToDevice(p, p);
  dc->SaveState();
  int frame[8];
  for (int i = 0; i < 4; ++i) {
    frame[2 * i] = static_cast<int>(pts[i].x);
    frame[2 * i + 1] = static_cast<int>(pts[i].y);
  }
  dc->Outline(frame, 4, 0x00808080, 7);  // grey, 7 pixels wide
  // The dots come after the outline so that the wide grey frame does not cover them.
  for (int i = 0; i < 8; ++i) Dot(dc, pts[i], kWhite);
  if (CanRotate()) Dot(dc, pts[8], kGreen);
  dc->RestoreState();
  return 0;
}

std::int32_t CPTextObject::OnClick(CPClickEvent& click) {
  CPSlideObject* o = GetOwner();
  if (o && click.hit == hit::kBody && !IsInPlaceActive()) {
    // The original kind of click is passed on, so the editor can react to a right or double click
    // as if it had received the click itself.
    const std::uint32_t message = click.kind == CPClickEvent::kRightDown     ? edit_message::kRightButtonDown
                                  : click.kind == CPClickEvent::kDoubleClick ? edit_message::kLeftButtonDoubleClick
                                                                             : edit_message::kLeftButtonDown;
    return StartFromClick(click, message);
  }
  if (o) o->Deactivate();
  return 1;
}

// No text is loaded here, since the editor is given the owner itself in BeginEdit. Text art
// differs: its text is a string property and must be handed over explicitly.
std::int32_t CPTextObject::Activate(IPObjectActivationHost* host, std::uint32_t message, std::uint32_t) {
  return StartEditor(host, message, false, {});
}

void CPTextObject::Deactivate() {
  CPSlideObject* o = GetOwner();
  if (!o || !StopEditor(nullptr)) return;
  // Editing that leaves no text gives the object its main content back.
  if (!o->GetText() || !o->GetText()->HasText()) {
    // Types 13 to 18 get their placeholder content back if they have one; all others get the
    // object's own content. Nothing is attached when that content is this text object itself. The
    // owner stays in a local variable, so the notification below does not depend on this object's
    // link to it after the swap.
    const std::int32_t type = o->GetPlaceholderType();
    CPBaseObject* main = type >= 13 && type <= 18 && o->PlaceholderContent() ? o->PlaceholderContent() : o->OwnContent();
    if (main && main != this) o->AttachClientObject(main, main, main, nullptr, nullptr, -1);
  }
  Notify(o, hint::kTextEditEnded, reinterpret_cast<std::uintptr_t>(o));
}

HRESULT CPTextObject::Paint(std::int32_t phase, IDrawingsDrawContext* context, std::int32_t) {
  CPSlideObject* o = GetOwner();
  // While the editor is open it shows the text itself, and painting here as well would draw it
  // twice.
  if (phase != 1 || !o || RunningEditor()) return 0;
  IPDrawingOperationHost* host = DrawingHostOf(context);
  if (CPTextDraw* draw = host ? host->GetTextDraw() : nullptr) draw->DrawObjectText(o, TextArea(), context);
  return 0;
}

void CPTextObject::CommitTextEdit() {
  if (CPTextEdit* edit = RunningEditor()) edit->CommitText();
}

void CPTextObject::SelectTextRange(std::int32_t first, std::int32_t last) {
  if (CPTextEdit* edit = RunningEditor()) edit->SelectRange(first, last);
}

void CPTextObject::AddContextMenuItems(CPContextMenuInfo& menu, bool several) {
  menu.AddItem(content_menu::kFont, content_menu::kFontText);
  if (!several) menu.AddItem(content_menu::kEditText, content_menu::kEditTextText);
}

// The result is false for every code, even after the object has been selected again, so callers
// cannot tell from it whether the record was recognised.
bool CPTextObject::Reselect(CPUndoRedoContext& context, CPUndoCommandData& data) {
  if (data.GetCode() != 0x300) return false;
  CPSlideObject* o = GetOwner();
  if (o && context.GetData() == 0) o->Select(1);
  Notify(o, hint::kObjectChanged, reinterpret_cast<std::uintptr_t>(this));
  return false;
}

bool CPTextObject::Undo(CPUndoRedoContext& context, CPUndoCommandData& data) { return Reselect(context, data); }
bool CPTextObject::Redo(CPUndoRedoContext& context, CPUndoCommandData& data) { return Reselect(context, data); }
// A 0x300 record is claimed here with nothing to release; other codes go to the base.
bool CPTextObject::FreeData(CPUndoCommandData& data) {
  return data.GetCode() == 0x300 || CPBaseObject::FreeData(data);
}

// ---- text art -----------------------------------------------------------------------------------------

void CPTextArtObject::SetText(std::u16string_view text) {
  CPSlideObject* o = GetOwner();
  if (!o || !o->ClientDrawing()) return;
  ComRef<IAttributeSet> set(o->GetProperties());
  if (set) set->SetString(kTextProperty, text);
  // Must follow SetString: the drawing is told to update its text from the property just written.
  o->ClientDrawing()->Update(drawing::kUpdateText, 0);
}

std::u16string CPTextArtObject::GetText() const {
  CPSlideObject* o = GetOwner();
  // The drawing has to prepare its properties before the text is read. If that fails, the result
  // is an empty string, the same as for art without text.
  if (!o || !o->ClientDrawing() || FAILED(o->ClientDrawing()->Update(drawing::kUpdatePrepareRead, 0))) return {};
  ComRef<IAttributeSet> set(o->GetProperties());
  std::u16string text;
  if (!set || set->GetString(kTextProperty, 1, &text) != S_OK) return {};
  return text;
}

bool CPTextArtObject::Init() {
  if (!CPBaseObject::Init()) return false;
  SetText(base::LoadStringOrEmpty(content_menu::kTextArtDefaultText));
  return true;
}

std::int32_t CPTextArtObject::Activate(IPObjectActivationHost* host, std::uint32_t message, std::uint32_t) {
  return StartEditor(host, message, true, GetText());
}

void CPTextArtObject::Deactivate() {
  std::u16string text;
  if (!StopEditor(&text)) return;
  // Keeps the property from being left empty when the user deletes everything. The new text is
  // stored before the notification, so observers that read it get the final value.
  if (text.empty()) text = u"Add Text Here";
  SetText(text);
  Notify(GetOwner(), hint::kTextEditEnded, reinterpret_cast<std::uintptr_t>(GetOwner()));
}

void CPTextArtObject::AddContextMenuItems(CPContextMenuInfo& menu, bool several) {
  if (!several) menu.AddItem(content_menu::kEditText, content_menu::kEditTextText);
}

// Only a double click opens the editor. Unlike a text box, the part hit and the Shift and Control
// keys are not looked at.
std::int32_t CPTextArtObject::OnClick(CPClickEvent& click) {
  CPSlideObject* o = GetOwner();
  if (o && click.kind == CPClickEvent::kDoubleClick && !IsInPlaceActive()) {
    o->SetTextEditor(click.host, edit_message::kLeftButtonDoubleClick, kReplaceAndNotify);
    return 0;
  }
  if (o) o->Deactivate();
  return 1;
}

// ---- connectors --------------------------------------------------------------------------------------

void CPConnectorState::Write(CPUndoCommandData& data) const {
  // Read expects exactly this order: point count, points, four sides, then the three pairs. A
  // connector without adjustment handles takes 1 + 4 + 4 + 6 = 15 values, and each handle adds
  // two.
  data.WriteInt32(static_cast<std::int32_t>(points.size()));
  for (const CPPointF& p : points) {
    data.WriteFloat(p.x);
    data.WriteFloat(p.y);
  }
  for (float v : {bounds.left, bounds.top, bounds.right, bounds.bottom}) data.WriteFloat(v);
  for (const std::int32_t* pair : {shapeId, site, connected}) {
    data.WriteInt32(pair[0]);
    data.WriteInt32(pair[1]);
  }
}

bool CPConnectorState::Read(CPUndoCommandData& data) {
  const auto n = data.ReadInt32();
  // Two ends and at most a few hundred adjustment handles; anything else is a damaged record.
  if (!n || *n < 2 || *n > 1024) return false;
  points.assign(static_cast<std::size_t>(*n), {});
  for (CPPointF& p : points) {
    // Declarators in one declaration are evaluated left to right, so x is read before y. As
    // arguments of one call, the two reads would have no fixed order.
    const auto x = data.ReadFloat(), y = data.ReadFloat();
    if (!x || !y) return false;
    p = {*x, *y};
  }
  float* sides[] = {&bounds.left, &bounds.top, &bounds.right, &bounds.bottom};
  for (float* v : sides) {
    const auto f = data.ReadFloat();
    if (!f) return false;
    *v = *f;
  }
  for (std::int32_t* pair : {shapeId, site, connected})
    for (int i = 0; i < 2; ++i) {
      const auto v = data.ReadInt32();
      if (!v) return false;
      pair[i] = *v;
    }
  return true;
}

CPConnectorObject::~CPConnectorObject() = default;

bool CPConnectorObject::Init() {
  // A second call fails because connector_ is already set. The results of the two Attach calls are
  // not checked, so true does not promise a connector; that is why other methods test connector_
  // before using it.
  if (!CPBaseObject::Init() || connector_) return false;
  IDrawing* d = GetOwner()->ClientDrawing();
  connector_.Attach(d);
  advise_.Attach(d);
  return true;
}

CPBaseObject* CPConnectorObject::Clone(CPSlideObject* newOwner) const {
  CPBaseObject* c = CPBaseObject::Clone(newOwner);
  c->Init();
  return c;
}

void CPConnectorObject::Disconnect() {
  if (!connector_) return;
  connector_->Disconnect(0);
  connector_->Disconnect(1);
}

void CPConnectorObject::OnFinalRelease() {
  // Disconnect does nothing once connector_ is empty, so the ends must be loosened before the
  // references are released.
  Disconnect();
  connector_.Release();
  advise_.Release();
  CPBaseObject::OnFinalRelease();
}

void CPConnectorObject::AddContextMenuItems(CPContextMenuInfo& menu, bool several) {
  if (several) return;
  for (std::uint32_t i = 0; i < 3; ++i)
    menu.AddItem(content_menu::kStraightConnector + i, content_menu::kStraightConnectorText + i);
}

bool CPConnectorObject::SetRoutingCommand(std::uint32_t command) {
  if (command < content_menu::kStraightConnector || command > content_menu::kCurvedConnector) return false;
  CPSlideObject* o = GetOwner();
  ComRef<IConnector> c;
  if (o && o->ClientDrawing() && c.Attach(o->ClientDrawing()) == S_OK) {
    // The three command ids are consecutive and their offset is the routing value: the first gives
    // 0, the last 2. The menu loop above depends on the same order for its ids and strings.
    c->SetRouting(static_cast<std::int32_t>(command - content_menu::kStraightConnector));
    Notify(o, hint::kObjectChanged, reinterpret_cast<std::uintptr_t>(o));
  }
  return true;
}

bool CPConnectorObject::OnCmdMsg(framework::CmdMsg& msg) {
  if (msg.kind == framework::CmdKind::Command && msg.id >= content_menu::kStraightConnector &&
      msg.id <= content_menu::kCurvedConnector)
    return msg.probe || SetRoutingCommand(msg.id);
  return CPBaseObject::OnCmdMsg(msg);
}

CPConnectorState CPConnectorObject::TakeState() const {
  CPConnectorState s;
  CPSlideObject* o = GetOwner();
  if (!o) return s;
  s.bounds = o->GetBounds();
  // Points 0 and 1 are the two ends and exist even without a connector, so the adjustment handles
  // start at index 2.
  s.points.assign(2, {});
  if (connector_) {
    for (std::int32_t end = 0; end < 2; ++end) {
      connector_->GetEndPoint(end, &s.points[end].x, &s.points[end].y);
      std::int32_t count = 0;
      if (connector_->IsConnected(end, &count) != S_OK || count == 0) continue;
      ComRef<IDrawing> shape;
      IDrawing* raw = nullptr;
      if (connector_->GetConnectedShape(end, &raw) == S_OK && raw) {
        shape = ComRef<IDrawing>(raw);
        // The glued shape is remembered by id rather than by pointer, so the state can outlive the
        // shape and ApplyState can look it up again.
        shape->GetId(&s.shapeId[end]);
      }
      connector_->GetConnectedSite(end, &s.site[end]);
      s.connected[end] = 1;
    }
  }
  const std::int32_t n = o->GetAdjustHandleCount();
  for (std::int32_t i = 0; i < n; ++i) {
    // Only handles of kind 1 are saved. ApplyState walks the handles with the same test and order,
    // which is what pairs each saved point with its handle.
    if (o->GetAdjustHandleKind(i) != 1) continue;
    CPPointF p;
    o->GetAdjustHandlePos(p, i);
    s.points.push_back(p);
  }
  return s;
}

void CPConnectorObject::ApplyState(const CPConnectorState& s) {
  CPSlideObject* o = GetOwner();
  if (!o || !connector_ || s.points.size() < 2) return;
  CPSlide* slide = o->GetSlide();
  for (std::int32_t end = 0; end < 2; ++end) {
    connector_->Disconnect(end);
    if (!s.connected[end]) {
      connector_->SetEndPoint(end, s.points[end].x, s.points[end].y);
      continue;
    }
    // Glue again to the shape of that id when it is still on the slide.
    CPSlideObject* target = slide ? slide->GetObjectById(s.shapeId[end]) : nullptr;
    ComRef<IConnectionSites> sites;
    std::uint32_t token = 0;
    if (target && target->ClientDrawing() && sites.Attach(target->ClientDrawing()) == S_OK &&
        sites->MakeConnection(s.site[end], advise_.get(), &token) == S_OK)
      connector_->Connect(end, s.site[end], sites.get(), token);
  }
  o->SetBounds(s.bounds);
  const std::int32_t n = o->GetAdjustHandleCount();
  std::size_t next = 2;
  // Stops at the shorter of the two lists, so a connector whose number of handles has changed
  // neither reads past the saved points nor addresses a missing handle.
  for (std::int32_t i = 0; i < n && next < s.points.size(); ++i)
    if (o->GetAdjustHandleKind(i) == 1) {
      o->SetAdjustHandlePos(i, s.points[next].x, s.points[next].y);
      ++next;
    }
}

std::int32_t CPConnectorObject::HitTest(const CPPointF& p) {
  CPSlideObject* o = GetOwner();
  if (!o) return hit::kMiss;
  if (HasAdjustHandles()) {
    // Handles win over ends and ends over the body, which settles points within 10 units of
    // several of them.
    const std::int32_t i = AdjustHandleAt(*o, p, 10.0f, [](std::int32_t k) { return k >= 3 && k <= 5; });
    if (i >= 0) {
      // During a drag the hit also records which handle StepAdjust will move. Any other caller
      // that hit-tests in the middle of a drag must save and restore this index, as GetCursor
      // does.
      if (record_) record_->adjustIndex = i;
      return hit::kAdjust;
    }
  }
  if (connector_) {
    for (std::int32_t end = 0; end < 2; ++end) {
      CPPointF at;
      if (connector_->GetEndPoint(end, &at.x, &at.y) == S_OK && Distance(at, p) < 10.0f)
        return end == 0 ? hit::kConnectorStart : hit::kConnectorEnd;
    }
  }
  std::int32_t part = 0;
  if (IDrawing* d = o->ClientDrawing(); d && d->HitTest(p.x, p.y, 10.0f, &part) == S_OK && part != 0)
    return hit::kBody;
  return hit::kMiss;
}

std::int32_t CPConnectorObject::HitTestEx(const CPPointF& p, CPHitResult& out) {
  out.code = HitTest(p);
  return out.code;
}

std::int32_t CPConnectorObject::GetCursor(const CPPointF& p) {
  // Asking for the cursor must not switch the handle of an adjustment drag under way.
  const std::int32_t adjusting = record_ ? record_->adjustIndex : -1;
  const std::int32_t code = HitTest(p);
  if (record_) record_->adjustIndex = adjusting;
  switch (code) {
    case hit::kAdjust:
      return cursor::kAdjust;
    case hit::kConnectorStart:
    case hit::kConnectorEnd:
      return cursor::kConnectorEnd;
    default:
      return cursor::kNone;
  }
}

std::int32_t CPConnectorObject::DrawHandles(IPHandlePainter* dc, IPCoordsMapping* mapping) {
  CPSlideObject* o = GetOwner();
  if (!dc || !mapping || !o || !connector_) return 0;
  dc->SaveState();
  for (std::int32_t end = 0; end < 2; ++end) {
    CPPointF at, d;
    connector_->GetEndPoint(end, &at.x, &at.y);
    std::int32_t count = 0;
    connector_->IsConnected(end, &count);
    mapping->SlideToDevice(at, d);
    Dot(dc, d, count ? kGlued : kGreen);
  }
  if (HasAdjustHandles()) {
    const std::int32_t n = o->GetAdjustHandleCount();
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int32_t kind = o->GetAdjustHandleKind(i);
      if (kind < 0 || HiddenHandleKind(kind)) continue;
      CPPointF at, d;
      o->GetAdjustHandlePos(at, i);
      mapping->SlideToDevice(at, d);
      Dot(dc, d, kYellow);
    }
  }
  dc->RestoreState();
  return 0;
}

std::int32_t CPConnectorObject::BeginTrack(CPTrackEvent& e) {
  CPSlideObject* o = GetOwner();
  if (!o) return 2;
  moved_ = false;
  // The state has to exist before HitTest runs below, because HitTest stores the adjustment handle
  // in it. A state already held is kept, so it still describes the connector before the first
  // change.
  if (!record_) record_ = std::make_unique<CPConnectorState>(TakeState());
  targets_.Release();
  std::int32_t& handle = o->TrackHandle();
  if (e.kind == CPTrackEvent::kFollower) {
    handle = e.handle;
  } else {
    handle = HitTest({e.x, e.y});
    // Followers receive only a body drag; for an end or an adjustment handle they are given -1.
    e.handle = handle == hit::kBody ? hit::kBody : -1;
  }
  o->TrackLastPoint() = {e.x, e.y};
  switch (handle) {
    case hit::kBody:
      // A connector dragged alone lets go of both shapes. In a drag of several objects it may stay
      // glued to shapes that are moving too.
      step_ = e.kind == CPTrackEvent::kSingle ? &CPConnectorObject::StepMoveAndDetach
                                              : &CPConnectorObject::StepMoveWithSelection;
      break;
    case hit::kAdjust:
      step_ = &CPConnectorObject::StepAdjust;
      break;
    case hit::kConnectorStart:
      step_ = &CPConnectorObject::StepStartEnd;
      break;
    case hit::kConnectorEnd:
      step_ = &CPConnectorObject::StepEndEnd;
      break;
    default:
      step_ = &CPConnectorObject::StepNone;
  }
  if (handle != hit::kMiss) return 0;
  record_.reset();
  return 2;
}

std::int32_t CPConnectorObject::TrackTo(CPTrackEvent& e) {
  CPSlideObject* o = GetOwner();
  if (!o || o->TrackHandle() == hit::kMiss) return -1;
  CPPointF& last = o->TrackLastPoint();
  CPPointF to{e.x, e.y};
  // A follower receives a distance, others a position. With the last point at (100, 50), a leader
  // at (105, 48) has its event rewritten to (5, -2), and a follower adds that to its own last
  // point.
  if (e.kind == CPTrackEvent::kFollower) to = {last.x + e.x, last.y + e.y};
  // A leader always hands its followers the step, also an empty one.
  if (e.kind == CPTrackEvent::kLeader) {
    e.x = to.x - last.x;
    e.y = to.y - last.y;
  }
  if (to.x == last.x && to.y == last.y) return 0;
  moved_ = true;
  (this->*step_)(last, to);
  last = to;
  return 0;
}

bool CPConnectorObject::ShiftBounds(const CPPointF& from, const CPPointF& to) {
  CPSlideObject* o = GetOwner();
  CPRectF b = o->GetBounds();
  b.Offset({to.x - from.x, to.y - from.y});
  // The size is the same before and after the offset, so this turns away bounds narrower or
  // flatter than 0.001. False tells the callers that nothing moved and that the glue should stay.
  if (std::fabs(b.right - b.left) < 0.001f || std::fabs(b.bottom - b.top) < 0.001f) return false;
  o->SetBounds(b);
  return true;
}

void CPConnectorObject::StepMoveAndDetach(const CPPointF& from, const CPPointF& to) {
  if (ShiftBounds(from, to)) Disconnect();
}

void CPConnectorObject::StepMoveWithSelection(const CPPointF& from, const CPPointF& to) {
  if (!ShiftBounds(from, to) || !connector_) return;
  CPDoc* doc = GetDocument();
  CPSelection* selection = doc ? doc->GetSelection() : nullptr;
  for (std::int32_t end = 0; end < 2; ++end) {
    std::int32_t count = 0;
    if (connector_->IsConnected(end, &count) != S_OK || count == 0) continue;
    IDrawing* raw = nullptr;
    std::int32_t id = 0;
    if (connector_->GetConnectedShape(end, &raw) == S_OK && raw) {
      ComRef<IDrawing> shape(raw);
      shape->GetId(&id);
    }
    // An end stays glued only when its shape is known and selected, since that shape moves along.
    // The test of `raw` comes first because `id` is meaningless without a shape.
    if (!raw || !selection || !selection->IsSelectedById(id)) connector_->Disconnect(end);
  }
}

void CPConnectorObject::MoveEnd(std::int32_t end, const CPPointF& to) {
  if (!connector_) return;
  // The target is looked up afresh at every move, so the end can glue, let go and glue elsewhere
  // within one drag. targets_ is kept afterwards for DrawFeedback to show its sites.
  targets_.Release();
  CPPointF at = to;
  CPSlideObject* o = GetOwner();
  if (IPTrackHost* host = o ? o->GetTrackHost() : nullptr) targets_ = ComRef<IConnectionSites>(host->HitTestAt(at));
  connector_->Disconnect(end);
  std::uint32_t token = 0;
  const std::int32_t site = targets_ ? drawing_utils::FindNearestConnectionSite(targets_.get(), at) : -1;
  // A failure at any stage, including no site found, falls through to placing the end free at the
  // pointer.
  if (site >= 0 && targets_->MakeConnection(site, advise_.get(), &token) == S_OK &&
      connector_->Connect(end, site, targets_.get(), token) == S_OK)
    return;
  connector_->SetEndPoint(end, at.x, at.y);
}

std::int32_t CPConnectorObject::DrawFeedback(IDrawingsDrawContext* context) {
  CPSlideObject* o = GetOwner();
  if (IPTrackHost* host = o ? o->GetTrackHost() : nullptr) host->DrawConnectionSites(targets_.get());
  return CPBaseObject::DrawFeedback(context);
}

void CPConnectorObject::StepAdjust(const CPPointF&, const CPPointF& to) {
  // The handle goes to the pointer's absolute position, so the previous point is not needed.
  if (record_ && record_->adjustIndex >= 0) GetOwner()->SetAdjustHandlePos(record_->adjustIndex, to.x, to.y);
}

std::int32_t CPConnectorObject::EndTrack(CPTrackEvent& e) {
  CPSlideObject* o = GetOwner();
  step_ = &CPConnectorObject::StepNone;
  if (o) o->TrackHandle() = hit::kMiss;
  if (!record_) {
    if (e.kind == CPTrackEvent::kLeader) e.changed = moved_;
  } else {
    if (moved_) {
      if (CPUndoCommandData* data = o ? o->OpenEditRecord(this, kUndoCode) : nullptr) {
        // Both states share one record, before first and after second, in the order ReplayRecord
        // reads them. When no record can be opened, the move stands without an undo step.
        record_->Write(*data);
        TakeState().Write(*data);
        data->Commit();
      }
    }
    // Only a connector that moved reports a change: a drag that did nothing leaves no undo step.
    e.changed = moved_;
    record_.reset();
  }
  moved_ = false;
  if (o) o->ClearTrackHost();
  targets_.Release();
  return 0;
}

std::int32_t CPConnectorObject::CancelTrack() {
  CPSlideObject* o = GetOwner();
  step_ = &CPConnectorObject::StepNone;
  if (o) o->TrackHandle() = hit::kMiss;
  if (record_) {
    // Restores the glue as well as the positions, because ends may have been disconnected or
    // joined to other shapes during the drag.
    ApplyState(*record_);
    record_.reset();
  }
  moved_ = false;
  targets_.Release();
  if (o) o->ClearTrackHost();
  return 0;
}

bool CPConnectorObject::ReplayRecord(CPUndoCommandData& data, bool after) {
  if (data.GetCode() != kUndoCode) return false;
  CPConnectorState before, next;
  // Both states are read completely before either is applied, so a record damaged in its second
  // half leaves the connector unchanged, even for an undo that needs only the first.
  if (!before.Read(data) || !next.Read(data)) return false;
  ApplyState(after ? next : before);
  if (CPSlideObject* o = GetOwner()) {
    o->Select(1);
    Notify(o, hint::kObjectChanged, reinterpret_cast<std::uintptr_t>(o));
  }
  return true;
}

bool CPConnectorObject::Undo(CPUndoRedoContext&, CPUndoCommandData& data) { return ReplayRecord(data, false); }
bool CPConnectorObject::Redo(CPUndoRedoContext&, CPUndoCommandData& data) { return ReplayRecord(data, true); }

