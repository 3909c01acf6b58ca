/*
 * Lays out, draws and drives a wrapping icon grid without storing any rectangle: each one is
 * computed from the item's index, the image size, the spacing, the client width and the scroll
 * value. Changes to the item count, the spacing or the client size go through UpdateScrollBar, and
 * painting, hit testing and scrolling into view all share GetItemRect. Selection by mouse or
 * keyboard ends in SetItemState, which stores the new bits and then calls onItemChanged. Between a
 * press and its release, pressItem_, pressDeferSelect_ and dragStarted_ decide whether the gesture
 * is a click or a drag. The callbacks run synchronously, in the middle of these methods.
 */
#include "platform/framework/ui/ListCtrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace framework::ui {

CVLListCtrl::CVLListCtrl(QWidget* parent) : QAbstractScrollArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt delivers move events only while a button is held.
  viewport()->setMouseTracking(true);
  // Qt then skips erasing the background, so paintEvent has to cover the whole viewport; the
  // buffer, filled with kBackground first, does that.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  verticalScrollBar()->setSingleStep(20);
}

CVLListCtrl::~CVLListCtrl() = default;

// The style is ignored. A null parent is refused before anything changes.
bool CVLListCtrl::Create(std::uint32_t style, const QRect& rect, QWidget* parent, std::uint32_t id) {
  (void)style;
  if (!parent) return false;
  setParent(parent);
  id_ = id;
  setGeometry(rect);
  // setParent hides a widget, so it has to be shown again here.
  show();
  return true;
}

void CVLListCtrl::SetImageList(int width, int height) {
  imageSize_ = QSize(std::max(0, width), std::max(0, height));
  // The spacing only grows here: images of 100 x 100 raise the default 75 x 75 to 100 x 100, and
  // going back to 32 x 32 leaves it there until SetIconSpacing is called.
  spacing_ = spacing_.expandedTo(imageSize_);
  UpdateScrollBar();
  viewport()->update();
}

void CVLListCtrl::SetIconSpacing(int cx, int cy) {
  spacing_ = QSize(std::max(cx, imageSize_.width()), std::max(cy, imageSize_.height()));
  // Keeps both steps at 1 or more even when the image size is 0 x 0. With 32 x 32 images, a
  // request for 10 x 50 becomes 32 x 50.
  spacing_ = spacing_.expandedTo(QSize(1, 1));
  UpdateScrollBar();
  viewport()->update();
}

// ---- items ---------------------------------------------------------------------------------------

int CVLListCtrl::InsertItem(int index, const QString& text, int image) {
  // An index past the end appends and a negative one inserts at the front, so callers must use the
  // returned index, not the one they passed.
  index = std::clamp(index, 0, GetItemCount());
  items_.insert(items_.begin() + index, Item{text, image, 0, 0});
  UpdateScrollBar();
  if (redraw_) viewport()->update();
  return index;
}

bool CVLListCtrl::DeleteItem(int index) {
  if (index < 0 || index >= GetItemCount()) return false;
  items_.erase(items_.begin() + index);
  UpdateScrollBar();
  if (redraw_) viewport()->update();
  return true;
}

void CVLListCtrl::DeleteAllItems() {
  items_.clear();
  UpdateScrollBar();
  if (redraw_) viewport()->update();
}

bool CVLListCtrl::SetItemData(int index, std::uintptr_t data) {
  if (index < 0 || index >= GetItemCount()) return false;
  items_[static_cast<std::size_t>(index)].data = data;
  return true;
}

std::uintptr_t CVLListCtrl::GetItemData(int index) const {
  if (index < 0 || index >= GetItemCount()) return 0;
  return items_[static_cast<std::size_t>(index)].data;
}

QString CVLListCtrl::GetItemText(int index, int maxChars) const {
  if (index < 0 || index >= GetItemCount()) return {};
  // QString::left returns the whole string for a negative length, so a negative limit is turned
  // into 0 and gives an empty text.
  return items_[static_cast<std::size_t>(index)].text.left(std::max(0, maxChars));
}

