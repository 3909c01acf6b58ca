#pragma once
// The menus and accelerator tables of the program (resources/ui/menus.txt, compiled in), registered
// by id with the resource registry.
#include <string>
#include <string_view>

namespace vl {

/// Parses the text form and registers every menu and table in it; malformed lines are reported in
/// `errors` (when given) and skipped.
void RegisterUiResourcesFrom(std::string_view text, std::string* errors = nullptr);
/// The program's own resources. Idempotent.
void RegisterUiResources();

}  // namespace vl
