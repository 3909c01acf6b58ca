/*
 * Lets the user pick or compose a colour scheme and hands back the one chosen. Run builds the
 * sheet over the caller's list, runs it modally or through a driver, and copies m_scheme out on OK
 * or Apply. The standard page keeps an index into the list, the custom page a scheme of its own;
 * m_bCustom decides whether the custom page keeps that scheme or reloads the standard selection
 * when it becomes active. Close takes the scheme from the active page. Both pages change the same
 * list, so the standard page compares its count on activation.
 */
#include "app/CPColorSchemeSheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "app/SlideCommands.h"
#include "document/DrawingUtils.h"
#include "platform/base/Resources.h"
#include "platform/base/UiServices.h"

namespace {

using namespace color_scheme_ids;
using framework::ui::CPColorButton;

QString Text(std::uint32_t id) { return QString::fromStdU16String(base::LoadStringOrEmpty(id)); }

// ---- the pictures ---------------------------------------------------------------------------------

constexpr int kFrameIndex = 8;
constexpr int kCellWidth = 70, kCellHeight = 52;

// Pixels hold scheme entry numbers, not colours, so WriteColors can recolour a finished picture
// without redrawing it. Entries 0 to 7 are black until then; entry 8 is the frame's grey.
QImage IndexedPicture(int width, int height) {
  QImage picture(width, height, QImage::Format_Indexed8);
  QList<QRgb> table(9, qRgb(0, 0, 0));
  table[kFrameIndex] = qRgb(128, 128, 128);
  picture.setColorTable(table);
  picture.fill(scheme::kBackground);
  return picture;
}

// Clips to the picture first, because writes through scanLine are not bounds-checked. A rectangle
// wholly outside becomes an empty QRect whose bottom lies above its top, so neither loop runs.
void Fill(QImage& picture, int x, int y, int w, int h, int index) {
  const QRect r = QRect(x, y, w, h).intersected(picture.rect());
  for (int row = r.top(); row <= r.bottom(); ++row) {
    uchar* line = picture.scanLine(row);
    for (int col = r.left(); col <= r.right(); ++col) line[col] = static_cast<uchar>(index);
  }
}

void Frame(QImage& picture, int index) {
  const int w = picture.width(), h = picture.height();
  Fill(picture, 0, 0, w, 1, index);
  Fill(picture, 0, h - 1, w, 1, index);
  Fill(picture, 0, 0, 1, h, index);
  Fill(picture, w - 1, 0, 1, h, index);
}

}  // namespace

namespace scheme_pictures {

QImage Preview() {
  QImage p = IndexedPicture(framework::ui::CPColorSchemePreview::kWidth, framework::ui::CPColorSchemePreview::kHeight);
  Frame(p, kFrameIndex);
  Fill(p, 8, 6, 58, 6, scheme::kTitle);  // the title
  for (int i = 0; i < 3; ++i) {           // bulleted text
    Fill(p, 10, 20 + 9 * i, 3, 3, scheme::kText);
    // The lines shorten downwards: i = 0, 1, 2 gives widths 36, 30 and 24 at y = 21, 30 and 39.
    Fill(p, 16, 21 + 9 * i, 36 - 6 * i, 2, scheme::kText);
  }
  // A filled shape with its shadow, lined in the text colour.
  Fill(p, 66, 25, 28, 20, scheme::kShadow);
  // Painting runs from back to front. This block is one pixel larger on each side than the fill
  // drawn over it, and the rim left showing is the outline.
  Fill(p, 63, 22, 28, 20, scheme::kText);
  Fill(p, 64, 23, 26, 18, scheme::kFill);
  // A chart in the accents over a base line.
  const int accents[3] = {scheme::kAccent, scheme::kHyperlink, scheme::kFollowedHyperlink};
  const int heights[3] = {12, 18, 8};
  // Bars grow upwards from the base line: heights 12, 18 and 8 start at y = 54, 48 and 58, and all
  // end just above row 66.
  for (int i = 0; i < 3; ++i) Fill(p, 12 + 10 * i, 66 - heights[i], 7, heights[i], accents[i]);
  Fill(p, 9, 66, 36, 1, scheme::kText);
  return p;
}

QImage Thumbnail() {
  QImage p = IndexedPicture(63, 45);
  Frame(p, kFrameIndex);
  Fill(p, 5, 4, 36, 4, scheme::kTitle);
  Fill(p, 5, 12, 30, 2, scheme::kText);
  Fill(p, 5, 17, 24, 2, scheme::kText);
  Fill(p, 42, 16, 15, 11, scheme::kShadow);
  Fill(p, 40, 14, 15, 11, scheme::kFill);
  const int accents[3] = {scheme::kAccent, scheme::kHyperlink, scheme::kFollowedHyperlink};
  for (int i = 0; i < 3; ++i) Fill(p, 5 + 8 * i, 32, 6, 8, accents[i]);
  return p;
}

void WriteColors(QImage& picture, const CPColorScheme& s) {
  std::array<std::uint32_t, 8> colours{};
  for (int i = 0; i < scheme::kEntries; ++i) colours[static_cast<std::size_t>(i)] = s.GetColor(i);
  drawing_utils::ColorTable8 table{};
  drawing_utils::SetColorTableFromScheme(table, colours);
  // The second bound protects a picture with a shorter table, or a null picture with none. Entry 8
  // is not touched, so the frame stays grey in every scheme.
  for (int i = 0; i < scheme::kEntries && i < picture.colorCount(); ++i) {
    const auto& q = table[static_cast<std::size_t>(i)];
    picture.setColor(i, qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue));
  }
}

}  // namespace scheme_pictures

