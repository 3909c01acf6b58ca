/*
 * Routes message boxes and the wait cursor through two process-wide slots, each constructed with a
 * factory for its default and refilled through a setter. Both box functions end in the installed
 * host: the one taking an id first turns the string and its inserts into text, then calls the one
 * taking text, which adds the caption. The headless and the scripted host share one rule for the
 * default answer.
 */
#include "platform/base/UiServices.h"

#include <cstdio>

#include "platform/base/Resources.h"
#include "platform/base/ServiceSlot.h"
#include "platform/base/Utf.h"

namespace base {

namespace {

constexpr std::uint32_t kCaptionId = 17101;

// YesNo and YesNoCancel have no Ok button, so their first button is Yes.
MessageAnswer FirstButton(MessageButtons buttons) {
  return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? MessageAnswer::Yes
                                                                                     : MessageAnswer::Ok;
}

class HeadlessMessageBoxHost final : public IMessageBoxHost {
public:
  MessageAnswer Show(std::u16string_view caption, std::u16string_view text, MessageButtons buttons,
                     MessageIcon) override {
    std::fprintf(stderr, "[%s] %s\n", Utf16ToUtf8(caption).c_str(), Utf16ToUtf8(text).c_str());
    return FirstButton(buttons);
  }
};

// A function-local static is built on first use, so the order of static initialisation across the
// program does not matter.
ServiceSlot<IMessageBoxHost>& Host() {
  static ServiceSlot<IMessageBoxHost> slot(&MakeHeadlessMessageBoxHost);
  return slot;
}

std::unique_ptr<IWaitCursor> MakeCountingWaitCursor() { return std::make_unique<CountingWaitCursor>(); }

ServiceSlot<IWaitCursor>& Cursor() {
  static ServiceSlot<IWaitCursor> slot(&MakeCountingWaitCursor);
  return slot;
}

}  // namespace

std::unique_ptr<IMessageBoxHost> MakeHeadlessMessageBoxHost() { return std::make_unique<HeadlessMessageBoxHost>(); }

void SetMessageBoxHost(std::unique_ptr<IMessageBoxHost> host) { Host().Set(std::move(host)); }

MessageAnswer DoMessageBox(std::u16string_view text, MessageButtons buttons, MessageIcon icon) {
  return Host().Get().Show(LoadStringOrEmpty(kCaptionId), text, buttons, icon);
}

MessageAnswer DoMessageBox(std::uint32_t id, MessageButtons buttons, MessageIcon icon,
                           const std::vector<std::u16string>& inserts) {
  auto pattern = LoadString(id);
  // An absent id 17102 gives the text "#17102".
  std::u16string text = pattern ? FormatMessage(*pattern, inserts) : u"#" + FormatInt(id);
  return DoMessageBox(text, buttons, icon);
}

MessageAnswer ScriptedMessageBoxHost::Show(std::u16string_view caption, std::u16string_view text,
                                           MessageButtons buttons, MessageIcon) {
  // Recorded before the answer is chosen, so boxes answered by default are listed too.
  shown.push_back({std::u16string(caption), std::u16string(text), buttons});
  if (answers.empty()) return FirstButton(buttons);
  MessageAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

IWaitCursor& WaitCursor() { return Cursor().Get(); }

void SetWaitCursor(std::unique_ptr<IWaitCursor> cursor) { Cursor().Set(std::move(cursor)); }

}  // namespace base
