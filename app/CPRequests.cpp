/*
 * Wraps each request in a typed function, so callers need not know the id, code and record that
 * SendRequest takes. The setters return the result word alone, while the getters also copy the
 * record's fields into the caller's variables. Getters load the caller's current values into the
 * record before sending, except for the zoom list.
 */
#include "app/CPRequests.h"

using framework::SendRequest;
using namespace request_ids;

std::int32_t SendSetCharFormatRequest(framework::CCmdTarget& target, const CHARFORMAT2W& format) {
  CPCharFormatRequest r;
  r.format = format;
  // Set after the copy, so the record has the right size even if the caller left cbSize unfilled.
  r.format.cbSize = sizeof(CHARFORMAT2W);
  return SendRequest(target, kFormat, kSetCharFormat, r);
}

std::int32_t SendGetCharFormatRequest(framework::CCmdTarget& target, CHARFORMAT2W& format) {
  CPCharFormatRequest r;
  // The caller's record goes out with the request, so whatever it has filled in reaches the
  // handler.
  r.format = format;
  r.format.cbSize = sizeof(CHARFORMAT2W);
  const std::int32_t result = SendRequest(target, kFormat, kGetCharFormat, r);
  if (result) format = r.format;  // nobody answered: the caller's record stays as it was
  return result;
}

std::int32_t SendSetParaFormatRequest(framework::CCmdTarget& target, const PARAFORMAT2& format) {
  CPParaFormatRequest r;
  r.format = format;
  r.format.cbSize = sizeof(PARAFORMAT2);
  return SendRequest(target, kFormat, kSetParaFormat, r);
}

std::int32_t SendGetParaFormatRequest(framework::CCmdTarget& target, PARAFORMAT2& format) {
  CPParaFormatRequest r;
  r.format = format;
  r.format.cbSize = sizeof(PARAFORMAT2);
  const std::int32_t result = SendRequest(target, kFormat, kGetParaFormat, r);
  // The same rule as for the character format: a zero result leaves the caller's record untouched,
  // including its cbSize.
  if (result) format = r.format;
  return result;
}

std::int32_t SendSetTextPropertyRequest(framework::CCmdTarget& target, std::int32_t anchor) {
  CPTextPropertyRequest r;
  r.anchor = anchor;
  return SendRequest(target, kFormat, kSetTextProperty, r);
}

std::int32_t SendGetTextPropertyRequest(framework::CCmdTarget& target, std::int32_t& anchor) {
  CPTextPropertyRequest r;
  r.anchor = anchor;
  const std::int32_t result = SendRequest(target, kFormat, kGetTextProperty, r);
  // Copied back without testing the result, since the record started with the caller's value and
  // still holds it if no handler wrote to it.
  anchor = r.anchor;
  return result;
}

std::int32_t SendChangeCaseRequest(framework::CCmdTarget& target, std::int32_t command) {
  // A bare number travels here instead of a record. It is this function's own copy, so nothing a
  // handler might write to it reaches the caller.
  return SendRequest(target, kFormat, kChangeCase, command);
}

std::int32_t SendGrowFontRequest(framework::CCmdTarget& target, std::int32_t grow) {
  return SendRequest(target, kFormat, kGrowFont, grow);
}

std::int32_t SendSetZoomRequest(framework::CCmdTarget& target, float zoom, bool fit) {
  CPZoomRequest r;
  r.zoom = zoom;
  r.fit = fit ? 1 : 0;
  return SendRequest(target, kZoom, kSetZoom, r);
}

std::int32_t SendGetZoomRequest(framework::CCmdTarget& target, float& zoom, bool& fit, std::u16string& list) {
  CPZoomRequest r;
  r.zoom = zoom;
  r.fit = fit ? 1 : 0;
  const std::int32_t result = SendRequest(target, kZoom, kGetZoom, r);
  zoom = r.zoom;
  fit = r.fit != 0;
  // Unlike zoom and fit, the list was not loaded into the record, so the caller's old text is
  // replaced even when the result is 0. Test the result before using it.
  list = r.list;
  return result;
}

std::int32_t SendHasSelectionRequest(framework::CCmdTarget& target, bool& hasSelection) {
  // The request carries a byte, not a bool, so the flag is converted on both sides of the call,
  // and any non-zero byte counts as true.
  std::uint8_t value = hasSelection ? 1 : 0;
  const std::int32_t result = SendRequest(target, kSelection, kHasSelection, value);
  hasSelection = value != 0;
  return result;
}

std::int32_t SendNewSlideRequest(framework::CCmdTarget& target, std::int32_t item) {
  // The gallery code is shared with SendSlideLayoutRequest; the request id alone tells a new slide
  // from a layout change.
  return SendRequest(target, kNewSlide, kGalleryItem, item);
}

std::int32_t SendSlideLayoutRequest(framework::CCmdTarget& target, std::int32_t item) {
  return SendRequest(target, kSlideLayout, kGalleryItem, item);
}
