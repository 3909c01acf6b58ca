#pragma once
// The package templates of the writer, resources of type "OOXML" (registered under their names).
#include <cstddef>
#include <span>

namespace msoxie {

/// Registers "TABLESTYLES" (and whatever else the writer copies into packages); safe to call again.
void RegisterPackageResources();
/// The bytes of "TABLESTYLES": the table-style part every saved package gets.
std::span<const std::byte> TableStylesResource();

}  // namespace msoxie
