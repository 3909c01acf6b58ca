/*
 * Lets the user choose the page colours and shows them in a small indexed picture. Swatch i,
 * settings colour i and colour table entry i belong together for i from 0 to 4, so a new colour
 * recolours the preview through one table entry, without redrawing. The constructor builds the
 * controls, OnInitDialog creates the swatches and the picture, and OnSetActive loads the wizard's
 * settings into them, in that order. User changes run the other way: a handler updates the page
 * and ExchangeSettings(false) writes the result back at once.
 */
#include "export/HtmlColorPage.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/DrawingUtils.h"
#include "export/DesignPage.h"
#include "export/HtmlPageControls.h"
#include "export/HtmlPageIds.h"

namespace HtmlExportUI {

namespace {

constexpr int kSwatchWidth = 56, kSwatchHeight = 22;

// Paints a rectangle with a colour table index. It needs an 8-bit indexed picture, since it writes
// one byte per pixel. Parts outside the picture are clipped off, and an empty rectangle paints
// nothing.
void Fill(QImage& p, int x, int y, int w, int h, int index) {
  const QRect r = QRect(x, y, w, h).intersected(p.rect());
  for (int row = r.top(); row <= r.bottom(); ++row) {
    uchar* line = p.scanLine(row);
    for (int col = r.left(); col <= r.right(); ++col) line[col] = static_cast<uchar>(index);
  }
}

/// Template 17200: the swatches' place 55123 (one swatch high, room for five below it), the preview
/// 55124, the pick button 55122, the choice radios 55136, 55109 and 55110.
void BuildColorPageTemplate(framework::ui::CXHelpDialog& d, QWidget*& column) {
  d.setWindowTitle(QStringLiteral("Colours"));
  auto* layout = new QVBoxLayout(&d);
  auto* choice = new QGroupBox(QStringLiteral("Colours of the pages"), &d);
  auto* c = new QVBoxLayout(choice);
  std::vector<QRadioButton*> radios;
  const int ids3[3] = {ids::kColorChoice0, ids::kColorChoice1, ids::kColorChoice2};
  const QString texts[3] = {QStringLiteral("The &template's own colours"), QStringLiteral("The &presentation's colour scheme"),
                            QStringLiteral("&Custom colours:")};
  for (int i = 0; i < 3; ++i) {
    auto* r = new CClassicRadio(texts[i], &d);
    d.SetDlgItem(ids3[i], r);
    radios.push_back(r);
    c->addWidget(r);
  }
  MakeRadioGroup(radios);
  layout->addWidget(choice);
  auto* body = new QHBoxLayout();
  auto* names = new QVBoxLayout();
  names->setSpacing(0);
  for (const char* n : {"Background", "Text", "Accent", "Link", "Visited link"}) {
    auto* label = new QLabel(QString::fromLatin1(n), &d);
    label->setFixedHeight(kSwatchHeight);
    names->addWidget(label);
  }
  body->addLayout(names);
  column = new QWidget(&d);
  column->setFixedSize(kSwatchWidth, kSwatchHeight * 5);
  // An invisible marker: only its position and size are read, to place the first swatch. The
  // column around it reserves 5 x 22 = 110 pixels of height, because the swatches are children of
  // the page and are not in the layout.
  auto* place = new QWidget(column);
  place->setGeometry(0, 0, kSwatchWidth, kSwatchHeight);
  place->hide();
  d.SetDlgItem(ids::kColorButtonPlace, place);
  body->addWidget(column, 0, Qt::AlignTop);
  auto* right = new QVBoxLayout();
  auto* preview = new framework::ui::CPColorSchemePreview(&d);
  d.SetDlgItem(ids::kColorPreview, preview);
  right->addWidget(preview);
  auto* pick = new QPushButton(QStringLiteral("C&hange colour..."), &d);
  pick->setAutoDefault(false);
  pick->setFocusPolicy(Qt::TabFocus);
  d.SetDlgItem(ids::kPickColor, pick);
  right->addWidget(pick);
  right->addStretch(1);
  body->addSpacing(12);
  body->addLayout(right);
  body->addStretch(1);
  layout->addLayout(body);
  layout->addStretch(1);
}

std::uint32_t& ColorOf(HtmlExportSettings& s, int i) {
  switch (i) {
    case 0: return s.backgroundColor;
    case 1: return s.textColor;
    case 2: return s.accentColor;
    case 3: return s.linkColor;
    default: return s.followedLinkColor;
  }
}

}  // namespace

QImage HtmlPreviewPicture() {
  QImage p(framework::ui::CPColorSchemePreview::kWidth, framework::ui::CPColorSchemePreview::kHeight,
           QImage::Format_Indexed8);
  QList<QRgb> table{qRgb(255, 255, 255), qRgb(0, 0, 0),       qRgb(0, 0, 128),     qRgb(0, 0, 255),
                    qRgb(128, 0, 128),   qRgb(128, 128, 128), qRgb(192, 192, 192), qRgb(96, 96, 96)};
  p.setColorTable(table);
  p.fill(0);  // the page's background
  const int w = p.width(), h = p.height();
  Fill(p, 0, 0, w, 1, 5);  // the frame
  Fill(p, 0, h - 1, w, 1, 5);
  Fill(p, 0, 0, 1, h, 5);
  Fill(p, w - 1, 0, 1, h, 5);
  Fill(p, 1, 1, w - 2, 9, 2);  // the navigation bar
  for (int i = 0; i < 3; ++i) Fill(p, 6 + 14 * i, 4, 9, 3, 0);
  Fill(p, 8, 15, 50, 3, 1);   // the page's text
  Fill(p, 8, 58, 40, 2, 1);
  Fill(p, 8, 63, 34, 2, 1);
  // The shade goes first, shifted 2 pixels right and down; the picture then covers it except for a
  // strip 2 pixels wide on the right and bottom.
  Fill(p, 10, 22, 52, 32, 7);  // a slide picture with its shade
  Fill(p, 8, 20, 52, 32, 6);
  Fill(p, 68, 22, 28, 2, 3);  // links, one of them visited
  Fill(p, 68, 30, 24, 2, 3);
  Fill(p, 68, 38, 26, 2, 4);
  Fill(p, 68, 46, 20, 2, 3);
  Fill(p, 60, 62, 34, 2, 4);
  return p;
}

CColorSchemePage::CColorSchemePage() : CXHelpPropertyPage(ids::kColorPageTemplate, 0) {
  QWidget* column = nullptr;
  BuildColorPageTemplate(*this, column);
  SetCaption(windowTitle());
  chooseColor = [](std::uint32_t& colour, QWidget* parent) { return framework::ui::ChooseColor(colour, parent); };
  if (column) column->installEventFilter(this);
  const int radios[3] = {ids::kColorChoice0, ids::kColorChoice1, ids::kColorChoice2};
  for (int i = 0; i < 3; ++i)
    if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(radios[i])))
      QObject::connect(b, &QAbstractButton::clicked, this, [this, i] { OnColorChoice(i); });
  if (auto* b = qobject_cast<QPushButton*>(GetDlgItem(ids::kPickColor)))
    QObject::connect(b, &QPushButton::clicked, this, [this] { OnPickColor(); });
}

