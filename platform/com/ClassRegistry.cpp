/*
 * Keeps one process-wide table from class ids to factories behind a mutex and creates objects
 * through it. CoCreateInstance turns aggregation down and otherwise passes on to CreateInstance.
 */
#include "platform/com/ClassRegistry.h"

#include <mutex>
#include <unordered_map>

namespace com {
namespace {

struct Entry {
  ClassFactory factory;
  std::string name;
};

struct Registry {
  std::mutex mutex;
  std::unordered_map<CLSID, Entry> entries;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

bool RegisterClassFactory(REFCLSID clsid, ClassFactory factory, std::string name) {
  if (!factory) return false;
  auto& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  // emplace leaves an existing entry alone and reports false for it.
  return r.entries.emplace(clsid, Entry{std::move(factory), std::move(name)}).second;
}

bool UnregisterClassFactory(REFCLSID clsid) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  return r.entries.erase(clsid) > 0;
}

bool IsClassRegistered(REFCLSID clsid) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  return r.entries.count(clsid) > 0;
}

HRESULT CreateInstance(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The factory is copied under the lock and run after it is released. A factory that creates or
  // registers classes itself would otherwise lock the same non-recursive mutex again.
  ClassFactory factory;
  {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.entries.find(clsid);
    if (it == r.entries.end()) return REGDB_E_CLASSNOTREG;
    factory = it->second.factory;
  }
  HRESULT hr = factory(iid, out);
  // Callers get null on failure even if the factory had already written to out.
  if (FAILED(hr)) *out = nullptr;
  return hr;
}

}  // namespace com

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, std::uint32_t, REFIID iid, void** out) {
  if (outer) {
    if (out) *out = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  return com::CreateInstance(clsid, iid, out);
}
