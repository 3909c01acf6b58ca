/*
 * Builds six modal slide dialogs in code on top of a dialog base that addresses its controls by
 * numeric id. The constructors create the Qt widgets, register them with SetDlgItem and connect
 * their signals; OnInitDialog then fills in what depends on the members, and DoDataExchange moves
 * values between controls and members in both directions. The members hold the state, so handlers
 * that change them push them back with UpdateData(false) or with direct text and check calls. The
 * Run methods at the end show three of the dialogs and write their out parameters only after IDOK.
 * Pictures must be registered by id before a dialog loads them, which RegisterSlideDialogBitmaps
 * does once per process.
 */
#include "app/SlideDialogs.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <mutex>
#include <span>

#include "app/SlideLayoutChoices.h"
#include "document/CPDoc.h"
#include "document/CPGlobalSettings.h"
#include "document/DrawingUtils.h"
#include "platform/base/Resources.h"
#include "platform/base/Utf.h"

using namespace slide_dialog_ids;
using framework::ui::CDataExchange;
using framework::ui::CVLUpDown;
using framework::ui::IDCANCEL;
using framework::ui::IDOK;

namespace {

QString Qs(const std::u16string& s) { return QString::fromStdU16String(s); }
QString Str(std::uint32_t id) { return Qs(base::LoadStringOrEmpty(id)); }

/// The text of a control; a label shows it (the dialog base's text calls do not reach labels).
void SetText(framework::ui::CXHelpDialog* dlg, int id, const std::u16string& text) {
  if (auto* label = qobject_cast<QLabel*>(dlg->GetDlgItem(id)))
    label->setText(Qs(text));
  else
    dlg->SetDlgItemText(id, text);
}

// The lowest byte is red, then green, then blue: 0xFF8080 gives red 0x80, green 0x80, blue 0xFF, a
// light blue. Bits above the 24th are ignored.
QColor FromBgr(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

/// Radio buttons that behave as the classic ones: checking one unchecks the others of its group, and
/// a program may uncheck them all.
void MakeGroup(const std::vector<QRadioButton*>& group) {
  for (QRadioButton* b : group) {
    // Qt refuses to uncheck the checked button of an exclusive group, so its own exclusivity is
    // switched off and rebuilt in the handler below.
    b->setAutoExclusive(false);
    // The lambda keeps its own copy of the list, so the caller's vector may go out of scope. With
    // b as the context object the connection ends when b is destroyed.
    QObject::connect(b, &QAbstractButton::toggled, b, [b, group](bool on) {
      // Unchecking the others fires their toggled signal with false; returning here ends the chain
      // after one level.
      if (!on) return;
      for (QRadioButton* other : group)
        if (other != b) other->setChecked(false);
    });
  }
}

/// A radio button that a click never unchecks (the group logic lives in MakeGroup).
class ClassicRadio final : public QRadioButton {
public:
  ClassicRadio(const QString& text, QWidget* parent) : QRadioButton(text, parent) {}

protected:
  // Without exclusivity, Qt's default would let a click on a checked radio button clear it and
  // leave the group empty. The clicked signal is still sent when the state does not change, so
  // click handlers must cope with a repeated choice.
  void nextCheckState() override {
    if (!isChecked()) setChecked(true);
  }
};

// The parent widget owns the button; registering it under its id is what lets the dialog's
// CheckDlgButton and IsDlgButtonChecked calls reach it.
QRadioButton* Radio(framework::ui::CXHelpDialog* dlg, int id, const QString& text, QWidget* parent) {
  auto* b = new ClassicRadio(text, parent);
  dlg->SetDlgItem(id, b);
  return b;
}

/// An up-down control drawn as two small arrow buttons beside its buddy edit.
class ArrowUpDown final : public CVLUpDown {
public:
  explicit ArrowUpDown(QWidget* parent) : CVLUpDown(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < 2; ++i) {
      auto* b = new QToolButton(this);
      b->setArrowType(i == 0 ? Qt::UpArrow : Qt::DownArrow);
      // Holding an arrow down repeats clicked, and so repeats Step.
      b->setAutoRepeat(true);
      b->setFixedSize(16, 11);
      // The arrows take no focus, so the edit beside them keeps the caret while the user steps.
      b->setFocusPolicy(Qt::NoFocus);
      QObject::connect(b, &QToolButton::clicked, this, [this, i] { Step(i == 0 ? 1 : -1); });
      column->addWidget(b);
    }
    // Exactly the two 16 x 11 buttons stacked, as the column has neither margins nor spacing.
    setFixedSize(16, 22);
  }
};

QPushButton* OkButton(framework::ui::CXHelpDialog* dlg) {
  return dlg->AddPushButton(IDOK, QStringLiteral("OK"));
}
QPushButton* CancelButton(framework::ui::CXHelpDialog* dlg) {
  return dlg->AddPushButton(IDCANCEL, QStringLiteral("Cancel"));
}
/// A number of the edit, or nothing.
std::optional<double> NumberOf(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

/// A length as the size edits show it: at least one decimal, at most two ("10.0", "10.1", "2.54").
QString FormatLength(double v) {
  QString s = QString::number(v, 'f', 2);
  // Only one zero is cut, so "10.00" becomes "10.0" and a decimal remains after the point.
  if (s.endsWith(QLatin1Char('0'))) s.chop(1);
  return s;
}

// Limits the value to the 32-bit range before the cast, because casting a double that does not fit
// is undefined. The comparisons are negated so that NaN, which fails every comparison, also ends
// at INT32_MIN. Values in range are cut towards zero: 64.8 gives 64.
std::int32_t ToInt(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<std::int32_t>(v);
}

// Draws a small page with a shadow and a letter, lying or upright, and returns it as PNG bytes,
// the form in which LoadBitmap later decodes it.
QByteArray PagePicture(bool landscape) {
  QImage image(40, 40, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    // The inner block ends the painter before the image is encoded, so that all drawing is
    // finished by then.
    QPainter p(&image);
    const QRect page = landscape ? QRect(3, 9, 34, 24) : QRect(9, 3, 22, 34);
    p.fillRect(page.translated(2, 2), QColor(0x80, 0x80, 0x80));
    p.fillRect(page, Qt::white);
    p.setPen(QColor(0x33, 0x4A, 0x6E));
    // A one-pixel outline extends one pixel past its rectangle on the right and bottom; the
    // adjustment keeps it on the white page.
    p.drawRect(page.adjusted(0, 0, -1, -1));
    QFont f = p.font();
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.drawText(page, Qt::AlignCenter, QStringLiteral("A"));
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// Gives a null image when the id is not registered or its bytes cannot be decoded; DrawCell tests
// for that before drawing.
QImage LoadBitmap(std::uint32_t id) {
  QImage image;
  if (auto found = base::FindImage(base::ImageKind::Bitmap, id))
    image.loadFromData(reinterpret_cast<const uchar*>(found->bytes.data()), static_cast<int>(found->bytes.size()));
  return image;
}

}  // namespace

// ---- the layout thumbnails ------------------------------------------------------------------------

CPSlidesGrid::CPSlidesGrid() {
  // The pictures must be registered before the loop below looks them up. Later calls do nothing,
  // so each grid may ask for it.
  vl::RegisterSlideDialogBitmaps();
  pictures_.reserve(SlideLayoutChoices::kCount);
  // The row number becomes the cell index that DrawCell uses. A picture that fails to load still
  // adds a null entry, which keeps the later rows aligned.
  for (std::int32_t row = 0; row < SlideLayoutChoices::kCount; ++row)
    pictures_.push_back(LoadBitmap(static_cast<std::uint32_t>(SlideLayoutChoices::GetResourceId(row))));
}

void CPSlidesGrid::DrawCell(QPainter& dc, std::int32_t index, const QRect& rect) {
  // The grid can have more cells than there are layouts (four by five here), and pictures_ has
  // entries only for the layouts.
  if (index < 0 || index >= SlideLayoutChoices::kCount) return;
  // The inner rectangle: the cell less the margins and one more pixel on the right and bottom.
  const QRect inner(QPoint(rect.left() + m_nMarginLeft, rect.top() + m_nMarginTop),
                    QPoint(rect.right() - m_nMarginRight - 1, rect.bottom() - m_nMarginBottom - 1));
  if (index == m_nSelectedCell) {
    // The whole cell is coloured and its inside painted white again, which leaves a coloured frame
    // as the selection mark.
    dc.fillRect(rect, FromBgr(0xFF8080));
    dc.fillRect(inner, Qt::white);
  } else {
    dc.fillRect(rect, Qt::white);
  }
  const QImage& picture = pictures_[static_cast<std::size_t>(index)];
  if (picture.isNull()) return;
  const QPoint at = rect.topLeft() + QPoint(m_nMarginLeft + 1, m_nMarginTop + 1);
  // The source is limited to the cell size: a larger picture is cropped at the right and bottom,
  // while a smaller one is stretched to fill the cell.
  dc.drawImage(QRect(at, QSize(m_nCellWidth, m_nCellHeight)), picture,
               QRect(0, 0, std::min(m_nCellWidth, picture.width()), std::min(m_nCellHeight, picture.height())));
}

// ---- the new-slide dialog -------------------------------------------------------------------------

CPNewSlideDlg::CPNewSlideDlg(std::int32_t layout, QWidget* parent) : CXHelpDialog(kNewSlideTemplate, parent) {
  m_nSelectedCell = SlideLayoutChoices::FindByLayout(layout);
  if (layout == 2) m_nSelectedCell = 1;  // after a title slide: title and body
  m_nMode = 0;
  Build();
}

// Takes the mode as well and has no parent. Here the current layout itself is preselected, without
// the step from layout 2 to cell 1 that the other constructor makes.
CPNewSlideDlg::CPNewSlideDlg(std::int32_t mode, std::int32_t layout) : CXHelpDialog(kNewSlideTemplate, nullptr) {
  m_nSelectedCell = SlideLayoutChoices::FindByLayout(layout);
  m_nMode = mode;
  Build();
}

// Shared by both constructors. It creates the controls with their new-slide texts; OnInitDialog
// changes those texts for the layout mode and puts the real grid in.
void CPNewSlideDlg::Build() {
  setWindowTitle(QStringLiteral("New Slide"));
  auto* outer = new QVBoxLayout(this);
  auto* body = new QHBoxLayout();
  auto* left = new QVBoxLayout();
  auto* label = new QLabel(QStringLiteral("Choose an AutoLayout:"), this);
  SetDlgItem(kLabel, label);
  left->addWidget(label);
  // The place of the grid: four columns and five rows of 59 x 52 thumbnails with their margins.
  auto* place = new QFrame(this);
  // An empty frame that only reserves room in the layout; OnInitDialog swaps the grid into its
  // place.
  SetDlgItem(kGridPlace, place);
  // This works out as 4 * 65 + 2 = 262 by 5 * 58 + 2 = 292 pixels. The count of columns and rows
  // must agree with m_nColumns and m_nRows in OnInitDialog.
  place->setFixedSize(4 * (59 + 2 + 2 + 2) + 2, 5 * (52 + 2 + 2 + 2) + 2);
  left->addWidget(place);
  body->addLayout(left);
  auto* right = new QVBoxLayout();
  // Moves the buttons down by the height of the label, so that they start about level with the
  // grid and not with its heading.
  right->addSpacing(label->sizeHint().height());
  right->addWidget(OkButton(this));
  right->addWidget(CancelButton(this));
  right->addSpacing(12);
  auto* caption = new QLabel(this);
  caption->setWordWrap(true);
  caption->setFrameShape(QFrame::Panel);
  caption->setFrameShadow(QFrame::Sunken);
  caption->setAlignment(Qt::AlignCenter);
  caption->setFixedWidth(120);
  caption->setMinimumHeight(48);
  SetDlgItem(kCaption, caption);
  right->addWidget(caption);
  right->addStretch(1);
  body->addLayout(right);
  outer->addLayout(body);
  auto* check = new QCheckBox(QStringLiteral("Don't show this dialog box again"), this);
  SetDlgItem(kDontShowAgain, check);
  outer->addWidget(check);
  // The dialog takes the size its layout asks for and cannot be resized by the user.
  outer->setSizeConstraint(QLayout::SetFixedSize);
  // The grid reports through this one callback; notices other than a changed selection or a double
  // click are answered with 0.
  m_grid.onNotify = [this](std::uint32_t notice, std::int32_t cell) -> std::int32_t {
    if (notice == framework::ui::CStaticGrid::kSelChange) return OnGridSelChange(cell);
    if (notice == framework::ui::CStaticGrid::kDblClk) return OnGridDblClk(cell);
    return 0;
  };
}

// Translates the selected cell back to a layout number, the reverse of FindByLayout in the
// constructors.
std::int32_t CPNewSlideDlg::GetSelectedLayout() const { return SlideLayoutChoices::GetLayout(m_nSelectedCell); }

void CPNewSlideDlg::DoDataExchange(CDataExchange* pDX) { framework::ui::DDX_Check(pDX, kDontShowAgain, m_bDontShowAgain); }

bool CPNewSlideDlg::OnInitDialog() {
  const bool result = CXHelpDialog::OnInitDialog();
  SetText(this, kCaption, u"");
  // The same dialog serves to change the layout of a slide: it gets another title and label, and
  // the check box is hidden because that use does not touch the setting.
  if (m_nMode & kSlideLayoutMode) {
    setWindowTitle(Str(kLayoutModeTitle));
    SetText(this, kLabel, base::LoadStringOrEmpty(kLayoutModeLabel));
    if (QWidget* check = GetDlgItem(kDontShowAgain)) check->hide();
  }
  QWidget* place = GetDlgItem(kGridPlace);
  // The layout must be computed now; otherwise the place would still report a geometry from before
  // the layout ran.
  if (layout()) layout()->activate();
  // The grid gets its cell count, sizes and selection before Create, so it is complete when its
  // window appears.
  m_grid.m_nLastCell = SlideLayoutChoices::kCount - 1;
  m_grid.m_nCellWidth = SlideLayoutChoices::kThumbnailWidth;
  m_grid.m_nCellHeight = SlideLayoutChoices::kThumbnailHeight;
  m_grid.m_nColumns = 4;
  m_grid.m_nRows = 5;
  m_grid.m_nSelectedCell = m_nSelectedCell;
  namespace ws = framework::ui::window_style;
  m_grid.Create({}, ws::kChild | ws::kVisible | ws::kBorder | ws::kTabStop, place ? place->geometry() : QRect(), this,
                framework::ui::CStaticGrid::kDefaultId);
  if (place) {
    // replaceWidget hands back the layout item of the old widget, which the caller must delete.
    // The frame itself is not deleted by this and is hidden below.
    if (layout()) delete layout()->replaceWidget(place, &m_grid);
    // The grid takes the frame's fixed size, so the size of the dialog does not change with the
    // swap.
    m_grid.setFixedSize(place->size());
    place->hide();
  }
  m_grid.Refresh();
  m_grid.setFocus(Qt::OtherFocusReason);
  // The caption was emptied above; from here on it follows the selection through OnGridSelChange.
  SetText(this, kCaption, SlideLayoutChoices::GetCaption(m_nSelectedCell));
  return result;
}

std::int32_t CPNewSlideDlg::OnGridSelChange(std::int32_t cell) {
  SetText(this, kCaption, SlideLayoutChoices::GetCaption(cell));
  m_nSelectedCell = cell;
  return 1;
}

// A double click chooses and confirms in one step. The cell is stored first because OnOK closes
// the dialog and GetSelectedLayout reads the member afterwards.
std::int32_t CPNewSlideDlg::OnGridDblClk(std::int32_t cell) {
  m_nSelectedCell = cell;
  OnOK();
  return 1;
}

void CPNewSlideDlg::OnOK() {
  // When the exchange fails the dialog stays open and the setting is left alone.
  if (!UpdateData(true)) return;
  // The setting belongs to the check box: only a dialog that showed it may change it.
  if (!(m_nMode & kSlideLayoutMode)) GlobalSettings().SetNewSlideDlg(m_bDontShowAgain == 0);
  EndDialog(IDOK);
}

// ---- the master layout dialog ---------------------------------------------------------------------

CPMasterLayoutDlg::CPMasterLayoutDlg(QWidget* parent) : CXHelpDialog(kMasterLayoutTemplate, parent) {
  setWindowTitle(QStringLiteral("Master Layout"));
  auto* outer = new QHBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("Placeholders"), this);
  auto* column = new QVBoxLayout(box);
  auto* title = new QCheckBox(QStringLiteral("&Title"), box);
  auto* text = new QCheckBox(QStringLiteral("Te&xt"), box);
  SetDlgItem(kMasterTitle, title);
  SetDlgItem(kMasterText, text);
  column->addWidget(title);
  column->addWidget(text);
  column->addStretch(1);
  outer->addWidget(box, 1);
  auto* buttons = new QVBoxLayout();
  buttons->addWidget(OkButton(this));
  buttons->addWidget(CancelButton(this));
  buttons->addStretch(1);
  outer->addLayout(buttons);
  // No handlers are needed in this dialog: the two check boxes travel only through DoDataExchange.
  outer->setSizeConstraint(QLayout::SetFixedSize);
}

// One function serves both directions; pDX decides whether the boxes are set from the members or
// read into them.
void CPMasterLayoutDlg::DoDataExchange(CDataExchange* pDX) {
  framework::ui::DDX_Check(pDX, kMasterTitle, m_bTitle);
  framework::ui::DDX_Check(pDX, kMasterText, m_bText);
}

// ---- the select-content dialog --------------------------------------------------------------------

namespace {
// The two arrays run in parallel, and the index is the content number kept in m_nContent: 0
// picture, 1 chart, 2 object, 3 text art. ContentIcon, the names and the enabled flags use the
// same order.
constexpr int kContentRadios[4] = {kContentPicture, kContentChart, kContentObject, kContentTextArt};
constexpr int kContentPictures[4] = {kPicturePicture, kPictureChart, kPictureObject, kPictureTextArt};

// Draws the icon for a content number on a transparent 32 x 32 pixmap; any number other than 0 to
// 2 gets the letter.
QIcon ContentIcon(int kind) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(0x33, 0x4A, 0x6E), accent(0xD2, 0x6A, 0x1E), green(0x3C, 0x8C, 0x3C);
  switch (kind) {
    case 0:  // a picture: a frame with a hill and a sun
      p.setPen(ink);
      p.setBrush(Qt::white);
      p.drawRect(3, 5, 26, 22);
      p.setPen(Qt::NoPen);
      p.setBrush(green);
      p.drawPolygon(QPolygon({QPoint(4, 26), QPoint(14, 14), QPoint(22, 26)}));
      p.setBrush(accent);
      p.drawEllipse(20, 8, 6, 6);
      break;
    case 1:  // a chart: three bars
      p.setPen(Qt::NoPen);
      p.setBrush(green);
      p.drawRect(5, 16, 6, 12);
      p.setBrush(accent);
      p.drawRect(13, 8, 6, 20);
      p.setBrush(ink);
      p.drawRect(21, 12, 6, 16);
      break;
    case 2:  // an embedded object: a window
      p.setPen(ink);
      p.setBrush(Qt::white);
      p.drawRect(4, 6, 24, 20);
      p.fillRect(QRect(5, 7, 23, 4), ink);
      break;
    default: {  // text art: a bent letter
      QFont f = p.font();
      f.setPixelSize(24);
      f.setBold(true);
      p.setFont(f);
      p.setPen(accent);
      p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("A"));
      break;
    }
  }
  return QIcon(pixmap);
}
}  // namespace

