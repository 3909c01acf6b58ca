/*
 * Handles the main frame's own commands and builds its ribbon. Message maps lead command ids to
 * small methods that call the owning frame or send it a request. BuildRibbon drives construction:
 * it fills the gallery item sets, parses the ribbon documents, whose special controls come from
 * OnCreateControl, adds the drawing-format tab in code and last adjusts what is there. Galleries
 * on the bar and in drop-down menus point to the same item sets, which the ribbon handler owns.
 * The font and size boxes report back through notifications sent along the command route.
 */
#include "app/MainFrameHandlers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

#include <map>

#include "app/CMainFrame.h"
#include "app/CPRequests.h"
#include "app/CPZoomBox.h"
#include "app/RibbonIcons.h"
#include "app/RibbonShapes.h"
#include "app/SelectionHandlers.h"
#include "app/SlideLayoutChoices.h"
#include "platform/base/Resources.h"
#include "platform/framework/ui/Bars.h"
#include "platform/framework/ui/SmallControls.h"
#include "vl_icons_18094.h"
#include "vl_icons_18095.h"
#include "vl_ribbon_18090.h"
#include "vl_ribbon_18091.h"
#include "vl_ribbon_18092.h"
#include "vl_ribbon_18093.h"
#include "vl_ribbon_18096.h"

using framework::ui::ControlNotifyRecord;
using framework::ui::CVLGallery;
using framework::ui::CVLGalleryItems;
using framework::ui::CVLRibbonBar;
using framework::ui::CVLRibbonGroup;
using framework::ui::CVLRibbonTab;
using framework::ui::RibbonControlSpec;
using framework::ui::RibbonGroupSpec;

namespace {
// Keeps only the text before the first line feed, so a string like "Zoom\nSet the zoom" gives
// "Zoom"; a string that cannot be loaded gives an empty result.
QString Str(std::uint32_t id) { return QString::fromStdU16String(base::LoadStringOrEmpty(id)).section(QLatin1Char('\n'), 0, 0); }

// A number without a case gives an empty span, so an id added to kRibbonResources needs a case
// here too.
std::span<const std::byte> RibbonResource(std::uint32_t id) {
  switch (id) {
    case 18090: return vl_ribbon_18090();
    case 18091: return vl_ribbon_18091();
    case 18092: return vl_ribbon_18092();
    case 18093: return vl_ribbon_18093();
    case 18096: return vl_ribbon_18096();
    default: return {};
  }
}
/// A size box of the drawing-format tab: an edit with spin buttons whose commit and spins go to the
/// route as the box's notifications.
class SizeEdit final : public QWidget, public IPBarEdit {
public:
  // The label, edit and buttons are children of the box and die with it. The connections use the
  // box as their context, so they end with it as well.
  SizeEdit(std::uint32_t id, QWidget* parent, framework::ui::ICommandSink* sink) : QWidget(parent), id_(id), sink_(sink) {
    setObjectName(QStringLiteral("Control%1").arg(id));
    setProperty("vlSizeEdit", true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(new QLabel(Str(id), this));
    edit_ = new QLineEdit(this);
    edit_->setFixedWidth(60);
    row->addWidget(edit_);
    auto* up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    up->setFixedSize(14, 12);
    auto* down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    down->setFixedSize(14, 12);
    row->addWidget(up);
    row->addWidget(down);
    // editingFinished comes on Enter and also when the edit loses the focus, so leaving the box
    // commits its text too. The step is 0 for a commit and 1 or -1 for the spin buttons.
    QObject::connect(edit_, &QLineEdit::editingFinished, this, [this] { Send(selection_ids::kEditCommitted, 0); });
    QObject::connect(up, &QToolButton::clicked, this, [this] { Send(selection_ids::kSpinUp, 1); });
    QObject::connect(down, &QToolButton::clicked, this, [this] { Send(selection_ids::kSpinDown, -1); });
  }
  std::uint32_t Id() const { return id_; }
  std::u16string GetEditText() const override { return edit_->text().toStdU16String(); }
  void SetEditText(std::u16string_view text) override {
    // A string view need not end in a zero character, so the length is passed along.
    edit_->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  }
  bool HasFocus() const override { return edit_->hasFocus(); }

private:
  // The request goes out under the box's own id and carries the box as its control, so a handler
  // can read and replace the text through IPBarEdit. When the sink is an MDI frame, its visible
  // bars are updated straight after, so that they reflect what the command did.
  void Send(std::uint32_t code, std::int32_t step) {
    if (!sink_) return;
    CPBarEditRequest r;
    r.control = this;
    r.step = step;
    framework::SendRequest(sink_->CommandRoute(), id_, code, r);
    if (auto* frame = dynamic_cast<framework::ui::CVLMDIFrame*>(sink_)) frame->UpdateVisibleBars();
  }
  std::uint32_t id_;
  framework::ui::ICommandSink* sink_;
  QLineEdit* edit_ = nullptr;
};

QWidget* CreateSizeEdit(std::uint32_t id, QWidget* parent, framework::ui::ICommandSink* sink) {
  return new SizeEdit(id, parent, sink);
}

}  // namespace

namespace {
/// The font box's execute notification, sent once for the event being handled: Enter reaches the
/// box's edit line a second time through the box, and an entry typed may be activated as well.
void SendComboExecute(QComboBox* combo, std::uint32_t id, CMainFrame* frame) {
  // The flag is kept on the combo itself, and the zero timer clears it once control is back in the
  // event loop. One Enter that raises both returnPressed and activated therefore sends one
  // notification. With the combo as context, the timer's callback is dropped if the combo is
  // destroyed first.
  if (combo->property("vlExecuteSent").toBool()) return;
  combo->setProperty("vlExecuteSent", true);
  QTimer::singleShot(0, combo, [combo] { combo->setProperty("vlExecuteSent", false); });
  framework::ui::ControlNotifyRecord record;
  record.control = combo;
  framework::SendRequest(*frame, id, framework::ui::kControlExecute, record);
  frame->UpdateVisibleBars();
}
}  // namespace

// Id 42307 is filled with the installed font families, any other id with point sizes. NoInsert
// keeps typed text from being added to the list.
void SetupFontCombo(QComboBox* combo, std::uint32_t id, CMainFrame* frame) {
  if (!combo) return;
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->clear();
  if (id == 42307) {
    combo->addItems(QFontDatabase::families());
    combo->setMinimumWidth(140);
  } else {
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 36, 40, 44, 48, 54, 60, 66, 72, 80, 88, 96})
      combo->addItem(QString::number(size));
    combo->setMinimumWidth(50);
  }
  // Adding entries to an empty combo makes the first one current, which would show a font or size
  // nobody chose, so the text is blanked.
  combo->setEditText(QString());
  if (frame && combo->lineEdit())
    QObject::connect(combo->lineEdit(), &QLineEdit::returnPressed, combo, [frame, combo, id] {
      // A listed entry becomes the current one first, so that the box finds nothing left to
      // activate when the edit then finishes.
      const int listed = combo->findText(combo->lineEdit()->text(), Qt::MatchFixedString);
      // The match ignores case: "arial" selects a listed "Arial" and takes on its spelling. Text
      // that is not listed, such as the size 13, stays as typed and is still sent.
      if (listed >= 0) {
        combo->setCurrentIndex(listed);
        combo->setEditText(combo->itemText(listed));
      }
      SendComboExecute(combo, id, frame);
    });
}

