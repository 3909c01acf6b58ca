// libFuzzer target: any bytes as a package file. It is opened; if it opens, every part is read and
// every XML part parsed, the main part is saved back into its own stream, and the package is saved
// over its file. Nothing may crash, hang or take memory out of proportion to the input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/opc/Package.h"
#include "platform/opc/PartStream.h"
#include "platform/xml/Sbind.h"

namespace {

const std::filesystem::path& FilePath() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vl-package-fuzz-" + std::to_string(::getpid()) + ".pptx");
  return path;
}

bool IsXml(const opc::Part& part) {
  const std::u16string& type = part.content_type().str();
  return type.ends_with(u"xml") || part.uri().str().ends_with(u".xml");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& path = FilePath();
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !ok) return 0;
  } else {
    return 0;
  }
  {
    auto pkg = opc::zip_package(path);
    if (pkg->valid()) {
      sbind::impl::IOSCOPE* scope = msox::create_ioscope();
      for (opc::Part* part : pkg->parts()) {
        if (!IsXml(*part)) {
          (void)part->content()->data();
          continue;
        }
        auto in = vlo::smart_pointer<vlo::Stream>::adopt(opc::OpenPartStream(part));
        auto tree = sbind::sax::load_node_tree(scope, nullptr, in.get());
        if (!tree) continue;
        // Saved into its own stream, as an editor saving the part it read does.
        in->Seek(0);
        try {
          sbind::sax::save_element(scope, nullptr, nullptr, tree.get(), in.get());
        } catch (const sbind::exception&) {
        }
      }
      scope->Release();
      (void)pkg->warnings();
      pkg->commit();
    }
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return 0;
}
