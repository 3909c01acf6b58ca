#pragma once
// Command targets: objects that answer commands, update queries and typed requests through their
// message maps, and that carry an external reference count behind their nested COM faces.
//
// A class declares its maps as static tables built from small helper functions:
//
//   const framework::MessageMap* CPDoc::GetMessageMap() const {
//     static const framework::MessageMap map(CCmdTarget::GetMessageMap(), {
//         framework::Command<&CPDoc::OnStartShow>(40345),
//         framework::Update<&CPDoc::OnUpdateStartShow>(40345),
//         framework::CommandRange<&CPDoc::OnZoom>(42206, 42210),
//         framework::Notify<&CPDoc::OnNewSlide>(17294, 400),  // void OnNewSlide(std::int32_t*, std::int32_t*)
//     });
//     return &map;
//   }
//
//   const framework::InterfaceMap* CPDoc::GetInterfaceMap() const {
//     static const framework::InterfaceMap map(CCmdTarget::GetInterfaceMap(), {
//         framework::Face<IPPTImpEx, &CPDoc::m_xPPTImpEx>(),
//     });
//     return &map;
//   }
//
// A class that offers commands to other targets first overrides OnCmdMsg, asks them in its fixed
// order and returns at the first that answers, then calls its base class (which searches its maps).
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/com/Unknown.h"

namespace framework {

class CCmdTarget;
class CCmdUI;

enum class CmdKind { Command, Update, Notify };

/// A typed request: the body lives in the sender's storage, the result word too (preset 0).
struct NotifyRecord {
  void* body = nullptr;
  const std::type_info* type = nullptr;
  std::int32_t* result = nullptr;
};

/// One message offered along a route of command targets.
struct CmdMsg {
  CmdKind kind = CmdKind::Command;
  std::uint32_t id = 0;
  std::uint32_t code = 0;  // the request code of a Notify
  CCmdUI* ui = nullptr;    // the update state of an Update
  NotifyRecord notify;
  /// Only ask whether a handler exists: a target that has one answers true without running it.
  bool probe = false;

  static CmdMsg Command(std::uint32_t id) { return CmdMsg{CmdKind::Command, id}; }
  static CmdMsg ProbeCommand(std::uint32_t id) {
    CmdMsg m{CmdKind::Command, id};
    m.probe = true;
    return m;
  }
  static CmdMsg Update(CCmdUI& ui);
  template <typename R>
  static CmdMsg Notify(std::uint32_t id, std::uint32_t code, R& body, std::int32_t& result) {
    CmdMsg m{CmdKind::Notify, id, code};
    m.notify = {&body, &typeid(R), &result};
    return m;
  }
};

/// The update state of one command: a handler enables it, checks it, sets its text. The user-interface
/// layer derives from it to apply the state to a menu item or a control.
class CCmdUI {
public:
  explicit CCmdUI(std::uint32_t id = 0, const void* source = nullptr) : id_(id), source_(source) {}
  virtual ~CCmdUI() = default;

  virtual void Enable(bool on = true);
  /// 0 unchecked, 1 checked, 2 indeterminate.
  virtual void SetCheck(int check = 1);
  virtual void SetText(std::u16string_view text);

  std::uint32_t Id() const { return id_; }
  void SetId(std::uint32_t id) { id_ = id; }
  /// The control the update is for (opaque to the command layer; null when none).
  const void* Source() const { return source_; }

  bool Enabled() const { return enabled_; }
  bool EnableChanged() const { return enableChanged_; }
  int Checked() const { return checked_; }
  const std::optional<std::u16string>& Text() const { return text_; }

