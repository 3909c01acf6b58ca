#pragma once
// The faces through which the components for the binary presentation format reach the model: the
// document's (IVLPPTImpExDocument, IVLImpExDrawingGroupContainer) and every slide's (IVLPPTImpExSlide,
// IVLImpExDrawingGroup), and the two component faces the document drives (the import and the export
// server, created by class id through the com registry).
//
// The components are outside code: every index, count, block and out pointer they pass is checked,
// bad ones answer E_INVALIDARG, and no exception leaves a face. Blocks crossing a face are byte
// vectors or spans: the component owns what it hands in and owns what it is handed, except the texts
// of a header/footer record, which the receiving face takes (the record's optionals are emptied).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/com/BStr.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/framework/CmdTarget.h"

using COLORREF = std::uint32_t;
struct IDrawing;
struct IDrawingGroup;
struct IAttributeSet;
struct IVLPPTText;
struct IVLPPTFonts;
struct IVLPPTTextStyle;
struct CPShowInfoRecord;
class CPDoc;
class CPSlide;
namespace storage {
class CompoundFile;
}

/// The header/footer record. Kind 3: the slides' settings; 4: the notes pages'. A text that is set is
/// taken by the face that receives the record (left empty in the record); texts handed out are the
/// caller's.
struct CPHeaderFooterRecord {
  std::uint16_t kind = 0;
  std::uint16_t dateFormat = 0;
  std::uint16_t flags = 0;
  std::optional<BSTR> footer;
  std::optional<BSTR> header;
  std::optional<BSTR> userDate;
};

/// The transition record as the binary format keeps it (20 bytes; the slide reads and writes only the
/// advance time, direction, type, flags and speed).
struct CPTransitionRecord {
  std::uint32_t unused0 = 0;
  std::uint32_t time = 0;  // milliseconds
  std::uint32_t unused8 = 0;
  std::uint8_t direction = 0;
  std::uint8_t type = 0;
  std::uint16_t flags = 0;
  std::uint8_t speed = 0;
  std::uint8_t unused17[3] = {};
};
static_assert(sizeof(CPTransitionRecord) == 20);

struct IVLImpExDrawingGroup;

/// A slide's own data.
struct IVLPPTImpExSlide : IUnknown {
  VL_INTERFACE("{8A1D3C52-6E47-4B09-9F2A-3D5E7C1B4A60}")
  virtual HRESULT GetDrawingGroup(IVLImpExDrawingGroup** out) = 0;
  virtual HRESULT GetId(std::int32_t* id) = 0;
  virtual HRESULT SetLayout(const std::uint8_t* record, std::int32_t value) = 0;  // 12 bytes: geometry, 8 types
  virtual HRESULT GetLayout(std::uint8_t* record, std::int32_t value) = 0;
  virtual HRESULT SetColors(const COLORREF* colors) = 0;  // eight
  virtual HRESULT GetColors(COLORREF* colors) = 0;
  /// count x 8 colours.
  virtual HRESULT SetColorSchemes(std::int32_t count, std::vector<COLORREF> colors) = 0;
  virtual HRESULT GetColorSchemes(std::int32_t* count, std::vector<COLORREF>* colors) = 0;
  virtual HRESULT SaveAsPicture(const BSTR& path, std::int32_t value1, std::int32_t width, std::int32_t height,
                                std::int32_t value2) = 0;
  virtual HRESULT GetTextStyle(std::int32_t textType, std::uint32_t flags, IVLPPTTextStyle** out) = 0;
  virtual HRESULT SetTransition(const CPTransitionRecord* record) = 0;
  virtual HRESULT GetTransition(CPTransitionRecord* record) = 0;
  virtual HRESULT Reserved(std::int32_t value) = 0;
  virtual HRESULT SetHeaderFooter(CPHeaderFooterRecord* record) = 0;

protected:
  ~IVLPPTImpExSlide() = default;
};

