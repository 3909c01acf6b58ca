#pragma once
// A part's content as a counted byte stream of the XML binding, so that the loaders read parts and
// the savers write them directly.
#include "platform/opc/Package.h"
#include "platform/xml/Stream.h"

namespace opc {

/// A stream over the part's content with one reference, the caller's; it keeps the content alive and
/// starts at position 0. Writing replaces the content from the position on; null for a null part.
vlo::Stream* OpenPartStream(const Part* part);

/// Replaces the part's content with the bytes the stream holds (from position 0).
void ReplaceContent(const Part* part, vlo::Stream& from);

}  // namespace opc