CPSelectContentDlg::CPSelectContentDlg(QWidget* parent) : CXHelpDialog(kSelectContentTemplate, parent) {
  setWindowTitle(QStringLiteral("Select Content"));
  auto* outer = new QHBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("Insert"), this);
  auto* grid = new QGridLayout(box);
  const QString names[4] = {QStringLiteral("&Picture"), QStringLiteral("&Chart"), QStringLiteral("&Object"),
                            QStringLiteral("&Text Art")};
  std::vector<QRadioButton*> group;
  for (int i = 0; i < 4; ++i) {
    auto* picture = new QToolButton(box);
    picture->setIcon(ContentIcon(i));
    picture->setIconSize(QSize(32, 32));
    picture->setAutoRaise(true);
    SetDlgItem(kContentPictures[i], picture);
    // A click on the icon selects the radio button beside it; i is captured by value, so each
    // button keeps its own number.
    QObject::connect(picture, &QToolButton::clicked, this, [this, i] { OnPicture(i); });
    QRadioButton* radio = Radio(this, kContentRadios[i], names[i], box);
    // Double clicks on the radio buttons are caught in eventFilter, as QRadioButton has no signal
    // for them.
    radio->installEventFilter(this);
    group.push_back(radio);
    grid->addWidget(picture, i, 0);
    grid->addWidget(radio, i, 1);
  }
  MakeGroup(group);
  outer->addWidget(box, 1);
  auto* buttons = new QVBoxLayout();
  buttons->addWidget(OkButton(this));
  buttons->addWidget(CancelButton(this));
  buttons->addStretch(1);
  outer->addLayout(buttons);
  outer->setSizeConstraint(QLayout::SetFixedSize);
}

