#pragma once
// What a view offers the objects it edits in place: its text editor, a child window over the object
// that hosts the rich-edit text services, and the redrawing of the view.
#include <cstdint>
#include <string>
#include <string_view>

class CPSlideObject;

/// Mouse messages handed on to the text editor when editing starts with a click.
namespace edit_message {
constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kLeftButtonDown = 0x0201;
constexpr std::uint32_t kLeftButtonDoubleClick = 0x0203;
constexpr std::uint32_t kRightButtonDown = 0x0204;
/// A typed character: wParam the character, lParam the key flags in the high word and the repeat
/// count in the low word.
constexpr std::uint32_t kChar = 0x0102;
}  // namespace edit_message

/// A window message handed on to the text editor when editing starts (a click or a typed character).
struct CPEditMessage {
  std::uint32_t message = edit_message::kNone;
  std::uint32_t wParam = 0;
  std::uint32_t lParam = 0;
};

class CPTextEdit {
public:
  /// Opens the editor over the object; false when it cannot be started.
  virtual bool BeginEdit(CPSlideObject* owner) = 0;
  virtual void EndEdit() = 0;
  /// Whether the editor's window exists (editing is running).
  virtual bool HasWindow() const = 0;
  /// Writes the edited text and formats back into the object's text body.
  virtual void CommitText() = 0;
  /// Plain text, for objects that keep their text outside a text body.
  virtual void SetText(std::u16string_view text) = 0;
  virtual std::u16string GetText() const = 0;
  /// Sends a mouse message at the pointer's current position, in the editor's own coordinates.
  virtual void SendMouseMessage(std::uint32_t message, std::uint32_t keys) = 0;
  /// Takes a typed character as input (lParam as in edit_message::kChar). Editors that cannot take
  /// typed input this way ignore it.
  virtual void SendCharMessage(std::uint32_t character, std::uint32_t lParam) { (void)character, (void)lParam; }
  virtual void SetFocus() = 0;
  /// Selects the characters first to last inclusive.
  virtual void SelectRange(std::int32_t first, std::int32_t last) = 0;

protected:
  ~CPTextEdit() = default;
};

struct IPObjectActivationHost {
  virtual CPTextEdit* GetTextEditor() = 0;
  /// Redraws the whole view, erasing first.
  virtual void InvalidateView() = 0;

protected:
  ~IPObjectActivationHost() = default;
};
