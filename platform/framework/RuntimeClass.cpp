/*
 * Keeps one process-wide table of classes by name, guarded by a mutex, and a route trace for each
 * thread. Registering fills or refills a record, unregistering blanks it in place, and a lookup
 * finds only records that can still create an object. Making a handler for an owner goes through
 * that lookup and falls back to an empty handler.
 */
#include "platform/framework/RuntimeClass.h"

#include <map>
#include <mutex>

namespace framework {
namespace {

struct Registry {
  std::mutex lock;
  std::map<std::string, std::unique_ptr<RuntimeClass>, std::less<>> classes;
};

Registry& TheRegistry() {
  static Registry r;
  return r;
}

thread_local IRouteTrace* tTrace = nullptr;

}  // namespace

const RuntimeClass* RegisterRuntimeClass(RuntimeClass cls) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  // The key is copied from the name here, before the record is moved from below.
  auto& slot = r.classes[cls.name];
  if (slot)
    *slot = std::move(cls);  // records stay where they are: callers may hold them
  else
    slot = std::make_unique<RuntimeClass>(std::move(cls));
  return slot.get();
}

// A record counts as registered while its create function is set, so a second call for the same
// name answers false.
bool UnregisterRuntimeClass(std::string_view name) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.classes.find(name);
  if (it == r.classes.end() || !it->second->create) return false;
  // The record stays (a caller may hold it) but makes nothing any more.
  *it->second = RuntimeClass{it->second->name};
  return true;
}

const RuntimeClass* FindRuntimeClass(std::string_view name) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.classes.find(name);
  return it == r.classes.end() || !it->second->create ? nullptr : it->second.get();
}

std::unique_ptr<IMP_commands_base> CreateHandlerForOwner(std::string_view name, void* owner,
                                                         const void* ownerType) {
  const RuntimeClass* cls = FindRuntimeClass(name);
  // createFor casts the untyped owner back to a fixed type, so it may run only when the two type
  // keys are equal.
  if (cls && cls->createFor && cls->ownerType && cls->ownerType == ownerType) {
    CCmdTarget* made = cls->createFor(owner);
    if (auto* handler = dynamic_cast<IMP_commands_base*>(made)) return std::unique_ptr<IMP_commands_base>(handler);
    delete made;
  }
  return std::make_unique<IMP_commands_base>();
}

IRouteTrace* SetRouteTrace(IRouteTrace* trace) {
  IRouteTrace* old = tTrace;
  tTrace = trace;
  return old;
}

namespace detail {
void TraceOffered(const CCmdTarget& target, const CmdMsg& msg) {
  if (tTrace) tTrace->Offered(target, msg);
}
}  // namespace detail

}  // namespace framework
