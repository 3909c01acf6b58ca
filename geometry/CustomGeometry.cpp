#include "geometry/CustomGeometry.h"

#include <cstring>

#include "geometry/AdjustConverters.h"
#include "geometry/CGBuildContext.h"
#include "geometry/CGCurveXporter.h"
#include "geometry/PresetGeometry.h"
#include "platform/base/Utf.h"
#include "platform/com/vlo.h"
#include "platform/drawing/dml/CGBuilderFace.h"

namespace dgxio {

CGScope::~CGScope() {
  // Later items may point to earlier ones; free them newest first.
  while (!items_.empty()) items_.pop_back();
}

// --- XML helpers -------------------------------------------------------------------------------

namespace xml {

std::string_view LocalName(const pugi::xml_node& node) {
  std::string_view name = node.name();
  auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node Child(const pugi::xml_node& node, std::string_view local) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && LocalName(c) == local) return c;
  return {};
}

pugi::xml_node Append(pugi::xml_node parent, std::string_view local) {
  std::string name = kPrefix;
  name += local;
  return parent.append_child(name.c_str());
}

std::u16string Text(const pugi::xml_attribute& a) { return base::Utf8ToUtf16(a.value()); }

void SetText(pugi::xml_node node, const char* attribute, std::u16string_view text) {
  node.append_attribute(attribute).set_value(base::Utf16ToUtf8(text).c_str());
}

}  // namespace xml

namespace {

// xsd:boolean
std::optional<bool> ReadBool(const pugi::xml_attribute& a) {
  if (!a) return std::nullopt;
  std::string_view v = a.value();
  if (v == "1" || v == "true") return true;
  if (v == "0" || v == "false") return false;
  return std::nullopt;
}

// A whole number attribute; nothing when absent or not a number.
std::optional<double> ReadLong(const pugi::xml_attribute& a) {
  if (!a) return std::nullopt;
  std::string_view v = a.value();
  if (v.empty()) return std::nullopt;
  std::size_t i = (v[0] == '-' || v[0] == '+') ? 1 : 0;
  if (i == v.size()) return std::nullopt;
  for (std::size_t k = i; k < v.size(); ++k)
    if (v[k] < '0' || v[k] > '9') return std::nullopt;
  return static_cast<double>(a.as_llong());
}

std::string WholeNumber(double v) { return std::to_string(static_cast<long long>(v)); }

}  // namespace

// --- Guide, handle, connection site ------------------------------------------------------------

void Guide::SetFromAdjustGuide(const AdjustGuide& record) {
  if (record.GetName().empty()) return;
  name = record.GetName();
  formula = record.GetFormula();
}

void Guide::LoadXml(pugi::xml_node gd) {
  if (!gd) return;
  name = xml::Text(gd.attribute("name"));
  formula = xml::Text(gd.attribute("fmla"));
}

void Guide::Build(CGBuildContext& context) { index = context.AddGuide(name, formula); }

void Guide::SetFromExportValue(ACGXportContext& context, std::int32_t id) {
  index = id;
  name = context.GetValueRef(id);
  formula = context.GetValueText(id);
}

pugi::xml_node Guide::Save(pugi::xml_node parent) const {
  pugi::xml_node gd = xml::Append(parent, "gd");
  xml::SetText(gd, "name", name);
  xml::SetText(gd, "fmla", formula);
  return gd;
}

void AdjustHandle::LoadXml(pugi::xml_node handle) {
  copy_.reset();
  if (handle) copy_.append_copy(handle);
}

pugi::xml_node AdjustHandle::Save(pugi::xml_node parent) const {
  pugi::xml_node handle = copy_.first_child();
  return handle ? parent.append_copy(handle) : pugi::xml_node();
}

void ConnSite::LoadXml(pugi::xml_node cxn) {
  if (!cxn) return;
  angle = xml::Text(cxn.attribute("ang"));
  pugi::xml_node pos = xml::Child(cxn, "pos");
  x = xml::Text(pos.attribute("x"));
  y = xml::Text(pos.attribute("y"));
}

void ConnSite::Set(ACGXportContext& context, std::int32_t a, std::int32_t px, std::int32_t py) {
  angleId = a, xId = px, yId = py;
  angle = context.GetValueRef(a);
  x = context.GetValueRef(px);
  y = context.GetValueRef(py);
}

