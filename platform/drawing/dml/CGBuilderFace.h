#pragma once
// The geometry builder as a named object of the drawing library: `IDrawingsIOXCGBuilder` over
// CGBuilder12, registered under "dgxio::CGBuilder12". Its last operation builds the geometry for a
// frame and writes the outline into the drawing's curve (`ICurve`).
#include <cstdint>

#include "platform/com/BStr.h"
#include "platform/com/Unknown.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/outline/Outline.h"

/// The builder face, in its order. Indices are the builder's guide indices (see CGBuilder12).
struct IDrawingsIOXCGBuilder : IUnknown {
  VL_INTERFACE("{D977405D-D876-431D-98C3-1C90155A0572}")
  /// A failure refuses the guide; *index is then left alone.
  virtual HRESULT AddGuide(const BSTR& name, const BSTR& formula, std::int32_t* index) = 0;
  /// Not used; E_NOTIMPL.
  virtual HRESULT Reserved(std::int32_t a, std::int32_t b) = 0;
  virtual HRESULT ResolveText(const BSTR& text, std::int32_t* index) = 0;
  virtual HRESULT BeginPath(const double* w, const double* h, std::int32_t fill, BOOL stroke, BOOL extrusionOk) = 0;
  virtual HRESULT AddCommand(std::int32_t code, const std::int32_t* indices, std::int32_t count) = 0;
  /// Evaluates for the frame (points, passed as given) and replaces the drawing's curve by the outline.
  /// E_NOINTERFACE, and the drawing unchanged, when it has no curve; E_FAIL when the build fails.
  virtual HRESULT Build(double x1, double y1, double x2, double y2, IDrawing* drawing) = 0;
};

namespace drawing::dml {

/// The name the builder is registered under.
inline constexpr char16_t kCGBuilderName[] = u"dgxio::CGBuilder12";

/// A new builder object with one reference for the caller.
IDrawingsIOXCGBuilder* NewCGBuilderObject();

/// Registers the builder as a named object of the drawing library; later calls do nothing. The
/// program calls this at start-up, with drawing::RegisterClasses().
void RegisterCGBuilder();

/// Replaces a curve's outline: a new outline, one subpath per figure, lines one point at a time,
/// each figure with the fill and stroke of its path. A segment before any start begins its figure at
/// the last point reached. With a frame, the curve's bounds become that frame (a geometry's outline
/// may leave it or not reach its sides); without, they follow the outline.
HRESULT WriteOutlineToCurve(ICurve* curve, const geom::Outline& outline, const geom::RectF* frame = nullptr);

/// The path fill code of a fill mode (2 none, 3 norm ... 7 darkenLess).
std::int32_t PathFillCode(geom::PathFill fill);

}  // namespace drawing::dml
