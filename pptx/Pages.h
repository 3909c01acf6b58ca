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
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "pptx/Item.h"
#include "pptx/PageContext.h"
#include "pptx/table/TableStyle.h"
#include "pptx/text/TextStyles.h"

class CPSlide;
class CPTextStyle;

namespace msox::ooxml::pml::_2006::main {
class C_CT_SlideLayout;
}
namespace msox::ooxml::dml::_2006::main {
class C_CT_TextListStyle;
}  // namespace msox::ooxml::dml::_2006::main

namespace msoxie {

class Master;
class NotesMaster;
class NotesSlide;
class Slide;
class TextBody;
class TextStyles;

/// A slide layout of a master: an editor layout page under the master's page.
class Layout : public BaseSlide {
public:
  /// Import: a layout part of the master (type absent until it is read).
  Layout(Master* master, opc::Part* part);
  /// Export: a layout made for a built-in editor layout number.
  Layout(Master* master, opc::Part* part, std::int32_t layoutNumber);
  /// Export: a layout made for an editor layout page.
  Layout(Master* master, opc::Part* part, CPSlide* layoutPage);
  ~Layout() override;

  virtual void Load();
  /// Import: the editor layout page under the master's page, its shapes, background and scheme.
  virtual void Create();
  virtual void Save();
  virtual void WritePart();

  Master* GetMaster() const { return master; }
  /// Bit 0 master objects, bit 1 no colour override, bit 2 no background of its own.
  std::uint32_t GetFollowFlags() const { return OwnFollowFlags(showMasterShapes); }
  /// Copies the layout's non-placeholder shapes onto the slide's editor page.
  void ApplyShapesToSlide(Slide* slide);

  PageClass GetPageClass() const override { return PageClass::kLayout; }
  dgxio::Theme* GetTheme() override;
  void LinkPlaceholder(AShape* shape) override;
  void ResolvePlaceholder(AShape* shape) override;
  /// False for a placeholder while the layout writes its placeholders reduced (a layout made for a
  /// built-in layout number: its placeholders take their properties from the master's).
  bool IsWrittenInFull(AShape* shape) override;
  void FinishShapeExport(AShape* shape) override;
  /// The list style a placeholder's text body is written with: for an object whose text is of kind
  /// 5 to 8 (centred body and title, half and quarter body) the body gets a new list style from the
  /// master page's text style of that kind (empty when the master page has none); other objects
  /// leave the body as it is.
  void FinishPlaceholderText(CPSlideObject* object, TextBody* body);

  std::unique_ptr<msox::ooxml::pml::_2006::main::C_CT_SlideLayout> element;
  /// A second reading of the shapes, built onto slides through the layout applicator.
  Group* applicatorTree = nullptr;
  /// Set while the editor page belongs to the run only (a page made for a number on export).
  bool pageFlag = true;
  /// Import: the `type` as read; export: the editor layout number written.
  std::optional<std::int32_t> layoutType;
  bool showMasterShapes = true;
  /// Export: placeholders are written with the reduced set of properties.
  bool reducedPlaceholders = false;

protected:
  Master* master;
};

/// A slide master: its theme and its layouts.
class Master : public BaseSlide {
public:
  /// Import: the master part and the id of its p:sldMasterId.
  Master(Presentation* presentation, opc::Part* part, std::uint32_t id);
  /// Export: the editor master and the part made for it.
  Master(Presentation* presentation, CPSlide* editorMaster, opc::Part* part);

  /// Import: reads the master, its theme and its layouts.
  virtual void Load();
  /// Import: makes the editor master and its layouts.
  virtual void Create();
  /// Export: writes its theme and takes the page apart.
  virtual void Save();
  /// Export: writes the master part's XML with the layouts handed out.
  virtual void WritePart();
  /// The layout item of a layout part of this master; null when the master has none for it.
  virtual Layout* GetLayout(opc::Part* layoutPart) const;
  /// Export: the layout of an editor layout page, made, saved and written on first request.
  virtual Layout* GetLayoutForPage(CPSlide* layoutPage);
  /// Export: the layout of a built-in editor layout number, made, saved and written on first request.
  virtual Layout* GetLayoutForNumber(std::int32_t layoutNumber);

  /// The p:sldMasterId id (import) or the editor master's id (export).
  std::uint32_t GetId() const { return id; }
  CPSlide* GetEditorMaster() const { return editorMaster; }

