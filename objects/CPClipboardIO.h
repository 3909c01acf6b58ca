#pragma once
// Cut, copy and paste of slide objects. A slide command makes one CPClipboardIO for the command and
// drops it right after: copy writes the drawing format (with a plain-text and a PNG rendering of the
// selection for other programs); paste takes the drawing format first, then text, then pictures, and
// falls back to a picture when the drawing or text paste fails. Every byte read from the clipboard is
// outside input and is read within its length.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/CPRefCount.h"
#include "objects/IPClipboard.h"
#include "platform/com/Unknown.h"

namespace edit_commands {
constexpr std::uint32_t kCopy = 57634, kCut = 57635, kPaste = 57637, kPasteSpecial = 57639;
}  // namespace edit_commands

class CPDoc;
class CPSlide;
class CPSlideObject;
class CPDrawingsClipboardIO;

/// CR LF pairs folded into one LF; a lone CR stays. Stops at the first zero character.
std::u16string FoldCrLf(std::u16string_view text);

/// The picture store's clipboard picture: the bytes of `format` (0: the first picture format offered,
/// in the paste order) added to the document's store. S_OK with the new id; E_FAIL when nothing is
/// offered or the bytes are no picture the store takes.
HRESULT AddClipboardPicture(CPDoc& doc, clipboard::IPClipboard& clip, clipboard::Format format, std::int32_t* id);

/// The picture formats, in the order a paste looks for them.
const std::vector<clipboard::Format>& PicturePasteFormats();

class CPImageClipboardIO {
public:
  CPImageClipboardIO(CPDoc* doc, CPSlide* slide) : doc_(doc), slide_(slide) {}
  bool Accepts(clipboard::Format format) const;
  bool CanPaste(clipboard::IPClipboard& clip) const;
  /// A picture object for the clipboard's picture; it becomes the only selected object.
  HRESULT Paste(clipboard::IPClipboard& clip, clipboard::Format format);

private:
  CPDoc* doc_;
  CPSlide* slide_;
};

class CPTextClipboardIO {
public:
  CPTextClipboardIO(CPDoc* doc, CPSlide* slide) : doc_(doc), slide_(slide) {}
  bool Accepts(clipboard::Format format) const;
  bool CanPaste(clipboard::IPClipboard& clip) const;
  /// A 300-point text box centred on the slide's content bounds, holding the clipboard's text (RTF,
  /// else Unicode, else 8-bit text, or the format given). Nothing read: no box, E_FAIL.
  HRESULT Paste(clipboard::IPClipboard& clip, clipboard::Format format);

  bool ReadRtf(clipboard::IPClipboard& clip, CPSlideObject* box);
  bool ReadAnsiText(clipboard::IPClipboard& clip, CPSlideObject* box);
  bool ReadUnicodeText(clipboard::IPClipboard& clip, CPSlideObject* box);

private:
  CPDoc* doc_;
  CPSlide* slide_;
};

class CPClipboardIO {
public:
  ~CPClipboardIO();
  /// E_INVALIDARG without a document or a slide.
  static HRESULT Create(CPDoc* doc, CPSlide* slide, std::unique_ptr<CPClipboardIO>& out);

  /// Copies the selected objects; E_FAIL (clipboard unchanged) with nothing selected.
  HRESULT Copy();
  /// Copy, then the selected objects are deleted (nothing is deleted when the copy failed).
  void Cut();
  bool CanCopy() const;
  bool CanPaste() const;
  HRESULT Paste();
  /// Pastes the chosen format through the first handler that accepts it; a format none accepts
  /// pastes nothing. `choose` answers the format (0 for cancel) among the offered entries.
  HRESULT PasteSpecial(clipboard::Format chosen);
  /// Asks the installed chooser among the entries the clipboard offers, then pastes its choice.
  HRESULT PasteSpecial();

  CPDrawingsClipboardIO* Drawings() const { return drawings_.get(); }

private:
  CPClipboardIO() = default;
  CPDoc* doc_ = nullptr;
  CPSlide* slide_ = nullptr;
  std::unique_ptr<CPImageClipboardIO> image_;
  std::unique_ptr<CPTextClipboardIO> text_;
  std::unique_ptr<CPDrawingsClipboardIO> drawings_;
};

/// One entry of the paste-special list: the format and the resource strings of its name and result.
struct PasteSpecialEntry {
  clipboard::Format format;
  std::uint32_t nameString;
  std::uint32_t resultString;
};
/// The entries for what the clipboard offers, in the paste-special order.
std::vector<PasteSpecialEntry> PasteSpecialEntries(clipboard::IPClipboard& clip);

namespace clipboard {
/// The paste-special dialog: answers the chosen entry's format, 0 for cancel. Installed by the user
/// interface; without one paste special pastes nothing.
using PasteSpecialChooser = Format (*)(const std::vector<PasteSpecialEntry>& entries);
PasteSpecialChooser InstallPasteSpecialChooser(PasteSpecialChooser chooser);
}  // namespace clipboard
