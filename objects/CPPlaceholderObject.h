#pragma once
// The content of an empty placeholder: it shows the prompt of its placeholder type in the editing
// views, is hit on its frame and its outer rectangle, and turns a click into the slide filling the
// placeholder, after which the new content (a text box, for instance) takes the activation over.
#include <cstdint>

#include "objects/CPBaseObject.h"

/// The prompts of empty placeholders: string 17387 + placeholder type.
namespace placeholder_prompt {
constexpr std::uint32_t kFirstString = 17387;
// The prompt block ends with type 25; the strings after it belong to other resources (17413 is the
// sorter's zoom list), so pictures (26) and later types have no prompt.
constexpr std::int32_t kLastType = 25;
constexpr std::size_t kMaxLength = 4095;
}  // namespace placeholder_prompt

class CPPlaceholderObject : public CPBaseObject {
public:
  /// Placeholder types that any click activates, and those that only a double click activates.
  static bool IsClickToEdit(std::int32_t type);
  static bool IsDoubleClickToEdit(std::int32_t type);

  /// Always a `CPPlaceholderObject`, also for master placeholders.
  CPBaseObject* Clone(CPSlideObject* newOwner) const override;
  bool IsDrawnShape() const override { return false; }
  bool IsLineOrTextKind() const override { return false; }
  bool HasAdjustHandles() const override { return false; }
  /// The slide fills the placeholder; when it puts another content in its place, that content takes
  /// the activation. The slide's answer: 1 filled, 2 not.
  std::int32_t Activate(IPObjectActivationHost* host, std::uint32_t message, std::uint32_t flags) override;
  void AddContextMenuItems(CPContextMenuInfo&, bool) override {}

  HRESULT GetContentFlags(std::int32_t* flags) override;
  HRESULT OnPropertiesChanged(std::int32_t flags, IAttributeSet*) override { return flags == 1 || flags == 2 ? 0 : 1; }
  HRESULT HitTestContent(float x, float y, std::int32_t* part) override;
  /// Phase 1 in the editing views only: the prompt of the placeholder type.
  HRESULT Paint(std::int32_t phase, IDrawingsDrawContext* context, std::int32_t value) override;

  std::int32_t DrawHandles(IPHandlePainter* dc, IPCoordsMapping* mapping) override;
  std::int32_t HitTest(const CPPointF& point) override;
  std::int32_t HitTestEx(const CPPointF& point, CPHitResult& out) override;
  std::int32_t OnClick(CPClickEvent& click) override;

protected:
  CPBaseObject* NewOfKind() const override { return new CPPlaceholderObject; }

private:
  /// The hit test before the rotation handle is hidden.
  std::int32_t RawHitTest(const CPPointF& point);
};

/// Placeholders of masters (types 1 to 10): a click on them is taken but starts nothing.
class CPMasterPHObject : public CPPlaceholderObject {
public:
  std::int32_t OnClick(CPClickEvent& click) override;

protected:
  CPBaseObject* NewOfKind() const override { return new CPMasterPHObject; }
};