// Moves the swatches along when the layout moves or resizes the column. The event is only observed
// and still goes to the base class. Before OnInitDialog the swatch array holds nulls, which
// PlaceButtons skips.
bool CColorSchemePage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
    QWidget* place = GetDlgItem(ids::kColorButtonPlace);
    if (place && watched == place->parentWidget()) PlaceButtons();
  }
  return CXHelpPropertyPage::eventFilter(watched, event);
}

void CColorSchemePage::PlaceButtons() {
  QWidget* place = GetDlgItem(ids::kColorButtonPlace);
  if (!place) return;
  // The placeholder's rectangle in the page's coordinates, then one swatch below the other.
  QRect r(place->parentWidget()->mapTo(this, place->pos()), place->size());
  for (framework::ui::CPColorButton* b : m_btnColors) {
    if (!b) continue;
    b->setGeometry(r);
    // Swatch i ends up i heights below the marker: with a height of 22, swatch 3 lies 66 pixels
    // lower.
    r.translate(0, r.height());
  }
}

bool CColorSchemePage::OnInitDialog() {
  CXHelpPropertyPage::OnInitDialog();
  // Runs the pending layout now; otherwise the marker's position read below could still be the one
  // from before the layout.
  if (layout()) layout()->activate();
  QWidget* place = GetDlgItem(ids::kColorButtonPlace);
  QRect r = place ? QRect(place->parentWidget()->mapTo(this, place->pos()), place->size())
                  : QRect(0, 0, kSwatchWidth, kSwatchHeight);
  for (int i = 0; i < kColors; ++i) {
    auto* b = new framework::ui::CPColorButton(this);
    b->Create(QStringLiteral("My button"), r, this, ids::kFirstColorButton + i);
    SetDlgItem(ids::kFirstColorButton + i, b);
    // Looks up the page's chooseColor when the swatch asks, so a function set after this point is
    // used too. With none set the answer is false, as for a cancelled dialog.
    b->chooseColor = [this](std::uint32_t& colour, QWidget* parent) { return chooseColor && chooseColor(colour, parent); };
    b->onColorChanged = [this](std::uint32_t colour) { OnColorButtonChanged(colour); };
    m_btnColors[static_cast<std::size_t>(i)] = b;
    r.translate(0, r.height());
  }
  // OnPickColor works on the current swatch, so one has to be current before the user has clicked
  // any.
  m_btnColors[0]->MakeCurrent();
  m_preview = dynamic_cast<framework::ui::CPColorSchemePreview*>(GetDlgItem(ids::kColorPreview));
  m_hPreviewBitmap = HtmlPreviewPicture();
  if (m_preview) m_preview->SetBitmap(&m_hPreviewBitmap);
  return true;
}

