/*
 * Wraps a one-column tree in item, geometry and drag calls, and gives a drag its floating picture.
 * A left press records its point and item, and a move far enough from there hands both to
 * onBeginDrag; once SetCapture has named a widget, Forward passes presses, moves and releases to
 * it until ReleaseCapture. The picture is driven separately through BeginDrag, DragEnter, DragMove
 * and EndDrag, in that order, while SetInsertionLine lays a line over the painted items.
 */
#include "platform/framework/ui/TreeCtrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "platform/framework/ui/CommandUi.h"

namespace framework::ui {

namespace {
constexpr int kDataRole = Qt::UserRole + 1;
}

CVLTreeCtrl::CVLTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(1);
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDragEnabled(false);
  setAcceptDrops(false);
  setIconSize(QSize(16, 16));
  setUniformRowHeights(true);
  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem*) {
    if (onSelChanged) onSelChanged(now);
  });
}

CVLTreeCtrl::~CVLTreeCtrl() { onSelChanged = nullptr; }

bool CVLTreeCtrl::Create(std::uint32_t style, const QRect& rect, QWidget* parent, std::uint32_t id) {
  if (!parent) return false;
  // setParent leaves the widget hidden, so the show at the end has to come after it.
  setParent(parent);
  style_ = style;
  id_ = id;
  SetCommandId(this, id);
  setGeometry(rect);
  // Without "show selection always" an unfocused tree shows no highlight.
  if (!(style & kShowSelAlways)) {
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Inactive, QPalette::Base));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Inactive, QPalette::Text));
    setPalette(p);
  }
  if (style & 0x10000000) show();  // WS_VISIBLE
  return true;
}

void CVLTreeCtrl::SetImageList(std::vector<QPixmap> images) { images_ = std::move(images); }

HTREEITEM CVLTreeCtrl::InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent) {
  auto* item = new QTreeWidgetItem(QStringList{text});
  QIcon icon;
  // An index outside the list, such as -1, adds no picture. The icon keeps the pixmap itself, so a
  // later SetImageList does not change items already inserted.
  if (image >= 0 && image < static_cast<int>(images_.size())) icon.addPixmap(images_[image], QIcon::Normal);
  if (selectedImage >= 0 && selectedImage < static_cast<int>(images_.size()))
    icon.addPixmap(images_[selectedImage], QIcon::Selected);
  if (!icon.isNull()) item->setIcon(0, icon);
  item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(0));
  if (parent)
    parent->addChild(item);
  else
    addTopLevelItem(item);
  return item;
}

bool CVLTreeCtrl::SetItemData(HTREEITEM item, std::uintptr_t data) {
  if (!item) return false;
  item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(data));
  return true;
}

std::uintptr_t CVLTreeCtrl::GetItemData(HTREEITEM item) const {
  return item ? static_cast<std::uintptr_t>(item->data(0, kDataRole).toULongLong()) : 0;
}

QString CVLTreeCtrl::GetItemText(HTREEITEM item) const { return item ? item->text(0) : QString(); }

void CVLTreeCtrl::DeleteAllItems() {
  // The line lies among rows that are about to go. pressIndex_ needs no reset, since a persistent
  // index becomes invalid with its row.
  line_.reset();
  clear();
}

bool CVLTreeCtrl::SelectItem(HTREEITEM item) {
  if (!item) {
    // The caret goes: no current item and nothing selected.
    selectionModel()->clear();
    setCurrentItem(nullptr);
    return true;
  }
  if (item->treeWidget() != this) return false;
  // onSelChanged runs inside this call when the caret changes, so its handler must not delete the
  // item, which is used again below.
  setCurrentItem(item);
  item->setSelected(true);
  scrollToItem(item);
  return true;
}

HTREEITEM CVLTreeCtrl::GetSelectedItem() const { return currentItem(); }
HTREEITEM CVLTreeCtrl::GetRootItem() const { return topLevelItemCount() ? topLevelItem(0) : nullptr; }

