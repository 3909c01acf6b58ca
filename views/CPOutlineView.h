#pragma once
// The outline pane's view: the slides of the document's current collection (normal slides, or the
// masters in the master view) by name in a tree, one item per slide in collection order. The tree's
// caret and the document's current slide follow each other (a change the view makes itself on a
// document hint does not go back to the document); one slide moves by drag and drop, with the
// insertion line painted over the items; keys and commands reach slide navigation, duplication and
// deletion.
#include <cstdint>
#include <optional>

#include <QLine>
#include <QPoint>

#include "document/CPRefCount.h"
#include "platform/framework/ui/CommandUi.h"
#include "platform/framework/ui/TreeCtrl.h"
#include "views/CPView.h"

class CPSlide;

/// Ids the outline view uses.
namespace outline_ids {
constexpr std::uint32_t kTree = 18063;
constexpr std::uint32_t kSlideImage = 17006, kSelectedSlideImage = 17007;
constexpr std::uint32_t kAccelerators = 17115;
constexpr std::uint32_t kEditClear = 57632, kDuplicateSlide = 40200;
constexpr std::uint32_t kPreviousSlide = 40249, kNextSlide = 40250, kFirstSlide = 40251, kLastSlide = 40252;
/// The tree's style: WS_CHILD, WS_VISIBLE and TVS_SHOWSELALWAYS.
constexpr std::uint32_t kTreeStyle = 0x50000020;
/// The drag image's hot spot.
constexpr int kHotspotX = -20, kHotspotY = -5;
}  // namespace outline_ids

class CPOutlineView : public CPView {
public:
  CPOutlineView();
  ~CPOutlineView() override;

  /// The view base's creation, then the tree with its two images and the accelerator table.
  bool Create(framework::ui::CCreateContext& context, QWidget* parent) override;
  /// The standard update, then the tree is filled.
  void OnInitialUpdate() override;
  void OnDocNotify(std::uint32_t code, std::uintptr_t data) override;

  /// One item per slide of the current collection; the current slide's item becomes the caret.
  void RebuildTree();
  /// The caret goes to the current slide's item (nothing without a current slide).
  void SelectCurrentSlide();
  /// Appends an item for the slide and makes it the caret.
  void AddSlideItem(CPSlide* slide);
  /// The insertion line in the tree's client coordinates; the same line again changes nothing.
  void DrawInsertionLine(int x1, int y1, int x2, int y2);

  framework::ui::CVLTreeCtrl& Tree() { return tree_; }
  bool IsDragging() const { return dragging_; }
  CPSlide* DraggedSlide() const { return dragged_.get(); }
  std::optional<QLine> LastInsertionLine() const { return line_; }
  const framework::ui::CVLDragImage& DragImage() const { return dragImage_; }

  /// The two 16 x 16 images of the items (slide, selected slide), drawn once and registered as
  /// bitmaps 17006 and 17007 where nobody registered them.
  static void RegisterImages();

protected:
  const framework::MessageMap* GetMessageMap() const override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void OnSelChanged(framework::ui::HTREEITEM item);
  void OnBeginDrag(framework::ui::HTREEITEM item, const QPoint& point);
  void EndDrag();
  framework::ui::HTREEITEM AppendItem(CPSlide* slide);
  QPoint ToTree(const QPoint& view) const;

  void OnEditClear();
  void OnUpdateEditClear(framework::CCmdUI* ui);
  void OnDuplicateSlide();
  void OnUpdateDuplicateSlide(framework::CCmdUI* ui);
  void OnGoTo(std::uint32_t id);

  framework::ui::CVLTreeCtrl tree_;
  framework::ui::AcceleratorTable accelerators_;
  bool suppressSelection_ = false;
  CPRef<CPSlide> dragged_;
  framework::ui::CVLDragImage dragImage_;
  QPoint dragStart_{-1, -1};
  std::optional<QLine> line_;
  bool dragging_ = false;
  bool created_ = false;
};

/// Registers the outline and notes views by class name ("CPOutlineView", "CPNotesView"), for the
/// child frame that makes its pane views lazily.
void RegisterPaneViewClasses();
