#pragma once
// The in-place text editor: a child window of the slide view, titled "Text edit", over the text box of
// the object being edited. It hosts one windowless text services instance (its ITextHost forwards
// caret, timer, capture, focus, cursor, invalidation and input-method calls to the window) and hands
// the window's Qt events to it as messages. While the window exists the text lives in the text
// services; CommitText writes it back into the object's text body, which happens whenever the window
// goes and around the commands that change the body directly. The editor keeps its own undo
// (CPTextEditUndo) and answers the format requests and edit commands while its window is open.
//
// The editor object is made with its view and lives as long as it; its window is made by BeginEdit and
// destroyed by EndEdit.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "objects/CPRectF.h"
#include "objects/IPObjectActivationHost.h"
#include "objects/IPTrackObject.h"
#include "platform/base/Geometry.h"
#include "platform/framework/CmdTarget.h"
#include "platform/framework/Requests.h"
#include "platform/framework/ui/Dialogs.h"
#include "platform/textsvc/TextServices.h"
#include "text/CPTextEditUndo.h"
#include "text/CPTextOpBase.h"

class CPDoc;
class CPRich_Ctrl_Helper;
class CPSlideObject;
class CPText;
struct CPTextPropertyRequest;

/// Ids and values of the editor.
namespace text_edit_ids {
constexpr std::uint32_t kFirstControlId = 3000;
constexpr std::uint32_t kDecreaseIndent = 42017, kIncreaseIndent = 42016;
constexpr std::uint32_t kCopy = 57634, kCut = 57635, kPaste = 57637, kUndo = 57643, kRedo = 57644;
constexpr std::uint32_t kInsertSymbol = 42022, kThesaurus = 42081;
constexpr std::uint32_t kContextMenu = 17111;
constexpr std::uint32_t kSentenceCase = 42101, kLowerCase = 42102, kUpperCase = 42103, kCapitalize = 42104,
                        kToggleCase = 42105;
constexpr DWORD kPropertyBits = 0x443, kPropertyMask = 0x4E3;
constexpr DWORD kMaxLength = 1000000;
}  // namespace text_edit_ids

/// What the symbol picker returns: the chosen text in a face and character set.
struct CPSymbolChoice {
  std::u16string text;
  std::u16string font;
  BYTE charset = 1;
};

class QTableWidget;

/// The symbol picker: a grid of the characters the font has; the chosen character comes back with the
/// font and its character set (2 for symbol fonts, 1 otherwise).
class CXCharMapDialog : public framework::ui::CXHelpDialog {
public:
  static constexpr std::uint32_t kTemplate = 42022;
  static constexpr int kGrid = 1, kFontName = 2;
  explicit CXCharMapDialog(QWidget* parent = nullptr);
  bool OnInitDialog() override;
  void OnOK() override;
  /// The characters shown: those of the font from U+0020 on, at most kMaxCells.
  static constexpr int kMaxCells = 4096;
  int CellCount() const;
  /// Picks the cell (as a click would).
  void Choose(int cell);

  std::u16string m_strFont;  // in: the face to show ("" for the default face); out: the chosen face
  std::u16string m_strText;  // out: the chosen character
  BYTE m_charset = 1;

private:
  QTableWidget* grid_ = nullptr;
  std::vector<char32_t> chars_;
};