HTREEITEM CVLTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
  if (!item) return nullptr;
  if (QTreeWidgetItem* parent = item->parent()) {
    const int i = parent->indexOfChild(item);
    return i + 1 < parent->childCount() ? parent->child(i + 1) : nullptr;
  }
  const int i = indexOfTopLevelItem(item);
  return i >= 0 && i + 1 < topLevelItemCount() ? topLevelItem(i + 1) : nullptr;
}

HTREEITEM CVLTreeCtrl::GetChildItem(HTREEITEM item) const {
  if (!item) return GetRootItem();
  return item->childCount() ? item->child(0) : nullptr;
}

bool CVLTreeCtrl::ItemHasChildren(HTREEITEM item) const { return item && item->childCount() > 0; }

bool CVLTreeCtrl::Expand(HTREEITEM item, bool expand) {
  if (!item) return false;
  item->setExpanded(expand);
  return true;
}

int CVLTreeCtrl::GetCount() const {
  int n = 0;
  // Counts the items at every depth, collapsed ones too: two top items, one with three children,
  // give 5.
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* i) {
    ++n;
    for (int k = 0; k < i->childCount(); ++k) walk(i->child(k));
  };
  for (int k = 0; k < topLevelItemCount(); ++k) walk(topLevelItem(k));
  return n;
}

HTREEITEM CVLTreeCtrl::HitTest(const QPoint& client) const {
  // A point outside the viewport is refused first, as a row scrolled out of view may lie there.
  if (!viewport()->rect().contains(client)) return nullptr;
  return itemAt(client);
}

QRect CVLTreeCtrl::GetItemRect(HTREEITEM item, bool fullRow) const {
  if (!item) return {};
  // Empty for an item under a collapsed parent; the full row then has a width but no height.
  QRect r = visualItemRect(item);
  if (fullRow) {
    r.setLeft(0);
    r.setRight(viewport()->width() - 1);
  } else {
    // The image and the text as far as they reach.
    const int icon = item->icon(0).isNull() ? 0 : iconSize().width() + 4;
    // With a 16-pixel icon and 50 pixels of text this is 20 + 50 + 4 = 74, cut to the width of the
    // item's own rectangle.
    r.setWidth(std::min(r.width(), icon + QFontMetrics(font()).horizontalAdvance(item->text(0)) + 4));
  }
  return r;
}

QRect CVLTreeCtrl::ClientRect() const { return viewport()->rect(); }

// The target is not owned; if it is destroyed, capture_ turns null and the tree handles its mouse
// events again.
void CVLTreeCtrl::SetCapture(QWidget* target) { capture_ = target; }
void CVLTreeCtrl::ReleaseCapture() { capture_ = nullptr; }

QPixmap CVLTreeCtrl::CreateDragImage(HTREEITEM item) const {
  if (!item) return {};
  const QRect row = visualItemRect(item);
  const QString text = item->text(0);
  const QFontMetrics fm(font());
  // Room for the icon is kept even without one, since the text starts at x = 20: 50 pixels of text
  // make a width of 72.
  const int w = 16 + 4 + fm.horizontalAdvance(text) + 2;
  const int h = std::max(16, std::max(row.height(), fm.height()));
  QPixmap pixmap(w, h);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  const QIcon icon = item->icon(0);
  if (!icon.isNull()) icon.paint(&p, QRect(0, (h - 16) / 2, 16, 16));
  p.setPen(palette().color(QPalette::Text));
  p.setFont(font());
  p.drawText(QRect(20, 0, w - 20, h), Qt::AlignVCenter | Qt::AlignLeft, text);
  return pixmap;
}

void CVLTreeCtrl::SetInsertionLine(std::optional<QLine> line) {
  if (line == line_) return;
  line_ = line;
  viewport()->update();
}

void CVLTreeCtrl::paintEvent(QPaintEvent* event) {
  QTreeWidget::paintEvent(event);
  if (!line_) return;
  // The feedback lies over the items as they were just painted.
  QPainter p(viewport());
  p.setPen(QPen(Qt::black, 1));
  p.drawLine(*line_);
}