int CVLListCtrl::GetItemImage(int index) const {
  if (index < 0 || index >= GetItemCount()) return -1;
  return items_[static_cast<std::size_t>(index)].image;
}

bool CVLListCtrl::SetItemState(int index, std::uint32_t state, std::uint32_t mask) {
  if (index < 0 || index >= GetItemCount()) return false;
  Item& item = items_[static_cast<std::size_t>(index)];
  const std::uint32_t old = item.state;
  // Bits outside the mask survive: with old 0x2, state 0 and mask 0x2 the result is 0, while mask
  // 0 changes nothing.
  const std::uint32_t next = (old & ~mask) | (state & mask);
  if (next == old) return true;
  item.state = next;
  if (redraw_) viewport()->update();
  // The new state is stored before the call, so a handler that reads the item sees it. An
  // unchanged state has returned above, without a notification.
  if (onItemChanged) onItemChanged(index, old, next);
  return true;
}

std::uint32_t CVLListCtrl::GetItemState(int index, std::uint32_t mask) const {
  if (index < 0 || index >= GetItemCount()) return 0;
  return items_[static_cast<std::size_t>(index)].state & mask;
}

int CVLListCtrl::GetSelectedCount() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.state & LVIS_SELECTED; }));
}

// The search begins after start, so passing the last result back in walks all matches. Flags of 0
// match every item.
int CVLListCtrl::GetNextItem(int start, std::uint32_t flags) const {
  for (int i = std::max(-1, start) + 1; i < GetItemCount(); ++i)
    if ((items_[static_cast<std::size_t>(i)].state & flags) == flags) return i;
  return -1;
}

// Works in client coordinates and scrolls by the smallest distance that brings the item in, plus
// the margin. With origin 0, a client height of 200 and an item from 152 to 203, the last visible
// line is 199, so the new value is 203 - 199 + 2 = 6.
bool CVLListCtrl::EnsureVisible(int index, bool partialOK) {
  if (index < 0 || index >= GetItemCount()) return false;
  const QRect r = GetItemRect(index, LVIR_BOUNDS);
  const QRect c = ClientRect();
  if (c.contains(r) || (partialOK && c.intersects(r))) return true;
  QScrollBar* bar = verticalScrollBar();
  const int origin = bar->value();
  int next = origin;
  // An item taller than the client cannot fit, so its top is aligned and its lower part stays cut
  // off.
  if (r.top() < c.top() || r.height() > c.height())
    next = origin + r.top() - kMarginY;
  else if (r.bottom() > c.bottom())
    next = origin + r.bottom() - c.bottom() + kMarginY;
  bar->setValue(std::clamp(next, bar->minimum(), bar->maximum()));
  return true;
}

// Items that compare equal keep their order. Indexes held by callers may refer to other items
// afterwards, and no onItemChanged is sent. The comparison must be a consistent ordering, as
// std::stable_sort requires.
void CVLListCtrl::SortItems(const std::function<int(std::uintptr_t, std::uintptr_t)>& compare) {
  if (!compare) return;
  std::stable_sort(items_.begin(), items_.end(), [&](const Item& a, const Item& b) { return compare(a.data, b.data) < 0; });
  if (redraw_) viewport()->update();
}

// ---- geometry ------------------------------------------------------------------------------------

int CVLListCtrl::ColumnCount() const {
  // A client narrower than one step still gets one column, which keeps the divisions by the column
  // count valid.
  return std::max(1, ClientRect().width() / std::max(1, spacing_.width()));
}

int CVLListCtrl::RowCount() const {
  const int cols = ColumnCount();
  // Rounds up so that a partly filled last row counts: 9 items in 4 columns give (9 + 3) / 4 = 3
  // rows.
  return (GetItemCount() + cols - 1) / cols;
}