void CPSelectContentDlg::DoDataExchange(CDataExchange* pDX) {
  // The group is 55042, 55043, 55044 and 55075, in that order.
  pDX->PrepareCtrl(kContentPicture);
  if (pDX->m_bSaveAndValidate) {
    // -1 stands for no choice and remains if no button is checked; RunSelectContentDialog rejects
    // it.
    m_nContent = -1;
    for (int i = 0; i < 4; ++i)
      if (IsDlgButtonChecked(kContentRadios[i])) m_nContent = i;
  } else {
    for (int i = 0; i < 4; ++i) CheckDlgButton(kContentRadios[i], i == m_nContent ? 1 : 0);
  }
}

bool CPSelectContentDlg::OnInitDialog() {
  const bool result = CXHelpDialog::OnInitDialog();
  // Text art is both disabled and hidden here whatever m_enabled[3] says, which is why the loop
  // below stops at three.
  for (int id : {kPictureTextArt, kContentTextArt}) {
    EnableDlgItem(id, false);
    if (QWidget* w = GetDlgItem(id)) w->hide();
  }
  for (int i = 0; i < 3; ++i)
    if (!m_enabled[i]) EnableDlgItem(kContentRadios[i], false), EnableDlgItem(kContentPictures[i], false);
  return result;
}

