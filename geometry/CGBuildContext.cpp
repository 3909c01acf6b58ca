#include "geometry/CGBuildContext.h"

namespace dgxio {

CGBuildContext::CGBuildContext() : builder_(std::make_unique<drawing::dml::CGBuilder12>()) {}

std::int32_t CGBuildContext::AddGuide(std::u16string_view name, std::u16string_view formula) {
  std::int32_t index = -1;
  if (!builder_ || FAILED(builder_->AddGuide(BSTR(name), BSTR(formula), &index)))
    throw parse_exception("the guide engine refused a guide or a value");
  return index;
}

std::int32_t CGBuildContext::ResolveText(std::u16string_view text) {
  std::int32_t index = -1;
  if (builder_) builder_->ResolveText(BSTR(text), &index);
  return index;
}

void CGBuildContext::BeginPath(const double* w, const double* h, std::int32_t fill, bool stroke, bool extrusionOk) {
  if (builder_) builder_->BeginPath(w, h, fill, stroke, extrusionOk);
}

void CGBuildContext::AddCommand(std::int32_t code, const std::int32_t* indices, std::int32_t count) {
  if (builder_) builder_->AddCommand(code, indices, count);
}

bool CGBuildContext::Finish(IGeometryDrawing* drawing, const RectD& frame) {
  if (!builder_ || !drawing || !drawing->HasCurve()) return false;
  drawing::geom::Geometry geometry;
  if (FAILED(builder_->Build(frame.x1, frame.y1, frame.x2, frame.y2, &geometry))) return false;
  WriteOutline(*drawing, geometry.outline);
  return true;
}

void WriteOutline(IGeometryDrawing& drawing, const drawing::geom::Outline& outline) {
  using drawing::geom::SegmentKind;
  auto pt = [](const drawing::geom::PointF& p) { return CurvePoint{static_cast<float>(p.x), static_cast<float>(p.y)}; };
  drawing.NewOutline();
  for (const auto& sub : outline.paths) {
    bool open = false;
    drawing::geom::PointF last;
    for (const auto& s : sub.segments) {
      switch (s.kind) {
        case SegmentKind::MoveTo:
          drawing.BeginSubpath(pt(s.p[0]));
          last = s.p[0];
          open = true;
          break;
        case SegmentKind::LineTo:
          if (!open) drawing.BeginSubpath(pt(last)), open = true;
          drawing.AddLine(pt(s.p[0]));
          last = s.p[0];
          break;
        case SegmentKind::CubicTo:
          if (!open) drawing.BeginSubpath(pt(last)), open = true;
          drawing.AddBezier(pt(s.p[0]), pt(s.p[1]), pt(s.p[2]));
          last = s.p[2];
          break;
        case SegmentKind::Close:
          if (open) drawing.CloseSubpath();
          open = false;
          break;
      }
    }
  }
}

}  // namespace dgxio