pugi::xml_node ConnSite::Save(pugi::xml_node parent) const {
  pugi::xml_node cxn = xml::Append(parent, "cxn");
  xml::SetText(cxn, "ang", angle);
  pugi::xml_node pos = xml::Append(cxn, "pos");
  xml::SetText(pos, "x", x);
  xml::SetText(pos, "y", y);
  return cxn;
}

// --- draw commands -----------------------------------------------------------------------------

namespace {
struct CommandKind {
  const char* name;
  DrawCode code;
  std::uint32_t count;
};
constexpr CommandKind kCommands[] = {
    {"arcTo", kArcTo, 4},         {"close", kClose, 0}, {"cubicBezTo", kCubicBezTo, 6},
    {"lnTo", kLnTo, 2},           {"moveTo", kMoveTo, 2}, {"quadBezTo", kQuadBezTo, 4},
};
const CommandKind* KindOf(std::int32_t code) {
  return code >= 0 && code < 6 ? &kCommands[code] : nullptr;
}
const CommandKind* KindOf(std::string_view name) {
  for (const auto& k : kCommands)
    if (name == k.name) return &k;
  return nullptr;
}
}  // namespace

std::uint32_t ConcreteDrawCommand::ExactCount() const { return kCommands[code].count; }
const char* ConcreteDrawCommand::ElementName() const { return kCommands[code].name; }

void ConcreteDrawCommand::Append(const pugi::xml_attribute& a) {
  if (count >= texts.size()) return;
  texts[count++] = xml::Text(a);
}

void ConcreteDrawCommand::LoadXml(pugi::xml_node element) {
  if (!element) return;
  if (code == kArcTo) {
    for (const char* name : {"wR", "hR", "stAng", "swAng"}) Append(element.attribute(name));
    return;
  }
  std::uint32_t points = ExactCount() / 2;
  for (pugi::xml_node pt = element.first_child(); pt && points > 0; pt = pt.next_sibling()) {
    if (pt.type() != pugi::node_element || xml::LocalName(pt) != "pt") continue;
    Append(pt.attribute("x"));
    Append(pt.attribute("y"));
    --points;
  }
}

void ConcreteDrawCommand::Build(CGBuildContext& context) {
  for (std::uint32_t i = 0; i < count; ++i) ids[i] = context.AddGuide(u"", texts[i]);
  context.AddCommand(code, ids.data(), static_cast<std::int32_t>(count));
}

bool ConcreteDrawCommand::SetValues(ACGXportContext& context, const std::int32_t* values, std::uint32_t n) {
  if (n != ExactCount() || (n > 0 && !values)) return false;
  for (std::uint32_t i = 0; i < n; ++i) {
    ids[i] = values[i];
    texts[i] = context.GetValueRef(values[i]);
  }
  count = n;
  return true;
}

pugi::xml_node ConcreteDrawCommand::Save(pugi::xml_node parent) const {
  pugi::xml_node e = xml::Append(parent, ElementName());
  if (code == kArcTo) {
    const char* names[] = {"wR", "hR", "stAng", "swAng"};
    for (std::uint32_t i = 0; i < count && i < 4; ++i) xml::SetText(e, names[i], texts[i]);
    return e;
  }
  for (std::uint32_t i = 0; i + 1 < count; i += 2) {
    pugi::xml_node pt = xml::Append(e, "pt");
    xml::SetText(pt, "x", texts[i]);
    xml::SetText(pt, "y", texts[i + 1]);
  }
  return e;
}

void DrawCommand::LoadXml(pugi::xml_node child) {
  if (!child || child.type() != pugi::node_element) return;
  const CommandKind* kind = KindOf(xml::LocalName(child));
  if (!kind) return;
  content = Scope().New<ConcreteDrawCommand>(kind->code);
  content->LoadXml(child);
}

void DrawCommand::Build(CGBuildContext& context) {
  if (content) content->Build(context);
}

void DrawCommand::Create(ACGXportContext& context, std::int32_t code, const std::int32_t* ids, std::uint32_t n) {
  const CommandKind* kind = KindOf(code);
  if (!kind) return;
  content = Scope().New<ConcreteDrawCommand>(kind->code);
  content->SetValues(context, ids, n);
}

