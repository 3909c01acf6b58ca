#pragma once
// Embedded and linked objects as inert payloads. Nothing embedded is ever run: an object is the bytes
// of its package part (or the target of its link), its program id, the class id a compound-file payload
// names in its root entry, its extent and the id of its preview picture in the picture store. No
// component is ever chosen, loaded or started for a program id or a class id read from a file or the
// clipboard; the payload is only ever read, and saving writes the kept bytes back unchanged.
//
// `ContainerItem` is what the content objects hold (through the editor's `CPCntrItem`). Charts are the
// one kind that has live content here: the chart component registers its class id with
// `RegisterNewItemClass`, and only `ContainerItem::CreateNewItem` (the insert-chart command, never a file)
// makes such items.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/Guid.h"

namespace ole {

/// The record of one embedded or linked object.
struct EmbeddedObject {
  /// The program id as the file gave it ("Excel.Sheet.12", "Package" ...); never looked up.
  std::u16string progId;
  /// The root entry's class id when the payload is a compound file, else GUID_NULL.
  CLSID classId{};
  /// The payload is a compound file (it parsed as one).
  bool compoundFile = false;
  /// The embedded part's bytes, kept byte for byte; empty for links.
  std::vector<std::byte> bytes;
  /// The content type and relationship type of the part the bytes came from (export writes the same
  /// kind of part); empty for objects that came from no package.
  std::u16string contentType;
  std::u16string relationshipType;
  /// The part name's extension without the dot ("bin", "xlsx"); empty when unknown.
  std::u16string extension;
  /// The extent in HIMETRIC (0.01 mm).
  std::int32_t extentX = 0;
  std::int32_t extentY = 0;
  /// The preview picture in the picture store; 0 when none.
  std::int32_t pictureId = 0;
  /// The preview's bytes as the package held them (EMF, WMF or a bitmap); empty when none.
  std::vector<std::byte> previewBytes;
  /// Links: the relationship's whole target URI, kept as read and never followed.
  std::u16string linkTarget;
  /// The display name (the user type name) kept for export; empty when none was given.
  std::u16string userType;
};

enum class ItemType { Embedded, Link, Static };
/// The states a client item can be in; items here are always loaded.
enum class ItemState { Empty = 0, Loaded = 1, Open = 2, Active = 3, UIActive = 4 };

/// OLEMISC_RECOMPOSEONRESIZE and OLEMISC_INSIDEOUT, for callers that ask.
constexpr std::uint32_t kMiscRecomposeOnResize = 1;
constexpr std::uint32_t kMiscInsideOut = 0x80;

class ContainerItem {
public:
  virtual ~ContainerItem() = default;

  /// An embedded object from a package part's bytes: a compound file gives its root class id; any
  /// other payload is kept too (class id null). Nothing is run or looked up for the program id.
  static std::unique_ptr<ContainerItem> LoadFromPayload(std::u16string progId, std::vector<std::byte> bytes);
  /// A linked object: the target URI kept whole; it is never resolved, opened or updated.
  static std::unique_ptr<ContainerItem> CreateLink(std::u16string targetUri, std::u16string progId);
  /// A new item of a class registered with RegisterNewItemClass (charts); null for any other class.
  static std::unique_ptr<ContainerItem> CreateNewItem(const CLSID& classId);

  /// A copy holding its own payload bytes (the preview id is the caller's to duplicate).
  virtual std::unique_ptr<ContainerItem> Clone() const;

  ItemType GetType() const { return object_.linkTarget.empty() ? ItemType::Embedded : ItemType::Link; }
  ItemState GetItemState() const { return ItemState::Loaded; }
  /// True: the item holds nothing that a server would draw.
  bool IsBlank() const { return true; }
  /// 0: no server asks to recompose or to be activated inside out.
  std::uint32_t GetMiscStatus() const { return 0; }
  virtual bool IsChart() const { return false; }

  const CLSID& GetClassID() const { return object_.classId; }
  /// The kept program id (export's progId).
  const std::u16string& GetProgId() const { return object_.progId; }
  /// The kept user type name, else the program id.
  std::u16string GetUserType() const;
  /// The link's kept target; empty for embedded objects.
  const std::u16string& GetSourceDisplayName() const { return object_.linkTarget; }

  /// The bytes a save writes: the kept payload, unchanged.
  virtual std::vector<std::byte> SaveToBytes() const { return object_.bytes; }

  void GetExtent(std::int32_t& x, std::int32_t& y) const { x = object_.extentX, y = object_.extentY; }
  void SetExtent(std::int32_t x, std::int32_t y) { object_.extentX = x, object_.extentY = y; }

  const EmbeddedObject& Object() const { return object_; }
  EmbeddedObject& Object() { return object_; }

protected:
  ContainerItem() = default;
  explicit ContainerItem(EmbeddedObject object) : object_(std::move(object)) {}

  EmbeddedObject object_;
};

/// Makes a new item for a class id; registered by the component that owns the class (charts).
using NewItemFactory = std::function<std::unique_ptr<ContainerItem>()>;
/// Registers (or, with an empty factory, removes) the maker of a class's new items.
void RegisterNewItemClass(const CLSID& classId, NewItemFactory factory);

}  // namespace ole
