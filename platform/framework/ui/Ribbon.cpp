/*
 * Turns ribbon and icon XML into plain specs and builds the ribbon's Qt widgets from them.
 * ParseRibbonXml yields tabs, groups and controls; AddTabs makes a page for each tab and a
 * CVLRibbonGroup for each group, whose constructor asks the createControl hook first and
 * CreateStandardControl second, so the hook has to be set before tabs are added. Pictures come
 * from the image manager by command id, so icon tables must be loaded before the controls are
 * made. User actions leave through the ICommandSink; states come back through UpdateControls,
 * which refreshes the selected tab alone.
 */
#include "platform/framework/ui/Ribbon.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <QXmlStreamReader>

#include "platform/framework/ui/Bars.h"

namespace framework::ui {

namespace {

// Dynamic Qt properties carry the layout facts on the widgets themselves, so Relayout can place a
// control of any class, including those a createControl hook returns.
constexpr char kTypeProperty[] = "vlRibbonType";
constexpr char kCaptionProperty[] = "vlRibbonCaption";
constexpr char kLargeProperty[] = "vlRibbonLarge";
constexpr char kBeginGroupProperty[] = "vlRibbonBeginGroup";

QString QStr(const std::u16string& s) { return QString::fromStdU16String(s); }

// Reads a decimal id. A missing or malformed value, or one that does not fit 32 bits, gives 0,
// which the callers take as "none": "4294967295" is kept, "4294967296" becomes 0.
std::uint32_t UIntAttr(const QXmlStreamAttributes& a, const char* name) {
  bool ok = false;
  const qulonglong v = a.value(QLatin1String(name)).toULongLong(&ok);
  return ok && v <= 0xFFFFFFFFull ? static_cast<std::uint32_t>(v) : 0;
}
// A value outside 0 to 10000 is dropped to 0 rather than clamped, so "10001" reads as if the
// attribute were absent and the default applies.
int IntAttr(const QXmlStreamAttributes& a, const char* name) {
  bool ok = false;
  const int v = a.value(QLatin1String(name)).toInt(&ok);
  return ok && v >= 0 && v <= 10000 ? v : 0;
}
// Only the word "true", in any letter case, counts; "1" and a missing attribute are both false.
bool BoolAttr(const QXmlStreamAttributes& a, const char* name) {
  return a.value(QLatin1String(name)).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// This constructor makes a deep copy, so the reader does not depend on the caller's buffer.
QByteArray Bytes(std::span<const std::byte> bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

/// Sends the execute notification of a control; a route that does not answer it gets the command.
void SendExecute(ICommandSink* sink, std::uint32_t id, QWidget* control) {
  // Id 0 means the control stands for no command, so there is nothing to send.
  if (!sink || id == 0) return;
  ControlNotifyRecord record;
  // The handler gets the widget itself, so that it can read the chosen entry or typed text. The
  // record and the result are locals and end with this call; a handler must not keep their
  // addresses.
  record.control = control;
  std::int32_t result = 0;
  CmdMsg msg = CmdMsg::Notify(id, kControlExecute, record, result);
  if (!sink->CommandRoute().OnCmdMsg(msg)) sink->ExecuteCommand(id);
}

/// The caption the document gives, else the command's string (its first line).
QString CaptionOrString(const RibbonControlSpec& spec) {
  // A caption from the document is used whole. Only the fallback is cut at the first line break,
  // since command strings may carry further text after it.
  if (!spec.caption.empty()) return QStr(spec.caption);
  return QStr(base::LoadStringOrEmpty(spec.id)).section(QLatin1Char('\n'), 0, 0);
}

}  // namespace

// ---- documents --------------------------------------------------------------------------------------

std::optional<std::vector<RibbonTabSpec>> ParseRibbonXml(std::span<const std::byte> bytes, std::string* error) {
  // Works by element depth: 1 is the root, 2 a tab, 3 a group, 4 a control. An element counts only
  // at its own depth and inside an accepted parent. Returns nullopt for a wrong root or broken
  // XML, even when some tabs were already read.
  QXmlStreamReader xml(Bytes(bytes));
  std::vector<RibbonTabSpec> tabs;
  bool root = false;
  int depth = 0;        // element depth
  int skipDepth = 0;    // inside an element that is left out (0: none)
  // These point into vectors that can move their elements when they grow. That holds because a tab
  // is appended only after the previous one has closed, and a group likewise within its tab, so no
  // pointer is in use across a push_back.
  RibbonTabSpec* tab = nullptr;
  RibbonGroupSpec* group = nullptr;
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      // The depth is still counted inside a skipped element, so that its own end tag can be told
      // from those of its children.
      if (skipDepth) continue;
      const QStringView name = xml.name();
      const QXmlStreamAttributes a = xml.attributes();
      if (depth == 1) {
        // Leaves the loop with root still false, which the check after the loop reports as a
        // foreign document.
        if (name != QLatin1String("XTPRibbonBar")) break;
        root = true;
      } else if (depth == 2 && name == QLatin1String("XTPRibbonTab")) {
        tabs.push_back({a.value(QLatin1String("caption")).toString().toStdU16String(), UIntAttr(a, "cmdid"), {}});
        tab = &tabs.back();
      } else if (depth == 3 && tab && name == QLatin1String("XTPRibbonGroup")) {
        RibbonGroupSpec g;
        g.id = UIntAttr(a, "cmdid");
        g.icon16 = UIntAttr(a, "icon16");
        g.optionButton = BoolAttr(a, "option_button");
        g.optionId = UIntAttr(a, "optionid");
        g.optionTooltip = UIntAttr(a, "optiontt");
        g.groupControls = BoolAttr(a, "group_controls");
        tab->groups.push_back(std::move(g));
        group = &tab->groups.back();
      } else if (depth == 4 && group && name == QLatin1String("XTPRibbonControl")) {
        RibbonControlSpec c;
        c.caption = a.value(QLatin1String("caption")).toString().toStdU16String();
        c.type = IntAttr(a, "type");
        // Type 0 stands for a missing or unusable attribute here, and such a control becomes type
        // 1.
        if (c.type == 0) c.type = 1;
        // Just two sizes exist from here on: 32 makes a large control, and anything else, such as
        // 24, is treated as 16.
        c.iconSize = IntAttr(a, "iconsize") == 32 ? 32 : 16;
        c.id = UIntAttr(a, "cmdid");
        c.icon16 = UIntAttr(a, "icon16");
        c.icon32 = UIntAttr(a, "icon32");
        c.menu = UIntAttr(a, "menu");
        c.colorPopup = BoolAttr(a, "colorpopup");
        c.beginGroup = BoolAttr(a, "group");
        c.width = IntAttr(a, "width");
        c.dropDownWidth = IntAttr(a, "ddwidth");
        c.spin = BoolAttr(a, "spin");
        group->controls.push_back(std::move(c));
      } else {
        // Suffixed elements (and anything else) are no ribbon elements: left out with their content.
        skipDepth = depth;
      }
    } else if (token == QXmlStreamReader::EndElement) {
      // The skip ends at the end tag of the element that began it. For an unknown element at depth
      // 2, skipDepth is 2; the end tags at depths 4 and 3 leave it alone, and the one at depth 2
      // clears it.
      if (skipDepth == depth) skipDepth = 0;
      if (!skipDepth) {
        if (depth == 3) group = nullptr;
        if (depth == 2) tab = nullptr, group = nullptr;
      }
      // Lowered last, because the tests above need the depth of the element that is closing.
      --depth;
    }
  }
  // The root is judged before the XML error: input that breaks off before a valid root, empty
  // input included, gives the fixed text, and later damage gives the reader's own message.
  if (xml.hasError() || !root) {
    if (error) *error = root ? xml.errorString().toStdString() : std::string("not a ribbon document");
    return std::nullopt;
  }
  return tabs;
}

// Needs no skip logic, unlike the ribbon parser: entries count at depth 2 only, so an XTPIcon
// nested deeper in some other element is ignored.
std::optional<std::vector<IconTableEntry>> ParseIconXml(std::span<const std::byte> bytes, std::string* error) {
  QXmlStreamReader xml(Bytes(bytes));
  std::vector<IconTableEntry> entries;
  bool root = false;
  int depth = 0;
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      if (depth == 1) {
        if (xml.name() != QLatin1String("XTPIcons")) break;
        root = true;
      } else if (depth == 2 && xml.name() == QLatin1String("XTPIcon")) {
        const QXmlStreamAttributes a = xml.attributes();
        entries.push_back({UIntAttr(a, "cmdid"), UIntAttr(a, "icon16"), UIntAttr(a, "icon32")});
      }
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
    }
  }
  if (xml.hasError() || !root) {
    if (error) *error = root ? xml.errorString().toStdString() : std::string("not an icon document");
    return std::nullopt;
  }
  return entries;
}

