/*
 * Keeps a custom geometry as items and carries it between DrawingML elements, the drawing
 * library's builder and an editor drawing's outline. Reading or exporting fills the item lists;
 * saving or building walks them. Formulas and command coordinates stay texts throughout, and
 * evaluating them is left to the builder. Items are made in a CGScope that owns them, so the lists
 * hold plain pointers that are valid as long as that scope. When building fails, the frame's
 * rectangle is drawn instead.
 */
#include "geometry/CustomGeometry.h"


#include "geometry/AdjustConverters.h"
#include "geometry/CGBuildContext.h"
#include "geometry/CGCurveXporter.h"
#include "geometry/PresetGeometry.h"
#include "platform/base/Utf.h"
#include "platform/com/vlo.h"
#include "platform/drawing/dml/CGBuilderFace.h"

namespace dgxio {

// Without an IO scope from the caller a new one is created, so the items have one to create their
// elements in.
CGScope::CGScope(sbind::impl::IOSCOPE* io) {
  if (io) io_ = vlo::smart_pointer<sbind::impl::IOSCOPE>(io);
  else io_ = vlo::smart_pointer<sbind::impl::IOSCOPE>::adopt(msox::create_ioscope());
}

// The loop is what gives the order: a standard container does not promise in which order its
// destructor destroys the elements.
CGScope::~CGScope() {
  // Later items may point to earlier ones; free them newest first.
  while (!items_.empty()) items_.pop_back();
}

namespace {

std::u16string TextOf(const std::optional<std::u16string>& text) { return text.value_or(std::u16string()); }

// An element copied into a new one of the wanted type (only when it is of that type).
template <typename T>
std::unique_ptr<T> CopyAs(const sbind::Element& e) {
  // The source is tested first because the static_cast below is valid only for a clone of that
  // type. The null result lets AdjustHandle::Save try one type after the other.
  if (!sbind::cast<T>(&e)) return nullptr;
  return std::unique_ptr<T>(static_cast<T*>(e.Clone().release()));
}

}  // namespace

// --- Guide, handle, connection site ------------------------------------------------------------

void Guide::SetFromAdjustGuide(const AdjustGuide& record) {
  // A record without a name leaves the guide, and so the formula it was read with, unchanged.
  if (record.GetName().empty()) return;
  name = record.GetName();
  formula = record.GetFormula();
}

void Guide::LoadXml(const a::C_CT_GeomGuide* gd) {
  if (!gd) return;
  name = TextOf(gd->get_name());
  formula = TextOf(gd->get_fmla());
}

// AddGuide throws when there is no builder or it refuses the guide; the exception passes up to
// CustomGeometry::Build, which then falls back.
void Guide::Build(CGBuildContext& context) { index = context.AddGuide(name, formula); }

// Here index is the id of an exporter's value, while Build stores the builder's index in the same
// field. For a constant, name and formula become the same decimal text.
void Guide::SetFromExportValue(ACGXportContext& context, std::int32_t id) {
  index = id;
  name = context.GetValueRef(id);
  formula = context.GetValueText(id);
}

void Guide::Save(a::C_CT_GeomGuideList& list) const {
  a::C_CT_GeomGuide& gd = list.append_gd(Scope().Io().Create<a::C_CT_GeomGuide>());
  gd.set_name(name);
  gd.set_fmla(formula);
}

// Keeps a clone of the whole element, so a handle is written back without being parsed. The old
// copy goes first: null or an element of another kind leaves the handle empty, and Save then
// writes nothing.
void AdjustHandle::LoadXml(const sbind::Element* handle) {
  copy_.reset();
  if (handle && (sbind::cast<a::C_CT_XYAdjustHandle>(handle) || sbind::cast<a::C_CT_PolarAdjustHandle>(handle)))
    copy_ = handle->Clone();
}

void AdjustHandle::Save(a::C_CT_AdjustHandleList& list) const {
  if (!copy_) return;
  // Cloned again because the list takes ownership; copy_ stays, so the geometry can be saved
  // repeatedly.
  if (auto xy = CopyAs<a::C_CT_XYAdjustHandle>(*copy_)) list.append_ahXY(std::move(xy));
  else if (auto polar = CopyAs<a::C_CT_PolarAdjustHandle>(*copy_)) list.append_ahPolar(std::move(polar));
}

void ConnSite::LoadXml(const a::C_CT_ConnectionSite* cxn) {
  if (!cxn) return;
  angle = TextOf(cxn->get_ang());
  if (const a::C_CT_AdjPoint2D* pos = cxn->get_pos()) {
    x = TextOf(pos->get_x());
    y = TextOf(pos->get_y());
  }
}

// Takes the texts at once, not just the ids: the values belong to the exporter, which is local to
// ExportFrom, so the ids cannot be looked up later, while Save needs the texts.
void ConnSite::Set(ACGXportContext& context, std::int32_t ang, std::int32_t px, std::int32_t py) {
  angleId = ang, xId = px, yId = py;
  angle = context.GetValueRef(ang);
  x = context.GetValueRef(px);
  y = context.GetValueRef(py);
}

void ConnSite::Save(a::C_CT_ConnectionSiteList& list) const {
  a::C_CT_ConnectionSite& cxn = list.append_cxn(Scope().Io().Create<a::C_CT_ConnectionSite>());
  cxn.set_ang(angle);
  a::C_CT_AdjPoint2D& pos = cxn.ensure_pos();
  pos.set_x(x);
  pos.set_y(y);
}

// --- draw commands -----------------------------------------------------------------------------

namespace {
// Indexed by the value of DrawCode, so table and enum must keep the same order. A point counts as
// two values: a cubic curve with three points has 6, a close 0.
constexpr std::uint32_t kCounts[] = {4, 0, 6, 2, 2, 4};  // by draw code
// Tested before an integer is cast to DrawCode, since ExactCount indexes kCounts without a check
// of its own.
bool IsDrawCode(std::int32_t code) { return code >= 0 && code < 6; }

// The draw code of a path's command kind (the binding's position in the choice of commands).
std::optional<DrawCode> CodeOfKind(int kind) {
  switch (kind) {
    case a::C_CT_Path2D::kchoice0_close: return kClose;
    case a::C_CT_Path2D::kchoice0_moveTo: return kMoveTo;
    case a::C_CT_Path2D::kchoice0_lnTo: return kLnTo;
    case a::C_CT_Path2D::kchoice0_arcTo: return kArcTo;
    case a::C_CT_Path2D::kchoice0_quadBezTo: return kQuadBezTo;
    case a::C_CT_Path2D::kchoice0_cubicBezTo: return kCubicBezTo;
    // For any other kind DrawCommand::LoadXml leaves the command without content, and Build and
    // Save skip it.
    default: return std::nullopt;
  }
}
}  // namespace

std::uint32_t ConcreteDrawCommand::ExactCount() const { return kCounts[code]; }

// An absent text still takes a place, so later ones keep theirs: an arc without hR is stored as
// wR, empty, stAng, swAng with count 4. Texts beyond the array are dropped.
void ConcreteDrawCommand::Append(const std::optional<std::u16string>& text) {
  if (count >= texts.size()) return;
  texts[count++] = TextOf(text);
}

void ConcreteDrawCommand::AppendPoint(const a::C_CT_AdjPoint2D* pt) {
  Append(pt ? pt->get_x() : std::nullopt);
  Append(pt ? pt->get_y() : std::nullopt);
}

// Adds to the texts already there and does not reset count, so it expects a new command, as
// DrawCommand::LoadXml makes. An element that does not match the code adds nothing.
void ConcreteDrawCommand::LoadXml(const sbind::Element* element) {
  if (!element) return;
  switch (code) {
    case kArcTo:
      if (auto* arc = sbind::cast<a::C_CT_Path2DArcTo>(element)) {
        Append(arc->get_wR());
        Append(arc->get_hR());
        Append(arc->get_stAng());
        Append(arc->get_swAng());
      }
      break;
    case kMoveTo:
      if (auto* move = sbind::cast<a::C_CT_Path2DMoveTo>(element)) AppendPoint(move->get_pt());
      break;
    case kLnTo:
      if (auto* line = sbind::cast<a::C_CT_Path2DLineTo>(element)) AppendPoint(line->get_pt());
      break;
    case kQuadBezTo:
      if (auto* quad = sbind::cast<a::C_CT_Path2DQuadBezierTo>(element))
        for (std::size_t i = 0; i < quad->count_pt() && i < 2; ++i) AppendPoint(quad->item_pt(i));
      break;
    case kCubicBezTo:
      if (auto* cubic = sbind::cast<a::C_CT_Path2DCubicBezierTo>(element))
        for (std::size_t i = 0; i < cubic->count_pt() && i < 3; ++i) AppendPoint(cubic->item_pt(i));
      break;
    case kClose:
      break;
  }
}

// Each text, number or name alike, becomes an unnamed guide, and the command refers to it by the
// builder's index. The guides must therefore exist before AddCommand is called.
void ConcreteDrawCommand::Build(CGBuildContext& context) {
  for (std::uint32_t i = 0; i < count; ++i) ids[i] = context.AddGuide(u"", texts[i]);
  context.AddCommand(code, ids.data(), static_cast<std::int32_t>(count));
}

bool ConcreteDrawCommand::SetValues(ACGXportContext& context, const std::int32_t* values, std::uint32_t n) {
  // Refused before anything changes. For a close n is 0, and the array is not read.
  if (n != ExactCount() || (n > 0 && !values)) return false;
  for (std::uint32_t i = 0; i < n; ++i) {
    // These are the exporter's ids; a later Build would overwrite them with the builder's indexes,
    // working from the texts.
    ids[i] = values[i];
    texts[i] = context.GetValueRef(values[i]);
  }
  count = n;
  return true;
}

void ConcreteDrawCommand::Save(a::C_CT_Path2D& path) const {
  sbind::impl::IOSCOPE& io = Scope().Io();
  auto points = [&](auto& command) {
    // Two texts make a point: count 6 gives i = 0, 2 and 4, so three points. Testing i + 1 also
    // avoids the unsigned wrap of count - 1 when count is 0.
    for (std::uint32_t i = 0; i + 1 < count; i += 2) {
      a::C_CT_AdjPoint2D& pt = command.append_pt(io.Create<a::C_CT_AdjPoint2D>());
      pt.set_x(texts[i]);
      pt.set_y(texts[i + 1]);
    }
  };
  auto point = [&](auto& command) {
    // The command element is already appended here, so it keeps its place in the path even without
    // a point.
    if (count < 2) return;
    a::C_CT_AdjPoint2D& pt = command.ensure_pt();
    pt.set_x(texts[0]);
    pt.set_y(texts[1]);
  };
  switch (code) {
    case kArcTo: {
      a::C_CT_Path2DArcTo& arc = path.append_arcTo(io.Create<a::C_CT_Path2DArcTo>());
      if (count == 4) {
        arc.set_wR(texts[0]);
        arc.set_hR(texts[1]);
        arc.set_stAng(texts[2]);
        arc.set_swAng(texts[3]);
      }
      break;
    }
    case kClose: path.append_close(io.Create<a::C_CT_Path2DClose>()); break;
    case kCubicBezTo: points(path.append_cubicBezTo(io.Create<a::C_CT_Path2DCubicBezierTo>())); break;
    case kLnTo: point(path.append_lnTo(io.Create<a::C_CT_Path2DLineTo>())); break;
    case kMoveTo: point(path.append_moveTo(io.Create<a::C_CT_Path2DMoveTo>())); break;
    case kQuadBezTo: points(path.append_quadBezTo(io.Create<a::C_CT_Path2DQuadBezierTo>())); break;
  }
}

void DrawCommand::LoadXml(const a::C_CT_Path2D& path, std::size_t i) {
  std::optional<DrawCode> code = CodeOfKind(path.kind_choice0(i));
  if (!code) return;
  content = Scope().New<ConcreteDrawCommand>(*code);
  content->LoadXml(path.item_choice0(i));
}

void DrawCommand::Build(CGBuildContext& context) {
  if (content) content->Build(context);
}

void DrawCommand::Create(ACGXportContext& context, std::int32_t code, const std::int32_t* ids, std::uint32_t n) {
  if (!IsDrawCode(code)) return;
  content = Scope().New<ConcreteDrawCommand>(static_cast<DrawCode>(code));
  content->SetValues(context, ids, n);
}

void DrawCommand::Save(a::C_CT_Path2D& path) const {
  if (content) content->Save(path);
}

// --- paths -------------------------------------------------------------------------------------

// The binding numbers the fill values 1 (none) to 6 (darkenLess); the builder's codes are one more.
std::optional<std::int32_t> PathFillCodeOf(std::int32_t fillValue) {
  // 1 becomes 2 and 6 becomes 7; 0 or 7 gives no code, and the path is then treated as having no
  // fill.
  if (fillValue < 1 || fillValue > 6) return std::nullopt;
  return fillValue + 1;
}

std::optional<std::int32_t> PathFillValueOf(std::int32_t code) {
  if (code < 2 || code > 7) return std::nullopt;
  return code - 1;
}

// Absent attributes stay unset instead of taking a default, so Save does not add what the source
// lacked. Commands are appended to those already present.
void Path::LoadXml(const a::C_CT_Path2D* path) {
  if (!path) return;
  if (auto v = path->get_w()) w = static_cast<double>(*v);
  else w.reset();
  if (auto v = path->get_h()) h = static_cast<double>(*v);
  else h.reset();
  fill.reset();
  if (auto v = path->get_fill()) fill = PathFillCodeOf(*v);
  stroke.reset();
  if (auto v = path->get_stroke()) stroke = *v != 0;
  extrusionOk.reset();
  if (auto v = path->get_extrusionOk()) extrusionOk = *v != 0;
  for (std::size_t i = 0; i < path->count_choice0(); ++i) {
    DrawCommand* command = Scope().New<DrawCommand>();
    command->LoadXml(*path, i);
    commands.push_back(command);
  }
}

// An absent box is passed as null, and an absent fill as 3, the code for the binding's value 2,
// which is the standard's default. BeginPath must come first, since AddCommand does not say which
// path it belongs to.
void Path::Build(CGBuildContext& context) {
  // Absent stroke and extrusionOk take the standard's default, on.
  context.BeginPath(w ? &*w : nullptr, h ? &*h : nullptr, fill.value_or(3), stroke.value_or(true),
                    extrusionOk.value_or(true));
  for (DrawCommand* command : commands) command->Build(context);
}

// Set explicitly, so that Save writes all three for an exported path; fill code 3 is written as
// value 2.
void Path::SetDefaults() {
  fill = 3;
  stroke = true;
  extrusionOk = true;
}

void Path::Save(a::C_CT_Path2DList& list) const {
  a::C_CT_Path2D& e = list.append_path(Scope().Io().Create<a::C_CT_Path2D>());
  // A path read with its own coordinate box keeps it; exported paths have none (shape EMU).
  if (w) e.set_w(static_cast<std::int64_t>(*w));
  // The cast drops any fraction and needs a value within 64 bits. CGCurveXporter also sets a box
  // when both extents are positive, rounded and below 9.0e18, which fits.
  if (h) e.set_h(static_cast<std::int64_t>(*h));
  if (fill)
    if (auto value = PathFillValueOf(*fill)) e.set_fill(*value);
  if (stroke) e.set_stroke(*stroke);
  if (extrusionOk) e.set_extrusionOk(*extrusionOk);
  for (const DrawCommand* command : commands) command->Save(e);
}

// --- the geometry ------------------------------------------------------------------------------

void CustomGeometry::ApplyAdjustValues(const PresetGeometry& preset) {
  // Has to run before Build, which hands the formulas to the builder.
  for (Guide* g : adjustValues) g->SetFromAdjustGuide(preset.FindAdjustGuide(g->name));
}

namespace {
// One new item of the scope per element of a list, read and appended, in document order.
template <typename Item, typename At>
void ReadEach(CGScope& scope, std::size_t count, At at, std::vector<Item*>& out) {
  for (std::size_t i = 0; i < count; ++i) {
    Item* item = scope.New<Item>();
    item->LoadXml(at(i));
    out.push_back(item);
  }
}

// The children of `list` of the same kind as `first` (its first such child), in document order and
// in one walk: the binding's item(i) walks from the first child each time, and some producers write
// guide lists of thousands of entries.
template <typename Element>
std::vector<const Element*> SameKindAs(const sbind::Element& list, const Element* first) {
  std::vector<const Element*> out;
  if (!first) return out;
  // The slot comparison passes over other children and is also what the static_cast relies on. For
  // 4000 entries this visits each node once, where calling item(i) for each would take about 8
  // million steps.
  for (std::size_t i = 0; i < list.node_count(); ++i)
    if (const sbind::Element* e = list.node(i); e && e->slot() == first->slot()) out.push_back(static_cast<const Element*>(e));
  return out;
}

template <typename Item, typename Element>
void ReadAll(CGScope& scope, const std::vector<const Element*>& elements, std::vector<Item*>& out) {
  ReadEach(scope, elements.size(), [&](std::size_t i) { return elements[i]; }, out);
}
}  // namespace

// Adds to the lists, so it expects an empty geometry. An absent or empty list adds nothing: its
// first entry is then null, and SameKindAs returns no elements.
void CustomGeometry::LoadXml(const a::C_CT_CustomGeometry2D* custGeom) {
  if (!custGeom) return;
  if (const auto* l = custGeom->get_avLst()) ReadAll(Scope(), SameKindAs(*l, l->item_gd(0)), adjustValues);
  if (const auto* l = custGeom->get_gdLst()) ReadAll(Scope(), SameKindAs(*l, l->item_gd(0)), guides);
  if (const auto* l = custGeom->get_pathLst()) ReadAll(Scope(), SameKindAs(*l, l->item_path(0)), paths);
  if (const auto* l = custGeom->get_cxnLst()) ReadAll(Scope(), SameKindAs(*l, l->item_cxn(0)), sites);
  // Handles come in two kinds, so they are read through the choice; SameKindAs would keep just the
  // kind of the first.
  if (const auto* l = custGeom->get_ahLst())
    ReadEach(Scope(), l->count_choice0(), [l](std::size_t i) { return l->item_choice0(i); }, handles);
  if (const a::C_CT_GeomRect* rect = custGeom->get_rect())
    rectTexts = std::array<std::optional<std::u16string>, 4>{rect->get_l(), rect->get_t(), rect->get_r(), rect->get_b()};
}

// Returns whether the geometry or its fallback was drawn, while fellBack tells whether the builder
// failed. A failed builder with a usable curve gives true for both.
bool CustomGeometry::Build(IDrawing* drawing, const RectD& frame, bool* fellBack) {
  bool ok = false;
  {
    // The inner block ends the context, and with it its hold on the builder, before the fallback
    // writes to the drawing.
    CGBuildContext context;
    try {
      // Adjust values go first because guide formulas may name them, then guides because paths and
      // sites may name those. Without a builder the first guide throws; with no guides or commands
      // to add, Finish returns false instead.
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

// The items are made in this geometry's scope, so the pointers outlive the exporter. If the export
// stops early, the items made up to then are still taken over.
void CustomGeometry::ExportFrom(IDrawing* drawing) {
  CGCurveXporter exporter;
  exporter.Export(drawing, *this);
  for (std::size_t i = 0; i < exporter.GetConnSiteCount(); ++i) sites.push_back(exporter.GetConnSite(i));
  for (std::size_t i = 0; i < exporter.GetGuideCount(); ++i) guides.push_back(exporter.GetGuide(i));
  for (std::size_t i = 0; i < exporter.GetPathCount(); ++i) paths.push_back(exporter.GetPath(i));
  textRect = exporter.TextRect();
}

// The lists for adjust values, sites and paths, and the rectangle, are written even when empty;
// those for guides and handles appear only with entries.
std::unique_ptr<a::C_CT_CustomGeometry2D> CustomGeometry::Save() const {
  auto e = Scope().Io().Create<a::C_CT_CustomGeometry2D>();
  // The binding writes the children in the schema's order. Guides and handles of a geometry that was
  // read are written back with it, since its paths may name them; an exported geometry has none.
  a::C_CT_GeomGuideList& avLst = e->ensure_avLst();
  for (const Guide* g : adjustValues) g->Save(avLst);
  if (!guides.empty()) {
    a::C_CT_GeomGuideList& gdLst = e->ensure_gdLst();
    for (const Guide* g : guides) g->Save(gdLst);
  }
  if (!handles.empty()) {
    a::C_CT_AdjustHandleList& ahLst = e->ensure_ahLst();
    for (const AdjustHandle* h : handles) h->Save(ahLst);
  }
  a::C_CT_ConnectionSiteList& cxnLst = e->ensure_cxnLst();
  for (const ConnSite* s : sites) s->Save(cxnLst);
  a::C_CT_GeomRect& rect = e->ensure_rect();
  // A rectangle that was read goes back edge by edge, and an edge it lacked stays absent.
  if (rectTexts) {
    const auto& r = *rectTexts;
    if (r[0]) rect.set_l(*r[0]);
    if (r[1]) rect.set_t(*r[1]);
    if (r[2]) rect.set_r(*r[2]);
    if (r[3]) rect.set_b(*r[3]);
  } else {
    // These are the standard's built-in names for the shape's edges, so the text area is the whole
    // shape.
    rect.set_l(u"l");
    rect.set_t(u"t");
    rect.set_r(u"r");
    rect.set_b(u"b");
  }
  a::C_CT_Path2DList& pathLst = e->ensure_pathLst();
  for (const Path* p : paths) p->Save(pathLst);
  return e;
}

// Also gives the element its qualified name, which Save does not set.
std::unique_ptr<a::C_CT_CustomGeometry2D> CustomGeometry::CreateElement() const {
  auto e = Save();
  e->SetQName(sbind::ns::dml, "custGeom");
  return e;
}

bool BuildFallbackRectangle(IDrawing* drawing, const RectD& f) {
  vlo::T_com_ptr_0<ICurve> curve;
  // Without a drawing or its curve there is nothing to write to, and CustomGeometry::Build returns
  // false as well.
  if (!drawing || FAILED(curve.QueryFrom(drawing)) || !curve) return false;
  using drawing::geom::SegmentKind;
  drawing::geom::SubPath box;
  // For a frame of 0, 0, 10, 5 the outline runs (0,0), (0,5), (10,5), (10,0) and back to (0,0)
  // before it closes.
  box.segments = {{SegmentKind::MoveTo, {{f.x1, f.y1}}}, {SegmentKind::LineTo, {{f.x1, f.y2}}},
                  {SegmentKind::LineTo, {{f.x2, f.y2}}}, {SegmentKind::LineTo, {{f.x2, f.y1}}},
                  {SegmentKind::LineTo, {{f.x1, f.y1}}}, {SegmentKind::Close, {}}};
  drawing::geom::Outline outline;
  outline.paths.push_back(std::move(box));
  // Drawn whether or not the curve takes every point.
  const drawing::geom::RectF frame{f.x1, f.y1, f.x2, f.y2};
  drawing::dml::WriteOutlineToCurve(curve.get(), outline, &frame);
  return true;
}

}  // namespace dgxio