// ---- the grid -------------------------------------------------------------------------------------

CPSchemeGrid::CPSchemeGrid(QWidget* parent) : CStaticGrid(parent), thumbnail_(scheme_pictures::Thumbnail()) {}

void CPSchemeGrid::DrawCell(QPainter& p, std::int32_t cell, const QRect& rect) {
  const CPColorScheme* s = schemes ? schemes->GetAt(cell) : nullptr;
  if (!s) return;
  // The picture takes the scheme's colours; the selected cell gets a blue frame around a white inside.
  QImage picture = thumbnail_;
  // Changing the colour table detaches this copy from thumbnail_, so the stored picture stays as
  // drawn for the next cell.
  scheme_pictures::WriteColors(picture, *s);
  // With margins of 3, a 70 x 52 cell leaves 70 - 3 - 4 = 63 by 52 - 3 - 4 = 45 pixels, exactly
  // the thumbnail's size. Changing a margin or the cell size crops the picture or leaves a gap.
  const QRect inner = rect.adjusted(m_nMarginLeft, m_nMarginTop, -m_nMarginRight - 1, -m_nMarginBottom - 1);
  if (cell == m_nSelectedCell) {
    p.fillRect(rect, framework::ui::ColorFromRef(0xFF8080));
    p.fillRect(inner, Qt::white);
  } else {
    p.fillRect(rect, Qt::white);
  }
  p.drawImage(inner.topLeft(), picture, QRect(QPoint(0, 0), inner.size()));
}

void CPSchemeGrid::OnLButtonDblClk(const QPoint& viewportPoint) {
  const std::int32_t cell = HitTest(viewportPoint);
  if (cell < 0) return;
  SetSelectedCell(cell, true);  // the press of the double click selects first
  // Runs last, since the standard page's handler closes the sheet and Close then reads the
  // selected scheme.
  if (onDoubleClick) onDoubleClick(cell);
}

// ---- the standard page ----------------------------------------------------------------------------

CPColorSchemeStandardPage::CPColorSchemeStandardPage(CPColorSchemeSheet* sheet, CPColorSchemes* list)
    : CXHelpPropertyPage(kStandardTemplate), m_list(list), sheet_(sheet) {
  SetCaption(QStringLiteral("Standard"));
  auto* row = new QHBoxLayout(this);
  auto* left = new QVBoxLayout();
  auto* label = new QLabel(QStringLiteral("Color &schemes:"), this);
  left->addWidget(label);
  placeholder_ = new QWidget(this);
  const int frame = 2 * m_grid.frameWidth() + 2;
  // Room for three columns and four rows, with the scroll bar's width added so that it does not
  // cover the third column.
  placeholder_->setMinimumSize(3 * kCellWidth + frame + m_grid.verticalScrollBar()->sizeHint().width(), 4 * kCellHeight + frame);
  SetDlgItem(kGridPlaceholder, placeholder_);
  left->addWidget(placeholder_, 1);
  row->addLayout(left, 1);
  auto* right = new QVBoxLayout();
  // Lowers the button by the label's height and the row spacing, so that it starts level with the
  // grid.
  right->addSpacing(label->sizeHint().height() + left->spacing());
  delete_ = new QPushButton(QStringLiteral("&Delete Scheme"), this);
  SetDlgItem(kDelete, delete_);
  right->addWidget(delete_);
  right->addStretch(1);
  row->addLayout(right);
  QObject::connect(delete_, &QPushButton::clicked, this, [this] { OnDelete(); });
  label->setBuddy(&m_grid);
}