// ---- image manager ----------------------------------------------------------------------------------

void CVLImageManager::SetIcons(const std::vector<IconTableEntry>& table) {
  for (const IconTableEntry& e : table) SetIcon(e.command, e.icon16, e.icon32);
}

// Zero means "not given" and keeps the earlier id. With (16: 5, 32: 6) stored, a call with (0, 9)
// leaves (5, 9).
void CVLImageManager::SetIcon(std::uint32_t command, std::uint32_t icon16, std::uint32_t icon32) {
  auto& slot = icons_[command];
  if (icon16) slot.first = icon16;
  if (icon32) slot.second = icon32;
}

// Sizes below 32 use the small picture, so 24 does too. 0 means that the command is unknown or has
// no picture of that size.
std::uint32_t CVLImageManager::IconId(std::uint32_t command, int size) const {
  auto it = icons_.find(command);
  if (it == icons_.end()) return 0;
  return size >= 32 ? it->second.second : it->second.first;
}

QPixmap CVLImageManager::IconImage(std::uint32_t iconId, int size) const {
  if (!painter_ || iconId == 0) return {};
  return painter_(iconId, size);
}

// Falls back to the other size's picture, drawn at the wanted size. With icon16 = 5, icon32 = 0
// and size 32, picture 5 is painted at 32 and then added at 16 as well. A null icon tells
// CreateStandardControl to try the ids of the control's own spec.
QIcon CVLImageManager::Icon(std::uint32_t command, int size) const {
  const std::uint32_t wanted = IconId(command, size);
  const std::uint32_t other = IconId(command, size >= 32 ? 16 : 32);
  QPixmap image = IconImage(wanted ? wanted : other, size);
  if (image.isNull()) return {};
  QIcon icon(image);
  // The other size too, so that the icon looks right wherever it is shown.
  if (other && other != wanted) icon.addPixmap(IconImage(other, size >= 32 ? 16 : 32));
  return icon;
}

// ---- gallery ----------------------------------------------------------------------------------------

