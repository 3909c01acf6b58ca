#pragma once
// A drawn thing on a slide: the model side of one client drawing of the drawing library. It holds the
// drawing and its attribute set, its site on the slide, its placeholder role, its text body and the
// content object that gives it its behaviour, answers the drawing library's callbacks and records
// the undo data of its own changes.
#include <cstdint>
#include <vector>

#include "document/CPObject.h"
#include "document/CPRefCount.h"
#include "document/IPUndoCommandProvider.h"
#include "objects/ComRef.h"
#include "objects/CPMatrix.h"
#include "objects/CPRectF.h"
#include "objects/IPObjectSite.h"
#include "objects/IPTextBody.h"
#include "objects/IPTrackObject.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/framework/Requests.h"

class CPBaseObject;
class CPCntrItem;
class CPDoc;
class CPSlide;
struct CPContextMenuInfo;
struct CPEditMessage;
struct IPObjectActivationHost;

/// Undo codes of slide objects.
namespace object_undo {
constexpr std::uint32_t kDelete = 2;
constexpr std::uint32_t kProperties = 259;
constexpr std::uint32_t kAttach = 260;
constexpr std::uint32_t kBoundsAndRotation = 272;
constexpr std::uint32_t kAdjustHandle = 273;
constexpr std::uint32_t kBounds = 274;
constexpr std::uint32_t kRotation = 275;
constexpr std::uint32_t kShapeType = 277;
constexpr std::uint32_t kMasterTextFormat = 278;
constexpr std::uint32_t kTextFormatMarker = 0x301;
}  // namespace object_undo

/// The payload of the text-property requests (1329 set, 1330 get) after the notification header.
struct CPTextPropertyRequest {
  std::uint8_t header[12] = {};
  std::int32_t anchor = 0;
};

class CPSlideObject : public CPObject, public IPUndoCommandProvider {
public:
  static constexpr std::uint32_t kFormatControl = 1000;
  static constexpr std::uint32_t kSetTextProperty = 1329;
  static constexpr std::uint32_t kGetTextProperty = 1330;

  CPSlideObject();
  ~CPSlideObject() override;

  static std::int32_t CollectionId(const CPSlideObject& o) { return o.clientId_; }

  bool OnCmdMsg(framework::CmdMsg& msg) override;
  bool Init() override { return false; }
  bool InitForImport() override { return true; }
  bool EndImport() override { return true; }
  void OnSelect(std::uint32_t) override {}
  void OnDeselect() override {}
  void Deactivate() override;
  /// Takes the object off its slide undoably (nothing for an object that is not on its slide).
  virtual void Delete(std::uint32_t flag = 0);
  /// The removal that CPObject::Remove stands for on objects.
  void Remove(std::uint32_t flag) override { Delete(flag); }
  /// A record for an edit of the object (its own or its content's, with `provider`): none while
  /// recording is suspended, nor on a slide taken out of the document.
  CPUndoCommandData* OpenEditRecord(IPUndoCommandProvider* provider, std::uint32_t code);

