/*
 * Turns table-style XML into objects that later answer a table's questions about fills, border
 * lines and text colour. Loading runs downwards: the list creates a style for each entry, the
 * style passes child elements to its parts, and a part creates a cell or text style only where the
 * XML has one. Queries take the same path, and a level with nothing loaded leaves the attribute
 * set alone, returns null or hands back the incoming colour. The root passed to the constructors
 * supplies the scope whose factory makes fills and outlines, and the manager used to read colours.
 * Load must therefore run before any query.
 */
#include "pptx/table/TableStyle.h"

#include "drawingml/Theme.h"
#include "drawingml/colour/XmlColor.h"
#include "drawingml/fill/ShapeFill.h"
#include "platform/xml/generated/msox_dml.h"
#include "pptx/Presentation.h"
#include "pptx/Task.h"

namespace msoxie::table {

namespace mdml = msox::ooxml::dml::_2006::main;

namespace {

/// The colour manager of a root's drawing-model scope.
vlo::smart_pointer<dgxio::color::Manager> ManagerOf(PartRoot* root) {
  // Stays null when there is no root or no scope; callers pass it on unchecked.
  vlo::smart_pointer<dgxio::color::Manager> m;
  if (dgxio::CScope* scope = root ? root->GetScope() : nullptr) scope->GetColorManager(m);
  return m;
}

/// ST_OnOffStyleType (the binding's tokens count from 1: on, off, def): "on" true, "off" false,
/// "def" (or absent) unset.
std::optional<bool> OnOffStyle(std::optional<int> token) {
  if (!token) return std::nullopt;
  if (*token == 1) return true;
  if (*token == 2) return false;
  // Token 3 and absence both mean "not stated", which has to stay distinct from an explicit off,
  // hence the optional rather than a plain bool.
  return std::nullopt;
}

}  // namespace

// ---- borders ----

dgxio::ThemeableOutline* TableCellBorderStyle::Slot(int index) {
  // Creates the outline on the first request and returns the same one afterwards. Null means an
  // index outside 0 to 7 or no scope, and both loaders then skip that side.
  if (index < 0 || index >= static_cast<int>(lines.size())) return nullptr;
  if (!lines[index]) {
    dgxio::CScope* scope = root ? root->GetScope() : nullptr;
    if (!scope) return nullptr;
    lines[index] = scope->GetFactory()->CreateThemeableOutline(scope);
  }
  return lines[index];
}

// Unlike Slot, this never creates a line, so null tells the caller that the source said nothing
// about that side.
dgxio::ThemeableOutline* TableCellBorderStyle::GetLine(int index) const {
  if (index < 0 || index >= static_cast<int>(lines.size())) return nullptr;
  return lines[index];
}

void TableCellBorderStyle::LoadCellProperties(const mdml::C_CT_TableCellProperties* tcPr) {
  if (!tcPr) return;
  // The array position is the slot number, so the order here must match the slots: lnTlToBr at
  // index 4 fills slot 4. Slots 6 and 7 are not touched.
  const sbind::Element* sides[6] = {tcPr->get_lnL(), tcPr->get_lnR(), tcPr->get_lnT(),
                                    tcPr->get_lnB(), tcPr->get_lnTlToBr(), tcPr->get_lnBlToTr()};
  for (int i = 0; i < 6; ++i)
    if (sides[i])
      if (dgxio::ThemeableOutline* line = Slot(i)) line->LoadLn(sides[i]);
}

void TableCellBorderStyle::LoadBorderStyle(const mdml::C_CT_TableCellBorderStyle* tcBdr) {
  if (!tcBdr) return;
  // The slot is written beside each element because the list is not in slot order: insideH is
  // fifth here but goes to slot 6, tl2br seventh but to slot 4.
  const std::pair<const sbind::Element*, int> sides[8] = {
      {tcBdr->get_left(), 0},    {tcBdr->get_right(), 1},   {tcBdr->get_top(), 2},  {tcBdr->get_bottom(), 3},
      {tcBdr->get_insideH(), 6}, {tcBdr->get_insideV(), 7}, {tcBdr->get_tl2br(), 4}, {tcBdr->get_tr2bl(), 5}};
  for (const auto& [element, slot] : sides)
    if (element)
      if (dgxio::ThemeableOutline* line = Slot(slot)) line->Load(element);
}

// ---- cell styles ----

TableCellStyle::TableCellStyle(PartRoot* r) : PItem(r) {
  // Without a scope the fill stays null, so each later use tests it.
  if (dgxio::CScope* scope = r ? r->GetScope() : nullptr) fill = scope->GetFactory()->CreateShapeFill(scope);
}

void TableCellStyle::LoadBackground(const mdml::C_CT_TableBackgroundStyle* tblBg) {
  if (!tblBg) return;
  // A direct fill wins: the reference is read only when the element has no fill of its own.
  if (const mdml::C_CT_FillProperties* f = tblBg->get_fill()) {
    if (fill) fill->ReadFillChoice(f);
  } else if (const mdml::C_CT_StyleMatrixReference* ref = tblBg->get_fillRef()) {
    dgxio::StyleRef r;
    r.Load(ManagerOf(root), ref);
    fillRefIndex = r.idx;
    fillRefColor = r.color;
  }
}

void TableCellStyle::Load(const mdml::C_CT_TableStyleCellStyle* tcStyle) {
  if (!tcStyle) return;
  if (const mdml::C_CT_FillProperties* f = tcStyle->get_fill()) {
    if (fill) fill->ReadFillChoice(f);
  } else if (const mdml::C_CT_StyleMatrixReference* ref = tcStyle->get_fillRef()) {
    dgxio::StyleRef r;
    r.Load(ManagerOf(root), ref);
    fillRefIndex = r.idx;
    fillRefColor = r.color;
  }
  if (const mdml::C_CT_TableCellBorderStyle* tcBdr = tcStyle->get_tcBdr()) {
    borders = new TableCellBorderStyle(root);
    borders->LoadBorderStyle(tcBdr);
  }
}

// The theme fill goes in first so that an own fill, applied after it, has the last word.
void TableCellStyle::ApplyTo(dgxio::ThemeProvider* context, dgxio::AttrSet& set) {
  // Tests whether a reference was read, not its value: index 0 still reaches GetFillStyle.
  if (fillRefIndex && context)
    if (dgxio::Theme* theme = context->GetTheme())
      if (dgxio::ShapeFill* style = theme->GetFillStyle(*fillRefIndex)) style->ApplyTo(context, set, fillRefColor);
  // The holder exists from construction even if no fill was read, so its inner fill is tested too.
  if (fill && fill->fill) fill->ApplyTo(context, set, dgxio::color::Value());
}

dgxio::ThemeableOutline* TableCellStyle::GetBorderLine(int index) const {
  return borders ? borders->GetLine(index) : nullptr;
}

// ---- text styles ----

void TableTextStyle::Load(const mdml::C_CT_TableStyleTextStyle* tcTxStyle) {
  if (!tcTxStyle) return;
  bold = OnOffStyle(tcTxStyle->get_b());
  italic = OnOffStyle(tcTxStyle->get_i());
  if (const mdml::C_CT_FontReference* ref = tcTxStyle->get_fontRef()) fontRef.Load(ManagerOf(root), ref);
  // Read into a local first, so that an element without a colour leaves the member as it was.
  dgxio::color::Value own;
  dgxio::XML_color(ManagerOf(root)).LoadChoice(own, tcTxStyle);
  if (own) color = own;
}

// For example, incoming black with a red font reference gives red; with an own blue as well it
// gives blue. With neither set, black comes back.
dgxio::color::Value TableTextStyle::GetTextColor(dgxio::ThemeProvider*, dgxio::color::Value incoming) const {
  dgxio::color::Value result = std::move(incoming);
  if (fontRef.color) result = fontRef.color;
  if (color) result = color;
  return result;
}

// ---- parts ----

void TablePartStyle::Load(const mdml::C_CT_TablePartStyle* element) {
  if (!element) return;
  if (const mdml::C_CT_TableStyleCellStyle* tc = element->get_tcStyle()) {
    cellStyle = new TableCellStyle(root);
    cellStyle->Load(tc);
  }
  if (const mdml::C_CT_TableStyleTextStyle* tx = element->get_tcTxStyle()) {
    textStyle = new TableTextStyle(root);
    textStyle->Load(tx);
  }
}

void TablePartStyle::ApplyCellProperties(dgxio::ThemeProvider* context, dgxio::AttrSet& set) {
  if (cellStyle) cellStyle->ApplyTo(context, set);
}

dgxio::color::Value TablePartStyle::GetTextColor(dgxio::ThemeProvider* context, dgxio::color::Value incoming) const {
  if (!textStyle) return incoming;
  return textStyle->GetTextColor(context, std::move(incoming));
}

dgxio::ThemeableOutline* TablePartStyle::GetBorderLine(int index) const {
  return cellStyle ? cellStyle->GetBorderLine(index) : nullptr;
}

// ---- styles ----

TableStyle::TableStyle(PartRoot* r)
    : PItem(r),
      band1H(new TablePartStyle(r)),
      band1V(new TablePartStyle(r)),
      band2H(new TablePartStyle(r)),
      band2V(new TablePartStyle(r)),
      firstCol(new TablePartStyle(r)),
      firstRow(new TablePartStyle(r)),
      lastCol(new TablePartStyle(r)),
      lastRow(new TablePartStyle(r)),
      neCell(new TablePartStyle(r)),
      nwCell(new TablePartStyle(r)),
      seCell(new TablePartStyle(r)),
      swCell(new TablePartStyle(r)),
      wholeTbl(new TablePartStyle(r)),
      background(new TableCellStyle(r)) {}

void TableStyle::Load(const mdml::C_CT_TableStyle* e) {
  if (!e) return;
  // An absent part element arrives as null and its Load returns at once. The part object still
  // exists, only with null cell and text styles, so callers can use the pointer directly.
  band1H->Load(e->get_band1H());
  band1V->Load(e->get_band1V());
  band2H->Load(e->get_band2H());
  band2V->Load(e->get_band2V());
  firstCol->Load(e->get_firstCol());
  firstRow->Load(e->get_firstRow());
  lastCol->Load(e->get_lastCol());
  lastRow->Load(e->get_lastRow());
  neCell->Load(e->get_neCell());
  nwCell->Load(e->get_nwCell());
  seCell->Load(e->get_seCell());
  swCell->Load(e->get_swCell());
  wholeTbl->Load(e->get_wholeTbl());
  background->LoadBackground(e->get_tblBg());
}

// ---- the list ----

TableStyleList::TableStyleList(Presentation* p, opc::Part* part) : PartRoot(p, p->GetTask(), part) {}
// Defined here because the unique_ptr member needs the complete element type, which the header
// only declares.
TableStyleList::~TableStyleList() = default;

void TableStyleList::Load() {
  if (loaded || !GetPart()) return;
  // Set before parsing, so a repeated call does not read the part again.
  loaded = true;
  element_ = GetIoScope()->Create<mdml::C_CT_TableStyleList>();
  LoadXml(element_.get());
  for (std::size_t i = 0; i < element_->count_tblStyle(); ++i) {
    const mdml::C_CT_TableStyle* e = element_->item_tblStyle(i);
    if (!e) continue;
    auto* style = new TableStyle(this);
    style->Load(e);
    styles_[e->get_styleId().value_or(std::u16string())] = style;
  }
}

TableStyle* TableStyleList::Find(std::u16string_view styleId) const {
  // The map's transparent comparison lets the view be looked up without building a string. Ids
  // must match exactly, including case.
  auto it = styles_.find(styleId);
  return it == styles_.end() ? nullptr : it->second;
}

}  // namespace msoxie::table
