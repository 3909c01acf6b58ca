// libFuzzer target over the RTF reader: whatever the bytes, the story read is valid, and what the
// writer makes of it reads back as a valid story with the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/textsvc/Rtf.h"

namespace {

// The text without the control characters the writer leaves out outside symbol fonts (they carry
// nothing a reader could use); tabs, line breaks and paragraph marks stay.
std::u16string Visible(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : text)
    if (c >= 0x20 || c == u'\t' || c == u'\v' || c == u'\r') out.push_back(c);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (bool utf8 : {false, true}) {
    textsvc::TextStory story;
    textsvc::ReadRtf(bytes, story, utf8);
    if (!story.Valid()) std::abort();
    textsvc::TextStory again;
    textsvc::ReadRtf(textsvc::WriteRtf(story), again);
    if (!again.Valid() || Visible(again.Text()) != Visible(story.Text())) {
      auto dump = [](const std::u16string& text) {
        for (char16_t c : text) std::fprintf(stderr, c >= 0x20 && c < 0x7F ? "%c" : "<%x>", static_cast<unsigned>(c));
        std::fprintf(stderr, "\n");
      };
      std::fprintf(stderr, "read:\n");
      dump(story.Text());
      std::fprintf(stderr, "read again:\n");
      dump(again.Text());
      std::fprintf(stderr, "written:\n%s\n", textsvc::WriteRtf(story).c_str());
      std::abort();
    }
  }
  return 0;
}
