// Feeds one text, as UTF-16, to every VML text reader: the adjust list, lengths, the shape style
// and the text-box declarations; what is read is written back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "geometry/vml/VmlParsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  text.reserve(size);
  for (std::size_t i = 0; i < size; ++i) text += static_cast<char16_t>(data[i]);
  std::vector<dgxio::AdjustValue> values;
  try {
    dgxio::VmlAVParser::ParseValues(text, values);
  } catch (const vlo::parse::parse_exception&) {
  }
  dgxio::VmlMeasureList lengths;
  dgxio::ParserMeasures::Parse(text, lengths);
  (void)dgxio::ParserMeasures::Write(lengths);
  dgxio::VmlStyleData style;
  dgxio::ParserVmlStyle::Parse(style, text);
  (void)dgxio::ParserVmlStyle::Write(style);
  dgxio::VmlTextboxData box;
  dgxio::ParserVmlTextboxProps::Parse(box, text);
  return 0;
}