// Rounds up so that a part-filled last row counts: 7 schemes in 3 columns give (7 + 2) / 3 = 3
// rows. m_nColumns is the divisor and must be set before the call.
void CPColorSchemeStandardPage::UpdateRows() {
  const int count = m_list ? m_list->GetCount() : 0;
  m_grid.m_nRows = (count + m_grid.m_nColumns - 1) / m_grid.m_nColumns;
}

bool CPColorSchemeStandardPage::OnInitDialog() {
  CXHelpPropertyPage::OnInitDialog();
  namespace ws = framework::ui::window_style;
  m_grid.schemes = m_list;
  m_grid.m_nLastCell = m_list ? m_list->GetCount() : 0;
  // A custom scheme has no cell, so -1 leaves the grid without a selection although m_nSelected
  // still holds an index.
  m_grid.m_nSelectedCell = sheet_->m_bCustom ? -1 : m_nSelected;
  // Cells of 70 x 52 pixels: the picture inside margins of 3 and the cell's one-pixel edge.
  m_grid.m_nMarginLeft = m_grid.m_nMarginTop = m_grid.m_nMarginRight = m_grid.m_nMarginBottom = 3;
  m_grid.m_nCellWidth = kCellWidth - 8;
  m_grid.m_nCellHeight = kCellHeight - 8;
  m_grid.m_nColumns = 3;
  UpdateRows();
  // Both handlers are in place before Create, so they are ready for whatever the new grid reports.
  // Notices other than a selection change are answered with 0.
  m_grid.onNotify = [this](std::uint32_t notice, std::int32_t cell) {
    return notice == framework::ui::CStaticGrid::kSelChange ? OnSelChange(cell) : 0;
  };
  m_grid.onDoubleClick = [this](int) { sheet_->Close(framework::ui::ID_APPLY_NOW); };
  // The grid takes the placeholder's place (hidden).
  m_grid.Create(QString(), ws::kChild | ws::kVisible | ws::kBorder | ws::kTabStop, placeholder_->geometry(), this, kGrid);
  // replaceWidget gives the old layout item to the caller, hence the delete. The placeholder
  // widget itself stays a child of the page. itemAt(0) is the left column, so the constructor must
  // keep adding that column first.
  if (auto* box = dynamic_cast<QBoxLayout*>(layout()->itemAt(0)->layout())) delete box->replaceWidget(placeholder_, &m_grid);
  placeholder_->hide();
  m_grid.Refresh();
  m_grid.setFocus(Qt::OtherFocusReason);
  return true;
}

bool CPColorSchemeStandardPage::OnSetActive() {
  // Schemes added on the custom page show up here.
  if (Created() && m_list && m_grid.m_nLastCell < m_list->GetCount()) {
    m_grid.m_nLastCell = m_list->GetCount();
    UpdateRows();
    m_grid.Refresh();
  }
  return true;
}

int CPColorSchemeStandardPage::OnSelChange(int cell) {
  // Picking a standard scheme ends the custom state, so the custom page loads this selection when
  // it is next activated.
  sheet_->m_bCustom = 0;
  const int count = m_list ? m_list->GetCount() : 0;
  if (cell < count) {
    m_nSelected = cell;
  } else if (count > 0) {
    // A cell past the end falls back to the last scheme: with 4 schemes, cell 4 selects index 3.
    m_nSelected = count - 1;
    m_grid.SetSelectedCell(count - 1);
  }
  return 1;
}

