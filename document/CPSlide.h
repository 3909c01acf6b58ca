#pragma once
// The base of every slide kind: id, site, follow-master flags, use count, notes page, update index,
// its place in the document and the undo records of its own changes.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>

#include "document/CPColorScheme.h"
#include "document/CPObject.h"
#include "document/CPRefCount.h"
#include "document/IPDocObserver.h"
#include "document/IPUndoCommandProvider.h"
#include "document/IVLPPTImpEx.h"
#include "document/TOrderIdCollection.h"
#include "objects/CPObjectFactory.h"
#include "objects/CPRectF.h"
#include "objects/CPSlideObject.h"
#include "objects/ComRef.h"
#include "objects/IPObjectSite.h"
#include "platform/drawing/DrawingInterfaces.h"

class CPUpdateCommand;
class CPPrintScope;
class CPTextStyle;
struct IDrawingsDrawContext;
class CPUndoCommandData;

using CPSlideObjectCollection = TOrderIdCollection<CPRef<CPSlideObject>>;

/// A hit on a slide: the object (one reference) and the drawing's part code, and the point.
struct CPHitInfo {
  CPRef<CPSlideObject> object;
  std::int32_t part = 0;
  CPPointF point;
};

/// Walks the drawings of a slide's group from the bottom up, reading the live count at every step.
class CPDrawingGroupIterator {
public:
  CPDrawingGroupIterator() = default;
  CPDrawingGroupIterator(IDrawingGroup* group, CPSlide* slide, std::int32_t index, bool reverse);
  bool IsDone() const;
  void Next();
  /// The drawing at the current index with a reference for the caller, or null.
  IDrawing* GetCurrentDrawing() const;
  /// The slide object of the current drawing (no reference added), or null.
  CPSlideObject* GetCurrentObject() const;
  std::int32_t Index() const { return index_; }

private:
  std::int32_t Count() const;
  ComRef<IDrawingGroup> group_;
  CPSlide* slide_ = nullptr;
  std::int32_t index_ = 0;
  bool reverse_ = false;
};

/// Undo codes written by slides.
namespace slide_undo {
constexpr std::uint32_t kGroup = 0x201;
constexpr std::uint32_t kUngroup = 0x202;
constexpr std::uint32_t kObjectInserted = 0x220;
constexpr std::uint32_t kSlideInserted = 0x240;
constexpr std::uint32_t kPasteBracket = 0x260;
constexpr std::uint32_t kSlideMoved = 0x280;
constexpr std::uint32_t kColorScheme = 0x281;
constexpr std::uint32_t kTransition = 0x282;
constexpr std::uint32_t kBackground = 0x283;
}  // namespace slide_undo

/// What a normal slide takes of its master when it draws (CPSlide::DrawAsMaster).
namespace draw_flags {
constexpr std::uint32_t kMaster = 1, kObjects = 2, kScheme = 4, kBackground = 8;
}  // namespace draw_flags

class CPSlide : public CPObject, public IPUndoCommandProvider {
public:
  static constexpr std::uint32_t kFollowObjects = 1, kFollowScheme = 2, kFollowBackground = 4;

  CPSlide() = default;
  ~CPSlide() override;

  static std::int32_t CollectionId(const CPSlide& s) { return s.GetId(); }

  bool Init() override;
  bool InitForImport() override;
  bool EndImport() override;
  /// Takes the drawing group and the background attributes from the drawing.
  virtual HRESULT AttachDrawing();

  void SetAnimationSettings(const CPAnimationSettings& s) override;
  /// Makes the slide's collection current and selects the slide in the document's selection.
  void Select(std::uint32_t flags) override;

