#pragma once
// The text renderer of a painter (an editing view, the show, printing): lays out and draws the text
// bodies of slide objects through the text services. One per painter, made on first request and kept
// until the painter goes.
#include <memory>

#include "objects/IPDrawingOperationHost.h"

class CPTextRenderer final : public CPTextDraw {
public:
  CPTextRenderer();
  ~CPTextRenderer();
  CPTextRenderer(const CPTextRenderer&) = delete;
  CPTextRenderer& operator=(const CPTextRenderer&) = delete;

  std::unique_ptr<gfx::Picture> DrawObjectText(CPSlideObject* object, const CPRectF& box,
                                               IDrawingsDrawContext* context) override;
  std::unique_ptr<gfx::Picture> DrawTextBuffer(IDrawingsDrawContext* context, CPSlideObject* object,
                                               std::u16string_view text, const CPRectF& box,
                                               std::int32_t textType, std::int32_t anchor) override;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
