// Coverage-guided fuzzing of the metafile reader and player: headers, the record walk, every
// bitmap the records carry, and the playback onto a small bitmap. Build with -DVL_FUZZ=ON and
// clang; run as `metafile_fuzzer corpus_dir`.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include <QGuiApplication>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/emf/Dib.h"
#include "platform/gfx/emf/MetafilePlayer.h"

namespace {

void ReadAll(std::span<const std::byte> bytes) {
  using namespace gfx::emf;
  MetafileHeader header;
  if (!ReadMetafileHeader(bytes, header)) return;
  RecordWalker walker(bytes, header);
  Record r;
  const std::size_t budget = 8 * bytes.size() + 4096;
  while (walker.Next(r)) {
    DibLocation loc;
    RgbaImage image;
    if (header.kind == MetafileKind::kEmf && EmfDibLocation(r, loc) && loc.cbBmi > 0)
      DecodeDib(r.data.Sub(loc.offBmi, loc.cbBmi), r.data.Sub(loc.offBits, loc.cbBits), loc.usage, {}, budget, image);
    if (header.kind == MetafileKind::kWmf && r.data.size() > 6)
      DecodePackedDib(r.data.Sub(6, r.data.size() - 6), DIB_RGB_COLORS, {}, budget, image);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(*argc, *argv);  // fonts need it
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  ReadAll(bytes);
  static gfx::Bitmap canvas(64, 48);
  static std::unique_ptr<gfx::Dc> dc = gfx::Dc::ForBitmap(canvas);
  dc->FillSolidRect({0, 0, 64, 48}, 0xFFFFFF);
  gfx::emf::Play(bytes, *dc, {2, 2, 62, 46});
  return 0;
}
