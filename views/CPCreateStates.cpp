/*
 * Runs the creation of shapes and connectors with the mouse as a chain of tool states, and draws
 * the cursors they show. A press in a first stage takes the capture and has the tool create the
 * object; a drag, or for connectors a plain click too, installs the second stage, which reshapes
 * that object until a release finishes it or Escape drops it. The stages hold their shared
 * progress in the tool: its pressedButton and its created object. On a left release the result of
 * NextStage decides about the capture: 0 lets it go, 1 keeps it for the stage that was just
 * installed.
 */
#include "views/CPCreateStates.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "document/DrawingUtils.h"
#include "objects/CPRectF.h"
#include "objects/CPSlideObject.h"
#include "platform/base/Resources.h"
#include "views/CPSelectionStates.h"

namespace {

constexpr std::uint32_t kObjectsChanged = 0x10002;

CPPointF Pt(float x, float y) { return CPPointF{x, y}; }

/// The created object's drawing (borrowed), null without one.
IDrawing* CreatedDrawing(CPTool& t) {
  CPSlideObject* o = t.GetCreatedObject();
  return o ? o->ClientDrawing() : nullptr;
}

// ---- cursors -----------------------------------------------------------------------------------------

/// A 32 x 32 cursor with its hot spot at (15, 15): a thin crosshair, with a small line or a small
/// square of site dots beside it for the line and connector tools.
std::vector<std::byte> CursorPng(std::int32_t id) {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    // The inner block ends the painter before the image is saved below; a QPainter must not be
    // active on an image that is being read out.
    QPainter p(&image);
    auto cross = [&](const QColor& c, int w) {
      p.setPen(QPen(c, w));
      p.drawLine(15, 3, 15, 27);
      p.drawLine(3, 15, 27, 15);
    };
    // The wide white cross goes down first and the thin black one over it, which leaves a white
    // edge, so the cursor shows on dark and light ground alike. The line mark below is built the
    // same way.
    cross(Qt::white, 3);
    cross(Qt::black, 1);
    if (id == tool_cursor::kLine) {
      p.setPen(QPen(Qt::white, 3));
      p.drawLine(20, 29, 29, 20);
      p.setPen(QPen(Qt::black, 1));
      p.drawLine(20, 29, 29, 20);
    } else if (id == tool_cursor::kSites) {
      p.setPen(QPen(Qt::white, 1));
      p.setBrush(QColor(0, 0, 255));
      for (const QPoint& c : {QPoint(24, 20), QPoint(20, 24), QPoint(28, 24), QPoint(24, 28)})
        p.drawEllipse(c, 2, 2);
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  const auto* b = reinterpret_cast<const std::byte*>(bytes.constData());
  return std::vector<std::byte>(b, b + bytes.size());
}

}  // namespace

// The work sits in the initialiser of a local static, so it runs on the first call and later calls
// do nothing. The images are static as well, because each registered resource holds only a span
// over their bytes; a local vector would leave that span dangling.
void RegisterToolCursors() {
  static const bool done = [] {
    static std::vector<std::byte> images[3];
    const std::int32_t ids[3] = {tool_cursor::kCrosshair, tool_cursor::kLine, tool_cursor::kSites};
    for (int i = 0; i < 3; ++i) {
      // An id that already has a cursor image keeps it, and nothing is drawn for it.
      if (base::FindImage(base::ImageKind::Cursor, static_cast<std::uint32_t>(ids[i]))) continue;
      images[i] = CursorPng(ids[i]);
      base::RegisterImage(base::ImageKind::Cursor, static_cast<std::uint32_t>(ids[i]),
                          base::ImageResource{std::span<const std::byte>(images[i]), base::Point{15, 15}});
    }
    return true;
  }();
  (void)done;
}

// ---- the first stage ---------------------------------------------------------------------------------

std::int32_t CPCreateStage1::Press(CPTool& t, std::int32_t button, std::uint32_t f, float x, float y) {
  t.pressedButton = button;
  if (!t.GetCurrentSlide()) {
    t.SetState(CPNoSlideState::GetInstance());
    return 0;
  }
  // The capture is taken before PressAt, so that moves and the release still arrive when the
  // pointer leaves the view. Without a slide the press has returned above and takes no capture.
  t.CaptureMouse();
  return PressAt(t, f, x, y);
}

std::int32_t CPCreateStage1::OnLButtonDown(CPTool& t, std::uint32_t f, float x, float y) { return Press(t, 1, f, x, y); }
std::int32_t CPCreateStage1::OnRButtonDown(CPTool& t, std::uint32_t f, float x, float y) { return Press(t, 2, f, x, y); }

std::int32_t CPCreateStage1::OnLButtonUp(CPTool& t, std::uint32_t f, float x, float y) {
  const std::int32_t r = NextStage(t, f, x, y);
  if (t.pressedButton == 1) t.pressedButton = 0;
  // With 1, NextStage has installed the second stage already; going to the select state here would
  // replace it at once and take away its capture.
  if (r == 0) {
    t.ReleaseMouse();
    t.SetState(CPSelectState::GetInstance());
  }
  return 0;
}

// The tool ends here whatever NextStage returns: the select state replaces any stage it installed
// and then handles the same double click at the same point.
std::int32_t CPCreateStage1::OnLButtonDblClk(CPTool& t, std::uint32_t f, float x, float y) {
  NextStage(t, f, x, y);
  CPSelectState* select = CPSelectState::GetInstance();
  t.SetState(select);
  return select->OnLButtonDblClk(t, f, x, y);
}

// As with the double click, the result of NextStage is not consulted. The button is cleared and
// the capture released before the select state gets the same release, so it starts without a
// gesture in progress.
std::int32_t CPCreateStage1::OnRButtonUp(CPTool& t, std::uint32_t f, float x, float y) {
  NextStage(t, f, x, y);
  if (t.pressedButton == 2) t.pressedButton = 0;
  t.ReleaseMouse();
  CPSelectState* select = CPSelectState::GetInstance();
  t.SetState(select);
  return select->OnRButtonUp(t, f, x, y);
}

std::int32_t CPCreateStage1::OnKeyDown(CPTool& t, std::uint32_t k, std::uint32_t, std::uint32_t) {
  if (k == vk::kEscape) OnEscape(t);
  return 0;
}

// ---- the second stage --------------------------------------------------------------------------------

std::int32_t CPCreateStage2::PressAt(CPTool& t, std::uint32_t, float, float) {
  // After a connector click pressedButton is 0. Setting it here lets the next left release pass
  // the test in OnLButtonUp and finish the object.
  t.pressedButton = 1;
  return 0;
}

std::int32_t CPCreateStage2::OnLButtonUp(CPTool& t, std::uint32_t f, float x, float y) {
  // A release without a matching press skips NextStage and counts as 0, so the object stays
  // unfinished but the capture is still let go.
  const std::int32_t r = t.pressedButton == 1 ? NextStage(t, f, x, y) : 0;
  if (r == 0) t.ReleaseMouse();
  return r;
}

std::int32_t CPCreateStage2::OnLButtonDblClk(CPTool& t, std::uint32_t f, float x, float y) {
  const std::int32_t r = AddPointAndCreate(t, f, x, y);
  if (r == 0) t.ReleaseMouse();
  return r;
}

std::int32_t CPCreateStage2::OnRButtonUp(CPTool& t, std::uint32_t f, float x, float y) {
  // The value 2 can only come from a right press in the first stage, since PressAt here stores 1
  // for either button. This is therefore the end of a drag made with the right button.
  if (t.pressedButton == 2) NextStage(t, f, x, y);
  t.ReleaseMouse();
  return 0;
}

std::int32_t CPCreateStage2::OnKeyDown(CPTool& t, std::uint32_t k, std::uint32_t, std::uint32_t) {
  if (k == vk::kEscape) EndCreate(t);
  return 0;
}

std::int32_t CPCreateStage2::AddPointAndCreate(CPTool&, std::uint32_t, float, float) { return 0; }

std::int32_t CPCreateStage2::EndCreate(CPTool& t) {
  t.DropCreatedObject();
  t.SetState(CPSelectState::GetInstance());
  // Between two clicks no button holds the capture that the stage kept; let it go with the tool.
  if (t.pressedButton == 0) t.ReleaseMouse();
  if (CPDoc* doc = t.GetDocument()) doc->NotifyObservers(kObjectsChanged, 0);
  return 0;
}

void CPCreateStage2::DrawCreatedObject(CPTool& t, IDrawingsDrawContext* context) {
  if (IDrawing* d = CreatedDrawing(t); d && context) d->Draw(context);
}

// ---- the shape tool ----------------------------------------------------------------------------------

CPNormalShape1* CPNormalShape1::GetInstance() {
  static CPNormalShape1 instance;
  return &instance;
}

std::int32_t CPNormalShape1::PressAt(CPTool& t, std::uint32_t, float x, float y) {
  // A nonzero result means that no object was made, so there is nothing to size and the tool gives
  // way to selection.
  if (t.CreateObject()) {
    t.SetState(CPSelectState::GetInstance());
    return 0;
  }
  const CPPointF s = t.SnapPoint(Pt(x, y));
  // The empty box records the snapped press point; OnMouseMove reads it back to measure how far
  // the pointer has gone.
  if (IDrawing* d = CreatedDrawing(t)) d->SetBounds(s.x, s.y, s.x, s.y);
  return 0;
}

std::int32_t CPNormalShape1::OnMouseMove(CPTool& t, std::uint32_t, float x, float y) {
  if (t.pressedButton == 0) return 0;
  IDrawing* d = CreatedDrawing(t);
  if (!d) return 0;
  CPRectF b;
  // Until the drag starts, left and top are still the snapped press point. From a press at (100,
  // 100), a move to (105, 100.5) gives distances 5 and 0.5 and does not start the drag, while
  // (101, 101) does.
  if (d->GetBounds(&b.left, &b.top, &b.right, &b.bottom) != S_OK) return 0;
  // Only a move of at least the threshold in both directions starts dragging the box.
  if (std::fabs(b.left - x) >= kDragThreshold && std::fabs(b.top - y) >= kDragThreshold) {
    d->SetBounds(b.left, b.top, b.right, b.bottom);
    t.SetState(CPNormalShape2::GetInstance());
  }
  return 0;
}

// Reached only while no drag has installed the second stage. A release at (100, 80) gives the box
// (100, 80) to (150, 130); the returned 0 then makes the base class release the capture and go to
// the select state.
std::int32_t CPNormalShape1::NextStage(CPTool& t, std::uint32_t, float x, float y) {
  // A click: a box of the click size at the release point, not snapped.
  if (IDrawing* d = CreatedDrawing(t)) d->SetBounds(x, y, x + kClickSize, y + kClickSize);
  t.FinishCreate();
  t.pressedButton = 0;
  return 0;
}

std::int32_t CPNormalShape1::OnSetCursor(CPTool&, float, float, std::uint32_t) { return tool_cursor::kCrosshair; }

CPNormalShape2* CPNormalShape2::GetInstance() {
  static CPNormalShape2 instance;
  return &instance;
}

// Each move rebuilds the whole box from the press point and the pointer, never from the previous
// box, so pressing or letting go of Ctrl or Shift in mid-drag takes effect on the next move.
std::int32_t CPNormalShape2::OnMouseMove(CPTool& t, std::uint32_t f, float px, float py) {
  const CPPointF p = t.SnapPoint(Pt(px, py));
  const float x = p.x, y = p.y;
  // The record is held by reference: the snapped point is written back into the tool, and the next
  // move starts from it.
  CPToolEvent& press = t.GesturePressRecord();
  const CPPointF s = t.SnapPoint(Pt(press.x, press.y));
  press.x = s.x;
  press.y = s.y;
  const bool ctrl = (f & view_keys::kControl) != 0, shift = (f & view_keys::kShift) != 0;
  CPRectF r;
  // With Ctrl the press point is the centre, so the first corner is the pointer mirrored through
  // it: press at x 100 and pointer at 130 give left 70 and right 130.
  r.left = ctrl ? 2 * s.x - x : s.x;
  r.top = ctrl ? 2 * s.y - y : s.y;
  if (shift) {
    // Square towards the pointer: the longer side decides (0 / 0 counts as the height's).
    const float w = x - r.left, h = y - r.top;
    // A zero height with some width divides to infinity and so takes the width. Example: from (0,
    // 0) to (30, -10) the ratio is -3, the width wins, right is 30 and bottom is -30, so the
    // square grows upwards like the drag.
    if (std::fabs(w / h) > 1) {
      r.right = x;
      r.bottom = y > r.top ? r.top + std::fabs(w) : r.top - std::fabs(w);
    } else {
      r.bottom = y;
      r.right = x > r.left ? r.left + std::fabs(h) : r.left - std::fabs(h);
    }
  } else {
    r.right = x;
    r.bottom = y;
  }
  // Dragging left or up leaves the edges reversed; they are put in order before the box is centred
  // and stored.
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
  // A square made with both keys is no longer centred on the press. Press (0, 0) and pointer (30,
  // 10) give left -30, top -10, right 30, bottom 50, with centre (0, 20); the shift by -20 makes
  // it -30 to 30 both ways.
  if (ctrl) {
    const CPPointF c = r.Center();
    r.Offset(CPPointF{s.x - c.x, s.y - c.y});
  }
  if (IDrawing* d = CreatedDrawing(t)) d->SetBounds(r.left, r.top, r.right, r.bottom);
  t.InvalidateView();
  return 0;
}

std::int32_t CPNormalShape2::NextStage(CPTool& t, std::uint32_t, float, float) {
  t.InvalidateView();
  t.FinishCreate();
  t.pressedButton = 0;
  t.SetState(CPSelectState::GetInstance());
  return 0;
}

std::int32_t CPNormalShape2::OnSetCursor(CPTool&, float, float, std::uint32_t) { return tool_cursor::kCrosshair; }

// ---- the connector tool ------------------------------------------------------------------------------

CPConnectorState1* CPConnectorState1::GetInstance() {
  static CPConnectorState1 instance;
  return &instance;
}

void CPConnectorState1::SetArrowheads(IAttributeSet* attributes, std::int32_t extra) {
  if (!attributes) return;
  // The start values are a subset of the end values, so no extra gives a start arrowhead alone: 4
  // sets the end, 5 sets both, and 0 or 3 leaves the attributes untouched.
  const bool end = extra == 1 || extra == 4 || extra == 7 || extra == 2 || extra == 5 || extra == 8;
  const bool start = extra == 2 || extra == 5 || extra == 8;
  if (start) attributes->SetValue(arrow_props::kLineStartArrowhead, arrow_props::kTriangle);
  if (end) attributes->SetValue(arrow_props::kLineEndArrowhead, arrow_props::kTriangle);
}

std::int32_t CPConnectorState1::CursorAt(CPTool& t, float x, float y) {
  CPPointF p = Pt(x, y);
  ComRef<IConnectionSites> sites(t.HitTestAt(p));
  return sites ? tool_cursor::kSites : tool_cursor::kCrosshair;
}

std::int32_t CPConnectorState1::OnMouseMove(CPTool& t, std::uint32_t, float x, float y) {
  // Unlike the shape tool there is no threshold: the first move with a button down starts the
  // second stage, and that event itself does not yet move the end.
  if (t.pressedButton != 0) {
    t.SetState(CPConnectorState2::Create());
    return 0;
  }
  CPPointF p = Pt(x, y);
  ComRef<IConnectionSites> sites(t.HitTestAt(p));
  t.DrawConnectionSites(sites.get());
  return 0;
}

// Makes the connector, sets its arrowheads and places end 0, glued to a site if possible and free
// otherwise. End 1 is left to the second stage.
std::int32_t CPConnectorState1::PressAt(CPTool& t, std::uint32_t, float x, float y) {
  if (t.CreateObject()) {
    t.SetState(CPSelectState::GetInstance());
    return 0;
  }
  IDrawing* d = CreatedDrawing(t);
  ComRef<IConnector> connector;
  if (!d || FAILED(connector.Attach(d)) || !connector) return 0;
  ComRef<IAttributeSet> attributes;
  if (d->GetAttributes(attributes.Receive()) == S_OK) SetArrowheads(attributes.get(), t.GetCreateExtra());
  CPPointF p = Pt(x, y);
  ComRef<IConnectionSites> sites(t.HitTestAt(p));
  ComRef<IConnectionAdvise> advise;
  if (sites && SUCCEEDED(advise.Attach(d)) && advise) {
    t.DrawConnectionSites(sites.get());
    const std::int32_t i = drawing_utils::FindNearestConnectionSite(sites.get(), p);
    std::uint32_t cookie = 0;
    // The registration comes first because Connect needs its cookie. If there is no site or Advise
    // fails, control falls through to the free end below. The site is sought from the raw press
    // point; only the free end is snapped.
    if (i >= 0 && sites->Advise(i, advise.get(), &cookie) == S_OK) {
      connector->Connect(0, i, sites.get(), cookie);
      return 0;
    }
  }
  const CPPointF s = t.SnapPoint(p);
  connector->SetEndPoint(0, s.x, s.y);
  return 0;
}

std::int32_t CPConnectorState1::NextStage(CPTool& t, std::uint32_t, float, float) {
  // A click without a drag leaves the connector following the pointer until the next click.
  t.pressedButton = 0;
  t.SetState(CPConnectorState2::Create());
  // The 1 keeps the capture, so the second stage goes on receiving moves although no button is
  // down.
  return 1;
}

std::int32_t CPConnectorState1::OnSetCursor(CPTool& t, float x, float y, std::uint32_t) { return CursorAt(t, x, y); }

// Moves end 1 to the snapped pointer. Each move ends in one of three ways: the end stays glued to
// the same site, is glued to a new one, or is set free at the point.
std::int32_t CPConnectorState2::OnMouseMove(CPTool& t, std::uint32_t, float x, float y) {
  CPPointF s = t.SnapPoint(Pt(x, y));
  IDrawing* d = CreatedDrawing(t);
  ComRef<IConnector> connector;
  if (!d || FAILED(connector.Attach(d)) || !connector) return 0;
  ComRef<IConnectionSites> sites(t.HitTestAt(s));
  bool glued = false;
  if (sites) {
    t.DrawConnectionSites(sites.get());
    const std::int32_t i = drawing_utils::FindNearestConnectionSite(sites.get(), s);
    // Without this test every move over the same site would register again. Both the sites object
    // and the index must match, since another shape can have a site with the same number.
    if (i >= 0 && sites.get() == gluedSites_.get() && i == gluedSite_) {
      glued = true;  // already glued there: no second registration
    } else if (ComRef<IConnectionAdvise> advise; i >= 0 && SUCCEEDED(advise.Attach(d)) && advise) {
      std::uint32_t cookie = 0;
      // Gluing the end elsewhere lets the previous registration go (the connector releases it).
      if (sites->Advise(i, advise.get(), &cookie) == S_OK && connector->Connect(1, i, sites.get(), cookie) == S_OK) {
        gluedSites_ = sites;
        gluedSite_ = i;
        glued = true;
      }
    }
  }
  // Also reached when the object offers sites but gluing failed, so the end still follows the
  // pointer. Forgetting the remembered site makes a return to it register afresh.
  if (!glued) {
    connector->SetEndPoint(1, s.x, s.y);  // unglues the end and drops its registration
    gluedSites_ = {};
    gluedSite_ = -1;
  }
  t.InvalidateView();
  return 0;
}

std::int32_t CPConnectorState2::NextStage(CPTool& t, std::uint32_t, float, float) {
  t.FinishCreate();
  t.pressedButton = 0;
  // Release passes this heap-made stage to DeleteLater instead of deleting it, so calls still
  // running on it can return.
  t.SetState(CPSelectState::GetInstance());
  return 0;
}

std::int32_t CPConnectorState2::OnSetCursor(CPTool& t, float x, float y, std::uint32_t) {
  return CPConnectorState1::CursorAt(t, x, y);
}
