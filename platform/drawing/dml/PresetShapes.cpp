/*
 * Reads preset shape definitions from XML and builds a chosen one into a frame. Parsing turns each
 * child element of the root into a definition whose formulas and coordinates stay text, since they
 * can be evaluated only once a frame is known. BuildPreset feeds those texts to a fresh builder as
 * guides, first the adjust values, then the named guides, then one unnamed guide per command
 * value, and finally runs Build. An absent attribute travels as an empty text, which the optional
 * parts pass on as index -1.
 */
#include "platform/drawing/dml/PresetShapes.h"

#include <algorithm>
#include <pugixml.hpp>

#include "platform/base/Resources.h"
#include "platform/base/Utf.h"
#include "vl_res_shapes.h"

namespace drawing::dml {
namespace {

// Cuts a namespace prefix, so "a:gd" and "gd" both give "gd". The view points into the document's
// memory and must not outlive it.
std::string_view LocalName(const pugi::xml_node& n) {
  std::string_view name = n.name();
  auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// A missing attribute reads as "", so the result is then an empty text and not an error.
BSTR Text(const pugi::xml_node& n, const char* attribute) {
  return BSTR(base::Utf8ToUtf16(n.attribute(attribute).value()));
}

// `absent` applies only when the attribute is missing; a present one with a value other than "1"
// or "true" is false.
bool Flag(const pugi::xml_node& n, const char* attribute, bool absent) {
  auto a = n.attribute(attribute);
  if (!a) return absent;
  std::string_view v = a.value();
  return v == "1" || v == "true";
}

// A missing fill arrives as "" and ends as norm, just like an unknown word.
FillCode Fill(std::string_view v) {
  if (v == "none") return FillCode::None;
  if (v == "lighten") return FillCode::Lighten;
  if (v == "lightenLess") return FillCode::LightenLess;
  if (v == "darken") return FillCode::Darken;
  if (v == "darkenLess") return FillCode::DarkenLess;
  return FillCode::Norm;
}

// Document order is kept, because a guide may refer only to guides added before it.
void ReadGuides(const pugi::xml_node& list, std::vector<PresetGuide>& out) {
  for (auto gd : list.children())
    if (LocalName(gd) == "gd") out.push_back({Text(gd, "name"), Text(gd, "fmla")});
}

// Without a match the result is a null node, whose attributes read as empty; a site without `pos`
// thus gets empty coordinates.
pugi::xml_node Child(const pugi::xml_node& n, std::string_view local) {
  for (auto c : n.children())
    if (LocalName(c) == local) return c;
  return {};
}

void ReadPath(const pugi::xml_node& path, PresetPath& out, std::string* errors, std::string_view preset) {
  // The size stays unset without the attribute, and BuildPreset then passes null for it.
  if (auto w = path.attribute("w")) out.w = w.as_double();
  if (auto h = path.attribute("h")) out.h = h.as_double();
  out.fill = Fill(path.attribute("fill").value());
  out.stroke = Flag(path, "stroke", true);
  out.extrusionOk = Flag(path, "extrusionOk", true);
  for (auto c : path.children()) {
    auto kind = LocalName(c);
    PresetCommand cmd;
    // Collects the first `n` pt children as x, y pairs and ignores further ones; fewer than `n`
    // makes the command fail. A cubicBezTo with three points yields six values: x1 y1 x2 y2 x3 y3.
    auto points = [&](std::size_t n) {
      std::size_t got = 0;
      for (auto pt : c.children()) {
        if (LocalName(pt) != "pt" || got == n) continue;
        cmd.values.push_back(Text(pt, "x"));
        cmd.values.push_back(Text(pt, "y"));
        ++got;
      }
      return got == n;
    };
    bool ok = true;
    if (kind == "moveTo") {
      cmd.code = DrawCode::MoveTo, ok = points(1);
    } else if (kind == "lnTo") {
      cmd.code = DrawCode::LnTo, ok = points(1);
    } else if (kind == "quadBezTo") {
      cmd.code = DrawCode::QuadBezTo, ok = points(2);
    } else if (kind == "cubicBezTo") {
      cmd.code = DrawCode::CubicBezTo, ok = points(3);
    } else if (kind == "arcTo") {
      cmd.code = DrawCode::ArcTo;
      // The order is the one AddCommand expects. A missing attribute still adds an empty text, so
      // the count stays four.
      for (const char* a : {"wR", "hR", "stAng", "swAng"}) cmd.values.push_back(Text(c, a));
    } else if (kind == "close") {
      cmd.code = DrawCode::Close;
    } else {
      ok = false;
    }
    // Only the faulty command is dropped; the path keeps the others.
    if (ok) {
      out.commands.push_back(std::move(cmd));
    } else if (errors) {
      *errors += std::string(preset) + ": path command '" + std::string(kind) + "' skipped\n";
    }
  }
}

void ReadHandles(const pugi::xml_node& list, std::vector<PresetHandle>& out) {
  for (auto ah : list.children()) {
    PresetHandle h;
    auto kind = LocalName(ah);
    if (kind == "ahXY") {
      h.refX = base::Utf8ToUtf16(ah.attribute("gdRefX").value());
      h.refY = base::Utf8ToUtf16(ah.attribute("gdRefY").value());
      h.minX = Text(ah, "minX"), h.maxX = Text(ah, "maxX"), h.minY = Text(ah, "minY"), h.maxY = Text(ah, "maxY");
    } else if (kind == "ahPolar") {
      h.polar = true;
      h.refX = base::Utf8ToUtf16(ah.attribute("gdRefR").value());
      h.refY = base::Utf8ToUtf16(ah.attribute("gdRefAng").value());
      h.minX = Text(ah, "minR"), h.maxX = Text(ah, "maxR"), h.minY = Text(ah, "minAng"), h.maxY = Text(ah, "maxAng");
    } else {
      // Other elements are passed over here without a message.
      continue;
    }
    auto pos = Child(ah, "pos");
    h.posX = Text(pos, "x");
    h.posY = Text(pos, "y");
    out.push_back(std::move(h));
  }
}

// The order of the parts in the XML does not matter, since each goes to its own member and
// BuildPreset fixes the order of use. A repeated list appends to the earlier one, while a repeated
// rect replaces it.
PresetDefinition ReadDefinition(const pugi::xml_node& def, std::string* errors) {
  PresetDefinition d;
  d.name = base::Utf8ToUtf16(LocalName(def));
  for (auto part : def.children()) {
    auto kind = LocalName(part);
    if (kind == "avLst") {
      ReadGuides(part, d.adjustValues);
    } else if (kind == "gdLst") {
      ReadGuides(part, d.guides);
    } else if (kind == "ahLst") {
      ReadHandles(part, d.handles);
    } else if (kind == "cxnLst") {
      for (auto cxn : part.children()) {
        if (LocalName(cxn) != "cxn") continue;
        auto pos = Child(cxn, "pos");
        d.sites.push_back({Text(cxn, "ang"), Text(pos, "x"), Text(pos, "y")});
      }
    } else if (kind == "rect") {
      d.textRect = std::array<BSTR, 4>{Text(part, "l"), Text(part, "t"), Text(part, "r"), Text(part, "b")};
    } else if (kind == "pathLst") {
      for (auto path : part.children()) {
        if (LocalName(path) != "path") continue;
        d.paths.emplace_back();
        ReadPath(path, d.paths.back(), errors, LocalName(def));
      }
    } else if (errors) {
      *errors += std::string(LocalName(def)) + ": element '" + std::string(kind) + "' skipped\n";
    }
  }
  return d;
}

}  // namespace

// The result holds its own copies of all texts, so neither the XML document nor `xml` is needed
// afterwards.
PresetLibrary PresetLibrary::Parse(std::span<const std::byte> xml, std::string* errors) {
  PresetLibrary lib;
  pugi::xml_document doc;
  auto result = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) {
    if (errors) *errors += std::string("not an XML document: ") + result.description() + "\n";
    return lib;
  }
  for (auto def : doc.document_element().children()) {
    if (def.type() != pugi::node_element) continue;
    PresetDefinition d = ReadDefinition(def, errors);
    // A repeated name takes over the place of the earlier definition, so the order of first
    // appearance holds.
    auto same = std::find_if(lib.definitions_.begin(), lib.definitions_.end(),
                             [&](const PresetDefinition& e) { return e.name == d.name; });
    if (same != lib.definitions_.end()) {
      *same = std::move(d);
    } else {
      lib.definitions_.push_back(std::move(d));
    }
  }
  return lib;
}

// The first call parses, and the language makes concurrent first calls wait for it. Parse problems
// go unreported, as no error text is passed.
const PresetLibrary& PresetLibrary::Embedded() {
  static const PresetLibrary lib = Parse(ShapesResource());
  return lib;
}

// The match is exact, including case. The pointer refers into this library and is valid only as
// long as its definitions stay in place.
const PresetDefinition* PresetLibrary::Find(std::u16string_view name) const {
  for (const auto& d : definitions_)
    if (d.name == name) return &d;
  return nullptr;
}

HRESULT BuildPreset(const PresetDefinition& preset, const geom::RectF& frame, std::span<const AdjustOverride> adjust,
                    geom::Geometry* out, std::string* error) {
  if (!out) return E_POINTER;
  CGBuilder12 builder;
  std::int32_t index = -1;
  auto fail = [&](HRESULT hr) {
    if (error) *error = base::Utf16ToUtf8(preset.name) + ": " + builder.LastError();
    return hr;
  };
  // An empty text adds no guide and succeeds with -1; other texts become unnamed guides, which
  // leaves name lookups unaffected.
  auto value = [&](const BSTR& text, std::int32_t* at) -> HRESULT {
    *at = -1;
    if (text.Empty()) return S_OK;
    return builder.AddGuide(BSTR(), text, at);
  };
  // Adjust values must go in first so that the k-th has guide index k: with two of them they are 0
  // and 1, and the first entry of `guides` becomes 2.
  for (const auto& av : preset.adjustValues) {
    const BSTR* formula = &av.formula;
    BSTR given;
    // The search runs to the end, so the last of several overrides for one name wins. `given` is
    // declared outside the loop because `formula` may point to it afterwards.
    for (const auto& [name, f] : adjust)
      if (name == av.name.Text()) given = BSTR(f), formula = &given;
    if (HRESULT hr = builder.AddGuide(av.name, *formula, &index); FAILED(hr)) return fail(hr);
  }
  for (const auto& gd : preset.guides)
    if (HRESULT hr = builder.AddGuide(gd.name, gd.formula, &index); FAILED(hr)) return fail(hr);
  for (const auto& path : preset.paths) {
    const double* w = path.w ? &*path.w : nullptr;
    const double* h = path.h ? &*path.h : nullptr;
    builder.BeginPath(w, h, static_cast<std::int32_t>(path.fill), path.stroke, path.extrusionOk);
    for (const auto& cmd : path.commands) {
      // Six is the most a command takes, for the three points of cubicBezTo; close passes a count
      // of 0.
      std::int32_t ids[6] = {-1, -1, -1, -1, -1, -1};
      std::size_t n = std::min<std::size_t>(cmd.values.size(), 6);
      for (std::size_t i = 0; i < n; ++i)
        if (HRESULT hr = builder.AddGuide(BSTR(), cmd.values[i], &ids[i]); FAILED(hr)) return fail(hr);
      // The result is not checked here because a refused command makes the final Build fail, and
      // that is reported.
      builder.AddCommand(static_cast<std::int32_t>(cmd.code), ids, static_cast<std::int32_t>(n));
    }
  }
  // The text box, sites and handles serve editing; one that cannot be evaluated is left out rather
  // than costing the shape its outline.
  auto values = [&](std::initializer_list<const BSTR*> texts, std::int32_t* at) {
    bool ok = true;
    // `value` stands before `ok` so that it still runs after a failure, which gives every slot at
    // least -1.
    for (const BSTR* t : texts) ok = SUCCEEDED(value(*t, at++)) && ok;
    return ok;
  };
  if (preset.textRect) {
    const auto& t = *preset.textRect;
    std::int32_t r[4];
    if (values({&t[0], &t[1], &t[2], &t[3]}, r)) builder.SetTextRect(r[0], r[1], r[2], r[3]);
  }
  for (const auto& site : preset.sites) {
    std::int32_t v[3];
    if (values({&site.angle, &site.x, &site.y}, v)) builder.AddConnectionSite(v[0], v[1], v[2]);
  }
  for (const auto& h : preset.handles) {
    std::int32_t v[6];
    // The slots follow this list: limits of x or radius in 0 and 1, limits of y or angle in 2 and
    // 3, position in 4 and 5.
    if (!values({&h.minX, &h.maxX, &h.minY, &h.maxY, &h.posX, &h.posY}, v)) continue;
    if (h.polar) {
      builder.AddHandlePolar(h.refX, v[0], v[1], h.refY, v[2], v[3], v[4], v[5]);
    } else {
      builder.AddHandleXY(h.refX, v[0], v[1], h.refY, v[2], v[3], v[4], v[5]);
    }
  }
  // Only here are the guides computed, with the frame's size as w and h, so a value that is not
  // finite shows up at this point.
  if (HRESULT hr = builder.Build(frame.left, frame.top, frame.right, frame.bottom, out); FAILED(hr)) return fail(hr);
  return S_OK;
}

std::span<const std::byte> ShapesResource() { return vl_res_shapes(); }

void RegisterShapesResource() { base::RegisterNamedResource("SCRIPTS", "SHAPES", ShapesResource()); }

}  // namespace drawing::dml
