#pragma once
// Clipboard HTML into the text model. The HTML is untrusted: nothing it refers to is loaded.
#include <string_view>

#include "platform/textsvc/TextStory.h"

namespace textsvc {

/// Replaces the story's content by the text and formats of the HTML (UTF-8, with or without the
/// clipboard's "Version:... StartFragment:..." header). False when there is nothing to read or the
/// HTML is too large to be sane; the story is then left as it was.
bool ImportHtml(std::string_view html, TextStory& story);

}  // namespace textsvc
