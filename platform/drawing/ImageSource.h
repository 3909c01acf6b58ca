#pragma once
// The picture store: pictures by id with their original bytes, format, natural size in points and
// colour map; metafile picture entries; pattern fills as pictures.
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/com/Unknown.h"
#include "platform/drawing/DrawingInterfaces.h"

namespace drawing {

class ImageSource final : public com::Object<IImageSource, IImageSource_SavePatternBits> {
public:
  struct Entry {
    std::shared_ptr<const std::vector<std::byte>> bytes;
    PictureFormat format = kPictureUnknown;
    PictureInfo info;
    bool sized = false;
    std::int32_t kind = 1;                          // 1 bitmap, 3 metafile
    std::vector<std::uint32_t> colorMap;            // pairs (from, to)
    std::int32_t importValues[5] = {0, 0, 0, 0, 0};
  };

  HRESULT AddPicture(const std::filesystem::path& path, std::int32_t flags, std::int32_t* id) override;
  HRESULT AddPictureData(std::span<const std::byte> bytes, std::int32_t flags, std::int32_t* id) override;
  HRESULT AfterImportAdd(std::int32_t id, std::int32_t value) override;
  HRESULT Duplicate(std::int32_t id, std::int32_t, std::int32_t, std::int32_t* newId) override;
  HRESULT AddObject(std::int32_t reserved, IUnknown* object, std::int32_t* id) override;
  HRESULT GetEntry(std::int32_t id, std::int32_t* kind, IUnknown** object) override;
  HRESULT GetInfo(std::int32_t id, PictureInfo* info) override;
  HRESULT SetImportValues(std::int32_t id, const std::int32_t values[5]) override;
  HRESULT GetPictureData(std::int32_t id, std::int32_t which, std::int32_t* format, std::int32_t* count,
                         std::vector<std::byte>* bytes) override;
  HRESULT SetProcessState(std::int32_t, std::int32_t) override { return S_OK; }
  HRESULT GetPatternPictureData(std::int32_t pattern, std::int32_t which, std::uint32_t foreground,
                                std::uint32_t background, std::int32_t* format, std::int32_t* count,
                                std::vector<std::byte>* bytes) override;

  /// Used by the entry faces.
  bool Edit(std::int32_t id, const std::function<void(Entry&)>& change);
  std::optional<Entry> Copy(std::int32_t id);
  /// Largest picture file taken.
  static constexpr std::uintmax_t kMaxFileBytes = 512u << 20;

private:
  std::int32_t Store(Entry entry);
  std::mutex lock_;
  std::map<std::int32_t, Entry> entries_;
  std::int32_t next_ = 1;
};

/// The 8 rows (bit 7 = leftmost pixel) of pattern fill 0-47.
std::array<std::uint8_t, 8> PatternBits(std::int32_t pattern);

/// The standalone metafile picture object (made by class id, then handed to AddObject).
class MetafilePicture final : public com::Object<IMetafilePicture> {
public:
  HRESULT GetMetafile(std::vector<std::byte>* bytes) override;
  HRESULT SetMetafile(std::span<const std::byte> bytes) override;

private:
  std::vector<std::byte> bytes_;
};

}  // namespace drawing