class CPTextEditWnd final : public framework::CCmdTarget,
                            public CPTextEdit,
                            public CPTextOpBase,
                            public IPTextEditUndoHost {
public:
  /// A new editor for a view (its mapping and its window); null when the text services cannot be made.
  static CPTextEditWnd* Create(IPCoordsMapping* mapping, QWidget* parent);
  /// Releases the text services and deletes the editor (its window goes first).
  void Destroy();

  // CPTextEdit.
  bool BeginEdit(CPSlideObject* object) override;
  void EndEdit() override;
  bool HasWindow() const override { return window_ != nullptr; }
  void CommitText() override;
  void SetText(std::u16string_view text) override;
  std::u16string GetText() const override;
  void SendMouseMessage(std::uint32_t message, std::uint32_t keys) override;
  void SendCharMessage(std::uint32_t character, std::uint32_t lParam) override;
  void SetFocus() override;
  void SelectRange(std::int32_t first, std::int32_t last) override;

  /// Moves and sizes the window after a zoom or a scroll of the view.
  void Reposition();
  /// EN_REQUESTRESIZE: the height the text wants, as the text's kind allows.
  void ResizeToRequest(const base::Rect& requested);
  /// EM_SETSEL with start and end + 1.
  void SetSel(std::int32_t start, std::int32_t end);
  /// Applies to the selection; with an empty selection to the caret's paragraph, its mark included.
  bool SetCharFormat(CHARFORMAT2W cf);
  bool GetCharFormat(CHARFORMAT2W* cf);
  bool SetParaFormat(PARAFORMAT2 pf);
  bool GetParaFormat(PARAFORMAT2* pf);
  /// The document of the text body, or null.
  CPDoc* GetDocument() const;

  // State, for the view and the tests.
  QWidget* Window() const;
  std::uint32_t ControlId() const { return controlId_; }
  ITextServices* Services() const { return services_; }
  CPTextEditUndo* UndoManager() const { return undo_.get(); }
  CPSlideObject* Object() const { return object_; }
  CPText* Body() const { return body_; }
  const base::Rect& Box() const { return box_; }
  base::Size Extent() const { return extent_; }
  bool IsComposing() const { return !notComposing_; }
  /// The colour the window is filled with (COLOR_WINDOW as the host answers it).
  COLORREF WindowColor();
  /// Where the mini toolbar was last shown (screen coordinates), for tests.
  QPoint LastMiniToolBarPoint() const { return miniBarAt_; }

  /// Replaces the symbol picker (tests); the default runs CXCharMapDialog with the selection's face.
  using SymbolPicker = std::function<bool(const std::u16string& font, CPSymbolChoice& out)>;
  static void SetSymbolPicker(SymbolPicker picker);
  /// Replaces the thesaurus look-up (word in, replacement out; false: nothing chosen).
  using ThesaurusLookup = std::function<bool(const std::u16string& word, std::u16string& out)>;
  static void SetThesaurusLookup(ThesaurusLookup lookup);
  /// Where the context menu goes (tests); by default the main frame tracks it.
  using MenuTracker = std::function<void(std::uint32_t menuId, const QPoint& globalPos)>;
  static void SetMenuTracker(MenuTracker tracker);
  /// Resets the window counter (tests of the ids).
  static void ResetControlCounter(std::uint32_t value = 0);

  /// Commands go through the map only while the window exists.
  bool OnCmdMsg(framework::CmdMsg& msg) override;

  // IPTextEditUndoHost.
  void SaveState(CPTextEditUndoState& state) override;
  void RestoreState(const CPTextEditUndoState& state) override;
  CPUndoCommandData* AddDocumentUndoRecord() override;
  void ReplayDocumentStep(bool redo) override;

  // The format requests and commands.
  void OnSetCharFormat(CPCharFormatRequest* request, std::int32_t* result);
  void OnGetCharFormat(CPCharFormatRequest* request, std::int32_t* result);
  void OnSetParaFormat(CPParaFormatRequest* request, std::int32_t* result);
  void OnGetParaFormat(CPParaFormatRequest* request, std::int32_t* result);
  void OnSetTextProperty(CPTextPropertyRequest* request, std::int32_t* result);
  void OnGetTextProperty(CPTextPropertyRequest* request, std::int32_t* result);
  void OnChangeCase(std::int32_t* command, std::int32_t* result);
  void OnGrowFont(std::int32_t* grow, std::int32_t* result);
  void OnIncreaseIndent() { IndentCommand(true); }
  void OnDecreaseIndent() { IndentCommand(false); }
  void OnCopy();
  void OnCut();
  void OnPaste();
  void OnUndo();
  void OnRedo();
  void OnInsertSymbol();
  void OnThesaurus();
  void OnUpdateIndent(framework::CCmdUI* ui);
  void OnUpdateCopy(framework::CCmdUI* ui);
  void OnUpdatePaste(framework::CCmdUI* ui);
  void OnUpdateUndo(framework::CCmdUI* ui);
  void OnUpdateRedo(framework::CCmdUI* ui);
  void OnUpdateSymbol(framework::CCmdUI* ui);
  void OnUpdateThesaurus(framework::CCmdUI* ui);
  void OnContextMenu(const QPoint& globalPos);
  /// Resets the selection (or, with none, the whole text) to the inherited level-0 character format.
  void ResetCharFormat();
  /// Indent (true) or outdent each paragraph of the selection by one outline level.
  void Indent(bool indent);

  class EditWindow;
  class Host;

protected:
  const framework::MessageMap* GetMessageMap() const override;

private:
  CPTextEditWnd(IPCoordsMapping* mapping, QWidget* parent);
  ~CPTextEditWnd() override;

  friend class EditWindow;
  friend class Host;

  void OnCreate();
  void OnDestroy();
  base::Rect PlaceInBox(std::int32_t anchor, int height) const;
  /// The object's bounds (normalised) less its text insets, in slide units.
  static CPRectF InnerBox(CPSlideObject& object);
  void ResizeHeight(int height);
  /// A body that does not wrap keeps its lines whole: while they fit the box it is laid out as a
  /// wrapping one; wider, the engine stops wrapping and the window grows to the longest line, on the
  /// side or sides its alignment says, as the slide draws it.
  void FitUnwrapped();
  std::int32_t Anchor() const;
  std::uint32_t SchemeTextColor() const;
  LRESULT Send(UINT msg, WPARAM wparam = 0, LPARAM lparam = 0) const;
  CHARRANGE Selection() const;
  void Select(CHARRANGE r) const;
  void IndentCommand(bool indent);
  std::vector<LONG> ParagraphStarts(LONG start, LONG end) const;
  void ChangeIndentLevel(LONG start, LONG end, bool indent);
  /// Loads the text body back after a direct change (plain text and runs).
  void ReloadFromBody();
  void Activate();
  static std::uint32_t NextControlId();

  /// Painting of the window stays off while a handler changes the text body.
  struct Suppress {
    explicit Suppress(CPTextEditWnd& e) : e_(e) { ++e_.paintingSuppressed_; }
    ~Suppress();
    CPTextEditWnd& e_;
  };

  std::unique_ptr<CPTextEditUndo> undo_;
  CPSlideObject* object_ = nullptr;
  CPText* body_ = nullptr;
  QWidget* parent_ = nullptr;
  IPCoordsMapping* mapping_ = nullptr;
  base::Rect box_;
  float himetricPerPixel_ = 1.0f;
  std::int32_t paintingSuppressed_ = 0;
  std::unique_ptr<CPRich_Ctrl_Helper> helper_;
  bool notComposing_ = true;
  CHARFORMATW defaultChar_;
  PARAFORMAT defaultPara_;
  base::Size extent_{};
  DWORD propertyBits_ = text_edit_ids::kPropertyBits;
  bool wrapsNot_ = false;  // the object's text does not wrap (a:bodyPr wrap="none")
  std::unique_ptr<Host> host_;
  ITextServices* services_ = nullptr;
  IUnknown* object_unknown_ = nullptr;
  EditWindow* window_ = nullptr;
  std::uint32_t controlId_ = 0;
  QPoint miniBarAt_;
};
