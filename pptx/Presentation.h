#pragma once
// The presentation part (p:presentation) of a run. On import it reads the part, makes the items of
// the table styles, the presentation properties, every slide master, the notes master and every
// slide, then in a second phase has each make its editor page and sets the slide size. On export it
// creates every further part of the package with its relationship, lets the page items fill them,
// and finally writes p:presentation.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pptx/Item.h"

namespace opc {
class URI;
}
namespace dgxio {
class Theme;
class ThemePart;
}  // namespace dgxio

namespace msoxie {

class Layout;
class Master;
class NotesMaster;
class PresentationProps;
class Slide;
class TextStyles;
namespace table {
class TableStyleList;
}

/// The slide-size type (its 1-based place in ST_SlideSizeType) to the page setup's size index;
/// -1 for a number outside the list.
std::int32_t SlideSizeTypeToPageSize(std::int32_t type);
/// The page setup's size index (0 to 13) to the slide-size type; nullopt for other indices.
std::optional<std::int32_t> PageSizeToSlideSizeType(std::int32_t index);
/// The range of ST_SlideSizeCoordinate, in EMU.
inline constexpr std::int32_t kMinSlideCoordinate = 914400;
inline constexpr std::int32_t kMaxSlideCoordinate = 51206400;

/// The relationship types and content types the presentation writes.
namespace package {
extern const char16_t kRelOfficeDocument[];
extern const char16_t kRelSlideMaster[];
extern const char16_t kRelSlideLayout[];
extern const char16_t kRelNotesMaster[];
extern const char16_t kRelSlide[];
extern const char16_t kRelTableStyles[];
extern const char16_t kRelPresProps[];
extern const char16_t kRelTheme[];
extern const char16_t kTypePresentation[];
extern const char16_t kTypeSlideshow[];
extern const char16_t kTypeTemplate[];
extern const char16_t kTypeSlideMaster[];
extern const char16_t kTypeSlideLayout[];
extern const char16_t kTypeNotesMaster[];
extern const char16_t kTypeSlide[];
extern const char16_t kTypeTableStyles[];
extern const char16_t kTypePresProps[];
/// The main content type for a saved file's lower-case extension (".pptx", ".ppsx", ".potx").
const char16_t* MainContentType(std::u16string_view extension);
}  // namespace package

class Presentation : public PartRoot {
public:
  Presentation(Item* parent, opc::Part* part);
  ~Presentation() override;

  /// Import, first phase: the items of every part, no editor object yet. Throws msoxie::exception
  /// when the presentation part does not parse.
  virtual void Load();
  /// Import, second phase: every page makes its editor page; throws msoxie::exception when the
  /// document refuses to end the import.
  virtual void FinishLoad();
  /// Export, second step: writes p:presentation (and has the presentation properties write theirs).
  virtual void SaveMainPart();
  /// Export, first step: the parts of the masters, notes master and slides, the table styles and
  /// the presentation properties.
  virtual void Save();

  /// The theme of a theme part, read on the first request and kept: one item per part; null for a
  /// null part.
  virtual dgxio::Theme* GetTheme(opc::Part* themePart);
  virtual table::TableStyleList* GetTableStyles() const { return tableStyles; }
  virtual NotesMaster* GetNotesMaster() const;

  /// Export: creates a part of the package, related from `source` with the relationship type; throws
  /// msoxie::exception when the part cannot be made (the name is taken or invalid).
  opc::Part* CreatePart(opc::Part* source, const std::u16string& name, const char16_t* contentType,
                        const char16_t* relationshipType);
  /// Export: the next slide layout part of the package, related from the master's part. Layout
  /// parts are numbered across the whole package.
  opc::Part* CreateLayoutPart(opc::Part* masterPart);

  Master* FindMaster(opc::Part* part) const;
  Slide* FindSlide(std::uint32_t id) const;

  // What the part holds during a run (items owned by the task).
  std::vector<std::pair<opc::Part*, Master*>> masters;
  std::vector<std::pair<opc::Part*, NotesMaster*>> notesMasters;
  std::vector<std::pair<opc::Part*, Slide*>> slidesByPart;
  std::map<std::uint32_t, Slide*> slidesById;
  std::map<opc::Part*, dgxio::ThemePart*> themes;
  std::vector<std::uint32_t> slideOrder;
  table::TableStyleList* tableStyles = nullptr;
  PresentationProps* properties = nullptr;
  TextStyles* defaultTextStyle = nullptr;
  std::optional<std::int32_t> cx, cy, type;
  /// Export: the master and layout ids written so far (each id once in the presentation).
  std::set<std::uint32_t> writtenIds;

private:
  void LoadSlides(void* list);
  std::int32_t layoutParts_ = 0;
  /// Import: the presentation element as read (the default text style's items point into it).
  std::unique_ptr<sbind::Element> readElement_;
};

}  // namespace msoxie
