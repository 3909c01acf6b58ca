/*
 * Turns presses, moves and releases into line, polyline and curve objects. A first stage only
 * waits for a drag or a click and then puts a newly made second stage into the tool. That second
 * stage collects points in slide units while it shows a preview in device pixels, kept up to date
 * by toggling the old shape off and the new one on. When the shape is complete it creates the
 * object, fills in its geometry from the points, calls FinishCreate and then returns the tool to
 * selection. The line and curve stages share the painting of their feedback and the kind of object
 * they make, but keep separate point layouts.
 */
#include "views/CPLineTools.h"

#include "document/CPSlide.h"
#include "objects/CPSlideObject.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/Objects.h"
#include "views/CPSelectionStates.h"
#include "views/CPSlideView.h"

namespace {

constexpr std::int32_t kLineKind = 20;
constexpr std::int32_t kStraight = 0, kFreeform = 1;  // the extra value of the line kind
constexpr gfx::COLORREF kBlack = 0x000000;
constexpr gfx::COLORREF kMarkerPen = 0xFF0000;  // blue

/// A slide point truncated and mapped to device pixels, as the line tool takes them.
base::Point LineDevice(CPTool& t, const CPPointF& s) {
  // The slide coordinates lose their fraction before the mapping, so 10.9 is mapped as 10. Without
  // a view the result stays in slide units.
  base::Point p{static_cast<int>(s.x), static_cast<int>(s.y)};
  if (CPSlideView* view = t.GetView()) view->SlideToDevice(p);
  return p;
}

/// A slide point mapped to device pixels (floats), as the curve tool takes them.
CPPointF CurveDevice(CPTool& t, const CPPointF& s) {
  CPPointF d = s;
  if (IPCoordsMapping* m = t.GetCoordsMapping()) m->SlideToDevice(s, d);
  return d;
}

// The way back from CurveDevice: the curve stage works in device pixels and converts with this
// when a segment is committed. With no mapping the point is returned unchanged.
CPPointF CurveSlide(CPTool& t, const CPPointF& d) {
  CPPointF s = d;
  if (IPCoordsMapping* m = t.GetCoordsMapping()) m->DeviceToSlide(d, s);
  return s;
}

base::Point Trunc(const CPPointF& p) { return {static_cast<int>(p.x), static_cast<int>(p.y)}; }

// Reflects h through the anchor: anchor (10, 10) with h (14, 8) gives (6, 12).
CPPointF Mirror(const CPPointF& anchor, const CPPointF& h) { return {2 * anchor.x - h.x, 2 * anchor.y - h.y}; }

/// The overlay and the dotted lines of a stage, in device pixels over the composed picture.
void PaintFeedback(IDrawingsDrawContext* context, const gfx::Overlay& overlay,
                   const std::vector<std::pair<base::Point, base::Point>>* dotted) {
  if (!context) return;
  gfx::Dc* dc = context->GetDrawDC(0);
  if (!dc) return;
  overlay.Paint(*dc);
  if (dotted && !dotted->empty()) {
    // Mode, origins, transform, pen and brush all change below, so the state is saved here and
    // restored before the context is handed back.
    const int saved = dc->SaveDC();
    dc->SetMapMode(gfx::MM_TEXT);
    dc->SetViewportOrg(0, 0);
    dc->SetWindowOrg(0, 0);
    // The dotted points are already device pixels; a transform left from drawing the slide would
    // map them a second time.
    dc->ModifyWorldTransform(gfx::Xform{}, gfx::MWT_IDENTITY);
    // With a black pen this mode inverts the pixels under the line, which keeps it visible on
    // light and dark parts of the picture.
    dc->SetROP2(gfx::R2_NOTXORPEN);
    dc->SelectBrush(gfx::Brush::Null());
    dc->SelectPen(gfx::Pen::Create(gfx::PS_DOT, 1, kBlack));
    for (const auto& [a, b] : *dotted) {
      dc->MoveTo(a.x, a.y);
      dc->LineTo(b.x, b.y);
    }
    dc->RestoreDC(saved);
  }
  context->ReleaseDrawDC(dc);
}

// Styles other than the two arrow styles leave the object untouched. The end arrowhead belongs to
// both of them, the start one to kBothArrows alone.
void SetLineArrowheads(CPSlideObject* o, std::int32_t style) {
  if (!o || (style != line_style::kEndArrow && style != line_style::kBothArrows)) return;
  ComRef<IAttributeSet> attributes;
  if (!o->ClientDrawing() || o->ClientDrawing()->GetAttributes(attributes.Receive()) != S_OK || !attributes) return;
  if (style == line_style::kBothArrows) attributes->SetValue(arrow_props::kLineStartArrowhead, arrow_props::kTriangle);
  attributes->SetValue(arrow_props::kLineEndArrowhead, arrow_props::kTriangle);
}

}  // namespace

