/*
 * Passes commands, update queries and typed requests through message maps, and counts the external
 * references behind COM faces. A message given to OnCmdMsg is looked up in the target's own map
 * and then along the chain of base maps, and the first matching entry gives the answer. DoUpdate
 * offers the update first and, if asked to, probes the same route for a command handler when no
 * Enable call was made.
 */
#include "platform/framework/CmdTarget.h"

namespace framework {

void CCmdUI::Enable(bool on) {
  enabled_ = on;
  enableChanged_ = true;
}

void CCmdUI::SetCheck(int check) { checked_ = check; }

void CCmdUI::SetText(std::u16string_view text) { text_ = std::u16string(text); }

bool CCmdUI::DoUpdate(CCmdTarget& target, bool disableIfNoHandler) {
  // Cleared first, so that an Enable from an earlier update does not count for this one.
  enableChanged_ = false;
  CmdMsg update = CmdMsg::Update(*this);
  bool answered = target.OnCmdMsg(update);
  if (disableIfNoHandler && !enableChanged_) Enable(target.HasCommandHandler(id_));
  return answered;
}

bool MessageEntry::Matches(const CmdMsg& msg) const {
  if (kind != msg.kind || msg.id < first || msg.id > last) return false;
  if (kind != CmdKind::Notify) return true;
  // A request whose body is of another type than the handler's is not this entry's.
  return code == msg.code && msg.notify.type && record && *record == *msg.notify.type;
}

const MessageEntry* MessageMap::Find(const CmdMsg& msg) const {
  for (const MessageEntry& e : entries_)
    if (e.Matches(msg)) return &e;
  return nullptr;
}

ULONG CCmdTarget::ExternalAddRef() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

ULONG CCmdTarget::ExternalRelease() {
  ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left != 0 || finalReleasing_) return left;
  // Set before the hook: if the count rises to 1 and drops to 0 inside it, the nested call returns
  // early above and the object is deleted once.
  finalReleasing_ = true;
  OnFinalRelease();
  delete this;
  return 0;
}

HRESULT CCmdTarget::ExternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The break below leaves only the inner loop; testing *out here stops the walk to the bases.
  for (const InterfaceMap* map = GetInterfaceMap(); map && !*out; map = map->Base()) {
    for (const InterfaceEntry& e : map->Entries()) {
      if (iid == IID_IUnknown || e.iid == iid) {
        // IUnknown answers the first face: a face derives from IUnknown alone, at its own address.
        *out = e.face(*this);
        break;
      }
    }
  }
  if (!*out) return E_NOINTERFACE;
  ExternalAddRef();
  return S_OK;
}

namespace detail {
void TraceOffered(const CCmdTarget& target, const CmdMsg& msg);
}

bool CCmdTarget::OnCmdMsg(CmdMsg& msg) {
  if (!msg.probe) detail::TraceOffered(*this, msg);
  for (const MessageMap* map = GetMessageMap(); map; map = map->Base()) {
    // The first match ends the search: if its handler answers false, the base maps are not tried.
    if (const MessageEntry* e = map->Find(msg)) return msg.probe ? true : e->call(*this, msg);
  }
  return false;
}

bool CCmdTarget::OnCommand(std::uint32_t id) {
  CmdMsg msg = CmdMsg::Command(id);
  return OnCmdMsg(msg);
}

bool CCmdTarget::HasCommandHandler(std::uint32_t id) {
  CmdMsg msg = CmdMsg::ProbeCommand(id);
  return OnCmdMsg(msg);
}

const MessageMap* CCmdTarget::GetMessageMap() const {
  static const MessageMap map(nullptr, {});
  return &map;
}

const InterfaceMap* CCmdTarget::GetInterfaceMap() const {
  static const InterfaceMap map(nullptr, {});
  return &map;
}

}  // namespace framework
