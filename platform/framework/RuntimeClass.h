#pragma once
// Run-time classes: command targets made by class name. The document template names its document,
// frame and view classes this way, and owners make their command handlers through it, so that the
// layer that supplies a class (the application shell) can register it after the model was built.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/CmdTarget.h"

namespace framework {

/// A key per type that works for incomplete types too (an owner may be only declared where its
/// handlers are registered).
template <typename T>
const void* TypeKey() {
  static const char key = 0;
  return &key;
}

/// One registered class: a default-constructed instance, and for command handlers one made for an
/// owner of the given type.
struct RuntimeClass {
  std::string name;
  CCmdTarget* (*create)() = nullptr;
  CCmdTarget* (*createFor)(void* owner) = nullptr;
  const void* ownerType = nullptr;

  /// A new default-constructed object (one external reference), or null when the class has none.
  CCmdTarget* CreateObject() const { return create ? create() : nullptr; }
};

/// Registers a class under its name; a second registration of a name replaces the first (tests
/// install recording classes this way). Answers the registered record.
const RuntimeClass* RegisterRuntimeClass(RuntimeClass cls);
/// Removes a class; true when it was registered.
bool UnregisterRuntimeClass(std::string_view name);
/// The class registered under `name`, or null.
const RuntimeClass* FindRuntimeClass(std::string_view name);

/// Registers T (default constructible) by name.
template <typename T>
const RuntimeClass* RegisterClassOf(std::string name) {
  return RegisterRuntimeClass({std::move(name), []() -> CCmdTarget* { return new T(); }, nullptr, nullptr});
}

/// Registers a command-handler class T that is made for an owner of type Owner (constructor T(Owner*))
/// and, by run-time class, without one (constructor T()).
template <typename T, typename Owner>
const RuntimeClass* RegisterHandlerClass(std::string name) {
  return RegisterRuntimeClass({std::move(name), []() -> CCmdTarget* { return new T(); },
                               [](void* owner) -> CCmdTarget* { return new T(static_cast<Owner*>(owner)); },
                               TypeKey<Owner>()});
}

/// The handler of class `name` made for `owner`. A class that is not registered, or that is registered
/// for another owner type, gives an empty handler (it answers nothing), so a model without the shell
/// keeps working.
std::unique_ptr<IMP_commands_base> CreateHandlerForOwner(std::string_view name, void* owner, const void* ownerType);
template <typename Owner>
std::unique_ptr<IMP_commands_base> CreateHandler(std::string_view name, Owner* owner) {
  return CreateHandlerForOwner(name, owner, TypeKey<Owner>());
}

/// The route trace: a debug hook told of every target whose message maps are searched for a message,
/// in the order of the route. One per thread; null (the default) records nothing.
class IRouteTrace {
public:
  virtual ~IRouteTrace() = default;
  virtual void Offered(const CCmdTarget& target, const CmdMsg& msg) = 0;
};
/// Installs a trace for this thread and answers the previous one.
IRouteTrace* SetRouteTrace(IRouteTrace* trace);

/// A trace that keeps the targets offered, in order.
class RouteRecorder final : public IRouteTrace {
public:
  RouteRecorder() : previous_(SetRouteTrace(this)) {}
  ~RouteRecorder() override { SetRouteTrace(previous_); }
  void Offered(const CCmdTarget& target, const CmdMsg&) override { targets.push_back(&target); }
  std::vector<const CCmdTarget*> targets;

private:
  IRouteTrace* previous_;
};

}  // namespace framework