void CPColorSchemeStandardPage::OnDelete() {
  const int count = m_list ? m_list->GetCount() : 0;
  // One scheme must remain: with a count of 1 the code skips the removal and shows the message
  // below.
  if (count > 1 && m_nSelected >= 0 && m_nSelected < count) {
    const bool wasLast = m_nSelected == count - 1;
    m_list->RemoveAt(m_nSelected);
    UpdateRows();
    // After a removal the same index names the following scheme, so only deleting the last one
    // moves the selection. Of 5 schemes, deleting index 4 selects 3, while deleting index 2 leaves
    // 2 selected.
    if (wasLast) {
      --m_nSelected;
      m_grid.m_nSelectedCell = m_nSelected;
    }
    m_grid.Refresh();
    return;
  }
  base::DoMessageBox(kLastSchemeText, base::MessageButtons::Ok, base::MessageIcon::Warning);
  m_nSelected = 0;
}

// ---- the custom page ------------------------------------------------------------------------------

CPColorSchemeCustomPage::CPColorSchemeCustomPage(CPColorSchemeSheet* sheet, CPColorSchemes* list)
    : CXHelpPropertyPage(kCustomTemplate), m_list(list), sheet_(sheet) {
  SetCaption(QStringLiteral("Custom"));
  // Every entry starts at 0; the sheet's constructor or OnSetActive puts the real scheme in.
  for (int i = 0; i < scheme::kEntries; ++i) m_scheme.SetColor(i, 0);
  chooseColor = [](std::uint32_t& colour, QWidget* parent) { return framework::ui::ChooseColor(colour, parent); };
  // The names must follow the order of the scheme entries, because label i stands beside swatch i
  // and nothing else ties them together.
  static const char* const kNames[scheme::kEntries] = {
      "Background", "Text and lines", "Shadows", "Title text", "Fills", "Accent", "Accent and hyperlink",
      "Accent and followed hyperlink"};
  auto* row = new QHBoxLayout(this);
  auto* colours = new QGridLayout();
  colours->setVerticalSpacing(0);
  colours->addWidget(new QLabel(QStringLiteral("Scheme colors:"), this), 0, 0, 1, 2);
  // The swatch column: 55036 marks the first swatch; the others go below it, one swatch high each.
  constexpr int kSwatchW = 40, kSwatchH = 22;
  auto* column = new QWidget(this);
  column->setFixedSize(kSwatchW, kSwatchH * scheme::kEntries);
  swatchPlace_ = new QWidget(column);
  swatchPlace_->setGeometry(0, 0, kSwatchW, kSwatchH);
  // A hidden widget keeps its geometry, which OnInitDialog reads to place the real swatches.
  swatchPlace_->hide();
  SetDlgItem(kSwatchPlace, swatchPlace_);
  auto* names = new QWidget(this);
  names->setFixedHeight(kSwatchH * scheme::kEntries);
  auto* nameColumn = new QVBoxLayout(names);
  nameColumn->setContentsMargins(0, 0, 0, 0);
  nameColumn->setSpacing(0);
  for (const char* n : kNames) {
    auto* l = new QLabel(QString::fromLatin1(n), names);
    l->setFixedHeight(kSwatchH);
    nameColumn->addWidget(l);
  }
  colours->addWidget(column, 1, 0, Qt::AlignTop);
  colours->addWidget(names, 1, 1, Qt::AlignTop);
  colours->setRowStretch(2, 1);
  row->addLayout(colours, 1);
  auto* right = new QVBoxLayout();
  change_ = new QPushButton(QStringLiteral("C&hange Color..."), this);
  SetDlgItem(kChangeColor, change_);
  right->addWidget(change_);
  right->addSpacing(8);
  // The preview is a member as well as a child widget. Members are destroyed before the QWidget
  // base deletes its children, so it has left the page by then and is not deleted twice.
  m_preview.setParent(this);
  SetDlgItem(kPreview, &m_preview);
  right->addWidget(&m_preview, 0, Qt::AlignHCenter);
  right->addSpacing(8);
  add_ = new QPushButton(QStringLiteral("&Add as Standard Scheme"), this);
  SetDlgItem(kAddScheme, add_);
  right->addWidget(add_);
  right->addStretch(1);
  row->addLayout(right);
  QObject::connect(change_, &QPushButton::clicked, this, [this] { OnChangeColor(); });
  QObject::connect(add_, &QPushButton::clicked, this, [this] { OnAddScheme(); });
}