// ---- the line tool -------------------------------------------------------------------------------

CPLineState1* CPLineState1::GetInstance() {
  // This stage adds no fields of its own, so one instance can serve every tool; the second stage
  // holds points and is made anew each time.
  static CPLineState1 instance;
  return &instance;
}

std::int32_t CPLineState1::OnMouseMove(CPTool& t, std::uint32_t, float, float) {
  if (t.pressedButton != 0) t.SetState(CPLineState2::Create());
  return 0;
}

// With pressedButton cleared, the moves that follow take the buttonless branch of CPLineState2,
// where a polyline shows its rubber segment.
std::int32_t CPLineState1::NextStage(CPTool& t, std::uint32_t, float, float) {
  // A click arms the second stage without a drag.
  t.pressedButton = 0;
  t.SetState(CPLineState2::Create());
  return 1;
}

void CPLineState2::Release(CPTool& t) {
  points_.clear();
  if (!feedback_.Empty()) {
    feedback_.Clear();
    t.InvalidateView();
  }
  // The object is not deleted on the spot: the tool takes over that duty, so nothing here may
  // delete it as well.
  t.DeleteLater(this);
}

// Each field is filled only while it is still unset, so repeated calls change nothing after the
// first. points_ receives slide units, anchor_ and segmentStart_ device pixels.
void CPLineState2::Init(CPTool& t) {
  const CPToolEvent& press = t.Left().press;
  const CPPointF s = t.SnapPoint(CPPointF{press.x, press.y});
  if (points_.empty()) points_.push_back(s);
  if (!anchor_) {
    anchor_ = LineDevice(t, s);
    segmentStart_ = *anchor_;
  }
  // Starting at the anchor gives the first "erase the old line" toggle no length, and ToggleLine
  // ignores it.
  if (!current_) current_ = *anchor_;
  if (!style_) style_ = t.GetCreateExtra();
}

void CPLineState2::ToggleLine(base::Point a, base::Point b) {
  if (a == b) return;  // a line of no length shows nothing
  feedback_.Toggle(gfx::FeedbackItem::Line(a, b, kBlack));
}

// The preview moves by toggling the old line off and the new one on. From anchor (10, 10), a move
// to (20, 10) adds that line; a move to (30, 10) removes it and adds the longer one.
std::int32_t CPLineState2::OnMouseMove(CPTool& t, std::uint32_t, float x, float y) {
  Init(t);
  const CPPointF s = t.SnapPoint(CPPointF{x, y});
  const base::Point p = LineDevice(t, s);
  const std::int32_t style = *style_;
  bool changed = false;
  if (t.pressedButton == 1) {
    if (style == line_style::kPolyline || style == line_style::kFreehand) {
      // The points follow the pointer; their segments stay until the stage ends.
      points_.push_back(s);
      // Must run before current_ moves on, since the new piece starts where the last one ended.
      ToggleLine(*current_, p);
      current_ = p;
      changed = true;
    } else if (style == line_style::kPlain || style == line_style::kEndArrow || style == line_style::kBothArrows) {
      ToggleLine(*anchor_, *current_);
      current_ = p;
      ToggleLine(*anchor_, *current_);
      changed = true;
    }
  } else if (style == line_style::kPolyline) {
    // The rubber segment runs from the last fixed point to the pointer.
    ToggleLine(segmentStart_, *current_);
    current_ = p;
    ToggleLine(segmentStart_, *current_);
    changed = true;
  }
  if (changed) t.InvalidateView();
  return 0;
}