  PageClass GetPageClass() const override { return PageClass::kMaster; }
  dgxio::Theme* GetTheme() override { return theme; }
  void LinkPlaceholder(AShape* shape) override { FindPlaceholderByType(shape); }
  void ResolvePlaceholder(AShape* shape) override;
  /// Links a placeholder of a type the master lacks through the fallback table.
  void ResolveByFallbackType(AShape* shape);
  /// Import: the master page's text styles from the list styles read (the centred styles cleared of
  /// alignment and bullets first; title into type 0, body into 1, other into the document's default
  /// style and type 4), each level starting from the style's effective attributes at 18 points.
  void ApplyTextStyles();

  dgxio::Theme* theme = nullptr;
  TextStyles* titleStyle = nullptr;
  TextStyles* bodyStyle = nullptr;
  TextStyles* otherStyle = nullptr;
  /// Every layout, in list order (import) or in the order they were handed out (export).
  std::vector<std::pair<opc::Part*, Layout*>> layoutsByPart;
  std::map<CPSlide*, Layout*> layoutsByPage;
  std::map<std::int32_t, Layout*> layoutsByNumber;

protected:
  Presentation* presentation;
  std::uint32_t id = 0;
  CPSlide* editorMaster = nullptr;

private:
  Layout* AddLayout(Layout* layout);
};

class NotesMaster : public BaseSlide {
public:
  NotesMaster(Presentation* presentation, opc::Part* part);
  NotesMaster(Presentation* presentation, CPSlide* editorNotesMaster, opc::Part* part);

  virtual void Load();
  /// Import: makes the editor notes master.
  virtual void Create();
  /// Export: writes the notes theme.
  virtual void Save();
  /// Export: writes the notes master part (the program's template).
  virtual void WritePart();

  PageClass GetPageClass() const override { return PageClass::kNotesMaster; }
  dgxio::Theme* GetTheme() override { return theme; }
  void ResolvePlaceholder(AShape* shape) override { LinkPlaceholder(shape); }

  dgxio::Theme* theme = nullptr;
  TextStyles* notesStyle = nullptr;
};

/// The notes page of a slide.
class NotesSlide : public BaseSlide {
public:
  NotesSlide(NotesMaster* notesMaster, Slide* slide, opc::Part* part);

  virtual void Load();
  virtual void Create();
  virtual void Save();
  virtual void WritePart();

  PageClass GetPageClass() const override { return PageClass::kNotesSlide; }
  dgxio::Theme* GetTheme() override;

  NotesMaster* notesMaster;
  Slide* slide;
  bool showMasterShapes = true;
};

class Slide : public BaseSlide {
public:
  /// Import: the slide's master and layout (either may be null when the package does not name
  /// them) and its part.
  Slide(Presentation* presentation, Master* master, Layout* layout, opc::Part* part);
  /// Export: the item of the editor slide's top master (null when it has none), the slide, its part.
  Slide(Presentation* presentation, Master* master, CPSlide* editorSlide, opc::Part* part);

  /// Import: reads the slide and its notes page.
  virtual void Load();
  /// Import: makes the editor slide and its notes page, the layout's decoration first; a slide
  /// without a layout is made on no layout page.
  virtual void Create();
  /// Export: the layout relationship, the notes slide, the colours, transition and background.
  virtual void Save();
  /// Export: writes the slide part's XML.
  virtual void WritePart();

  Master* GetMaster() const { return master; }
  Layout* GetLayout() const { return layout; }
  CPSlide* GetEditorSlide() const { return editorSlide; }

  PageClass GetPageClass() const override { return PageClass::kSlide; }
  dgxio::Theme* GetTheme() override;
  void LinkPlaceholder(AShape* shape) override;

  NotesSlide* notesSlide = nullptr;
  bool showMasterShapes = true;
  bool show = true;

protected:
  Master* master;
  Layout* layout = nullptr;
  CPSlide* editorSlide = nullptr;
};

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

/// The page items of this layer: the factory runs use unless another one is registered.
PageFactory& DefaultPages();

/// The factory runs use when they are given none; the previous one is returned. Without one
/// registered, runs use DefaultPages.
PageFactory* SetPageFactory(PageFactory* factory);
PageFactory* GetPageFactory();

}  // namespace msoxie