/// A slide's drawings.
struct IVLImpExDrawingGroup : IUnknown {
  VL_INTERFACE("{4F6B2E81-0D3A-4C75-8B19-E2A7C5D03F94}")
  virtual HRESULT GetGroup(IDrawingGroup** out) = 0;
  virtual HRESULT GetAttributes(IAttributeSet** out) = 0;
  virtual HRESULT CreateObject(std::int32_t shapeType, std::int32_t flags, IDrawing** out) = 0;
  virtual HRESULT CreateText(IDrawing* drawing, IVLPPTText** out) = 0;
  /// `storage`: the embedded object's bytes (kept as an inert payload, never run).
  virtual HRESULT CreateOleObject(IDrawing* drawing, const CLSID& classId, std::uint32_t flags,
                                  std::span<const std::byte> storage) = 0;
  virtual HRESULT SetPlaceholder(IDrawing* drawing, std::int32_t layoutIndex, std::int32_t placeholderType,
                                 std::int32_t area) = 0;
  virtual HRESULT SetRecolorInfo(IDrawing* drawing, std::int32_t size, std::span<const std::byte> data) = 0;
  virtual HRESULT GetText(IDrawing* drawing, IVLPPTText** out) = 0;
  /// The object's class id, draw aspect and payload bytes.
  virtual HRESULT GetOleObject(IDrawing* drawing, CLSID* classId, std::uint32_t* aspect,
                               std::vector<std::byte>* object) = 0;
  virtual HRESULT GetPlaceholder(IDrawing* drawing, std::int32_t* layoutIndex, std::int32_t* placeholderType,
                                 std::int32_t* size) = 0;
  virtual HRESULT SetRule(std::int32_t kind, std::int32_t value, std::span<const std::byte> record) = 0;
  virtual HRESULT HasRule(std::int32_t objectId, std::int32_t* flag) = 0;
  virtual HRESULT GetRule(std::int32_t objectId, std::int32_t value, std::int32_t* kind, std::int32_t* size,
                          std::vector<std::byte>* data) = 0;

protected:
  ~IVLImpExDrawingGroup() = default;
};

/// The document.
struct IVLPPTImpExDocument : IUnknown {
  VL_INTERFACE("{C27E9A14-5B83-4F6D-A0E1-97D4B3C68F25}")
  virtual HRESULT NewSlide(std::int32_t kind, std::int32_t a, std::int32_t b, std::int32_t c,
                           IVLPPTImpExSlide** out) = 0;
  virtual HRESULT GetSlideCount(std::int32_t* count) = 0;
  virtual HRESULT GetSlide(std::int32_t index, std::int32_t* isMaster, std::int32_t* masterId, std::int32_t* reserved,
                           std::uint32_t* flags, IVLPPTImpExSlide** out) = 0;
  virtual HRESULT SetSlideSize(std::int32_t sizeType, std::int32_t width, std::int32_t height) = 0;
  virtual HRESULT GetSlideSize(std::int32_t* sizeType, std::int32_t* width, std::int32_t* height) = 0;
  virtual HRESULT GetNotesPage(std::int32_t slideId, std::uint32_t value, IVLPPTImpExSlide** out) = 0;
  virtual HRESULT GetNotes(std::int32_t slideId, std::uint32_t* flags, IVLPPTImpExSlide** out) = 0;
  virtual HRESULT GetFonts(IVLPPTFonts** out) = 0;
  virtual HRESULT GetTextStyle(IVLPPTTextStyle** out) = 0;
  /// The 24-byte character record.
  virtual HRESULT SetDefaultCharAttr(std::span<const std::byte> record) = 0;
  /// The paragraph record: its header and 4 bytes a tab stop.
  virtual HRESULT SetDefaultParaAttr(std::span<const std::byte> record) = 0;
  virtual HRESULT GetDefaultCharAttr(std::vector<std::byte>* record) = 0;
  virtual HRESULT GetDefaultParaAttr(std::vector<std::byte>* record) = 0;
  virtual HRESULT GetHeaderFooter(CPHeaderFooterRecord* record) = 0;
  virtual HRESULT SetHeaderFooter(CPHeaderFooterRecord* record) = 0;
  virtual HRESULT SetShowInfo(const CPShowInfoRecord* record) = 0;
  virtual HRESULT GetShowInfo(CPShowInfoRecord* record) = 0;
  virtual HRESULT AddCustomShow(const BSTR& name, std::int32_t count, const std::int32_t* slideIds) = 0;
  virtual HRESULT GetCustomShow(std::int32_t index, BSTR* name, std::int32_t* count,
                                std::vector<std::int32_t>* slideIds) = 0;
  virtual HRESULT GetCustomShowCount(std::int32_t* count) = 0;

protected:
  ~IVLPPTImpExDocument() = default;
};

/// The document's picture store as the components see it.
struct IVLImpExDrawingGroupContainer : IUnknown {
  VL_INTERFACE("{E9B05D37-2C18-4A6F-B4D3-58A1F7E20C6B}")
  virtual HRESULT AddPicture(std::span<const std::byte> picture, std::int32_t flags, std::int32_t* id) = 0;
  /// `which` as the store's: 1 the picture's bytes.
  virtual HRESULT GetPicture(std::int32_t id, std::int32_t which, std::int32_t* format, std::int32_t* count,
                             std::vector<std::byte>* bytes) = 0;

protected:
  ~IVLImpExDrawingGroupContainer() = default;
};