  virtual bool IsValid() const;
  /// Makes `content` current (any argument may be null; -1 keeps the shape type), undoably (record 260).
  virtual bool AttachClientObject(CPBaseObject* content, CPBaseObject* tracker, CPBaseObject* sink,
                                  IAttributeSet* attributes, IAttributeSet* parent, std::int32_t shapeType);
  virtual bool EnsureText();
  /// The client drawing with a reference for the caller, null when none.
  virtual IDrawing* GetClientObject() const;
  virtual std::int32_t GetClientId();
  virtual CPSlide* GetSlide() const;
  virtual std::int32_t GetZOrder() const;
  virtual void ChangeZOrder(std::int32_t code);
  virtual std::int32_t GetPlaceholderType() const { return placeholderType_; }
  virtual std::int32_t GetLayoutIndex() const { return layoutIndex_; }
  virtual std::int32_t SetLayoutIndex(std::int32_t index) { return layoutIndex_ = index; }
  virtual std::int32_t GetPlaceholderArea() const { return placeholderArea_; }
  virtual void SetPlaceholderArea(std::int32_t area);
  virtual bool IsPlaceholder() const;
  virtual bool HasPlaceholderType() const { return placeholderType_ > 0; }
  virtual void CopyPropertiesFrom(CPSlideObject* source);
  /// No reference added.
  virtual CPSlideObject* GetMasterObject() const;
  virtual bool IsDrawnShape() const;
  virtual bool IsGroup() const;
  virtual bool CanRotate() const;
  virtual bool IsLineOrTextKind() const;
  virtual bool HasAdjustHandles() const;
  virtual std::int32_t SetTextEditor(IPObjectActivationHost* host, std::uint32_t message, std::uint32_t flags);
  /// The same with a whole message record: a mouse message goes on as above; a typed character
  /// (edit_message::kChar) opens the editor and then becomes its first input.
  std::int32_t SetTextEditor(IPObjectActivationHost* host, const CPEditMessage& message, std::uint32_t flags);
  virtual void AddContextMenuItems(CPContextMenuInfo& menu, bool several);
  /// The document's selection selects this object with the flags (0x1 add, 0x2 toggle, 0x4 replace,
  /// 0x8 remove).
  void Select(std::uint32_t flags) override;
  virtual void SetPropertyUndoable(std::int32_t id, std::int32_t value);
  /// Releases the reference on `attributes` it is given, in every case.
  virtual void ApplyAttributes(std::int32_t reserved, IAttributeSet* attributes, IAttributeSetEnum* ids);
  virtual IPTrackObject* GetTracker(IPTrackHost* host, std::int32_t purpose);
  virtual void FitToSlide();
  virtual void MoveBy(std::int32_t distance, bool horizontal);
  virtual void SetRotation(float angle);
  virtual void Flip(bool horizontal);
  virtual void MoveTo(const CPPointF& point);
  virtual void SetWidth(float width, bool keepMinSide);
  virtual void SetHeight(float height, bool keepMinSide);
  virtual void PrepareTextEntry();
  virtual void CommitTextEdit();
  virtual void SelectTextRange(std::int32_t first, std::int32_t last);
  virtual std::int32_t ActivatePlaceholder(std::int32_t a, std::int32_t b);

  IPTextBody* GetText() const { return text_; }
  CPCntrItem* GetOleItem() const;
  bool IsTextArt() const;
  bool ReleaseText();
  void RefreshAttributes();
  /// The drawing's attribute set with a reference for the caller, null when that fails.
  IAttributeSet* GetProperties() const;
  /// Borrowed: the cached attribute set.
  IAttributeSet* Attributes() const { return attributes_.get(); }
  std::int32_t GetTextAnchor();
  void SetTextAnchor(std::int32_t anchor);
  /// Keeps a copy of the recolour data an import hands over.
  bool SetRecolorInfo(const void* data, std::uint32_t size);
  bool ApplyPictureRecolor();

  // Geometry without undo.
  void GetBounds(CPRectF& out) const;
  CPRectF GetBounds() const {
    CPRectF r;
    GetBounds(r);
    return r;
  }
  void SetBounds(const CPRectF& r);
  float GetRotation() const;
  void SetClientRotation(float angle);
  void GetBoundsAndRotation(CPRectF& bounds, float& angle) const;
  void SetBoundsAndRotation(const CPRectF& bounds, float angle);
  std::int32_t GetClientValue() const;
  void SetClientValue(std::int32_t shapeType);
  std::int32_t GetAdjustHandleCount() const;
  std::int32_t GetAdjustHandleKind(std::int32_t index) const;
  void GetAdjustHandlePos(CPPointF& out, std::int32_t index) const;
  void SetAdjustHandlePos(std::int32_t index, float x, float y);
  void SaveGeometry(CPGeometrySnapshot& s) const;
  void RestoreGeometry(const CPGeometrySnapshot& s);
  void GetTransform(CPMatrix& out) const;
  void GetInverseTransform(CPMatrix& out) const;

  // Geometry with undo.
  void SetBoundsUndoable(const CPRectF& r);
  void SetRotationUndoable(float angle);
  void SetBoundsAndRotationUndoable(const CPRectF& r, float angle);
  void SetClientValueUndoable(std::int32_t shapeType);
  void SetAdjustHandlePosUndoable(std::int32_t index, float x, float y);
  void PostPlaceholderTransform(const CPRectF& oldRect, const CPRectF& newRect);
  void PostMasterTextStyleChange();
  /// Applies a character format to the whole text: master title and body placeholders merge it into
  /// their text style (record 278) too. False without a text body.
  bool ApplyCharFormat(const CHARFORMAT2W& format);

  // The undo provider.
  void AddRef() override { ExternalAddRef(); }
  void Release() override { ExternalRelease(); }
  bool Undo(CPUndoRedoContext& context, CPUndoCommandData& record) override;
  bool Redo(CPUndoRedoContext& context, CPUndoCommandData& record) override;
  bool FreeData(CPUndoCommandData& record) override;