std::int32_t CPLineState2::NextStage(CPTool& t, std::uint32_t, float x, float y) {
  t.pressedButton = 0;
  Init(t);
  const CPPointF s = t.SnapPoint(CPPointF{x, y});
  switch (*style_) {
    case line_style::kFreehand:
      points_.push_back(s);
      CreatePolyline(t);
      t.FinishCreate();
      t.SetState(CPSelectState::GetInstance());
      return 0;
    case line_style::kPlain:
    case line_style::kEndArrow:
    case line_style::kBothArrows:
      // Init stored the press point and moves add none for these styles, so there are now exactly
      // two points and CreateStraightLine makes a single line.
      points_.push_back(s);
      CreateStraightLine(t);
      t.FinishCreate();
      t.SetState(CPSelectState::GetInstance());
      return 0;
    case line_style::kPolyline:
      points_.push_back(s);
      // Both ends of the rubber segment now meet at the fixed point. The next move's erasing
      // toggle therefore has no length, and the segment just fixed stays on show.
      current_ = LineDevice(t, s);
      segmentStart_ = *current_;
      return 1;  // the next click goes on from here
    default:
      return -1;
  }
}

std::int32_t CPLineState2::AddPointAndCreate(CPTool& t, std::uint32_t, float x, float y) {
  // No points means no move or release came before; the tool then goes back to selection without
  // making an object.
  if (!points_.empty()) {
    points_.push_back(CPPointF{x, y});
    CreatePolyline(t);
    t.FinishCreate();
  }
  t.SetState(CPSelectState::GetInstance());
  return 0;
}

void CPLineState2::CreateStraightLine(CPTool& t) {
  if (points_.size() > 2) {
    CreatePolyline(t);
    return;
  }
  // CreateObject returns zero on success, hence the negation.
  if (points_.size() == 2 && !t.CreateObject(kLineKind, kStraight)) {
    const CPPointF a = points_[0], b = points_[1];
    // The order of the two points carries the direction: a drag from (50, 40) to (10, 10) passes
    // those numbers as they are. Sorting them would lose which end is the arrow's.
    if (IDrawing* d = t.GetCreatedObject()->ClientDrawing()) d->SetBounds(a.x, a.y, b.x, b.y);
    SetArrowheads(t);
    return;
  }
  t.SetState(CPSelectState::GetInstance());
}

void CPLineState2::CreatePolyline(CPTool& t) {
  if (t.CreateObject(kLineKind, kFreeform)) {
    t.SetState(CPSelectState::GetInstance());
    return;
  }
  ComRef<ICurve> curve;
  IDrawing* d = t.GetCreatedObject()->ClientDrawing();
  if (d && SUCCEEDED(curve.Attach(d)) && curve && !points_.empty()) {
    ComRef<ISubpath> subpath;
    if (curve->BeginSubpath(points_[0].x, points_[0].y, subpath.Receive()) == S_OK && subpath) {
      // The first point opened the subpath, so the lines start at index 1: four points give three
      // lines.
      for (std::size_t i = 1; i < points_.size(); ++i) {
        const PathPointF q{points_[i].x, points_[i].y};
        subpath->AddLines(&q, 1);
      }
    }
  }
  points_.clear();
  SetArrowheads(t);
}

void CPLineState2::SetArrowheads(CPTool& t) const {
  // The style is unset when Init never ran; the plain style then adds no arrowheads.
  SetLineArrowheads(t.GetCreatedObject(), style_.value_or(line_style::kPlain));
}