int CVLListCtrl::LabelHeight() const { return fontMetrics().height() + 4; }

QPoint CVLListCtrl::GetItemPosition(int index) const {
  if (index < 0 || index >= GetItemCount()) return {};
  const int cols = ColumnCount();
  const int col = index % cols, row = index / cols;
  // Half of the unused width goes to the left of the icon. With 32-pixel images, a spacing of 75
  // and 4 columns, item 5 is in column 1, row 1, at x = 75 + 21 = 96 and y = 2 + 75 = 77.
  return {col * spacing_.width() + (spacing_.width() - imageSize_.width()) / 2, kMarginY + row * spacing_.height()};
}

QPoint CVLListCtrl::GetOrigin() const { return {0, verticalScrollBar()->value()}; }

// Subtracting the origin turns view coordinates into client ones, so items scrolled out above have
// negative tops. The label is as wide as the icon, not as the spacing. Unknown codes give the
// bounds, and a bad index gives a null rectangle.
QRect CVLListCtrl::GetItemRect(int index, int code) const {
  if (index < 0 || index >= GetItemCount()) return {};
  const QPoint p = GetItemPosition(index) - GetOrigin();
  const QRect icon(p, imageSize_);
  const QRect label(p.x(), p.y() + imageSize_.height(), imageSize_.width(), LabelHeight());
  switch (code) {
    case LVIR_ICON: return icon;
    case LVIR_LABEL: return label;
    default: return icon.united(label);
  }
}

int CVLListCtrl::GetTopIndex() const {
  if (items_.empty()) return 0;
  // At a scroll value of 160 and a row step of 75, (160 - 2) / 75 gives row 2, which starts at
  // item 8 in 4 columns.
  const int row = std::max(0, (GetOrigin().y() - kMarginY) / std::max(1, spacing_.height()));
  return std::min(GetItemCount() - 1, row * ColumnCount());
}

// Counts whole rows of cells, filled or not, so the result can exceed the items left; HitTest and
// PaintItems limit it to the item count. At scroll value 160, height 200 and row step 75, rows 2
// to 4 are touched, which makes 12 cells in 4 columns.
int CVLListCtrl::GetCountPerPage() const {
  const int top = GetOrigin().y();
  const int firstRow = std::max(0, (top - kMarginY) / std::max(1, spacing_.height()));
  const int lastRow = std::max(0, (top + ClientRect().height() - kMarginY) / std::max(1, spacing_.height()));
  return (lastRow - firstRow + 1) * ColumnCount();
}

QRect CVLListCtrl::GetViewRect() const {
  QRect all;
  for (int i = 0; i < GetItemCount(); ++i) all = all.united(GetItemRect(i, LVIR_BOUNDS));
  return all;
}

// Tests only the rows in view. The gaps between cells belong to no item, so a point there gives -1
// and LVHT_NOWHERE.
int CVLListCtrl::HitTest(const QPoint& client, std::uint32_t* flags) const {
  if (flags) *flags = LVHT_NOWHERE;
  const int first = GetTopIndex();
  const int last = std::min(GetItemCount(), first + GetCountPerPage());
  for (int i = first; i < last; ++i) {
    if (GetItemRect(i, LVIR_ICON).contains(client)) {
      if (flags) *flags = LVHT_ONITEMICON;
      return i;
    }
    if (GetItemRect(i, LVIR_LABEL).contains(client)) {
      if (flags) *flags = LVHT_ONITEMLABEL;
      return i;
    }
  }
  return -1;
}

// Must run after each change to the item count, the spacing or the client size. Nine items in 4
// columns at a step of 75 need 2 + 225 = 227 pixels, so a 200-pixel client gets the range 0 to 27.
// QScrollBar pulls its value into a reduced range by itself.
void CVLListCtrl::UpdateScrollBar() {
  const int content = kMarginY + RowCount() * spacing_.height();
  const int page = ClientRect().height();
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(std::max(1, page));
  bar->setRange(0, std::max(0, content - page));
}