bool CVLTreeCtrl::Forward(QMouseEvent* event) {
  QWidget* target = capture_;
  if (!target) return false;
  // Positions are relative to the receiving widget, so the point goes through screen coordinates:
  // for a target at (100, 50) on screen, (130, 90) becomes (30, 40).
  const QPointF local = target->mapFromGlobal(event->globalPosition());
  QMouseEvent copy(event->type(), local, event->scenePosition(), event->globalPosition(), event->button(),
                   event->buttons(), event->modifiers());
  QCoreApplication::sendEvent(target, &copy);
  event->accept();
  return true;
}

void CVLTreeCtrl::mousePressEvent(QMouseEvent* event) {
  if (Forward(event)) return;
  QTreeWidget::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) {
    pressPoint_ = event->position().toPoint();
    pressIndex_ = indexAt(*pressPoint_);
  } else {
    pressPoint_.reset();
  }
}

void CVLTreeCtrl::mouseMoveEvent(QMouseEvent* event) {
  if (Forward(event)) return;
  // The distance is the sum of both axes: from (10, 10) to (16, 14) is 10, enough when the limit
  // is 10.
  if (pressPoint_ && (event->buttons() & Qt::LeftButton) && pressIndex_.isValid() &&
      (event->position().toPoint() - *pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
    const QPoint start = *pressPoint_;
    QTreeWidgetItem* item = itemFromIndex(pressIndex_);
    // Cleared before the callback, so one press begins at most one drag.
    pressPoint_.reset();
    if (item && onBeginDrag) {
      onBeginDrag(item, start);
      event->accept();
      return;
    }
  }
  // A held button does not drag the selection along as the item views do by default.
  if (event->buttons() & Qt::LeftButton) {
    event->accept();
    return;
  }
  QTreeWidget::mouseMoveEvent(event);
}

void CVLTreeCtrl::mouseReleaseEvent(QMouseEvent* event) {
  // Done before forwarding, so a release that goes to the captured widget also ends the pending
  // press.
  pressPoint_.reset();
  if (Forward(event)) return;
  QTreeWidget::mouseReleaseEvent(event);
}

// ---- the drag image ---------------------------------------------------------------------------------

CVLDragImage::CVLDragImage() = default;
CVLDragImage::~CVLDragImage() { EndDrag(); }

void CVLDragImage::BeginDrag(const QPixmap& image, const QPoint& hotspot) {
  EndDrag();
  // A window without a parent, which EndDrag must delete; it lets input through, so the pointer
  // still reaches what lies under the picture.
  window_ = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
  window_->setAttribute(Qt::WA_TransparentForMouseEvents);
  window_->setAttribute(Qt::WA_ShowWithoutActivating);
  window_->setPixmap(image);
  window_->resize(image.size());
  hotspot_ = hotspot;
  dragging_ = true;
}

void CVLDragImage::DragEnter(const QPoint& screen) {
  if (!window_) return;
  // Moved before it is shown, so it does not appear at an old place: (300, 200) less a hot spot of
  // (8, 8) gives (292, 192).
  window_->move(screen - hotspot_);
  window_->show();
}

void CVLDragImage::DragMove(const QPoint& screen) {
  if (window_) window_->move(screen - hotspot_);
}

void CVLDragImage::DragShowNolock(bool show) {
  if (window_) window_->setVisible(show);
}

// Hides the picture, but the drag goes on until EndDrag: Dragging stays true and DragEnter can
// show it again.
void CVLDragImage::DragLeave() {
  if (window_) window_->hide();
}

// May be called without a drag, since deleting null does nothing; BeginDrag and the destructor
// rely on that.
void CVLDragImage::EndDrag() {
  delete window_;
  window_ = nullptr;
  dragging_ = false;
}

bool CVLDragImage::Visible() const { return window_ && window_->isVisible(); }
QPoint CVLDragImage::Position() const { return window_ ? window_->pos() + hotspot_ : QPoint(); }

}  // namespace framework::ui