  // Set up by the factories and the slides.
  void SetSite(IPObjectSite* site) { site_ = site; }
  IPObjectSite* GetSite() const { return site_; }
  /// The document of the site, null without one.
  CPDoc* GetDocument() const;
  /// Takes a reference of its own on the drawing.
  void SetClientDrawing(IDrawing* drawing);
  IDrawing* ClientDrawing() const { return drawing_.get(); }
  void SetPlaceholderType(std::int32_t type) { placeholderType_ = type; }
  std::int32_t GetMasterLinkId() const { return masterLinkId_; }
  void SetMasterLinkId(std::int32_t id) { masterLinkId_ = id; }
  const CPRectF& CachedBounds() const { return cachedBounds_; }
  void SetCachedBounds(const CPRectF& r) { cachedBounds_ = r; }
  void SetClientIdCache(std::int32_t id) { clientId_ = id; }
  CPBaseObject* CurrentContent() const { return current_; }
  CPBaseObject* OwnContent() const { return own_.get(); }
  CPBaseObject* PlaceholderContent() const { return placeholder_.get(); }
  CPBaseObject* TextContent() const { return textContent_.get(); }
  /// Each takes a reference of its own; the previous one is released.
  void SetOwnContent(CPBaseObject* c);
  void SetPlaceholderContent(CPBaseObject* c);
  void SetTextContent(CPBaseObject* c);
  void SetTextBody(IPTextBody* text);
  /// The hit handle and last point of the current track (kept for the content's tracker).
  std::int32_t& TrackHandle() { return trackHandle_; }
  CPPointF& TrackLastPoint() { return trackLast_; }
  void ClearTrackHost() { trackHost_ = nullptr; }
  /// The host given with the tracker (the selection's or the view's), null outside tracking.
  IPTrackHost* GetTrackHost() const { return trackHost_; }
  std::int32_t GetTrackPurpose() const { return trackPurpose_; }
  /// The activation host of a running in-place activation (kept from SetTextEditor to Deactivate).
  IPObjectActivationHost* GetEditorHost() const { return editor_; }
  /// Whether a content of the object is being edited in place (text, text art, embedded object).
  bool IsInPlaceActive() const { return inPlace_; }
  void SetInPlaceActive(bool on) { inPlace_ = on; }
  IClientObjectSink* Sink() { return &xCOSink_; }
  IPCOSObject* ContentSink() const { return contentSink_; }
  IPTrackObject* ContentTracker() const { return contentTracker_; }
  void SetContentFaces(CPBaseObject* current, IPTrackObject* tracker, IPCOSObject* sink);

  // The show face: the size of the outer rectangle on the show device, 0 while not shown.
  std::int32_t GetHeight() override;
  std::int32_t GetWidth() override;
  void Paint(IPPaintContext* context, std::int32_t x, std::int32_t y, std::int32_t value) override;

protected:
  void OnFinalRelease() override;
  const framework::MessageMap* GetMessageMap() const override;

private:
  void Notify(std::uint32_t h, std::uintptr_t parameter) const;
  CPUndoCommandData* OpenRecord(std::uint32_t code);
  void WriteAttachHalf(CPUndoCommandData& r);
  void ApplyAttachHalf(CPUndoCommandData& r);
  void ReplayProperties(CPUndoCommandData& r, bool redo);
  void OnSetTextProperty(CPTextPropertyRequest* request, std::int32_t* result);
  void OnGetTextProperty(CPTextPropertyRequest* request, std::int32_t* result);
  void OnSetCharFormat(CPCharFormatRequest* request, std::int32_t* result);
  void OnGetCharFormat(CPCharFormatRequest* request, std::int32_t* result);
  void OnSetParaFormat(CPParaFormatRequest* request, std::int32_t* result);
  void OnGetParaFormat(CPParaFormatRequest* request, std::int32_t* result);
  void OnChangeCase(std::int32_t* command, std::int32_t* result);
  void OnGrowFont(std::int32_t* grow, std::int32_t* result);
  /// The slide's colour of this body's text: scheme colour 3 for titles, 1 for the rest.
  bool BodySchemeTextColor(std::uint32_t& out) const;

