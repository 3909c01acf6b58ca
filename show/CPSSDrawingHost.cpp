/*
 * Creates the text renderer on demand and owns it; callers get a borrowed pointer.
 */
#include "show/CPSSDrawingHost.h"

#include "text/CPTextRenderer.h"

CPSSDrawingHost::CPSSDrawingHost() = default;
CPSSDrawingHost::~CPSSDrawingHost() = default;

CPTextDraw* CPSSDrawingHost::GetTextDraw() {
  if (!renderer_) renderer_ = std::make_unique<CPTextRenderer>();
  return renderer_.get();
}
