/*
 * Builds the application's main window and keeps its controls current. The constructor creates the
 * command handlers, and OnCreate then relies on them to build the bars, followed by the mini bar
 * and the side panes. ribbonStyle_ decides both which bars exist and which handler OnCmdMsg asks,
 * so the two must change together, as SetRibbonStyle does. UpdateVisibleBars sends update queries
 * from the visible controls along the command route, and the answers set their state. Side panes
 * are created hidden and follow the document that a child frame hands over.
 */
#include "app/CMainFrame.h"

#include <QComboBox>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QLabel>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStringList>
#include <QToolBar>

#include <clocale>

#include "app/CPApp.h"
#include "app/CPOptionsSheet.h"
#include "app/CPRequests.h"
#include "app/ControlUpdates.h"
#include "app/DocumentCommands.h"
#include "app/MainFrameHandlers.h"
#include "app/RibbonIcons.h"
#include "app/RibbonShapes.h"
#include "app/SlidePane.h"
#include "document/CPGlobalSettings.h"
#include "platform/base/Profile.h"
#include "platform/base/Resources.h"
#include "platform/framework/RuntimeClass.h"

namespace {
constexpr char16_t kPositionSection[] = u"MainFrame";
constexpr char16_t kPositionKey[] = u"WindowPos";
}  // namespace

namespace {
/// The side panes as the document's commands reach them.
class FramePanes final : public IPDocumentFrame {
public:
  explicit FramePanes(CMainFrame& frame) : frame_(frame) {}
  void ActivateSlidePane() override { frame_.ActivateSlidePane(); }
  void ActivateGrammarPane() override {}
  CSpellUIProviderBase* ActivateSpellPane() override {
    frame_.ShowSidePane(frame_.SpellPane());
    return frame_.SpellPaneWidget();
  }

private:
  CMainFrame& frame_;
};
}  // namespace

CMainFrame::CMainFrame() {
  setObjectName(QStringLiteral("MainFrame"));
  text_ = framework::CreateHandler("IMP_commands_text", this);
  drawingFormat_ = framework::CreateHandler("IMP_commands_drawing_format", this);
  mainframe_ = framework::CreateHandler("IMP_commands_mainframe", this);
  ribbon_ = framework::CreateHandler("IMP_commands_mainframe_ribbon", this);
  oldbars_ = framework::CreateHandler("IMP_commands_mainframe_oldbars", this);
  previousColorsTarget_ = scheme_colors::Install(this);
  // Read straight from the profile, because no bars exist yet for SetRibbonStyle to replace.
  // CreateBars depends on it, so it has to be set before OnCreate.
  ribbonStyle_ = SavedRibbonStyle();
  images_.SetPainter([](std::uint32_t iconId, int size) { return ribbon_icons::Draw(iconId, size); });
  IMP_commands_mainframe_oldbars::InitIcons(images_);
  IMP_commands_mainframe_ribbon::InitIcons(images_);

  documentFrame_ = std::make_unique<FramePanes>(*this);
  previousDocumentFrame_ = document_frame::Install(documentFrame_.get());
  setAcceptDrops(true);
}

CMainFrame::~CMainFrame() {
  // The earlier target comes back only if this frame's own is still installed, so a target
  // installed later is not displaced. This has to happen before documentFrame_ is destroyed, or
  // the installed pointer would dangle.
  if (document_frame::Current() == documentFrame_.get()) document_frame::Install(previousDocumentFrame_);
  scheme_colors::Install(previousColorsTarget_);
  // In the order they were made.
  text_.reset();
  drawingFormat_.reset();
  mainframe_.reset();
  ribbon_.reset();
  oldbars_.reset();
}

int CMainFrame::OnCreate() {
  SetAccelerators(framework::ui::AcceleratorTable::Load(frame_ids::kAccelerators));
  shortcuts_ = framework::ui::AcceleratorTable::Load(frame_ids::kShortcuts);
  if (!CreateStatusBar()) return -1;
  if (!CreateBars()) return -1;
  BuildMiniToolBar();
  InitPanes();
  return 0;
}

bool CMainFrame::SavedRibbonStyle() {
  // Zero means the ribbon and is also the default, so a profile without the value starts with the
  // ribbon.
  return base::AppProfile().GetInt(u"Options", u"BarStyle", 0) == 0;
}

