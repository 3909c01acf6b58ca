#pragma once
// Embedded objects on slides: the editor's container item (CPCntrItem) and the three content kinds
// that hold one (CPOleObject, CPChartObject, CPLettrixObject).
//
// An embedded object is an inert payload (platform/ole): it is shown as its preview picture, which
// lives in the document's picture store under the drawing's picture property (260), and saved as the
// bytes it was read with. Nothing is activated, run or edited in place: a double click is taken and
// changes nothing, the insert-object dialog is not offered, and the text-effects command of Lettrix
// objects stays disabled.
//
// The content object owns its item from a successful Init (or from Clone) on; an item whose content
// could not be made stays its creator's to delete.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objects/CPBaseObject.h"
#include "platform/base/Geometry.h"
#include "platform/ole/ContainerItem.h"

class CPDoc;

namespace chart {
class Chart;
}

/// What an item asks of its content object.
struct I_cntrit_sink {
  /// A new preview picture (its bytes: a metafile or a bitmap) for the picture store.
  virtual void PictureChanged(std::vector<std::byte> picture) = 0;
  /// The slide object's bounds (left, top, right, bottom in points) from its drawing.
  virtual CPRectF GetBounds() = 0;
  /// New bounds, as one undoable step of the owning slide object.
  virtual void SetBounds(const CPRectF& bounds) = 0;

protected:
  ~I_cntrit_sink() = default;
};

/// The document's container item: an inert object (ole::ContainerItem) with the item's place on the
/// slide and the sink of its content object.
class CPCntrItem {
public:
  explicit CPCntrItem(CPDoc* document);
  ~CPCntrItem();
  CPCntrItem(const CPCntrItem&) = delete;
  CPCntrItem& operator=(const CPCntrItem&) = delete;

  CPDoc* GetDocument() const { return document_; }

  /// A new item of a class a component registered (charts); false for any other class. With a
  /// source the item is a copy of the source's object instead.
  bool CreateFromStorage(const CLSID& classId, const CPCntrItem* source);
  /// An embedded object from its part's bytes (any bytes; a compound file gives its class id).
  bool LoadFromStorage(std::u16string progId, std::vector<std::byte> payload);
  /// A linked object whose target URI is kept as it stands; never resolved or updated.
  bool CreateLinkFromFile(std::u16string targetUri, std::u16string progId);
  /// A copy of the source's object, payload bytes and preview included.
  bool CreateCloneFrom(const CPCntrItem& source);
  /// Adopts an object made elsewhere (a chart component's item).
  void SetObject(std::unique_ptr<ole::ContainerItem> object) { object_ = std::move(object); }

  /// The bytes the object's part gets: the kept payload, unchanged. Empty for links.
  std::vector<std::byte> SaveToStorage() const;
  bool IsChart() const { return object_ && object_->IsChart(); }
  /// The chart a chart item holds; null for any other item.
  chart::Chart* GetChart() const;
  /// The object; null while the item is empty.
  ole::ContainerItem* GetObject() const { return object_.get(); }
  bool IsEmpty() const { return !object_; }
  ole::ItemState GetItemState() const { return object_ ? ole::ItemState::Loaded : ole::ItemState::Empty; }
  bool IsEmbedded() const { return object_ && object_->GetType() == ole::ItemType::Embedded; }
  bool IsBlank() const { return true; }

  /// The preview the picture updates hand on (the kept preview of the object).
  void SetPreview(std::vector<std::byte> picture);
  const std::vector<std::byte>& GetPreview() const;
  /// Hands the kept preview to the sink; false without an object, a preview or a sink.
  bool UpdatePicture();
  /// The server's change notification: the picture update, then the document's hint 0x10002.
  void OnChange();
  /// The item's place: the sink's bounds in whole points; (10, 10, 210, 210) without a sink.
  base::Rect OnGetItemPosition() const;

  /// The bounds in whole points; the extent in HIMETRIC follows them while the item is not empty.
  void SetItemRect(const base::Rect& rect);
  const base::Rect& GetSlideRect() const { return slideRect_; }
  const base::Rect& GetDeviceRect() const { return deviceRect_; }
  void SetSink(I_cntrit_sink* sink) { sink_ = sink; }
  I_cntrit_sink* GetSink() const { return sink_; }
  void SetTracking(bool on) { tracking_ = on; }
  bool IsTracking() const { return tracking_; }
  /// The picture id the item was last given (its last word; -1 until set).
  std::int32_t GetPictureId() const { return lastWord_; }
  void SetPictureId(std::int32_t id) { lastWord_ = id; }

private:
  CPDoc* document_;
  std::unique_ptr<ole::ContainerItem> object_;
  I_cntrit_sink* sink_ = nullptr;
  base::Rect deviceRect_{};
  base::Rect slideRect_{};
  bool tracking_ = false;
  std::int32_t lastWord_ = -1;
};

