#pragma once
// Editor drawings and attribute sets of the drawing library for the geometry tests, the outline of a
// drawing read back through its path data, and a stand-in drawing that hands out a given block.
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "platform/com/ClassRegistry.h"
#include "platform/com/vlo.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/dml/CGBuilderFace.h"
#include "platform/drawing/outline/Outline.h"
#include "platform/xml/Sbind.h"
#include "platform/xml/Stream.h"

namespace geotest {

/// The library's classes and the geometry builder, registered once.
inline void RegisterLibrary() {
  drawing::RegisterClasses();
  drawing::dml::RegisterCGBuilder();
}

/// A new drawing of the library's class.
inline vlo::T_com_ptr_0<IDrawing> MakeDrawing(const CLSID& clsid) {
  RegisterLibrary();
  vlo::T_com_ptr_0<IDrawing> d;
  EXPECT_EQ(d.CreateInstance(clsid), S_OK);
  return d;
}
/// The editor's free-form object: the drawing custom geometry is built into.
inline vlo::T_com_ptr_0<IDrawing> FreeForm() { return MakeDrawing(drawing::CLSID_LineDrawing); }

/// A new attribute set holding the given own words.
inline vlo::T_com_ptr_0<IAttributeSet> Set(std::initializer_list<std::pair<std::int32_t, std::int32_t>> values = {}) {
  RegisterLibrary();
  vlo::T_com_ptr_0<IAttributeSet> set;
  EXPECT_EQ(set.CreateInstance(drawing::CLSID_AttributeSet), S_OK);
  for (auto [id, v] : values) set->SetValue(id, v);
  return set;
}

/// The own words of a set, by id.
inline std::map<std::int32_t, std::int32_t> Words(IAttributeSet* set) {
  std::map<std::int32_t, std::int32_t> out;
  vlo::T_com_ptr_0<IAttributeSetEnum> ids;
  if (!set || FAILED(set->GetIds(IAttributeSetEnum::kIID, reinterpret_cast<void**>(ids.Receive()))) || !ids) return out;
  std::int32_t id = 0;
  ULONG fetched = 0;
  while (ids->Next(1, &id, &fetched) == S_OK && fetched == 1) {
    std::int32_t v = 0;
    if (set->Lookup(id, 0, &v) == S_OK) out[id] = v;
  }
  return out;
}

struct PathRecord {
  double x, y;
  std::uint32_t flags;
};

/// A path-data block with the given bounds and records (the count may say otherwise).
inline std::vector<std::uint8_t> Block(const double (&bounds)[4], const std::vector<PathRecord>& records,
                                       std::optional<std::int32_t> count = std::nullopt) {
  std::vector<std::uint8_t> b(40 + 24 * records.size(), 0);
  std::int32_t n = count.value_or(static_cast<std::int32_t>(records.size()));
  std::memcpy(b.data(), &n, 4);
  std::memcpy(b.data() + 8, bounds, 32);
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::memcpy(b.data() + 40 + 24 * i, &records[i].x, 8);
    std::memcpy(b.data() + 48 + 24 * i, &records[i].y, 8);
    std::memcpy(b.data() + 56 + 24 * i, &records[i].flags, 4);
  }
  return b;
}

/// The records of a drawing's path data (empty when it gives none).
inline std::vector<PathRecord> Records(IDrawing* d) {
  vlo::T_com_ptr_0<IDrawingPathData> data;
  std::vector<std::uint8_t> block;
  if (FAILED(data.QueryFrom(d)) || FAILED(data->GetPathData(&block)) || block.size() < 40) return {};
  std::int32_t n = 0;
  std::memcpy(&n, block.data(), 4);
  std::vector<PathRecord> out(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::memcpy(&out[i].x, block.data() + 40 + 24 * i, 8);
    std::memcpy(&out[i].y, block.data() + 48 + 24 * i, 8);
    std::memcpy(&out[i].flags, block.data() + 56 + 24 * i, 4);
  }
  return out;
}

/// The outline a drawing gives through its path data, as segments.
inline drawing::geom::Outline OutlineOf(IDrawing* d) {
  using drawing::geom::SegmentKind;
  drawing::geom::Outline o;
  std::vector<PathRecord> r = Records(d);
  for (std::size_t i = 0; i < r.size(); ++i) {
    std::uint32_t kind = r[i].flags & 0xF;
    if (kind == 0 || o.paths.empty()) o.paths.emplace_back();
    auto& segments = o.paths.back().segments;
    if (kind == 2 && i + 2 < r.size()) {
      segments.push_back({SegmentKind::CubicTo, {{r[i].x, r[i].y}, {r[i + 1].x, r[i + 1].y}, {r[i + 2].x, r[i + 2].y}}});
      i += 2;
    } else {
      segments.push_back({kind == 0 ? SegmentKind::MoveTo : SegmentKind::LineTo, {{r[i].x, r[i].y}}});
    }
    if (r[i].flags & 0x10) segments.push_back({SegmentKind::Close, {}});
  }
  return o;
}