// The activated signal comes from a choice by the user and not from setCurrentIndex, so code that
// changes the box does not set off the command. An Enter that also activates an entry is caught by
// the flag in SendComboExecute.
void SendFontComboChoices(QComboBox* combo, std::uint32_t id, CMainFrame* frame) {
  if (!combo || !frame) return;
  QObject::connect(combo, &QComboBox::activated, combo, [frame, combo, id](int) { SendComboExecute(combo, id, frame); });
}

// SizeEdit is local to this file, so the boxes are found by walking all widgets below `root`. Each
// visible one is offered to the route under its own id, and the enabled state that comes back is
// applied to the whole box, spin buttons included. Hidden boxes are passed over and keep their old
// state until a call finds them visible.
void UpdateSizeEdits(QWidget* root, framework::CCmdTarget& route) {
  if (!root) return;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    auto* edit = dynamic_cast<SizeEdit*>(w);
    if (!edit || !edit->isVisible()) continue;
    CPBarEditCmdUI ui(edit->Id(), edit);
    ui.DoUpdate(route, true);
    edit->setEnabled(ui.Enabled());
  }
}

namespace ribbon_ids {

// Built on first use and shared afterwards. Each group pairs the string id of its heading with its
// item ids, and those ids are also the commands that OnTransitionChosen executes. The loops
// include both ends: 40428 to 40439 adds twelve ids to the six listed before, and 40444 to 40451
// gives eight.
const std::vector<TransitionGroup>& TransitionGroups() {
  static const std::vector<TransitionGroup> groups = [] {
    std::vector<TransitionGroup> g;
    g.push_back({17351, {40402}});
    g.push_back({17352, {40407}});
    std::vector<std::uint32_t> wipes = {40408, 40409, 40410, 40411, 40421, 40422};
    for (std::uint32_t i = 40428; i <= 40439; ++i) wipes.push_back(i);
    g.push_back({17353, wipes});
    std::vector<std::uint32_t> push;
    for (std::uint32_t i = 40444; i <= 40451; ++i) push.push_back(i);
    g.push_back({17354, push});
    g.push_back({17355, {40452, 40453}});
    g.push_back({17356, {40460}});
    return g;
  }();
  return groups;
}

// Each pair holds an item id, which is also the id of the item's string, and the layout number
// used to draw its thumbnail. The layout numbers have gaps, 19 being followed by 22 and then 28,
// so a position in the list cannot stand in for one.
const std::vector<std::pair<std::uint32_t, std::int32_t>>& NewSlideItems() {
  static const std::vector<std::pair<std::uint32_t, std::int32_t>> items = {
      {17270, 2},  {17271, 3},  {17280, 4},  {17272, 5},  {17281, 6},  {17284, 7},  {17285, 8},
      {17287, 9},  {17357, 10}, {17358, 11}, {17293, 12}, {17282, 13}, {17283, 14}, {17290, 15},
      {17291, 16}, {17289, 17}, {17288, 18}, {17292, 19}, {17274, 22}, {17277, 28}};
  return items;
}

// Parses the ribbon documents once and keeps the captions by control id. emplace does not
// overwrite, so for an id that occurs several times the first caption in resource order wins.
// Documents that do not parse and controls without a caption add nothing.
const std::map<std::uint32_t, QString>& DocumentCaptions() {
  static const std::map<std::uint32_t, QString> captions = [] {
    std::map<std::uint32_t, QString> named;
    for (std::uint32_t resource : kRibbonResources)
      if (const auto tabs = framework::ui::ParseRibbonXml(RibbonResource(resource)))
        for (const auto& tab : *tabs)
          for (const auto& group : tab.groups)
            for (const auto& control : group.controls)
              if (!control.caption.empty()) named.emplace(control.id, QString::fromStdU16String(control.caption));
    return named;
  }();
  return captions;
}

// Answers 0 for an id that is not in the list; no entry uses 0 as its layout, so the two cannot be
// confused. For example, 17270 gives 2 and 17277 gives 28.
std::int32_t NewSlideLayoutOf(std::uint32_t item) {
  for (auto [id, kind] : NewSlideItems())
    if (id == item) return kind;
  return 0;
}

}  // namespace ribbon_ids