  virtual std::uint32_t GetFlags() const;
  virtual void SetFlags(std::uint32_t flags);
  virtual CPDoc* GetDocument() const;
  virtual CPSlide* GetMaster() const { return nullptr; }
  virtual void SetMaster(CPSlide* master) { (void)master; }
  virtual std::int32_t GetId() const { return id_; }
  virtual std::int32_t GetPosition() const;
  virtual std::int32_t MoveBy(std::int32_t steps);
  virtual std::int32_t RecordInsertion();
  virtual CPSlide* GetNotesSlide() const { return notes_.get(); }
  /// The factory finishes every object of the slide (the end of an import).
  void FinishObjects();
  /// A resource string with its "%d" (or, without one, its end) replaced by the number.
  static std::u16string FormatNumbered(std::uint32_t stringId, std::uint32_t number);
  /// The notes page, made through the site when asked and there is none yet.
  CPSlide* GetNotesPage(bool create);
  virtual void Synchronize() {}
  virtual void ApplyUpdateCommand(CPUpdateCommand* command) { (void)command; }
  virtual std::int32_t GetLayoutKind() const { return layoutKind_; }
  virtual void SetLayoutKind(std::int32_t kind) { (void)kind; }
  virtual void GetSlideSize(float& width, float& height) const { (void)width, (void)height; }
  /// False when the slide kind has no page rectangle.
  virtual bool GetSlideRect(CPRectF& out) const { (void)out; return false; }
  /// No reference added; null in the base.
  virtual CPSlideObject* GetPlaceholder(std::int32_t type) const { (void)type; return nullptr; }
  virtual CPSlideObject* GetEmptyPlaceholder(std::int32_t type) const { (void)type; return nullptr; }
  // ---- Placeholder activation (the slide side of a click into an empty placeholder) --------------
  /// Fills an empty placeholder of this slide in place: on normal slides a text placeholder (types 1-4
  /// and 13-18) gets its text content; false for every other type and on the other slide kinds. The
  /// two values are not used.
  virtual bool ActivatePlaceholder(CPSlideObject* object, std::int32_t a, std::int32_t b);
  // ---- end of placeholder activation ----------------------------------------------------------------
  /// Null in the base; masters open (1) and close (2) the update block of their placeholders.
  virtual CPUpdateCommand* GetUpdateCommand(std::int32_t request, CPSlideObject* object) {
    (void)request, (void)object;
    return nullptr;
  }
  /// 0 and nothing removed in the base; the kinds that edit objects use DetachObject.
  virtual std::int32_t RemoveObject(CPSlideObject* object) { (void)object; return 0; }
  virtual bool AddObject(CPSlideObject* object, std::int32_t position) { (void)object, (void)position; return false; }

  /// Takes the slide out of the document, recorded for undo (normal slides).
  virtual void RemoveFromDocument(std::uint32_t flag) { (void)flag; }
  /// The removal that CPObject::Remove stands for on slides.
  void Remove(std::uint32_t flag) override { RemoveFromDocument(flag); }
  /// Set by the document's sites when the slide leaves its collection (undo, deletion) and comes back.
  void SetRemoved(bool removed) { removed_ = removed; }
  /// Whether the slide was taken out of the document; a notes page answers for its slide. A slide
  /// still being built, not yet in a collection, is not removed.
  bool IsRemoved() const;
  /// The slide whose notes page this is (no reference; null on every other slide).
  CPSlide* GetPageOf() const { return pageOf_; }
  void SetPageOf(CPSlide* slide) { pageOf_ = slide; }
  /// A record for an edit of the slide or of something on it, with `provider` (borrowed, or null):
  /// none while recording is suspended, nor for a slide taken out of the document, whose edits are no
  /// part of the document's history (the redo steps that would bring it back stay as they are).
  CPUndoCommandData* OpenEditRecord(IPUndoCommandProvider* provider, std::uint32_t code);
  /// Whether the object's drawing is one of the slide's top-level drawings (not inside a group).
  bool HoldsTopLevel(const CPSlideObject* object) const;

  // Masters: their scheme list, text styles and layout record (nothing in the base).
  virtual CPColorSchemes* GetColorSchemes() { return nullptr; }
  /// No reference added; null when the slide has no style of that text type.
  virtual CPTextStyle* GetTextStyle(std::int32_t textType) const { (void)textType; return nullptr; }
  virtual CPTextStyle* GetOrCreateTextStyle(std::int32_t textType) { return GetTextStyle(textType); }
  virtual void SetLayout(std::int32_t layout) { (void)layout; }
  virtual bool ApplyLayout(std::int32_t layout) { (void)layout; return false; }
  virtual void AddPlaceholder(CPRef<CPSlideObject> object, std::int32_t placeholderType) {
    (void)object, (void)placeholderType;
  }
  /// The geometry and eight placeholder types as stored in files (bytes).
  virtual void SetLayoutRecord(std::int32_t geometry, const std::uint8_t types[8]) { (void)geometry, (void)types; }
  virtual void GetLayoutRecord(std::int32_t& geometry, std::uint8_t types[8]) const {
    geometry = 0;
    std::fill_n(types, 8, std::uint8_t{0});
  }

