#pragma once
// The line tool (straight lines with or without arrowheads, polylines clicked point by point, freehand
// scribbles) and the curve tool (a chain of cubic segments: each press places an anchor, the drag
// that follows sets its handle, the mirrored handle starts the next segment). Both collect their
// points in the second stage and make the kind-20 object only at the end. Their rubber lines, curve
// previews and handle markers are overlay items of the stage, painted over the composed picture and
// gone with the repaint after the stage ends.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "objects/CPRectF.h"
#include "platform/base/Geometry.h"
#include "platform/gfx/Overlay.h"
#include "views/CPCreateStates.h"

/// The line tool's styles (the create extra).
namespace line_style {
constexpr std::int32_t kPlain = 0, kEndArrow = 1, kBothArrows = 2, kCurve = 3, kPolyline = 4, kFreehand = 5;
}

class CPLineState1 final : public CPCreateStage1 {
public:
  static CPLineState1* GetInstance();
  /// A move with a button pressed goes to the second stage.
  std::int32_t OnMouseMove(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnSetCursor(CPTool&, float, float, std::uint32_t) override { return tool_cursor::kLine; }
  std::int32_t PressAt(CPTool&, std::uint32_t, float, float) override { return 0; }
  std::int32_t NextStage(CPTool& t, std::uint32_t f, float x, float y) override;
};

class CPLineState2 final : public CPCreateStage2 {
public:
  static CPLineState2* Create() { return new CPLineState2; }
  /// Frees the points, takes the feedback away and hands the stage to the tool for deletion.
  void Release(CPTool& t) override;
  std::int32_t OnMouseMove(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnSetCursor(CPTool&, float, float, std::uint32_t) override { return tool_cursor::kLine; }
  std::int32_t NextStage(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t AddPointAndCreate(CPTool& t, std::uint32_t f, float x, float y) override;
  void DrawFeedback(CPTool& t, IDrawingsDrawContext* context) override;

  /// Run at the start of every move and release: the snapped press point is the first point and the
  /// anchor of the rubber line; the style is the tool's create extra.
  void Init(CPTool& t);
  /// Two points: a straight line object from the first to the second (not normalised); more: a
  /// polyline; fewer, or no object made: back to selection.
  void CreateStraightLine(CPTool& t);
  /// A freeform line through every point; back to selection when no object is made.
  void CreatePolyline(CPTool& t);

  const std::vector<CPPointF>& Points() const { return points_; }
  const gfx::Overlay& Feedback() const { return feedback_; }

private:
  CPLineState2() = default;
  void ToggleLine(base::Point a, base::Point b);
  void SetArrowheads(CPTool& t) const;

  std::optional<base::Point> current_;  // end of the rubber line, or the last point drawn
  std::optional<base::Point> anchor_;   // start of the rubber line: the press point
  std::optional<std::int32_t> style_;
  base::Point segmentStart_{};  // start of the polyline's rubber segment: the last fixed point
  std::vector<CPPointF> points_;
  gfx::Overlay feedback_;
};

class CPCurveState1 final : public CPCreateStage1 {
public:
  static CPCurveState1* GetInstance();
  std::int32_t OnMouseMove(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnSetCursor(CPTool&, float, float, std::uint32_t) override { return tool_cursor::kCrosshair; }
  std::int32_t PressAt(CPTool&, std::uint32_t, float, float) override { return 0; }
  std::int32_t NextStage(CPTool& t, std::uint32_t f, float x, float y) override;
};

class CPCurveState2 final : public CPCreateStage2 {
public:
  static CPCurveState2* Create() { return new CPCurveState2; }
  void Release(CPTool& t) override;
  std::int32_t OnMouseMove(CPTool& t, std::uint32_t f, float x, float y) override;
  std::int32_t OnSetCursor(CPTool&, float, float, std::uint32_t) override { return tool_cursor::kCrosshair; }
  /// A press places the next anchor.
  std::int32_t PressAt(CPTool& t, std::uint32_t f, float x, float y) override;
  /// A release fixes the handle: the first one of the start anchor, then each segment's incoming one.
  std::int32_t NextStage(CPTool& t, std::uint32_t f, float x, float y) override;
  /// Builds the object from the start anchor and the committed segments.
  std::int32_t AddPointAndCreate(CPTool& t, std::uint32_t f, float x, float y) override;
  void DrawFeedback(CPTool& t, IDrawingsDrawContext* context) override;

  /// The start anchor, then first control, second control and end anchor of each segment (slide units).
  const std::vector<CPPointF>& Points() const { return points_; }
  std::int32_t Phase() const { return phase_; }
  const gfx::Overlay& Feedback() const { return feedback_; }
  const std::vector<std::pair<base::Point, base::Point>>& DottedLines() const { return dotted_; }

private:
  CPCurveState2() = default;
  // The previews; each call toggles what it draws, as drawing it twice in an inverting mode erased it.
  void DrawBezier(const CPPointF& p0, const CPPointF& c1, const CPPointF& c2, const CPPointF& p3);
  void DrawDottedLine(const CPPointF& a, const CPPointF& b);
  void DrawMarker(const CPPointF& p);
  void DrawTangent(const CPPointF& anchor, const CPPointF& h);
  void CommitSegment(CPTool& t);

  std::optional<CPPointF> previousAnchor_;  // device: start of the segment being built
  CPPointF anchor_{}, firstControl_{}, secondControl_{};  // device
  std::optional<CPPointF> marker_;  // device: the handle position drawn last
  bool dragging_ = true;
  bool started_ = true;
  std::int32_t phase_ = 2;  // 2 until the first handle is fixed, then 4; 0 once built
  std::vector<CPPointF> points_;
  gfx::Overlay feedback_;
  std::vector<std::pair<base::Point, base::Point>> dotted_;
};
