#pragma once
// The host of one painting operation, as the objects being painted see it: the painter's text
// renderer, its coordinate mapping and what the picture is for. Every painter of slides (the editing
// views, the thumbnail list, the show, printing, pictures of slides, the embedded-document item) keeps
// its host in the paint context (`IDrawingsDrawContext::SetHost` with an `IPDrawingOperationHost*`).
#include <cstdint>
#include <memory>
#include <string_view>

#include "objects/CPRectF.h"

namespace gfx {
class Picture;
}

class CPSlideObject;
struct IDrawingsDrawContext;
struct IPCoordsMapping;

/// What a slide object asks of a painter's text renderer (the text engine implements it).
class CPTextDraw {
public:
  /// Draws the object's text body into the box (slide units); the recorded picture of what was drawn,
  /// which the caller drops, or null.
  virtual std::unique_ptr<gfx::Picture> DrawObjectText(CPSlideObject* object, const CPRectF& box,
                                                       IDrawingsDrawContext* context) = 0;
  /// Draws a string in the formats of a text type of the object's slide into the box (slide units),
  /// placed by the anchor (0 top, 1 middle, 2 bottom; any other value: top).
  virtual std::unique_ptr<gfx::Picture> DrawTextBuffer(IDrawingsDrawContext* context, CPSlideObject* object,
                                                       std::u16string_view text, const CPRectF& box,
                                                       std::int32_t textType, std::int32_t anchor) = 0;

protected:
  ~CPTextDraw() = default;
};

/// What a painting is for (`IPDrawingOperationHost::GetTargetKind`).
namespace draw_target {
constexpr std::int32_t kEditingView = 1;  // editing views and the thumbnail list
constexpr std::int32_t kShow = 2;         // the slide show and pictures of slides
constexpr std::int32_t kPrintPreview = 3;
constexpr std::int32_t kPrint = 4;
constexpr std::int32_t kServerItem = 6;  // the embedded-document item
}  // namespace draw_target

struct IPDrawingOperationHost {
  /// The painter's renderer (kept by the painter), or null.
  virtual CPTextDraw* GetTextDraw() = 0;
  /// Null when slide units are mapped by the paint context alone.
  virtual IPCoordsMapping* GetCoordsMapping() = 0;
  virtual std::int32_t GetTargetKind() = 0;

protected:
  ~IPDrawingOperationHost() = default;
};

/// The host a paint context carries, or null.
IPDrawingOperationHost* DrawingHostOf(IDrawingsDrawContext* context);
