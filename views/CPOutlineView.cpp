/*
 * Shows the slides of the current collection as a flat tree, with each item carrying its slide's
 * id as data. Document hints come in through OnDocNotify, which rebuilds, extends or reselects the
 * tree; a selection made in the tree goes out through OnSelChanged as the current-slide hint, and
 * suppressSelection_ keeps the first path from setting off the second. A drag runs from
 * OnBeginDrag through mouseMoveEvent to mouseReleaseEvent, which moves the slide by the difference
 * of two positions. Items are matched to slides by id and never by pointer, so the tree keeps no
 * slide alive; only dragged_ holds a reference, for the length of a drag.
 */
#include "views/CPOutlineView.h"

#include <QBitmap>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <span>
#include <vector>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "objects/CPSelection.h"
#include "platform/base/Resources.h"
#include "platform/framework/RuntimeClass.h"
#include "views/CPNotesView.h"

namespace {

// The item images: a page, and the same page with its title bar lit for the selected item. White
// is the mask colour, so the page itself is drawn just off white.
std::vector<std::byte> ItemImagePng(bool selected) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setPen(QColor(0x60, 0x60, 0x60));
  p.setBrush(QColor(0xFC, 0xFC, 0xFC));
  // With a one-pixel pen the outline covers x 1 to 14 and y 2 to 13. The title bar below fills x 2
  // to 13 and y 3 to 5, just inside it.
  p.drawRect(1, 2, 13, 11);
  p.fillRect(2, 3, 12, 3, selected ? QColor(0x1E, 0x5A, 0xC8) : QColor(0xA0, 0xA0, 0xA0));
  p.setPen(QColor(0x90, 0x90, 0x90));
  for (int y : {8, 10}) p.drawLine(4, y, 11, y);
  // Painting has to be finished before the image is encoded.
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  const auto* b = reinterpret_cast<const std::byte*>(bytes.constData());
  return std::vector<std::byte>(b, b + bytes.size());
}

// A bitmap resource with white as its mask colour; a null pixmap when it is not registered.
QPixmap LoadMaskedBitmap(std::uint32_t id) {
  const auto image = base::FindImage(base::ImageKind::Bitmap, id);
  if (!image) return {};
  QPixmap pixmap;
  if (!pixmap.loadFromData(reinterpret_cast<const uchar*>(image->bytes.data()),
                           static_cast<uint>(image->bytes.size())))
    return {};
  // Pixels that are exactly white become transparent; the page's 0xFC fill differs from white and
  // so stays opaque.
  pixmap.setMask(pixmap.createMaskFromColor(Qt::white));
  return pixmap.scaled(16, 16);
}

// The keys that eventFilter offers to the accelerator table before the tree sees them; other keys
// keep the tree's own handling.
bool IsOutlineKey(int key) {
  return key == Qt::Key_Delete || key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_PageUp ||
         key == Qt::Key_PageDown;
}

}  // namespace

void CPOutlineView::RegisterImages() {
  // The initialiser of a local static runs once, so further views register nothing. The byte
  // vectors are static as well, because the registered resource is given only a span over them. An
  // id that already has an image keeps it.
  static const bool done = [] {
    static std::vector<std::byte> images[2];
    const std::uint32_t ids[2] = {outline_ids::kSlideImage, outline_ids::kSelectedSlideImage};
    for (int i = 0; i < 2; ++i) {
      if (base::FindImage(base::ImageKind::Bitmap, ids[i])) continue;
      images[i] = ItemImagePng(i == 1);
      base::RegisterImage(base::ImageKind::Bitmap, ids[i], base::ImageResource{std::span<const std::byte>(images[i]), {}});
    }
    return true;
  }();
  (void)done;
}

CPOutlineView::CPOutlineView() {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
}

CPOutlineView::~CPOutlineView() {
  // The callbacks and the event filter lead back into this view, while tree_ is destroyed only
  // after this body. They are detached first so that nothing the tree does while going away
  // reaches the view.
  tree_.onSelChanged = nullptr;
  tree_.onBeginDrag = nullptr;
  tree_.removeEventFilter(this);
  dragImage_.EndDrag();
  accelerators_ = {};
  UnregisterObserver();
}