void CPSelectContentDlg::OnPicture(std::int32_t content) {
  // The read comes first because it overwrites m_nContent; the new choice is then set and written
  // back to the buttons.
  UpdateData(true);
  m_nContent = content;
  UpdateData(false);
}

bool CPSelectContentDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    for (int id : kContentRadios) {
      if (watched == GetDlgItem(id)) {
        // The button is checked before OnOK, so that the exchange reads the double-clicked entry.
        // Returning true keeps the event from the button itself.
        if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id))) b->setChecked(true);
        OnOK();
        return true;
      }
    }
  }
  return CXHelpDialog::eventFilter(watched, event);
}

// ---- the slide show set-up dialog -----------------------------------------------------------------

CPSlideSetupDlg::PenColorPicker::PenColorPicker(QWidget* parent) : QPushButton(parent) {
  setFixedSize(64, 24);
  QObject::connect(this, &QPushButton::clicked, this, [this] {
    // The chooser works on a copy, so a cancelled choice leaves the stored colour and the swatch
    // as they were.
    std::uint32_t c = colour_;
    if (framework::ui::ChooseColor(c, window())) SetColor(c);
  });
  SetColor(0);
}

// Keeps the low 24 bits, with red in the lowest byte, and redraws the button's icon so that the
// swatch and GetColor agree.
void CPSlideSetupDlg::PenColorPicker::SetColor(std::uint32_t colour) {
  colour_ = colour & 0xFFFFFF;
  QPixmap swatch(44, 14);
  swatch.fill(FromBgr(colour_));
  {
    QPainter p(&swatch);
    p.setPen(Qt::black);
    // The outline is given as 43 x 13 because the pen adds a pixel on the right and bottom, which
    // fills the 44 x 14 swatch.
    p.drawRect(0, 0, 43, 13);
  }
  setIcon(QIcon(swatch));
  setIconSize(swatch.size());
}

CPSlideSetupDlg::CPSlideSetupDlg(QWidget* parent) : CXHelpDialog(kSlideSetupTemplate, parent) {
  setWindowTitle(QStringLiteral("Set Up Show"));
  auto* outer = new QHBoxLayout(this);
  auto* left = new QVBoxLayout();

  auto* slides = new QGroupBox(QStringLiteral("Slides"), this);
  auto* slidesGrid = new QGridLayout(slides);
  QRadioButton* all = Radio(this, kAllSlides, QStringLiteral("&All"), slides);
  QRadioButton* range = Radio(this, kRangeSlides, QStringLiteral("&From:"), slides);
  MakeGroup({all, range});
  auto* from = new QLineEdit(slides);
  auto* to = new QLineEdit(slides);
  for (QLineEdit* e : {from, to}) {
    e->setFixedWidth(48);
    e->setMaxLength(5);
    // The validator bounds only the form of the input; OnOK compares the numbers with the slide
    // count.
    e->setValidator(new QIntValidator(0, 99999, e));  // digits only
  }
  SetDlgItem(kFromEdit, from);
  SetDlgItem(kToEdit, to);
  fromSpin_ = new ArrowUpDown(slides);
  toSpin_ = new ArrowUpDown(slides);
  SetDlgItem(kFromSpin, fromSpin_);
  SetDlgItem(kToSpin, toSpin_);
  auto* toLabel = new QLabel(QStringLiteral("&To:"), slides);
  toLabel->setBuddy(to);
  SetDlgItem(kToLabel, toLabel);
  slidesGrid->addWidget(all, 0, 0, 1, 6);
  slidesGrid->addWidget(range, 1, 0);
  slidesGrid->addWidget(from, 1, 1);
  slidesGrid->addWidget(fromSpin_, 1, 2);
  slidesGrid->addWidget(toLabel, 1, 3);
  slidesGrid->addWidget(to, 1, 4);
  slidesGrid->addWidget(toSpin_, 1, 5);
  slidesGrid->setColumnStretch(6, 1);
  left->addWidget(slides);

  auto* advance = new QGroupBox(QStringLiteral("Advance slides"), this);
  auto* advanceColumn = new QVBoxLayout(advance);
  QRadioButton* manual = Radio(this, kManual, QStringLiteral("&Manually"), advance);
  QRadioButton* timings = Radio(this, kTimings, QStringLiteral("&Using timings, if present"), advance);
  MakeGroup({manual, timings});
  advanceColumn->addWidget(manual);
  advanceColumn->addWidget(timings);
  left->addWidget(advance);

  auto* loop = new QCheckBox(QStringLiteral("&Loop continuously until 'Esc'"), this);
  SetDlgItem(kLoop, loop);
  left->addWidget(loop);
  auto* penRow = new QHBoxLayout();
  auto* penLabel = new QLabel(QStringLiteral("&Pen colour:"), this);
  m_picker = new PenColorPicker(this);
  penLabel->setBuddy(m_picker);
  SetDlgItem(kPenColor, m_picker);
  penRow->addWidget(penLabel);
  penRow->addWidget(m_picker);
  penRow->addStretch(1);
  left->addLayout(penRow);
  outer->addLayout(left, 1);

  auto* buttons = new QVBoxLayout();
  buttons->addWidget(OkButton(this));
  buttons->addWidget(CancelButton(this));
  buttons->addStretch(1);
  outer->addLayout(buttons);
  outer->setSizeConstraint(QLayout::SetFixedSize);

  // clicked is sent for user clicks only. Buttons checked by the program do not run these
  // handlers, so code that checks them must set m_bAllSlides itself, as OnSpinDelta does.
  QObject::connect(all, &QRadioButton::clicked, this, [this] {
    m_bAllSlides = 1;
    SetDlgItemText(kFromEdit, u"");
    SetDlgItemText(kToEdit, u"");
  });
  // Going back to a range restores the remembered numbers, since choosing all slides had blanked
  // the edits.
  QObject::connect(range, &QRadioButton::clicked, this, [this] {
    fromSpin_->SetPos(m_nFrom);
    toSpin_->SetPos(m_nTo);
    m_bAllSlides = 0;
  });
  QObject::connect(manual, &QRadioButton::clicked, this, [this] { m_bManualAdvance = 1; });
  QObject::connect(timings, &QRadioButton::clicked, this, [this] { m_bManualAdvance = 0; });
  fromSpin_->onDelta = [this](int, int) { return OnSpinDelta(fromSpin_, kFromEdit); };
  toSpin_->onDelta = [this](int, int) { return OnSpinDelta(toSpin_, kToEdit); };
}

