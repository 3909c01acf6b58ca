#pragma once
// The text body of one slide object: its characters, text kind, the character, paragraph and
// language runs, the ruler, the autofit scale and an RTF image of the whole body.
//
// A body keeps three representations with validity flags: the plain text (kTextValid), the runs
// (kRunsValid) and the RTF image (kRtfValid). Every change of the text or of the runs invalidates the
// image (all but SetCharRuns); the renderer rebuilds it on the next draw and stores it back.
// Operations that change the body record their undo data in the owner's document and replay it as the
// body's own undo provider.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/IPUndoCommandProvider.h"
#include "platform/framework/CmdTarget.h"
#include "text/CPTextBufferImpl.h"
#include "text/CPTextRun.h"

class CPDoc;
class CPUndoCommandData;

/// What a text body asks of its owner: the document whose undo history records its edits. The slide
/// object that owns the body hands its object site in as the owner.
struct IPTextOwner {
  /// The document, or null when there is none (nothing is recorded then).
  virtual CPDoc* GetDocument() = 0;

protected:
  ~IPTextOwner() = default;
};

/// The ruler of a body as the binary component delivers it (a 160-byte block).
struct CPTextRuler {
  std::uint32_t mask = 0;
  std::uint16_t levels = 0;        // carried, not interpreted (bit 0x2)
  std::int16_t defaultTab = 0;     // bit 0x1
  std::int16_t leftMargin[5] = {}; // bits 0x8 to 0x80
  std::int16_t indent[5] = {};     // bits 0x100 to 0x1000
  std::int16_t tabCount = 0;       // bit 0x4, at most 32
  std::uint16_t unused = 0;
  std::uint32_t tabs[32] = {};     // low 16 bits position, high 16 bits alignment code

  /// Left margin and indent of level 0 to 4; -1 when the level is out of range or its bit is clear.
  int LeftMargin(int level) const;
  int Indent(int level) const;
  /// Tab stop i as (position, alignment code); (0, 0) without the tab bit or for i out of range.
  std::pair<int, int> TabStop(int i) const;
  /// The first level whose indent bit is set and whose indent equals `value`; -1 when none.
  int FindLevelByIndent(int value) const;
};
static_assert(sizeof(CPTextRuler) == 160);

class CPText : public framework::CCmdTarget, public CPTextBufferImpl, public IPUndoCommandProvider {
public:
  // Flags.
  static constexpr std::uint32_t kTextAssigned = 0x1;
  static constexpr std::uint32_t kRtfValid = 0x2;
  static constexpr std::uint32_t kKindSet = 0x4;
  static constexpr std::uint32_t kRunsValid = 0x8;
  static constexpr std::uint32_t kTextValid = 0x10;
  static constexpr std::uint32_t kWordListValid = 0x20;
  static constexpr std::uint32_t kWithoutParaRuns = 0x200;
  static constexpr std::uint32_t kInitialFlags = 0x15;

  // Undo codes.
  static constexpr std::uint32_t kUndoGroup = 0x301;
  static constexpr std::uint32_t kUndoText = 0x302;
  static constexpr std::uint32_t kUndoCharRuns = 0x303;
  static constexpr std::uint32_t kUndoParaRuns = 0x304;
  static constexpr std::uint32_t kUndoLangRuns = 0x305;

  // Text kinds.
  static constexpr std::int32_t kKindTitle = 0;
  static constexpr std::int32_t kKindBody = 1;
  static constexpr std::int32_t kKindNotes = 2;
  static constexpr std::int32_t kKindOther = 4;
  static constexpr std::int32_t kKindCenterBody = 5;
  static constexpr std::int32_t kKindCenterTitle = 6;
  static constexpr std::int32_t kKindHalfBody = 7;
  static constexpr std::int32_t kKindQuarterBody = 8;

  // Prompt strings of empty master titles and bodies.
  static constexpr std::uint32_t kPromptMasterTitle = 17349;
  static constexpr std::uint32_t kPromptMasterBody = 17350;

  /// A new, empty body holding one reference (the caller's).
  static CPText* CreateObject();
  /// A new body with the same kind, text, character and paragraph runs, RTF image, owner and flags;
  /// the rest starts as in a new body.
  virtual CPText* Clone() const;

  // Size of the laid-out text as last stored by the renderer; -1 until then.
  float m_measuredWidth = -1.0f;
  float m_measuredHeight = -1.0f;

  // ---- text ----
  const std::u16string& GetText() const { return text_; }
  std::int32_t GetLength() const { return static_cast<std::int32_t>(text_.size()); }
  /// Replaces the text without undo.
  void AssignText(std::u16string_view text);
  /// Replaces the text, recording the old and the new text.
  void SetText(std::u16string_view text);
  void SetTextFromString(const std::u16string& text) { SetText(text); }
  /// Takes the bytes as the body's RTF image; text and runs are kept but no longer count as valid.
  void SetRTF(std::string_view bytes);
  /// Characters start to end inclusive (fewer when the text ends first). Throws std::out_of_range
  /// when start is not within 0 to the length.
  void GetTextRange(std::u16string& out, std::int32_t start, std::int32_t end) const;
  /// 0 for an empty text, else the number of CRs + 1.
  std::int32_t GetParagraphCount() const;
  /// (start, end) of every paragraph, CR excluded.
  std::vector<std::pair<std::int32_t, std::int32_t>> GetParagraphRanges() const;