const CVLGalleryItems::Item* CVLGalleryItems::Find(std::uint32_t id) const {
  // Labels are passed over even if their id matches, so a group heading can be neither found nor
  // clicked.
  for (const Item& i : items_)
    if (!i.label && i.id == id) return &i;
  return nullptr;
}

CVLGallery::CVLGallery(std::uint32_t id, CVLGalleryItems* items, ICommandSink* sink, QWidget* parent)
    : QFrame(parent), id_(id), items_(items), sink_(sink) {
  SetCommandId(this, id);
  // 100 marks a gallery for CVLRibbonGroup::Relayout, which gives it a column of its own like a
  // large control.
  setProperty(kTypeProperty, 100);
  setObjectName(QStringLiteral("Gallery%1").arg(id));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(1, 1, 1, 1);
  row->setSpacing(0);
  strip_ = new QScrollArea(this);
  strip_->setFrameShape(QFrame::NoFrame);
  strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  strip_->setWidgetResizable(true);
  row->addWidget(strip_, 1);
  more_ = new QToolButton(this);
  more_->setArrowType(Qt::DownArrow);
  more_->setAutoRaise(true);
  more_->setFixedWidth(14);
  more_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  row->addWidget(more_);
  // The popup is fetched at the click rather than captured, because Refresh and SetDropDownMenu
  // delete it and DropDown then builds another.
  QObject::connect(more_, &QToolButton::clicked, this, [this] {
    QWidget* drop = DropDown();
    if (auto* menu = qobject_cast<QMenu*>(drop)) menu->popup(mapToGlobal(QPoint(0, height())));
  });
  // The border comes before Refresh, which subtracts the frame width when it counts the columns.
  SetShowBorders(true);
  Refresh();
}

void CVLGallery::SetControlSize(QSize size) { setFixedSize(size); }

void CVLGallery::SetItemMargins(int left, int top, int right, int bottom) {
  margins_ = QMargins(left, top, right, bottom);
  // The grid takes its margins when it is built, so a change needs a new strip.
  Refresh();
}

void CVLGallery::SetShowBorders(bool on) { setFrameShape(on ? QFrame::StyledPanel : QFrame::NoFrame); }

void CVLGallery::SetDropDownMenu(const base::MenuItem& popup) {
  dropDownMenu_ = popup;
  // Dropping the built popup makes the next DropDown call build one that ends with the new menu.
  delete popup_;
  popup_ = nullptr;
}

void CVLGallery::SetCheckedItem(std::uint32_t id) {
  // Kept as well as shown, because buttons built later take their checked state from it. An id
  // that no button has unchecks them all.
  checked_ = id;
  for (auto& [itemId, b] : buttons_) b->setChecked(itemId == id);
}

QToolButton* CVLGallery::ItemButton(std::uint32_t id) const {
  auto it = buttons_.find(id);
  return it == buttons_.end() ? nullptr : it->second;
}

// The single path for a choice, whether from the strip, the drop-down or a direct call. Returns
// false for an unknown id and changes nothing then.
bool CVLGallery::ClickItem(std::uint32_t id) {
  if (!items_ || !items_->Find(id)) return false;
  // Stored before anyone is told, so the receiver can already ask the gallery for the selection.
  selected_ = id;
  // A click on a button embedded in a menu does not close the menu by itself.
  if (popup_) popup_->hide();
  // An onChoose callback replaces the command notification; the sink hears of the choice only
  // without one.
  if (onChoose)
    onChoose(id);
  else
    SendExecute(sink_, id_, this);
  return true;
}

// Builds the grid for both the strip and the drop-down. Without labels the items run on as one
// sequence; with them each label starts a new row. The caller decides the parent and passes at
// least one column.
QWidget* CVLGallery::BuildItemsWidget(QWidget* parent, bool labels, int columns) {
  auto* w = new QWidget(parent);
  auto* grid = new QGridLayout(w);
  grid->setContentsMargins(margins_);
  grid->setSpacing(0);
  if (!items_) return w;
  const QSize size = items_->ItemSize();
  int row = 0, col = 0;
  for (const CVLGalleryItems::Item& item : items_->Items()) {
    if (item.label) {
      if (!labels) continue;
      // Finishes a row that is partly filled. With 4 columns and 5 items placed, row is 1 and col
      // is 1; the label then goes to row 2 and the next item to row 3, column 0. A label without a
      // caption only breaks the row.
      if (col != 0) ++row, col = 0;
      if (!item.caption.isEmpty()) {
        auto* caption = new QLabel(item.caption, w);
        caption->setStyleSheet(QStringLiteral("font-weight: bold; background: palette(midlight); padding: 2px;"));
        grid->addWidget(caption, row++, 0, 1, columns);
      }
      continue;
    }
    auto* b = new QToolButton(w);
    b->setAutoRaise(true);
    b->setCheckable(true);
    b->setChecked(item.id == checked_);
    b->setFixedSize(size);
    b->setIcon(item.icon);
    b->setIconSize(size - QSize(4, 4));
    b->setToolTip(item.caption.isEmpty() ? QStr(base::LoadStringOrEmpty(item.id)).section(QLatin1Char('\n'), 0, 0) : item.caption);
    SetCommandId(b, 0);
    // The item id has its own property and the command id is set to 0, so an item is not taken for
    // a command of the same number. Refresh reads this property back to fill buttons_.
    b->setProperty("vlGalleryItem", QVariant::fromValue(static_cast<quint32>(item.id)));
    // Copied for the lambda, since item refers into the item list, which may change while the
    // button lives.
    const std::uint32_t id = item.id;
    QObject::connect(b, &QToolButton::clicked, this, [this, id] { ClickItem(id); });
    grid->addWidget(b, row, col);
    if (++col == columns) ++row, col = 0;
  }
  // The empty row and column after the last ones take the spare space, which keeps the items
  // packed at the top left.
  grid->setRowStretch(row + 1, 1);
  grid->setColumnStretch(columns, 1);
  return w;
}

