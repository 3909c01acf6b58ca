/*
 * Exposes the geometry builder as a COM object and writes built outlines into a drawing's curve.
 * The object forwards its calls to a builder it owns, which gathers guides, paths and commands
 * from call to call. Build then evaluates them into a local geometry and hands the outline to
 * WriteOutlineToCurve together with the frame, so everything must be added before it. Registration
 * stores a factory under the builder's name, and each run of the factory makes a new object with
 * its own state.
 */
#include "platform/drawing/dml/CGBuilderFace.h"

#include <mutex>

#include "platform/com/vlo.h"
#include "platform/drawing/Library.h"
#include "platform/drawing/dml/CGBuilder12.h"

namespace drawing::dml {
namespace {

class CGBuilderObject final : public com::Object<IDrawingsIOXCGBuilder> {
public:
  HRESULT AddGuide(const BSTR& name, const BSTR& formula, std::int32_t* index) override {
    return builder_.AddGuide(name, formula, index);
  }
  HRESULT Reserved(std::int32_t a, std::int32_t b) override { return builder_.Reserved(a, b); }
  HRESULT ResolveText(const BSTR& text, std::int32_t* index) override { return builder_.ResolveText(text, index); }
  HRESULT BeginPath(const double* w, const double* h, std::int32_t fill, BOOL stroke, BOOL extrusionOk) override {
    return builder_.BeginPath(w, h, fill, stroke != 0, extrusionOk != 0);
  }
  HRESULT AddCommand(std::int32_t code, const std::int32_t* indices, std::int32_t count) override {
    return builder_.AddCommand(code, indices, count);
  }
  HRESULT Build(double x1, double y1, double x2, double y2, IDrawing* drawing) override {
    vlo::T_com_ptr_0<ICurve> curve;
    // The curve is looked up before anything is evaluated. A null drawing gives E_NOINTERFACE too,
    // not E_POINTER.
    if (!drawing || FAILED(curve.QueryFrom(drawing)) || !curve) return E_NOINTERFACE;
    // Building into a local keeps a failed build away from the curve, whose old outline then stays
    // as it was.
    geom::Geometry geometry;
    if (HRESULT hr = builder_.Build(x1, y1, x2, y2, &geometry); FAILED(hr)) return hr;
    const geom::RectF frame{x1, y1, x2, y2};
    return WriteOutlineToCurve(curve.get(), geometry.outline, &frame);
  }

private:
  CGBuilder12 builder_;
};

PathPointF ToCurve(const geom::PointF& p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

}  // namespace

IDrawingsIOXCGBuilder* NewCGBuilderObject() { return com::MakeObject<CGBuilderObject>(); }

void RegisterCGBuilder() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterNamedObject(kCGBuilderName, [](IUnknown** out) -> HRESULT {
      if (!out) return E_POINTER;
      *out = NewCGBuilderObject();
      return S_OK;
    });
  });
}

std::int32_t PathFillCode(geom::PathFill fill) {
  switch (fill) {
    case geom::PathFill::None: return 2;
    case geom::PathFill::Normal: return 3;
    case geom::PathFill::Lighten: return 4;
    case geom::PathFill::LightenLess: return 5;
    case geom::PathFill::Darken: return 6;
    case geom::PathFill::DarkenLess: return 7;
  }
  // Reached for a fill value that no case names; it counts as norm.
  return 3;
}

// The first failing call ends the writing and its code is returned; what the curve has already
// received is not taken back.
HRESULT WriteOutlineToCurve(ICurve* curve, const geom::Outline& outline, const geom::RectF* frame) {
  if (!curve) return E_POINTER;
  if (HRESULT hr = curve->NewOutline(); FAILED(hr)) return hr;
  if (frame) {
    if (HRESULT hr = curve->SetOutlineFrame(static_cast<float>(frame->left), static_cast<float>(frame->top),
                                            static_cast<float>(frame->right), static_cast<float>(frame->bottom));
        FAILED(hr))
      return hr;
  }
  for (const auto& figure : outline.paths) {
    vlo::T_com_ptr_0<ISubpath> sub;
    geom::PointF start, last;
    bool firstOfPath = true;  // later figures of the path are filled together with the first
    // Opens a subpath at `at` unless one is open already, so drawing segments can call it every
    // time. Success without a subpath becomes E_FAIL, because the callers use `sub` right after.
    auto open = [&](const geom::PointF& at) -> HRESULT {
      if (sub) return S_OK;
      HRESULT hr = curve->BeginSubpath(static_cast<float>(at.x), static_cast<float>(at.y), sub.Receive());
      if (SUCCEEDED(hr) && !sub) hr = E_FAIL;
      if (SUCCEEDED(hr)) hr = sub->SetStyle(PathFillCode(figure.fill), figure.stroked ? 1 : 0, firstOfPath ? 0 : 1);
      firstOfPath = false;
      start = at;
      return hr;
    };
    for (const auto& s : figure.segments) {
      HRESULT hr = S_OK;
      switch (s.kind) {
        case geom::SegmentKind::MoveTo:
          // Dropping the subpath without Close leaves that figure open and makes open() begin a
          // new one.
          sub.Release();
          hr = open(s.p[0]);
          last = s.p[0];
          break;
        case geom::SegmentKind::LineTo: {
          // After moveTo (0,0), lnTo (10,0) and close, a further lnTo (5,5) opens a second subpath
          // at (0,0), styled with 1 as a later figure.
          hr = open(last);
          PathPointF to = ToCurve(s.p[0]);
          if (SUCCEEDED(hr)) hr = sub->AddLines(&to, 1);
          last = s.p[0];
          break;
        }
        case geom::SegmentKind::CubicTo:
          hr = open(last);
          // The curve takes the end point first and then the two control points, while the segment
          // holds its end in p[2].
          if (SUCCEEDED(hr)) hr = sub->AddBezier(ToCurve(s.p[2]), ToCurve(s.p[0]), ToCurve(s.p[1]), 1);
          last = s.p[2];
          break;
        case geom::SegmentKind::Close:
          if (sub) hr = sub->Close(1);
          sub.Release();
          last = start;  // a closed figure ends where it began
          break;
      }
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

}  // namespace drawing::dml
