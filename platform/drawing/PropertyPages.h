#pragma once
// The faces the object property sheet works through: a drawing names the pages of its sheet
// (ISpecifyPropertyPages), and the sheet's source and destination objects offer the attribute set to
// show or to apply, colour resolution and a few named values such as the display unit of lengths
// (IVLAttrSupport, IVLAttrSupport2). The page class ids of every page the program knows, the page
// sets of the drawing kinds, and AttrSupportValues, the named values of a source, live here too.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

struct IAttributeSet;

/// A counted array of class ids; the array is allocated with drawing::TaskMemAlloc and freed by the
/// receiver with drawing::TaskMemFree.
struct CAUUID {
  ULONG cElems = 0;
  GUID* pElems = nullptr;
};

struct ISpecifyPropertyPages : IUnknown {
  VL_INTERFACE("{B196B28B-BAB4-101A-B69C-00AA00341D07}")
  /// The page class ids in page order; E_FAIL when there are none.
  virtual HRESULT GetPages(CAUUID* pages) = 0;
};

/// The attribute side of an object the property sheet edits.
struct IVLAttrSupport : IUnknown {
  VL_INTERFACE("{6A1D2C57-0E4B-4F3A-9C1E-52B0A7D4E301}")
  /// The attribute set, with one reference for the caller. E_INVALIDARG for a null out pointer,
  /// E_FAIL when there is none.
  virtual HRESULT GetAttributeSet(IAttributeSet** out) = 0;
  /// Not used by the sheet.
  virtual HRESULT Reserved() = 0;
  /// Applies the attribute set (the destination of the sheet); E_NOTIMPL on a source.
  virtual HRESULT ApplyAttributes() = 0;
  /// The RGB of a colour value of property `propertyId` (0 stands for the fill colour 385); `flag` 0
  /// resolves with the object's own attributes, other flags with the defaults.
  virtual HRESULT ResolveColor(std::int32_t flag, std::int32_t propertyId, std::uint32_t value,
                               std::uint32_t* out) = 0;
};

/// Named values of the object ("UnitName", "Pt2Unit").
struct IVLAttrSupport2 : IVLAttrSupport {
  VL_INTERFACE("{6A1D2C57-0E4B-4F3A-9C1E-52B0A7D4E302}")
  /// S_OK when the value is there and not empty, otherwise S_FALSE.
  virtual HRESULT HasAttribute(std::u16string_view key) = 0;
  /// S_OK when the value is there and a boolean, otherwise E_INVALIDARG.
  virtual HRESULT IsBooleanAttribute(std::u16string_view key) = 0;
  /// S_OK and a copy of the value; E_INVALIDARG (out untouched) when there is none.
  virtual HRESULT GetAttribute(std::u16string_view key, VARIANT* out) = 0;
};

namespace drawing {

void* TaskMemAlloc(std::size_t bytes);
void TaskMemFree(void* block);

/// Hands `ids` out as a new counted array: E_FAIL when there are none or the array cannot be made.
HRESULT CopyPages(std::span<const GUID> ids, CAUUID* out);

/// The class ids of the property pages, as the drawings name them.
namespace pages {
inline constexpr GUID kFill = com::MakeGuid("{0B6E1F10-5C3A-4E7B-9A11-7D2C40000001}");
inline constexpr GUID kTextBox = com::MakeGuid("{0B6E1F10-5C3A-4E7B-9A11-7D2C40000002}");
inline constexpr GUID kFillEffects = com::MakeGuid("{0B6E1F10-5C3A-4E7B-9A11-7D2C40000003}");
inline constexpr GUID kPosition = com::MakeGuid("{0B6E1F10-5C3A-4E7B-9A11-7D2C40000004}");
inline constexpr GUID kArrows = com::MakeGuid("{0B6E1F10-5C3A-4E7B-9A11-7D2C40000005}");
inline constexpr GUID kLine = com::MakeGuid("{0B6E1F10-5C3A-4E7B-9A11-7D2C40000006}");
inline constexpr GUID kSize = com::MakeGuid("{0B6E1F10-5C3A-4E7B-9A11-7D2C40000007}");
inline constexpr GUID kRotation = com::MakeGuid("{0B6E1F10-5C3A-4E7B-9A11-7D2C40000008}");
inline constexpr GUID kShadow = com::MakeGuid("{0B6E1F10-5C3A-4E7B-9A11-7D2C40000009}");
inline constexpr GUID kBackground = com::MakeGuid("{0B6E1F10-5C3A-4E7B-9A11-7D2C4000000A}");
// A page the kind does not have, in the place the page has for the other kinds, so that every set
// keeps the same page at the same index.
inline constexpr GUID kNoFill = com::MakeGuid("{0B6E1F10-5C3A-4E7B-9A11-7D2C40000101}");
inline constexpr GUID kNoTextBox = com::MakeGuid("{0B6E1F10-5C3A-4E7B-9A11-7D2C40000102}");
inline constexpr GUID kNoFillEffects = com::MakeGuid("{0B6E1F10-5C3A-4E7B-9A11-7D2C40000103}");
inline constexpr GUID kNoArrows = com::MakeGuid("{0B6E1F10-5C3A-4E7B-9A11-7D2C40000105}");
inline constexpr GUID kNoRotation = com::MakeGuid("{0B6E1F10-5C3A-4E7B-9A11-7D2C40000108}");

/// The indexes of the object pages, the same in every object set.
constexpr int kFillIndex = 0, kTextBoxIndex = 1, kFillEffectsIndex = 2, kPositionIndex = 3, kArrowsIndex = 4,
              kLineIndex = 5, kSizeIndex = 6, kRotationIndex = 7, kShadowIndex = 8;
}  // namespace pages

enum class PageSetKind { Shape, TextBox, Picture, Line, Connector, FreeForm, Group, Background };

/// The pages of a kind's sheet, in page order.
std::span<const GUID> PageSetOf(PageSetKind kind);

/// The named values of a sheet source: "UnitName" (the display unit's name, string 16603 when the
/// machine's measurement system is metric, 16602 otherwise) and "Pt2Unit" (points to that unit: 2.54/72
/// or 1/72), with the answers of IVLAttrSupport2.
class AttrSupportValues {
public:
  /// Fills the two display-unit values from the machine facts.
  void Init();
  void Set(std::u16string key, std::u16string name, VARIANT value);
  HRESULT Has(std::u16string_view key) const;
  HRESULT IsBoolean(std::u16string_view key) const;
  HRESULT Get(std::u16string_view key, VARIANT* out) const;

private:
  struct Record {
    std::u16string name;
    VARIANT value;
  };
  const Record* Find(std::u16string_view key) const;
  std::map<std::u16string, Record, std::less<>> records_;
};

/// Points to the display unit of the machine's measurement system (2.54 / 72 metric, 1 / 72 otherwise)
/// and the unit's name.
double PointsToDisplayUnit();
std::u16string DisplayUnitName();

namespace unit_strings {
constexpr std::uint32_t kInches = 16602, kCentimetres = 16603;
}

}  // namespace drawing
