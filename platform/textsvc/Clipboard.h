#pragma once
// The system clipboard as the text services read it: the one table that maps the clipboard formats
// of the Windows-born callers to MIME types, and a data object over the desktop's clipboard.
#include <string>
#include <vector>

#include "platform/textsvc/TextServices.h"

namespace textsvc {

/// The MIME types that carry a clipboard format, the preferred one first. CF_UNICODETEXT and CF_TEXT
/// are plain text; "Rich Text Format" is "text/rtf" (and its older names); "HTML Format" is
/// "text/html"; every other named format travels under the form Qt gives Windows formats elsewhere,
/// application/x-qt-windows-mime;value="<name>". Empty for an unknown or unnamed format.
std::vector<std::string> MimeTypesOfFormat(UINT format);

/// The formats a paste of text can take (plain, the four RTF forms and HTML).
const std::vector<UINT>& TextPasteFormats();

/// A data object over what the desktop's clipboard holds when it is asked (one reference for the
/// caller). Null without a graphical application.
IDataObject* SystemClipboard();

/// Whether the data object offers any of the text paste formats.
bool OffersTextFormat(IDataObject* data);

}  // namespace textsvc
