/*
 * Keeps pictures under integer ids and hands out copies of their data, small editing objects for
 * them, and pattern fills drawn as PNG. A picture comes in from a file, from bytes or from a
 * metafile object, has its header read by FillInfo and is put into the map by Store. Later calls
 * go through Copy for reading and Edit for changing, which take the store's lock for just that
 * step. An EntryFace holds no picture data, only the store and an id, so it works on the entry as
 * it is at the time of the call. Entries are never erased, so an id stays valid as long as the
 * store lives.
 */
#include "platform/drawing/ImageSource.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "platform/drawing/ImageHeaders.h"
#include "platform/imaging/Imaging.h"

namespace drawing {
namespace {

// Derives format, kind and size from the entry's bytes. When the header can't be read the entry is
// left untouched, so callers that replace bytes must clear the old size first.
bool FillInfo(ImageSource::Entry& e) {
  auto h = ReadImageHeader(*e.bytes);
  if (!h) return false;
  e.format = h->format;
  e.kind = (h->format == kPictureEmf || h->format == kPictureWmf) ? 3 : 1;
  e.info.format = static_cast<std::uint32_t>(h->format);
  // Whole points, and at least 1 so that a tiny picture doesn't vanish: 100 pixels at 96 dpi give
  // 75, and 0.3 points give 1.
  e.info.width = static_cast<std::uint32_t>(std::max(1.0, std::round(h->widthPoints)));
  e.info.height = static_cast<std::uint32_t>(std::max(1.0, std::round(h->heightPoints)));
  e.sized = true;
  return true;
}

// The face GetEntry hands out: the entry's colour editor, and for metafile entries its metafile.
class EntryFace final : public com::Object<IPictureEditor, IMetafilePicture> {
public:
  // The face holds a reference on the store from here to its destructor, so it may outlive the
  // caller's own reference. The kind is fixed at this moment.
  EntryFace(ImageSource* store, std::int32_t id, std::int32_t kind) : store_(store), id_(id), kind_(kind) {
    store_->AddRef();
  }
  ~EntryFace() override { store_->Release(); }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    // Both interfaces are base classes, so the general lookup would offer the metafile one for
    // bitmaps as well. It has to be refused before that lookup.
    if (iid == IMetafilePicture::kIID && kind_ != 3) {
      if (out) *out = nullptr;
      return E_NOINTERFACE;
    }
    return Object::QueryInterface(iid, out);
  }
  HRESULT ReplaceColor(std::uint32_t from, std::uint32_t to) override { return ReplaceColors(1, &from, &to); }
  HRESULT ReplaceColors(std::int32_t count, const std::uint32_t* from, const std::uint32_t* to) override {
    if (count < 0 || count > 65536) return E_INVALIDARG;
    if (count > 0 && (!from || !to)) return E_POINTER;
    // One colour map per entry: a colour given again takes its new replacement.
    bool ok = store_->Edit(id_, [&](ImageSource::Entry& e) {
      // Only the from half of each pair is compared, so replacements don't chain. Red to blue
      // followed by blue to green leaves two pairs, while red to blue followed by red to green
      // leaves the single pair red to green.
      for (std::int32_t i = 0; i < count; ++i) {
        bool replaced = false;
        for (std::size_t k = 0; k + 1 < e.colorMap.size(); k += 2)
          if (e.colorMap[k] == from[i]) e.colorMap[k + 1] = to[i], replaced = true;
        if (!replaced) e.colorMap.insert(e.colorMap.end(), {from[i], to[i]});
      }
    });
    return ok ? S_OK : E_FAIL;
  }
  HRESULT GetColorMap(std::vector<std::uint32_t>* pairs) override {
    if (!pairs) return E_POINTER;
    auto e = store_->Copy(id_);
    if (!e) return E_FAIL;
    *pairs = e->colorMap;
    return S_OK;
  }
  HRESULT GetMetafile(std::vector<std::byte>* bytes) override {
    if (!bytes) return E_POINTER;
    auto e = store_->Copy(id_);
    if (!e) return E_FAIL;
    *bytes = *e->bytes;
    return S_OK;
  }
  HRESULT SetMetafile(std::span<const std::byte> bytes) override {
    auto copy = std::make_shared<const std::vector<std::byte>>(bytes.begin(), bytes.end());
    // The new bytes go in as a fresh vector, because duplicates and copies may share the old one.
    // The size is cleared before FillInfo, which would otherwise leave the old size standing when
    // the new header can't be read.
    bool ok = store_->Edit(id_, [&](ImageSource::Entry& e) {
      e.bytes = copy;
      e.sized = false;
      e.info = {};
      FillInfo(e);
      // Set after FillInfo, which picks the kind from the header and would make this 1 for bitmap
      // bytes.
      e.kind = 3;
    });
    return ok ? S_OK : E_FAIL;
  }

private:
  ImageSource* store_;
  std::int32_t id_;
  std::int32_t kind_;
};

}  // namespace

