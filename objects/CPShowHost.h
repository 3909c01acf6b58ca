#pragma once
// What a slide or object being shown asks of its show host: the window's mapping from slide points to
// the show device. The show window lives above the model, so the show installs the resolver that finds
// a window's mapping when it starts; without a resolver or a mapping a shown object has no size.
#include <cstdint>

#include "objects/CPRectF.h"
#include "objects/IPTrackObject.h"

class CPSlideShowWnd;

namespace show_host {

using MappingResolver = IPCoordsMapping* (*)(CPSlideShowWnd* window);
/// Installs the resolver (null removes it); answers the previous one.
MappingResolver SetMappingResolver(MappingResolver resolver);
/// The mapping of a show window, null for a null window or without a resolver.
IPCoordsMapping* GetMapping(CPSlideShowWnd* window);

/// |right - left| and |bottom - top| of a slide rectangle mapped to the host's device, truncated;
/// 0 without a host or a mapping, and for a mapped size that no 32-bit integer holds.
std::int32_t DeviceWidth(CPSlideShowWnd* window, const CPRectF& slideRect);
std::int32_t DeviceHeight(CPSlideShowWnd* window, const CPRectF& slideRect);

}  // namespace show_host