void CMainFrame::SetRibbonStyle(bool ribbon) {
  base::AppProfile().WriteInt(u"Options", u"BarStyle", ribbon ? 0 : 1);
  // The choice is already in the profile by now, even when the bars need no change. Below,
  // ribbonStyle_ has to change before CreateBars, which branches on it.
  if (ribbon == ribbonStyle_) return;
  ribbonStyle_ = ribbon;
  RemoveBars();
  CreateBars();
  UpdateVisibleBars();
}

void CMainFrame::RemoveBars() {
  // The bars go later: the style may change from a command sent by one of their own controls.
  auto drop = [this](QToolBar* bar) {
    removeToolBar(bar);
    bar->hide();
    // The old bars live on until the event loop deletes them. Without their names they cannot be
    // mistaken for the new ones, which may use the same names, in a lookup by object name.
    bar->setObjectName(QString());
    for (QObject* child : bar->findChildren<QObject*>()) child->setObjectName(QString());
    bar->deleteLater();
  };
  if (ribbonHolder_) {
    drop(ribbonHolder_);
    ribbonHolder_ = nullptr;
    // The ribbon bar is a child of the holder and goes with it, so both pointers are cleared
    // together.
    ribbonBar_ = nullptr;
  }
  for (QToolBar* bar : classicBars_) drop(bar);
  classicBars_.clear();
}

bool CMainFrame::CreateBars() {
  if (ribbonStyle_) {
    auto* handler = dynamic_cast<IMP_commands_mainframe_ribbon*>(ribbon_.get());
    menuBar()->hide();
    ribbonHolder_ = new QToolBar(QStringLiteral("Ribbon"), this);
    ribbonHolder_->setObjectName(QStringLiteral("RibbonHolder"));
    ribbonHolder_->setMovable(false);
    ribbonHolder_->setFloatable(false);
    // Qt lists this action in the main window's context menu; disabled, it cannot be used there to
    // hide the ribbon.
    ribbonHolder_->toggleViewAction()->setEnabled(false);
    ribbonBar_ = new framework::ui::CVLRibbonBar(this, &images_, ribbonHolder_);
    ribbonHolder_->addWidget(ribbonBar_);
    addToolBar(Qt::TopToolBarArea, ribbonHolder_);
    if (!handler) return true;  // a stand-in handler builds nothing
    return handler->BuildRibbon(ribbonBar_);
  }
  menuBar()->show();
  auto* handler = dynamic_cast<IMP_commands_mainframe_oldbars*>(oldbars_.get());
  if (!handler) return true;
  if (!handler->CreateBars()) return false;
  classicBars_.assign(handler->Bars().begin(), handler->Bars().end());
  return true;
}

QString CMainFrame::CommandCaption(std::uint32_t id) const {
  // The ribbon documents name the commands in either style.
  const auto& captions = ribbon_ids::DocumentCaptions();
  if (auto it = captions.find(id); it != captions.end()) return it->second;
  // The part before the first line break is the caption: "Open\nOpens a file" gives "Open". A
  // missing string gives an empty caption.
  return QString::fromStdU16String(base::LoadStringOrEmpty(id)).section(QLatin1Char('\n'), 0, 0);
}

void CMainFrame::ActivateSlidePane() { ShowSidePane(slidePane_); }

void CMainFrame::ShowSidePane(QDockWidget* pane) {
  if (!pane) return;
  // Read before show() changes it. The space is shared out only when the pane was hidden, so
  // activating a pane that is already open keeps the split the user has set.
  const bool wasHidden = pane->isHidden();
  pane->show();
  pane->raise();
  if (wasHidden) ShareSidePanes();
}

void CMainFrame::ShareSidePanes() {
  // Stacked in one column, the two panes share its height: the slide pane's grid of layouts and the
  // spelling pane's word, suggestions and buttons each get about half, as their minimum sizes allow.
  if (!slidePane_ || !spellPane_ || slidePane_->isHidden() || spellPane_->isHidden()) return;
  if (slidePane_->isFloating() || spellPane_->isFloating() || dockWidgetArea(slidePane_) != dockWidgetArea(spellPane_)) return;
  // Panes stacked as tabs use the same space, so there is nothing to divide.
  if (tabifiedDockWidgets(slidePane_).contains(spellPane_)) return;
  // Docks in the left and right areas lie one above the other and share height; in the top and
  // bottom areas they share width.
  const Qt::Orientation across = (dockWidgetArea(slidePane_) & (Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea)) ? Qt::Vertical : Qt::Horizontal;
  // The column is as high as the central area (a pane shown just now has not been laid out yet).
  QWidget* centre = centralWidget();
  const int total = across == Qt::Vertical ? (centre ? centre->height() : slidePane_->height() + spellPane_->height())
                                           : (centre ? centre->width() : slidePane_->width() + spellPane_->width());
  if (total <= 0) return;
  // The second share takes the remainder, so an odd size loses nothing: 701 is split into 350 and
  // 351.
  resizeDocks({spellPane_, slidePane_}, {total / 2, total - total / 2}, across);
}

