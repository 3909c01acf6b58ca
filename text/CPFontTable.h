#pragma once
// The document's font table: character records hold small indices into it, not face names. An index,
// once given, keeps naming the same face for the life of the table. Faces are matched exactly (UTF-16
// units compared as unsigned numbers), so faces that differ only in case get two indices.
//
// The outside binary-presentation component reads and fills the table through the nested face
// CPFontTable::XFonts (IVLPPTFonts); the blocks it hands in are outside input and are checked.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/framework/CmdTarget.h"
#include "platform/textsvc/RichEditTypes.h"

/// A font record as it is kept and exchanged (little-endian, 74 bytes of header). A record whose
/// extra-data flag is set is 73 + extraLength bytes long in all, header included.
struct PPTFontEntry {
  char16_t face[32] = {};  // zero-terminated, at most 31 characters
  std::uint8_t charSet = 0;
  std::uint8_t embeddingFlags = 0;
  std::uint8_t fontTypeFlags = 0;
  std::uint8_t pitchAndFamily = 0;
  std::uint8_t extraDataFlag = 0;
  std::uint8_t unused69 = 0;
  std::int16_t extraLength = 0;
  std::uint16_t unused72 = 0;
};
static_assert(sizeof(PPTFontEntry) == 74);

/// The fonts face of the binary-presentation component. Blocks crossing it are byte vectors: the
/// component owns what it hands in, and owns what it is handed.
struct IVLPPTFonts : IUnknown {
  VL_INTERFACE("{6E0C2B51-3F4A-4D8E-9B17-2A5C7D3E9F40}")
  /// The number of slots, empty ones included.
  virtual HRESULT GetCount(std::int32_t* count) = 0;
  virtual HRESULT Reserved(void* unused) = 0;
  /// Every record back to back in slot order (S_FALSE and an empty block when there is none).
  virtual HRESULT GetFonts(void* unused, std::int32_t* count, std::vector<std::byte>* block) = 0;
  /// Adds the one record the block holds, unless its face is known. E_INVALIDARG for a block that
  /// does not hold a whole, well-formed record.
  virtual HRESULT AddFont(std::span<const std::byte> block) = 0;

protected:
  ~IVLPPTFonts() = default;
};

class CPFontTable : public framework::CCmdTarget {
public:
  /// A new, empty table holding one reference (the caller's).
  static CPFontTable* Create();
  static CPFontTable* CreateObject() { return Create(); }

  /// The index of the format's face (at most 31 characters); a new face is added with the format's
  /// character set and pitch. The character set of a known face is not compared.
  int FindOrAddFont(const CHARFORMAT2W& cf);
  /// Clears the format, then fills its face (FillCharFormatFace).
  void GetCharFormat(int index, CHARFORMAT2W& out) const;
  /// Sets CFM_FACE | CFM_CHARSET and the face, character set and pitch of font `index`; "Arial" with
  /// the ANSI character set (pitch untouched) and false for an index that names no font.
  bool FillCharFormatFace(int index, CHARFORMAT2W& out) const;
  /// The index of the record's face: the known one, or the first empty slot, or a new last slot.
  int InsertFont(const PPTFontEntry& entry);
  /// The number of slots, empty ones included.
  std::size_t SlotCount() const { return slots_.size(); }

  /// Byte length of a record image from its header, or 0 when the header is malformed (an extra-data
  /// length below 1 with the flag set).
  static std::size_t RecordLength(const PPTFontEntry& entry);

  class XFonts : public com::NestedFace<CPFontTable, IVLPPTFonts> {
  public:
    using NestedFace::NestedFace;
    HRESULT GetCount(std::int32_t* count) override;
    HRESULT Reserved(void*) override { return E_NOTIMPL; }
    HRESULT GetFonts(void* unused, std::int32_t* count, std::vector<std::byte>* block) override;
    HRESULT AddFont(std::span<const std::byte> block) override;
  };
  XFonts m_xFonts{this};

protected:
  CPFontTable() = default;
  const framework::InterfaceMap* GetInterfaceMap() const override;

private:
  struct Record {
    std::u16string face;
    PPTFontEntry header;
    std::vector<std::byte> image;  // the whole record as exchanged
  };
  int Insert(std::unique_ptr<Record> record);
  int Find(const std::u16string& face) const;

  std::map<std::u16string, int> faces_;
  std::vector<std::unique_ptr<Record>> slots_;
};
