#pragma once
// The object factories of a slide: they make every slide object with its client drawing, a
// document-wide unique id, the document's defaults as inherited values and the content that fits the
// shape type, and later give objects another content (text box, picture, embedded object, chart,
// placeholder). The normal factory serves slides the user edits; the import factory serves slides
// being read and completes each object afterwards.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>

#include "document/CPRefCount.h"
#include "objects/ComRef.h"
#include "platform/drawing/DrawingInterfaces.h"

class CPBaseObject;
class CPCntrItem;
class CPSlide;
class CPSlideObject;
struct IPObjectSite;

/// The copy of one object into another slide (made by the slide copy).
struct CPObjectCopyContext {
  CPSlide* target = nullptr;
  IPObjectSite* site = nullptr;
  CPSlideObject* source = nullptr;
  IDrawing* sourceDrawing = nullptr;
  CPRef<CPSlideObject> newObject;
  ComRef<IDrawing> newDrawing;
  std::map<std::int32_t, std::int32_t> idMap;
};

class CPObjectFactory {
public:
  /// The counter runs in 1..0xFFFF.
  static constexpr std::int32_t kMaxCounter = 0xFFFF;

  CPObjectFactory() = default;
  CPObjectFactory(const CPObjectFactory&) = delete;
  CPObjectFactory& operator=(const CPObjectFactory&) = delete;
  virtual ~CPObjectFactory() = default;

  virtual void Release() { delete this; }
  /// Out: a new object with one reference, null when it cannot be made.
  virtual void CreateShapeObject(CPRef<CPSlideObject>& out, IPObjectSite* site, std::int32_t shapeType,
                                 std::int32_t variant, std::int32_t placeholderType) = 0;
  // The content changes take the object as a counted reference (released before they return).
  virtual bool CreateOleObject(CPRef<CPSlideObject> object, CPCntrItem* item) = 0;
  virtual bool CreateTextObject(CPRef<CPSlideObject> object, std::int32_t ignored) = 0;
  virtual bool CreatePictureObject(CPRef<CPSlideObject> object, std::int32_t pictureId) = 0;
  virtual bool CreateChartObject(CPRef<CPSlideObject> object, CPCntrItem* item) = 0;
  virtual bool CreateLettrixObject(CPRef<CPSlideObject> object, CPCntrItem* item) = 0;
  virtual bool CreatePlaceholder(CPRef<CPSlideObject> object, std::int32_t placeholderType) = 0;
  virtual bool FinishObject(CPRef<CPSlideObject> object) = 0;
  virtual std::int32_t SetIdCounter(std::int32_t value) { return counter_ = value; }
  virtual std::int32_t GetIdCounter() const { return counter_; }
  virtual bool CreateObjectFrom(CPObjectCopyContext& context) = 0;

  /// The next id for an object of a slide: (slide id << 16) | (slide id & 0x80000000) | counter.
  /// The counter wraps within 1..0xFFFF and skips ids the slide already holds; 0 when every id is taken.
  std::int32_t MakeId(const CPSlide* slide);
  static std::int32_t ComposeId(std::int32_t slideId, std::int32_t counter);

  /// The drawing of a shape type: class by type, default set as parent, id. Null when it cannot be made.
  static IDrawing* CreateDrawing(std::int32_t shapeType, std::int32_t id, IAttributeSet* defaults,
                                 std::int32_t variant, bool importing);
  static void SetShapeType(IDrawing* drawing, std::int32_t type);
  static void PrepareLine(IDrawing* drawing);
  static void PrepareTextBox(IDrawing* drawing, bool importing);
  static void PreparePicture(IDrawing* drawing);
  static bool PrepareConnector(IDrawing* drawing, std::int32_t routing);

protected:
  /// Attaches c as current, tracker and sink content (no attribute set, no parent, shape type kept).
  static void AttachAll(CPSlideObject& object, CPBaseObject* c);
  /// A new drawing-library attribute set with the values (id, value pairs), null when none can be made.
  static ComRef<IAttributeSet> MakeSet(std::initializer_list<std::pair<std::int32_t, std::int32_t>> values);

  std::int32_t counter_ = 0;
};

class CPNormalObjectFactory final : public CPObjectFactory {
public:
  CPNormalObjectFactory();
  void CreateShapeObject(CPRef<CPSlideObject>& out, IPObjectSite* site, std::int32_t shapeType, std::int32_t variant,
                         std::int32_t placeholderType) override;
  bool CreateOleObject(CPRef<CPSlideObject> object, CPCntrItem* item) override;
  bool CreateTextObject(CPRef<CPSlideObject> object, std::int32_t ignored) override;
  bool CreatePictureObject(CPRef<CPSlideObject> object, std::int32_t pictureId) override;
  bool CreateChartObject(CPRef<CPSlideObject> object, CPCntrItem* item) override;
  bool CreateLettrixObject(CPRef<CPSlideObject> object, CPCntrItem* item) override;
  bool CreatePlaceholder(CPRef<CPSlideObject> object, std::int32_t placeholderType) override;
  bool FinishObject(CPRef<CPSlideObject>) override { return true; }
  bool CreateObjectFrom(CPObjectCopyContext& context) override;

  IAttributeSet* DefaultsA() const { return a_.get(); }
  IAttributeSet* DefaultsB() const { return b_.get(); }

private:
  /// Gives the object a new own content with the set N and the parent; false when Init fails.
  bool ChangeOwnContent(CPSlideObject& object, CPBaseObject* content, IAttributeSet* n, IAttributeSet* parent,
                        bool runInit);
  ComRef<IAttributeSet> a_;
  ComRef<IAttributeSet> b_;
};

class CPImportObjectFactory final : public CPObjectFactory {
public:
  CPImportObjectFactory();
  void CreateShapeObject(CPRef<CPSlideObject>& out, IPObjectSite* site, std::int32_t shapeType, std::int32_t variant,
                         std::int32_t placeholderType) override;
  bool CreateOleObject(CPRef<CPSlideObject> object, CPCntrItem* item) override;
  bool CreateTextObject(CPRef<CPSlideObject> object, std::int32_t ignored) override;
  bool CreatePictureObject(CPRef<CPSlideObject> object, std::int32_t pictureId) override;
  bool CreateChartObject(CPRef<CPSlideObject> object, CPCntrItem* item) override;
  bool CreateLettrixObject(CPRef<CPSlideObject> object, CPCntrItem* item) override;
  bool CreatePlaceholder(CPRef<CPSlideObject> object, std::int32_t placeholderType) override;
  bool FinishObject(CPRef<CPSlideObject> object) override;
  bool CreateObjectFrom(CPObjectCopyContext& context) override;

  IAttributeSet* DefaultsI() const { return i_.get(); }

private:
  bool ChangeOwnContent(CPSlideObject& object, CPBaseObject* content, IAttributeSet* n);
  ComRef<IAttributeSet> i_;
};