namespace {
/// The update state of a status-bar pane: a text pane shows the text; the zoom slider takes a number
/// as its position (without sending it back). The view moves the zoom panes through the status bar's
/// own update state.
class PaneCmdUI final : public CPStatusBarCmdUI {
public:
  PaneCmdUI(QWidget* pane, framework::ui::CVLStatusBar* bar)
      : CPStatusBarCmdUI(framework::ui::CommandIdOf(pane), bar), pane_(pane) {}
  void Enable(bool on) override {
    CPStatusBarCmdUI::Enable(on);
    pane_->setEnabled(on);
  }
  void SetText(std::u16string_view text) override {
    CPStatusBarCmdUI::SetText(text);
    const QString t = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    if (auto* label = qobject_cast<QLabel*>(pane_)) {
      label->setText(t);
    } else if (auto* slider = qobject_cast<QSlider*>(pane_)) {
      bool ok = false;
      const int value = t.toInt(&ok);
      // Text that is not a whole number leaves the slider alone, and so does an update during a
      // drag, which would pull the handle from under the mouse.
      if (ok && !slider->isSliderDown()) {
        // Blocks the slider's signals, so showing the current zoom does not go out again as a zoom
        // command.
        const QSignalBlocker block(slider);
        slider->setValue(value);
      }
    }
  }

private:
  QWidget* pane_;
};
}  // namespace

void CMainFrame::UpdateVisibleBars() {
  if (framework::ui::CVLStatusBar* bar = StatusBar(); bar && bar->isVisible())
    for (std::uint32_t id : {frame_ids::kStatusText, frame_ids::kZoomText, frame_ids::kZoomSlider})
      if (QWidget* pane = bar->Pane(id)) {
        PaneCmdUI ui(pane, bar);
        ui.DoUpdate(CommandRoute(), false);
      }
  for (QToolBar* bar : findChildren<QToolBar*>()) {
    // Also passes over the bars that RemoveBars has hidden and that still wait for deletion.
    if (!bar->isVisible()) continue;
    if (bar == ribbonHolder_) {
      if (ribbonBar_) {
        ribbonBar_->UpdateControls(CommandRoute());
        UpdateSizeEdits(ribbonBar_->SelectedTab(), CommandRoute());
        // The shapes gallery checks the item of the armed tool.
        if (auto* shapes = dynamic_cast<framework::ui::CVLGallery*>(ribbonBar_->FindControl(ribbon_shapes::kGallery));
            shapes && shapes->isVisible()) {
          ribbon_shapes::CPShapeGalleryRequest query;
          // A nonzero result means a receiver answered and query describes the armed tool. With no
          // answer, or a tool without a gallery item, the checked item becomes 0.
          const bool armed = framework::SendRequest(CommandRoute(), ribbon_shapes::kGallery, ribbon_shapes::kToolQuery, query) != 0;
          const ribbon_shapes::ShapeItem* item = armed ? ribbon_shapes::FindItem(query.kind, query.extra) : nullptr;
          shapes->SetCheckedItem(item ? item->id : 0);
        }
      }
      continue;
    }
    framework::ui::UpdateBar(bar, CommandRoute());
  }
}

bool CMainFrame::CreateStatusBar() {
  if (!CVLMDIFrame::CreateStatusBar()) return false;
  framework::ui::CVLStatusBar* bar = StatusBar();
  bar->SetIndicators({0, frame_ids::kStatusText, framework::ui::status_panes::kCapsLock,
                      framework::ui::status_panes::kNumLock, framework::ui::status_panes::kScrollLock});
  bar->SetupZoom(frame_ids::kZoomText, frame_ids::kZoomSlider, 10, 400, this);
  bar->setVisible(GlobalSettings().GetStatusBar());
  return true;
}

