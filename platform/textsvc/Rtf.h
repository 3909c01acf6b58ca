#pragma once
// RTF reading and writing for the text model: fonts and their character sets, colours, the
// character and paragraph properties of the model, tabs, bullets, Unicode with its fallbacks and the
// 8-bit text of the fonts' code pages. Destinations that carry no text of the story (pictures,
// style sheets, document information, everything marked \*) are skipped. Damaged or hostile input is
// read as far as it is sane: nesting, numbers, font and colour tables and binary data are bounded.
#include <string>
#include <string_view>

#include "platform/textsvc/TextStory.h"

namespace textsvc {

struct RtfReadStatus {
  bool rtf = true;          // false: the bytes were not RTF and were read as plain UTF-8 text
  bool damaged = false;     // unbalanced groups, cut input or limits reached
  std::u16string message;   // what was wrong, for the user; empty when nothing was
};

/// True when the bytes start (after white space) with "{\rtf".
bool LooksLikeRtf(std::string_view bytes);

/// Replaces the story's content by the document the bytes hold. With utf8Text the document's 8-bit
/// text is UTF-8 whatever its code pages say ("RTF in UTF8" on the clipboard).
RtfReadStatus ReadRtf(std::string_view bytes, TextStory& story, bool utf8Text = false);

/// The RTF of [start, end) of the story (the whole story by default, its final mark included).
std::string WriteRtf(const TextStory& story, LONG start = 0, LONG end = -1);

}  // namespace textsvc
