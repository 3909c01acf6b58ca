// libFuzzer target: any bytes as a presentation file, through the document's whole open; when it
// opens, it is saved and the save opened again. Nothing may crash, hang or take memory out of
// proportion to the input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/robustness/DocumentOpen.h"

namespace {

const std::filesystem::path& Scratch() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("vl-open-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  robustness::PrepareModel();
  robustness::OpenBytes({data, size}, Scratch());
  return 0;
}