namespace classic_ids {
// Use this as a set to test against: 57607 and 57609 are listed twice, so its size is not the
// number of different commands.
const std::vector<std::uint32_t>& HiddenCommands() {
  static const std::vector<std::uint32_t> ids = {57606, 45051, 57602, 57603, 57609, 57607, 57607, 57609, 45134, 57644,
                                                 57639, 57632, 57642, 40200, 17301, 40246, 40206, 40205, 40207, 42022,
                                                 42045, 42043, 42047, 40208, 40220, 18080, 40214, 1338,  1339};
  return ids;
}
}  // namespace classic_ids

// ---- the frame's own commands -------------------------------------------------------------------------

const framework::MessageMap* IMP_commands_mainframe::GetMessageMap() const {
  using C = IMP_commands_mainframe;
  using namespace framework;
  // Two handlers serve two ids each: OnCustomize for 9260 and 42189, OnSlidePane for 40475 and
  // 17308. The zoom box has three entries, as its update, its plain command and its execute
  // notification arrive separately.
  static const MessageMap map(CCmdTarget::GetMessageMap(), {
      Command<&C::OnOptions>(42187),
      Command<&C::OnViewOptions>(40476),
      Command<&C::OnCustomize>(9260),
      Command<&C::OnCustomize>(42189),
      Command<&C::OnSpellOptions>(43200),
      Update<&C::OnUpdateStatusText>(17310),
      Command<&C::OnCustomAnimation>(40365),
      Update<&C::OnUpdateZoomBox>(ribbon_ids::kZoomBox),
      Command<&C::OnZoomBox>(ribbon_ids::kZoomBox),
      Notify<&C::OnZoomBoxExecute>(ribbon_ids::kZoomBox, framework::ui::kControlExecute),
      Command<&C::OnSlidePane>(40475),
      Command<&C::OnSlidePane>(17308),
  });
  return &map;
}

// ShowOptions takes the number of the page to open; the handlers below use the same call with 1
// for the view page and 2 for the spelling options. Without an owner they do nothing.
void IMP_commands_mainframe::OnOptions() {
  if (m_pOwner) m_pOwner->ShowOptions(0);
}
void IMP_commands_mainframe::OnViewOptions() {
  if (m_pOwner) m_pOwner->ShowOptions(1);
}
void IMP_commands_mainframe::OnCustomize() {
  // The command bars' own customise sheets are not part of this program: the options sheet's view
  // page, where the bar style is chosen, stands in for them.
  if (m_pOwner) m_pOwner->ShowOptions(1);
}
void IMP_commands_mainframe::OnSpellOptions() {
  if (m_pOwner) m_pOwner->ShowOptions(2);
}
void IMP_commands_mainframe::OnUpdateStatusText(framework::CCmdUI* ui) {
  ui->SetText(u"");
  ui->Enable(false);
}
void IMP_commands_mainframe::OnCustomAnimation() {
  if (m_pOwner) m_pOwner->ActivateAnimationPane();
}
void IMP_commands_mainframe::OnSlidePane() {
  if (m_pOwner) m_pOwner->ActivateSlidePane();
}