void DrawCommand::Save(pugi::xml_node path) const {
  if (content) content->Save(path);
}

// --- paths -------------------------------------------------------------------------------------

namespace {
struct FillName {
  const char* name;
  std::int32_t code;
};
constexpr FillName kFills[] = {{"none", 2}, {"norm", 3}, {"lighten", 4}, {"lightenLess", 5}, {"darken", 6}, {"darkenLess", 7}};
}  // namespace

std::optional<std::int32_t> PathFillCodeOf(std::string_view fillAttribute) {
  for (const auto& f : kFills)
    if (fillAttribute == f.name) return f.code;
  return std::nullopt;
}

const char* PathFillNameOf(std::int32_t code) {
  for (const auto& f : kFills)
    if (code == f.code) return f.name;
  return nullptr;
}

void Path::LoadXml(pugi::xml_node path) {
  if (!path) return;
  w = ReadLong(path.attribute("w"));
  h = ReadLong(path.attribute("h"));
  fill = path.attribute("fill") ? PathFillCodeOf(path.attribute("fill").value()) : std::nullopt;
  stroke = ReadBool(path.attribute("stroke"));
  extrusionOk = ReadBool(path.attribute("extrusionOk"));
  for (pugi::xml_node child = path.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    DrawCommand* command = Scope().New<DrawCommand>();
    command->LoadXml(child);
    commands.push_back(command);
  }
}

void Path::Build(CGBuildContext& context) {
  // Absent stroke and extrusionOk take the standard's default, on.
  context.BeginPath(w ? &*w : nullptr, h ? &*h : nullptr, fill.value_or(3), stroke.value_or(true),
                    extrusionOk.value_or(true));
  for (DrawCommand* command : commands) command->Build(context);
}

void Path::SetDefaults() {
  fill = 3;
  stroke = true;
  extrusionOk = true;
}

pugi::xml_node Path::Save(pugi::xml_node parent) const {
  pugi::xml_node e = xml::Append(parent, "path");
  // A path read with its own coordinate box keeps it; exported paths have none (shape EMU).
  if (w) e.append_attribute("w").set_value(WholeNumber(*w).c_str());
  if (h) e.append_attribute("h").set_value(WholeNumber(*h).c_str());
  if (fill)
    if (const char* name = PathFillNameOf(*fill)) e.append_attribute("fill").set_value(name);
  if (stroke) e.append_attribute("stroke").set_value(*stroke ? "1" : "0");
  if (extrusionOk) e.append_attribute("extrusionOk").set_value(*extrusionOk ? "1" : "0");
  for (const DrawCommand* command : commands) command->Save(e);
  return e;
}

// --- the geometry ------------------------------------------------------------------------------

void CustomGeometry::ApplyAdjustValues(const PresetGeometry& preset) {
  for (Guide* g : adjustValues) g->SetFromAdjustGuide(preset.FindAdjustGuide(g->name));
}

void CustomGeometry::LoadXml(pugi::xml_node custGeom) {
  if (!custGeom) return;
  auto guidesOf = [&](std::string_view list, std::vector<Guide*>& out) {
    for (pugi::xml_node gd = xml::Child(custGeom, list).first_child(); gd; gd = gd.next_sibling()) {
      if (gd.type() != pugi::node_element || xml::LocalName(gd) != "gd") continue;
      Guide* guide = Scope().New<Guide>();
      guide->LoadXml(gd);
      out.push_back(guide);
    }
  };
  guidesOf("avLst", adjustValues);
  guidesOf("gdLst", guides);
  for (pugi::xml_node p = xml::Child(custGeom, "pathLst").first_child(); p; p = p.next_sibling()) {
    if (p.type() != pugi::node_element || xml::LocalName(p) != "path") continue;
    Path* path = Scope().New<Path>();
    path->LoadXml(p);
    paths.push_back(path);
  }
  for (pugi::xml_node c = xml::Child(custGeom, "cxnLst").first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element || xml::LocalName(c) != "cxn") continue;
    ConnSite* site = Scope().New<ConnSite>();
    site->LoadXml(c);
    sites.push_back(site);
  }
  for (pugi::xml_node a = xml::Child(custGeom, "ahLst").first_child(); a; a = a.next_sibling()) {
    if (a.type() != pugi::node_element || (xml::LocalName(a) != "ahXY" && xml::LocalName(a) != "ahPolar")) continue;
    AdjustHandle* handle = Scope().New<AdjustHandle>();
    handle->LoadXml(a);
    handles.push_back(handle);
  }
  if (pugi::xml_node rect = xml::Child(custGeom, "rect"))
    rectTexts = std::array<std::u16string, 4>{xml::Text(rect.attribute("l")), xml::Text(rect.attribute("t")),
                                              xml::Text(rect.attribute("r")), xml::Text(rect.attribute("b"))};
}

