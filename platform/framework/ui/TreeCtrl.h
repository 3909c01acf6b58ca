#pragma once
// The tree control of the framework over QTreeWidget, with the calls and notifications the views use:
// items with text, two images (normal and selected) and a data word, the caret, sibling and child
// walks, hit tests and full-row rectangles in client (viewport) coordinates, the selection-change and
// begin-drag notifications, a mouse capture that hands the tree's mouse events to another widget while
// a drag runs, the drag image of an item, and an insertion line painted as an overlay over the items
// (set, replaced or cleared; the items are repainted under it, nothing is drawn twice to erase).
#include <QPixmap>
#include <QPointer>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace framework::ui {

/// An item of the tree (null: none, or the root as a parent).
using HTREEITEM = QTreeWidgetItem*;

class CVLTreeCtrl : public QTreeWidget {
public:
  /// TVS_SHOWSELALWAYS: the selected item stays highlighted while the tree has no focus.
  static constexpr std::uint32_t kShowSelAlways = 0x20;

  explicit CVLTreeCtrl(QWidget* parent = nullptr);
  ~CVLTreeCtrl() override;

  /// Creates the control as a child of `parent` over `rect` with control id `id`. False without a
  /// parent.
  bool Create(std::uint32_t style, const QRect& rect, QWidget* parent, std::uint32_t id);
  std::uint32_t ControlId() const { return id_; }
  std::uint32_t Style() const { return style_; }

  /// The normal image list: 16 x 16 images by index.
  void SetImageList(std::vector<QPixmap> images);
  const std::vector<QPixmap>& ImageList() const { return images_; }

  /// Appends (`after` null or last) an item under `parent` (null: the root).
  HTREEITEM InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent = nullptr);
  bool SetItemData(HTREEITEM item, std::uintptr_t data);
  std::uintptr_t GetItemData(HTREEITEM item) const;
  QString GetItemText(HTREEITEM item) const;
  void DeleteAllItems();
  /// Makes the item the caret (selected, current and shown); null removes the caret.
  bool SelectItem(HTREEITEM item);
  HTREEITEM GetSelectedItem() const;
  HTREEITEM GetRootItem() const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  bool ItemHasChildren(HTREEITEM item) const;
  bool Expand(HTREEITEM item, bool expand);
  int GetCount() const;
  /// The item at a client point, or null.
  HTREEITEM HitTest(const QPoint& client) const;
  /// The item's rectangle in client coordinates: across the whole row, or the label alone.
  QRect GetItemRect(HTREEITEM item, bool fullRow) const;
  /// The client rectangle (the viewport's).
  QRect ClientRect() const;

  /// TVN_SELCHANGED: the new caret (null when it was removed) after every change, whoever made it.
  std::function<void(HTREEITEM newItem)> onSelChanged;
  /// TVN_BEGINDRAG: a left-button drag of an item began at the client point of the press.
  std::function<void(HTREEITEM item, const QPoint& dragPoint)> onBeginDrag;

  /// While set, the tree's mouse moves and releases go to `target` (in its coordinates) as mouse
  /// events, and the tree does nothing of its own with them.
  void SetCapture(QWidget* target);
  void ReleaseCapture();
  QWidget* Capture() const { return capture_; }

  /// The drag image of an item: its image and text as the row shows them.
  QPixmap CreateDragImage(HTREEITEM item) const;

  /// The overlay line in client coordinates; nullopt removes it.
  void SetInsertionLine(std::optional<QLine> line);
  std::optional<QLine> InsertionLine() const { return line_; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  bool Forward(QMouseEvent* event);
  std::uint32_t id_ = 0;
  std::uint32_t style_ = 0;
  std::vector<QPixmap> images_;
  QPointer<QWidget> capture_;
  std::optional<QPoint> pressPoint_;
  QPersistentModelIndex pressIndex_;
  std::optional<QLine> line_;
};

/// The image that follows the pointer during a drag (the image-list drag): a small window above
/// everything, placed at the pointer less the hot spot.
class CVLDragImage {
public:
  CVLDragImage();
  ~CVLDragImage();
  /// Begins a drag of `image` with the hot spot (the image's point under the pointer).
  void BeginDrag(const QPixmap& image, const QPoint& hotspot);
  /// Shows the image at a screen point.
  void DragEnter(const QPoint& screen);
  void DragMove(const QPoint& screen);
  void DragShowNolock(bool show);
  void DragLeave();
  void EndDrag();
  bool Dragging() const { return dragging_; }
  bool Visible() const;
  QPoint Position() const;

private:
  QLabel* window_ = nullptr;
  QPoint hotspot_;
  bool dragging_ = false;
};

}  // namespace framework::ui