// The zoom starts at -1, so when there is no owner or nobody answers, the test for an answer of 1
// and a zoom above 0 fails and the control is disabled.
void IMP_commands_mainframe::OnUpdateZoomBox(framework::CCmdUI* ui) {
  float zoom = -1.0f;
  bool fit = false;
  std::u16string list;
  const std::int32_t answered = m_pOwner ? SendGetZoomRequest(*m_pOwner, zoom, fit, list) : 0;
  const bool enabled = answered == 1 && zoom > 0.0f;
  // The cast is unchecked, so whoever starts the update must give a QObject or null as its source.
  auto* source = static_cast<const QObject*>(ui->Source());
  auto* widget = source && source->isWidgetType() ? static_cast<const QWidget*>(source) : nullptr;
  // Only a tool bar or a widget that sits inside another one counts as a bar control. Any other
  // source, such as a menu action, is disabled here and goes no further.
  const bool fromBar = widget && (widget->inherits("QToolBar") || widget->parent());
  if (!fromBar) {
    ui->Enable(false);
    return;
  }
  ui->Enable(enabled);
  auto* box = const_cast<framework::ui::CPZoomComboBox*>(dynamic_cast<const framework::ui::CPZoomComboBox*>(widget));
  // The text is rewritten only while the list is closed and the edit lacks the focus; otherwise a
  // routine update would overwrite what the user is picking or typing.
  if (box && !box->view()->isVisible() && box->lineEdit() && !box->lineEdit()->hasFocus()) {
    if (!enabled)
      box->setEditText(QString());
    else
      box->SetZoom(zoom);
  }
}

// Both picking an entry and pressing Enter in the ribbon's zoom box end up here. The value read
// from the box goes to the owner together with a flag that is true only when the value is -1.
void IMP_commands_mainframe::OnZoomBoxExecute(ControlNotifyRecord* r, std::int32_t* result) {
  auto* box = r ? dynamic_cast<framework::ui::CPZoomComboBox*>(r->control) : nullptr;
  // With no zoom box in the record or no owner, no request is sent and the result is 1.
  if (!box || !m_pOwner) {
    *result = 1;
    return;
  }
  const float zoom = box->GetZoom();
  *result = SendSetZoomRequest(*m_pOwner, zoom, zoom == -1.0f);
}

// ---- the ribbon ---------------------------------------------------------------------------------------

IMP_commands_mainframe_ribbon::IMP_commands_mainframe_ribbon(CMainFrame* owner) : CommandHandlerOf(owner) {}
IMP_commands_mainframe_ribbon::~IMP_commands_mainframe_ribbon() = default;

// Lets six ribbon option ids stand for existing dialog commands: 40323, for instance, is handled
// as 40208. The new id goes through the frame's whole route, so both its command and its enabled
// state come from the usual handler. None of the target ids is itself in the option column, so a
// resent message is not translated again. Notifications pass by untranslated.
bool IMP_commands_mainframe_ribbon::OnCmdMsg(framework::CmdMsg& msg) {
  static const std::pair<std::uint32_t, std::uint32_t> kOptions[] = {
      {40323, 40208}, {40324, 40213}, {40325, 40263}, {40326, 40206}, {40327, 40212}, {42166, 42144}};
  if (msg.kind != framework::CmdKind::Notify && m_pOwner)
    for (auto [option, dialog] : kOptions)
      if (msg.id == option) {
        framework::CmdMsg resent = msg;
        resent.id = dialog;
        // The message is copied, but the copy points to the same UI object. Its id is therefore
        // changed for the call and put back afterwards, or the caller would carry on with the
        // dialog's id.
        if (resent.ui) resent.ui->SetId(dialog);
        const bool handled = m_pOwner->OnCmdMsg(resent);
        if (resent.ui) resent.ui->SetId(option);
        return handled;
      }
  return CommandHandlerOf::OnCmdMsg(msg);
}

const framework::MessageMap* IMP_commands_mainframe_ribbon::GetMessageMap() const {
  using C = IMP_commands_mainframe_ribbon;
  using namespace framework;
  static const MessageMap map(CCmdTarget::GetMessageMap(), {
      Update<&C::OnUpdateTabs>(CVLRibbonBar::kTabControlId),
      Notify<&C::OnTransitionChosen>(ribbon_ids::kTransitionGallery, framework::ui::kControlExecute),
      Notify<&C::OnNewSlideChosen>(ribbon_ids::kNewSlideGallery, framework::ui::kControlExecute),
      Notify<&C::OnLayoutChosen>(ribbon_ids::kLayoutGallery, framework::ui::kControlExecute),
      Update<&C::OnUpdateGallery>(ribbon_ids::kTransitionGallery),
      Update<&C::OnUpdateGallery>(ribbon_ids::kNewSlideGallery),
      Update<&C::OnUpdateGallery>(ribbon_ids::kLayoutGallery),
  });
  return &map;
}

