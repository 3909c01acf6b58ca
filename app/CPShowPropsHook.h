#pragma once
// The bridge between the document's selection and the object property sheet while the sheet is open.
// The hook's primary face is the sheet's source (the attribute set to show, the page list, the display
// unit, colour resolution); its catcher is the destination: the sheet writes the values to apply into
// the catcher's set and asks it to apply them, and the hook makes one undoable change of them.
// CPShowObjectPropsHook edits the selected objects, CPShowSlidePropsHook the selected slides'
// backgrounds. Each showing of the sheet replaces the previous application instead of stacking on it.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "document/CPRefCount.h"
#include "document/CPUndoCommand.h"
#include "objects/ComRef.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/PropertyPages.h"

class CPSelection;
class CPSlide;

/// Ids of the geometry entries the object hook puts beside the drawing properties (floats as their
/// bit patterns, percentages as integers).
namespace sheet_geometry {
constexpr std::int32_t kLeft = 10001, kRight = 10002, kTop = 10003, kBottom = 10004, kWidth = 10005,
                       kHeight = 10006, kWidthPercent = 10007, kHeightPercent = 10008, kRotation = 10009,
                       kSlideWidth = 10010, kSlideHeight = 10011;
constexpr bool IsGeometry(std::int32_t id) { return id >= kLeft && id <= kSlideHeight; }
std::int32_t FloatBits(float value);
float BitsFloat(std::int32_t bits);
}  // namespace sheet_geometry

namespace sheet_strings {
constexpr std::uint32_t kCaption = 17328;
}

class CPShowPropsHook : public IVLAttrSupport2, public ISpecifyPropertyPages {
public:
  /// What runs the sheet: the caption, the parent window, the page selected first and the two objects
  /// (the source first, then the catcher). Answers 1 (IDOK) when the sheet closed with OK.
  using SheetRunner =
      std::function<int(const std::u16string& caption, void* parent, std::int32_t page, IUnknown* const* objects,
                        std::int32_t count)>;
  /// Installs the runner (the shell installs the object property sheet); answers the previous one.
  static SheetRunner SetSheetRunner(SheetRunner runner);

  /// Deletes the hook; nothing on null.
  static void Destroy(CPShowPropsHook* hook) { delete hook; }
  std::int32_t ShowPropertySheet(void* parent, std::int32_t page);

  // The source face. AddRef and Release answer 1: the creator owns the hook.
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetAttributeSet(IAttributeSet** out) override;
  HRESULT Reserved() override { return E_NOTIMPL; }
  HRESULT ApplyAttributes() override { return E_NOTIMPL; }
  HRESULT ResolveColor(std::int32_t flag, std::int32_t propertyId, std::uint32_t value, std::uint32_t* out) override;
  HRESULT HasAttribute(std::u16string_view key) override { return values_.Has(key); }
  HRESULT IsBooleanAttribute(std::u16string_view key) override { return values_.IsBoolean(key); }
  HRESULT GetAttribute(std::u16string_view key, VARIANT* out) override { return values_.Get(key, out); }
  HRESULT GetPages(CAUUID* pages) override;

  IVLAttrSupport2* Source() { return this; }
  IVLAttrSupport2* Catcher() { return &catcher_; }
  CPSelection* Owner() const { return owner_; }

protected:
  explicit CPShowPropsHook(CPSelection* owner) : owner_(owner) {}
  virtual ~CPShowPropsHook() = default;
  bool Init();

