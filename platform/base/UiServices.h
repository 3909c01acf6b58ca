#pragma once
// The message box and the wait cursor, as the model and the commands see them. The user-interface
// layer installs the real ones; headless runs answer with the default button and record nothing on
// the screen. Tests install answers of their own.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace base {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class IMessageBoxHost {
public:
  virtual ~IMessageBoxHost() = default;
  virtual MessageAnswer Show(std::u16string_view caption, std::u16string_view text, MessageButtons buttons,
                             MessageIcon icon) = 0;
};

/// The one message box of the program: caption string 17101, the text, the buttons.
MessageAnswer DoMessageBox(std::u16string_view text, MessageButtons buttons = MessageButtons::Ok,
                           MessageIcon icon = MessageIcon::None);
/// The same with the text of string `id`, its inserts %1 ... %9 filled from `inserts`. An absent string
/// shows its number, so that the question is never silently dropped.
MessageAnswer DoMessageBox(std::uint32_t id, MessageButtons buttons = MessageButtons::Ok,
                           MessageIcon icon = MessageIcon::None, const std::vector<std::u16string>& inserts = {});

/// The headless host: writes the text to standard error and answers the first button (Ok or Yes).
std::unique_ptr<IMessageBoxHost> MakeHeadlessMessageBoxHost();
void SetMessageBoxHost(std::unique_ptr<IMessageBoxHost> host);

/// A host for tests: records every box and answers from a queue (the first button once it is empty).
class ScriptedMessageBoxHost final : public IMessageBoxHost {
public:
  struct Shown {
    std::u16string caption;
    std::u16string text;
    MessageButtons buttons;
  };
  MessageAnswer Show(std::u16string_view caption, std::u16string_view text, MessageButtons buttons,
                     MessageIcon icon) override;
  std::deque<MessageAnswer> answers;
  std::vector<Shown> shown;
};

class IWaitCursor {
public:
  virtual ~IWaitCursor() = default;
  /// Shows the wait cursor (nested calls count).
  virtual void Begin() = 0;
  /// Ends one Begin.
  virtual void End() = 0;
  /// Shows the wait cursor again while Begin calls are outstanding (after a dialog changed the cursor).
  virtual void Restore() = 0;
};

/// The default: counts Begin and End and shows nothing.
class CountingWaitCursor final : public IWaitCursor {
public:
  void Begin() override { ++depth; }
  void End() override {
    if (depth > 0) --depth;
  }
  void Restore() override { ++restores; }
  int depth = 0;
  int restores = 0;
};

IWaitCursor& WaitCursor();
void SetWaitCursor(std::unique_ptr<IWaitCursor> cursor);

/// Shows the wait cursor for a scope.
class WaitCursorScope {
public:
  WaitCursorScope() { WaitCursor().Begin(); }
  ~WaitCursorScope() { WaitCursor().End(); }
  WaitCursorScope(const WaitCursorScope&) = delete;
  WaitCursorScope& operator=(const WaitCursorScope&) = delete;
};

}  // namespace base
