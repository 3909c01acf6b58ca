#pragma once
// Tables (a:tbl in a graphic frame). The editor has no table object: an imported table becomes one
// group (203) holding a group of text boxes (202), one for every cell that no merge covers, and a
// group of lines (20), one for every border segment that is drawn. Fills, text colour, bold and
// italic and the lines come from the table style and the cells' own properties. Afterwards the
// table exists only as that group, and a save writes it as a group; no a:tbl is written.
//
// Reading: LoadContent takes the a:tbl (style, flags, grid columns, rows and cells, merge origins).
// Building (Read): the style parts are handed out to rows and columns and from there to the cells,
// the grid is laid out from the frame's top-left corner (10 points for a size the file does not
// give), merged text boxes widened over their spans, the text boxes made, the border segments
// collected, and the groups built.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder

#include <cstdint>
#include <vector>

#include "drawingml/RectD.h"
#include "pptx/Graphic.h"
#include "pptx/text/TextBody.h"

struct IDrawingGroup;

namespace dgxio {
class ShapeFill;
}
namespace msox::ooxml::dml::_2006::main {
class C_CT_Table;
class C_CT_TableCell;
class C_CT_TableCol;
class C_CT_TableProperties;
class C_CT_TableRow;
}  // namespace msox::ooxml::dml::_2006::main

namespace msoxie::table {

class Table;
class TableCell;
class TableCellBorderStyle;
class TableGroup;
class TablePartStyle;
class TableStyle;

/// Gives an editor group its members' union as its rectangle (nothing moves); nothing for a group
/// without members.
void FrameToMembers(CPSlideObject* group);

/// The size a row or a column has when the file gives none, in points.
inline constexpr double kDefaultLineSize = 10.0;

/// A row or a column.
class TableLine : public PItem {
public:
  TableLine(Table* table, std::int32_t index);
  /// The height or width in points; the default size when unset.
  double GetSize() const { return size.value_or(kDefaultLineSize); }

  Table* table;
  std::int32_t index;
  std::optional<double> size;
  /// The style part the line was given (band, first or last row or column), or null.
  TablePartStyle* part = nullptr;
};

class TableCol : public TableLine {
public:
  using TableLine::TableLine;
  /// `w` in points; nothing for null.
  virtual void Load(const msox::ooxml::dml::_2006::main::C_CT_TableCol* element);
  /// The line's part to the column's cells, leaving out the first and last rows where those have
  /// parts of their own.
  virtual void ApplyStyleToCells();
};

class TableRow : public TableLine {
public:
  using TableLine::TableLine;
  /// `h` in points, then the cells; nothing for null.
  virtual void Load(const msox::ooxml::dml::_2006::main::C_CT_TableRow* element);
  /// The line's part to the row's cells, leaving out the first and last columns where those have
  /// parts of their own.
  virtual void ApplyStyleToCells();
  virtual void BuildCells(AShapeBuilder* builder);

  std::vector<TableCell*> cells;
};

/// An item that becomes an editor object: its own attribute set is its property bag.
class TableShape : public AShape {
public:
  TableShape(Table* table, TableGroup* group);
  virtual void Build(AShapeBuilder* builder) { (void)builder; }
  /// Drops the editor object.
  virtual void ReleaseObject() { editorObject.reset(); }

  Table* table;
  TableGroup* group;
  /// Left, top, right, bottom in points (a border: its two end points).
  dgxio::RectD rect{};
};

class TableGroup : public TableShape {
public:
  TableGroup(Table* table, TableGroup* group);
  ~TableGroup() override;
  /// The group object with its children's objects; nothing when it has no children or already
  /// has its object.
  void Build(AShapeBuilder* builder) override;
  void ReleaseObject() override;
  void AddChild(TableShape* child) { children.push_back(child); }

  IDrawingGroup* editorGroup = nullptr;  // one reference
  std::vector<TableShape*> children;
};

/// A border segment: a line between the rectangle's two corners.
class TableBorder : public TableShape {
public:
  using TableShape::TableShape;
  void Build(AShapeBuilder* builder) override;
};

class TableCell : public TableShape {
public:
  TableCell(TableRow* row, std::int32_t rowIndex, std::int32_t columnIndex);
  /// Spans, merge flags and origin, the cell fill, its borders and anchor, and the text body.
  virtual void Load(const msox::ooxml::dml::_2006::main::C_CT_TableCell* element);
  /// The text box of a cell that no merge covers.
  void Build(AShapeBuilder* builder) override;
  /// Covered by a merge: another cell stands for it.
  bool IsCovered() const { return origin && origin != this; }

