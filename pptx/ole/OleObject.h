#pragma once
// Helpers of the embedded-object items of graphic frames (the items are msoxie::OleObject of
// pptx/Graphic.h, implemented in pptx/ole/OleObject.cpp).
#include <string>
#include <string_view>

namespace msoxie {

/// The relationship target of a link: a text that is a URI already is kept as it stands; a file path
/// becomes a file URI (forward slashes, bytes outside the unreserved characters, '/' and ':'
/// percent-encoded as UTF-8).
std::u16string LinkTargetUri(std::u16string_view path);

}  // namespace msoxie
