#pragma once
// The list-view control of the framework in icon mode, drawn by itself over a scroll area with its own
// grid: every item is a cell of the normal image list's size (the list never holds images, only the
// cell size) with a label below it, laid out left to right and top to bottom at the icon spacing, the
// columns wrapping at the client width and the rows scrolling vertically. Items carry a text, an image
// index, a data word and a selected state. The control offers the list-view calls the thumbnail list
// uses (selection and its iteration, ensure visible, sort by a comparison, the item rectangles, the
// origin, the top index, the items per page, the view rectangle, the hit test on the icon) and its
// notifications: the item changes with old and new state, begin drag, activation, the custom-draw
// stages of a paint, and the mouse-leave notice once asked for. Painting is double-buffered: the items
// are drawn into an image of the client's size, which is copied to the window once.
#include <QAbstractScrollArea>
#include <QImage>
#include <QPixmap>

#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

namespace framework::ui {

/// Item states.
constexpr std::uint32_t LVIS_SELECTED = 0x2;
/// GetNextItem flags.
constexpr std::uint32_t LVNI_ALL = 0x0, LVNI_SELECTED = 0x2;
/// GetItemRect codes.
constexpr int LVIR_BOUNDS = 0, LVIR_ICON = 1, LVIR_LABEL = 2;
/// Hit-test flags.
constexpr std::uint32_t LVHT_NOWHERE = 0x1, LVHT_ONITEMICON = 0x2, LVHT_ONITEMLABEL = 0x4;

/// Custom-draw stages and answers.
namespace custom_draw {
constexpr std::uint32_t kPrePaint = 0x1, kPostPaint = 0x2, kItemPrePaint = 0x10001;
constexpr std::uint32_t kDoDefault = 0x0, kSkipDefault = 0x4, kNotifyItemDraw = 0x20, kNotifyPostPaint = 0x10;
}  // namespace custom_draw

/// One custom-draw notification: the stage, the item (for item stages), the context to draw into and
/// the item's state.
struct ListCustomDraw {
  std::uint32_t stage = 0;
  int item = -1;
  QPainter* painter = nullptr;
  std::uint32_t itemState = 0;
};

class CVLListCtrl : public QAbstractScrollArea {
public:
  explicit CVLListCtrl(QWidget* parent = nullptr);
  ~CVLListCtrl() override;

  /// Creates the control as a child of `parent` over `rect` with control id `id`. False without a
  /// parent.
  bool Create(std::uint32_t style, const QRect& rect, QWidget* parent, std::uint32_t id);
  std::uint32_t ControlId() const { return id_; }

  /// The normal image list: only its image size counts (every item's icon cell has that size).
  void SetImageList(int width, int height);
  QSize ImageSize() const { return imageSize_; }
  /// The distance between the left edges of neighbouring cells (cx) and between the tops of
  /// neighbouring rows (cy); values below the cell size are raised to it.
  void SetIconSpacing(int cx, int cy);
  QSize IconSpacing() const { return spacing_; }

  // Items.
  /// Inserts at `index` (clamped to 0 .. count); answers the new item's index.
  int InsertItem(int index, const QString& text, int image);
  bool DeleteItem(int index);
  void DeleteAllItems();
  int GetItemCount() const { return static_cast<int>(items_.size()); }
  bool SetItemData(int index, std::uintptr_t data);
  std::uintptr_t GetItemData(int index) const;
  /// The item's text, at most `maxChars` characters.
  QString GetItemText(int index, int maxChars = 255) const;
  int GetItemImage(int index) const;
  /// Sets the bits of `mask` to those of `state`; an actual change is notified (old and new state).
  bool SetItemState(int index, std::uint32_t state, std::uint32_t mask);
  std::uint32_t GetItemState(int index, std::uint32_t mask) const;
  int GetSelectedCount() const;
  /// The next item after `start` (-1: from the first) that has every state of `flags`; -1 when none.
  int GetNextItem(int start, std::uint32_t flags) const;
  /// Scrolls so that the item is visible; with `partialOK` false a partly visible item is scrolled
  /// fully into view.
  bool EnsureVisible(int index, bool partialOK);
  /// Sorts the items by their data words with `compare` (negative: the first comes first); the
  /// states, texts and images go with their items.
  void SortItems(const std::function<int(std::uintptr_t, std::uintptr_t)>& compare);

  // Geometry. Rectangles are in client coordinates (the viewport's); positions in view coordinates.
  QRect GetItemRect(int index, int code) const;
  /// The item's top-left corner in view coordinates (the view scrolls by the origin).
  QPoint GetItemPosition(int index) const;
  /// The view coordinates of the client's top-left corner.
  QPoint GetOrigin() const;
  /// The first item of the first row shown.
  int GetTopIndex() const;
  /// The items of the rows the client shows, fully or partly.
  int GetCountPerPage() const;
  /// The rectangle that holds every item, in client coordinates.
  QRect GetViewRect() const;
  /// The client rectangle (the viewport's).
  QRect ClientRect() const { return viewport()->rect(); }
  /// The item at a client point, with the part hit (LVHT_ONITEMICON, LVHT_ONITEMLABEL, LVHT_NOWHERE).
  int HitTest(const QPoint& client, std::uint32_t* flags = nullptr) const;
  /// The height of a label (one line of the control's font and its margins).
  int LabelHeight() const;
  /// Columns the client width holds at the icon spacing (at least 1).
  int ColumnCount() const;

  /// The drag pixmap of an item: its cell and label as the control draws them by default.
  QPixmap CreateDragImage(int index) const;

  /// Asks for one mouse-leave notice (TrackMouseEvent with TME_LEAVE); the notice clears the request.
  void TrackMouseLeave();
  bool MouseLeaveTracked() const { return trackLeave_; }

  /// Switches redrawing off and on (WM_SETREDRAW); on again repaints.
  void SetRedraw(bool on);
  bool RedrawOn() const { return redraw_; }

  /// The client as the next paint draws it (what the window shows after the paint).
  QImage RenderClient();
  /// Draws the items as the window's paint does (the custom-draw stages included) into `painter`,
  /// which covers the client rectangle.
  void PaintItems(QPainter& painter);

  // Notifications (as reflected list-view notifications).
  std::function<void(int item, std::uint32_t oldState, std::uint32_t newState)> onItemChanged;
  std::function<void(int item, const QPoint& client)> onBeginDrag;
  std::function<void(int item)> onItemActivate;
  /// Custom draw: the answer of each stage (0 when not set: the default drawing).
  std::function<std::uint32_t(const ListCustomDraw&)> onCustomDraw;
  std::function<void()> onMouseLeave;

  /// Space above the first row; each cell is centred in its column's spacing.
  static constexpr int kMarginY = 2;
  static constexpr std::uint32_t kBackground = 0xFFFFFF;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

  /// The default drawing of an item.
  void DrawItemDefault(QPainter& painter, int index) const;

private:
  struct Item {
    QString text;
    int image = 0;
    std::uintptr_t data = 0;
    std::uint32_t state = 0;
  };
  void UpdateScrollBar();
  void SelectOnlyItem(int index);
  int RowCount() const;

  std::uint32_t id_ = 0;
  std::vector<Item> items_;
  QSize imageSize_{32, 32};
  QSize spacing_{32 + 43, 32 + 43};
  bool trackLeave_ = false;
  bool redraw_ = true;
  int pressItem_ = -1;
  QPoint pressPoint_;
  bool pressDeferSelect_ = false;
  bool dragStarted_ = false;
  QImage buffer_;
};

}  // namespace framework::ui
