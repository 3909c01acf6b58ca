#pragma once
// The DrawingML geometry builder: shape guides, paths and their draw commands handed over as text,
// evaluated here and turned into an outline fitted to a frame.
//
// The first six operations are those of the builder face `IDrawingsIOXCGBuilder`, in its order, so
// that the COM face can forward to them one to one once the drawing library's interfaces exist
// ("build into a drawing" then hands the built geometry to the drawing's curve). The operations after
// them carry what a preset definition holds beyond guides and paths: the text rectangle, the
// connection sites and the adjust handles.
//
// Guides are numbered in the order they are added, from 0; a guide may refer only to the built-in
// names and to guides added before it, so cycles cannot arise. When the adjust values are added
// first (as custom geometry and presets do), the index of the k-th adjust value is k, and that is the
// adjust index the handles report. Guides are evaluated at Build, in order, with w and h the frame's
// size in EMU (12700 per frame unit, the frame being in points); path coordinates are in that space,
// or in the path's own w x h box when the path gives one.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/BStr.h"
#include "platform/com/HResult.h"
#include "platform/drawing/outline/Outline.h"

namespace drawing::dml {

/// Draw command codes as the builder receives them.
enum class DrawCode : std::int32_t { ArcTo = 0, Close = 1, CubicBezTo = 2, LnTo = 3, MoveTo = 4, QuadBezTo = 5 };

/// Path fill codes as the builder receives them (3 is used when a path gives none).
enum class FillCode : std::int32_t { None = 2, Norm = 3, Lighten = 4, LightenLess = 5, Darken = 6, DarkenLess = 7 };

class CGBuilder12 {
public:
  /// EMU per frame unit: the frame is in points.
  static constexpr double kEmuPerPoint = 12700.0;
  /// More guides or commands than this in one geometry are refused.
  static constexpr std::size_t kMaxItems = 1u << 20;

  CGBuilder12();
  ~CGBuilder12();
  CGBuilder12(const CGBuilder12&) = delete;
  CGBuilder12& operator=(const CGBuilder12&) = delete;

  // --- the builder face, in its order ---

  /// Parses `formula` ("*/ w 1 2", or a bare name or number as the draw commands pass) and appends it
  /// as a guide, named when `name` is not empty. E_INVALIDARG (and *index left alone) for an unknown
  /// operator, a missing operand, or an operand that names no built-in and no earlier guide; surplus
  /// operands are ignored.
  HRESULT AddGuide(const BSTR& name, const BSTR& formula, std::int32_t* index);
  /// Not used by the program; answers E_NOTIMPL.
  HRESULT Reserved(std::int32_t a, std::int32_t b);
  /// An unnamed guide of the text (AddGuide with no name).
  HRESULT ResolveText(const BSTR& text, std::int32_t* index);
  /// Starts a new path. `w` and `h` (null when absent, 0 counting as absent) give its coordinate box;
  /// an unknown fill code counts as 3 (norm).
  HRESULT BeginPath(const double* w, const double* h, std::int32_t fill, bool stroke, bool extrusionOk);
  /// Appends a draw command of the current path; the values are guide indices, exactly as many as the
  /// command takes (arcTo wR hR stAng swAng; cubicBezTo three points; lnTo and moveTo one; quadBezTo
  /// two; close none). A wrong code, count or index, or a command before any path, is refused and
  /// makes Build fail.
  HRESULT AddCommand(std::int32_t code, const std::int32_t* indices, std::int32_t count);
  /// Evaluates every guide for the frame (x1, y1)-(x2, y2) and builds the geometry into `out`.
  /// Reversed corners mirror the outline. A division by zero gives 0 (as files of other programs
  /// expect). Fails (E_FAIL, with LastError) on a refused command or a value that is not finite;
  /// `out` is then left alone. May be called again
  /// for another frame.
  HRESULT Build(double x1, double y1, double x2, double y2, geom::Geometry* out);

  // --- what presets carry beyond guides and paths (guide indices, -1 for absent) ---

  HRESULT SetTextRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b);
  /// `angle` in 60000ths of a degree.
  HRESULT AddConnectionSite(std::int32_t angle, std::int32_t x, std::int32_t y);
  /// An xy handle; the references name the adjust guides it moves (empty for none).
  HRESULT AddHandleXY(std::u16string_view refX, std::int32_t minX, std::int32_t maxX, std::u16string_view refY,
                      std::int32_t minY, std::int32_t maxY, std::int32_t x, std::int32_t y);
  /// A polar handle about the frame's centre; angle limits in 60000ths of a degree.
  HRESULT AddHandlePolar(std::u16string_view refR, std::int32_t minR, std::int32_t maxR, std::u16string_view refAng,
                         std::int32_t minAng, std::int32_t maxAng, std::int32_t x, std::int32_t y);

  /// The index of the latest guide of that name, or -1.
  std::int32_t FindGuide(std::u16string_view name) const;
  /// The guide values of the last successful Build (in shape EMU and 60000ths of a degree).
  const std::vector<double>& Values() const;
  /// Why the last refused operation or failed build failed ("" when none did).
  const std::string& LastError() const;

private:
  struct Impl;
  Impl* impl_;
};

}  // namespace drawing::dml
