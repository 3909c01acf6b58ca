// libFuzzer target: any bytes as a part. They are read as a node tree, as the bound element of the
// root they name (when the schemas know it) and as a VML drawing, and whatever was read is written
// back. Nothing may crash, hang or take memory out of proportion; failures are collected.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/xml/Sbind.h"

namespace {

vlo::smart_pointer<vlo::Stream> Over(const std::uint8_t* data, std::size_t size) {
  return vlo::smart_pointer<vlo::Stream>::adopt(
      vlo::create_Stream(std::span<const std::byte>(reinterpret_cast<const std::byte*>(data), size), "fuzz.xml"));
}

void SaveBack(sbind::impl::IOSCOPE* scope, const sbind::Element& e, bool vml) {
  auto out = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream());
  try {
    if (vml) sbind::sax::vml_save_node_tree(scope, nullptr, &e, out.get());
    else sbind::sax::save_element(scope, nullptr, nullptr, &e, out.get());
  } catch (const sbind::exception&) {
    // A write the binding refuses is reported as such, never written half.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sbind::impl::IOSCOPE* scope = msox::create_ioscope();
  if (auto tree = sbind::sax::load_node_tree(scope, nullptr, Over(data, size).get())) {
    SaveBack(scope, *tree, false);
    // The root as the bound element of its type.
    if (const sbind::TypeInfo* t = tree->type()) {
      auto e = sbind::MakeElement(*t);
      if (sbind::sax::load_element_here(scope, nullptr, Over(data, size).get(), e.get())) SaveBack(scope, *e, false);
    }
  }
  if (auto vml = sbind::sax::vml_load_node_tree(scope, nullptr, Over(data, size).get())) SaveBack(scope, *vml, true);
  scope->Release();
  return 0;
}