  virtual std::uint32_t DoResolveColor(std::int32_t flag, std::int32_t propertyId, std::uint32_t value) {
    (void)flag, (void)propertyId, (void)value;
    return 0;
  }
  /// The drawing that names the pages, with one reference; null when there is none.
  virtual ISpecifyPropertyPages* GetPageProvider() { return nullptr; }
  /// A new set with a copy of the target's attributes (and its parent link), one reference; null on
  /// failure.
  virtual IAttributeSet* CreateAttributeCopy() { return nullptr; }
  /// Gives the drawing properties of `set` (geometry entries taken out) to the targets. False when
  /// there was nothing to give.
  virtual bool ApplyToTargets(IAttributeSet* set) {
    (void)set;
    return false;
  }
  virtual void AddSheetAttributes(IAttributeSet* set) { (void)set; }
  /// False when no geometry entry changed anything.
  virtual bool ApplyGeometry(IAttributeSet* set) {
    (void)set;
    return false;
  }
  /// A copy of the attributes of `from` (parent link kept), one reference; null on failure.
  static IAttributeSet* CopyOf(IAttributeSet* from);
  /// A copy of `set` without the geometry entries, one reference.
  static IAttributeSet* WithoutGeometry(IAttributeSet* set);

private:
  class XAttributeCatcher final : public IVLAttrSupport2 {
  public:
    explicit XAttributeCatcher(CPShowPropsHook* hook) : hook_(hook) {}
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetAttributeSet(IAttributeSet** out) override;
    HRESULT Reserved() override { return E_NOTIMPL; }
    HRESULT ApplyAttributes() override;
    HRESULT ResolveColor(std::int32_t, std::int32_t, std::uint32_t, std::uint32_t*) override { return E_NOTIMPL; }
    HRESULT HasAttribute(std::u16string_view key) override { return hook_->values_.Has(key); }
    HRESULT IsBooleanAttribute(std::u16string_view key) override { return hook_->values_.IsBoolean(key); }
    HRESULT GetAttribute(std::u16string_view key, VARIANT* out) override { return hook_->values_.Get(key, out); }
    ComRef<IAttributeSet> set;

  private:
    CPShowPropsHook* hook_;
  };

  bool FillPageList();
  /// Takes back the sheet's previous application, but only while it is still the latest undo step.
  void UndoLastApplication();
  /// One undo step of the catcher's values; remembers the step it made (none when nothing changed).
  void ApplyCatcher();

  CPSelection* owner_;
  std::vector<GUID> pages_;
  ComRef<IAttributeSet> sheetSet_;
  drawing::AttrSupportValues values_;
  XAttributeCatcher catcher_{this};
  bool nothingApplied_ = true;
  CPRefPtr<CPUndoCommand> lastApplication_;
};

class CPShowObjectPropsHook final : public CPShowPropsHook {
public:
  /// Null when the hook cannot be made (nothing selected, no pages, no attribute set).
  static CPShowObjectPropsHook* Create(CPSelection* selection);

protected:
  explicit CPShowObjectPropsHook(CPSelection* owner) : CPShowPropsHook(owner) {}
  std::uint32_t DoResolveColor(std::int32_t flag, std::int32_t propertyId, std::uint32_t value) override;
  ISpecifyPropertyPages* GetPageProvider() override;
  IAttributeSet* CreateAttributeCopy() override;
  bool ApplyToTargets(IAttributeSet* set) override;
  void AddSheetAttributes(IAttributeSet* set) override;
  bool ApplyGeometry(IAttributeSet* set) override;

private:
  float left_ = 0, top_ = 0, right_ = 0, bottom_ = 0, rotation_ = 0;
  /// The geometry entries as they were given to the sheet: an entry is applied only when the sheet
  /// changed it, so that several objects keep their own places and sizes.
  std::map<std::int32_t, std::int32_t> given_;
};

class CPShowSlidePropsHook final : public CPShowPropsHook {
public:
  /// Null without a current slide, pages or background set.
  static CPShowSlidePropsHook* Create(CPSelection* selection);

protected:
  explicit CPShowSlidePropsHook(CPSelection* owner) : CPShowPropsHook(owner) {}
  std::uint32_t DoResolveColor(std::int32_t flag, std::int32_t propertyId, std::uint32_t value) override;
  ISpecifyPropertyPages* GetPageProvider() override;
  IAttributeSet* CreateAttributeCopy() override;
  bool ApplyToTargets(IAttributeSet* set) override;
};