void CPSlideSetupDlg::DoDataExchange(CDataExchange* pDX) { framework::ui::DDX_Check(pDX, kLoop, m_bLoop); }

bool CPSlideSetupDlg::OnInitDialog() {
  const bool result = CXHelpDialog::OnInitDialog();
  m_picker->SetColor(m_crPen);
  // The buddies are attached before SetPos below, so that the positions can reach the edits.
  fromSpin_->SetBuddy(qobject_cast<QLineEdit*>(GetDlgItem(kFromEdit)));
  toSpin_->SetBuddy(qobject_cast<QLineEdit*>(GetDlgItem(kToEdit)));
  CheckDlgButton(m_bAllSlides ? kAllSlides : kRangeSlides, 1);
  CheckDlgButton(m_bManualAdvance ? kManual : kTimings, 1);
  // Without slides there is no range from 1 to the count, so the range controls are disabled as a
  // whole.
  if (m_nSlideCount < 1) {
    for (int id : {kFromSpin, kToSpin, kFromEdit, kToEdit, kToLabel, kRangeSlides}) EnableDlgItem(id, false);
  } else {
    fromSpin_->SetRange(1, m_nSlideCount);
    toSpin_->SetRange(1, m_nSlideCount);
    fromSpin_->SetPos(m_nFrom);
    toSpin_->SetPos(m_nTo);
  }
  // This must follow the SetPos calls above, which would fill the edits again. m_nTo moves to the
  // last slide, so switching to a range later offers it: with 12 slides the end is 12.
  if (m_bAllSlides) {
    SetDlgItemText(kFromEdit, u"");
    SetDlgItemText(kToEdit, u"");
    m_nTo = m_nSlideCount;
  }
  return result;
}

// Runs before an arrow takes effect. While all slides are chosen, the press switches to a range
// and loads both numbers; otherwise the up-down is first set to the typed number. If the edit says
// 7 and the up-down stands at 3, the up arrow leads to 8.
bool CPSlideSetupDlg::OnSpinDelta(CVLUpDown* spin, int buddy) {
  if (m_bAllSlides) {
    CheckDlgButton(kRangeSlides, 1);
    CheckDlgButton(kAllSlides, 0);
    fromSpin_->SetPos(m_nFrom);
    toSpin_->SetPos(m_nTo);
    m_bAllSlides = 0;
  } else if (auto typed = NumberOf(Qs(GetDlgItemText(buddy)))) {
    spin->SetPos(ToInt(*typed));  // the step goes on from what the edit shows
  }
  return false;  // the up-down moves on
}

// Closes only for all slides or a range with from <= to <= slide count. In the other cases the
// edits are corrected and the dialog stays open for another look. The pen colour is taken only on
// the two paths that close.
void CPSlideSetupDlg::OnOK() {
  if (m_bAllSlides) {
    m_crPen = m_picker->GetColor();
    CXHelpDialog::OnOK();
    return;
  }
  auto read = [this](int id) {
    bool ok = false;
    const int v = Qs(GetDlgItemText(id)).trimmed().toInt(&ok);
    // Empty or unreadable text counts as 0, which is no slide number either, so one test below
    // covers both.
    return ok ? v : 0;
  };
  const int from = read(kFromEdit), to = read(kToEdit);
  if (from == 0 || to == 0) {
    // The edits go back to the last stored range, as at least one of them held nothing usable.
    fromSpin_->SetPos(m_nFrom);
    toSpin_->SetPos(m_nTo);
    return;
  }
  m_nFrom = from;
  m_nTo = to;
  if (from > to) {
    // With 10 slides, a range from 8 to 3 becomes 8 to 10 and waits for a new OK.
    toSpin_->SetPos(m_nSlideCount);
    return;
  }
  if (to <= m_nSlideCount) {
    m_crPen = m_picker->GetColor();
    CXHelpDialog::OnOK();
    return;
  }
  // Only an end past the last slide gets here: with 10 slides, 2 to 99 is shown as 2 to 10.
  fromSpin_->SetPos(from);
  toSpin_->SetPos(m_nSlideCount);
}

// ---- the page set-up dialog -----------------------------------------------------------------------

CPPagaSetupDlg::CPPagaSetupDlg(QWidget* parent) : CXHelpDialog(kPageSetupTemplate, parent) {
  // 0 means centimetres and 1 means inches; Metric tests this member.
  m_nMeasurementSystem = GlobalSettings().IsImperial() ? 1 : 0;
  setWindowTitle(QStringLiteral("Page Setup"));
  auto* outer = new QHBoxLayout(this);
  auto* left = new QGridLayout();
  auto* listLabel = new QLabel(QStringLiteral("&Slides sized for:"), this);
  auto* list = new QComboBox(this);
  listLabel->setBuddy(list);
  SetDlgItem(kPaperList, list);
  left->addWidget(listLabel, 0, 0, 1, 4);
  left->addWidget(list, 1, 0, 1, 4);
  const QString names[2] = {QStringLiteral("&Width:"), QStringLiteral("&Height:")};
  const int edits[2] = {kWidthEdit, kHeightEdit}, spins[2] = {kWidthSpin, kHeightSpin},
            units[2] = {kWidthUnit, kHeightUnit};
  for (int i = 0; i < 2; ++i) {
    auto* label = new QLabel(names[i], this);
    auto* edit = new QLineEdit(this);
    edit->setFixedWidth(64);
    label->setBuddy(edit);
    auto* spin = new ArrowUpDown(this);
    auto* unit = new QLabel(this);
    unit->setMinimumWidth(24);
    SetDlgItem(edits[i], edit);
    SetDlgItem(spins[i], spin);
    SetDlgItem(units[i], unit);
    // Each size takes two grid rows, its label above its edit: rows 2 and 3 for the width, 4 and 5
    // for the height.
    left->addWidget(label, 2 + 2 * i, 0, 1, 4);
    left->addWidget(edit, 3 + 2 * i, 0);
    left->addWidget(spin, 3 + 2 * i, 1);
    left->addWidget(unit, 3 + 2 * i, 2);
    // textEdited reports typing only. The sizes that the program writes into the edits therefore
    // do not come back as custom sizes.
    QObject::connect(edit, &QLineEdit::textEdited, this, [this] { OnSizeTyped(); });
    spin->onDelta = [this, i](int, int delta) { return i == 0 ? OnWidthStep(delta) : OnHeightStep(delta); };
  }
  left->setColumnStretch(3, 1);
  left->setRowStretch(6, 1);
  outer->addLayout(left, 1);

  auto* middle = new QVBoxLayout();
  auto* orientation = new QGroupBox(QStringLiteral("Orientation"), this);
  auto* orientationRow = new QHBoxLayout(orientation);
  auto* picture = new QToolButton(orientation);
  picture->setAutoRaise(true);
  picture->setIconSize(QSize(40, 40));
  SetDlgItem(kOrientationPicture, picture);
  auto* radios = new QVBoxLayout();
  QRadioButton* portrait = Radio(this, kPortrait, QStringLiteral("&Portrait"), orientation);
  QRadioButton* landscape = Radio(this, kLandscape, QStringLiteral("&Landscape"), orientation);
  MakeGroup({portrait, landscape});
  radios->addWidget(portrait);
  radios->addWidget(landscape);
  orientationRow->addWidget(picture);
  orientationRow->addLayout(radios);
  middle->addWidget(orientation);
  middle->addStretch(1);
  outer->addLayout(middle);

  auto* buttons = new QVBoxLayout();
  buttons->addWidget(OkButton(this));
  buttons->addWidget(CancelButton(this));
  buttons->addStretch(1);
  outer->addLayout(buttons);
  outer->setSizeConstraint(QLayout::SetFixedSize);

  QObject::connect(portrait, &QRadioButton::clicked, this, [this] { OnOrientationClicked(kPortrait); });
  QObject::connect(landscape, &QRadioButton::clicked, this, [this] { OnOrientationClicked(kLandscape); });
  QObject::connect(picture, &QToolButton::clicked, this, [this] { OnOrientationClicked(kOrientationPicture); });
  // activated is sent for a choice by the user, also of the entry already shown, but not when the
  // program sets the index.
  QObject::connect(list, &QComboBox::activated, this, [this](int) { OnPresetChosen(); });
}

