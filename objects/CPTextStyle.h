#pragma once
// The master formatting of one text type: for each outline level a character and a paragraph record.
// Each master keeps one style per text type and the document one default style. Effective attributes
// of a level are levels 0 to that level overlaid in order, so deeper levels override.
//
// The binary-presentation component reads and fills the levels through the nested face
// CPTextStyle::XTextStyle (IVLPPTTextStyle); the blocks it hands in are outside input and are checked.
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "document/IPUndoCommandProvider.h"
#include "platform/framework/CmdTarget.h"
#include "text/CPTextAttr.h"

class CPDoc;
class CPSlide;
class CPFontTable;

/// The text-style face of the binary-presentation component. A paragraph block is the 44-byte external
/// header followed by its tab stops; the component owns what it hands in and what it is handed.
struct IVLPPTTextStyle : IUnknown {
  VL_INTERFACE("{3B8F7D21-9C64-4E0A-A5D2-61F0B47C3E85}")
  /// At most 5; S_FALSE when the style has no level.
  virtual HRESULT GetLevelCount(std::int32_t* count) = 0;
  virtual HRESULT SetParaAttr(std::int32_t level, std::span<const std::byte> block) = 0;
  virtual HRESULT SetCharAttr(std::int32_t level, const PPTCharAttr* block) = 0;
  /// A new block: 44 bytes plus 4 per tab stop of the level's record (its level field cleared).
  virtual HRESULT GetParaAttr(std::int32_t level, std::vector<std::byte>* block) = 0;
  virtual HRESULT GetCharAttr(std::int32_t level, PPTCharAttr* block) = 0;

protected:
  ~IVLPPTTextStyle() = default;
};

class CPTextStyle : public framework::CCmdTarget, public IPUndoCommandProvider {
public:
  static constexpr std::uint32_t kUndoMergeChar = 0x601;
  static constexpr std::int32_t kMaxReportedLevels = 5;

  /// A new style holding its creation reference, with the built-in defaults of `textType`; null when
  /// the document is null. `fonts` gives the index of "Arial" (without one the index is -1).
  static CPTextStyle* Create(CPDoc* document, CPSlide* owner, std::int32_t textType, CPFontTable* fonts = nullptr);

  /// Fills the built-in defaults of the type (text types 0, 1 and 4 to 8; any other gives no level).
  virtual bool Init(std::int32_t textType);

  bool SetLevelCharAttr(std::int32_t level, const CPCharAttr& attr);
  /// Tab stops are taken only when the record's tab bit is set.
  bool SetLevelParaAttr(std::int32_t level, const CPParaAttr& attr);
  /// Overlays the record on the level (creating it when missing), recorded for undo.
  bool MergeLevelCharAttr(std::int32_t level, const CPCharAttr& attr);
  bool MergeLevelParaAttr(std::int32_t level, const CPParaAttr& attr);
  /// A copy of the level's record; false with a cleared record when the level is missing.
  bool GetLevelCharAttr(std::int32_t level, CPCharAttr& out) const;
  bool GetLevelParaAttr(std::int32_t level, CPParaAttr& out) const;
  /// Levels 0 to `level` overlaid; false with a cleared record when one of them is missing. A negative
  /// level answers true with a cleared record.
  bool GetEffectiveCharAttr(std::int32_t level, CPCharAttr& out) const;
  bool GetEffectiveParaAttr(std::int32_t level, CPParaAttr& out) const;
  /// The first level whose paragraph record sets the bullet indent to `value`, or -1.
  std::int32_t FindLevelByParaValue(std::int32_t value) const;

  std::int32_t GetTextType() const { return textType_; }
  std::int32_t LevelCount() const { return static_cast<std::int32_t>(levels_.size()); }
  CPSlide* GetOwner() const { return owner_; }
  CPDoc* GetDocument() const { return document_; }

  // The undo provider face (records of code 0x601).
  void AddRef() override { ExternalAddRef(); }
  void Release() override { ExternalRelease(); }
  bool Undo(CPUndoRedoContext& context, CPUndoCommandData& record) override;
  bool Redo(CPUndoRedoContext& context, CPUndoCommandData& record) override;
  bool FreeData(CPUndoCommandData&) override { return true; }

  class XTextStyle : public com::NestedFace<CPTextStyle, IVLPPTTextStyle> {
  public:
    using NestedFace::NestedFace;
    HRESULT GetLevelCount(std::int32_t* count) override;
    HRESULT SetParaAttr(std::int32_t level, std::span<const std::byte> block) override;
    HRESULT SetCharAttr(std::int32_t level, const PPTCharAttr* block) override;
    HRESULT GetParaAttr(std::int32_t level, std::vector<std::byte>* block) override;
    HRESULT GetCharAttr(std::int32_t level, PPTCharAttr* block) override;
  };
  XTextStyle m_xTextStyle{this};

protected:
  CPTextStyle() = default;
  const framework::InterfaceMap* GetInterfaceMap() const override;

private:
  struct Level {
    CPCharAttr chars;
    CPParaAttr paras;
  };
  Level& LevelAt(std::int32_t level) { return levels_[level]; }
  const Level* Find(std::int32_t level) const;
  template <typename Attr, typename Merge>
  bool Effective(std::int32_t level, Attr Level::*member, Merge merge, Attr& out) const;
  bool ReadRecord(CPUndoCommandData& record, bool second);

  std::map<std::int32_t, Level> levels_;
  CPSlide* owner_ = nullptr;
  CPDoc* document_ = nullptr;
  CPFontTable* fonts_ = nullptr;
  std::int32_t textType_ = -1;
};
