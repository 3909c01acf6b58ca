#pragma once
// The system clipboard as the text services read it: the one table that maps the clipboard formats
// of the Windows-born callers to MIME types, and a data object over the desktop's clipboard.
#include <string>
#include <vector>

#include "platform/textsvc/TextServices.h"

namespace textsvc {

// Clipboard formats with fixed numbers besides CF_TEXT and CF_UNICODETEXT.
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_METAFILEPICT = 3;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_ENHMETAFILE = 14;

/// One row of the clipboard's format table: a format's name (empty for the numbered ones) and the
/// MIME types that carry it, the preferred one first.
struct ClipboardFormatRow {
  UINT format;
  std::u16string name;
  std::vector<std::string> mimeTypes;
};
/// The project's formats: plain text (both), "Rich Text Format", "HTML Format", the bitmap,
/// metafile and picture formats and the drawing format.
const std::vector<ClipboardFormatRow>& ClipboardFormatTable();

/// The MIME types that carry a clipboard format, the preferred one first. CF_UNICODETEXT and CF_TEXT
/// are plain text; "Rich Text Format" is "text/rtf" (and its older names); "HTML Format" is
/// "text/html"; every other named format travels under the form Qt gives Windows formats elsewhere,
/// application/x-qt-windows-mime;value="<name>". Empty for an unknown or unnamed format.
std::vector<std::string> MimeTypesOfFormat(UINT format);

/// The formats a paste of text can take (plain, the four RTF forms and HTML).
const std::vector<UINT>& TextPasteFormats();

/// Puts the items on the desktop's clipboard (replacing what it held), each format under every MIME
/// type of the table; false without a graphical application. Plain text (CF_UNICODETEXT, else CF_TEXT)
/// is offered as "text/plain;charset=utf-8" and "text/plain".
bool PutOnSystemClipboard(const ClipboardItems& items);

/// A data object over the items (one reference for the caller).
IDataObject* MakeDataObject(ClipboardItems items);

/// A data object over what the desktop's clipboard holds when it is asked (one reference for the
/// caller). Null without a graphical application.
IDataObject* SystemClipboard();

/// Whether the data object offers any of the text paste formats.
bool OffersTextFormat(IDataObject* data);

}  // namespace textsvc
