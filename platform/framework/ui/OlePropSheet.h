#pragma once
// The object property sheet: it edits the attributes of objects it does not know. SetObjects takes
// the source (the first object: the attribute set to show, its page list, the display unit, colour
// resolution through IVLAttrSupport and IVLAttrSupport2) and the destination (the second object). The
// pages come from the class ids the source's ISpecifyPropertyPages names, each made by the factory
// registered for its class id. The pages edit a working copy of the source's set; Apply writes every
// value that differs from what the sheet was given into the destination's set and asks it to apply
// them; OK leaves those values there and closes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/Guid.h"
#include "platform/drawing/PropertyPages.h"
#include "platform/framework/ui/Dialogs.h"

struct IAttributeSet;

namespace framework::ui {

class COlePropSheet;

/// A page of the object property sheet. It fills its controls from the sheet's working set when it
/// becomes active and writes what the user changed back when it is left (or on Apply and OK).
class COlePropPage : public CXHelpPropertyPage {
public:
  static constexpr std::uint32_t kTemplate = 1246;
  COlePropPage(const GUID& classId, std::uint32_t templateId = kTemplate);
  const GUID& ClassId() const { return classId_; }
  COlePropSheet* OleSheet() const;

  bool OnSetActive() override;
  bool OnKillActive() override;

protected:
  /// Controls from the working set.
  virtual void ReadValues(IAttributeSet* working) = 0;
  /// What the user changed into the working set; false keeps the page (a value was refused).
  virtual bool WriteValues(IAttributeSet* working) = 0;

private:
  GUID classId_;
};

using OlePropPageFactory = std::function<COlePropPage*(const GUID& classId)>;
/// Registers the page made for a class id (a second registration replaces the first; null removes).
void RegisterOlePropPage(const GUID& classId, OlePropPageFactory factory);
bool IsOlePropPageRegistered(const GUID& classId);

class COlePropSheet : public CXHelpPropertySheet {
public:
  COlePropSheet(const QString& caption, QWidget* parent, int firstPage);
  ~COlePropSheet() override;

  /// The source first, then the destination (both asked for IVLAttrSupport2).
  void SetObjects(int count, IUnknown* const* objects);
  /// One page per class id of the source's page list, in order; a class id without a factory is
  /// skipped. False when there is no page.
  bool CreatePages();

  /// The set the pages edit (a copy of the source's) and the source's own.
  IAttributeSet* Working() const { return working_; }
  IAttributeSet* Original() const { return original_; }
  /// The RGB of a colour value through the source (flag 0: with the object's own attributes).
  std::uint32_t ResolveColor(std::int32_t propertyId, std::uint32_t value) const;
  /// The display unit: points times Pt2Unit gives the unit named UnitName (points without a source).
  double Pt2Unit() const { return pt2Unit_; }
  const std::u16string& UnitName() const { return unitName_; }
  /// Writes the changed values into the destination's set (Apply and OK). False when the active page
  /// refused its values.
  bool CommitToDestination();

protected:
  void OnApply() override;
  void OnOK() override;

private:
  IVLAttrSupport2* source_ = nullptr;       // counted
  IVLAttrSupport2* destination_ = nullptr;  // counted
  IAttributeSet* original_ = nullptr;       // counted
  IAttributeSet* working_ = nullptr;        // counted
  double pt2Unit_ = 1.0;
  std::u16string unitName_;
  std::vector<std::unique_ptr<COlePropPage>> owned_;
};

}  // namespace framework::ui