std::int32_t ImageSource::Store(Entry entry) {
  std::lock_guard lock(lock_);
  // Ids never come out as 0 or -1, which callers take for "no picture".
  while (next_ == 0 || next_ == -1 || entries_.count(next_)) ++next_;
  std::int32_t id = next_++;
  entries_.emplace(id, std::move(entry));
  return id;
}

// Runs change with the lock held, so that a whole edit is one step to other threads. The callback
// must not call back into the store, as the mutex is not recursive.
bool ImageSource::Edit(std::int32_t id, const std::function<void(Entry&)>& change) {
  std::lock_guard lock(lock_);
  auto it = entries_.find(id);
  if (it == entries_.end()) return false;
  change(it->second);
  return true;
}

// The returned entry can be used without the lock. Its picture bytes are shared, not copied, which
// works because the vector is const and gets replaced rather than altered.
std::optional<ImageSource::Entry> ImageSource::Copy(std::int32_t id) {
  std::lock_guard lock(lock_);
  auto it = entries_.find(id);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

HRESULT ImageSource::AddPicture(const std::filesystem::path& path, std::int32_t flags, std::int32_t* id) {
  if (!id) return E_POINTER;
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return STG_E_FILENOTFOUND;
  // The size is checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxFileBytes) return E_OUTOFMEMORY;
  std::ifstream in(path, std::ios::binary);
  if (!in) return STG_E_ACCESSDENIED;
  std::vector<std::byte> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  // A file that got shorter since its size was taken ends up here.
  if (in.gcount() != static_cast<std::streamsize>(size)) return STG_E_ACCESSDENIED;
  return AddPictureData(bytes, flags, id);
}

// Takes its own copy of the bytes. An unreadable header stores nothing and leaves *id alone.
HRESULT ImageSource::AddPictureData(std::span<const std::byte> bytes, std::int32_t, std::int32_t* id) {
  if (!id) return E_POINTER;
  Entry e;
  e.bytes = std::make_shared<const std::vector<std::byte>>(bytes.begin(), bytes.end());
  if (!FillInfo(e)) return STG_E_INVALIDHEADER;
  *id = Store(std::move(e));
  return S_OK;
}

HRESULT ImageSource::AfterImportAdd(std::int32_t id, std::int32_t) {
  std::lock_guard lock(lock_);
  return entries_.count(id) ? S_OK : E_INVALIDARG;
}

// Copy gives the lock back before Store takes it again; holding it across both would deadlock. The
// two entries share their bytes at first but have separate colour maps, and SetMetafile on one
// leaves the other with the old picture.
HRESULT ImageSource::Duplicate(std::int32_t id, std::int32_t, std::int32_t, std::int32_t* newId) {
  if (!newId) return E_POINTER;
  auto e = Copy(id);
  if (!e) return E_INVALIDARG;
  *newId = Store(std::move(*e));
  return S_OK;
}

HRESULT ImageSource::AddObject(std::int32_t, IUnknown* object, std::int32_t* id) {
  if (!id) return E_POINTER;
  IMetafilePicture* picture = nullptr;
  if (!object || FAILED(object->QueryInterface(IMetafilePicture::kIID, reinterpret_cast<void**>(&picture))))
    return E_INVALIDARG;
  std::vector<std::byte> bytes;
  HRESULT hr = picture->GetMetafile(&bytes);
  // The interface is released before the result is looked at, so both outcomes give the reference
  // back. Later changes to the object don't reach the entry, which has its own bytes.
  picture->Release();
  if (FAILED(hr)) return hr;
  Entry e;
  e.bytes = std::make_shared<const std::vector<std::byte>>(std::move(bytes));
  FillInfo(e);  // a preview may still be empty; its size follows SetMetafile
  // Overrides the kind from FillInfo, so that GetEntry offers the metafile interface even while
  // the bytes are empty.
  e.kind = 3;
  *id = Store(std::move(e));
  return S_OK;
}

HRESULT ImageSource::GetEntry(std::int32_t id, std::int32_t* kind, IUnknown** object) {
  if (!kind || !object) return E_POINTER;
  *object = nullptr;
  auto e = Copy(id);
  if (!e) return E_INVALIDARG;
  *kind = e->kind;
  // The reference that comes with the new object passes to the caller. The cast names one
  // interface because the face inherits IUnknown through two of them.
  auto* face = com::MakeObject<EntryFace>(this, id, e->kind);
  *object = static_cast<IPictureEditor*>(face);
  return S_OK;
}

HRESULT ImageSource::GetInfo(std::int32_t id, PictureInfo* info) {
  if (!info) return E_POINTER;
  auto e = Copy(id);
  // A known entry without a readable header fails just like an unknown id, with width and height
  // set to zero.
  if (!e || !e->sized) {
    info->width = info->height = 0;
    return E_FAIL;
  }
  *info = e->info;
  return S_OK;
}

HRESULT ImageSource::SetImportValues(std::int32_t id, const std::int32_t values[5]) {
  if (!values) return E_POINTER;
  return Edit(id, [&](Entry& e) { std::copy(values, values + 5, e.importValues); }) ? S_OK : E_INVALIDARG;
}

HRESULT ImageSource::GetPictureData(std::int32_t id, std::int32_t, std::int32_t* format, std::int32_t* count,
                                    std::vector<std::byte>* bytes) {
  if (!format || !count || !bytes) return E_POINTER;
  // The stored bytes go out as they came in; the colour map is not applied to them.
  auto e = Copy(id);
  if (!e) return E_INVALIDARG;
  *format = e->format;
  *bytes = *e->bytes;
  *count = static_cast<std::int32_t>(bytes->size());
  return S_OK;
}

std::array<std::uint8_t, 8> PatternBits(std::int32_t pattern) {
  // The 48 preset patterns as the standard pictures them: eight rows from the top, the leftmost
  // pixel in the high bit, set bits in the foreground colour. Numbered in the standard's order.
  static constexpr std::uint8_t kTable[48][8] = {
      {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00},  //  0 pct5
      {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},  //  1 pct50
      {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11},  //  2 ltDnDiag
      {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88},  //  3 ltVert
      {0x00, 0x00, 0x88, 0x44, 0x22, 0x11, 0x00, 0x00},  //  4 dashDnDiag
      {0x81, 0x42, 0x24, 0x18, 0x81, 0x42, 0x24, 0x18},  //  5 zigZag
      {0x00, 0x20, 0x10, 0x20, 0x00, 0x02, 0x01, 0x02},  //  6 divot
      {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  //  7 smGrid
      {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  //  8 pct10
      {0x77, 0xAA, 0xDD, 0xAA, 0x77, 0xAA, 0xDD, 0xAA},  //  9 pct60
      {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88},  // 10 ltUpDiag
      {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // 11 ltHorz
      {0x00, 0x00, 0x11, 0x22, 0x44, 0x88, 0x00, 0x00},  // 12 dashUpDiag
      {0x00, 0x18, 0xA4, 0x03, 0x00, 0x18, 0xA4, 0x03},  // 13 wave
      {0xAA, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00},  // 14 dotGrid
      {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // 15 lgGrid
      {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // 16 pct20
      {0xEE, 0x55, 0xBB, 0x77, 0xEE, 0x55, 0xBB, 0x77},  // 17 pct70
      {0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99},  // 18 dkDnDiag
      {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA},  // 19 narVert
      {0xF0, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00},  // 20 dashHorz
      {0x01, 0x02, 0x04, 0x08, 0x18, 0x24, 0x42, 0x81},  // 21 diagBrick
      {0x80, 0x00, 0x22, 0x00, 0x08, 0x00, 0x22, 0x00},  // 22 dotDmnd
      {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33},  // 23 smCheck
      {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22},  // 24 pct25
      {0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB},  // 25 pct75
      {0x33, 0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99},  // 26 dkUpDiag
      {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00},  // 27 narHorz
      {0x80, 0x80, 0x80, 0x80, 0x08, 0x08, 0x08, 0x08},  // 28 dashVert
      {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08},  // 29 horzBrick
      {0x03, 0x84, 0x48, 0x30, 0x0C, 0x02, 0x01, 0x01},  // 30 shingle
      {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F},  // 31 lgCheck
      {0x88, 0x55, 0x22, 0x55, 0x88, 0x55, 0x22, 0x55},  // 32 pct30
      {0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF},  // 33 pct80
      {0xE0, 0x70, 0x38, 0x1C, 0x0E, 0x07, 0x83, 0xC1},  // 34 wdDnDiag
      {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC},  // 35 dkVert
      {0x80, 0x10, 0x02, 0x20, 0x01, 0x08, 0x40, 0x04},  // 36 smConfetti
      {0x88, 0x54, 0x22, 0x45, 0x88, 0x14, 0x22, 0x51},  // 37 weave
      {0xFF, 0x66, 0xFF, 0x99, 0xFF, 0x66, 0xFF, 0x99},  // 38 trellis
      {0x80, 0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41},  // 39 openDmnd
      {0xAA, 0x55, 0xA8, 0x55, 0xAA, 0x55, 0x8A, 0x55},  // 40 pct40
      {0x7F, 0xFF, 0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF},  // 41 pct90
      {0x07, 0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xC1, 0x83},  // 42 wdUpDiag
      {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // 43 dkHorz
      {0xB1, 0x30, 0x03, 0x1B, 0xD8, 0xC0, 0x0C, 0x8D},  // 44 lgConfetti
      {0xAA, 0x55, 0xAA, 0x55, 0xF0, 0xF0, 0xF0, 0xF0},  // 45 plaid
      {0x77, 0x89, 0x8F, 0x8F, 0x77, 0x98, 0xF8, 0xF8},  // 46 sphere
      {0x08, 0x1C, 0x3E, 0x7F, 0x3E, 0x1C, 0x08, 0x00},  // 47 solidDmnd
  };
  // Numbers out of range give eight empty rows, not an error, so a caller that must tell the
  // difference checks first, as GetPatternPictureData does.
  if (pattern < 0 || pattern >= 48) return {};
  std::array<std::uint8_t, 8> bits{};
  for (int y = 0; y < 8; ++y) bits[static_cast<std::size_t>(y)] = kTable[pattern][y];
  return bits;
}

HRESULT ImageSource::GetPatternPictureData(std::int32_t pattern, std::int32_t, std::uint32_t foreground,
                                           std::uint32_t background, std::int32_t* format, std::int32_t* count,
                                           std::vector<std::byte>* bytes) {
  if (!format || !count || !bytes) return E_POINTER;
  if (pattern < 0 || pattern >= 48) return E_INVALIDARG;
  auto bits = PatternBits(pattern);
  // Drawn pictures without original bytes are encoded by the image encoder, as PNG.
  std::array<std::uint8_t, 8 * 8 * 4> pixels{};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // The mask moves from 0x80 at x = 0 to 0x01 at x = 7, so the high bit lands on the left.
      std::uint32_t c = (bits[y] & (0x80 >> x)) ? foreground : background;  // COLORREF 0x00BBGGRR
      std::uint8_t* p = &pixels[static_cast<std::size_t>((y * 8 + x) * 4)];
      // Pure red, 0x000000FF, is written as the bytes 00 00 FF FF.
      p[0] = static_cast<std::uint8_t>(c >> 16);  // blue, green, red, unused
      p[1] = static_cast<std::uint8_t>(c >> 8);
      p[2] = static_cast<std::uint8_t>(c);
      p[3] = 0xFF;
    }
  // The outputs are written only after the encoder has succeeded.
  auto png = imaging::Encode({8, 8, 8 * 4, pixels.data(), false}, "png");
  if (!png) return E_FAIL;
  *bytes = std::move(*png);
  *format = kPicturePng;
  *count = static_cast<std::int32_t>(bytes->size());
  return S_OK;
}

HRESULT MetafilePicture::GetMetafile(std::vector<std::byte>* bytes) {
  if (!bytes) return E_POINTER;
  *bytes = bytes_;
  return S_OK;
}

// Takes the bytes unchecked; their header is read when the object goes through AddObject.
HRESULT MetafilePicture::SetMetafile(std::span<const std::byte> bytes) {
  bytes_.assign(bytes.begin(), bytes.end());
  return S_OK;
}

}  // namespace drawing
