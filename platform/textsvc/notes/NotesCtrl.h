#pragma once
// The notes control: a plain-text editing window with the faces of a rich edit control that the notes
// view uses. Its text is plain (paragraphs end with CR, U+000B breaks a line inside one), of any
// length; its default character format gives the face, size and weight of all of it. Change, focus
// and kill-focus notifications go to the owner's callbacks; a change notification comes only from
// the user's edits (and pastes), never from setting the text. Its text services (the "OLE face") are
// a windowless engine in which a paste through the text object model lands; what lands there goes into
// the control as plain text in place of its selection, as one undoable edit, and nothing of the pasted
// formatting is kept.
#include <QPlainTextEdit>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/textsvc/RichEditTypes.h"
#include "platform/textsvc/TextServices.h"

namespace textsvc {

class CNotesCtrl : public QPlainTextEdit {
public:
  /// The window styles the notes view gives (WS_VSCROLL, ES_SAVESEL and ES_MULTILINE are what the
  /// control is; the others are accepted).
  static constexpr std::uint32_t kVScroll = 0x00200000, kSaveSel = 0x00008000, kMultiline = 0x0004;

  explicit CNotesCtrl(QWidget* parent = nullptr);
  ~CNotesCtrl() override;

  /// Makes the control a child of `parent` over `rect` with id `id`. False without a parent.
  bool Create(std::uint32_t style, const QRect& rect, QWidget* parent, std::uint32_t id);
  std::uint32_t ControlId() const { return id_; }

  DWORD SetEventMask(DWORD mask);
  DWORD GetEventMask() const { return eventMask_; }

  /// The default character format: face, size (twips) and bold, with their mask bits.
  void GetDefaultCharFormat(CHARFORMATW& cf) const;
  /// Applies the fields of the mask that the control has (face, size, bold) to all of its text.
  bool SetDefaultCharFormat(const CHARFORMATW& cf);

  /// The text, paragraphs separated by CR, line breaks U+000B; no change notification.
  void SetWindowText(const std::u16string& text);
  std::u16string GetWindowText() const;

  // The edit messages.
  bool CanUndo() const;
  bool CanRedo() const;
  void Undo();
  void Redo();
  void Copy();
  void Cut();
  /// The plain paste of the window (WM_PASTE): the clipboard's text.
  void Paste();
  /// EM_CANPASTE(0): the clipboard offers a format the control can take.
  bool CanPaste() const;

  /// Where the clipboard is read (a data object with one reference for the caller, or null); the
  /// desktop's clipboard by default.
  void SetClipboardSource(std::function<IDataObject*()> source);

  /// The text services for one paste through the object model: an empty engine whose clipboard is the
  /// control's; when the scope ends, what the engine then holds replaces the control's selection.
  class PasteServices {
  public:
    explicit PasteServices(CNotesCtrl& control);
    ~PasteServices();
    PasteServices(const PasteServices&) = delete;
    PasteServices& operator=(const PasteServices&) = delete;
    /// Null when the engine could not be made.
    ITextServices* get() const { return services_; }
    explicit operator bool() const { return services_ != nullptr; }

  private:
    CNotesCtrl& control_;
    ITextServices* services_ = nullptr;
    IDataObject* data_ = nullptr;
  };

  // EN_CHANGE (with ENM_CHANGE in the mask), EN_SETFOCUS and EN_KILLFOCUS.
  std::function<void()> onChange;
  std::function<void()> onSetFocus;
  std::function<void()> onKillFocus;

  /// Converts between the control's plain text and the widget's raw text.
  static QString ToWidgetText(const std::u16string& text);
  static std::u16string FromWidgetText(const QString& raw);

protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  void InsertPlain(const std::u16string& text);
  std::uint32_t id_ = 0;
  DWORD eventMask_ = 0;
  bool settingText_ = false;
  std::function<IDataObject*()> clipboard_;
};

}  // namespace textsvc
