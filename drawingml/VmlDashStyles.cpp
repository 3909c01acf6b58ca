/*
 * Turns dash style names into numbers by key lookup and numbers into names by a scan of the same
 * map, which Build must have filled first.
 */
#include "drawingml/VmlDashStyles.h"

namespace dgxio {

void VmlDashStyles::Build() {
  names_ = {{u"solid", 0},       {u"shortdash", 1},      {u"3 1", 2},      {u"shortdashdot", 3},
            {u"shortdashdotdot", 4}, {u"1 1", 5},        {u"dash", 6},     {u"longdash", 7},
            {u"dashdot", 8},     {u"longdashdot", 9},    {u"longdashdotdot", 10}};
}

void VmlDashStyles::FindByName(std::u16string_view name, std::int32_t& out) const {
  std::u16string lower(name);
  // Folds only A to Z, whatever the locale: "ShortDash" becomes "shortdash" and gives 1.
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  auto it = names_.find(lower);
  if (it != names_.end()) out = it->second;
}

bool VmlDashStyles::FindName(std::int32_t value, std::u16string& out) const {
  for (const auto& [name, v] : names_)
    if (v == value) {
      out = name;
      return true;
    }
  return false;
}

}  // namespace dgxio