bool CPPagaSetupDlg::Metric() const { return m_nMeasurementSystem == 0; }

void CPPagaSetupDlg::DoDataExchange(CDataExchange* pDX) {
  // The sizes go through the measurement edits: shown with one or two decimals, read as numbers.
  auto length = [&](int id, double& value) {
    if (pDX->m_bSaveAndValidate) {
      framework::ui::DDX_Text(pDX, id, value);
    } else {
      pDX->PrepareCtrl(id);
      SetDlgItemText(id, FormatLength(value).toStdU16String());
    }
  };
  length(kHeightEdit, m_dHeight);
  length(kWidthEdit, m_dWidth);
  // The radio value counts from kPortrait: 0 is portrait, 1 is landscape.
  framework::ui::DDX_Radio(pDX, kPortrait, m_nOrientationRadio);
  framework::ui::DDX_CBIndex(pDX, kPaperList, m_nPaperIndex);
}

// Reads the controls without the data exchange, so half-typed text simply gives false. Both edits
// must hold numbers before any member changes; a failed read leaves sizes, orientation and list
// index untouched.
bool CPPagaSetupDlg::ReadSizes() {
  const auto w = NumberOf(Qs(GetDlgItemText(kWidthEdit)));
  const auto h = NumberOf(Qs(GetDlgItemText(kHeightEdit)));
  if (!w || !h) return false;
  m_dWidth = *w;
  m_dHeight = *h;
  if (IsDlgButtonChecked(kPortrait)) m_nOrientationRadio = 0;
  else if (IsDlgButtonChecked(kLandscape)) m_nOrientationRadio = 1;
  if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(kPaperList))) m_nPaperIndex = list->currentIndex();
  return true;
}

bool CPPagaSetupDlg::OnInitDialog() {
  if (!CXHelpDialog::OnInitDialog()) return false;
  QWidget* list = GetDlgItem(kPaperList);
  framework::ui::lists::ResetContent(list);
  // The paper names lie under consecutive ids from kFirstPaperName. Their order is the list index
  // that the page_setup_tables arrays translate.
  for (std::uint32_t i = 0; i < 11; ++i) framework::ui::lists::AddString(list, base::LoadStringOrEmpty(kFirstPaperName + i));
  std::int32_t preset = page_setup_tables::kCustomSizeId;
  if (m_pDoc) {
    const CPPageSetup page = m_pDoc->PageSetup();
    m_nOrientation = page.orientation;
    // The two orientation members are coded differently: any nonzero page orientation is portrait,
    // radio 0, and zero is landscape, radio 1.
    m_nOrientationRadio = page.orientation != 0 ? 0 : 1;
    m_nHeightPt = page.height;
    m_nWidthPt = page.width;
    preset = page.sizeIndex;
  }
  const std::uint32_t unit = Metric() ? kCentimetres : kInches;
  SetText(this, kWidthUnit, base::LoadStringOrEmpty(unit));
  SetText(this, kHeightUnit, base::LoadStringOrEmpty(unit));
  // The handlers for typing and for presets return at once while this flag is set.
  m_bInitializing = 0;
  // The stored size id is checked against the table before it is used as an index; an unknown id
  // gives -1.
  m_nPaperIndex = preset >= 0 && preset < static_cast<std::int32_t>(page_setup_tables::PaperSizeIdToIndex.size())
                      ? page_setup_tables::PaperSizeIdToIndex[static_cast<std::size_t>(preset)]
                      : -1;
  m_nSizeId = preset;
  // Its UpdateData(false) writes the radio buttons and the list index along with the sizes, so
  // those members have to be set, and the list filled, before this call.
  ShowSizeInUnits();
  // Both pictures must be loaded before the first ShowPicture, which only picks one of them.
  landscape_ = LoadBitmap(kLandscapePicture);
  portrait_ = LoadBitmap(kPortraitPicture);
  ShowPicture(m_nOrientationRadio == 1 ? kLandscapePicture : kPortraitPicture);
  for (int id : {kWidthSpin, kHeightSpin})
    if (auto* spin = dynamic_cast<CVLUpDown*>(GetDlgItem(id))) spin->SetRange(0, 56);
  return true;
}

void CPPagaSetupDlg::ShowPicture(std::uint32_t id) {
  shownPicture_ = id;
  if (auto* picture = qobject_cast<QToolButton*>(GetDlgItem(kOrientationPicture)))
    picture->setIcon(QIcon(QPixmap::fromImage(id == kLandscapePicture ? landscape_ : portrait_)));
}

// Derives the shown sizes from the sizes in points, 72 to the inch, and refreshes all exchanged
// controls. The points stay exact; only the shown value is rounded.
void CPPagaSetupDlg::ShowSizeInUnits() {
  const bool metric = Metric();
  auto inUnits = [metric](std::int32_t points) {
    const double v = metric ? points * 2.54 / 72.0 : points / 72.0;
    // One decimal, half up.
    double r = std::trunc(v * 10);
    // The second decimal decides the rounding: 630 points are 8.75 inches, cut to 87 tenths, and
    // the last digit of 875 is 5, so 8.8 is shown.
    if (static_cast<long long>(std::trunc(v * 100)) % 10 >= 5) r += 1;
    return r / 10;
  };
  m_dWidth = inUnits(m_nWidthPt);
  m_dHeight = inUnits(m_nHeightPt);
  UpdateData(false);
}

// Flips the radio member, the page orientation (0 landscape, 2 portrait) and the picture together.
// It neither swaps the sizes nor updates the radio buttons; that is left to the callers.
void CPPagaSetupDlg::ToggleOrientation() {
  if (m_nOrientationRadio == 0) {
    m_nOrientationRadio = 1;
    m_nOrientation = 0;
    ShowPicture(kLandscapePicture);
  } else if (m_nOrientationRadio == 1) {
    m_nOrientationRadio = 0;
    m_nOrientation = 2;
    ShowPicture(kPortraitPicture);
  }
}

