#pragma once
// The pages of the object property sheet (fill, fill effects, line, arrows, shadow, text box, size,
// position, rotation, the slide background, and the page a kind does not have), registered for the
// class ids the drawings name, and the shell's property sheets: the implementation of
// IPPropertySheets that runs COlePropSheet over a CPShowObjectPropsHook or CPShowSlidePropsHook.
#include <QString>
#include <cstdint>

#include "document/CPSlide.h"
#include "objects/CPSelection.h"
#include "objects/CPSlideObject.h"

namespace vl {

/// Registers the page classes with the object property sheet. Idempotent.
void RegisterPropertyPages();

/// The shell's property sheets: installed by the application while it lives.
class CPPropertySheets final : public IPPropertySheets {
public:
  bool ShowObjectProperties(CPSelection& selection, std::int32_t page, void* parent) override;
  bool ShowSlideProperties(CPSelection& selection, std::int32_t page, void* parent) override;
};

/// Installs the pages, the sheet runner (COlePropSheet) and the property sheets. Idempotent.
void InstallPropertySheets();
void UninstallPropertySheets();

/// Object names of the page controls (for tests and screenshots).
namespace page_controls {
inline const char* const kFillType = "FillType";
inline const char* const kFillColor = "FillColor";
inline const char* const kWidth = "SizeWidth";
inline const char* const kHeight = "SizeHeight";
}  // namespace page_controls

}  // namespace vl