// Rebuilds the strip for the items, margins and width of this moment, and discards the drop-down
// so that it is rebuilt on demand.
void CVLGallery::Refresh() {
  // The map goes first: setWidget below deletes the old strip content, and with it the buttons it
  // points to.
  buttons_.clear();
  const QSize item = items_ ? items_->ItemSize() : QSize(32, 32);
  // The strip's own width: the frame, the drop-down button and the scroll bar take theirs.
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, strip_->verticalScrollBar());
  // The plain 2 is the row layout's one-pixel margin on either side. With width 300, frame 1,
  // button 14, scroll bar 16 and no margins, 266 remains, which holds 8 columns of 32.
  const int available = std::max(1, width() - 2 * frameWidth() - 2 - (more_ ? more_->width() : 14) - scrollBar -
                                        margins_.left() - margins_.right());
  // Both limits matter: one keeps a zero item width from dividing by zero, the other keeps one
  // column in a strip narrower than an item.
  const int columns = std::max(1, available / std::max(1, item.width()));
  QWidget* w = BuildItemsWidget(strip_, false, columns);
  // buttons_ is filled from the strip alone, so ItemButton does not return buttons of the
  // drop-down.
  for (QToolButton* b : w->findChildren<QToolButton*>()) buttons_[b->property("vlGalleryItem").value<quint32>()] = b;
  strip_->setWidget(w);
  delete popup_;
  popup_ = nullptr;
}

// Built at the first use and kept until Refresh or SetDropDownMenu discards it. The gallery owns
// the menu.
QWidget* CVLGallery::DropDown() {
  if (popup_) return popup_;
  popup_ = new QMenu(this);
  auto* action = new QWidgetAction(popup_);
  const QSize item = items_ ? items_->ItemSize() : QSize(32, 32);
  // A narrow gallery still drops a list at least 200 pixels wide: width 120 with items of 32 gives
  // 200 / 32 = 6 columns.
  const int columns = std::max(1, std::max(width(), 200) / std::max(1, item.width()));
  // The drop-down shows every item in its labelled group, whether the strip shows labels or not.
  QWidget* all = BuildItemsWidget(popup_, true, columns);
  all->setObjectName(QStringLiteral("GalleryDropDown"));
  action->setDefaultWidget(all);
  popup_->addAction(action);
  if (dropDownMenu_) {
    popup_->addSeparator();
    QMenu* built = BuildMenu(*dropDownMenu_, popup_, sink_);
    // QMenu::addAction(QAction*) takes no ownership, so the popup only shows these actions; built
    // must not be deleted while the popup is in use.
    for (QAction* a : built->actions()) popup_->addAction(a);
  }
  return popup_;
}

// ---- group ------------------------------------------------------------------------------------------

CVLRibbonGroup::CVLRibbonGroup(const RibbonGroupSpec& spec, const QString& caption, CVLRibbonBar* bar, QWidget* parent)
    : QFrame(parent), id_(spec.id), groupControls_(spec.groupControls), bar_(bar) {
  SetCommandId(this, 0);
  setObjectName(QStringLiteral("Group%1").arg(spec.id));
  setFrameShape(QFrame::NoFrame);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(3, 2, 3, 0);
  column->setSpacing(0);
  body_ = new QWidget(this);
  column->addWidget(body_, 1);
  auto* foot = new QHBoxLayout;
  foot->setContentsMargins(0, 0, 0, 0);
  caption_ = new QLabel(caption, this);
  caption_->setAlignment(Qt::AlignCenter);
  QPalette pal = caption_->palette();
  pal.setColor(QPalette::WindowText, pal.color(QPalette::Disabled, QPalette::WindowText));
  caption_->setPalette(pal);
  foot->addWidget(caption_, 1);
  // The button needs both the flag and a command id; the flag alone shows nothing.
  if (spec.optionButton && spec.optionId) {
    option_ = new QToolButton(this);
    option_->setObjectName(QStringLiteral("Option%1").arg(spec.optionId));
    option_->setAutoRaise(true);
    option_->setFixedSize(14, 14);
    option_->setText(QStringLiteral("\u2198"));
    option_->setToolTip(QStr(base::LoadStringOrEmpty(spec.optionTooltip ? spec.optionTooltip : spec.optionId)).section(QLatin1Char('\n'), 0, 0));
    SetCommandId(option_, spec.optionId);
    // The raw pointer is captured by the click handler, so the sink has to outlive the group.
    ICommandSink* sink = bar ? bar->Sink() : nullptr;
    const std::uint32_t optionId = spec.optionId;
    QObject::connect(option_, &QToolButton::clicked, option_, [sink, optionId] {
      if (sink) sink->ExecuteCommand(optionId);
    });
    foot->addWidget(option_, 0, Qt::AlignBottom);
  }
  column->addLayout(foot);
  for (const RibbonControlSpec& c : spec.controls) {
    // The hook comes first and may return null to leave the control to the standard code. Without
    // a bar neither is available and the group stays empty.
    QWidget* made = bar && bar->createControl ? bar->createControl(c, this) : nullptr;
    if (!made && bar) made = bar->CreateStandardControl(c, body_);
    // A control nobody could make is left out, and the others keep their order.
    if (!made) continue;
    // In blocks, small buttons show their icons only (the caption is the tooltip).
    if (auto* b = qobject_cast<QToolButton*>(made); b && groupControls_ && !b->icon().isNull() && c.iconSize != 32)
      b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    InsertControl(-1, made, c.beginGroup, c.iconSize == 32);
  }
}