bool CPColorSchemeCustomPage::OnInitDialog() {
  CXHelpPropertyPage::OnInitDialog();
  const QRect first = swatchPlace_->geometry();
  for (int i = 0; i < scheme::kEntries; ++i) {
    framework::ui::CPColorButton& b = m_buttons[static_cast<std::size_t>(i)];
    // The swatches share the placeholder's parent, because its geometry is relative to that
    // column. With a height of 22, swatch 3 lies at y = 66.
    b.Create(QStringLiteral("My button"), first.translated(0, first.height() * i), swatchPlace_->parentWidget(),
             kFirstSwatch + i);
    b.onColorChanged = [this](std::uint32_t colour) { OnColorChanged(colour); };
  }
  // "Change Color..." acts on the current swatch, so one is made current before the user has
  // clicked any.
  m_buttons[0].MakeCurrent();
  m_picture = scheme_pictures::Preview();
  m_preview.SetBitmap(&m_picture);
  return true;
}

bool CPColorSchemeCustomPage::OnSetActive() {
  if (!sheet_->m_bCustom) {
    const CPColorScheme* chosen = m_list ? m_list->GetAt(sheet_->m_standard.m_nSelected) : nullptr;
    // Takes a copy, so editing swatches does not alter the scheme in the list.
    if (chosen) m_scheme = *chosen;
    // This scheme came from the list, so there is nothing to add until SetEntry changes a colour.
    add_->setEnabled(false);
  } else {
    add_->setEnabled(true);
  }
  for (int i = 0; i < scheme::kEntries; ++i) m_buttons[static_cast<std::size_t>(i)].SetColor(m_scheme.GetColor(i));
  ShowPreview();
  return true;
}

int CPColorSchemeCustomPage::CurrentPlace() const {
  for (int i = 0; i < scheme::kEntries; ++i)
    if (CPColorButton::Current() == &m_buttons[static_cast<std::size_t>(i)]) return i;
  return -1;
}

void CPColorSchemeCustomPage::ShowPreview() {
  scheme_pictures::WriteColors(m_picture, m_scheme);
  m_preview.SetBitmap(&m_picture);
}

// Updates the scheme, the preview and the add button, but not the swatch: OnChangeColor sets its
// button's colour before calling this.
void CPColorSchemeCustomPage::SetEntry(int place, std::uint32_t colour) {
  m_scheme.SetColor(place, colour);
  ShowPreview();
  add_->setEnabled(true);
}

void CPColorSchemeCustomPage::OnChangeColor() {
  const int place = CurrentPlace();
  if (place < 0) return;
  framework::ui::CPColorButton& b = m_buttons[static_cast<std::size_t>(place)];
  std::uint32_t colour = b.GetColor();
  // The dialog works on a local copy. Cancelling, or choosing the same colour again, leaves the
  // scheme and the add button as they were.
  if (!chooseColor || !chooseColor(colour, this) || colour == b.GetColor()) return;
  b.SetColor(colour);
  SetEntry(place, colour);
}

void CPColorSchemeCustomPage::OnColorChanged(std::uint32_t colour) {
  // The notice carries only a colour, so the entry to change is found through the current swatch.
  const int place = CurrentPlace();
  if (place >= 0) SetEntry(place, colour);
}

void CPColorSchemeCustomPage::OnAddScheme() {
  // A scheme equal to one in the list is not added again. The list receives its own copy, so later
  // edits here do not reach it; the standard page shows it at its next OnSetActive.
  if (m_list && m_list->Find(m_scheme) < 0) m_list->Add(std::make_unique<CPColorScheme>(m_scheme));
  add_->setEnabled(false);
}

// ---- the sheet ------------------------------------------------------------------------------------

namespace {
// A scheme missing from the list forces page 1, whatever page was asked for. This is a free
// function because its result is needed for the base class, before the sheet's members exist.
int FirstPage(const CPColorSchemes& list, const CPColorScheme& applying, int firstPage) {
  return list.Find(applying) < 0 ? 1 : firstPage;
}
}  // namespace