// Copies the choice and the five colours from the wizard's current settings to the page (load) or
// back. Without a sheet that offers IExportWizardSite nothing is copied. The choice is not
// range-checked: a value such as 7 is kept and written back as it is until a handler sets another.
void CColorSchemePage::ExchangeSettings(bool load) {
  auto* site = dynamic_cast<IExportWizardSite*>(Sheet());
  if (!site) return;
  HtmlExportSettings& s = site->CurrentSettings();
  if (load) {
    m_nColorChoice = static_cast<int>(s.colorChoice);
    for (int i = 0; i < kColors; ++i)
      if (auto* b = m_btnColors[static_cast<std::size_t>(i)]) b->SetColor(ColorOf(s, i));
  } else {
    s.colorChoice = static_cast<std::uint32_t>(m_nColorChoice);
    for (int i = 0; i < kColors; ++i)
      if (auto* b = m_btnColors[static_cast<std::size_t>(i)]) ColorOf(s, i) = b->GetColor();
  }
}

void CColorSchemePage::UpdateChoiceRadios() {
  // A choice outside 0-2 shows no radio checked.
  const int radios[3] = {ids::kColorChoice0, ids::kColorChoice1, ids::kColorChoice2};
  for (int i = 0; i < 3; ++i) CheckDlgButton(radios[i], m_nColorChoice == i);
}