void CMainFrame::BuildMiniToolBar() {
  using framework::ui::CVLToolBar;
  miniBar_ = new CVLToolBar(frame_ids::kMiniBar, QStringLiteral("MiniBar"), this, this);
  miniBar_->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  miniBar_->setIconSize(QSize(16, 16));
  // The font name (auto-complete) and size boxes: a choice or Enter goes out as the box's execute
  // notification, as on the ribbon and the classic bars.
  for (auto [id, width] : {std::pair<std::uint32_t, int>{42307, 150}, {42308, 35}}) {
    QComboBox* combo = miniBar_->AddComboBox(id, width, id == 42307);
    // Drops every existing receiver of the signal, so that a choice goes out only through
    // SendFontComboChoices. It has to come before that call, or the new connection would be cut as
    // well.
    QObject::disconnect(combo, &QComboBox::activated, nullptr, nullptr);
    SetupFontCombo(combo, id, this);
    SendFontComboChoices(combo, id, this);
    combo->setMaximumWidth(QWIDGETSIZE_MAX);  // the width the font box asks for gives way
    combo->setFixedWidth(width);
  }
  const std::pair<std::uint32_t, const char*> buttons[] = {
      {42039, "A+"}, {42040, "A-"}, {42017, "<"}, {42016, ">"}, {42007, "B"},
      {42008, "I"},  {42009, "U"},  {42015, "L"}, {42014, "C"}, {42013, "R"},
  };
  for (auto [id, text] : buttons) miniBar_->AddButton(id, QString::fromLatin1(text));
  miniBar_->AddColorSplitButton(42010, QStringLiteral("Font colour"));
  miniBar_->AddColorSplitButton(42096, QStringLiteral("Fill"));
  miniBar_->AddColorSplitButton(42097, QStringLiteral("Line"));
  miniBar_->setFixedWidth(275);
  miniBar_->hide();
}

void CMainFrame::InitPanes() {
  auto make = [this](std::uint32_t id, const QString& name) {
    auto* dock = new QDockWidget(name, this);
    dock->setObjectName(QStringLiteral("Pane%1").arg(id));
    framework::ui::SetCommandId(dock, id);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    // An explicit hide, which ShowSidePane later recognises through isHidden().
    dock->hide();
    return dock;
  };
  spellPane_ = make(frame_ids::kSpellPane, QStringLiteral("Spelling"));
  slidePane_ = make(frame_ids::kSlidePane, QString::fromStdU16String(base::LoadStringOrEmpty(slide_pane_ids::kTitle)));
  spellPaneWidget_ = new CPSpellPane(nullptr, spellPane_);
  spellPaneWidget_->setMinimumWidth(240);
  spellPane_->setWidget(spellPaneWidget_);
  slidePaneWidget_ = new CPSlidePane(slidePane_);
  slidePaneWidget_->setMinimumSize(230, 360);
  slidePane_->setWidget(slidePaneWidget_);
}

// The pointer is kept even before the pane's widget exists, and CChildFrame compares against it
// when it is deactivated. It is stored as given, so it has to be replaced or cleared before the
// document is destroyed.
void CMainFrame::SetSlidePaneDocument(CPDoc* doc) {
  slidePaneDocument_ = doc;
  if (!slidePaneWidget_) return;
  if (doc)
    slidePaneWidget_->SetDocument(doc);
  else
    slidePaneWidget_->ClearDocument();
}

void CMainFrame::SetSpellPaneDocument(CPDoc* doc) {
  spellPaneDocument_ = doc;
  if (!spellPaneWidget_) return;
  if (doc)
    spellPaneWidget_->SetDocument(doc);
  else
    spellPaneWidget_->ClearDocument();
}

bool CMainFrame::OnCmdMsg(framework::CmdMsg& msg) {
  if (CVLMDIFrame::OnCmdMsg(msg)) return true;
  // The base route comes first, so these handlers see only what it left unhandled. Only the
  // handler of the current bar style is asked, then text, drawing and main frame; the first to
  // return true ends the search, so the order decides when two know the same command.
  IMP_commands_base* bars = IsRibbonStyle() ? ribbon_.get() : oldbars_.get();
  for (IMP_commands_base* h : {bars, text_.get(), drawingFormat_.get(), mainframe_.get()})
    if (h && h->OnCmdMsg(msg)) return true;
  return false;
}