bool CPOutlineView::Create(framework::ui::CCreateContext& context, QWidget* parent) {
  if (!CPView::Create(context, parent)) return false;
  if (!tree_.Create(outline_ids::kTreeStyle, rect(), this, outline_ids::kTree)) return false;
  RegisterImages();
  const QPixmap slide = LoadMaskedBitmap(outline_ids::kSlideImage);
  const QPixmap selected = LoadMaskedBitmap(outline_ids::kSelectedSlideImage);
  std::vector<QPixmap> images;
  // Both images or none: AppendItem refers to them by index, 0 for a normal and 1 for the selected
  // item, so a list with one image would leave an index without a picture.
  if (!slide.isNull() && !selected.isNull()) images = {slide, selected};
  tree_.SetImageList(std::move(images));
  tree_.onSelChanged = [this](framework::ui::HTREEITEM item) { OnSelChanged(item); };
  tree_.onBeginDrag = [this](framework::ui::HTREEITEM item, const QPoint& p) { OnBeginDrag(item, p); };
  tree_.installEventFilter(this);
  accelerators_ = framework::ui::AcceleratorTable::Load(outline_ids::kAccelerators);
  created_ = true;
  return true;
}

void CPOutlineView::OnInitialUpdate() {
  CPView::OnInitialUpdate();
  RebuildTree();
}

void CPOutlineView::OnDocNotify(std::uint32_t code, std::uintptr_t data) {
  // The old value is put back rather than false, so a notification arriving inside another one
  // does not lift the outer one's suppression.
  const bool was = suppressSelection_;
  suppressSelection_ = true;
  switch (code) {
    case hint::kCurrentSlide: SelectCurrentSlide(); break;
    case hint::kViewsRebuild: RebuildTree(); break;
    // For this hint the data is the slide's pointer, not its id.
    case hint::kSlideAdded: AddSlideItem(reinterpret_cast<CPSlide*>(data)); break;
    default: break;
  }
  suppressSelection_ = was;
}

framework::ui::HTREEITEM CPOutlineView::AppendItem(CPSlide* slide) {
  std::u16string name;
  slide->GetDisplayName(name);
  framework::ui::HTREEITEM item = tree_.InsertItem(QString::fromStdU16String(name), 0, 1);
  // The id passes through uint32 so that a negative one is not sign-extended: -1 is stored as
  // 0xFFFFFFFF. SelectCurrentSlide builds its search value the same way, and the drag code casts
  // back to int32 to get -1 again.
  tree_.SetItemData(item, static_cast<std::uintptr_t>(static_cast<std::uint32_t>(slide->GetId())));
  return item;
}

void CPOutlineView::RebuildTree() {
  tree_.DeleteAllItems();
  line_.reset();
  CPDoc* doc = GetPresentation();
  if (!doc) return;
  CPSelection* selection = doc->GetSelection();
  CPSlide* current = selection ? selection->GetCurrentSlide() : nullptr;
  framework::ui::HTREEITEM caret = nullptr;
  CPSlideCollection& collection = doc->Current();
  for (std::int32_t i = 0; i < collection.GetCount(); ++i) {
    CPRef<CPSlide> slide = collection.GetAt(i);
    if (!slide) continue;
    framework::ui::HTREEITEM item = AppendItem(slide.get());
    if (current && current->GetId() == slide->GetId()) caret = item;
  }
  // Selected after the loop, when the tree is complete. If the current slide has no item, nothing
  // is selected here.
  if (caret) tree_.SelectItem(caret);
}

void CPOutlineView::SelectCurrentSlide() {
  CPDoc* doc = GetPresentation();
  CPSelection* selection = doc ? doc->GetSelection() : nullptr;
  CPSlide* current = selection ? selection->GetCurrentSlide() : nullptr;
  if (!current) return;
  // Cleared first, so that a current slide without an item leaves no selection instead of the
  // previous slide's item.
  tree_.SelectItem(nullptr);
  const auto id = static_cast<std::uintptr_t>(static_cast<std::uint32_t>(current->GetId()));
  for (framework::ui::HTREEITEM item = tree_.GetRootItem(); item; item = tree_.GetNextSiblingItem(item)) {
    if (tree_.GetItemData(item) == id) {
      tree_.SelectItem(item);
      break;
    }
  }
}