// Swaps width and height in points and not in shown units, so turning twice gives back exactly the
// same page.
void CPPagaSetupDlg::Turn() {
  ToggleOrientation();
  std::swap(m_nWidthPt, m_nHeightPt);
  ShowSizeInUnits();
}

void CPPagaSetupDlg::OnOrientationClicked(int id) {
  // The radio buttons turn only from the other orientation; the picture always turns. A click on a
  // radio button has already checked it: the member still holds the orientation before the click.
  if (id == kPortrait && m_nOrientationRadio != 1) return;
  if (id == kLandscape && m_nOrientationRadio != 0) return;
  Turn();
}

void CPPagaSetupDlg::OnPresetChosen() {
  if (m_bInitializing) return;
  if (!ReadSizes()) {
    // ReadSizes gives up before the list when an edit holds no number; the chosen entry still
    // counts, as it will replace that text.
    if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(kPaperList))) m_nPaperIndex = list->currentIndex();
  }
  if (m_nPaperIndex < 0 || m_nPaperIndex >= static_cast<std::int32_t>(page_setup_tables::PaperIndexToSizeId.size())) return;
  m_nSizeId = page_setup_tables::PaperIndexToSizeId[static_cast<std::size_t>(m_nPaperIndex)];
  // Choosing the custom entry only marks the size as custom and keeps the current width and
  // height.
  if (m_nSizeId == page_setup_tables::kCustomSizeId) return;
  m_nWidthPt = drawing_utils::GetSlideSizePresetWidth(m_nSizeId);
  m_nHeightPt = drawing_utils::GetSlideSizePresetHeight(m_nSizeId);
  // The preset sizes are used as they come for landscape and swapped for portrait, so a preset
  // does not change the orientation.
  if (m_nOrientationRadio == 0) std::swap(m_nWidthPt, m_nHeightPt);
  ShowSizeInUnits();
}

void CPPagaSetupDlg::FollowShape() {
  // The orientation follows the shape the user gave; the sizes stay as given.
  if (m_nHeightPt > m_nWidthPt && m_nOrientationRadio == 1) ToggleOrientation();
  else if (m_nHeightPt < m_nWidthPt && m_nOrientationRadio == 0) ToggleOrientation();
}

void CPPagaSetupDlg::OnSizeTyped() {
  if (m_bInitializing) return;
  if (!ReadSizes()) return;  // not a number yet: nothing follows
  m_nSizeId = page_setup_tables::kCustomSizeId;
  const bool metric = Metric();
  // Points are whole numbers cut towards zero: 7.5 inches give 540, and 0.9 inches give 64 rather
  // than 64.8.
  auto points = [metric](double v) { return ToInt(metric ? v * 72 / 2.54 : v * 72); };
  m_nWidthPt = points(m_dWidth);
  m_nHeightPt = points(m_dHeight);
  FollowShape();
  m_nPaperIndex = page_setup_tables::kCustomIndex;
  // The list and radio buttons are set one by one here. UpdateData(false) would also reformat the
  // edits and rewrite the text while the user is typing in it.
  framework::ui::lists::SetCurSel(GetDlgItem(kPaperList), m_nPaperIndex);
  CheckDlgButton(m_nOrientationRadio == 1 ? kLandscape : kPortrait, 1);
}

bool CPPagaSetupDlg::Step(int delta, bool width) {
  // With unreadable text in either edit the arrow does nothing.
  if (!ReadSizes()) return true;
  const bool metric = Metric();
  // The references pick the stepped dimension, in shown units and in points; the points of the
  // other one are not recomputed.
  double& shown = width ? m_dWidth : m_dHeight;
  std::int32_t& points = width ? m_nWidthPt : m_nHeightPt;
  // A tenth of a unit per step from the shown value cut to tenths (the small addend keeps a value
  // such as 10.1 from being cut to 10.0 by its binary form).
  shown = delta / 10.0 + std::floor(shown * 10 + 1e-7) / 10;
  points = ToInt(metric ? shown * 72 / 2.54 : shown * 72);
  m_nPaperIndex = page_setup_tables::kCustomIndex;
  m_nSizeId = page_setup_tables::kCustomSizeId;
  // No side goes below 72 points, which is one inch or 2.54 cm. A down step from 1.0 inch gives
  // 0.9, or 64 points, and is put back to 72 and 1.0.
  if (points < 72) {
    points = 72;
    shown = metric ? 2.54 : 1.0;
  }
  FollowShape();
  // The stepped value is shown directly, so the 2.54 of the lower limit keeps both decimals
  // instead of being rounded to tenths.
  UpdateData(false);
  return true;  // the up-down keeps its own position
}

// ---- the zoom dialog ------------------------------------------------------------------------------

namespace {
// Holds the same percentage as text and as a number: the text is written to and compared with the
// edit, the number is compared with m_nZoom.
struct ZoomPreset {
  int id;
  const char16_t* text;
  int value;
};
constexpr ZoomPreset kZoomPresets[] = {{kZoom400, u"400", 400}, {kZoom200, u"200", 200}, {kZoom100, u"100", 100},
                                       {kZoom66, u"66", 66},    {kZoom50, u"50", 50},    {kZoom33, u"33", 33}};
}  // namespace

CPSlideZoomDlg::CPSlideZoomDlg(QWidget* parent) : CXHelpDialog(kZoomTemplate, parent) {
  setWindowTitle(QStringLiteral("Zoom"));
  auto* outer = new QHBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("Zoom to"), this);
  auto* grid = new QGridLayout(box);
  std::vector<QRadioButton*> group;
  QRadioButton* fit = Radio(this, kZoomFit, QStringLiteral("&Fit"), box);
  group.push_back(fit);
  grid->addWidget(fit, 0, 0);
  const QString names[6] = {QStringLiteral("&400%"), QStringLiteral("&200%"), QStringLiteral("&100%"),
                            QStringLiteral("&66%"),  QStringLiteral("&50%"),  QStringLiteral("&33%")};
  // The names follow the order of kZoomPresets, and i indexes both.
  for (int i = 0; i < 6; ++i) {
    QRadioButton* b = Radio(this, kZoomPresets[i].id, names[i], box);
    group.push_back(b);
    // Fills two columns of three below Fit: 400, 200 and 100 on the left, 66, 50 and 33 on the
    // right.
    grid->addWidget(b, 1 + i % 3, i / 3);
    QObject::connect(b, &QRadioButton::clicked, this, [this, i] { OnPreset(kZoomPresets[i].id); });
  }
  MakeGroup(group);
  QObject::connect(fit, &QRadioButton::clicked, this, [this] { OnPreset(kZoomFit); });
  auto* percentRow = new QHBoxLayout();
  auto* label = new QLabel(QStringLiteral("&Percent:"), box);
  auto* edit = new QLineEdit(box);
  edit->setFixedWidth(56);
  label->setBuddy(edit);
  SetDlgItem(kZoomEdit, edit);
  spin_ = new ArrowUpDown(box);
  SetDlgItem(kZoomSpin, spin_);
  percentRow->addWidget(label);
  percentRow->addWidget(edit);
  percentRow->addWidget(spin_);
  percentRow->addWidget(new QLabel(QStringLiteral("%"), box));
  percentRow->addStretch(1);
  grid->addLayout(percentRow, 4, 0, 1, 2);
  outer->addWidget(box, 1);
  auto* buttons = new QVBoxLayout();
  buttons->addWidget(OkButton(this));
  buttons->addWidget(CancelButton(this));
  buttons->addStretch(1);
  outer->addLayout(buttons);
  outer->setSizeConstraint(QLayout::SetFixedSize);

  // textChanged also reports changes made by the program, so typing, presets and arrows all update
  // the radio buttons through the same method.
  QObject::connect(edit, &QLineEdit::textChanged, this, [this] { OnZoomTextChanged(); });
  spin_->onDelta = [this](int pos, int delta) {
    // The step goes on from what the edit shows; the new position is written into it.
    if (auto typed = NumberOf(Qs(GetDlgItemText(kZoomEdit)))) pos = std::clamp(ToInt(*typed), 10, 400);
    // Returning true below tells the up-down that the step is already done. Text of 1000 is first
    // limited to 400, so a down step leads to 399.
    spin_->SetPos(pos + delta);
    m_bFit = 0;
    return true;
  };
}

