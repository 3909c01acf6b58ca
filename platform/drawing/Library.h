#pragma once
// Named objects of the library ("dgxio::CGBuilder12" ...), made by the components that register them.
#include <functional>
#include <string>

#include "platform/drawing/DrawingInterfaces.h"

namespace drawing {

/// Makes a new object answering IUnknown with one reference for the caller.
using NamedObjectFactory = std::function<HRESULT(IUnknown** out)>;
/// False when the name is taken already (the first registration stays).
bool RegisterNamedObject(std::u16string name, NamedObjectFactory factory);

}  // namespace drawing
