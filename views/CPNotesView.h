#pragma once
// The notes pane's view: the speaker notes of the current slide as plain text in the notes control,
// written back into the slide's notes page when the control loses the focus, when the pane is hidden,
// when another slide is shown and when the document closes. A slide without notes shows a
// placeholder, which never reaches the document (a text equal to it counts as empty). The view holds
// a reference to the slide it shows and stores only into a slide that is still in the document. It
// offers the clipboard and undo commands of its text; a paste takes plain text only.
#include <cstdint>
#include <string>

#include "document/CPRefCount.h"
#include "platform/textsvc/notes/NotesCtrl.h"
#include "views/CPView.h"

class CPSlide;

/// Ids the notes view uses.
namespace notes_ids {
constexpr std::uint32_t kControl = 18061;
constexpr std::uint32_t kPlaceholder = 17367;
constexpr std::uint32_t kCopy = 57634, kCut = 57635, kPaste = 57637, kUndo = 57643, kRedo = 57644;
constexpr std::uint32_t kZoomIn = 42005, kZoomOut = 42006;
/// The control's event mask (the change notification among its bits).
constexpr std::uint32_t kEventMask = 0x449;
/// The default character format: 10 points, "Courier New", not bold.
constexpr std::int32_t kFontTwips = 200;
constexpr const char16_t* kFontFace = u"Courier New";
}  // namespace notes_ids

class CPNotesView : public CPView {
public:
  CPNotesView();
  ~CPNotesView() override;

  /// The view base's creation, then the notes control with its event mask.
  bool Create(framework::ui::CCreateContext& context, QWidget* parent) override;
  /// The standard update, the control's default character format, then the current slide's notes.
  void OnInitialUpdate() override;
  void OnDocNotify(std::uint32_t code, std::uintptr_t data) override;
  /// Stores the text, then lets the shown slide go.
  void OnDocumentClosing() override;

  /// Shows the current slide's notes (or the placeholder) and clears modified.
  void ShowNotes();
  /// The control's text; empty when it equals the placeholder.
  std::u16string GetEditText() const;
  /// Stores the text into the shown slide's notes page when it was modified and differs.
  void SaveNotes();

  textsvc::CNotesCtrl& Control() { return edit_; }
  CPSlide* ShownSlide() const { return shown_.get(); }
  bool IsModified() const { return modified_; }
  std::u16string Placeholder() const;

  /// The clipboard formats a paste tries, in order.
  static const std::vector<UINT>& PasteFormats();

protected:
  const framework::MessageMap* GetMessageMap() const override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void OnControlSetFocus();
  void OnCopy() { edit_.Copy(); }
  void OnCut() { edit_.Cut(); }
  void OnPaste();
  void OnUndo() { edit_.Undo(); }
  void OnRedo() { edit_.Redo(); }
  void OnUpdateAlways(framework::CCmdUI* ui) { ui->Enable(true); }
  void OnUpdatePaste(framework::CCmdUI* ui) { ui->Enable(edit_.CanPaste()); }
  void OnUpdateUndo(framework::CCmdUI* ui) { ui->Enable(edit_.CanUndo()); }
  void OnUpdateRedo(framework::CCmdUI* ui) { ui->Enable(edit_.CanRedo()); }
  void OnUpdateZoom(framework::CCmdUI* ui) { ui->Enable(false); }
  /// The current slide of the selection, or null.
  CPSlide* CurrentSlide() const;
  /// Whether the slide still belongs to the document (not deleted, not undone away).
  bool InDocument(CPSlide* slide) const;

  textsvc::CNotesCtrl edit_;
  CPRef<CPSlide> shown_;
  bool modified_ = false;
};
