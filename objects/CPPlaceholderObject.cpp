/*
 * Draws the prompt and the handles of an empty placeholder and turns hits and clicks on it into
 * editing. Type, area and bounds are read from the owning slide object when they are needed and
 * never kept here, so the methods that use the owner first deal with a missing one. RawHitTest
 * finds the hit code, HitTest and HitTestEx end the activation for anything but the body, and
 * OnClick relies on the code already carried by the event.
 */
#include "objects/CPPlaceholderObject.h"

#include <cmath>

#include "document/CPHeaderFooterSettings.h"
#include "objects/CPSlideObject.h"
#include "objects/IPDrawingOperationHost.h"
#include "platform/gfx/Picture.h"
#include "objects/IPObjectActivationHost.h"
#include "platform/base/Resources.h"
#include "platform/drawing/paint/DrawContext.h"

// A null context gives a null host, which Paint treats as nothing to draw.
IPDrawingOperationHost* DrawingHostOf(IDrawingsDrawContext* context) {
  return context ? static_cast<IPDrawingOperationHost*>(context->GetHost()) : nullptr;
}

namespace {

constexpr std::uint32_t kReplaceAndNotify = 0xF0000004;
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr std::uint32_t kGrey = 0x00808080;

// Truncation is toward zero and the right and bottom edges lie outside: with sides 0 and 20, x
// 19.9 counts as 19 and is inside, 20.0 is outside, and -0.5 becomes 0 and is inside.
bool InsideTruncated(const base::Rect& r, float x, float y) {
  const int px = static_cast<int>(x), py = static_cast<int>(y);
  return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
}

base::Rect NormalisedIntRect(const CPRectF& f) {
  base::Rect r;
  f.ToRect(r);
  // A flipped rectangle has its sides reversed, and the half-open test would then never match.
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

}  // namespace

// Both tables end at type 25: pictures (26) and the types above lie outside them and are not
// activated by a click.
bool CPPlaceholderObject::IsClickToEdit(std::int32_t type) {
  // Types 0 and 5 to 12 are in neither table, so OnClick opens no editor for them.
  return (type >= 1 && type <= 4) || (type >= 13 && type <= 18);
}

bool CPPlaceholderObject::IsDoubleClickToEdit(std::int32_t type) { return type >= 19 && type <= 25; }

CPBaseObject* CPPlaceholderObject::Clone(CPSlideObject* newOwner) const {
  auto* c = new CPPlaceholderObject;
  c->SetOwner(newOwner);
  return c;
}

std::int32_t CPPlaceholderObject::Activate(IPObjectActivationHost* host, std::uint32_t message, std::uint32_t flags) {
  CPSlideObject* o = GetOwner();
  if (!o) return 2;
  // ActivatePlaceholder may replace this content, so the slide object is held for the whole call
  // and the later code goes through o. After it, this is only compared as an address, which also
  // stops the activation from calling itself.
  CPRef<CPSlideObject> keep(o);
  const std::int32_t result = o->ActivatePlaceholder(0, 0);
  // The slide may have put another content in place of this one; that content takes over.
  if (result == 1 && o->CurrentContent() && o->CurrentContent() != this)
    o->CurrentContent()->Activate(host, message, flags);
  return result;
}

HRESULT CPPlaceholderObject::GetContentFlags(std::int32_t* flags) {
  if (flags) *flags = 257;
  return 0;
}

HRESULT CPPlaceholderObject::HitTestContent(float x, float y, std::int32_t* part) {
  if (!part) return 0;
  *part = 0;
  CPSlideObject* o = GetOwner();
  IDrawing* d = o ? o->ClientDrawing() : nullptr;
  CPRectF b;
  // Without a drawing, or when its bounds cannot be read, the part stays 0 and the call still
  // succeeds.
  if (d && d->GetBounds(&b.left, &b.top, &b.right, &b.bottom) == S_OK && InsideTruncated(NormalisedIntRect(b), x, y))
    *part = 1;
  return 0;
}

HRESULT CPPlaceholderObject::Paint(std::int32_t phase, IDrawingsDrawContext* context, std::int32_t) {
  CPSlideObject* o = GetOwner();
  if (phase != 1 || !o) return 0;
  // Prompts belong to the editing views: never in the show, in pictures, in print or in the server item.
  IPDrawingOperationHost* host = DrawingHostOf(context);
  if (!host || host->GetTargetKind() != draw_target::kEditingView) return 0;
  CPTextDraw* draw = host->GetTextDraw();
  if (!draw) return 0;
  const std::int32_t type = o->GetPlaceholderType();
  if (type < 0 || type > placeholder_prompt::kLastType) return 0;
  // Type 13, for example, loads string 17387 + 13 = 17400; the range check above keeps the id
  // within the prompt block.
  std::optional<std::u16string> prompt = base::LoadString(placeholder_prompt::kFirstString + static_cast<std::uint32_t>(type));
  if (!prompt) return 0;
  if (prompt->size() > placeholder_prompt::kMaxLength) prompt->resize(placeholder_prompt::kMaxLength);
  CPRectF bounds = o->GetBounds();
  bounds.Normalize();
  const std::int32_t area = o->GetPlaceholderArea();
  const bool title = IsTitlePlaceholderType(type, area);
  // Titles are centred in their placeholder, other prompts start at the top.
  draw->DrawTextBuffer(context, o, *prompt, bounds, PlaceholderTypeToTextType(type, area), title ? 1 : 0);
  return 0;
}

std::int32_t CPPlaceholderObject::DrawHandles(IPHandlePainter* dc, IPCoordsMapping* mapping) {
  CPSlideObject* o = GetOwner();
  if (!dc || !mapping || !o) return 0;
  dc->SaveState();
  CPRectF device;
  mapping->SlideToDeviceRect(o->GetBounds(), device);
  base::Rect r;
  device.ToRect(r);
  r = {r.left - 3, r.top - 3, r.right + 3, r.bottom + 3};
  const int frame[8] = {r.left, r.top, r.right, r.top, r.right, r.bottom, r.left, r.bottom};
  dc->Outline(frame, 4, kGrey, 7);
  const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
  const int pts[8][2] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom},
                         {mx, r.top},     {r.right, my},    {mx, r.bottom},     {r.left, my}};
  // Each handle spans 7 units around its point: a corner at 100 gives 97 to 104.
  for (const auto& p : pts) dc->Ellipse(p[0] - 3, p[1] - 3, p[0] + 4, p[1] + 4, kWhite);
  dc->RestoreState();
  return 0;
}

