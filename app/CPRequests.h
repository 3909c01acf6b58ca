#pragma once
// The senders of the request records: each builds the record in its own storage, presets the result
// word to 0, sends it along the route that starts at `target` (the handlers pass the main frame) and
// copies the answer back. The result word tells whether anybody answered.
#include <cstdint>
#include <string>

#include "objects/CPSlideObject.h"
#include "platform/framework/CmdTarget.h"
#include "platform/framework/Requests.h"

struct IAttributeSet;

/// The current slide's scheme colours on their way to the colour controls (id 1002, code 1127).
struct CPSchemeColorsRequest {
  framework::NotifyHeader header;
  IAttributeSet* colors = nullptr;
  std::uint8_t flag = 0;
};

std::int32_t SendSetCharFormatRequest(framework::CCmdTarget& target, const CHARFORMAT2W& format);
std::int32_t SendGetCharFormatRequest(framework::CCmdTarget& target, CHARFORMAT2W& format);
std::int32_t SendSetParaFormatRequest(framework::CCmdTarget& target, const PARAFORMAT2& format);
std::int32_t SendGetParaFormatRequest(framework::CCmdTarget& target, PARAFORMAT2& format);
/// The vertical anchoring: 0 top, 1 middle, 2 bottom.
std::int32_t SendSetTextPropertyRequest(framework::CCmdTarget& target, std::int32_t anchor);
std::int32_t SendGetTextPropertyRequest(framework::CCmdTarget& target, std::int32_t& anchor);
/// A change-case command id 42101 to 42105.
std::int32_t SendChangeCaseRequest(framework::CCmdTarget& target, std::int32_t command);
/// 1 grows, 0 shrinks.
std::int32_t SendGrowFontRequest(framework::CCmdTarget& target, std::int32_t grow);
std::int32_t SendSetZoomRequest(framework::CCmdTarget& target, float zoom, bool fit);
std::int32_t SendGetZoomRequest(framework::CCmdTarget& target, float& zoom, bool& fit, std::u16string& list);
std::int32_t SendHasSelectionRequest(framework::CCmdTarget& target, bool& hasSelection);
std::int32_t SendNewSlideRequest(framework::CCmdTarget& target, std::int32_t item);
std::int32_t SendSlideLayoutRequest(framework::CCmdTarget& target, std::int32_t item);