void CPSlideZoomDlg::DoDataExchange(CDataExchange* pDX) {
  framework::ui::DDX_Text(pDX, kZoomEdit, m_nZoom);
  // The limits are the same as those of the up-down; they matter for typed text, which the edit
  // itself does not restrict.
  framework::ui::DDV_MinMaxInt(pDX, m_nZoom, 10, 400);
}

bool CPSlideZoomDlg::OnInitDialog() {
  const bool result = CXHelpDialog::OnInitDialog();
  spin_->SetRange(10, 400);
  spin_->SetBuddy(qobject_cast<QLineEdit*>(GetDlgItem(kZoomEdit)));
  spin_->SetPos(m_nZoom);
  // The text as given: the up-down clamps its own position only.
  SetDlgItemText(kZoomEdit, base::Utf8ToUtf16(std::to_string(m_nZoom)));
  // Clears the whole group by counting through the ids, so kZoomFit to kZoom33 must stay
  // consecutive. A zoom such as 75 matches no preset and leaves every button unchecked.
  for (int id = kZoomFit; id <= kZoom33; ++id) CheckDlgButton(id, 0);
  // Fit takes precedence when the fit zoom happens to equal a preset: with both at 50, m_bFit
  // decides which button is checked.
  if (m_nZoom == m_nFitZoom && m_bFit) {
    CheckDlgButton(kZoomFit, 1);
  } else {
    for (const ZoomPreset& p : kZoomPresets)
      if (p.value == m_nZoom) CheckDlgButton(p.id, 1);
  }
  return result;
}

// m_bFit is set before the text because writing the text runs OnZoomTextChanged, which reads the
// flag. If the fit zoom is 100, only the flag tells a click on Fit from a click on 100%.
void CPSlideZoomDlg::OnPreset(int id) {
  if (id == kZoomFit) {
    m_bFit = 1;
    SetDlgItemText(kZoomEdit, base::Utf8ToUtf16(std::to_string(m_nFitZoom)));
    return;
  }
  m_bFit = 0;
  for (const ZoomPreset& p : kZoomPresets)
    if (p.id == id) SetDlgItemText(kZoomEdit, p.text);
}

void CPSlideZoomDlg::OnZoomTextChanged() {
  for (int id = kZoomFit; id <= kZoom33; ++id) CheckDlgButton(id, 0);
  const std::u16string text = GetDlgItemText(kZoomEdit);
  // Tested before the presets, so that a fit zoom equal to a preset still shows as Fit.
  if (m_bFit && text == base::Utf8ToUtf16(std::to_string(m_nFitZoom))) {
    CheckDlgButton(kZoomFit, 1);
    return;
  }
  for (const ZoomPreset& p : kZoomPresets) {
    // The comparison is by text, so "050" does not select the 50% button.
    if (text == p.text) {
      CheckDlgButton(p.id, 1);
      m_bFit = 0;
      return;
    }
  }
}

// ---- installation ---------------------------------------------------------------------------------

namespace vl {

bool CPSlideDialogs::RunNewSlideDialog(CPDoc&, std::int32_t currentLayout, bool changeLayout, std::int32_t& selected) {
  // The second argument selects the constructor: a layout number goes with the mode, nullptr is
  // the parent of the plain new-slide form.
  std::unique_ptr<CPNewSlideDlg> dlg = changeLayout
                                           ? std::make_unique<CPNewSlideDlg>(CPNewSlideDlg::kSlideLayoutMode, currentLayout)
                                           : std::make_unique<CPNewSlideDlg>(currentLayout, nullptr);
  if (dlg->DoModal() != IDOK) return false;
  selected = dlg->GetSelectedLayout();
  return true;
}

bool CPSlideDialogs::RunMasterLayoutDialog(CPMasterSlide&, bool& title, bool& body) {
  CPMasterLayoutDlg dlg(nullptr);
  dlg.m_bTitle = title ? 1 : 0;
  dlg.m_bText = body ? 1 : 0;
  // Cancelling leaves the caller's title and body flags as they were.
  if (dlg.DoModal() != IDOK) return false;
  title = dlg.m_bTitle != 0;
  body = dlg.m_bText != 0;
  return true;
}

bool CPSlideDialogs::RunSelectContentDialog(CPDoc&, const bool enabled[4], std::int32_t& content) {
  CPSelectContentDlg dlg(nullptr);
  for (int i = 0; i < 4; ++i) dlg.m_enabled[i] = enabled[i];
  // The first entry that may be chosen starts checked.
  for (int i = 0; i < 3; ++i)
    if (enabled[i]) {
      // Only the first three are candidates, because the dialog hides text art. If none of them is
      // enabled, m_nContent keeps its initial value.
      dlg.m_nContent = i;
      break;
    }
  // The range tests come before the array access, since m_nContent is -1 when nothing was checked.
  // Choosing a disabled entry counts as cancelling, and content stays unchanged.
  if (dlg.DoModal() != IDOK || dlg.m_nContent < 0 || dlg.m_nContent > 3 || !enabled[dlg.m_nContent]) return false;
  content = dlg.m_nContent;
  return true;
}

// May be called from several places and threads; the registration runs once, and other callers
// wait until it has finished.
void RegisterSlideDialogBitmaps() {
  static std::once_flag once;
  std::call_once(once, [] {
    SlideLayoutChoices::RegisterThumbnails();
    // The registered spans point into these arrays, so they are static and their bytes remain
    // valid after the lambda returns. The order, landscape first, must match ids below.
    static const QByteArray pictures[2] = {PagePicture(true), PagePicture(false)};
    const std::uint32_t ids[2] = {kLandscapePicture, kPortraitPicture};
    for (int i = 0; i < 2; ++i)
      base::RegisterImage(base::ImageKind::Bitmap, ids[i],
                          {std::span<const std::byte>(reinterpret_cast<const std::byte*>(pictures[i].constData()),
                                                      static_cast<std::size_t>(pictures[i].size())),
                           {}});
  });
}

// Needs an existing Qt GUI application, because the page pictures are drawn with a font. The
// dialogs object is static since its address is handed to Install and must stay valid after this
// call.
void InstallSlideDialogs() {
  static CPSlideDialogs dialogs;
  RegisterSlideDialogBitmaps();
  slide_dialogs::Install(&dialogs);
}

}  // namespace vl
