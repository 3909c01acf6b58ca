/*
 * Implements controls that show a colour and let the user change it, with colours kept as
 * 0x00BBGGRR numbers and turned into Qt colours for painting. Swatches share a current swatch and
 * a held flag through two file-level variables, so a press on one can move the frame to its
 * neighbours as the pointer travels. Both the swatch and the button picker hand a copy of their
 * colour to a replaceable dialog function, and store it and notify their owner only if the dialog
 * was accepted with a different colour. The preview merely paints an image that belongs to someone
 * else.
 */
#include "platform/framework/ui/ColorControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "platform/framework/ui/Dialogs.h"

namespace framework::ui {
namespace {
// Shared by every swatch of the process.
QPointer<CPColorButton> g_current;
bool g_held = false;
}  // namespace

// Red sits in the low byte: 0x0080FF gives red 255, green 128, blue 0. RefFromColor packs the
// bytes the same way and drops the alpha.
QColor ColorFromRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

std::uint32_t RefFromColor(const QColor& c) {
  return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
         (static_cast<std::uint32_t>(c.blue()) << 16);
}

// ---- CPColorButton --------------------------------------------------------------------------------

CPColorButton::CPColorButton(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // paintEvent fills the whole rectangle, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  chooseColor = [](std::uint32_t& colour, QWidget* owner) { return ChooseColor(colour, owner); };
}

CPColorButton::~CPColorButton() {
  // A swatch destroyed in mid-drag gets no release event, so the hold ends here. g_current needs
  // no care, as a QPointer clears itself.
  if (g_current == this) g_held = false;
}

bool CPColorButton::Create(const QString& windowName, const QRect& rect, QWidget* parent, int id) {
  if (!parent) return false;
  setParent(parent);
  setWindowTitle(windowName);
  setAccessibleName(windowName);
  setObjectName(QStringLiteral("ColorButton%1").arg(id));
  id_ = id;
  setGeometry(rect);
  // Changing the parent hides a widget, so it has to be shown again.
  show();
  return true;
}

void CPColorButton::SetColor(std::uint32_t colour) {
  m_crColor = colour;
  update();
}

CPColorButton* CPColorButton::Current() { return g_current.data(); }
bool CPColorButton::MouseHeld() { return g_held; }
void CPColorButton::ReleaseMouseHeld() { g_held = false; }

void CPColorButton::MakeCurrent() {
  if (g_current == this) return;
  // Both updates are only queued; when the old swatch repaints, g_current already names the new
  // one and its dotted frame is gone.
  if (g_current) g_current->update();
  g_current = this;
  update();
}

void CPColorButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(r, ColorFromRef(m_crColor));
  QPen pen;
  pen.setWidth(0);  // one pixel
  if (g_current == this) {
    pen.setColor(Qt::black);
    pen.setStyle(Qt::DotLine);
  } else {
    pen.setColor(palette().color(QPalette::Button));
  }
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // drawRect paints one pixel beyond the given width and height, so the rectangle is shrunk by one
  // to keep the right and bottom edges inside the widget.
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

void CPColorButton::mousePressEvent(QMouseEvent* event) {
  // Other buttons go to the base class, which ignores the event and lets the parent have it. A
  // left press is kept here.
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  MakeCurrent();
  g_held = true;
}

void CPColorButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) g_held = false;
  QWidget::mouseReleaseEvent(event);
}

void CPColorButton::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  if (!g_held) return;
  // The press grabbed the pointer: the swatch under it is found among this one's siblings. Outside
  // every swatch the owner window would see the move and let go.
  QWidget* owner = parentWidget();
  if (!owner) return;
  // The position is relative to this swatch and is converted first: for a swatch at x = 40, a
  // pointer at 25 is at 65 in the owner, which may be the next swatch.
  QWidget* under = owner->childAt(mapTo(owner, event->position().toPoint()));
  if (auto* swatch = dynamic_cast<CPColorButton*>(under))
    swatch->MakeCurrent();
  else if (rect().contains(event->position().toPoint()))
    MakeCurrent();
  else
    g_held = false;
}

void CPColorButton::mouseDoubleClickEvent(QMouseEvent* event) {
  QWidget::mouseDoubleClickEvent(event);
  if (event->button() != Qt::LeftButton) return;
  MakeCurrent();  // the double click's press makes the swatch current first
  // The dialog works on a copy, so cancelling leaves the stored colour alone.
  std::uint32_t colour = m_crColor;
  if (!chooseColor || !chooseColor(colour, window())) return;
  if (colour == m_crColor) return;
  SetColor(colour);
  if (onColorChanged) onColorChanged(colour);
}

void CPColorButton::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // Reaching a swatch with the Tab key makes it current too, but without the hold that a press
  // starts.
  MakeCurrent();
}

// ---- CPColorSchemePreview -------------------------------------------------------------------------

CPColorSchemePreview::CPColorSchemePreview(QWidget* parent) : QWidget(parent) {
  setFixedSize(kWidth, kHeight);
}

void CPColorSchemePreview::paintEvent(QPaintEvent*) {
  // The image is read at paint time through a pointer that is not owned, so its owner must keep it
  // alive or call SetBitmap with null first.
  if (!bitmap_ || bitmap_->isNull()) return;
  QPainter p(this);
  p.drawImage(QPoint(0, 0), *bitmap_, QRect(0, 0, kWidth, kHeight));
}

// ---- CColourPicker --------------------------------------------------------------------------------

namespace VLComCtrl {

void CColourPicker::SubclassButton(QAbstractButton* button) {
  button_ = button;
  if (!button) return;
  // A dialog function that the owner set beforehand is kept.
  if (!chooseColor) chooseColor = [](std::uint32_t& colour, QWidget* owner) { return ChooseColor(colour, owner); };
  QObject::connect(button, &QAbstractButton::clicked, this, [this] {
    std::uint32_t c = colour_;
    if (!chooseColor || !chooseColor(c, button_ ? button_->window() : nullptr) || c == colour_) return;
    // The colour is stored before the notice, so onChanged already sees it in GetColour. SetColour
    // called from code gives no notice.
    SetColour(c);
    if (onChanged) onChanged(c);
  });
  Paint();
}

void CColourPicker::SetColour(std::uint32_t colour) {
  // Only the three colour bytes are kept, as in the values ChooseColor returns; a stray top byte
  // would make equal colours look different in the click handler.
  colour_ = colour & 0xFFFFFF;
  Paint();
}

void CColourPicker::Paint() {
  if (!button_) return;
  QPixmap swatch(32, 12);
  swatch.fill(ColorFromRef(colour_));
  {
    QPainter p(&swatch);
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, 31, 11);
  }
  button_->setIcon(QIcon(swatch));
  button_->setIconSize(swatch.size());
  button_->setProperty("vlRgb", QVariant::fromValue<quint32>(colour_));
}

}  // namespace VLComCtrl

}  // namespace framework::ui