  class XCOSink final : public IClientObjectSink {
  public:
    explicit XCOSink(CPSlideObject* o) : o_(o) {}
    HRESULT QueryInterface(REFIID iid, void** out) override { return o_->ExternalQueryInterface(iid, out); }
    ULONG AddRef() override { return o_->ExternalAddRef(); }
    ULONG Release() override { return o_->ExternalRelease(); }
    HRESULT ContentNotify0(std::int32_t v) override;
    HRESULT ContentNotify1(std::int32_t v) override;
    HRESULT ContentNotify2() override;
    HRESULT GetContentFlags(std::int32_t* flags) override;
    HRESULT ContentNotify4(std::int32_t v) override;
    HRESULT ContentNotify5() override;
    HRESULT OnBoundsChanged() override;
    HRESULT OnAttributeEvent(std::int32_t flags, IAttributeSet* set) override;
    HRESULT HitTestContent(float x, float y, float tolerance, std::int32_t* part) override;
    HRESULT ResolveColor(std::int32_t mode, std::int32_t id, std::uint32_t color, std::uint32_t* out) override;
    HRESULT Paint(std::int32_t phase, IDrawingsDrawContext* context, std::int32_t value) override;

  private:
    CPSlideObject* o_;
  };

  /// The text body's site: the object's site, except that a slide out of the document gives the body
  /// no document to record into.
  class XTextSite final : public IPObjectSite {
  public:
    explicit XTextSite(CPSlideObject* o) : o_(o) {}
    CPDoc* GetDocument() override;
    std::int32_t RemoveObject(CPSlideObject* object) override {
      return o_->site_ ? o_->site_->RemoveObject(object) : -1;
    }
    bool AddObject(CPSlideObject* object, std::int32_t position) override {
      return o_->site_ && o_->site_->AddObject(object, position);
    }
    CPSlide* GetSlide() override { return o_->GetSlide(); }
    bool ActivatePlaceholder(CPSlideObject* object, std::int32_t a, std::int32_t b) override {
      return o_->site_ && o_->site_->ActivatePlaceholder(object, a, b);
    }
    CPUpdateCommand* GetUpdateCommand(std::int32_t request, CPSlideObject* object) override {
      return o_->site_ ? o_->site_->GetUpdateCommand(request, object) : nullptr;
    }

  private:
    CPSlideObject* o_;
  };

  class XTrackObject final : public IPTrackObject {
  public:
    explicit XTrackObject(CPSlideObject* o) : o_(o) {}
    std::int32_t BeginTrack(CPTrackEvent& e) override;
    std::int32_t TrackTo(CPTrackEvent& e) override;
    std::int32_t EndTrack(CPTrackEvent& e) override;
    std::int32_t CancelTrack() override;
    std::int32_t DrawFeedback(IDrawingsDrawContext* c) override;
    std::int32_t DrawHandles(IPHandlePainter* dc, IPCoordsMapping* m) override;
    std::int32_t DrawOverlay(IDrawingsDrawContext* c) override;
    std::int32_t GetCursor(const CPPointF& p) override;
    std::int32_t HitTest(const CPPointF& p) override;
    std::int32_t HitTestEx(const CPPointF& p, CPHitResult& out) override;
    std::int32_t OnClick(CPClickEvent& c) override;

  private:
    IPTrackObject* t() const { return o_->contentTracker_; }
    CPSlideObject* o_;
  };

  CPBaseObject* current_ = nullptr;
  CPRef<CPBaseObject> own_;
  CPRef<CPBaseObject> placeholder_;
  CPRef<CPBaseObject> textContent_;
  CPRef<CPBaseObject> restored_;  // a current content brought back by undo that no member holds
  ComRef<IAttributeSet> attributes_;
  std::int32_t clientId_ = 0;
  CPRectF cachedBounds_;
  IPObjectSite* site_ = nullptr;
  ComRef<IDrawing> drawing_;
  IPTextBody* text_ = nullptr;  // one reference
  std::vector<std::uint8_t> recolor_;
  std::int32_t sourcePictureId_ = 0;
  IPTrackHost* trackHost_ = nullptr;
  std::int32_t trackPurpose_ = 0;
  std::int32_t trackHandle_ = -1;
  CPPointF trackLast_;
  IPObjectActivationHost* editor_ = nullptr;
  bool inPlace_ = false;
  std::int32_t masterLinkId_ = -1;
  std::int32_t placeholderType_ = 0;
  std::int32_t placeholderArea_ = 0;
  std::int32_t layoutIndex_ = -1;
  XCOSink xCOSink_{this};
  IPCOSObject* contentSink_ = nullptr;
  XTrackObject xTrackObject_{this};
  XTextSite xTextSite_{this};
  IPTrackObject* contentTracker_ = nullptr;
  bool sinkRegistered_ = false;
};

using CPSlideObjectRef = CPRef<CPSlideObject>;
