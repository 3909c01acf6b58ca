#pragma once
// The clipboard as the slide objects see it: the formats it offers in order, the bytes of one format
// and a replacement of its whole content by several formats at once. The user interface installs the
// adapter over the desktop's clipboard; tests install a clipboard in memory.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/textsvc/TextServices.h"

namespace clipboard {

using Format = UINT;
using Items = ::ClipboardItems;

struct IPClipboard {
  virtual ~IPClipboard() = default;
  /// The formats offered, in the order the offering program listed them.
  virtual std::vector<Format> Formats() = 0;
  /// Whether the format is offered.
  virtual bool Offers(Format format);
  /// The bytes of one format; false when it is not offered or could not be read.
  virtual bool GetData(Format format, std::vector<std::byte>& out) = 0;
  /// Replaces what the clipboard holds by the items; false when nothing was put there.
  virtual bool SetData(const Items& items) = 0;
};

/// The installed clipboard (null when none is); `Install` answers the previous one.
IPClipboard* Current();
IPClipboard* Install(IPClipboard* clipboard);

/// A clipboard in memory: what was set is what is offered.
class MemoryClipboard final : public IPClipboard {
public:
  std::vector<Format> Formats() override;
  bool GetData(Format format, std::vector<std::byte>& out) override;
  bool SetData(const Items& items) override;
  const Items& Content() const { return items_; }
  /// How often SetData was called.
  int SetCount() const { return sets_; }

private:
  Items items_;
  int sets_ = 0;
};

/// A clipboard over a data object of the text services (the system clipboard's or one in memory):
/// the formats offered are the table's formats the object answers, in the table's order.
class DataObjectClipboard : public IPClipboard {
public:
  std::vector<Format> Formats() override;
  bool Offers(Format format) override;
  bool GetData(Format format, std::vector<std::byte>& out) override;
  bool SetData(const Items& items) override;

protected:
  /// A data object with one reference for the caller; null when there is none.
  virtual IDataObject* Data() = 0;
  virtual bool Put(const Items& items) = 0;
};

// Format numbers of the named formats, registered on first use.
Format DrawingFormat();
Format RtfFormat();
Format PngFormat();
Format GifFormat();
Format JfifFormat();

}  // namespace clipboard