void CVLListCtrl::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A new width can change the column count and with it the rows to scroll, not just the page
  // height.
  UpdateScrollBar();
}

// The whole viewport is repainted rather than shifted, since the picture comes from the buffer.
void CVLListCtrl::scrollContentsBy(int, int) { viewport()->update(); }

// ---- painting ------------------------------------------------------------------------------------

QPixmap CVLListCtrl::CreateDragImage(int index) const {
  const QRect bounds = GetItemRect(index, LVIR_BOUNDS);
  if (bounds.isEmpty()) return {};
  QPixmap pixmap(bounds.size());
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  // The item draws itself at its client position, so the painter is moved to bring its corner to
  // 0, 0. This also works for items scrolled out of view.
  p.translate(-bounds.topLeft());
  DrawItemDefault(p, index);
  return pixmap;
}

// The index must be valid, because the text is read without a range check. The painter's pen,
// brush and font are restored for the custom-draw handler that shares it.
void CVLListCtrl::DrawItemDefault(QPainter& painter, int index) const {
  const QRect icon = GetItemRect(index, LVIR_ICON);
  const QRect label = GetItemRect(index, LVIR_LABEL);
  const bool selected = GetItemState(index, LVIS_SELECTED) != 0;
  painter.save();
  painter.setPen(QColor(0x80, 0x80, 0x80));
  painter.setBrush(Qt::NoBrush);
  // A one-pixel outline extends one pixel past the rectangle to the right and bottom, so it is
  // shrunk to stay inside the icon cell.
  painter.drawRect(icon.adjusted(0, 0, -1, -1));
  if (selected) painter.fillRect(label, palette().highlight());
  painter.setPen(selected ? palette().highlightedText().color() : palette().text().color());
  painter.setFont(font());
  painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine, items_[static_cast<std::size_t>(index)].text);
  painter.restore();
}

void CVLListCtrl::PaintItems(QPainter& painter) {
  using namespace custom_draw;
  ListCustomDraw cd;
  cd.painter = &painter;
  cd.stage = kPrePaint;
  // This answer decides which later stages are sent: without kNotifyItemDraw each item is drawn by
  // default with no call, and without kNotifyPostPaint no closing call is made.
  const std::uint32_t pre = onCustomDraw ? onCustomDraw(cd) : kDoDefault;
  const int first = GetTopIndex();
  const int last = std::min(GetItemCount(), first + GetCountPerPage());
  for (int i = first; i < last; ++i) {
    std::uint32_t answer = kDoDefault;
    if ((pre & kNotifyItemDraw) && onCustomDraw) {
      cd.stage = kItemPrePaint;
      cd.item = i;
      cd.itemState = GetItemState(i, ~0u);
      answer = onCustomDraw(cd);
    }
    if (!(answer & kSkipDefault)) DrawItemDefault(painter, i);
  }
  if ((pre & kNotifyPostPaint) && onCustomDraw) {
    cd.stage = kPostPaint;
    cd.item = -1;
    cd.itemState = 0;
    onCustomDraw(cd);
  }
}

QImage CVLListCtrl::RenderClient() {
  // A null image cannot be painted on, so an empty client still gets a 1 x 1 buffer.
  const QSize size = ClientRect().size().expandedTo(QSize(1, 1));
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor::fromRgb(kBackground));
  QPainter p(&image);
  PaintItems(p);
  return image;
}

void CVLListCtrl::paintEvent(QPaintEvent*) {
  // Double-buffered: the whole client is drawn into the buffer, which goes to the window once. While
  // redrawing is off the last picture stays.
  if (redraw_ || buffer_.size() != ClientRect().size()) buffer_ = RenderClient();
  QPainter p(viewport());
  p.drawImage(0, 0, buffer_);
}

void CVLListCtrl::SetRedraw(bool on) {
  redraw_ = on;
  if (on) viewport()->update();
}

