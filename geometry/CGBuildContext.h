#pragma once
// One build of a custom geometry: guides, paths and draw commands go to the guide engine as text, in
// the order the geometry gives them; Finish evaluates them for the frame and writes the outline into
// the drawing's curve. A context without engine refuses everything.
#include <cstdint>
#include <memory>
#include <string_view>

#include "geometry/CustomGeometry.h"
#include "platform/drawing/dml/CGBuilder12.h"
#include "platform/drawing/outline/Outline.h"

namespace dgxio {

class ACGBuildContext {
public:
  virtual ~ACGBuildContext() = default;
  virtual std::int32_t AddGuide(std::u16string_view name, std::u16string_view formula) = 0;
  virtual void Reserved(std::int32_t, std::int32_t) {}
  virtual std::int32_t ResolveText(std::u16string_view text) = 0;
  virtual void BeginPath(const double* w, const double* h, std::int32_t fill, bool stroke, bool extrusionOk) = 0;
  virtual void AddCommand(std::int32_t code, const std::int32_t* indices, std::int32_t count) = 0;
};

class CGBuildContext final : public ACGBuildContext {
public:
  /// A context over a new guide engine.
  CGBuildContext();
  /// A context over the given engine (none: a context that refuses everything).
  explicit CGBuildContext(std::unique_ptr<drawing::dml::CGBuilder12> builder) : builder_(std::move(builder)) {}

  /// The engine's index of the new guide; throws parse_exception when the engine refuses it.
  std::int32_t AddGuide(std::u16string_view name, std::u16string_view formula) override;
  /// The engine's index of an unnamed guide of the text, -1 when refused.
  std::int32_t ResolveText(std::u16string_view text) override;
  void BeginPath(const double* w, const double* h, std::int32_t fill, bool stroke, bool extrusionOk) override;
  void AddCommand(std::int32_t code, const std::int32_t* indices, std::int32_t count) override;
  /// Evaluates for the frame and writes the outline into the drawing's curve; false when the engine
  /// fails or the drawing has no curve (the drawing is then unchanged).
  bool Finish(IGeometryDrawing* drawing, const RectD& frame);

private:
  std::unique_ptr<drawing::dml::CGBuilder12> builder_;
};

/// Writes a built outline into a drawing's curve (a new outline, one subpath per figure).
void WriteOutline(IGeometryDrawing& drawing, const drawing::geom::Outline& outline);

}  // namespace dgxio