void CPOutlineView::AddSlideItem(CPSlide* slide) {
  if (!slide) return;
  tree_.SelectItem(AppendItem(slide));
}

void CPOutlineView::DrawInsertionLine(int x1, int y1, int x2, int y2) {
  const QLine line(x1, y1, x2, y2);
  // Mouse moves within one row mostly give the same line, and the tree is then not asked to
  // repaint.
  if (line_ && *line_ == line) return;
  // The line is an overlay of the tree: the previous one goes with the repaint under the new one.
  line_ = line;
  tree_.SetInsertionLine(line);
}

void CPOutlineView::OnSelChanged(framework::ui::HTREEITEM item) {
  // A null item means the selection was cleared, which names no slide to make current.
  if (suppressSelection_ || !item) return;
  IPSObserver* site = ObserverSite();
  if (!site) return;
  const auto id = static_cast<std::uint32_t>(tree_.GetItemData(item));
  site->NotifyAndSelect(static_cast<void*>(DocObserver()), hint::kCurrentSlide, id);
}

void CPOutlineView::OnBeginDrag(framework::ui::HTREEITEM item, const QPoint& point) {
  if (!item || dragging_) return;
  tree_.SelectItem(item);
  CPDoc* doc = GetPresentation();
  dragged_.reset();
  // The reference keeps the slide alive until the drag ends, even if it is deleted meanwhile.
  // Without a document or a matching slide no drag begins.
  if (doc) dragged_ = doc->Current().Find(static_cast<std::int32_t>(tree_.GetItemData(item)));
  if (!dragged_) return;
  dragImage_.BeginDrag(tree_.CreateDragImage(item), QPoint(outline_ids::kHotspotX, outline_ids::kHotspotY));
  dragStart_ = point;
  dragImage_.DragEnter(tree_.viewport()->mapToGlobal(point));
  dragging_ = true;
  // From here the mouse events come to this view in its own coordinates, hence ToTree in the
  // handlers; dragStart_ stays in the tree viewport's coordinates.
  tree_.SetCapture(this);
}

QPoint CPOutlineView::ToTree(const QPoint& view) const { return tree_.viewport()->mapFrom(this, view); }

void CPOutlineView::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) {
    const QPoint point = event->position().toPoint();
    // The drag image is hidden while the line beneath it changes, then shown again and moved.
    dragImage_.DragShowNolock(false);
    const QPoint inTree = ToTree(point);
    if (framework::ui::HTREEITEM item = tree_.HitTest(inTree)) {
      const QRect row = tree_.GetItemRect(item, true);
      // Win32 rectangles end one past the last pixel; Qt's bottom() is the last pixel itself.
      const int y = inTree.y() < dragStart_.y() ? row.top() - 1 : row.bottom() + 2;
      DrawInsertionLine(row.left(), y, row.right() + 1, y);
    }
    dragImage_.DragShowNolock(true);
    dragImage_.DragMove(mapToGlobal(point));
  }
  CPView::mouseMoveEvent(event);
}

void CPOutlineView::EndDrag() {
  tree_.ReleaseCapture();
  dragImage_.DragLeave();
  dragImage_.EndDrag();
  // Forgotten, not erased by drawing: the tree repaints without it.
  line_.reset();
  tree_.SetInsertionLine(std::nullopt);
  dragged_.reset();
  dragging_ = false;
}