// The update counts only when it comes from the ribbon this handler built. The drawing-format tab
// is shown when the selection request is answered and reports a selection; with no owner or no
// answer it is hidden.
void IMP_commands_mainframe_ribbon::OnUpdateTabs(framework::CCmdUI* ui) {
  if (!ribbon_ || ui->Source() != static_cast<const void*>(ribbon_.data())) return;
  ui->Enable(true);
  bool has = false;
  const std::int32_t answered = m_pOwner ? SendHasSelectionRequest(*m_pOwner, has) : 0;
  if (CVLRibbonTab* tab = ribbon_->FindTab(ribbon_ids::kDrawingFormatTab)) ribbon_->SetTabVisible(tab, answered != 0 && has);
}

void IMP_commands_mainframe_ribbon::OnUpdateGallery(framework::CCmdUI* ui) {
  // The galleries have no command of their own: they serve while a document window is active.
  ui->Enable(m_pOwner && m_pOwner->GetActiveChild() != nullptr);
}

// The item ids of this gallery are command ids, so the choice is executed like any other command.
// The result is 1 even when nothing was selected.
void IMP_commands_mainframe_ribbon::OnTransitionChosen(ControlNotifyRecord* r, std::int32_t* result) {
  *result = 1;
  auto* gallery = r ? dynamic_cast<CVLGallery*>(r->control) : nullptr;
  if (gallery && gallery->SelectedItem() && m_pOwner) m_pOwner->ExecuteCommand(gallery->SelectedItem());
}

// Sends the chosen item id, for example 17270, and not the layout number; NewSlideLayoutOf
// translates between the two. The result is the request's answer, or 0 when there is no gallery,
// selection or owner.
void IMP_commands_mainframe_ribbon::OnNewSlideChosen(ControlNotifyRecord* r, std::int32_t* result) {
  auto* gallery = r ? dynamic_cast<CVLGallery*>(r->control) : nullptr;
  *result = gallery && gallery->SelectedItem() && m_pOwner
                ? SendNewSlideRequest(*m_pOwner, static_cast<std::int32_t>(gallery->SelectedItem()))
                : 0;
}

// FillSlideItems gives both slide galleries the same ids, so only the request tells a layout
// change from a new slide.
void IMP_commands_mainframe_ribbon::OnLayoutChosen(ControlNotifyRecord* r, std::int32_t* result) {
  auto* gallery = r ? dynamic_cast<CVLGallery*>(r->control) : nullptr;
  *result = gallery && gallery->SelectedItem() && m_pOwner
                ? SendSlideLayoutRequest(*m_pOwner, static_cast<std::int32_t>(gallery->SelectedItem()))
                : 0;
}

// When the icon document does not parse, the image manager is left as it was.
void IMP_commands_mainframe_ribbon::InitIcons(framework::ui::CVLImageManager& images) {
  if (auto table = framework::ui::ParseIconXml(vl_icons_18095())) images.SetIcons(*table);
}

// Called once for each of the two slide galleries, so that they offer the same layouts in the same
// order. All items stand under a single label without text.
void IMP_commands_mainframe_ribbon::FillSlideItems(CVLGalleryItems& items) {
  items.SetItemSize(QSize(70, 70));
  items.AddLabel(QString());
  SlideLayoutChoices::RegisterThumbnails();
  for (auto [id, kind] : ribbon_ids::NewSlideItems())
    items.AddItem(id, QIcon(QPixmap::fromImage(SlideLayoutChoices::DrawThumbnail(kind))), Str(id));
}

// The handler owns these sets and the galleries hold plain pointers to them. They must exist
// before the tabs are added, because OnCreateControl hands the pointers out. Running this again
// would destroy sets that existing galleries still point to.
void IMP_commands_mainframe_ribbon::CreateGalleryItems() {
  shapes_ = ribbon_shapes::CreateShapesItems(ribbon_ids::kShapesGallery);
  transitions_ = std::make_unique<CVLGalleryItems>(ribbon_ids::kTransitionGallery);
  transitions_->SetItemSize(QSize(55, 55));
  for (const auto& group : ribbon_ids::TransitionGroups()) {
    transitions_->AddLabel(Str(group.caption));
    for (std::uint32_t id : group.items) transitions_->AddItem(id, QIcon(ribbon_icons::DrawTransition(id, 32)), Str(id));
  }
  newSlides_ = std::make_unique<CVLGalleryItems>(ribbon_ids::kNewSlideGallery);
  FillSlideItems(*newSlides_);
  layouts_ = std::make_unique<CVLGalleryItems>(ribbon_ids::kLayoutGallery);
  FillSlideItems(*layouts_);
}