  // Drawing and the slide's layout choice.
  using CPObject::Draw;
  /// Draws the slide into the paint context: synchronised first (on the UI thread only), background,
  /// the master's part where the slide follows it, then the slide's drawings in group order. Takes the
  /// document lock, then the slide-drawing lock of its kind. Nothing in the base.
  virtual void Draw(IDrawingsDrawContext* target) { (void)target; }
  /// The master's part of a normal slide's draw (draw_flags). Colours of the master's background
  /// resolve through `coloursOf` (the slide being drawn; null: the master itself). Nothing in the base.
  virtual void DrawAsMaster(IDrawingsDrawContext* target, std::uint32_t flags, const CPSlide* coloursOf) {
    (void)target, (void)flags, (void)coloursOf;
  }
  /// Marks the print scope as having something to print; true.
  virtual bool CheckPrintable(CPPrintScope& scope);
  /// The layout dialog of the slide kind (slide_dialogs); nothing in the base.
  virtual void ChooseLayout() {}
  /// A new object of the kind (no placeholder), with the bounds when given, added at the top of the
  /// drawing order; `out` holds one reference, null when the factory cannot make one.
  virtual void CreateShape(CPRef<CPSlideObject>& out, std::int32_t kind, const CPRectF* bounds);
  bool FollowsMasterObjects() const { return followObjects_; }
  bool FollowsMasterScheme() const { return followScheme_; }
  bool FollowsMasterBackground() const { return followBackground_; }

  // Colours. A slide that follows the master scheme answers with its master's colours.
  virtual std::uint32_t ResolveColor(std::uint32_t color, std::int32_t propertyId, IAttributeSet* attributes);
  virtual std::uint32_t ToSchemeReference(std::uint32_t color, std::int32_t propertyId, std::int32_t reserved);
  /// False for an index above 7.
  virtual bool GetSchemeColor(std::int32_t index, std::uint32_t& out) const;
  /// The own scheme of the first slide up the master chain that does not follow its master.
  const CPColorScheme& GetEffectiveColorScheme() const;
  const CPColorScheme& GetOwnColorScheme() const { return scheme_; }
  /// The own scheme's eight colours, without undo or hint.
  void SetColors(const COLORREF colors[8]);
  void GetColors(COLORREF out[8]) const;
  /// Replaces the own scheme and the follow flag, recorded for undo; nothing when asked to follow and
  /// already following. The caller sends the hint.
  virtual void SetColorScheme(const CPColorScheme& scheme, bool followMaster);
  std::uint32_t DecodeColor(std::uint32_t value) const;
  std::uint32_t EncodeColor(std::uint32_t color) const;
  std::uint32_t GetBackgroundFillColor();
  /// The properties of `background` over the slide's background, recorded for undo; consumes the
  /// reference passed in. A set without fill gets the scheme background colour and makes the slide
  /// follow the master background. Changes nothing when the copy cannot be made.
  virtual void SetBackground(IAttributeSet* background);
  /// Text bodies format themselves again from their runs.
  void InvalidateTextFormatting();
  static std::uint32_t ToGrey(std::uint32_t color);

  // Objects.
  virtual void CreateObject(CPRef<CPSlideObject>& out, std::int32_t shapeType, std::int32_t flags);
  virtual void CreateObjectWithBounds(CPRef<CPSlideObject>& out, std::int32_t shapeType, const CPRectF* bounds,
                                      std::int32_t flags);
  /// The object goes into the object map only; its drawing without a reference, null when none was made.
  virtual IDrawing* CreateImportedObject(std::int32_t shapeType, std::int32_t flags);
  /// Consumes the reference it is given; false for an object of another slide or an id already present.
  bool UpdateObjectMap(CPRef<CPSlideObject> object, std::int32_t position);
  virtual void AppendObject(CPRef<CPSlideObject> object) { UpdateObjectMap(std::move(object), -1); }
  virtual void AddObjectUndoable(CPRef<CPSlideObject> object);
  virtual void RegisterObject(CPRef<CPSlideObject> object);
  virtual void AttachOleContent(CPSlideObject* object, CPCntrItem* item);
  virtual void AttachChartContent(CPSlideObject* object, CPCntrItem* item);
  virtual void FindObjectById(CPRef<CPSlideObject>& out, std::int32_t id) const;
  virtual void GetHitObject(CPRef<CPSlideObject>& out, std::int32_t reserved, std::int32_t id) const;
  /// No reference added.
  virtual CPSlideObject* GetObjectById(std::int32_t id) const;
  virtual void FindObjectByDrawing(CPRef<CPSlideObject>& out, IDrawing* drawing) const;
  void FindSlideObject(CPRef<CPSlideObject>& out, IDrawing* drawing) const;
  /// A new collection with one reference for the caller.
  virtual CPSlideObjectCollection* GetObjectsInDrawingOrder();
  virtual CPSlideObjectCollection* GetObjectsInRect(std::int32_t reserved, const CPRectF& rect);
  virtual void GetContentBounds(CPRectF& out);
  virtual void GetDrawingIterator(CPDrawingGroupIterator& out);
  virtual void GetReverseDrawingIterator(CPDrawingGroupIterator& out);
  virtual void HitTest(CPHitInfo& out, std::int32_t reserved, const CPPointF& point);
  /// The connection sites of the topmost drawing under the point that has them (one reference), or null.
  virtual IConnectionSites* HitTestDrawing(std::int32_t reserved, const CPPointF& point);
  /// A cursor resource id (or cursor::kIBeam) for a hit.
  virtual std::int32_t GetHitCursor(void* context, CPHitInfo hit);
  virtual void GroupObjects(CPRef<CPSlideObject>& out, CPSlideObjectCollection& objects);
  /// The members (one reference for the caller), or null when the object is no group of this slide.
  virtual CPSlideObjectCollection* UngroupObject(CPSlideObject* group);
  virtual void PlacePlaceholder(CPSlideObject* object, std::int32_t area);
  virtual void InsertPictureById(CPRef<CPSlideObject>& out, std::int32_t imageId, bool usePlaceholder);
  virtual void InsertPictureFromFile(CPRef<CPSlideObject>& out, const std::filesystem::path& path,
                                     bool usePlaceholder);