namespace ole_commands {
/// The text-effects editor of Lettrix objects; always disabled (no such server here).
constexpr std::uint32_t kEditLettrix = 40248;
constexpr std::uint32_t kEditLettrixText = 17382;
/// The picture property of the drawing.
constexpr std::int32_t kPictureProperty = 260;
/// The document hint of a changed embedded object.
constexpr std::uint32_t kObjectChangedHint = 0x10002;
}  // namespace ole_commands

/// Embedded objects: the content holds its container item.
class CPOleObject : public CPBaseObject, public I_cntrit_sink {
public:
  /// The item passes to the content when Init succeeds.
  explicit CPOleObject(CPCntrItem* item = nullptr) : item_(item) {}
  ~CPOleObject() override;

  /// Base Init; false without an item; the item's sink and rectangle; the content owns the item.
  bool Init() override;
  /// A copy with its own item (the payload copied) and its own picture in the store.
  CPBaseObject* Clone(CPSlideObject* newOwner) const override;
  bool IsDrawnShape() const override { return false; }
  bool CanRotate() const override { return false; }
  bool IsLineOrTextKind() const override { return false; }
  bool HasAdjustHandles() const override { return false; }
  CPCntrItem* GetOleItem() const override { return item_; }
  /// No server to start: nothing happens and the in-place flag stays clear.
  std::int32_t Activate(IPObjectActivationHost* host, std::uint32_t message, std::uint32_t flags) override;
  /// Clears the owner's in-place flag.
  void Deactivate() override;
  void AddContextMenuItems(CPContextMenuInfo&, bool) override {}
  /// True without an item, else whether the item is no chart.
  bool IsNotChart() const;
  HRESULT GetContentFlags(std::int32_t* flags) override;
  /// 1 when the point (truncated) lies inside the owner's bounds (whole points), else 0.
  HRESULT HitTestContent(float x, float y, std::int32_t* part) override;

  // Tracker face.
  std::int32_t BeginTrack(CPTrackEvent& event) override;
  std::int32_t EndTrack(CPTrackEvent& event) override;
  std::int32_t CancelTrack() override;
  /// The bounds as a rectangle and eight white handle circles; no rotation handle.
  std::int32_t DrawHandles(IPHandlePainter* dc, IPCoordsMapping* mapping) override;
  std::int32_t HitTest(const CPPointF& point) override;
  std::int32_t HitTestEx(const CPPointF& point, CPHitResult& out) override;
  /// A double click is taken (0) and starts nothing; other clicks are not handled (1).
  std::int32_t OnClick(CPClickEvent& click) override;

  // I_cntrit_sink.
  void PictureChanged(std::vector<std::byte> picture) override;
  CPRectF GetBounds() override;
  void SetBounds(const CPRectF& bounds) override;

  /// The owner's bounds in whole points to the item.
  void UpdateItemRect();

protected:
  CPBaseObject* NewOfKind() const override { return new CPOleObject; }
  /// Makes the copy's item from this one's; false when that fails.
  bool CloneItemInto(CPOleObject& copy, CPSlideObject* newOwner) const;

  CPCntrItem* item_;
  bool ownsItem_ = false;
};

/// Objects of the text-effects server: payload and picture are kept; its editor command is disabled.
class CPLettrixObject : public CPOleObject {
public:
  using CPOleObject::CPOleObject;
  /// Without an item: a new item of the server's class, which no component offers here, so false.
  bool Init() override;
  /// A copy of the item; the picture is shared with the source, as the server's copies were.
  CPBaseObject* Clone(CPSlideObject* newOwner) const override;
  /// Command 40248 (string 17382) in a single object's menu; it is never enabled.
  void AddContextMenuItems(CPContextMenuInfo& menu, bool several) override;
  bool OnCmdMsg(framework::CmdMsg& msg) override;

  /// The server's class id.
  static constexpr CLSID kClassId = com::MakeGuid("{DA3A3F4C-5B0D-4E3B-9E0B-5C7A1D7E0F10}");

protected:
  CPBaseObject* NewOfKind() const override { return new CPLettrixObject; }
};

#include "objects/CPChartObject.h"  // chart objects, a kind of embedded object