// Reached in two ways: from the bar for the controls it builds, and directly from
// CustomizeRibbonBar for the drop-down galleries. Null means that the id has no special control
// here, or that there is no owner.
QWidget* IMP_commands_mainframe_ribbon::OnCreateControl(const RibbonControlSpec& spec, QWidget* parent) {
  if (!m_pOwner) return nullptr;
  auto gallery = [&](CVLGalleryItems* items, QSize size) {
    auto* g = new CVLGallery(spec.id, items, m_pOwner, parent);
    g->SetControlSize(size);
    g->SetResizable(true);
    g->SetShowLabels(true);
    g->Refresh();
    return g;
  };
  switch (spec.id) {
    case ribbon_ids::kTransitionGallery: return gallery(transitions_.get(), QSize(500, 560));
    case ribbon_ids::kNewSlideGallery: return gallery(newSlides_.get(), QSize(230, 512));
    case ribbon_ids::kLayoutGallery: return gallery(layouts_.get(), QSize(230, 510));
    case ribbon_ids::kExportButton: {
      auto* button = new QToolButton(parent);
      framework::ui::SetCommandId(button, spec.id);
      button->setPopupMode(QToolButton::InstantPopup);
      button->setText(Str(spec.id));
      auto* page = new QMenu(button);
      auto* label = new QLabel(QStringLiteral("<b>%1</b>").arg(Str(spec.id).toHtmlEscaped()), page);
      label->setFixedWidth(296);
      auto* action = new QWidgetAction(page);
      action->setDefaultWidget(label);
      page->addAction(action);
      // A QAction can belong to more than one menu, so the built menu's actions are added to the
      // page itself. They then appear right below the heading label and not one level down in a
      // sub-menu.
      if (auto menu = base::FindMenu(spec.id); menu && !menu->items.empty()) {
        QMenu* built = framework::ui::BuildMenu(menu->items[0], page, m_pOwner);
        for (QAction* a : built->actions()) page->addAction(a);
      }
      button->setMenu(page);
      return button;
    }
    case selection_ids::kWidthBox:
    case selection_ids::kHeightBox: return CreateSizeEdit(spec.id, parent, m_pOwner);
    default: return nullptr;
  }
}

// The order matters. The later steps work on `ribbon_`, the item sets and the createControl
// callback must be in place before the first AddTabs, and customising comes last because it looks
// up what the earlier steps added. If a document does not parse, the answer is false, but the tabs
// added before it stay on the bar.
bool IMP_commands_mainframe_ribbon::BuildRibbon(CVLRibbonBar* bar) {
  if (!bar || !m_pOwner) return false;
  ribbon_ = bar;
  // The application button.
  if (auto menu = base::FindMenu(ribbon_ids::kSystemMenu); menu && !menu->items.empty())
    bar->SetSystemButton(QIcon(ribbon_icons::Draw(ribbon_ids::kSystemIcon, 32)), menu->items[0]);
  CreateGalleryItems();
  // The callback captures this handler, so the bar must not create controls after the handler is
  // gone.
  bar->createControl = [this](const RibbonControlSpec& spec, CVLRibbonGroup* group) { return OnCreateControl(spec, group); };
  for (std::uint32_t id : ribbon_ids::kRibbonResources) {
    auto tabs = framework::ui::ParseRibbonXml(RibbonResource(id));
    if (!tabs) return false;
    bar->AddTabs(*tabs);
  }
  CreateDrawingFormatTab();
  CustomizeRibbonBar();
  return true;
}

