// The show face of a slide object: its outer rectangle measured on the show device.
#include "objects/CPShowHost.h"
#include "objects/CPSlideObject.h"

namespace {
bool OuterRect(IDrawing* d, CPRectF& out) {
  return d && d->GetOuterBounds(&out.left, &out.top, &out.right, &out.bottom) == S_OK;
}
}  // namespace

std::int32_t CPSlideObject::GetHeight() {
  CPRectF r;
  if (!ShowHost() || !OuterRect(ClientDrawing(), r)) return 0;
  return show_host::DeviceHeight(ShowHost(), r);
}

std::int32_t CPSlideObject::GetWidth() {
  CPRectF r;
  if (!ShowHost() || !OuterRect(ClientDrawing(), r)) return 0;
  return show_host::DeviceWidth(ShowHost(), r);
}

void CPSlideObject::Paint(IPPaintContext* context, std::int32_t x, std::int32_t y, std::int32_t value) {
  Draw(context, x, y, value);
}