/// A drawing that answers IDrawing (bounds only) and IDrawingPathData with a given block, or refuses it.
class BlockDrawing final : public com::Object<IDrawing, IDrawingPathData> {
public:
  float bounds[4] = {0, 0, 0, 0};
  std::optional<std::vector<std::uint8_t>> block;

  HRESULT GetBounds(float* l, float* t, float* r, float* b) override {
    *l = bounds[0], *t = bounds[1], *r = bounds[2], *b = bounds[3];
    return S_OK;
  }
  HRESULT GetPathData(std::vector<std::uint8_t>* out) override {
    if (!block) return E_FAIL;
    *out = *block;
    return S_OK;
  }
  HRESULT Draw(IDrawingsDrawContext*) override { return E_NOTIMPL; }
  HRESULT DrawFeedback(IDrawingsDrawContext*) override { return E_NOTIMPL; }
  HRESULT GetId(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT SetId(std::int32_t) override { return E_NOTIMPL; }
  HRESULT GetAttributes(IAttributeSet**) override { return E_NOTIMPL; }
  HRESULT IsShape(BOOL*) override { return E_NOTIMPL; }
  HRESULT GetOuterBounds(float*, float*, float*, float*) override { return E_NOTIMPL; }
  HRESULT GetHandles(IDrawingHandles**) override { return E_NOTIMPL; }
  HRESULT SetBounds(float, float, float, float) override { return E_NOTIMPL; }
  HRESULT HitTest(float, float, float, std::int32_t*) override { return E_NOTIMPL; }
  HRESULT SetRotation(float) override { return E_NOTIMPL; }
  HRESULT GetRotation(float*) override { return E_NOTIMPL; }
  HRESULT SetSink(IClientObjectSink*) override { return E_NOTIMPL; }
  HRESULT GetZIndex(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT ChangeZOrder(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Update(std::int32_t, std::int32_t) override { return E_NOTIMPL; }
  HRESULT GetShapeType(std::int32_t*) override { return E_NOTIMPL; }
  HRESULT SetShapeType(std::int32_t) override { return E_NOTIMPL; }
  HRESULT Clone(IDrawing**) override { return E_NOTIMPL; }
  HRESULT AttributeState(std::int32_t, IAttributeSet**) override { return E_NOTIMPL; }
  HRESULT WriteAttributesOut(IAttributeSet**) override { return E_NOTIMPL; }
  HRESULT ReadAttributesIn(IAttributeSet*) override { return E_NOTIMPL; }
};

inline constexpr const char* kDrawingMLUri = "http://schemas.openxmlformats.org/drawingml/2006/main";

/// A small document of one DrawingML element read into the binding's class T. The text may leave
/// out the namespace declaration of its root's prefix.
template <typename T>
struct Xml {
  explicit Xml(std::string text) : io(vlo::smart_pointer<sbind::impl::IOSCOPE>::adopt(msox::create_ioscope())) {
    const std::size_t open = text.find('<');
    const std::size_t end = text.find_first_of(" />", open);
    const std::string name = text.substr(open + 1, end - open - 1);
    const std::size_t colon = name.find(':');
    std::string declaration = colon == std::string::npos ? " xmlns" : " xmlns:" + name.substr(0, colon);
    declaration += std::string("=\"") + kDrawingMLUri + "\"";
    if (text.find(declaration) == std::string::npos) text.insert(end, declaration);
    element = io->Create<T>();
    auto stream = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(text, "test.xml"));
    EXPECT_TRUE(sbind::sax::load_element_here(io.get(), nullptr, stream.get(), element.get())) << text;
  }
  const T* root() const { return element.get(); }

  vlo::smart_pointer<sbind::impl::IOSCOPE> io;
  std::unique_ptr<T> element;
};

/// An element as written by the binding, without the declaration and the namespace attributes.
inline std::string Written(const sbind::Element& e) {
  auto io = vlo::smart_pointer<sbind::impl::IOSCOPE>::adopt(msox::create_ioscope());
  auto stream = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream());
  sbind::sax::save_element(io.get(), nullptr, nullptr, &e, stream.get());
  const std::string_view bytes = vlo::MemoryBytes(stream.get());
  pugi::xml_document doc;
  doc.load_buffer(bytes.data(), bytes.size());
  pugi::xml_node root = doc.document_element();
  for (pugi::xml_attribute a = root.first_attribute(); a;) {
    pugi::xml_attribute next = a.next_attribute();
    if (std::string_view(a.name()).rfind("xmlns", 0) == 0) root.remove_attribute(a);
    a = next;
  }
  std::ostringstream out;
  root.print(out, "", pugi::format_raw);
  return out.str();
}

}  // namespace geotest