  std::int32_t rowIndex;
  std::int32_t columnIndex;
  std::int32_t rowSpan = 1;
  std::int32_t gridSpan = 1;
  bool vMerge = false;
  bool hMerge = false;
  dgxio::ShapeFill* fill = nullptr;
  TableCellBorderStyle* borders = nullptr;
  /// The cell's place in the grid before merges (borders are drawn along it).
  dgxio::RectD gridRect{};
  /// The style parts in the order they apply: whole table, the row's, the column's.
  std::vector<TablePartStyle*> parts;
  TableCell* origin = nullptr;
  TextBody* body = nullptr;
  Anchor anchor;
  /// The inner margins in points (`marL`, `marR`, `marT`, `marB`; 0.1 inch left and right, 0.05
  /// inch top and bottom by default), given to the text box as its insets.
  double marginLeft = 7.2, marginRight = 7.2, marginTop = 3.6, marginBottom = 3.6;
};

class Table : public ConcreteGraphic {
public:
  Table(Graphic* owner, AShapeContainer* container, AShapeContext* context, dgxio::Graphic* drawingGraphic);

  /// Reads the a:tbl (once; an element of another type leaves the table unloaded and empty).
  void LoadContent(const sbind::Element* child) override;
  bool BuildsObjects() const override { return true; }
  /// Builds the table's editor objects and hands the table to its container. A table without rows,
  /// or with a row without cells, builds nothing.
  void Read(AShapeBuilder* builder) override;
  /// Tables are read only: after an import they are groups.
  void Write(CPSlideObject*) override {}
  std::unique_ptr<sbind::Element> SaveXml() override { return nullptr; }
  void ReleaseEditorObjects() override;

  virtual void LoadProperties(const msox::ooxml::dml::_2006::main::C_CT_TableProperties* tblPr);
  std::size_t GetRowCount() const { return rows.size(); }
  std::size_t GetColumnCount() const { return columns.size(); }
  /// The row (column) at min(index, count - 1), an index of -1 the last; null for an empty list.
  TableRow* GetRow(std::size_t index) const;
  TableCol* GetColumn(std::size_t index) const;
  /// The cell at min(column, the row's cell count - 1) of GetRow(row); null when there is none.
  TableCell* GetCell(std::size_t row, std::size_t column) const;
  /// Sets the cell's merge origin: the origin of the cell its merge flags step to, or the cell itself
  /// when that step would leave the table.
  void ResolveMergeOrigin(TableCell* cell);
  /// How many grid columns the layout uses: the grid's, or more when a row holds more cells.
  std::size_t GetGridWidth() const;

  std::vector<TableRow*> rows;
  std::vector<TableCol*> columns;
  TableGroup* tableGroup;
  TableGroup* cellsGroup;
  TableGroup* bordersGroup;
  TableStyle* style = nullptr;
  bool bandCol = false, bandRow = false, firstRow = false, firstCol = false, lastRow = false, lastCol = false;
  /// The page made no more objects (its ids ran out, at 65 534 objects a page): the text boxes and
  /// lines after that are left out instead of each asking again through the whole id range.
  bool pageFull = false;

private:
  void DistributeStyle();
  void LayOutGrid();
  /// Rows whose cells' text needs more height than the row has grow to it (other programs do the
  /// same, so a row written 0 high still shows its text): each text box's laid-out text height and
  /// margins against its rows, a merged box's excess to the last row it spans. Moves the built
  /// text boxes when a row grew.
  void GrowRowsToText();
  /// The border lines: along each grid line, the segments (a cell side each) whose lines are equal
  /// and that meet end to end become one line, so that a large table makes a few hundred lines
  /// rather than one for each cell side. Outer sides first (left, right, top, bottom), then the
  /// inner horizontal grid lines from the top, then the inner vertical ones from the left.
  void BuildBorders();
  /// The lines of a cell's side (0 left, 1 right, 2 top, 3 bottom) into the bag: the parts' in order,
  /// then the cell's own; a covered cell's through its origin.
  void AddCellBorder(TableCell* cell, int side, dgxio::AttrSet& bag);
  /// A border line from (x1, y1) to (x2, y2) when the bag turns the line on.
  void MakeSegment(double x1, double y1, double x2, double y2, dgxio::AttrSet& bag);
};

}  // namespace msoxie::table
