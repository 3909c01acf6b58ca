#pragma once
#include <string_view>

namespace vl {
/// The program version, "major.minor.patch".
std::string_view Version();
}  // namespace vl
