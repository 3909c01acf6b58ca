/*
 * Copies drawing objects between containers by turning them into a flat byte stream and building
 * them again from it. Write walks each object and its members through WriteNode, then appends the
 * rules that belong to the collected ids. Read first parses the entire stream into Node and Rule
 * values and only then lets Builder create objects, so a malformed stream changes nothing in the
 * target. Pictures, fonts and object ids have meaning only inside one container, so pictures
 * travel as bytes, fonts as face names, and ids are translated through a map filled while
 * building. WriteNode and ReadNode must keep exactly the same field order.
 */
#include "objects/CPDrawingExchange.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "objects/ComRef.h"
#include "platform/com/BStr.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "text/CPFontTable.h"
#include "text/CPText.h"

namespace exchange {

// The values of these properties are picture ids of the source container, so WriteNode replaces
// them with picture bytes and Build replaces those with a new id. An id missing here would be
// copied as a plain number.
bool IsPictureProperty(std::int32_t id) { return id == 260 || id == 390 || id == 453; }

namespace {

// These values are stored in the stream as one byte ahead of each property value, so they are part
// of the format. ReadNode refuses any other value, since it could not tell how many bytes to skip.
enum PropertyType : std::uint8_t { kWord = 0, kString = 1, kPicture = 2 };

// Offsets of the font indices inside the run blocks of the text face.
constexpr std::size_t kCharRunSize = 32;
// (mask bit, offset) of the four faces of a character run; the bullet face of a paragraph run.
constexpr std::pair<std::uint32_t, std::size_t> kCharFonts[] = {{0x100, 14}, {0x200, 16}, {0x400, 18}, {0x4000, 20}};
// Tested against the 32-bit mask at byte 8 of a paragraph record. The font index is meaningful
// only while this bit is set.
constexpr std::uint32_t kParaBulletFontBit = 0x8;
constexpr std::size_t kParaBulletFontOffset = 18;
// The count is read as a signed 16-bit number and decides the length of the record, so paragraph
// records cannot be addressed by multiplying an index.
constexpr std::size_t kParaTabCountOffset = 38;

// Appends to a vector owned by the caller, which must outlive the writer. Numbers are stored low
// byte first whatever the machine, and variable-length data is preceded by a 32-bit count, which
// is what Reader expects.
class Writer {
public:
  explicit Writer(std::vector<std::byte>& out) : out_(out) {}
  void U8(std::uint8_t v) { out_.push_back(std::byte{v}); }
  void U32(std::uint32_t v) {
    // The lowest byte goes first: 0x0102 becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i) out_.push_back(std::byte{static_cast<std::uint8_t>(v >> (8 * i))});
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  // The bit pattern is stored unchanged, so a value comes back exactly as it was, without
  // rounding.
  void F32(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    U32(u);
  }
  void Bytes(std::span<const std::byte> b) {
    U32(static_cast<std::uint32_t>(b.size()));
    out_.insert(out_.end(), b.begin(), b.end());
  }
  void Text(std::u16string_view s) {
    // The count is in 16-bit units, not bytes: three characters give a count of 3 followed by six
    // bytes.
    U32(static_cast<std::uint32_t>(s.size()));
    for (char16_t c : s) {
      out_.push_back(std::byte{static_cast<std::uint8_t>(c & 0xFF)});
      out_.push_back(std::byte{static_cast<std::uint8_t>(c >> 8)});
    }
  }

private:
  std::vector<std::byte>& out_;
};

// Reads what Writer stores, from bytes it does not own. The first failed read clears ok_ for good;
// later reads then yield zero or empty values and do not move on, so callers can read several
// fields and test ok() once before using them.
class Reader {
public:
  explicit Reader(std::span<const std::byte> in) : in_(in) {}
  bool ok() const { return ok_; }
  std::size_t Left() const { return in_.size() - pos_; }
  std::uint8_t U8() {
    if (!Need(1)) return 0;
    return std::to_integer<std::uint8_t>(in_[pos_++]);
  }
  std::uint32_t U32() {
    if (!Need(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::to_integer<std::uint32_t>(in_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  float F32() {
    const std::uint32_t u = U32();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  /// A count of items each at least `minSize` bytes long: refused when the rest cannot hold them.
  std::uint32_t Count(std::size_t minSize) {
    // The product is formed in 64 bits so that a huge count cannot wrap. With 49 bytes left and a
    // minimum of 5, a count of 10 needs 50 and fails, while 9 passes. Because of this bound,
    // callers may size a vector by the result before reading its items.
    const std::uint32_t n = U32();
    if (ok_ && static_cast<std::uint64_t>(n) * minSize > Left()) ok_ = false;
    return ok_ ? n : 0;
  }
  std::vector<std::byte> Bytes() {
    const std::uint32_t n = Count(1);
    // A failed Count gives 0, yet Need still refuses because ok_ is already false, so the result
    // is empty either way.
    if (!Need(n)) return {};
    std::vector<std::byte> b(in_.begin() + static_cast<std::ptrdiff_t>(pos_),
                             in_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    pos_ += n;
    return b;
  }
  std::u16string Text() {
    const std::uint32_t n = Count(2);
    std::u16string s;
    // Count has already proved that 2 * n bytes are present, so the loop indexes without further
    // checks.
    if (!ok_) return s;
    s.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
      const auto lo = std::to_integer<unsigned>(in_[pos_]), hi = std::to_integer<unsigned>(in_[pos_ + 1]);
      s.push_back(static_cast<char16_t>(lo | (hi << 8)));
      pos_ += 2;
    }
    return s;
  }
  void Fail() { ok_ = false; }

private:
  bool Need(std::size_t n) {
    // Comparing with the bytes left, rather than adding n to the position, avoids overflow for
    // large n.
    if (!ok_ || n > Left()) {
      ok_ = false;
      return false;
    }
    return true;
  }
  std::span<const std::byte> in_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// The type decides which one of word, text and picture holds the value; the other two keep their
// defaults.
struct Property {
  std::int32_t id = 0;
  std::uint8_t type = kWord;
  std::int32_t word = 0;
  std::u16string text;
  std::vector<std::byte> picture;
};

// Character, paragraph and language runs stay raw bytes in the layout of the text interface. Only
// the font indices inside them are read or changed here, and the fonts map gives the face name
// each source index stands for.
struct TextBlock {
  std::u16string plain;
  std::vector<std::byte> rtf;
  std::int32_t kind = 0;
  std::int32_t charCount = 0, paraCount = 0, langCount = 0;
  std::vector<std::byte> chars, paras, langs, ruler;
  std::int32_t fieldPosition = -1;
  std::map<std::uint16_t, std::u16string> fonts;  // index in the source table -> face
};

// One parsed object with its members nested inside. It holds plain data only, so a tree can be
// dropped at any point of parsing without touching the target container.
struct Node {
  std::int32_t shapeType = 0, parameter = 0, oldId = 0;
  float l = 0, t = 0, r = 0, b = 0, rotation = 0;
  std::vector<Property> properties;
  std::optional<TextBlock> text;
  std::vector<Node> members;
  std::optional<EmbeddedPayload> embedded;
};

struct Rule {
  std::int32_t kind = 0;
  std::vector<std::byte> data;
};

// No bounds check is made here or in Get32 and Put16; the caller must have shown that the bytes
// exist, as ForEachFontIndex does before each access.
std::uint16_t Get16(const std::vector<std::byte>& b, std::size_t at) {
  return static_cast<std::uint16_t>(std::to_integer<unsigned>(b[at]) | (std::to_integer<unsigned>(b[at + 1]) << 8));
}
std::uint32_t Get32(const std::vector<std::byte>& b, std::size_t at) {
  return static_cast<std::uint32_t>(Get16(b, at)) | (static_cast<std::uint32_t>(Get16(b, at + 2)) << 16);
}
void Put16(std::vector<std::byte>& b, std::size_t at, std::uint16_t v) {
  b[at] = std::byte{static_cast<std::uint8_t>(v & 0xFF)};
  b[at + 1] = std::byte{static_cast<std::uint8_t>(v >> 8)};
}

// Every font index the runs use, at its place in the blocks; false when a block does not hold whole
// entries.
template <typename F>
bool ForEachFontIndex(std::vector<std::byte>& chars, std::int32_t charCount, std::vector<std::byte>& paras,
                      std::int32_t paraCount, F&& f) {
  // The callback gets the block and a byte offset, so one walk serves for collecting, checking and
  // rewriting. When false is returned, the callback may already have run for earlier entries.
  if (charCount < 0 || paraCount < 0) return false;
  if (static_cast<std::uint64_t>(charCount) * kCharRunSize > chars.size()) return false;
  for (std::int32_t i = 0; i < charCount; ++i) {
    const std::size_t at = static_cast<std::size_t>(i) * kCharRunSize;
    const std::uint32_t mask = Get32(chars, at + 8);
    // One run can name several faces. A mask of 0x500 in run 2, which starts at byte 64, reports
    // offsets 78 and 82.
    for (const auto& [bit, off] : kCharFonts)
      if (mask & bit) f(chars, at + off);
  }
  std::size_t at = 0;
  for (std::int32_t i = 0; i < paraCount; ++i) {
    // The fixed 56 bytes must be present before the tab count at offset 38 can be read; the full
    // size is checked once the count is known.
    if (at + 56 > paras.size()) return false;
    const auto tabs = static_cast<std::int16_t>(Get16(paras, at + kParaTabCountOffset));
    // Each tab adds 4 bytes, so 3 tabs make a record of 68 bytes. A negative count is treated as
    // none, which keeps the size from wrapping and the walk moving forward.
    const std::size_t size = 56 + 4 * static_cast<std::size_t>(tabs > 0 ? tabs : 0);
    if (at + size > paras.size()) return false;
    if (Get32(paras, at + 8) & kParaBulletFontBit) f(paras, at + kParaBulletFontOffset);
    at += size;
  }
  return true;
}

// The faces of a font table by slot.
std::map<std::uint16_t, std::u16string> FontFaces(IVLPPTFonts* fonts) {
  // The slot number is the position of the record in the table, which is the number the runs refer
  // to. A slot with an empty face is left out but still counted, so later slots keep their
  // numbers. An unreadable table gives an empty map.
  std::map<std::uint16_t, std::u16string> out;
  if (!fonts) return out;
  std::int32_t count = 0;
  std::vector<std::byte> block;
  if (fonts->GetFonts(nullptr, &count, &block) != S_OK) return out;
  std::size_t at = 0;
  for (std::int32_t slot = 0; slot < count && at + sizeof(PPTFontEntry) <= block.size(); ++slot) {
    PPTFontEntry e;
    std::memcpy(&e, block.data() + at, sizeof e);
    // Records vary in length, so the walk steps by the length taken from each entry. A zero length
    // would never advance, and one past the end has no complete record, so both end the walk.
    const std::size_t len = CPFontTable::RecordLength(e);
    if (len == 0 || at + len > block.size()) break;
    std::u16string face;
    for (char16_t c : e.face) {
      if (!c) break;
      face.push_back(c);
    }
    if (!face.empty()) out[static_cast<std::uint16_t>(slot)] = face;
    at += len;
  }
  return out;
}

// ---- writing ----

HRESULT WriteNode(Writer& w, IDrawing* d, IPExchangeContainer& container, IPExchangeGroup& group,
                  std::vector<std::int32_t>& ids, int depth) {
  // Top-level objects have depth 0. ReadNode applies the same limit, so nesting accepted here is
  // not refused for its depth when read.
  if (!d || depth > kMaxNesting) return E_FAIL;
  std::int32_t type = 0, id = 0;
  d->GetShapeType(&type);
  d->GetId(&id);
  // Ids of nested members are collected too, because Write asks for the rules of each of them
  // after the whole tree is written.
  ids.push_back(id);
  float l = 0, t = 0, r = 0, b = 0, rotation = 0;
  d->GetBounds(&l, &t, &r, &b);
  d->GetRotation(&rotation);
  w.I32(type);
  w.I32(0);
  w.I32(id);
  for (float v : {l, t, r, b, rotation}) w.F32(v);

  // Properties.
  std::vector<Property> properties;
  // Properties are gathered before any is written, since the stream needs their number first and
  // those without a readable value are skipped.
  ComRef<IAttributeSet> set;
  if (d->WriteAttributesOut(set.Receive()) == S_OK && set) {
    ComRef<IAttributeSetEnum> ids_;
    if (set->GetIds(IAttributeSetEnum::kIID, reinterpret_cast<void**>(ids_.Receive())) == S_OK && ids_) {
      std::int32_t pid = 0;
      ULONG got = 0;
      while (ids_->Next(1, &pid, &got) == S_OK && got == 1) {
        Property p;
        p.id = pid;
        std::u16string s;
        std::int32_t v = 0;
        if (set->GetString(pid, 0, &s) == S_OK) {
          p.type = kString;
          p.text = std::move(s);
        } else if (set->Lookup(pid, 0, &v) == S_OK) {
          p.word = v;
          std::vector<std::byte> bytes;
          // If the bytes cannot be had, the property stays a word holding the source id, and Build
          // then ignores it.
          if (IsPictureProperty(pid) && v != 0 && container.GetPicture(v, &bytes) == S_OK && !bytes.empty()) {
            p.type = kPicture;
            p.picture = std::move(bytes);
          }
        } else {
          continue;
        }
        properties.push_back(std::move(p));
      }
    }
  }
  w.U32(static_cast<std::uint32_t>(properties.size()));
  for (const Property& p : properties) {
    w.I32(p.id);
    w.U8(p.type);
    if (p.type == kString)
      w.Text(p.text);
    else if (p.type == kPicture)
      w.Bytes(p.picture);
    else
      w.I32(p.word);
  }

  // Text.
  IVLPPTText* text = group.GetText(d, false);
  // The flag byte tells ReadNode whether a text block follows; an object without text writes only
  // the 0.
  w.U8(text ? 1 : 0);
  if (text) {
    TextBlock block;
    BSTR plain, rtf;
    text->GetText(0, &plain);
    text->GetText(1, &rtf);
    block.plain = plain.Text();
    block.rtf = rtf.Bytes();
    block.rtf.resize(rtf.ByteLen());
    text->GetTextKind(&block.kind);
    // A failed query is written as a zero count with an empty block, so the count never claims
    // entries that the bytes lack. The same holds for the two queries below.
    if (text->GetCharRuns(&block.charCount, &block.chars) != S_OK) block.charCount = 0, block.chars.clear();
    if (text->GetParagraphs(&block.paraCount, &block.paras) != S_OK) block.paraCount = 0, block.paras.clear();
    if (text->GetLangRuns(&block.langCount, &block.langs) != S_OK) block.langCount = 0, block.langs.clear();
    if (text->GetRuler(&block.ruler) != S_OK) block.ruler.clear();
    // The cast is unchecked, so the group must hand out the interface that belongs to a CPText.
    if (CPText* body = static_cast<CPText::XText*>(text)->owner())
      block.fieldPosition = body->GetFieldPosition();
    const auto faces = FontFaces(container.GetFonts());
    std::set<std::uint16_t> used;
    if (!ForEachFontIndex(block.chars, block.charCount, block.paras, block.paraCount,
                          [&](std::vector<std::byte>& b, std::size_t at) { used.insert(Get16(b, at)); })) {
      // ReadNode refuses the whole stream if this walk fails there, so both blocks are dropped
      // together and the text itself is still copied.
      block.charCount = block.paraCount = 0;
      block.chars.clear();
      block.paras.clear();
    }
    w.Text(block.plain);
    w.Bytes(block.rtf);
    w.I32(block.kind);
    w.I32(block.charCount);
    w.Bytes(block.chars);
    w.I32(block.paraCount);
    w.Bytes(block.paras);
    w.I32(block.langCount);
    w.Bytes(block.langs);
    w.Bytes(block.ruler);
    w.I32(block.fieldPosition);
    // Only fonts that the runs use and that have a known face are listed, which keeps the rest of
    // the source table out of the stream.
    std::vector<std::pair<std::uint16_t, std::u16string>> named;
    for (std::uint16_t i : used)
      if (auto it = faces.find(i); it != faces.end()) named.emplace_back(i, it->second);
    w.U32(static_cast<std::uint32_t>(named.size()));
    for (const auto& [index, face] : named) {
      w.U32(index);
      w.Text(face);
    }
  }

  // Members.
  ComRef<IDrawingGroup> members;
  std::int32_t count = 0;
  // Only type 203 is asked for members, and ReadNode refuses members under any other type.
  // Otherwise the count stays 0 and is still written.
  if (type == 203 && members.QueryFrom(d) == S_OK && members) members->GetCount(&count);
  w.U32(static_cast<std::uint32_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    ComRef<IDrawing> m;
    if (members->GetItem(i, m.Receive()) != S_OK || !m) return E_FAIL;
    if (HRESULT hr = WriteNode(w, m.get(), container, group, ids, depth + 1); FAILED(hr)) return hr;
  }

  // Embedded payload.
  EmbeddedPayload payload;
  const bool embedded = group.GetEmbedded(d, &payload) == S_OK;
  w.U8(embedded ? 1 : 0);
  if (embedded) {
    w.Text(payload.progId);
    w.Text(payload.classId);
    w.Bytes(payload.bytes);
    w.I32(payload.extentX);
    w.I32(payload.extentY);
    w.Bytes(payload.preview);
  }
  return S_OK;
}

// ---- reading ----

bool ReadNode(Reader& r, Node& n, int depth) {
  if (depth > kMaxNesting) return false;
  n.shapeType = r.I32();
  n.parameter = r.I32();
  n.oldId = r.I32();
  n.l = r.F32(), n.t = r.F32(), n.r = r.F32(), n.b = r.F32(), n.rotation = r.F32();
  // NaN and infinity are refused here, before such a value can reach SetBounds or SetRotation.
  for (float v : {n.l, n.t, n.r, n.b, n.rotation})
    if (!std::isfinite(v)) return false;
  // Five bytes are the id and the type byte, a lower bound for a property, since its value comes
  // on top.
  const std::uint32_t props = r.Count(5);
  n.properties.resize(props);
  for (Property& p : n.properties) {
    p.id = r.I32();
    p.type = r.U8();
    if (p.type == kString)
      p.text = r.Text();
    else if (p.type == kPicture)
      p.picture = r.Bytes();
    else if (p.type == kWord)
      p.word = r.I32();
    else
      return false;
    if (!r.ok()) return false;
  }
  const std::uint8_t hasText = r.U8();
  if (hasText > 1) return false;
  if (hasText) {
    TextBlock& t = n.text.emplace();
    t.plain = r.Text();
    t.rtf = r.Bytes();
    t.kind = r.I32();
    t.charCount = r.I32();
    t.chars = r.Bytes();
    t.paraCount = r.I32();
    t.paras = r.Bytes();
    t.langCount = r.I32();
    t.langs = r.Bytes();
    t.ruler = r.Bytes();
    t.fieldPosition = r.I32();
    // Eight bytes are the index and the length field of the face name.
    const std::uint32_t fonts = r.Count(8);
    for (std::uint32_t i = 0; i < fonts && r.ok(); ++i) {
      const std::uint32_t index = r.U32();
      std::u16string face = r.Text();
      // TargetFont copies the face into the fixed field of a font entry without checking its
      // length, so the limit of 31 characters must be kept here.
      if (index > 0xFFFF || face.empty() || face.size() > 31) return false;
      t.fonts[static_cast<std::uint16_t>(index)] = std::move(face);
    }
    if (!r.ok()) return false;
    // The blocks must hold the entries they claim, as the text face checks them again.
    if (!ForEachFontIndex(t.chars, t.charCount, t.paras, t.paraCount, [](std::vector<std::byte>&, std::size_t) {}))
      return false;
    // Each language entry takes 20 bytes, so a count of 3 needs a block of at least 60.
    if (t.langCount < 0 || static_cast<std::uint64_t>(t.langCount) * 20 > t.langs.size()) return false;
  }
  const std::uint32_t members = r.Count(45);
  if (members && n.shapeType != 203) return false;
  n.members.resize(members);
  for (Node& m : n.members)
    if (!ReadNode(r, m, depth + 1)) return false;
  const std::uint8_t hasEmbedded = r.U8();
  if (hasEmbedded > 1) return false;
  if (hasEmbedded) {
    EmbeddedPayload& e = n.embedded.emplace();
    e.progId = r.Text();
    e.classId = r.Text();
    e.bytes = r.Bytes();
    e.extentX = r.I32();
    e.extentY = r.I32();
    e.preview = r.Bytes();
  }
  return r.ok();
}

// Carries the state shared by all objects of one Read: the id map that the rules need afterwards,
// and a cache of the target's font slots.
struct Builder {
  IPExchangeContainer& container;
  IPExchangeGroup& group;
  std::map<std::int32_t, std::int32_t> idMap;  // old id -> new id
  std::map<std::u16string, std::uint16_t> targetFaces;
  bool fontsRead = false;

  std::optional<std::uint16_t> TargetFont(const std::u16string& face) {
    IVLPPTFonts* fonts = container.GetFonts();
    if (!fonts) return std::nullopt;
    auto lookup = [&] {
      targetFaces.clear();
      // Slots come in ascending order and emplace keeps the first entry, so a face found in slots
      // 2 and 7 resolves to 2.
      for (const auto& [index, f] : FontFaces(fonts)) targetFaces.emplace(f, index);
      fontsRead = true;
    };
    if (!fontsRead) lookup();
    if (auto it = targetFaces.find(face); it != targetFaces.end()) return it->second;
    PPTFontEntry e;
    std::memcpy(e.face, face.data(), face.size() * 2);
    std::vector<std::byte> record(sizeof e);
    std::memcpy(record.data(), &e, sizeof e);
    if (fonts->AddFont(record) != S_OK) return std::nullopt;
    // The table is read again after adding, because the slot of the new face is found only by
    // looking it up.
    lookup();
    if (auto it = targetFaces.find(face); it != targetFaces.end()) return it->second;
    return std::nullopt;
  }

  HRESULT Build(const Node& n, IDrawing* parent) {
    ComRef<IAttributeSet> set;
    if (set.CreateInstance(drawing::CLSID_AttributeSet) != S_OK || !set) return E_FAIL;
    // Zero means no picture. Only property 260 makes the object a picture; the other picture
    // properties merely receive their new id in the attribute set.
    std::int32_t picture = 0;
    for (const Property& p : n.properties) {
      if (p.type == kString) {
        set->SetString(p.id, p.text);
      } else if (p.type == kPicture) {
        std::int32_t id = -1;
        if (container.AddPicture(p.picture, &id) != S_OK) return E_FAIL;
        set->SetValue(p.id, id);
        if (p.id == 260) picture = id;
      } else if (!IsPictureProperty(p.id)) {
        // A picture id without its bytes names nothing here.
        set->SetValue(p.id, p.word);
      }
    }
    IDrawing* d = group.CreateObject(n.shapeType, n.parameter);
    if (!d) return E_FAIL;
    // An embedded payload takes precedence over a picture. Either call may return a different
    // object, so d is replaced and its id is read only afterwards; otherwise the map could name
    // the wrong object.
    if (n.embedded)
      d = group.SetEmbedded(d, *n.embedded);
    else if (picture)
      d = group.SetPicture(d, picture);
    if (!d) return E_FAIL;
    std::int32_t newId = 0;
    d->GetId(&newId);
    idMap[n.oldId] = newId;
    // The object joins its parent before its own members are built, so groups are filled from the
    // outside in.
    if (parent && group.AddToGroup(parent, d) != S_OK) return E_FAIL;
    for (const Node& m : n.members)
      if (HRESULT hr = Build(m, d); FAILED(hr)) return hr;
    d->ReadAttributesIn(set.get());
    // An object with members does not get its stored bounds; each member without members of its
    // own sets its bounds instead. Attributes are applied first, then bounds, then rotation.
    if (n.members.empty()) d->SetBounds(n.l, n.t, n.r, n.b);
    d->SetRotation(n.rotation);
    if (n.text) {
      if (HRESULT hr = BuildText(*n.text, d); FAILED(hr)) return hr;
    }
    return S_OK;
  }

  // The block is taken by value because its font indices are rewritten in place, while the parsed
  // node stays unchanged.
  HRESULT BuildText(TextBlock t, IDrawing* d) {
    IVLPPTText* text = group.GetText(d, true);
    if (!text) return S_OK;  // the object takes no text
    std::map<std::uint16_t, std::uint16_t> remap;
    for (const auto& [index, face] : t.fonts)
      if (auto target = TargetFont(face)) remap[index] = *target;
    // ReadNode has already run this walk over the same blocks, so the result needs no test. Each
    // place is rewritten once from its source value, so a map of 1 to 2 and 2 to 1 swaps
    // correctly. An index without a mapping stays as it is.
    ForEachFontIndex(t.chars, t.charCount, t.paras, t.paraCount, [&](std::vector<std::byte>& b, std::size_t at) {
      if (auto it = remap.find(Get16(b, at)); it != remap.end()) Put16(b, at, it->second);
    });
    // Plain text is preferred because the runs describe it; the second form is used only when
    // there is no plain text, and then no runs are applied.
    if (!t.plain.empty()) {
      text->SetText(0, BSTR(t.plain));
    } else if (!t.rtf.empty()) {
      text->SetText(1, BSTR::FromBytes(std::span<const std::byte>(t.rtf)));
    }
    text->SetTextKind(t.kind);
    if (!t.plain.empty()) {
      // Old runs are cleared before the copied ones are set. Only E_INVALIDARG stops the build;
      // any other result is accepted.
      text->ClearRuns();
      if (t.paraCount > 0 && text->SetParagraphs(t.paraCount, t.paras) == E_INVALIDARG) return E_FAIL;
      if (t.charCount > 0 && text->SetCharRuns(t.charCount, t.chars) == E_INVALIDARG) return E_FAIL;
      if (t.langCount > 0 && text->SetLangRuns(t.langCount, t.langs) == E_INVALIDARG) return E_FAIL;
    }
    if (!t.ruler.empty() && text->SetRuler(t.ruler) == E_INVALIDARG) return E_FAIL;
    // A negative position, such as the default -1, means there is none to set.
    if (t.fieldPosition >= 0) text->SetFieldPosition(t.fieldPosition);
    return S_OK;
  }
};

}  // namespace

HRESULT Write(std::vector<std::byte>& stream, IPExchangeContainer& container, IPExchangeGroup& group) {
  const std::int32_t count = group.GetCount();
  // An empty group fails before the stream is cleared, so the caller's bytes survive. After a
  // later failure the stream holds only part of the data and must not be used.
  if (count <= 0) return E_FAIL;
  stream.clear();
  Writer w(stream);
  w.U32(kMagic);
  w.U32(kVersion);
  w.U32(static_cast<std::uint32_t>(count));
  std::vector<std::int32_t> ids;
  for (std::int32_t i = 0; i < count; ++i)
    if (HRESULT hr = WriteNode(w, group.GetItem(i), container, group, ids, 0); FAILED(hr)) return hr;
  std::vector<Rule> rules;
  // Rules come after all objects because the id list is complete only then; an id without a rule
  // is skipped.
  for (std::int32_t id : ids) {
    Rule rule;
    if (group.GetRule(id, &rule.kind, &rule.data) == S_OK) rules.push_back(std::move(rule));
  }
  w.U32(static_cast<std::uint32_t>(rules.size()));
  for (const Rule& rule : rules) {
    w.I32(rule.kind);
    w.Bytes(rule.data);
  }
  return S_OK;
}

HRESULT Read(std::span<const std::byte> stream, IPExchangeContainer& container, IPExchangeGroup& group) {
  Reader r(stream);
  if (r.U32() != kMagic || r.U32() != kVersion || !r.ok()) return E_FAIL;
  std::vector<Node> nodes(r.Count(45));
  if (!r.ok() || nodes.empty()) return E_FAIL;
  for (Node& n : nodes)
    if (!ReadNode(r, n, 0)) return E_FAIL;
  std::vector<Rule> rules(r.Count(8));
  for (Rule& rule : rules) {
    rule.kind = r.I32();
    rule.data = r.Bytes();
  }
  // Leftover bytes are refused as well as missing ones. It is the last check before the target is
  // touched; errors from here on return at once and leave earlier objects in place.
  if (!r.ok() || r.Left() != 0) return E_FAIL;

  Builder builder{container, group, {}, {}, false};
  for (const Node& n : nodes)
    if (HRESULT hr = builder.Build(n, nullptr); FAILED(hr)) return hr;
  // Rules name the copied ids: they are rewritten to the pasted ones. A connector rule whose
  // connector was not copied is dropped; a shape that was not copied leaves its end unglued.
  for (Rule& rule : rules) {
    // The 24 bytes are six 32-bit fields. Rules of another kind or size are not passed on, since
    // the ids inside them could not be translated.
    if (rule.kind != 1 || rule.data.size() != 24) continue;
    auto field = [&](std::size_t i) {
      std::int32_t v;
      std::memcpy(&v, rule.data.data() + 4 * i, 4);
      return v;
    };
    auto setField = [&](std::size_t i, std::int32_t v) { std::memcpy(rule.data.data() + 4 * i, &v, 4); };
    auto mapped = [&](std::int32_t old) {
      auto it = builder.idMap.find(old);
      return it == builder.idMap.end() ? 0 : it->second;
    };
    // Field 3 is the connector, and fields 1 and 2 are the shapes at its ends. With a map of 7 to
    // 21 and 9 to 23, the fields 7, 8, 9 become 21, 0, 23: shape 8 was not copied, so that end
    // becomes 0.
    const std::int32_t connector = mapped(field(3));
    if (!connector) continue;
    setField(3, connector);
    setField(1, mapped(field(1)));
    setField(2, mapped(field(2)));
    group.SetRule(rule.kind, rule.data);
  }
  return S_OK;
}

}  // namespace exchange