void IMP_commands_mainframe_ribbon::CreateDrawingFormatTab() {
  if (!ribbon_) return;
  using T = framework::ui::RibbonControlType;
  // Shortens the tables below; unless told otherwise a control gets a 16-pixel icon and does not
  // begin a group.
  auto control = [](std::uint32_t id, T type, int iconSize = 16, bool begin = false) {
    RibbonControlSpec c;
    c.id = id;
    c.type = static_cast<int>(type);
    c.iconSize = iconSize;
    c.beginGroup = begin;
    return c;
  };
  CVLRibbonTab* tab = ribbon_->AddTab(ribbon_ids::kDrawingFormatTab, Str(ribbon_ids::kDrawingFormatTab), true);
  RibbonGroupSpec styles;
  styles.id = ribbon_ids::kDrawingFormatGroup;
  styles.optionButton = true;
  styles.optionId = styles.optionTooltip = selection_ids::kFormatObject;
  // CustomizeRibbonBar takes the first control out again at its end. Until then it fills position
  // 0, which the loop below counts on.
  styles.controls = {control(ribbon_ids::kRemovedControl, T::Button, 32), control(42096, T::SplitButton),
                     control(42097, T::SplitButton), control(42213, T::SplitButton), control(42206, T::Button, 16, true),
                     control(42313, T::Button), control(42263, T::Button)};
  // Positions 1 to 3 are the split buttons 42096, 42097 and 42213. A control inserted ahead of
  // them would shift the range this loop has to cover.
  for (std::size_t i = 1; i <= 3; ++i) styles.controls[i].colorPopup = true;
  ribbon_->AddGroup(tab, styles, Str(styles.id));
  RibbonGroupSpec arrange;
  arrange.id = ribbon_ids::kDrawingArrangeGroup;
  arrange.controls = {control(selection_ids::kBringToFront, T::Button), control(selection_ids::kSendToBack, T::Button),
                      control(selection_ids::kBringForward, T::Button), control(selection_ids::kSendBackward, T::Button, 16, true),
                      control(selection_ids::kGroup, T::Button), control(selection_ids::kUngroup, T::Button),
                      control(42084, T::Button, 16, true), control(42085, T::Button), control(42086, T::Button),
                      control(42087, T::Button, 16, true), control(42088, T::Button), control(42089, T::Button),
                      control(selection_ids::kDistributeHorizontally, T::Button, 16, true),
                      control(selection_ids::kDistributeVertically, T::Button), control(selection_ids::kAlignToSlide, T::Button),
                      control(selection_ids::kRotateRight, T::Button, 16, true), control(selection_ids::kRotateLeft, T::Button),
                      control(selection_ids::kFlipHorizontal, T::Button), control(selection_ids::kFlipVertical, T::Button, 16, true)};
  ribbon_->AddGroup(tab, arrange, Str(arrange.id));
  RibbonGroupSpec size;
  size.id = ribbon_ids::kDrawingSizeGroup;
  size.optionButton = true;
  size.optionId = size.optionTooltip = selection_ids::kSizeProperties;
  // For these two ids OnCreateControl makes a SizeEdit in place of a plain edit, which is what the
  // tooltip loop below and UpdateSizeEdits look for.
  RibbonControlSpec width = control(selection_ids::kWidthBox, T::Edit), height = control(selection_ids::kHeightBox, T::Edit);
  width.spin = height.spin = true;
  width.width = height.width = 90;
  size.controls = {width, height};
  ribbon_->AddGroup(tab, size, Str(size.id));
  // The tooltips: the name the ribbon documents give a command on their tabs, else its string.
  const auto& named = ribbon_ids::DocumentCaptions();
  for (CVLRibbonGroup* g : tab->Groups())
    for (QWidget* c : g->Controls()) {
      // A SizeEdit carries its id in its own field and is not given one through SetCommandId, so
      // it has to be asked directly.
      const auto* sizeEdit = dynamic_cast<const SizeEdit*>(c);
      const std::uint32_t id = sizeEdit ? sizeEdit->Id() : framework::ui::CommandIdOf(c);
      const auto it = named.find(id);
      // Strings written as labels lose their colon here, so "Width:" would give the tooltip
      // "Width". An empty result leaves the control's tooltip alone.
      const QString tip = it != named.end() ? it->second : Str(id).remove(QLatin1Char(':'));
      if (!tip.isEmpty()) c->setToolTip(tip);
    }
}