  /// Offers the update to `target`. When no handler called Enable and `disableIfNoHandler` is set, the
  /// command is enabled exactly when some target on the route has a command handler for it.
  /// Returns whether an update handler answered.
  bool DoUpdate(CCmdTarget& target, bool disableIfNoHandler);

private:
  std::uint32_t id_;
  const void* source_;
  bool enabled_ = true;
  bool enableChanged_ = false;
  int checked_ = 0;
  std::optional<std::u16string> text_;
};

inline CmdMsg CmdMsg::Update(CCmdUI& ui) {
  CmdMsg m{CmdKind::Update, ui.Id()};
  m.ui = &ui;
  return m;
}

/// One entry of a message map. `call` runs the handler and tells whether it handled the message (only
/// the range handlers that decide for themselves answer false).
struct MessageEntry {
  CmdKind kind;
  std::uint32_t first;
  std::uint32_t last;
  std::uint32_t code;
  const std::type_info* record;
  bool (*call)(CCmdTarget&, CmdMsg&);

  bool Matches(const CmdMsg& msg) const;
};

/// A class's message map: its entries in order, then its base class's map.
class MessageMap {
public:
  MessageMap(const MessageMap* base, std::initializer_list<MessageEntry> entries) : base_(base), entries_(entries) {}
  const MessageMap* Base() const { return base_; }
  /// The first entry of this map (not its bases) that matches.
  const MessageEntry* Find(const CmdMsg& msg) const;

private:
  const MessageMap* base_;
  std::vector<MessageEntry> entries_;
};

/// One nested face: the interface id and how to reach the face inside the object.
struct InterfaceEntry {
  IID iid;
  void* (*face)(CCmdTarget&);
};

class InterfaceMap {
public:
  InterfaceMap(const InterfaceMap* base, std::initializer_list<InterfaceEntry> entries)
      : base_(base), entries_(entries) {}
  const InterfaceMap* Base() const { return base_; }
  const std::vector<InterfaceEntry>& Entries() const { return entries_; }

private:
  const InterfaceMap* base_;
  std::vector<InterfaceEntry> entries_;
};

class CCmdTarget {
public:
  /// A new target holds one external reference: its creator's.
  CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;
  virtual ~CCmdTarget() = default;

  ULONG ExternalAddRef();
  /// Drops a reference. The last one runs OnFinalRelease once and then deletes the object; references
  /// taken and dropped again inside OnFinalRelease do not release it a second time.
  ULONG ExternalRelease();
  /// Answers the nested faces of the interface maps (this class first, then its bases); IUnknown is the
  /// first face found. A face handed out carries a new reference.
  HRESULT ExternalQueryInterface(REFIID iid, void** out);
  ULONG ExternalRefCount() const { return refs_.load(std::memory_order_relaxed); }

  /// Offers a message to this target: searches the message maps of its class and its bases, and runs
  /// the first matching entry. Classes that route to other targets override this.
  virtual bool OnCmdMsg(CmdMsg& msg);