QString CVLRibbonGroup::Caption() const { return caption_->text(); }

QWidget* CVLRibbonGroup::FindControl(std::uint32_t id) const {
  for (QWidget* w : controls_)
    if (CommandIdOf(w) == id) return w;
  return nullptr;
}

int CVLRibbonGroup::IndexOf(const QWidget* control) const {
  for (std::size_t i = 0; i < controls_.size(); ++i)
    if (controls_[i] == control) return static_cast<int>(i);
  return -1;
}

// The group takes over the control as a child of body_. An index below 0 or past the end appends,
// and the whole body is laid out again.
void CVLRibbonGroup::InsertControl(int index, QWidget* control, bool beginGroup, bool large) {
  if (!control) return;
  control->setParent(body_);
  // A size the control already carries wins over the argument. CreateStandardControl always sets
  // one, so large matters for widgets made elsewhere.
  if (!control->property(kLargeProperty).isValid()) control->setProperty(kLargeProperty, large);
  control->setProperty(kBeginGroupProperty, beginGroup);
  if (index < 0 || index > static_cast<int>(controls_.size())) index = static_cast<int>(controls_.size());
  controls_.insert(controls_.begin() + index, control);
  Relayout();
}

// Deletes the widget too, so the caller's pointer is dead afterwards. A control that is not in
// this group is left untouched.
void CVLRibbonGroup::RemoveControl(QWidget* control) {
  const int i = IndexOf(control);
  if (i < 0) return;
  // Out of the list before it is deleted, so that Relayout does not touch a dead widget.
  controls_.erase(controls_.begin() + i);
  delete control;
  Relayout();
}

// The replacement inherits the place and the begin-group mark, and the size unless it has its own.
// The old control is deleted, so its properties are read before that.
void CVLRibbonGroup::ReplaceControl(QWidget* control, QWidget* replacement) {
  const int i = IndexOf(control);
  if (i < 0 || !replacement) return;
  replacement->setParent(body_);
  replacement->setProperty(kBeginGroupProperty, control->property(kBeginGroupProperty));
  if (!replacement->property(kLargeProperty).isValid()) replacement->setProperty(kLargeProperty, control->property(kLargeProperty));
  controls_[i] = replacement;
  delete control;
  Relayout();
}

void CVLRibbonGroup::Relayout() {
  // A widget accepts one layout, so the old one must go before a new one is installed. Deleting a
  // layout leaves the controls alive as children of body_.
  delete body_->layout();
  if (groupControls_) {
    // Blocks of small controls, on two rows: the first row takes blocks until half of the width.
    std::vector<std::vector<QWidget*>> blocks;
    for (QWidget* w : controls_) {
      // The first control opens a block even without the begin-group mark; otherwise back() would
      // be called on an empty vector.
      if (blocks.empty() || w->property(kBeginGroupProperty).toBool()) blocks.emplace_back();
      blocks.back().push_back(w);
    }
    std::vector<int> widths;
    int total = 0;
    for (auto& b : blocks) {
      int wsum = 0;
      for (QWidget* w : b) wsum += w->sizeHint().width();
      widths.push_back(wsum);
      total += wsum;
    }
    auto* rows = new QVBoxLayout(body_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    QHBoxLayout* row[2] = {new QHBoxLayout, new QHBoxLayout};
    int first = 0;
    std::size_t i = 0;
    for (; i < blocks.size(); ++i) {
      // A block still joins the first row if its middle lies within the first half. Widths 40, 40,
      // 60 have half 70: the second passes with 40 + 20 = 60, the third fails with 80 + 30 = 110,
      // so the rows are 80 and 60 wide. The i > 0 test keeps an overly wide first block in the
      // first row.
      if (i > 0 && first + widths[i] / 2 > total / 2) break;
      first += widths[i];
    }
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      QHBoxLayout* r = row[b < i ? 0 : 1];
      // The gap stands between blocks only, so no row starts with it.
      if (r->count()) r->addSpacing(6);
      for (QWidget* w : blocks[b]) r->addWidget(w);
    }
    for (QHBoxLayout* r : row) {
      r->setSpacing(0);
      r->addStretch(1);
      rows->addLayout(r);
    }
    rows->addStretch(1);
    return;
  }
  // Columns: a large control (or a gallery) fills one; small ones stand three to a column.
  auto* columns = new QHBoxLayout(body_);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->setSpacing(2);
  QVBoxLayout* column = nullptr;
  int inColumn = 0;
  for (QWidget* w : controls_) {
    const bool large = w->property(kLargeProperty).toBool() || w->property(kTypeProperty).toInt() == 100;
    if (large) {
      columns->addWidget(w, 0, Qt::AlignTop);
      // Ends the running column, so small controls after a large one start a new column to its
      // right.
      column = nullptr;
      continue;
    }
    // A begin-group mark also starts a column before the old one is full: five small controls with
    // the mark on the third stand as 2 and 3.
    if (!column || inColumn == 3 || w->property(kBeginGroupProperty).toBool()) {
      if (column) column->addStretch(1);
      column = new QVBoxLayout;
      column->setSpacing(0);
      columns->addLayout(column);
      inColumn = 0;
    }
    column->addWidget(w, 0, Qt::AlignLeft);
    ++inColumn;
  }
  if (column) column->addStretch(1);
}

