#pragma once
// The drawing exchange format of the clipboard: copied drawings as a private byte stream that another
// process of the program reads back. The exchange sees the model only through the two faces below,
// as an outside component would: it writes the drawings of a group face and recreates them through
// the same faces on the other side.
//
// Stream (little-endian): magic "VLDX", version, drawing count, then per drawing in group order:
// shape type, creation parameter, old id, bounds (reversed corners carry the flips), rotation, the
// attribute set (per property its id, a type byte and the value: word, UTF-16 text or picture bytes),
// the text (plain text and RTF image, kind, character, paragraph and language runs, ruler, field
// position and the face name of every font index the runs use), group members (nesting at most 64),
// an embedded payload; then the connector rules with the old ids. Every count, length and id read is
// checked against the rest of the stream.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/com/Unknown.h"

struct IDrawing;
struct IVLPPTText;
struct IVLPPTFonts;

namespace exchange {

constexpr std::uint32_t kMagic = 0x58444C56;  // "VLDX"
constexpr std::uint32_t kVersion = 1;
constexpr int kMaxNesting = 64;

/// An embedded object as it travels: inert bytes and the names that describe them.
struct EmbeddedPayload {
  std::u16string progId;
  std::u16string classId;
  std::vector<std::byte> bytes;
  std::int32_t extentX = 0, extentY = 0;
  std::vector<std::byte> preview;
};

/// The document's side: pictures and fonts.
struct IPExchangeContainer {
  virtual ~IPExchangeContainer() = default;
  virtual HRESULT AddPicture(std::span<const std::byte> bytes, std::int32_t* id) = 0;
  virtual HRESULT GetPicture(std::int32_t id, std::vector<std::byte>* bytes) = 0;
  /// The document's font table (borrowed; null when there is none).
  virtual IVLPPTFonts* GetFonts() = 0;
};

/// The slide's side: the drawings to write and the creation of those read.
struct IPExchangeGroup {
  virtual ~IPExchangeGroup() = default;
  virtual std::int32_t GetCount() = 0;
  /// Borrowed.
  virtual IDrawing* GetItem(std::int32_t index) = 0;
  /// A new object of that shape type (borrowed drawing), top-level until it is put into a group;
  /// null when none could be made.
  virtual IDrawing* CreateObject(std::int32_t shapeType, std::int32_t parameter) = 0;
  /// Moves a created drawing into a created group drawing.
  virtual HRESULT AddToGroup(IDrawing* group, IDrawing* member) = 0;
  /// Makes the object a picture of the container's picture id; the object's drawing now (borrowed), null on failure.
  virtual IDrawing* SetPicture(IDrawing* drawing, std::int32_t pictureId) = 0;
  /// The text face of the drawing's object (borrowed); with `create` a body is made when it has none.
  virtual IVLPPTText* GetText(IDrawing* drawing, bool create) = 0;
  /// The object's connector or arc rule; E_INVALIDARG for other objects.
  virtual HRESULT GetRule(std::int32_t objectId, std::int32_t* kind, std::vector<std::byte>* data) = 0;
  virtual HRESULT SetRule(std::int32_t kind, std::span<const std::byte> record) = 0;
  /// The embedded payload of the drawing's object; S_FALSE for an object that embeds nothing.
  virtual HRESULT GetEmbedded(IDrawing* drawing, EmbeddedPayload* out) = 0;
  /// Makes the object an inert embedded object; the object's drawing now (borrowed), null on failure.
  virtual IDrawing* SetEmbedded(IDrawing* drawing, const EmbeddedPayload& payload) = 0;
};

/// The property ids whose values are picture ids of the container.
bool IsPictureProperty(std::int32_t id);

/// Writes the group's drawings; S_OK, E_FAIL when the group has none.
HRESULT Write(std::vector<std::byte>& stream, IPExchangeContainer& container, IPExchangeGroup& group);
/// Reads the stream, creating through the faces. A stream that is not whole and well-formed answers
/// a failure; the caller removes what was created.
HRESULT Read(std::span<const std::byte> stream, IPExchangeContainer& container, IPExchangeGroup& group);

}  // namespace exchange
