#pragma once
// The text body of one slide object: its characters, text kind, the character, paragraph and
// language runs, the ruler, the autofit scale and an RTF image of the whole body.
//
// A body keeps three representations with validity flags: the plain text (kTextValid), the runs
// (kRunsValid) and the RTF image (kRtfValid). Every change of the text or of the runs invalidates the
// image (all but SetCharRuns); the renderer rebuilds it on the next draw and stores it back.
// Operations that change the body record their undo data in the owner's document and replay it as the
// body's own undo provider.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "document/IPUndoCommandProvider.h"
#include "objects/IPTextBody.h"
#include "platform/com/BStr.h"
#include "platform/framework/CmdTarget.h"
#include "text/CPTextBufferImpl.h"
#include "text/CPTextRun.h"
#include "text/IPTextOwner.h"

class CPDoc;
class CPUndoCommandData;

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
static_assert(sizeof(CPTextRuler) == 160 && std::is_trivially_copyable_v<CPTextRuler>);

/// The text face of the binary-presentation component: it builds a body (text, kind, runs, field
/// position, ruler) and reads it back through this, without undo. Blocks crossing it are byte spans
/// in (the component keeps them) and byte vectors out (the component takes them), little-endian,
/// entries back to back:
///  - character runs: 32 bytes each (start, end, PPTCharAttr);
///  - paragraph runs: 56 + 4 n bytes each (start, end, PPTParaAttrHeader, n tab stops, 4 unused),
///    n being the header's tab count (a negative count counts as 0);
///  - language runs: 20 bytes each (start, end, 10-byte PPTLangAttr, 2 unused);
///  - the ruler: the 160 bytes of CPTextRuler.
/// Counts and blocks are checked: a negative count, or one that the block cannot hold, is refused
/// with E_INVALIDARG and the body is left as it was. Empty results give S_FALSE.
struct IVLPPTText : IUnknown {
  VL_INTERFACE("{B3E1F0A4-5C27-4E9B-8D36-71A2C4F9E05D}")
  /// Flag 0x1 clear: plain text. Set: the string holds RTF bytes (a byte-length string).
  virtual HRESULT SetText(std::uint32_t flags, const BSTR& text) = 0;
  /// The plain text (flag 0x1 clear) or the RTF image; S_FALSE and an empty string when that form is
  /// not valid or is empty.
  virtual HRESULT GetText(std::uint32_t flags, BSTR* out) = 0;
  virtual HRESULT SetTextKind(std::int32_t kind) = 0;
  virtual HRESULT GetTextKind(std::int32_t* kind) = 0;
  /// Drops the paragraph and character runs (not the language runs).
  virtual HRESULT ClearRuns() = 0;
  virtual HRESULT Reserved1(void* unused) = 0;
  virtual HRESULT Reserved2(void* unused) = 0;
  virtual HRESULT Reserved3(void* unused1, void* unused2, void* unused3) = 0;
  virtual HRESULT Reserved4(void* unused1, void* unused2, void* unused3) = 0;
  /// The setters append `count` entries; a count of 0 gives S_FALSE.
  virtual HRESULT SetParagraphs(std::int32_t count, std::span<const std::byte> block) = 0;
  /// Entries with the symbol-font bit are split over the text (set it first): characters in U+F020
  /// to U+F0FF become their low byte under the symbol font, the others get runs without it.
  virtual HRESULT SetCharRuns(std::int32_t count, std::span<const std::byte> block) = 0;
  /// Character and paragraph runs are given out only while the runs describe the text.
  virtual HRESULT GetParagraphs(std::int32_t* count, std::vector<std::byte>* block) = 0;
  virtual HRESULT GetCharRuns(std::int32_t* count, std::vector<std::byte>* block) = 0;
  virtual HRESULT SetFieldPosition(std::int32_t position) = 0;
  virtual HRESULT SetLangRuns(std::int32_t count, std::span<const std::byte> block) = 0;
  virtual HRESULT GetLangRuns(std::int32_t* count, std::vector<std::byte>* block) = 0;
  /// An empty block gives S_FALSE.
  virtual HRESULT SetRuler(std::span<const std::byte> block) = 0;
  /// S_FALSE, block untouched, while the ruler says nothing (mask 0).
  virtual HRESULT GetRuler(std::vector<std::byte>* block) = 0;

protected:
  ~IVLPPTText() = default;
};