bool CMainFrame::PreTranslateKey(const QKeyEvent& key) {
  if (framework::ui::IsUntranslatedKey(key)) return false;
  if (CVLMDIFrame::PreTranslateKey(key)) return true;
  // This second table is consulted only after the base has declined the key. An id of 0 means no
  // match; any other match consumes the key, whatever the command does.
  const std::uint32_t id = shortcuts_.Translate(key);
  if (id == 0) return false;
  ExecuteCommand(id);
  return true;
}

void CMainFrame::RestoreWindowPosition() {
  const QString saved = QString::fromStdU16String(base::AppProfile().GetString(kPositionSection, kPositionKey, u""));
  const QStringList parts = saved.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // The stored text is x, y, width, height and show state: "100 80 1280 720 1" is a normal window
  // of 1280 by 720 at (100, 80), and a last number of 3 means maximised. A missing entry, a wrong
  // count or a part that is not a number fails here or in the loop, and the window opens
  // maximised.
  bool ok = parts.size() == 5;
  int v[5] = {};
  for (int i = 0; ok && i < 5; ++i) v[i] = parts[i].toInt(&ok);
  const QRect rect(v[0], v[1], v[2], v[3]);
  ok = ok && v[2] > 0 && v[3] > 0 && v[2] <= 100000 && v[3] <= 100000 && (v[4] == 1 || v[4] == 3);
  // A position that lies on no screen is of no use either (a screen since removed).
  bool onScreen = false;
  for (QScreen* s : QGuiApplication::screens()) onScreen = onScreen || s->availableGeometry().intersects(rect);
  if (!ok || !onScreen) {
    // Maximised; the screen's size first, for desktops without a window manager to do it.
    if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
    showMaximized();
    return;
  }
  // Set before a maximised show too, so that the window has this rectangle to return to when it is
  // restored.
  setGeometry(rect);
  if (v[4] == 3)
    showMaximized();
  else
    showNormal();
}

void CMainFrame::SaveWindowPosition() const {
  // A maximised window's geometry is the size it fills now; the normal geometry is stored so that
  // restoring still works in the next session.
  const QRect r = isMaximized() ? normalGeometry() : geometry();
  const QString text = QStringLiteral("%1 %2 %3 %4 %5").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(isMaximized() ? 3 : 1);
  base::AppProfile().WriteString(kPositionSection, kPositionKey, text.toStdU16String());
}

bool CMainFrame::OnClose() {
  // Comes before the base's handling, so the position is stored even if the close is then refused.
  SaveWindowPosition();
  return CVLMDIFrame::OnClose();
}

void CMainFrame::OnEndSession(bool ending) {
  // False means the session is not ending after all, so the documents stay open.
  if (!ending) return;
  if (auto* app = framework::ui::CVLApp::Get()) {
    app->userControl = true;
    app->CloseAllDocuments(true);
  }
}

void CMainFrame::ShowOptions(int page) {
  // When set, the hook replaces the built-in sheet entirely.
  if (optionsSheet)
    optionsSheet(*this, page);
  else
    options_sheet::Show(*this, page);
}

void CMainFrame::ApplyLanguageLocale(int languageId) {
  const char* name = languageId == 35538   ? "en_US.UTF-8"
                     : languageId == 35539 ? "fr_FR.UTF-8"
                     : languageId == 35540 ? "hu_HU.UTF-8"
                                           : nullptr;
  // An unknown id leaves the locale unchanged, and so does a name the system does not have, since
  // setlocale then fails without effect. LC_ALL covers number formats too: under fr_FR the C
  // library's printf and strtod use a decimal comma.
  if (name) std::setlocale(LC_ALL, name);
}

void CMainFrame::OnSchemeColors(IAttributeSet* colors) {
  CPSchemeColorsRequest r;
  r.colors = colors;
  // The result is not looked at: if nothing on the route takes the request, the colours are not
  // applied and no error is raised.
  framework::SendRequest(CommandRoute(), scheme_colors::kCommandId, scheme_colors::kNotifyCode, r);
}

std::vector<std::u16string> CMainFrame::DroppedFiles(const QMimeData* data) {
  std::vector<std::u16string> paths;
  if (!data) return paths;
  // Web addresses and other links that are not local are left out, so the result can be empty even
  // for a drag that carries URLs.
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdU16String());
  return paths;
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  // Filtered again from the drop's own data, so that the drop and the drag's acceptance follow the
  // same rule.
  const std::vector<std::u16string> paths = DroppedFiles(event->mimeData());
  if (paths.empty()) return;
  event->acceptProposedAction();
  if (CPApp* app = CPApp::Get()) app->OpenDroppedFiles(paths);
}