std::int32_t CPPlaceholderObject::RawHitTest(const CPPointF& p) {
  CPSlideObject* o = GetOwner();
  if (!o) return hit::kMiss;
  std::int32_t code = CPBaseObject::HitTest(p);
  if (code != hit::kMiss) return code;
  CPRectF b = o->GetBounds();
  b.Normalize();
  // Inflating needs ordered sides, since a flipped rectangle would shrink. Contains takes the
  // interior too, so whatever the base test missed within these enlarged bounds is kFrame.
  b.Inflate(7.0f, 7.0f);
  if (b.Contains(p)) return hit::kFrame;
  // An empty placeholder draws neither fill nor line: its outer rectangle is what can be hit.
  CPRectF outer;
  if (IDrawing* d = o->ClientDrawing();
      d && d->GetOuterBounds(&outer.left, &outer.top, &outer.right, &outer.bottom) == S_OK) {
    outer.Normalize();
    if (outer.Contains(p)) return hit::kBody;
  }
  return hit::kMiss;
}

std::int32_t CPPlaceholderObject::HitTest(const CPPointF& p) {
  std::int32_t code = RawHitTest(p);
  // Only a body hit keeps the activation; a rotation hit ends it and is then reported as a miss.
  if (code == hit::kBody) return code;
  Deactivate();
  return code == hit::kRotation ? hit::kMiss : code;
}

std::int32_t CPPlaceholderObject::HitTestEx(const CPPointF& p, CPHitResult& out) {
  std::int32_t code = RawHitTest(p);
  if (code != hit::kBody) {
    Deactivate();
    // Unlike HitTest, this variant also deactivates the owning slide object.
    if (GetOwner()) GetOwner()->Deactivate();
  }
  if (code == hit::kRotation) code = hit::kMiss;
  out.code = code;
  out.extra = 0;
  return code;
}

std::int32_t CPPlaceholderObject::OnClick(CPClickEvent& click) {
  CPSlideObject* o = GetOwner();
  if (click.hit != hit::kBody || !o) {
    Deactivate();
    return 1;
  }
  const std::int32_t type = o->GetPlaceholderType();
  // Type 20 passes only with a double click, while type 2 passes with any kind, the right button
  // included.
  if (!IsClickToEdit(type) && !(IsDoubleClickToEdit(type) && click.kind == CPClickEvent::kDoubleClick)) return 1;
  const std::uint32_t message = click.kind == CPClickEvent::kRightDown     ? edit_message::kRightButtonDown
                                : click.kind == CPClickEvent::kDoubleClick ? edit_message::kLeftButtonDoubleClick
                                                                           : edit_message::kLeftButtonDown;
  if (click.keys & (track_keys::kShift | track_keys::kControl)) return 1;
  o->SetTextEditor(click.host, message, kReplaceAndNotify);
  return 0;
}

std::int32_t CPMasterPHObject::OnClick(CPClickEvent& click) {
  if (click.hit == hit::kBody) return 0;  // taken, but a master placeholder is not filled by a click
  Deactivate();
  return 1;
}
