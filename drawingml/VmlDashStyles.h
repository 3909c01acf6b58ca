#pragma once
// The names of v:stroke dashstyle and the drawing library's line dashing values (0-10). Each user
// builds the table where it needs it.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace dgxio {

class VmlDashStyles {
public:
  VmlDashStyles() { Build(); }
  /// Fills the table with its eleven names.
  void Build();
  /// The value of a name, lower-cased in the "C" manner first; `out` is left as it was for an
  /// unknown name.
  void FindByName(std::u16string_view name, std::int32_t& out) const;
  /// The first name in name order whose value is `value`; false (and `out` untouched) when none.
  bool FindName(std::int32_t value, std::u16string& out) const;
  static void DefaultName(std::u16string& out) { out = u"solid"; }

private:
  std::map<std::u16string, std::int32_t> names_;
};

}  // namespace dgxio
