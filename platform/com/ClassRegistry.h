#pragma once
// Class creation by class id: a process-wide registry of factories, this system's CoCreateInstance.
// Components register their classes from an explicit Register...Classes() function, called by the
// program at start and by tests (static initialisers in static libraries may be dropped by the linker).
#include <functional>
#include <string>

#include "platform/com/Unknown.h"

namespace com {

/// Makes a new instance and answers the requested interface (with one reference) through out.
using ClassFactory = std::function<HRESULT(REFIID iid, void** out)>;

/// Registers a factory; false when the class id is registered already (the first one stays).
bool RegisterClassFactory(REFCLSID clsid, ClassFactory factory, std::string name = {});
bool UnregisterClassFactory(REFCLSID clsid);
bool IsClassRegistered(REFCLSID clsid);

/// Creates an instance of a registered class. REGDB_E_CLASSNOTREG for an unknown class id;
/// a null out answers E_POINTER. The class context of the callers is accepted and ignored.
HRESULT CreateInstance(REFCLSID clsid, REFIID iid, void** out);

template <typename I>
HRESULT CreateInstance(REFCLSID clsid, I** out) {
  return CreateInstance(clsid, IidOf<I>(), reinterpret_cast<void**>(out));
}

/// Registers T (an Object<> class, default constructible) under clsid.
template <typename T>
bool RegisterClass(REFCLSID clsid, std::string name = {}) {
  return RegisterClassFactory(
      clsid,
      [](REFIID iid, void** out) -> HRESULT {
        T* object = new T();
        object->AddRef();
        HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
      },
      std::move(name));
}

}  // namespace com

constexpr std::uint32_t CLSCTX_INPROC_SERVER = 0x1;
constexpr std::uint32_t CLSCTX_INPROC_HANDLER = 0x2;
constexpr std::uint32_t CLSCTX_LOCAL_SERVER = 0x4;
constexpr std::uint32_t CLSCTX_REMOTE_SERVER = 0x10;
constexpr std::uint32_t CLSCTX_ALL = 0x17;

/// The familiar form; outer must be null (no aggregation) and the context is ignored.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, std::uint32_t context, REFIID iid, void** out);
