#pragma once
// The text renderer of a painter (an editing view, the show, printing): lays out and draws the text
// bodies of slide objects through the text services. One per painter, made on first request and kept
// until the painter goes.
//
// Every operation loads the text into the renderer's own text services (a windowless instance that
// never edits), asks the engine for the laid-out size and the offset of what it draws, places the
// text in its box by the vertical anchor (0 top, 1 middle, 2 bottom, anything else top) and draws it
// without clipping to the box: text that overflows is drawn in full. The painter's context keeps its
// clip, pen, brush and transform: each operation saves and restores them.
//
// Loading a body reads whichever of its representations is valid (RTF image, or plain text with its
// runs) and writes the missing ones back into the body through its unrecorded setters, so drawing
// never adds undo steps and never suspends the document's recording. Write-back happens only on the
// document's user-interface thread; elsewhere (the thumbnail worker) the body is only read.
#include <cstdint>
#include <memory>
#include <string_view>

#include "objects/IPDrawingOperationHost.h"

class CPTextRenderer final : public CPTextDraw {
public:
  CPTextRenderer();
  ~CPTextRenderer();
  CPTextRenderer(const CPTextRenderer&) = delete;
  CPTextRenderer& operator=(const CPTextRenderer&) = delete;

  /// Slide space: the box is in slide points and the context's transform maps it onto its device.
  /// Nothing is recorded: the text goes straight to the context's output, and the answer is null.
  std::unique_ptr<gfx::Picture> DrawObjectText(CPSlideObject* object, const CPRectF& box,
                                               IDrawingsDrawContext* context) override;
  std::unique_ptr<gfx::Picture> DrawTextBuffer(IDrawingsDrawContext* context, CPSlideObject* object,
                                               std::u16string_view text, const CPRectF& box,
                                               std::int32_t textType, std::int32_t anchor) override;

  /// Device space: the box's corners are mapped with the context's transform and the text is laid
  /// out and drawn in the context's reference device context (printing measures this way).
  void MeasureObjectText(CPSlideObject* object, const CPRectF& box, IDrawingsDrawContext* context);
  /// A null text draws nothing. The object is not used.
  void MeasureTextBuffer(IDrawingsDrawContext* context, CPSlideObject* object, const char16_t* text,
                         const CPRectF& box, std::int32_t textType, std::int32_t anchor);

  /// The laid-out height (points) of the object's text body at a width in points; 0 without text.
  /// Reads the body only. `CPTextObject` takes it as its text-height measure.
  static float MeasureTextHeight(CPSlideObject* object, float width);
  /// Makes `MeasureTextHeight` the text objects' measure (idempotent; `RegisterTextBodyClass` calls it).
  static void InstallTextHeightMeasure();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
