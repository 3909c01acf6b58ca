#pragma once
// The group drawing (shape type 203): members in drawing order, index 0 at the bottom, kept in slide
// coordinates. Every slide's drawing is one.
#include <vector>

#include "platform/drawing/Drawing.h"

namespace drawing {

class GroupDrawing final : public DrawingObject<IDrawingGroup> {
public:
  GroupDrawing();
  ~GroupDrawing() override;

  bool IsGroup() const override { return true; }
  IDrawing* MakeClone() override;
  /// A slide's own group (no parent group) names the background pages, a group of objects the group
  /// pages.
  PageSetKind PageSet() const override { return parent() ? PageSetKind::Group : PageSetKind::Background; }

  HRESULT Insert(IDrawing* drawing, std::int32_t position) override;
  HRESULT GetItem(std::int32_t index, IDrawing** out) override;
  HRESULT GetItemById(std::int32_t id, IDrawing** out) override;
  HRESULT GetCount(std::int32_t* count) override;
  HRESULT PrepareUngroup() override;
  HRESULT Remove(std::int32_t id, std::int32_t reserved) override;

  /// Without a frame of its own the group's bounds are the union of its members' bounds.
  BoundsF bounds() const override;
  HRESULT DoSetBounds(const BoundsF& bounds) override;
  HRESULT DoSetRotation(float degrees) override;
  HRESULT DoHitTest(float x, float y, float tolerance, std::int32_t* part) override;
  HRESULT DoDraw(IDrawingsDrawContext* context) override;
  geom::RectF OuterBounds() override;
  std::int32_t HandleCount() override { return 0; }

  std::int32_t IndexOf(const DrawingBase* member) const;
  HRESULT Reorder(DrawingBase* member, std::int32_t code);
  void Detach(DrawingBase* member);

private:
  GroupDrawing(const GroupDrawing& other);
  std::vector<DrawingBase*> members_;  // each holds one reference
  // The frame: unset until the first SetBounds; a set frame that is all zeros only waits for the
  // child rectangle (an importer declares the child space before the real place).
  bool framed_ = false;
};

}  // namespace drawing
