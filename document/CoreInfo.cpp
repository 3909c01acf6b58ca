/*
 * Answers with a non-owning view of VL_VERSION.
 */
#include "document/CoreInfo.h"

namespace vl {
std::string_view Version() { return VL_VERSION; }
}  // namespace vl