bool CustomGeometry::Build(IDrawing* drawing, const RectD& frame, bool* fellBack) {
  bool ok = false;
  {
    CGBuildContext context;
    try {
      for (Guide* g : adjustValues) g->Build(context);
      for (Guide* g : guides) g->Build(context);
      for (Path* p : paths) p->Build(context);
      for (ConnSite* s : sites) s->Build(context);
      for (AdjustHandle* a : handles) a->Build(context);
      ok = context.Finish(drawing, frame);
    } catch (...) {
      ok = false;
    }
  }
  if (fellBack) *fellBack = !ok;
  return ok || BuildFallbackRectangle(drawing, frame);
}

void CustomGeometry::ExportFrom(IDrawing* drawing) {
  CGCurveXporter exporter;
  exporter.Export(drawing, *this);
  for (std::size_t i = 0; i < exporter.GetConnSiteCount(); ++i) sites.push_back(exporter.GetConnSite(i));
  for (std::size_t i = 0; i < exporter.GetGuideCount(); ++i) guides.push_back(exporter.GetGuide(i));
  for (std::size_t i = 0; i < exporter.GetPathCount(); ++i) paths.push_back(exporter.GetPath(i));
  textRect = exporter.TextRect();
}

pugi::xml_node CustomGeometry::Save(pugi::xml_node parent) const {
  pugi::xml_node e = xml::Append(parent, "custGeom");
  // Children in the schema's order. Guides and handles of a geometry that was read are written back
  // with it, since its paths may name them; an exported geometry has none.
  pugi::xml_node avLst = xml::Append(e, "avLst");
  for (const Guide* g : adjustValues) g->Save(avLst);
  if (!guides.empty()) {
    pugi::xml_node gdLst = xml::Append(e, "gdLst");
    for (const Guide* g : guides) g->Save(gdLst);
  }
  if (!handles.empty()) {
    pugi::xml_node ahLst = xml::Append(e, "ahLst");
    for (const AdjustHandle* a : handles) a->Save(ahLst);
  }
  pugi::xml_node cxnLst = xml::Append(e, "cxnLst");
  for (const ConnSite* s : sites) s->Save(cxnLst);
  pugi::xml_node rect = xml::Append(e, "rect");
  static const std::array<std::u16string, 4> kBox = {u"l", u"t", u"r", u"b"};
  const auto& r = rectTexts ? *rectTexts : kBox;
  xml::SetText(rect, "l", r[0]);
  xml::SetText(rect, "t", r[1]);
  xml::SetText(rect, "r", r[2]);
  xml::SetText(rect, "b", r[3]);
  pugi::xml_node pathLst = xml::Append(e, "pathLst");
  for (const Path* p : paths) p->Save(pathLst);
  return e;
}

bool BuildFallbackRectangle(IDrawing* drawing, const RectD& f) {
  vlo::T_com_ptr_0<ICurve> curve;
  if (!drawing || FAILED(curve.QueryFrom(drawing)) || !curve) return false;
  using drawing::geom::SegmentKind;
  drawing::geom::SubPath box;
  box.segments = {{SegmentKind::MoveTo, {{f.x1, f.y1}}}, {SegmentKind::LineTo, {{f.x1, f.y2}}},
                  {SegmentKind::LineTo, {{f.x2, f.y2}}}, {SegmentKind::LineTo, {{f.x2, f.y1}}},
                  {SegmentKind::LineTo, {{f.x1, f.y1}}}, {SegmentKind::Close, {}}};
  drawing::geom::Outline outline;
  outline.paths.push_back(std::move(box));
  // Drawn whether or not the curve takes every point.
  drawing::dml::WriteOutlineToCurve(curve.get(), outline);
  return true;
}

}  // namespace dgxio