  /// Shorthands for offering a command, an update and a probe.
  bool OnCommand(std::uint32_t id);
  bool HasCommandHandler(std::uint32_t id);

protected:
  /// Runs when the last external reference goes, just before the object is deleted.
  virtual void OnFinalRelease() {}
  virtual const MessageMap* GetMessageMap() const;
  virtual const InterfaceMap* GetInterfaceMap() const;

private:
  std::atomic<ULONG> refs_{1};
  bool finalReleasing_ = false;
};

/// Sends a typed request along the route that starts at `target` (the result word starts at 0;
/// whether anybody answered is read from the result word, not from the route's boolean).
template <typename R>
std::int32_t SendRequest(CCmdTarget& target, std::uint32_t id, std::uint32_t code, R& body) {
  std::int32_t result = 0;
  CmdMsg msg = CmdMsg::Notify(id, code, body, result);
  target.OnCmdMsg(msg);
  return result;
}

namespace detail {

template <typename F>
struct Handler;
template <typename C, typename R, typename... A>
struct Handler<R (C::*)(A...)> {
  using Class = C;
  using Result = R;
  using Args = std::tuple<A...>;
};
template <typename C, typename R, typename... A>
struct Handler<R (C::*)(A...) const> : Handler<R (C::*)(A...)> {};

template <auto H>
using ClassOf = typename Handler<decltype(H)>::Class;

template <typename T>
struct MemberOf;
template <typename C, typename M>
struct MemberOf<M C::*> {
  using Class = C;
  using Member = M;
};

template <auto H>
bool CallCommand(CCmdTarget& t, CmdMsg& msg) {
  auto& self = static_cast<ClassOf<H>&>(t);
  using Args = typename Handler<decltype(H)>::Args;
  using R = typename Handler<decltype(H)>::Result;
  if constexpr (std::tuple_size_v<Args> == 0) {
    static_assert(std::is_void_v<R>, "a command handler without arguments returns nothing");
    (self.*H)();
    return true;
  } else {
    static_assert(std::tuple_size_v<Args> == 1, "command handlers take nothing or the command id");
    if constexpr (std::is_same_v<R, bool>) {
      return (self.*H)(msg.id);
    } else {
      (self.*H)(msg.id);
      return true;
    }
  }
}

template <auto H>
bool CallUpdate(CCmdTarget& t, CmdMsg& msg) {
  (static_cast<ClassOf<H>&>(t).*H)(msg.ui);
  return true;
}

template <auto H>
bool CallNotify(CCmdTarget& t, CmdMsg& msg) {
  using Args = typename Handler<decltype(H)>::Args;
  using Body = std::remove_pointer_t<std::tuple_element_t<0, Args>>;
  (static_cast<ClassOf<H>&>(t).*H)(static_cast<Body*>(msg.notify.body), msg.notify.result);
  return true;
}

template <auto H>
const std::type_info* NotifyBodyType() {
  using Args = typename Handler<decltype(H)>::Args;
  static_assert(std::tuple_size_v<Args> == 2, "a request handler takes (Body*, std::int32_t* result)");
  using First = std::tuple_element_t<0, Args>;
  static_assert(std::is_pointer_v<First>, "a request handler takes (Body*, std::int32_t* result)");
  static_assert(std::is_same_v<std::tuple_element_t<1, Args>, std::int32_t*>,
                "a request handler takes (Body*, std::int32_t* result)");
  return &typeid(std::remove_cv_t<std::remove_pointer_t<First>>);
}

}  // namespace detail

/// A command range, both ends included; a reversed range matches nothing. The handler is `void()`,
/// `void(std::uint32_t id)`, or `bool(std::uint32_t id)` when it decides itself whether it handled
/// the command.
template <auto H>
MessageEntry CommandRange(std::uint32_t first, std::uint32_t last) {
  return {CmdKind::Command, first, last, 0, nullptr, &detail::CallCommand<H>};
}
template <auto H>
MessageEntry Command(std::uint32_t id) {
  return CommandRange<H>(id, id);
}
/// An update range; the handler is `void(CCmdUI*)` and reads the id from it.
template <auto H>
MessageEntry UpdateRange(std::uint32_t first, std::uint32_t last) {
  return {CmdKind::Update, first, last, 0, nullptr, &detail::CallUpdate<H>};
}
template <auto H>
MessageEntry Update(std::uint32_t id) {
  return UpdateRange<H>(id, id);
}
/// A request entry keyed by (control id, request code): `void(Body*, std::int32_t* result)`. It
/// answers only requests whose body has that type.
template <auto H>
MessageEntry Notify(std::uint32_t id, std::uint32_t code) {
  return {CmdKind::Notify, id, id, code, detail::NotifyBodyType<H>(), &detail::CallNotify<H>};
}

/// An interface-map entry for the nested face `Member` answering interface I.
template <typename I, auto Member>
InterfaceEntry Face() {
  using Owner = typename detail::MemberOf<decltype(Member)>::Class;
  return {com::IidOf<I>(), [](CCmdTarget& t) -> void* { return static_cast<I*>(&(static_cast<Owner&>(t).*Member)); }};
}

}  // namespace framework

/// The base of every command-handler object: a plain command target with an empty map of its own.
/// Derived handlers keep a pointer to their owner and are offered commands by it.
class IMP_commands_base : public framework::CCmdTarget {
public:
  ~IMP_commands_base() override = default;
};