// Changes one entry of the preview's colour table; the pixels hold indexes, so whatever is painted
// with that index changes colour. The table is copied into a ColorTable8 because
// SetColorTableEntry works on that type. A null picture, as before OnInitDialog, or an index
// outside the table changes nothing.
void CColorSchemePage::SetPreviewEntry(int index, std::uint32_t colour) {
  if (m_hPreviewBitmap.isNull() || index < 0 || index >= m_hPreviewBitmap.colorCount()) return;
  drawing_utils::ColorTable8 table{};
  for (int i = 0; i < 8 && i < m_hPreviewBitmap.colorCount(); ++i) {
    const QRgb q = m_hPreviewBitmap.color(i);
    auto& e = table[static_cast<std::size_t>(i)];
    e.rgbRed = static_cast<std::uint8_t>(qRed(q));
    e.rgbGreen = static_cast<std::uint8_t>(qGreen(q));
    e.rgbBlue = static_cast<std::uint8_t>(qBlue(q));
    e.rgbReserved = static_cast<std::uint8_t>(qAlpha(q));
  }
  drawing_utils::SetColorTableEntry(table, index, colour);
  const auto& e = table[static_cast<std::size_t>(index)];
  m_hPreviewBitmap.setColor(index, qRgba(e.rgbRed, e.rgbGreen, e.rgbBlue, e.rgbReserved));
}

// Reloads from the settings on each activation, so changes made to them elsewhere in the meantime
// appear here.
bool CColorSchemePage::OnSetActive() {
  ExchangeSettings(true);
  UpdateChoiceRadios();
  for (int i = 0; i < kColors; ++i)
    if (auto* b = m_btnColors[static_cast<std::size_t>(i)]) SetPreviewEntry(i, b->GetColor());
  if (m_preview) {
    m_preview->SetBitmap(&m_hPreviewBitmap);
    m_preview->update();
  }
  return CXHelpPropertyPage::OnSetActive();
}

// Stores the choice at once. The swatches keep their colours, so switching to choice 0 or 1 and
// back to 2 loses none.
void CColorSchemePage::OnColorChoice(int choice) {
  m_nColorChoice = choice;
  ExchangeSettings(false);
}

void CColorSchemePage::OnPickColor() {
  // CPColorButton keeps track of the current swatch, not this page, so it is looked up among the
  // five; if none of them is current there is nothing to change.
  int index = -1;
  for (int i = 0; i < kColors; ++i)
    if (m_btnColors[static_cast<std::size_t>(i)] && m_btnColors[static_cast<std::size_t>(i)] == framework::ui::CPColorButton::Current())
      index = i;
  if (index < 0) return;
  framework::ui::CPColorButton* b = m_btnColors[static_cast<std::size_t>(index)];
  std::uint32_t colour = b->GetColor();
  // The dialog edits a copy, so cancelling leaves the swatch alone. Picking the same colour again
  // also stops here and does not switch the choice to custom.
  if (!chooseColor || !chooseColor(colour, nullptr) || colour == b->GetColor()) return;
  b->SetColor(colour);
  SetPreviewEntry(index, colour);
  if (m_preview) {
    m_preview->SetBitmap(&m_hPreviewBitmap);
    m_preview->update();
  }
  m_nColorChoice = 2;
  UpdateChoiceRadios();
  ExchangeSettings(false);
}

// Answers a swatch's own colour change. The callback carries no swatch number, so the target is
// the swatch that is current. The choice then becomes 2, custom colours, because the changed
// colour belongs to that choice.
void CColorSchemePage::OnColorButtonChanged(std::uint32_t colour) {
  for (int i = 0; i < kColors; ++i) {
    framework::ui::CPColorButton* b = m_btnColors[static_cast<std::size_t>(i)];
    if (!b || b != framework::ui::CPColorButton::Current()) continue;
    b->SetColor(colour);
    SetPreviewEntry(i, colour);
    if (m_preview) {
      m_preview->SetBitmap(&m_hPreviewBitmap);
      m_preview->update();
    }
  }
  m_nColorChoice = 2;
  UpdateChoiceRadios();
  ExchangeSettings(false);
}

}  // namespace HtmlExportUI