// ---- input ---------------------------------------------------------------------------------------

void CVLListCtrl::TrackMouseLeave() { trackLeave_ = true; }

bool CVLListCtrl::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Leave && trackLeave_) {
    // Cleared before the call, so the handler can ask for another notice.
    trackLeave_ = false;
    if (onMouseLeave) onMouseLeave();
  }
  return QAbstractScrollArea::viewportEvent(event);
}

// Deselects the others first and leaves the given item alone, so an item that stays selected sends
// no notification. An index of -1 clears the selection.
void CVLListCtrl::SelectOnlyItem(int index) {
  for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
    if (i != index) SetItemState(i, 0, LVIS_SELECTED);
  if (index >= 0) SetItemState(index, LVIS_SELECTED, LVIS_SELECTED);
}

void CVLListCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  const QPoint p = event->position().toPoint();
  const int item = HitTest(p);
  pressItem_ = item;
  pressPoint_ = p;
  pressDeferSelect_ = false;
  dragStarted_ = false;
  const bool add = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
  if (item < 0) {
    if (!add) SelectOnlyItem(-1);
    return;
  }
  if (event->modifiers() & Qt::ControlModifier) {
    // The flipped bit toggles this item and leaves the others as they are.
    SetItemState(item, GetItemState(item, LVIS_SELECTED) ^ LVIS_SELECTED, LVIS_SELECTED);
  } else if (event->modifiers() & Qt::ShiftModifier) {
    SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
  } else if (!GetItemState(item, LVIS_SELECTED)) {
    SelectOnlyItem(item);
  } else {
    // Selecting only this item now would lose the others before the drag; mouseReleaseEvent does
    // it if no drag started.
    pressDeferSelect_ = true;  // a drag of the whole selection may follow
  }
}

void CVLListCtrl::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) && pressItem_ >= 0 && !dragStarted_ &&
      (event->position().toPoint() - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
    // Set before the callback, so further moves start no second drag and the release keeps the
    // selection. It is set even when a Ctrl press has just deselected the item, in which case no
    // drag is reported.
    dragStarted_ = true;
    if (GetItemState(pressItem_, LVIS_SELECTED) && onBeginDrag) onBeginDrag(pressItem_, pressPoint_);
  }
  QAbstractScrollArea::mouseMoveEvent(event);
}

void CVLListCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    if (pressDeferSelect_ && !dragStarted_ && pressItem_ >= 0) SelectOnlyItem(pressItem_);
    pressItem_ = -1;
    pressDeferSelect_ = false;
    dragStarted_ = false;
  }
  QAbstractScrollArea::mouseReleaseEvent(event);
}

void CVLListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const int item = HitTest(event->position().toPoint());
    if (item >= 0 && onItemActivate) onItemActivate(item);
    return;
  }
  QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void CVLListCtrl::keyPressEvent(QKeyEvent* event) {
  const int count = GetItemCount();
  // Movement starts from the first selected item; -1 means none is selected.
  int current = GetNextItem(-1, LVNI_SELECTED);
  int next = -1;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (current >= 0 && onItemActivate) onItemActivate(current);
      return;
    case Qt::Key_Left: next = current - 1; break;
    case Qt::Key_Right: next = current + 1; break;
    case Qt::Key_Up: next = current - ColumnCount(); break;
    // With nothing selected, adding the column count to -1 would skip most of the first row, so
    // Down begins at item 0.
    case Qt::Key_Down: next = current < 0 ? 0 : current + ColumnCount(); break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = count - 1; break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  // std::clamp needs an upper bound no lower than the lower one, and count - 1 would be -1 here.
  if (count == 0) return;
  // Moves past an end stop at the first or last item: Down from item 7 of 9 in 4 columns aims at
  // 11 and lands on 8.
  next = std::clamp(next, 0, count - 1);
  SelectOnlyItem(next);
  EnsureVisible(next, false);
}

}  // namespace framework::ui
