// The classic bars: the menu bar and the four toolbars of the main frame, their icons and their
// special controls.
#include <QAbstractItemView>
#include <QComboBox>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolButton>

#include "app/CMainFrame.h"
#include "app/CPZoomBox.h"
#include "app/MainFrameHandlers.h"
#include "app/RibbonIcons.h"
#include "platform/base/Resources.h"
#include "platform/framework/ui/Bars.h"
#include "platform/framework/ui/SmallControls.h"
#include "vl_icons_18094.h"

using framework::ui::CVLToolBar;

namespace {
// Caption strings can hold more than one line. The text before the first newline is kept, and a
// string without a newline comes back whole.
QString Str(std::uint32_t id) { return QString::fromStdU16String(base::LoadStringOrEmpty(id)).section(QLatin1Char('\n'), 0, 0); }
constexpr std::uint32_t kSeparator = 0;
}  // namespace

// When the icon XML can't be parsed, the image manager is left as it was.
void IMP_commands_mainframe_oldbars::InitIcons(framework::ui::CVLImageManager& images) {
  if (auto table = framework::ui::ParseIconXml(vl_icons_18094())) images.SetIcons(*table);
}

// Turns a list of command ids into a docked toolbar, left to right in list order. Each id becomes
// a separator, a control from OnCreateControl or a plain button. m_pOwner is used here without a
// check, so callers must have tested it, as CreateBars does.
CVLToolBar* IMP_commands_mainframe_oldbars::AddBar(std::uint32_t id, std::uint32_t title, Qt::ToolBarArea area,
                                                   const std::vector<std::uint32_t>& commands) {
  auto* bar = new CVLToolBar(id, Str(title), m_pOwner, m_pOwner);
  bar->setObjectName(QStringLiteral("ToolBar%1").arg(id));
  bar->setIconSize(QSize(16, 16));
  for (std::uint32_t command : commands) {
    if (command == kSeparator) {
      bar->addSeparator();
      continue;
    }
    // The bar id goes along because one command can look different from bar to bar: 40234 becomes
    // the zoom box on the standard bar and would be a plain button on another.
    if (QWidget* special = OnCreateControl(id, command, bar)) {
      bar->addWidget(special);
      continue;
    }
    const QString caption = m_pOwner->CommandCaption(command);
    QToolButton* b = bar->AddButton(command, caption);
    QIcon icon = m_pOwner->Images().Icon(command, 16);
    // A command the icon table leaves out is drawn by its own id, as on the ribbon.
    if (icon.isNull())
      if (const QPixmap own = m_pOwner->Images().IconImage(command, 16); !own.isNull()) icon = QIcon(own);
    // Icon-only display is chosen only once an icon is found. A command with no icon from either
    // source keeps the style AddButton gave it.
    if (!icon.isNull()) {
      b->setIcon(icon);
      b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
  }
  m_pOwner->addToolBar(area, bar);
  bars_.push_back(bar);
  return bar;
}

// Answers false before any bar is made when there is no owner or no menu bar. The order of the
// AddBar calls is the layout, because Qt lines up the bars of one area in the order they are
// added.
bool IMP_commands_mainframe_oldbars::CreateBars() {
  using namespace classic_ids;
  if (!m_pOwner) return false;
  // AddBar appends to this list, so it is emptied first and ends up in creation order: standard,
  // formatting, drawing, slides.
  bars_.clear();
  QMenuBar* menu = m_pOwner->menuBar();
  if (!menu) return false;
  menu->setWindowTitle(Str(kMenuBarTitle));
  menu->setVisible(true);
  AddBar(kStandard, kStandardTitle, Qt::TopToolBarArea,
         {57600, 57601, 57603, kSeparator, 57607, 57609, kSeparator, 57635, 57634, 57637, kSeparator, 57643, 57644,
          kSeparator, 42055, kSeparator, 40234});
  // The break starts a second row at the top, so the formatting bar stands below the standard bar
  // instead of beside it.
  m_pOwner->addToolBarBreak(Qt::TopToolBarArea);
  CVLToolBar* formatting =
      AddBar(kFormatting, kFormattingTitle, Qt::TopToolBarArea,
             {42307, 42308, kSeparator, 42007, 42008, 42009, 42011, kSeparator, 42015, 42014, 42013, kSeparator, 42012,
              42017, 42016, kSeparator, 42039, 42040, kChangeCase, 42010});
  AddBar(kDrawing, kDrawingTitle, Qt::LeftToolBarArea,
         {42118, 42020, 42045, 42043, kSeparator, 42096, 42097, 42098, kSeparator, 42032, 42034, 42027, 42026});
  // Added after the formatting bar on its row: the slides bar stands to its right.
  AddBar(kSlides, kSlidesTitle, Qt::TopToolBarArea, {17294, 40475, kSeparator, 40202, 40213});
  (void)formatting;
  return true;
}

// Makes the controls that a plain button can't stand for. Null is the normal answer for other
// commands and tells AddBar to make a button.
QWidget* IMP_commands_mainframe_oldbars::OnCreateControl(std::uint32_t barId, std::uint32_t id, QWidget* parent) {
  using namespace classic_ids;
  if (id == 40234 && barId == kStandard) {
    auto* box = new framework::ui::CPZoomComboBox(parent);
    framework::ui::SetCommandId(box, id);
    box->setObjectName(QStringLiteral("Control40234"));
    box->setFixedWidth(60);
    box->view()->setMinimumWidth(60);
    AttachZoomBoxToFrame(*box, *m_pOwner);
    CMainFrame* frame = m_pOwner;
    // The activated signal comes only from a user's choice, not from setting the index in code, so
    // showing a new zoom value in the box doesn't send the command again. The box is also the
    // context object, which ends the connection when the box is destroyed.
    QObject::connect(box, &QComboBox::activated, box, [frame, box](int) {
      framework::ui::ControlNotifyRecord record;
      record.control = box;
      framework::SendRequest(*frame, 40234u, framework::ui::kControlExecute, record);
    });
    return box;
  }
  // The two font combos are made for whichever bar lists them; unlike the zoom box, they don't
  // depend on the bar id.
  if (id == 42307 || id == 42308) {
    auto* combo = new QComboBox(parent);
    framework::ui::SetCommandId(combo, id);
    combo->setObjectName(QStringLiteral("Control%1").arg(id));
    SetupFontCombo(combo, id, m_pOwner);
    SendFontComboChoices(combo, id, m_pOwner);
    return combo;
  }
  // These two show their caption beside the icon. They are built here without AddButton, so the
  // click has to be connected to the frame's ExecuteCommand by hand.
  if ((id == 17294 || id == 40475) && barId == kSlides) {
    auto* b = new QToolButton(parent);
    framework::ui::SetCommandId(b, id);
    b->setText(m_pOwner->CommandCaption(id));
    b->setIcon(m_pOwner->Images().Icon(id, 16));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    CMainFrame* frame = m_pOwner;
    QObject::connect(b, &QToolButton::clicked, b, [frame, id] { frame->ExecuteCommand(id); });
    return b;
  }
  if (id == kChangeCase) {
    auto* b = new QToolButton(parent);
    framework::ui::SetCommandId(b, id);
    b->setObjectName(QStringLiteral("Control42100"));
    b->setIcon(m_pOwner->Images().Icon(id, 16));
    b->setToolTip(m_pOwner->CommandCaption(id));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // With InstantPopup a press opens the menu at once, and the button runs no command of its own.
    b->setPopupMode(QToolButton::InstantPopup);
    b->setAutoRaise(true);
    auto* menu = new QMenu(b);
    b->setMenu(menu);
    // The menu starts empty and is filled when it is about to open. The lambda keeps a pointer to
    // this handler, so the handler must outlive the menu.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] { OnInitCommandsPopup(menu); });
    return b;
  }
  return nullptr;
}

// Fills the change-case popup on its first opening. Later openings find it filled and only bring
// the state of its actions up to date, so entries are never doubled.
void IMP_commands_mainframe_oldbars::OnInitCommandsPopup(QMenu* popup) {
  if (!popup || !popup->isEmpty()) {
    if (popup && m_pOwner) framework::ui::UpdateActions(popup->actions(), m_pOwner->CommandRoute());
    return;
  }
  auto menu = base::FindMenu(classic_ids::kChangeCase);
  // Without a menu resource the popup stays empty, and the next opening tries again.
  if (!menu || menu->items.empty()) return;
  // The commands sit under the first top-level entry of the resource. Its text becomes the popup's
  // title and its children become the entries.
  const base::MenuItem& first = menu->items[0];
  popup->setTitle(QString::fromStdU16String(first.text));
  QMenu* built = framework::ui::BuildMenu(first, popup, m_pOwner);
  // addAction shares the QAction objects and doesn't take ownership, so the entries would vanish
  // from the popup if their owner were destroyed first.
  for (QAction* a : built->actions()) popup->addAction(a);
  if (m_pOwner) framework::ui::UpdateActions(popup->actions(), m_pOwner->CommandRoute());
}