/// Where the export server writes the file: a stand-in for the root storage. What it writes is the
/// file's content as the component makes it; the document commits it in place of the file only after
/// the write succeeded.
struct IVLStorageSink : IUnknown {
  VL_INTERFACE("{17D4A6C9-83E2-4B5F-9A0C-6E2B8F31D7A4}")
  virtual HRESULT Write(std::span<const std::byte> bytes) = 0;
  virtual HRESULT SetClass(const CLSID& classId) = 0;

protected:
  ~IVLStorageSink() = default;
};

/// The import server: attached to the document, it reads the file's compound storage (a read-only
/// view) and builds the presentation through the document's face.
struct IVLPPTImportServer : IUnknown {
  VL_INTERFACE("{5A0E8F63-D1B7-4C29-8E46-B3F9027C1D58}")
  virtual HRESULT Attach(IVLPPTImpExDocument* document) = 0;
  virtual HRESULT Read(const storage::CompoundFile& root) = 0;

protected:
  ~IVLPPTImportServer() = default;
};

/// The export server: attached to the document, it writes the presentation into the sink.
struct IVLPPTExportServer : IUnknown {
  VL_INTERFACE("{B61C4D95-7A3E-4F08-91D2-C4E85A6F3B17}")
  virtual HRESULT Attach(IVLPPTImpExDocument* document) = 0;
  virtual HRESULT Write(IVLStorageSink* root) = 0;

protected:
  ~IVLPPTExportServer() = default;
};

namespace ppt_bridge {
/// The class ids under which the components for the binary format would be registered. The program
/// registers none.
constexpr CLSID kImportServerClass = com::MakeGuid("{64818D10-4F9B-11CF-86EA-00AA00B929E8}");
constexpr CLSID kExportServerClass = com::MakeGuid("{64818D11-4F9B-11CF-86EA-00AA00B929E8}");

/// Page-size index of a SlideSizeEnum value and back.
std::int32_t PageSizeOfSlideSize(std::int32_t sizeType);
std::int32_t SlideSizeOfPageSize(std::int32_t pageSize);
/// Effect number of a transition's (type, direction); -1 when the table has none.
std::int32_t EffectOfTransition(std::int32_t type, std::int32_t direction);
/// (type, direction) of an effect number; false above 30 or below 0.
bool TransitionOfEffect(std::int32_t effect, std::uint8_t& type, std::uint8_t& direction);
}  // namespace ppt_bridge

/// CPSlide::XSlideImpEx.
class CPSlideImpExFace : public com::NestedFace<framework::CCmdTarget, IVLPPTImpExSlide> {
public:
  explicit CPSlideImpExFace(CPSlide* slide);
  HRESULT GetDrawingGroup(IVLImpExDrawingGroup** out) override;
  HRESULT GetId(std::int32_t* id) override;
  HRESULT SetLayout(const std::uint8_t* record, std::int32_t value) override;
  HRESULT GetLayout(std::uint8_t* record, std::int32_t value) override;
  HRESULT SetColors(const COLORREF* colors) override;
  HRESULT GetColors(COLORREF* colors) override;
  HRESULT SetColorSchemes(std::int32_t count, std::vector<COLORREF> colors) override;
  HRESULT GetColorSchemes(std::int32_t* count, std::vector<COLORREF>* colors) override;
  HRESULT SaveAsPicture(const BSTR& path, std::int32_t value1, std::int32_t width, std::int32_t height,
                        std::int32_t value2) override;
  HRESULT GetTextStyle(std::int32_t textType, std::uint32_t flags, IVLPPTTextStyle** out) override;
  HRESULT SetTransition(const CPTransitionRecord* record) override;
  HRESULT GetTransition(CPTransitionRecord* record) override;
  HRESULT Reserved(std::int32_t) override { return S_FALSE; }
  HRESULT SetHeaderFooter(CPHeaderFooterRecord* record) override;

private:
  CPSlide* slide_;
};