// ---- tab --------------------------------------------------------------------------------------------

CVLRibbonTab::CVLRibbonTab(std::uint32_t id, const QString& caption, bool contextual, QWidget* parent)
    : QWidget(parent), id_(id), caption_(caption), contextual_(contextual) {
  setObjectName(QStringLiteral("Tab%1").arg(id));
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(2, 2, 2, 2);
  row_->setSpacing(0);
  // This stretch stays the last entry of the row and pushes the groups to the left; AddGroup
  // relies on it.
  row_->addStretch(1);
}

CVLRibbonGroup* CVLRibbonTab::FindGroup(std::uint32_t id) const {
  for (CVLRibbonGroup* g : groups_)
    if (g->Id() == id) return g;
  return nullptr;
}

// Takes ownership of the group, which must not be null.
CVLRibbonGroup* CVLRibbonTab::AddGroup(CVLRibbonGroup* group) {
  group->setParent(this);
  if (!groups_.empty()) {
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    // Index count() - 1 is just before the closing stretch. For the second group the row holds
    // group and stretch, so the line goes to 1 and the group to 2.
    row_->insertWidget(row_->count() - 1, line);
  }
  row_->insertWidget(row_->count() - 1, group);
  groups_.push_back(group);
  return group;
}

// ---- bar --------------------------------------------------------------------------------------------