// Runs after all tabs exist. Each step looks up its tab, group or control first and is skipped
// when that is absent, so a ribbon document that lacks one loses just that feature.
void IMP_commands_mainframe_ribbon::CustomizeRibbonBar() {
  if (!ribbon_ || !m_pOwner) return;
  // The zoom box where the document's combo box stands.
  if (CVLRibbonGroup* zoom = ribbon_->FindGroup(ribbon_ids::kZoomGroup))
    if (QWidget* old = zoom->FindControl(ribbon_ids::kZoomBox)) {
      auto* box = new framework::ui::CPZoomComboBox;
      // With the zoom id set on it, the new box is served by OnUpdateZoomBox and OnZoomBoxExecute.
      framework::ui::SetCommandId(box, ribbon_ids::kZoomBox);
      box->setObjectName(QStringLiteral("Control%1").arg(ribbon_ids::kZoomBox));
      box->setFixedWidth(85);
      box->view()->setMinimumWidth(85);
      AttachZoomBoxToFrame(*box, *m_pOwner);
      // The local copy lets the lambdas capture the frame pointer itself, so they do not depend on
      // this handler.
      CMainFrame* frame = m_pOwner;
      QObject::connect(box, &QComboBox::activated, box, [frame, box](int) {
        ControlNotifyRecord record;
        record.control = box;
        framework::SendRequest(*frame, ribbon_ids::kZoomBox, framework::ui::kControlExecute, record);
      });
      // activated alone would miss a typed value that is not in the list, so Enter sends the same
      // notification.
      QObject::connect(box->lineEdit(), &QLineEdit::returnPressed, box, [frame, box] {
        ControlNotifyRecord record;
        record.control = box;
        framework::SendRequest(*frame, ribbon_ids::kZoomBox, framework::ui::kControlExecute, record);
      });
      zoom->ReplaceControl(old, box);
    }
  // The shapes gallery first in the drawing group of the Home tab.
  if (CVLRibbonTab* home = ribbon_->FindTab(ribbon_ids::kHomeTab))
    if (CVLRibbonGroup* group = home->FindGroup(ribbon_ids::kShapesGroup)) {
      auto* g = new CVLGallery(ribbon_ids::kShapesGallery, shapes_.get(), m_pOwner);
      g->SetControlSize(QSize(140, 60));
      g->SetItemMargins(0, 1, 0, 1);
      g->SetShowLabels(false);
      g->SetShowBorders(true);
      if (auto menu = base::FindMenu(ribbon_ids::kShapesMenu); menu && !menu->items.empty()) g->SetDropDownMenu(menu->items[0]);
      CMainFrame* frame = m_pOwner;
      // A picked shape is not run as a command: its item is looked up, and its kind and extra
      // value travel to the frame in a request. An item that is not found is ignored.
      g->onChoose = [frame](std::uint32_t item) {
        const ribbon_shapes::ShapeItem* shape = ribbon_shapes::FindItem(item);
        if (!shape) return;
        ribbon_shapes::CPShapeGalleryRequest r;
        r.kind = shape->kind;
        r.extra = shape->extra;
        framework::SendRequest(*frame, ribbon_shapes::kGallery, ribbon_shapes::kShapePicked, r);
      };
      group->InsertControl(0, g);
      g->Refresh();
    }
  // The transitions gallery first in the transition group, and the speeds.
  if (CVLRibbonTab* show = ribbon_->FindTab(ribbon_ids::kSlideShowTab))
    if (CVLRibbonGroup* group = show->FindGroup(ribbon_ids::kTransitionGroup)) {
      // This small gallery on the bar and the large one made by OnCreateControl show the same item
      // set.
      auto* g = new CVLGallery(ribbon_ids::kTransitionGallery, transitions_.get(), m_pOwner);
      g->SetControlSize(QSize(350, 60));
      g->SetItemMargins(0, 1, 0, 1);
      g->SetShowLabels(false);
      g->SetShowBorders(true);
      if (auto menu = base::FindMenu(ribbon_ids::kTransitionGallery); menu && !menu->items.empty()) g->SetDropDownMenu(menu->items[0]);
      group->InsertControl(0, g);
      g->Refresh();
      if (QWidget* speed = group->FindControl(ribbon_ids::kSpeedCombo)) {
        auto* combo = qobject_cast<QComboBox*>(speed);
        // The control may be the combo itself or a widget that contains it, so the children are
        // searched when the first cast fails.
        if (!combo) combo = speed->findChild<QComboBox*>();
        if (combo) {
          combo->clear();
          for (int i = 0; i < 3; ++i) combo->insertItem(i, Str(ribbon_ids::kSpeedStrings[i]));
        }
      }
    }
  // The font combos: editable, with the faces and the usual sizes.
  for (std::uint32_t id : {42307u, 42308u})
    if (QWidget* w = ribbon_->FindControl(id)) SetupFontCombo(qobject_cast<QComboBox*>(w), id, m_pOwner);
  // The new-slide and layout buttons drop down their galleries.
  for (CVLRibbonTab* tab : ribbon_->Tabs())
    for (CVLRibbonGroup* group : tab->Groups())
      for (QWidget* c : group->Controls()) {
        const std::uint32_t id = framework::ui::CommandIdOf(c);
        auto* button = qobject_cast<QToolButton*>(c);
        // Only tool buttons with one of the two slide commands go on; everything else on the
        // ribbon is left alone.
        if (!button || (id != request_ids::kNewSlide && id != request_ids::kSlideLayout)) continue;
        RibbonControlSpec spec;
        spec.id = id == request_ids::kNewSlide ? ribbon_ids::kNewSlideGallery : ribbon_ids::kLayoutGallery;
        QMenu* menu = button->menu();
        // A button that already has a menu keeps it, and the gallery is placed above its entries.
        // A button without one gets a new menu behind its arrow, so that a click on the button
        // proper still runs its command.
        if (!menu) {
          menu = new QMenu(button);
          button->setMenu(menu);
          button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        // The static cast holds because the id is one of the two slide galleries, for which
        // OnCreateControl returns a CVLGallery, and the owner was checked at the top.
        auto* g = static_cast<CVLGallery*>(OnCreateControl(spec, menu));
        // The height is 4 * 70 + 20 = 300 pixels: four rows of the 70-pixel items set in
        // FillSlideItems, and 20 more.
        g->setFixedSize(230, 4 * 70 + 20);
        auto* action = new QWidgetAction(menu);
        action->setDefaultWidget(g);
        // With null as the position insertAction appends, which is what an empty menu needs;
        // otherwise the gallery goes before the first entry.
        menu->insertAction(menu->actions().isEmpty() ? nullptr : menu->actions().first(), action);
        // The gallery is refreshed each time the menu is about to open, and the connection ends
        // when the gallery is destroyed.
        QObject::connect(menu, &QMenu::aboutToShow, g, [g] { g->Refresh(); });
      }
  // The drawing-format tab loses one control.
  if (CVLRibbonTab* format = ribbon_->FindTab(ribbon_ids::kDrawingFormatTab))
    if (CVLRibbonGroup* group = format->FindGroup(ribbon_ids::kDrawingFormatGroup))
      if (QWidget* c = group->FindControl(ribbon_ids::kRemovedControl)) group->RemoveControl(c);
}