class CPText : public framework::CCmdTarget,
               public CPTextBufferImpl,
               public IPUndoCommandProvider,
               public IPTextBody {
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
  CPText* Clone() const override;

  // Size of the laid-out text as last stored by the renderer; -1 until then.
  float m_measuredWidth = -1.0f;
  float m_measuredHeight = -1.0f;

  // ---- caches written back by a renderer ----
  // A renderer that loaded the body from one representation stores the others it derived from it.
  // These record no undo (they describe the same content again) and keep the representation they
  // were derived from valid; callers use them only on the document's user-interface thread.
  /// The plain text read back from the text services: valid from now on, the RTF image kept.
  void StoreDerivedText(std::u16string_view text);
  /// The runs read back from the text services: valid from now on, the RTF image kept.
  void StoreDerivedRuns(CPCharRunList chars, CPParaRunList paragraphs, CPLangRunList languages);
  /// The size of the laid-out text (points).
  void StoreMeasuredSize(float width, float height) {
    m_measuredWidth = width;
    m_measuredHeight = height;
  }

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
  void SetPlaceholderType(std::int32_t placeholderType, std::int32_t index) override;
  std::int32_t GetTextKind() const { return kind_; }
  std::uint32_t GetFlags() const { return flags_; }
  void ClearFlags(std::uint32_t bits) { flags_ &= ~bits; }
  /// The RTF image was just written from the text services and describes the body.
  void MarkRtfValid() { flags_ |= kRtfValid; }
  void SetOwner(IPTextOwner* owner) { owner_ = owner; }
  /// The slide object's site is the body's owner.
  void SetSite(IPObjectSite* site) override;
  bool HasText() const override { return !text_.empty(); }
  /// The RTF image no longer matches the text (the text services changed it).
  void InvalidateRtf() override { ClearFlags(kRtfValid); }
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
  void MarkWithoutParaRuns(int on) override;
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

  // ---- the binary-presentation component's face ----
  class XText : public com::NestedFace<CPText, IVLPPTText> {
  public:
    using NestedFace::NestedFace;
    HRESULT SetText(std::uint32_t flags, const BSTR& text) override;
    HRESULT GetText(std::uint32_t flags, BSTR* out) override;
    HRESULT SetTextKind(std::int32_t kind) override;
    HRESULT GetTextKind(std::int32_t* kind) override;
    HRESULT ClearRuns() override;
    HRESULT Reserved1(void*) override { return E_NOTIMPL; }
    HRESULT Reserved2(void*) override { return E_NOTIMPL; }
    HRESULT Reserved3(void*, void*, void*) override { return E_NOTIMPL; }
    HRESULT Reserved4(void*, void*, void*) override { return E_NOTIMPL; }
    HRESULT SetParagraphs(std::int32_t count, std::span<const std::byte> block) override;
    HRESULT SetCharRuns(std::int32_t count, std::span<const std::byte> block) override;
    HRESULT GetParagraphs(std::int32_t* count, std::vector<std::byte>* block) override;
    HRESULT GetCharRuns(std::int32_t* count, std::vector<std::byte>* block) override;
    HRESULT SetFieldPosition(std::int32_t position) override;
    HRESULT SetLangRuns(std::int32_t count, std::span<const std::byte> block) override;
    HRESULT GetLangRuns(std::int32_t* count, std::vector<std::byte>* block) override;
    HRESULT SetRuler(std::span<const std::byte> block) override;
    HRESULT GetRuler(std::vector<std::byte>* block) override;
  };
  XText m_xText{this};

protected:
  CPText();
  ~CPText() override = default;
  const framework::InterfaceMap* GetInterfaceMap() const override;

private:
  /// A new record of the owner's document, or null when nothing is recorded.
  CPUndoCommandData* OpenUndo(std::uint32_t code);
  void RecordText(const std::u16string& before, const std::u16string& after);
  template <typename List>
  void RecordRuns(std::uint32_t code, const List& before, const List& after);
  void Replay(CPUndoCommandData& record, bool redo);
  /// A range handed in from outside, clamped to the body's positions (0 to length + 1) while the
  /// plain text is valid, else only ordered and non-negative.
  std::pair<std::int32_t, std::int32_t> ClampOutsideRange(std::int32_t start, std::int32_t end) const;
  /// Appends the run of a character entry, split over the text when it has the symbol-font bit.
  void AppendOutsideCharRun(const CPCharRun& run);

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

/// Makes CPText the text body of new slide objects (called at start-up and by tests).
void RegisterTextBodyClass();