void CPLineState2::DrawFeedback(CPTool&, IDrawingsDrawContext* context) { PaintFeedback(context, feedback_, nullptr); }

// ---- the curve tool ------------------------------------------------------------------------------

CPCurveState1* CPCurveState1::GetInstance() {
  static CPCurveState1 instance;
  return &instance;
}

std::int32_t CPCurveState1::OnMouseMove(CPTool& t, std::uint32_t, float, float) {
  if (t.pressedButton != 0) t.SetState(CPCurveState2::Create());
  return 0;
}

std::int32_t CPCurveState1::NextStage(CPTool& t, std::uint32_t, float, float) {
  t.pressedButton = 0;
  t.SetState(CPCurveState2::Create());
  return 1;
}

void CPCurveState2::Release(CPTool& t) {
  points_.clear();
  if (!feedback_.Empty() || !dotted_.empty()) {
    feedback_.Clear();
    dotted_.clear();
    t.InvalidateView();
  }
  t.DeleteLater(this);
}

void CPCurveState2::DrawBezier(const CPPointF& p0, const CPPointF& c1, const CPPointF& c2, const CPPointF& p3) {
  // Truncating here means that a second call with the same floats builds the same item, which the
  // toggle needs to take it away again.
  feedback_.Toggle(gfx::FeedbackItem::Beziers({Trunc(p0), Trunc(c1), Trunc(c2), Trunc(p3)}, kBlack));
}

void CPCurveState2::DrawDottedLine(const CPPointF& a, const CPPointF& b) {
  if (a.x == b.x && a.y == b.y) return;
  const std::pair<base::Point, base::Point> line{Trunc(a), Trunc(b)};
  // The search runs from the newest line backwards and removes one match. The direction counts: a
  // to b does not match b to a.
  for (auto it = dotted_.rbegin(); it != dotted_.rend(); ++it)
    if (*it == line) {
      // A reverse iterator's base lies one past its element, so it is advanced by one before
      // base() to erase the match itself.
      dotted_.erase(std::next(it).base());
      return;
    }
  dotted_.push_back(line);
}

void CPCurveState2::DrawMarker(const CPPointF& p) {
  const base::Point c = Trunc(p);
  // The box reaches 3 pixels to each side: a centre of (100, 50) gives 97, 47, 103, 53.
  feedback_.Toggle(gfx::FeedbackItem::Ellipse(base::Rect{c.x - 3, c.y - 3, c.x + 3, c.y + 3}, kMarkerPen));
}

// Shows the opposite handle: a marker at the mirrored point and a dotted line from there through
// the anchor to h. A handle lying on its anchor has no direction and draws nothing.
void CPCurveState2::DrawTangent(const CPPointF& anchor, const CPPointF& h) {
  if (h.x == anchor.x && h.y == anchor.y) return;
  const CPPointF m = Mirror(anchor, h);
  DrawMarker(m);
  DrawDottedLine(m, h);
}

std::int32_t CPCurveState2::OnMouseMove(CPTool& t, std::uint32_t, float x, float y) {
  const CPToolEvent& press = t.Left().press;
  if (points_.empty()) points_.push_back(CPPointF{press.x, press.y});
  if (!previousAnchor_) previousAnchor_ = CurveDevice(t, CPPointF{press.x, press.y});
  // Nothing has been drawn at this spot yet, so the first toggle of the old marker puts one on the
  // start anchor, where it stays while later moves toggle other positions.
  if (!marker_) marker_ = *previousAnchor_;
  const CPPointF p = CurveDevice(t, CPPointF{x, y});
  // The position drawn last; each branch below toggles its shapes off at m and on again at p, so
  // both must be given the same other arguments.
  const CPPointF m = *marker_;
  if (dragging_ && phase_ == 2) {
    // The first handle of the start anchor.
    DrawMarker(m);
    DrawMarker(p);
    DrawDottedLine(*previousAnchor_, m);
    DrawDottedLine(*previousAnchor_, p);
  } else if (dragging_ && phase_ == 4) {
    // The incoming handle of the segment ending at the anchor.
    DrawMarker(m);
    DrawMarker(p);
    DrawTangent(anchor_, m);
    DrawTangent(anchor_, p);
    DrawBezier(*previousAnchor_, firstControl_, m, anchor_);
    DrawBezier(*previousAnchor_, firstControl_, p, anchor_);
  } else if (!dragging_) {
    // The next segment, previewed to end at the pointer.
    DrawMarker(m);
    DrawMarker(p);
    DrawBezier(*previousAnchor_, firstControl_, m, m);
    DrawBezier(*previousAnchor_, firstControl_, p, p);
  }
  marker_ = p;
  t.InvalidateView();
  return 0;
}

