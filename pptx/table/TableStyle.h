#pragma once
// Table styles: the presentation's table-style part (a:tblStyleLst), read once per import, and
// styles written inline in a table's a:tblPr. They give the cells of an imported table their
// fills, text colour, bold and italic and their border lines; which part of a style a cell gets is
// the table's business (pptx/table/Table.h). Styles are only read: a save writes the fixed,
// empty style list of the resources.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "drawingml/ShapeStyle.h"
#include "drawingml/colour/Color.h"
#include "pptx/Item.h"

namespace dgxio {
class ShapeFill;
class ThemeableOutline;
class ThemeProvider;
}  // namespace dgxio
namespace msox::ooxml::dml::_2006::main {
class C_CT_TableBackgroundStyle;
class C_CT_TableCellBorderStyle;
class C_CT_TableCellProperties;
class C_CT_TablePartStyle;
class C_CT_TableStyle;
class C_CT_TableStyleCellStyle;
class C_CT_TableStyleList;
class C_CT_TableStyleTextStyle;
}  // namespace msox::ooxml::dml::_2006::main

namespace msoxie {

class Presentation;

namespace table {

/// The eight border lines of a cell or a style part, by slot: 0 left, 1 right, 2 top, 3 bottom,
/// 4 diagonal top left to bottom right, 5 diagonal bottom left to top right, 6 inside horizontal,
/// 7 inside vertical. A slot's line is made on first use.
class TableCellBorderStyle : public PItem {
public:
  static constexpr int kLeft = 0, kRight = 1, kTop = 2, kBottom = 3;
  explicit TableCellBorderStyle(PartRoot* root) : PItem(root) {}
  /// a:lnL, a:lnR, a:lnT, a:lnB, a:lnTlToBr, a:lnBlToTr of a cell (slots 0 to 5); nothing for null.
  virtual void LoadCellProperties(const msox::ooxml::dml::_2006::main::C_CT_TableCellProperties* tcPr);
  /// a:left ... a:tr2bl of a style's a:tcBdr, each a line or a line reference; nothing for null.
  virtual void LoadBorderStyle(const msox::ooxml::dml::_2006::main::C_CT_TableCellBorderStyle* tcBdr);
  /// The line of a slot, or null.
  dgxio::ThemeableOutline* GetLine(int index) const;

private:
  dgxio::ThemeableOutline* Slot(int index);
  std::array<dgxio::ThemeableOutline*, 8> lines{};
};

/// A style part's cell style (a:tcStyle), or a style's table background (a:tblBg): a fill or a fill
/// reference into the theme's fill styles, and borders.
class TableCellStyle : public PItem {
public:
  explicit TableCellStyle(PartRoot* root);
  /// a:tblBg: its fill or fill reference (its effects are dropped); nothing for null.
  virtual void LoadBackground(const msox::ooxml::dml::_2006::main::C_CT_TableBackgroundStyle* tblBg);
  /// a:tcStyle: its fill or fill reference, and a:tcBdr; nothing for null.
  virtual void Load(const msox::ooxml::dml::_2006::main::C_CT_TableStyleCellStyle* tcStyle);
  /// The referenced theme fill (with the reference's colour) and then the own fill into the set.
  /// A reference into a theme without fill styles applies nothing.
  virtual void ApplyTo(dgxio::ThemeProvider* context, dgxio::AttrSet& set);
  dgxio::ThemeableOutline* GetBorderLine(int index) const;

  dgxio::ShapeFill* fill = nullptr;
  std::optional<std::uint32_t> fillRefIndex;
  dgxio::color::Value fillRefColor;
  TableCellBorderStyle* borders = nullptr;
};

/// A style part's text style (a:tcTxStyle): bold, italic and the text colour. Its fonts are not
/// applied.
class TableTextStyle : public PItem {
public:
  explicit TableTextStyle(PartRoot* root) : PItem(root) {}
  virtual void Load(const msox::ooxml::dml::_2006::main::C_CT_TableStyleTextStyle* tcTxStyle);
  /// The incoming colour, replaced by the font reference's colour, replaced by the own colour.
  dgxio::color::Value GetTextColor(dgxio::ThemeProvider* context, dgxio::color::Value incoming) const;

  dgxio::StyleRef fontRef;
  dgxio::color::Value color;
  std::optional<bool> bold;
  std::optional<bool> italic;
};

/// One of the fourteen parts of a table style.
class TablePartStyle : public PItem {
public:
  explicit TablePartStyle(PartRoot* root) : PItem(root) {}
  virtual void Load(const msox::ooxml::dml::_2006::main::C_CT_TablePartStyle* element);
  /// The cell style's fills into the set; nothing without one.
  virtual void ApplyCellProperties(dgxio::ThemeProvider* context, dgxio::AttrSet& set);
  virtual dgxio::color::Value GetTextColor(dgxio::ThemeProvider* context, dgxio::color::Value incoming) const;
  /// The cell style's border line of that slot, or null.
  virtual dgxio::ThemeableOutline* GetBorderLine(int index) const;

  TableTextStyle* textStyle = nullptr;
  TableCellStyle* cellStyle = nullptr;
};

/// A table style (a:tblStyle of the list, or an inline a:tableStyle).
class TableStyle : public PItem {
public:
  explicit TableStyle(PartRoot* root);
  virtual void Load(const msox::ooxml::dml::_2006::main::C_CT_TableStyle* element);

  TablePartStyle* band1H;
  TablePartStyle* band1V;
  TablePartStyle* band2H;
  TablePartStyle* band2V;
  TablePartStyle* firstCol;
  TablePartStyle* firstRow;
  TablePartStyle* lastCol;
  TablePartStyle* lastRow;
  TablePartStyle* neCell;
  TablePartStyle* nwCell;
  TablePartStyle* seCell;
  TablePartStyle* swCell;
  TablePartStyle* wholeTbl;
  /// Read, never applied.
  TableCellStyle* background;
};

/// The table styles of the presentation, by style id; the empty list without a part.
class TableStyleList : public PartRoot {
public:
  TableStyleList(Presentation* presentation, opc::Part* part);
  ~TableStyleList() override;
  /// Reads the part's a:tblStyleLst (nothing without a part): each a:tblStyle under its styleId, a
  /// later style replacing an earlier one of the same id.
  virtual void Load();
  /// The style of that id, or null.
  virtual TableStyle* Find(std::u16string_view styleId) const;
  msox::ooxml::dml::_2006::main::C_CT_TableStyleList* GetElement() const { return element_.get(); }
  std::size_t GetCount() const { return styles_.size(); }

private:
  std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_TableStyleList> element_;
  std::map<std::u16string, TableStyle*, std::less<>> styles_;
};

}  // namespace table
}  // namespace msoxie
