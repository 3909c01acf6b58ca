#pragma once
// The paint context: where drawings paint themselves. It is bound to a device context (or records a
// picture), maps a rectangle of the slide onto a rectangle of the device, carries the host of the
// painting operation for the content painters, the palette of the colour scheme and an attribute set
// of its own, and paints the look of single drawings (shadow, fill, picture, line, arrowheads) and
// slide backgrounds. The content of a drawing (text) is painted by its client sink in phase 1.
//
// This header is standard C++ and needs no library to be included: the drawing library may call
// the interface with only this header. The implementation is the target vl_drawing_paint.
#include <cstdint>
#include <memory>

#include "platform/base/Geometry.h"
#include "platform/com/Unknown.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/paint/Matrix3.h"

namespace gfx {
class Dc;
class Picture;
struct Palette;
}  // namespace gfx

namespace drawing::paint {

/// A rectangle of the slide in points (left < right and top < bottom for a usable viewport).
struct SlideRect {
  float left = 0, top = 0, right = 0, bottom = 0;
};

/// GetDrawDC requests.
enum DrawDCRequest : std::int32_t {
  kOutputDC = 0,
  kReferenceDC = 2,  // for laying text out: measures like the output
  kRecordedPictureDC = static_cast<std::int32_t>(0x80000000u),
};

/// The property of the context's own set that makes text drawing store the measured text size.
constexpr std::int32_t kMeasureTextProperty = 0x10000000;

/// Passed to SetDC: detach from any context and record a picture instead.
inline gfx::Dc* RecordPictureDC() { return reinterpret_cast<gfx::Dc*>(static_cast<std::intptr_t>(-1)); }

}  // namespace drawing::paint

struct IDrawingsDrawContext : IUnknown {
  VL_INTERFACE("{6C1E5A2B-9D0F-4E7B-8A31-52B7C4D8E190}")
  /// Drawing goes to `dc` (not owned; it must outlive the binding). Null unbinds; RecordPictureDC()
  /// starts a recording (any earlier recording is dropped).
  virtual HRESULT SetDC(gfx::Dc* dc) = 0;
  /// The transform follows the last viewport. Also folds in the bound context's own mapping.
  virtual HRESULT UpdateTransform() = 0;
  /// Shows `slide` (points) in `device` (logical units of the bound context). An empty or reversed
  /// slide rectangle, or an empty device rectangle, answers E_INVALIDARG and keeps the old viewport.
  virtual HRESULT SetViewport(const base::Rect& device, const drawing::paint::SlideRect& slide) = 0;
  /// Slide points to device units of the bound context, as of the last UpdateTransform.
  virtual HRESULT GetTransform(drawing::paint::Matrix3* out) = 0;
  /// Keeps the palette's colours (scheme colours for values that nobody else resolves); the mode has
  /// no effect on true-colour drawing. Null clears it.
  virtual HRESULT SetPalette(const gfx::Palette* palette, std::int32_t mode) = 0;
  /// The output context (0), the reference context for text layout (2: the output, or a screen-like
  /// context when none is bound) or the recording context (0x80000000). Null when there is none.
  virtual gfx::Dc* GetDrawDC(std::int32_t request) = 0;
  virtual HRESULT ReleaseDrawDC(gfx::Dc* dc) = 0;
  /// The host of the painting operation (the program's own object), handed out as given; not owned.
  virtual HRESULT SetHost(void* host) = 0;
  virtual void* GetHost() = 0;
  /// Fills the viewport's slide rectangle from a background set. Flagged colours are resolved through
  /// `resolver` (may be null), then the palette.
  virtual HRESULT DrawBackground(IAttributeSet* background, IClientObjectSink* resolver) = 0;
  /// The end of the background pass.
  virtual HRESULT EndBackground() = 0;
  /// The picture store that picture fills and frames take their pictures from (held with a reference).
  virtual HRESULT SetPictureSource(IImageSource* pictures) = 0;
  /// Paints the look of one drawing: shadow, fill or picture, line and arrowheads, with its rotation,
  /// flips and the rotations of its groups. A group has no look of its own. The content is not drawn.
  virtual HRESULT DrawShape(IDrawing* drawing) = 0;
  /// Ends a recording started with SetDC(RecordPictureDC()) and hands its picture over.
  virtual HRESULT TakePicture(std::unique_ptr<gfx::Picture>* out) = 0;
};

namespace drawing::paint {

constexpr CLSID CLSID_DrawContext = com::MakeGuid("{2F8B7C31-64D5-4A9E-B0C2-7E19A5D3F468}");

/// Registers the paint context's class (idempotent).
void RegisterClasses();
/// A new paint context with one reference for the caller.
IDrawingsDrawContext* CreateDrawContext();

/// Paints a drawing and everything in it: for a group its members bottom to top, then the group's
/// content; for a shape its look (DrawShape), then its content through IDrawing::Draw (which resolves
/// its colours and calls the sink's Paint in phase 1).
HRESULT DrawTree(IDrawingsDrawContext* context, IDrawing* drawing);

/// Drops the decoded pictures every paint context shares (the next paint decodes again).
void ClearPictureCache();

}  // namespace drawing::paint