CVLRibbonBar::CVLRibbonBar(ICommandSink* sink, CVLImageManager* images, QWidget* parent)
    : QWidget(parent), sink_(sink), images_(images) {
  setObjectName(QStringLiteral("RibbonBar"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(2, 0, 0, 0);
  system_ = new QToolButton(this);
  system_->setObjectName(QStringLiteral("SystemButton"));
  system_->setPopupMode(QToolButton::InstantPopup);
  system_->setAutoRaise(true);
  system_->setIconSize(QSize(24, 24));
  system_->setText(QStringLiteral("File"));
  system_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  top->addWidget(system_);
  tabBar_ = new QTabBar(this);
  tabBar_->setObjectName(QStringLiteral("RibbonTabs"));
  tabBar_->setDrawBase(false);
  tabBar_->setExpanding(false);
  SetCommandId(tabBar_, 0);
  top->addWidget(tabBar_, 1);
  column->addLayout(top);
  pages_ = new QStackedWidget(this);
  pages_->setFixedHeight(100);
  // A narrow window cuts the groups off on the right rather than growing to hold them all.
  pages_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  tabBar_->setUsesScrollButtons(true);
  column->addWidget(pages_);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  column->addWidget(line);
  QObject::connect(tabBar_, &QTabBar::currentChanged, this, [this](int index) {
    // Tab bar and tabs_ share their indexes, so tabs may only be added at the end of both and
    // never reordered in one alone. The range check covers -1, which the bar reports when no tab
    // is current.
    if (index >= 0 && index < static_cast<int>(tabs_.size())) pages_->setCurrentWidget(tabs_[index]);
    // UpdateControls refreshes just the selected page, so a page that comes to the front may have
    // stale states and is updated at once. Before the bar is visible this is skipped.
    if (sink_ && isVisible()) UpdateControls(sink_->CommandRoute());
  });
}

CVLRibbonBar::~CVLRibbonBar() = default;

// Makes the widget for a spec and marks it with the command id and the layout properties. Types
// without a case of their own become tool buttons, so the result is never null.
QWidget* CVLRibbonBar::CreateStandardControl(const RibbonControlSpec& spec, QWidget* parent) {
  const QString caption = CaptionOrString(spec);
  const std::uint32_t id = spec.id;
  ICommandSink* sink = sink_;
  QWidget* made = nullptr;
  switch (static_cast<RibbonControlType>(spec.type)) {
    case RibbonControlType::ComboBox: {
      auto* combo = new QComboBox(parent);
      combo->setMinimumWidth(spec.width > 0 ? spec.width : (id == 42307 ? 140 : 50));
      if (spec.dropDownWidth > 0) combo->view()->setMinimumWidth(spec.dropDownWidth);
      // The activated signal comes from a choice by the user, not from setCurrentIndex, so filling
      // the box from code sends no command.
      QObject::connect(combo, &QComboBox::activated, combo, [sink, id, combo](int) { SendExecute(sink, id, combo); });
      made = combo;
      if (!spec.caption.empty()) {
        // The caption stands before the box; the pair is the control.
        auto* pair = new QWidget(parent);
        auto* row = new QHBoxLayout(pair);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new QLabel(caption, pair));
        combo->setParent(pair);
        // The spec's width covers caption and box together: width 200 with a caption of 60 leaves
        // 200 - 60 - 10 = 130 for the box. Long captions still leave it 50.
        combo->setMinimumWidth(std::max(50, (spec.width > 0 ? spec.width : 150) - pair->fontMetrics().horizontalAdvance(caption) - 10));
        row->addWidget(combo);
        made = pair;
      }
      break;
    }
    case RibbonControlType::Edit: {
      QWidget* edit = nullptr;
      if (spec.spin) {
        auto* box = new QSpinBox(parent);
        // Without a range of its own a QSpinBox stops at 99.
        box->setRange(0, 86399);
        // Sent when Return is pressed or the focus leaves, not at each keystroke.
        QObject::connect(box, &QSpinBox::editingFinished, box, [sink, id, box] { SendExecute(sink, id, box); });
        edit = box;
      } else {
        auto* line = new QLineEdit(parent);
        QObject::connect(line, &QLineEdit::editingFinished, line, [sink, id, line] { SendExecute(sink, id, line); });
        edit = line;
      }
      if (spec.width > 0) edit->setFixedWidth(spec.width);
      made = edit;
      break;
    }
    case RibbonControlType::CheckBox: {
      auto* box = new QCheckBox(caption, parent);
      // Uses clicked rather than toggled, so setting the check mark from code does not run the
      // command again.
      QObject::connect(box, &QCheckBox::clicked, box, [sink, id] {
        if (sink) sink->ExecuteCommand(id);
      });
      made = box;
      break;
    }
    default: {
      auto* button = new QToolButton(parent);
      button->setAutoRaise(true);
      button->setText(caption);
      button->setToolTip(caption);
      const bool large = spec.iconSize == 32;
      const int size = large ? 32 : 16;
      // The order of sources is the command's entry in the image manager, then the icon ids of the
      // spec, then the command id itself as a picture id. A large button without icon32 uses
      // icon16, painted at 32.
      QIcon icon = images_ ? images_->Icon(id, size) : QIcon();
      if (icon.isNull() && images_) {
        const std::uint32_t iconId = large ? (spec.icon32 ? spec.icon32 : spec.icon16) : spec.icon16;
        // As a rule a command's own id names its picture.
        const QPixmap image = images_->IconImage(iconId ? iconId : id, size);
        if (!image.isNull()) icon = QIcon(image);
      }
      button->setIcon(icon);
      button->setIconSize(QSize(size, size));
      if (large) {
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setMinimumHeight(70);
        // Long captions wrap onto two lines under the icon.
        if (button->fontMetrics().horizontalAdvance(caption) > 70 && caption.contains(QLatin1Char(' '))) {
          QString wrapped = caption;
          const int mid = caption.size() / 2;
          int best = -1;
          for (int i = 0; i < caption.size(); ++i)
            if (caption[i] == QLatin1Char(' ') && (best < 0 || std::abs(i - mid) < std::abs(best - mid))) best = i;
          wrapped[best] = QLatin1Char('\n');
          button->setText(wrapped);
        }
      } else {
        // Tests the document's caption, not the fallback string: a small button with a picture but
        // no caption of its own shows the picture alone and has its command string as tooltip.
        // Without a picture the text is always shown.
        button->setToolButtonStyle(spec.caption.empty() || icon.isNull() ? (icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly)
                                                                          : Qt::ToolButtonTextBesideIcon);
      }
      QMenu* menu = nullptr;
      if (spec.type == static_cast<int>(RibbonControlType::Popup) || spec.type == static_cast<int>(RibbonControlType::SplitButton)) {
        // QToolButton::setMenu takes no ownership, so the menu is made a child of the button.
        menu = new QMenu(button);
        if (spec.colorPopup) {
          auto* action = new QWidgetAction(menu);
          action->setDefaultWidget(new CVLColorPopup(id, sink, menu));
          menu->addAction(action);
        }
        if (spec.menu)
          if (auto resource = base::FindMenu(spec.menu); resource && !resource->items.empty()) {
            QMenu* built = BuildMenu(resource->items[0], menu, sink);
            // The separator is needed only when a colour popup stands above and entries follow.
            if (!menu->isEmpty() && !built->isEmpty()) menu->addSeparator();
            for (QAction* a : built->actions()) menu->addAction(a);
          }
        button->setMenu(menu);
        button->setPopupMode(spec.type == static_cast<int>(RibbonControlType::Popup) ? QToolButton::InstantPopup
                                                                                    : QToolButton::MenuButtonPopup);
        if (sink)
          QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, sink] { UpdateActions(menu->actions(), sink->CommandRoute()); });
      }
      // A click on a plain popup button opens its menu. A split button keeps the command on its
      // main part and opens the menu from the arrow.
      if (spec.type != static_cast<int>(RibbonControlType::Popup))
        QObject::connect(button, &QToolButton::clicked, button, [sink, id] {
          if (sink) sink->ExecuteCommand(id);
        });
      made = button;
      break;
    }
  }
  // For a combo box with a caption these go on the pair, so FindControl returns the pair, while
  // the execute notification carries the box inside it.
  SetCommandId(made, id);
  made->setProperty(kTypeProperty, spec.type);
  // Holds the document's caption only; it is empty when the visible text came from the command
  // string.
  made->setProperty(kCaptionProperty, QStr(spec.caption));
  made->setProperty(kLargeProperty, spec.iconSize == 32);
  made->setObjectName(QStringLiteral("Control%1").arg(id));
  return made;
}

void CVLRibbonBar::SetSystemButton(const QIcon& icon, const base::MenuItem& popup) {
  system_->setIcon(icon);
  // The button does not own its menu, so the old one is deleted here; on the first call this is a
  // null pointer, which delete accepts.
  delete system_->menu();
  QMenu* menu = BuildMenu(popup, system_, sink_);
  menu->setObjectName(QStringLiteral("SystemPopup"));
  system_->setMenu(menu);
}

