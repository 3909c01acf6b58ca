#pragma once
// One build of a custom geometry: guides, paths and draw commands go to the drawing library's
// geometry builder as text, in the order the geometry gives them; Finish evaluates them for the frame
// and writes the outline into the drawing's curve. A context without builder refuses everything.
#include <cstdint>
#include <string_view>

#include "geometry/CustomGeometry.h"
#include "platform/com/vlo.h"
#include "platform/drawing/dml/CGBuilderFace.h"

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
  /// A context over a new builder from the drawing library (none when the library gives none).
  CGBuildContext();

  bool HasBuilder() const { return static_cast<bool>(builder_); }
  /// The builder's index of the new guide; throws parse_exception when the builder refuses it.
  std::int32_t AddGuide(std::u16string_view name, std::u16string_view formula) override;
  /// The builder's index of an unnamed guide of the text, -1 when refused.
  std::int32_t ResolveText(std::u16string_view text) override;
  void BeginPath(const double* w, const double* h, std::int32_t fill, bool stroke, bool extrusionOk) override;
  void AddCommand(std::int32_t code, const std::int32_t* indices, std::int32_t count) override;
  /// Evaluates for the frame and writes the outline into the drawing's curve; false when the builder
  /// fails or the drawing has no curve (the drawing is then unchanged).
  bool Finish(IDrawing* drawing, const RectD& frame);

private:
  vlo::T_com_ptr_0<IDrawingsIOXCGBuilder> builder_;
};

}  // namespace dgxio
