/*
 * Derives a text key from each catalogue record, so number 5 sits under "#_x0000_t5", and answers
 * look-ups by comparing whole keys, never by parsing digits, which is why "#_x0000_t05" is not
 * found.
 */
#include "vmlshapes/VmlShapetypeIds.h"

#include <vector>

#include "platform/base/Utf.h"
#include "platform/drawing/vml/VmlShapeTypes.h"

namespace dgxio {

VmlShapetypeIdMap InitVmlShapetypeIds(std::span<const std::pair<std::u16string, int>> pairs) {
  VmlShapetypeIdMap map;
  // insert would keep the first number of a repeated key.
  for (const auto& [key, number] : pairs) map.insert_or_assign(key, number);
  return map;
}

const VmlShapetypeIdMap& VmlShapetypeIds() {
  static const VmlShapetypeIdMap map = [] {
    std::vector<std::pair<std::u16string, int>> pairs;
    for (const auto& record : drawing::vml::ShapeTypeRecords())
      pairs.emplace_back(u"#_x0000_t" + base::Utf8ToUtf16(std::to_string(record.number)), record.number);
    return InitVmlShapetypeIds(pairs);
  }();
  return map;
}

bool LookupVmlShapetypeId(std::u16string_view reference, int& number) {
  const VmlShapetypeIdMap& map = VmlShapetypeIds();
  auto it = map.find(reference);
  if (it == map.end()) return false;
  number = it->second;
  return true;
}

}  // namespace dgxio