/// CPSlide::XDGImpEx.
class CPSlideDGImpExFace : public com::NestedFace<framework::CCmdTarget, IVLImpExDrawingGroup> {
public:
  explicit CPSlideDGImpExFace(CPSlide* slide);
  HRESULT GetGroup(IDrawingGroup** out) override;
  HRESULT GetAttributes(IAttributeSet** out) override;
  HRESULT CreateObject(std::int32_t shapeType, std::int32_t flags, IDrawing** out) override;
  HRESULT CreateText(IDrawing* drawing, IVLPPTText** out) override;
  HRESULT CreateOleObject(IDrawing* drawing, const CLSID& classId, std::uint32_t flags,
                          std::span<const std::byte> storage) override;
  HRESULT SetPlaceholder(IDrawing* drawing, std::int32_t layoutIndex, std::int32_t placeholderType,
                         std::int32_t area) override;
  HRESULT SetRecolorInfo(IDrawing* drawing, std::int32_t size, std::span<const std::byte> data) override;
  HRESULT GetText(IDrawing* drawing, IVLPPTText** out) override;
  HRESULT GetOleObject(IDrawing* drawing, CLSID* classId, std::uint32_t* aspect,
                       std::vector<std::byte>* object) override;
  HRESULT GetPlaceholder(IDrawing* drawing, std::int32_t* layoutIndex, std::int32_t* placeholderType,
                         std::int32_t* size) override;
  HRESULT SetRule(std::int32_t kind, std::int32_t value, std::span<const std::byte> record) override;
  HRESULT HasRule(std::int32_t objectId, std::int32_t* flag) override;
  HRESULT GetRule(std::int32_t objectId, std::int32_t value, std::int32_t* kind, std::int32_t* size,
                  std::vector<std::byte>* data) override;

private:
  CPSlide* slide_;
};

/// CPDoc::XPPTImpEx.
class CPDocImpExFace : public com::NestedFace<framework::CCmdTarget, IVLPPTImpExDocument> {
public:
  explicit CPDocImpExFace(CPDoc* doc);
  HRESULT NewSlide(std::int32_t kind, std::int32_t a, std::int32_t b, std::int32_t c, IVLPPTImpExSlide** out) override;
  HRESULT GetSlideCount(std::int32_t* count) override;
  HRESULT GetSlide(std::int32_t index, std::int32_t* isMaster, std::int32_t* masterId, std::int32_t* reserved,
                   std::uint32_t* flags, IVLPPTImpExSlide** out) override;
  HRESULT SetSlideSize(std::int32_t sizeType, std::int32_t width, std::int32_t height) override;
  HRESULT GetSlideSize(std::int32_t* sizeType, std::int32_t* width, std::int32_t* height) override;
  HRESULT GetNotesPage(std::int32_t slideId, std::uint32_t value, IVLPPTImpExSlide** out) override;
  HRESULT GetNotes(std::int32_t slideId, std::uint32_t* flags, IVLPPTImpExSlide** out) override;
  HRESULT GetFonts(IVLPPTFonts** out) override;
  HRESULT GetTextStyle(IVLPPTTextStyle** out) override;
  HRESULT SetDefaultCharAttr(std::span<const std::byte> record) override;
  HRESULT SetDefaultParaAttr(std::span<const std::byte> record) override;
  HRESULT GetDefaultCharAttr(std::vector<std::byte>* record) override;
  HRESULT GetDefaultParaAttr(std::vector<std::byte>* record) override;
  HRESULT GetHeaderFooter(CPHeaderFooterRecord* record) override;
  HRESULT SetHeaderFooter(CPHeaderFooterRecord* record) override;
  HRESULT SetShowInfo(const CPShowInfoRecord* record) override;
  HRESULT GetShowInfo(CPShowInfoRecord* record) override;
  HRESULT AddCustomShow(const BSTR& name, std::int32_t count, const std::int32_t* slideIds) override;
  HRESULT GetCustomShow(std::int32_t index, BSTR* name, std::int32_t* count,
                        std::vector<std::int32_t>* slideIds) override;
  HRESULT GetCustomShowCount(std::int32_t* count) override;

private:
  CPDoc* doc_;
};

/// CPDoc::XDGCImpEx.
class CPDocDGCImpExFace : public com::NestedFace<framework::CCmdTarget, IVLImpExDrawingGroupContainer> {
public:
  explicit CPDocDGCImpExFace(CPDoc* doc);
  HRESULT AddPicture(std::span<const std::byte> picture, std::int32_t flags, std::int32_t* id) override;
  HRESULT GetPicture(std::int32_t id, std::int32_t which, std::int32_t* format, std::int32_t* count,
                     std::vector<std::byte>* bytes) override;

private:
  CPDoc* doc_;
};