std::int32_t CPCurveState2::PressAt(CPTool& t, std::uint32_t, float x, float y) {
  t.pressedButton = 1;
  dragging_ = true;
  anchor_ = CurveDevice(t, CPPointF{x, y});
  return 0;
}

// Adds three points in a fixed order. Once the start anchor is in, the list holds 1 + 3n points,
// the layout AddPointAndCreate steps through.
void CPCurveState2::CommitSegment(CPTool& t) {
  points_.push_back(CurveSlide(t, firstControl_));
  points_.push_back(CurveSlide(t, secondControl_));
  points_.push_back(CurveSlide(t, anchor_));
}

std::int32_t CPCurveState2::NextStage(CPTool& t, std::uint32_t, float x, float y) {
  t.pressedButton = 0;
  dragging_ = false;
  const CPPointF p = CurveDevice(t, CPPointF{x, y});
  if (phase_ == 2) {
    anchor_ = firstControl_ = secondControl_ = p;
    phase_ = 4;
    DrawMarker(p);
  } else if (phase_ == 4) {
    secondControl_ = p;
    // Toggles off the marker that the drag left at its last position.
    if (marker_) DrawMarker(*marker_);
    CommitSegment(t);
    // The end of this segment is the start of the next. With anchor (100, 100) and a release at
    // (120, 90), the next first control becomes (80, 110).
    previousAnchor_ = anchor_;
    firstControl_ = Mirror(anchor_, secondControl_);  // the mirrored handle starts the next segment
  }
  t.InvalidateView();
  return 0;
}

std::int32_t CPCurveState2::AddPointAndCreate(CPTool& t, std::uint32_t, float, float) {
  if (points_.empty()) {
    t.SetState(CPSelectState::GetInstance());
    return 0;
  }
  if (t.CreateObject(kLineKind, kFreeform)) {
    t.SetState(CPSelectState::GetInstance());
    return -1;
  }
  ComRef<ICurve> curve;
  IDrawing* d = t.GetCreatedObject()->ClientDrawing();
  if (d && SUCCEEDED(curve.Attach(d)) && curve) {
    ComRef<ISubpath> subpath;
    if (curve->BeginSubpath(points_[0].x, points_[0].y, subpath.Receive()) == S_OK && subpath) {
      // Steps by whole segments: seven points give i = 1 and i = 4, two segments. An incomplete
      // group at the end is skipped. AddBezier takes the end point before the two controls.
      for (std::size_t i = 1; i + 2 < points_.size(); i += 3) {
        const PathPointF c1{points_[i].x, points_[i].y}, c2{points_[i + 1].x, points_[i + 1].y},
            end{points_[i + 2].x, points_[i + 2].y};
        subpath->AddBezier(end, c1, c2, 1);
      }
    }
  }
  points_.clear();
  // Phase 0 matches neither branch of NextStage, so a later release commits nothing.
  phase_ = 0;
  t.FinishCreate();
  t.SetState(CPSelectState::GetInstance());
  return 0;
}

void CPCurveState2::DrawFeedback(CPTool&, IDrawingsDrawContext* context) { PaintFeedback(context, feedback_, &dotted_); }