CPColorSchemeSheet::CPColorSchemeSheet(const QString& caption, CPColorSchemes& list, const CPColorScheme& applying,
                                       QWidget* parent, int firstPage)
    : CXHelpPropertySheet(caption, parent, FirstPage(list, applying, firstPage)),
      m_standard(this, &list),
      m_custom(this, &list),
      m_list(&list),
      m_scheme(applying) {
  setObjectName(QStringLiteral("ColorSchemeSheet"));
  // FirstPage depends on this order: the standard page is 0 and the custom page is 1.
  AddPage(&m_standard);
  AddPage(&m_custom);
  const std::int32_t found = list.Find(applying);
  if (found >= 0) {
    m_standard.m_nSelected = found;
  } else {
    m_bCustom = 1;
    // OnSetActive leaves this copy alone while m_bCustom is 1, so the custom page opens with the
    // scheme now applied.
    m_custom.m_scheme = applying;
  }
  // Cancel and Apply change places: the row reads OK (apply to all), Apply (to the selection), Cancel.
  QPushButton* ok = Button(framework::ui::IDOK);
  QPushButton* apply = Button(framework::ui::ID_APPLY_NOW);
  QPushButton* cancel = Button(framework::ui::IDCANCEL);
  if (ok && apply && cancel) {
    ok->setText(Text(kApplyAllText));
    apply->setText(Text(kApplyText));
    QHBoxLayout* buttons = ButtonRow();
    buttons->removeWidget(apply);
    // Cancel's index is read after Apply has left the row: from OK, Cancel, Apply it is 1, and
    // inserting there gives OK, Apply, Cancel.
    buttons->insertWidget(buttons->indexOf(cancel), apply);
  }
}

CPColorSchemeSheet::~CPColorSchemeSheet() = default;

bool CPColorSchemeSheet::OnInitDialog() {
  if (QPushButton* apply = Button(framework::ui::ID_APPLY_NOW)) {
    // Apply is an answer in its own right here, so it is offered even when nothing has been
    // edited.
    apply->setVisible(true);
    apply->setEnabled(true);
  }
  return CXHelpPropertySheet::OnInitDialog();
}

// Stores the scheme and the id before EndDialog, so that both are ready when the modal loop
// returns. If the standard page's index yields no scheme, m_scheme keeps the one passed to the
// constructor.
void CPColorSchemeSheet::Close(int id) {
  if (GetActivePage() == &m_custom) {
    m_scheme = m_custom.m_scheme;
  } else if (const CPColorScheme* s = m_list->GetAt(m_standard.m_nSelected)) {
    m_scheme = *s;
  }
  closedWith_ = id;
  EndDialog(id);
}

namespace color_scheme_sheet {
namespace {
Driver& CurrentDriver() {
  // A function-local static is created on first use, so a driver can be installed even during
  // static initialisation.
  static Driver driver;
  return driver;
}
}  // namespace

Driver SetDriver(Driver driver) {
  Driver previous = std::move(CurrentDriver());
  CurrentDriver() = std::move(driver);
  return previous;
}

int Run(const QString& caption, CPColorSchemes& list, const CPColorScheme& applying, QWidget* parent,
        CPColorScheme& result) {
  CPColorSchemeSheet sheet(caption, list, applying, parent);
  int code = framework::ui::IDCANCEL;
  if (CurrentDriver()) {
    sheet.Build();
    code = CurrentDriver()(sheet);
  } else {
    code = sheet.DoModal();
  }
  // On any other code `result` is left untouched, while changes made to the list remain. A driver
  // that answers IDOK without calling Close gets the scheme that was applied at the start.
  if (code == framework::ui::IDOK || code == framework::ui::ID_APPLY_NOW) result = sheet.m_scheme;
  return code;
}

void Install() {
  slide_commands::SetColorSchemeSheet([](const std::u16string& caption, CPColorSchemes& list,
                                         const CPColorScheme& applying, CPColorScheme& result) {
    // The command's signature has no parent widget, so the sheet opens without one.
    return Run(QString::fromStdU16String(caption), list, applying, nullptr, result);
  });
}
}  // namespace color_scheme_sheet
