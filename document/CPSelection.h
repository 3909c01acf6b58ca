#pragma once
// What the model asks of the document's selection. The selection itself (slides and objects selected,
// deleted, reordered and formatted as a whole) implements this face and is installed in the document
// with CPDoc::SetSelection.
#include <cstdint>

class CPSlideObject;

namespace select_flags {
constexpr std::uint32_t kAdd = 0x1;
constexpr std::uint32_t kToggle = 0x2;
constexpr std::uint32_t kReplace = 0x4;
constexpr std::uint32_t kRemove = 0x8;
constexpr std::uint32_t kNotify = 0xF0000000;
}  // namespace select_flags

class CPSelection {
public:
  virtual ~CPSelection() = default;
  virtual void SelectObject(CPSlideObject* object, std::uint32_t flags) = 0;
  /// The object properties of the selection (page, parent).
  virtual void ShowProperties(std::int32_t page, void* parent) = 0;
};