  // The insert commands (they ask the user interface through insert_services).
  void OnInsertPicture();
  void OnInsertOleObject();
  /// Always disabled: no component can be inserted as an embedded object here.
  void OnUpdateInsertOleObject(framework::CCmdUI* ui);
  void OnInsertChart();
  // The clipboard commands (CPSlideClipboard.cpp): paste and paste special are one undo step each.
  void OnEditPaste();
  void OnEditPasteSpecial();
  void OnEditCopy();
  void OnEditCut();
  void OnUpdateEditPaste(framework::CCmdUI* ui);
  void OnUpdateEditCopy(framework::CCmdUI* ui);

  /// Takes the object off the slide (map and drawing group); its former drawing-order position, or -1.
  std::int32_t DetachObject(CPSlideObject* object);
  std::size_t ObjectCount() const { return objects_.size(); }

  // The drawing side, given by the document when it creates the slide.
  void SetDrawing(IDrawing* drawing);
  IDrawing* GetDrawing() const { return drawing_.get(); }
  IDrawingGroup* DrawingGroup() const { return group_.get(); }
  IAttributeSet* GetBackgroundAttributes() const { return background_.get(); }
  void SetFactory(std::unique_ptr<CPObjectFactory> factory) { factory_ = std::move(factory); }
  CPObjectFactory* Factory() const { return factory_.get(); }
  IPObjectSite* ObjectSite() { return &xObjectSite_; }
  IClientObjectSink* Sink() { return &xCOSink_; }

  /// Raises the use count of the master chain (farthest first), then this slide's.
  void IncrementUseCount(std::int32_t ignored = 0);
  std::int32_t UseCount() const { return useCount_; }

  // Set by the document when it creates the slide.
  void SetSite(IPSSlide* site) { site_ = site; }
  IPSSlide* GetSite() const { return site_; }
  void SetId(std::int32_t id) { id_ = id; }
  std::int32_t UpdateIndex() const { return updateIndex_; }
  void SetUpdateIndex(std::int32_t i) { updateIndex_ = i; }
  void SetNotesSlide(CPSlide* notes) { notes_ = CPRef<CPSlide>(notes); }

  // The slide's undo provider face.
  void AddRef() override { ExternalAddRef(); }
  void Release() override { ExternalRelease(); }
  bool Undo(CPUndoRedoContext& context, CPUndoCommandData& record) override;
  bool Redo(CPUndoRedoContext& context, CPUndoCommandData& record) override;
  bool FreeData(CPUndoCommandData& record) override;