void CPOutlineView::mouseReleaseEvent(QMouseEvent* event) {
  if (dragging_) {
    const QPoint point = event->position().toPoint();
    // A reference of its own, because EndDrag resets dragged_ before the slide is moved.
    CPRef<CPSlide> slide = dragged_;
    tree_.ReleaseCapture();
    CPDoc* doc = GetPresentation();
    // A release outside the view, or a slide that has left the collection during the drag, ends
    // the drag without a move.
    if (doc && slide && rect().contains(point) && doc->Current().GetIndexOf(slide) >= 0) {
      const std::int32_t from = slide->GetPosition();
      // A release over no item means the last position. With five slides and the slide at position
      // 1 dragged, a drop on the item at 3 gives MoveBy(2), a drop on empty space MoveBy(3).
      std::int32_t to = doc->Current().GetCount() - 1;
      if (framework::ui::HTREEITEM item = tree_.HitTest(ToTree(point))) {
        if (CPRef<CPSlide> target = doc->Current().Find(static_cast<std::int32_t>(tree_.GetItemData(item))))
          to = target->GetPosition();
      }
      // The drag state is cleared before the collection changes, so a tree rebuild that follows
      // from the move finds no drag in progress.
      EndDrag();
      if (from >= 0 && to >= 0 && to != from) slide->MoveBy(to - from);
    } else {
      EndDrag();
    }
  }
  CPView::mouseReleaseEvent(event);
}

bool CPOutlineView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &tree_ && event->type() == QEvent::KeyPress && !accelerators_.Empty()) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsOutlineKey(key->key())) {
      // Zero means the table has no command for the key, which then goes on to the tree. A
      // translated key is consumed, so the tree does not also act on it.
      if (const std::uint32_t command = accelerators_.Translate(*key)) {
        OnCommand(command);
        return true;
      }
    }
  }
  return CPView::eventFilter(watched, event);
}

void CPOutlineView::resizeEvent(QResizeEvent* event) {
  CPView::resizeEvent(event);
  tree_.setGeometry(0, 0, width(), height());
}

void CPOutlineView::focusInEvent(QFocusEvent* event) {
  CPView::focusInEvent(event);
  tree_.setFocus();
}

void CPOutlineView::paintEvent(QPaintEvent*) {}

void CPOutlineView::OnEditClear() {
  // Works on the document's selection, not on the tree's selected item.
  if (CPDoc* doc = GetPresentation())
    if (CPSelection* selection = doc->GetSelection()) selection->DeleteSlides(1);
}

void CPOutlineView::OnUpdateEditClear(framework::CCmdUI* ui) { ui->Enable(true); }

void CPOutlineView::OnDuplicateSlide() {
  if (CPDoc* doc = GetPresentation()) doc->OnDuplicateSlide();
}

void CPOutlineView::OnUpdateDuplicateSlide(framework::CCmdUI* ui) {
  if (CPDoc* doc = GetPresentation())
    doc->OnUpdateDuplicateSlide(ui);
  else
    ui->Enable(false);
}

void CPOutlineView::OnGoTo(std::uint32_t id) {
  CPDoc* doc = GetPresentation();
  if (!doc) return;
  // The message map sends the whole id range from kPreviousSlide to kLastSlide here; an id in it
  // without a case does nothing.
  switch (id) {
    case outline_ids::kPreviousSlide: doc->GoToPreviousSlide(); break;
    case outline_ids::kNextSlide: doc->GoToNextSlide(); break;
    case outline_ids::kFirstSlide: doc->GoToFirstSlide(); break;
    case outline_ids::kLastSlide: doc->GoToLastSlide(); break;
    default: break;
  }
}

const framework::MessageMap* CPOutlineView::GetMessageMap() const {
  static const framework::MessageMap map(CPView::GetMessageMap(), {
      framework::Command<&CPOutlineView::OnEditClear>(outline_ids::kEditClear),
      framework::Update<&CPOutlineView::OnUpdateEditClear>(outline_ids::kEditClear),
      framework::Command<&CPOutlineView::OnDuplicateSlide>(outline_ids::kDuplicateSlide),
      framework::Update<&CPOutlineView::OnUpdateDuplicateSlide>(outline_ids::kDuplicateSlide),
      framework::CommandRange<&CPOutlineView::OnGoTo>(outline_ids::kPreviousSlide, outline_ids::kLastSlide),
  });
  return &map;
}

// The strings are the names the classes are registered under, so renaming a class does not change
// them by itself.
void RegisterPaneViewClasses() {
  framework::RegisterClassOf<CPOutlineView>("CPOutlineView");
  framework::RegisterClassOf<CPNotesView>("CPNotesView");
}
