/*
 * Measures a slide rectangle in device units by sending it through the window's coordinate
 * mapping, which a replaceable process-wide resolver looks up.
 */
#include "objects/CPShowHost.h"

#include <atomic>
#include <cmath>

namespace show_host {
namespace {
std::atomic<MappingResolver> g_resolver{nullptr};

std::int32_t Extent(float a, float b) {
  const double d = std::fabs(static_cast<double>(a) - static_cast<double>(b));
  // Casting a double outside the int32 range is undefined, so such sizes, infinities and NaN give
  // 0. A size of 2.9 gives 2.
  if (!std::isfinite(d) || d >= 2147483648.0) return 0;
  return static_cast<std::int32_t>(d);
}

bool Map(CPSlideShowWnd* window, const CPRectF& in, CPRectF& out) {
  IPCoordsMapping* m = GetMapping(window);
  if (!m) return false;
  m->SlideToDeviceRect(in, out);
  return true;
}
}  // namespace

MappingResolver SetMappingResolver(MappingResolver resolver) { return g_resolver.exchange(resolver); }

IPCoordsMapping* GetMapping(CPSlideShowWnd* window) {
  // One load serves both the test and the call, so a swap on another thread cannot null the
  // pointer in between.
  MappingResolver r = g_resolver.load();
  return window && r ? r(window) : nullptr;
}

std::int32_t DeviceWidth(CPSlideShowWnd* window, const CPRectF& slideRect) {
  CPRectF d;
  return Map(window, slideRect, d) ? Extent(d.right, d.left) : 0;
}

std::int32_t DeviceHeight(CPSlideShowWnd* window, const CPRectF& slideRect) {
  CPRectF d;
  return Map(window, slideRect, d) ? Extent(d.bottom, d.top) : 0;
}

}  // namespace show_host
