#include "pptx/Resources.h"

#include "platform/base/Resources.h"
#include "vl_res_tablestyles.h"

namespace msoxie {

void RegisterPackageResources() { base::RegisterNamedResource("OOXML", "TABLESTYLES", vl_res_tablestyles()); }

std::span<const std::byte> TableStylesResource() {
  static const bool registered = (RegisterPackageResources(), true);
  (void)registered;
  if (auto bytes = base::FindNamedResource("OOXML", "TABLESTYLES")) return *bytes;
  return vl_res_tablestyles();
}

}  // namespace msoxie
