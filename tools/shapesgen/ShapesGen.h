#pragma once
// Makes the drawing library's preset shape resource from the published preset shape definitions:
// one root whose children are the presets in the source's order, their content in the DrawingML
// main namespace under the prefix "a", a repeated preset kept once, and the upward arrow (which the
// published file lacks) added as the mirror of the downward one.
#include <string>
#include <string_view>

namespace shapesgen {

/// The resource text for the published definitions in `source`; empty when `source` is not XML.
/// Notes about what was dropped or added go to `log`.
std::string Generate(std::string_view source, std::string* log = nullptr);

}  // namespace shapesgen
