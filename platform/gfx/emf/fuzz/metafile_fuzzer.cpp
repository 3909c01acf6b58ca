// Coverage-guided fuzzing of the metafile reader: headers, the record walk and every bitmap the
// records carry. Build with -DVL_FUZZ=ON and clang; run as `metafile_fuzzer corpus_dir`.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gfx/emf/Dib.h"
#include "platform/gfx/emf/MetafileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gfx::emf;
  std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  MetafileHeader header;
  if (!ReadMetafileHeader(bytes, header)) return 0;
  RecordWalker walker(bytes, header);
  Record r;
  const std::size_t budget = 64 * size + 4096;
  while (walker.Next(r)) {
    DibLocation loc;
    RgbaImage image;
    if (header.kind == MetafileKind::kEmf && EmfDibLocation(r, loc) && loc.cbBmi > 0)
      DecodeDib(r.data.Sub(loc.offBmi, loc.cbBmi), r.data.Sub(loc.offBits, loc.cbBits), loc.usage, {}, budget, image);
    if (header.kind == MetafileKind::kWmf && r.data.size() > 6)
      DecodePackedDib(r.data.Sub(6, r.data.size() - 6), DIB_RGB_COLORS, {}, budget, image);
  }
  return 0;
}
