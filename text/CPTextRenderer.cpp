#include "text/CPTextRenderer.h"

#include "platform/gfx/Picture.h"

// Placeholder bodies until the renderer lands: nothing is drawn.
struct CPTextRenderer::Impl {};
CPTextRenderer::CPTextRenderer() : impl_(std::make_unique<Impl>()) {}
CPTextRenderer::~CPTextRenderer() = default;
std::unique_ptr<gfx::Picture> CPTextRenderer::DrawObjectText(CPSlideObject*, const CPRectF&, IDrawingsDrawContext*) {
  return nullptr;
}
std::unique_ptr<gfx::Picture> CPTextRenderer::DrawTextBuffer(IDrawingsDrawContext*, CPSlideObject*, std::u16string_view,
                                                             const CPRectF&, std::int32_t, std::int32_t) {
  return nullptr;
}