void CVLRibbonBar::AddTabs(const std::vector<RibbonTabSpec>& tabs) {
  for (const RibbonTabSpec& spec : tabs) {
    CVLRibbonTab* tab = AddTab(spec.id, QStr(spec.caption));
    for (const RibbonGroupSpec& g : spec.groups)
      AddGroup(tab, g, QStr(base::LoadStringOrEmpty(g.id)).section(QLatin1Char('\n'), 0, 0));
  }
}

// The document is parsed completely before anything is added, so a rejected one leaves the ribbon
// as it was. Accepted tabs are appended to those already there.
bool CVLRibbonBar::LoadTabs(std::span<const std::byte> xml) {
  auto tabs = ParseRibbonXml(xml);
  if (!tabs) return false;
  AddTabs(*tabs);
  return true;
}

CVLRibbonTab* CVLRibbonBar::AddTab(std::uint32_t id, const QString& caption, bool contextual) {
  auto* tab = new CVLRibbonTab(id, caption, contextual, pages_);
  // Must come before the tab bar gets its tab: the first tab added becomes current and emits
  // currentChanged, whose handler looks the page up in tabs_ and shows it from pages_.
  tabs_.push_back(tab);
  pages_->addWidget(tab);
  const int index = tabBar_->addTab(caption);
  if (contextual) {
    tabBar_->setTabTextColor(index, QColor(0xB0, 0x5A, 0x00));
    // A contextual tab starts hidden and appears through SetTabVisible.
    tabBar_->setTabVisible(index, false);
  }
  return tab;
}

CVLRibbonGroup* CVLRibbonBar::AddGroup(CVLRibbonTab* tab, const RibbonGroupSpec& spec, const QString& caption) {
  if (!tab) return nullptr;
  return tab->AddGroup(new CVLRibbonGroup(spec, caption, this, tab));
}

CVLRibbonTab* CVLRibbonBar::FindTab(std::uint32_t id) const {
  for (CVLRibbonTab* t : tabs_)
    if (t->Id() == id) return t;
  return nullptr;
}

// With a tab the search stays inside it; without one the first match in tab order wins.
CVLRibbonGroup* CVLRibbonBar::FindGroup(std::uint32_t id, CVLRibbonTab* tab) const {
  if (tab) return tab->FindGroup(id);
  for (CVLRibbonTab* t : tabs_)
    if (CVLRibbonGroup* g = t->FindGroup(id)) return g;
  return nullptr;
}

// Looks through hidden and unselected tabs as well. For a command placed more than once it returns
// the first control in tab and group order.
QWidget* CVLRibbonBar::FindControl(std::uint32_t id) const {
  for (CVLRibbonTab* t : tabs_)
    for (CVLRibbonGroup* g : t->Groups())
      if (QWidget* w = g->FindControl(id)) return w;
  return nullptr;
}

QStringList CVLRibbonBar::VisibleTabCaptions() const {
  QStringList out;
  for (int i = 0; i < tabBar_->count(); ++i)
    if (tabBar_->isTabVisible(i)) out << tabBar_->tabText(i);
  return out;
}

// Does nothing for an unknown tab or when the state already matches, so it can be called on every
// update without flicker or extra signals.
void CVLRibbonBar::SetTabVisible(CVLRibbonTab* tab, bool visible) {
  for (std::size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i] == tab && tabBar_->isTabVisible(static_cast<int>(i)) != visible) {
      // Read before the tab is hidden, because hiding the current tab can already move the current
      // index.
      const bool wasCurrent = tabBar_->currentIndex() == static_cast<int>(i);
      tabBar_->setTabVisible(static_cast<int>(i), visible);
      if (!visible && wasCurrent)
        for (int j = 0; j < tabBar_->count(); ++j)
          if (tabBar_->isTabVisible(j)) {
            tabBar_->setCurrentIndex(j);
            break;
          }
    }
}

bool CVLRibbonBar::IsTabVisible(const CVLRibbonTab* tab) const {
  for (std::size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i] == tab) return tabBar_->isTabVisible(static_cast<int>(i));
  return false;
}

void CVLRibbonBar::SelectTab(CVLRibbonTab* tab) {
  for (std::size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i] == tab) tabBar_->setCurrentIndex(static_cast<int>(i));
}

CVLRibbonTab* CVLRibbonBar::SelectedTab() const {
  const int i = tabBar_->currentIndex();
  return i >= 0 && i < static_cast<int>(tabs_.size()) ? tabs_[i] : nullptr;
}

void CVLRibbonBar::UpdateControls(CCmdTarget& route) {
  // The tab bar's own update goes first, since its handlers may show, hide or switch tabs.
  // SelectedTab is read afterwards, so the page that is then in front gets updated.
  CCmdUI tabs(kTabControlId, this);
  tabs.DoUpdate(route, false);
  if (CVLRibbonTab* tab = SelectedTab()) UpdateBar(tab, route);
}

// Null and widgets without the property both give 0, a type the parser never hands out.
int RibbonControlTypeOf(const QWidget* control) { return control ? control->property(kTypeProperty).toInt() : 0; }
QString RibbonCaptionOf(const QWidget* control) { return control ? control->property(kCaptionProperty).toString() : QString(); }
bool RibbonControlIsLarge(const QWidget* control) { return control && control->property(kLargeProperty).toBool(); }

}  // namespace framework::ui