  // ---- kind, flags, owner ----
  /// The kind of the placeholder's text; an empty master title or body gets its prompt.
  void SetPlaceholderType(std::int32_t placeholderType, std::int32_t index);
  std::int32_t GetTextKind() const { return kind_; }
  std::uint32_t GetFlags() const { return flags_; }
  void ClearFlags(std::uint32_t bits) { flags_ &= ~bits; }
  void SetOwner(IPTextOwner* owner) { owner_ = owner; }
  IPTextOwner* GetOwner() const { return owner_; }
  std::int32_t GetFieldPosition() const { return fieldPosition_; }
  void SetFieldPosition(std::int32_t position) { fieldPosition_ = position; }

  // ---- runs ----
  const CPCharRunList& CharRuns() const { return charRuns_; }
  const CPParaRunList& ParaRuns() const { return paraRuns_; }
  const CPLangRunList& LangRuns() const { return langRuns_; }
  /// Copies run i; out of range, only the record is cleared.
  void GetCharRun(CPCharRun& out, std::int32_t i) const;
  void GetParaRun(CPParaRun& out, std::int32_t i) const;
  void GetLangRun(CPLangRun& out, std::int32_t i) const;
  /// The paragraph run that contains [start, end), with that range; (start, end, empty) when there
  /// are no paragraph runs; untouched (apart from its record) when none contains the range.
  void FindParaRun(CPParaRun& out, std::int32_t start, std::int32_t end) const;
  /// The character runs cut to [start, end).
  CPCharRunList GetCharRunsInRange(std::int32_t start, std::int32_t end) const;
  /// The language of the first language run containing [start, end); 0 when none says one.
  std::uint16_t GetLanguageAt(std::int32_t start, std::int32_t end) const;

  void ClearCharRuns();
  void ClearParaRuns();
  void SetCharRuns(const CPCharRunList& runs);
  void SetParaRuns(const CPParaRunList& runs);
  void SetLangRuns(const CPLangRunList& runs);
  void AddCharRun(const CPCharRun& run);
  void AddParaRun(const CPParaRun& run);
  /// Splits the runs at start and end and sets (or, with merge, overlays) `attr` on the runs between.
  void ApplyCharAttr(std::int32_t start, std::int32_t end, const CPCharAttr& attr, bool merge);
  void ApplyParaAttrToAll(const CPParaAttr& attr);
  /// Splits the character runs so that start and end are run boundaries. False for an invalid range.
  bool SplitCharRunsAt(std::int32_t start, std::int32_t end);
  void MarkWithoutParaRuns(int on);
  CPTextRuler& GetRuler() { return ruler_; }
  const CPTextRuler& GetRuler() const { return ruler_; }

  /// Replaces characters start to end inclusive by `replacement` (an end at or past the length means
  /// the last character); the runs follow: the run holding start takes the replacement, runs inside
  /// the replaced characters go, runs reaching past them are cut, later runs move. One undo group.
  bool ReplaceRange(std::int32_t start, std::int32_t end, std::u16string_view replacement);

  // ---- autofit ----
  void SetAutoFitScale(float scale) {
    autoFitScale_ = scale;
    autoFit_ = 1;
  }
  float GetAutoFitScale() const { return autoFitScale_; }
  void ClearAutoFitScale() { autoFit_ = 0; }
  bool HasAutoFitScale() const { return autoFit_ != 0; }

  // ---- undo provider ----
  void AddRef() override { ExternalAddRef(); }
  void Release() override { ExternalRelease(); }
  bool Undo(CPUndoRedoContext& context, CPUndoCommandData& record) override;
  bool Redo(CPUndoRedoContext& context, CPUndoCommandData& record) override;
  bool FreeData(CPUndoCommandData&) override { return true; }

protected:
  CPText();
  ~CPText() override = default;

private:
  /// A new record of the owner's document, or null when nothing is recorded.
  CPUndoCommandData* OpenUndo(std::uint32_t code);
  void RecordText(const std::u16string& before, const std::u16string& after);
  template <typename List>
  void RecordRuns(std::uint32_t code, const List& before, const List& after);
  void Replay(CPUndoCommandData& record, bool redo);

  std::uint32_t flags_ = kInitialFlags;
  std::u16string text_;
  std::int32_t fieldPosition_ = -1;
  std::int32_t kind_ = kKindOther;
  IPTextOwner* owner_ = nullptr;
  CPCharRunList charRuns_;
  CPParaRunList paraRuns_;
  CPLangRunList langRuns_;
  CPTextRuler ruler_;
  std::int32_t autoFit_ = 0;
  float autoFitScale_ = 1.0f;
};
