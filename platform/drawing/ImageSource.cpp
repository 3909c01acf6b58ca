#include "platform/drawing/ImageSource.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "platform/drawing/ImageHeaders.h"

namespace drawing {
namespace {

bool FillInfo(ImageSource::Entry& e) {
  auto h = ReadImageHeader(*e.bytes);
  if (!h) return false;
  e.format = h->format;
  e.kind = (h->format == kPictureEmf || h->format == kPictureWmf) ? 3 : 1;
  e.info.format = static_cast<std::uint32_t>(h->format);
  e.info.width = static_cast<std::uint32_t>(std::max(1.0, std::round(h->widthPoints)));
  e.info.height = static_cast<std::uint32_t>(std::max(1.0, std::round(h->heightPoints)));
  e.sized = true;
  return true;
}

// The face GetEntry hands out: the entry's colour editor, and for metafile entries its metafile.
class EntryFace final : public com::Object<IPictureEditor, IMetafilePicture> {
public:
  EntryFace(ImageSource* store, std::int32_t id, std::int32_t kind) : store_(store), id_(id), kind_(kind) {
    store_->AddRef();
  }
  ~EntryFace() override { store_->Release(); }
  HRESULT QueryInterface(REFIID iid, void** out) override {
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
    bool ok = store_->Edit(id_, [&](ImageSource::Entry& e) {
      e.bytes = copy;
      e.sized = false;
      e.info = {};
      FillInfo(e);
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

bool ImageSource::Edit(std::int32_t id, const std::function<void(Entry&)>& change) {
  std::lock_guard lock(lock_);
  auto it = entries_.find(id);
  if (it == entries_.end()) return false;
  change(it->second);
  return true;
}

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
  if (size > kMaxFileBytes) return E_OUTOFMEMORY;
  std::ifstream in(path, std::ios::binary);
  if (!in) return STG_E_ACCESSDENIED;
  std::vector<std::byte> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  if (in.gcount() != static_cast<std::streamsize>(size)) return STG_E_ACCESSDENIED;
  return AddPictureData(bytes, flags, id);
}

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
  picture->Release();
  if (FAILED(hr)) return hr;
  Entry e;
  e.bytes = std::make_shared<const std::vector<std::byte>>(std::move(bytes));
  FillInfo(e);  // a preview may still be empty; its size follows SetMetafile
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
  auto* face = com::MakeObject<EntryFace>(this, id, e->kind);
  *object = static_cast<IPictureEditor*>(face);
  return S_OK;
}

HRESULT ImageSource::GetInfo(std::int32_t id, PictureInfo* info) {
  if (!info) return E_POINTER;
  auto e = Copy(id);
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
  auto e = Copy(id);
  if (!e) return E_INVALIDARG;
  *format = e->format;
  *bytes = *e->bytes;
  *count = static_cast<std::int32_t>(bytes->size());
  return S_OK;
}

std::array<std::uint8_t, 8> PatternBits(std::int32_t pattern) {
  static const std::array<std::array<std::uint8_t, 8>, 48> table = [] {
    static const int bayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26},
                                    {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
                                    {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
                                    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};
    auto percent = [](int pct) { return [pct](int x, int y) { return bayer[y][x] < pct * 64 / 100; }; };
    auto m = [](int v, int n) { return ((v % n) + n) % n; };
    using Fn = std::function<bool(int, int)>;
    const Fn fns[48] = {
        percent(5), percent(50),
        [&](int x, int y) { return m(x - y, 4) == 0; },                     // ltDnDiag
        [&](int x, int) { return m(x, 4) == 0; },                           // ltVert
        [&](int x, int y) { return m(x - y, 4) == 0 && m(y, 4) < 2; },      // dashDnDiag
        [&](int x, int y) { return m(y, 4) == std::abs(m(x, 8) - 4) % 4; }, // zigZag
        [&](int x, int y) { return (y == 1 && x < 3) || (y == 5 && x >= 4 && x < 7); },  // divot
        [&](int x, int y) { return m(x, 4) == 0 || m(y, 4) == 0; },         // smGrid
        percent(10), percent(60),
        [&](int x, int y) { return m(x + y, 4) == 0; },                     // ltUpDiag
        [&](int, int y) { return m(y, 4) == 0; },                           // ltHorz
        [&](int x, int y) { return m(x + y, 4) == 0 && m(y, 4) < 2; },      // dashUpDiag
        [&](int x, int y) { return y == (x < 4 ? (x < 2 ? 1 : 2) : (x < 6 ? 1 : 0)); },  // wave
        [&](int x, int y) { return (y == 0 && m(x, 2) == 0) || (x == 0 && m(y, 2) == 0); },  // dotGrid
        [&](int x, int y) { return x == 0 || y == 0; },                     // lgGrid
        percent(20), percent(70),
        [&](int x, int y) { return m(x - y, 4) < 2; },                      // dkDnDiag
        [&](int x, int) { return m(x, 2) == 0; },                           // narVert
        [&](int x, int y) { return m(y, 4) == 0 && x < 4; },                // dashHorz
        [&](int x, int y) { return m(x + y, 8) == 0 || (m(x - y, 8) == 4 && y >= 4); },  // diagBrick
        [&](int x, int y) { return (x == 0 && y == 0) || (x == 4 && y == 4); },  // dotDmnd
        [&](int x, int y) { return (m(x, 2) + m(y, 2)) % 2 == 0 ? m(x / 2 + y / 2, 2) == 0 : false; },  // smCheck
        percent(25), percent(75),
        [&](int x, int y) { return m(x + y, 4) < 2; },                      // dkUpDiag
        [&](int, int y) { return m(y, 2) == 0; },                           // narHorz
        [&](int x, int y) { return m(x, 4) == 0 && y < 4; },                // dashVert
        [&](int x, int y) { return y == 0 || y == 4 || (x == 0 && y < 4) || (x == 4 && y > 4); },  // horzBrick
        [&](int x, int y) { return m(x + y, 8) == 0 || (x == 0 && y >= 4); },  // shingle
        [&](int x, int y) { return (x / 4 + y / 4) % 2 == 0; },             // lgCheck
        percent(30), percent(80),
        [&](int x, int y) { return m(x - y, 8) < 3; },                      // wdDnDiag
        [&](int x, int) { return m(x, 4) < 2; },                            // dkVert
        [&](int x, int y) { return (x * 5 + y * 3) % 11 == 0; },            // smConfetti
        [&](int x, int y) { return m(x + y, 4) == 0 || (m(x - y, 4) == 0 && m(x, 2) == 0); },  // weave
        [&](int x, int y) { return m(x + y, 4) == 0 || m(x - y, 4) == 0; }, // trellis
        [&](int x, int y) { return std::abs(x - 4) + std::abs(y - 4) == 4; },  // openDmnd
        percent(40), percent(90),
        [&](int x, int y) { return m(x + y, 8) < 3; },                      // wdUpDiag
        [&](int, int y) { return m(y, 4) < 2; },                            // dkHorz
        [&](int x, int y) { return (x * 3 + y * 5) % 7 < 2; },              // lgConfetti
        [&](int x, int y) { return y < 4 ? m(x, 2) == 0 : x < 4; },         // plaid
        [&](int x, int y) { return (x - 3.5) * (x - 3.5) + (y - 3.5) * (y - 3.5) < 9; },  // sphere
        [&](int x, int y) { return std::abs(x - 4) + std::abs(y - 4) <= 3; },  // solidDmnd
    };
    std::array<std::array<std::uint8_t, 8>, 48> t{};
    for (int p = 0; p < 48; ++p)
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          if (fns[p](x, y)) t[p][y] |= static_cast<std::uint8_t>(0x80 >> x);
    return t;
  }();
  if (pattern < 0 || pattern >= 48) return {};
  return table[pattern];
}

HRESULT ImageSource::GetPatternPictureData(std::int32_t pattern, std::int32_t, std::uint32_t foreground,
                                           std::uint32_t background, std::int32_t* format, std::int32_t* count,
                                           std::vector<std::byte>* bytes) {
  if (!format || !count || !bytes) return E_POINTER;
  if (pattern < 0 || pattern >= 48) return E_INVALIDARG;
  auto bits = PatternBits(pattern);
  std::vector<std::uint8_t> rgb;
  rgb.reserve(8 * 8 * 3);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      std::uint32_t c = (bits[y] & (0x80 >> x)) ? foreground : background;  // COLORREF 0x00BBGGRR
      rgb.insert(rgb.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                             static_cast<std::uint8_t>(c >> 16)});
    }
  *bytes = EncodePng(8, 8, rgb);
  *format = kPicturePng;
  *count = static_cast<std::int32_t>(bytes->size());
  return S_OK;
}

HRESULT MetafilePicture::GetMetafile(std::vector<std::byte>* bytes) {
  if (!bytes) return E_POINTER;
  *bytes = bytes_;
  return S_OK;
}

HRESULT MetafilePicture::SetMetafile(std::span<const std::byte> bytes) {
  bytes_.assign(bytes.begin(), bytes.end());
  return S_OK;
}

}  // namespace drawing