  // The faces of the binary-format components (CPSlideImpEx.cpp).
  using XSlideImpEx = CPSlideImpExFace;
  using XDGImpEx = CPSlideDGImpExFace;
  XSlideImpEx m_xSlideImpEx{this};
  XDGImpEx m_xDGImpEx{this};

protected:
  void OnFinalRelease() override;
  const framework::InterfaceMap* GetInterfaceMap() const override;
  const framework::MessageMap* GetMessageMap() const override;
  void Notify(std::uint32_t hint, std::uintptr_t parameter);
  /// Undo and redo take the slide out of its collection: the selection moves to a slide that stays.
  void LeaveDocument();
  std::int32_t layoutKind_ = 0;

private:
  bool AttachAndRegister();
  /// Takes a group apart again (undo of a grouping, `prepare` false; redo of an ungrouping, true).
  bool UndoGrouping(CPUndoCommandData& r, bool readCount, bool prepare);
  bool Regroup(CPUndoCommandData& r);
  void FreeObjects(CPUndoCommandData& r);
  /// Writes the group and its members into a 0x201 or 0x202 record.
  void WriteGroupRecord(CPUndoCommandData& r, CPSlideObject* group, const std::vector<CPSlideObject*>& members);
  void RecordInsertedObject(CPSlideObject* object);
  void ApplySchemeRecord(CPUndoCommandData& r, bool redo);
  void ApplyBackgroundRecord(CPUndoCommandData& r, bool redo);
  void MarkBackgroundChanged();

  class XObjectSite final : public IPObjectSite {
  public:
    explicit XObjectSite(CPSlide* s) : s_(s) {}
    std::int32_t RemoveObject(CPSlideObject* o) override { return s_->RemoveObject(o); }
    bool AddObject(CPSlideObject* o, std::int32_t p) override { return s_->AddObject(o, p); }
    CPSlide* GetSlide() override { return s_; }
    CPDoc* GetDocument() override { return s_->GetDocument(); }
    bool ActivatePlaceholder(CPSlideObject* o, std::int32_t a, std::int32_t b) override {
      return s_->ActivatePlaceholder(o, a, b);
    }
    CPUpdateCommand* GetUpdateCommand(std::int32_t r, CPSlideObject* o) override { return s_->GetUpdateCommand(r, o); }

  private:
    CPSlide* s_;
  };

  class XCOSink final : public IClientObjectSink {
  public:
    explicit XCOSink(CPSlide* s) : s_(s) {}
    HRESULT QueryInterface(REFIID iid, void** out) override { return s_->ExternalQueryInterface(iid, out); }
    ULONG AddRef() override { return s_->ExternalAddRef(); }
    ULONG Release() override { return s_->ExternalRelease(); }
    HRESULT ContentNotify0(std::int32_t) override { return E_NOTIMPL; }
    HRESULT ContentNotify1(std::int32_t) override { return E_NOTIMPL; }
    HRESULT ContentNotify2() override { return E_NOTIMPL; }
    HRESULT GetContentFlags(std::int32_t*) override { return E_NOTIMPL; }
    HRESULT ContentNotify4(std::int32_t) override { return E_NOTIMPL; }
    HRESULT ContentNotify5() override { return E_NOTIMPL; }
    HRESULT OnBoundsChanged() override { return E_NOTIMPL; }
    HRESULT OnAttributeEvent(std::int32_t flags, IAttributeSet* set) override;
    HRESULT HitTestContent(float, float, float, std::int32_t*) override { return E_NOTIMPL; }
    HRESULT ResolveColor(std::int32_t mode, std::int32_t id, std::uint32_t color, std::uint32_t* out) override;
    HRESULT Paint(std::int32_t, IDrawingsDrawContext*, std::int32_t) override { return S_OK; }

  private:
    CPSlide* s_;
  };

  ComRef<IDrawing> drawing_;
  ComRef<IDrawingGroup> group_;
  ComRef<IAttributeSet> background_;
  std::map<std::int32_t, CPRef<CPSlideObject>> objects_;
  std::unique_ptr<CPObjectFactory> factory_;
  CPUndoCommandData* pendingUndo_ = nullptr;
  XObjectSite xObjectSite_{this};
  XCOSink xCOSink_{this};
  bool sinkRegistered_ = false;

  IPSSlide* site_ = nullptr;
  std::int32_t id_ = 0;
  std::int32_t updateIndex_ = 0;
  bool followObjects_ = true, followScheme_ = true, followBackground_ = true;
  CPColorScheme scheme_;
  std::int32_t useCount_ = 0;
  CPRef<CPSlide> notes_;
  CPSlide* pageOf_ = nullptr;
  bool removed_ = false;
};

/// The 20-byte image of transition settings in undo records.
void WriteAnimationImage(CPUndoCommandData& record, const CPAnimationSettings& s);
CPAnimationSettings ReadAnimationImage(CPUndoCommandData& record);
