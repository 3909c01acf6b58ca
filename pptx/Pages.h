#pragma once
// The page items of a presentation (slide masters with their layouts, the notes master, slides with
// their notes pages), the table-style list and the default text style, as the presentation part
// drives them. Each page is a part root owned by the task. On import: Load (the part's XML into the
// item, no editor object yet), then Create (the editor page, in the finishing phase). On export:
// Save (parts and relationships it needs, editor content into the item), then WritePart (the part's
// XML).
//
// The presentation makes these items through a PageFactory, so that the pages can be supplied
// separately from the presentation part.
#include <cstdint>
#include <memory>

#include "pptx/Item.h"
#include "pptx/text/TextStyles.h"

class CPSlide;
class CPTextStyle;

namespace msox::ooxml::dml::_2006::main {
class C_CT_TableStyleList;
class C_CT_TextListStyle;
}  // namespace msox::ooxml::dml::_2006::main

namespace msoxie {

class Master;

/// A slide layout of a master.
class Layout : public PartRoot {
public:
  Layout(Master* master, opc::Part* part);
  Master* GetMaster() const { return master; }

protected:
  Master* master;
};

/// A slide master: its theme and its layouts.
class Master : public PartRoot {
public:
  /// Import: the master part and the id of its p:sldMasterId.
  Master(Presentation* presentation, opc::Part* part, std::uint32_t id);
  /// Export: the editor master and the part made for it.
  Master(Presentation* presentation, CPSlide* editorMaster, opc::Part* part);

  /// Import: reads the master, its theme and its layouts.
  virtual void Load() = 0;
  /// Import: makes the editor master and its layouts.
  virtual void Create() = 0;
  /// Export: writes its theme, its layouts and their parts.
  virtual void Save() = 0;
  /// Export: writes the master part's XML.
  virtual void WritePart() = 0;
  /// The layout item of a layout part of this master; null when the master has none for it.
  virtual Layout* GetLayout(opc::Part* layoutPart) const = 0;

  /// The p:sldMasterId id (import) or the editor master's id (export).
  std::uint32_t GetId() const { return id; }
  CPSlide* GetEditorMaster() const { return editorMaster; }

protected:
  std::uint32_t id = 0;
  CPSlide* editorMaster = nullptr;
};

class NotesMaster : public PartRoot {
public:
  NotesMaster(Presentation* presentation, opc::Part* part);
  NotesMaster(Presentation* presentation, CPSlide* editorNotesMaster, opc::Part* part);

  virtual void Load() = 0;
  /// Import: makes the editor notes master.
  virtual void Create() = 0;
  /// Export: writes the notes theme.
  virtual void Save() = 0;
  /// Export: writes the notes master part.
  virtual void WritePart() = 0;

  CPSlide* GetEditorPage() const { return editorPage; }

protected:
  CPSlide* editorPage = nullptr;
};

class Slide : public PartRoot {
public:
  /// Import: the slide's master and layout (either may be null when the package does not name
  /// them) and its part.
  Slide(Presentation* presentation, Master* master, Layout* layout, opc::Part* part);
  /// Export: the item of the editor slide's top master (null when it has none), the slide, its part.
  Slide(Presentation* presentation, Master* master, CPSlide* editorSlide, opc::Part* part);

  /// Import: reads the slide and its notes page.
  virtual void Load() = 0;
  /// Import: makes the editor slide and its notes page and applies the layout; a slide without a
  /// layout is made on no layout page.
  virtual void Create() = 0;
  /// Export: the layout relationship, the notes slide and the shapes.
  virtual void Save() = 0;
  /// Export: writes the slide part's XML.
  virtual void WritePart() = 0;

  Master* GetMaster() const { return master; }
  Layout* GetLayout() const { return layout; }
  CPSlide* GetEditorSlide() const { return editorSlide; }

protected:
  Master* master;
  Layout* layout = nullptr;
  CPSlide* editorSlide = nullptr;
};

namespace table {

/// The table styles of the presentation. This one keeps the list element read from its part;
/// without a part it is the empty list.
class TableStyleList : public PartRoot {
public:
  TableStyleList(Presentation* presentation, opc::Part* part);
  ~TableStyleList() override;
  /// Reads the part's a:tblStyleLst (nothing without a part).
  virtual void Load();
  msox::ooxml::dml::_2006::main::C_CT_TableStyleList* GetElement() const { return element_.get(); }

private:
  std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_TableStyleList> element_;
};

}  // namespace table

/// Makes the page items of a run. A factory may answer null where it has no item; the presentation
/// then leaves that page out.
class PageFactory {
public:
  virtual Master* CreateMaster(Presentation* presentation, opc::Part* part, std::uint32_t id) = 0;
  virtual Master* CreateMaster(Presentation* presentation, CPSlide* editorMaster, opc::Part* part) = 0;
  virtual NotesMaster* CreateNotesMaster(Presentation* presentation, opc::Part* part) = 0;
  virtual NotesMaster* CreateNotesMaster(Presentation* presentation, CPSlide* editorNotesMaster,
                                         opc::Part* part) = 0;
  virtual Slide* CreateSlide(Presentation* presentation, Master* master, Layout* layout, opc::Part* part) = 0;
  virtual Slide* CreateSlide(Presentation* presentation, Master* master, CPSlide* editorSlide,
                             opc::Part* part) = 0;
  virtual table::TableStyleList* CreateTableStyleList(Presentation* presentation, opc::Part* part);
  virtual TextStyles* CreateTextStyles(Presentation* presentation);

protected:
  ~PageFactory() = default;
};

/// The factory runs use when they are given none; the previous one is returned. Until one is
/// registered, runs make no page items (the table styles and text styles are the plain ones).
PageFactory* SetPageFactory(PageFactory* factory);
PageFactory* GetPageFactory();

}  // namespace msoxie
