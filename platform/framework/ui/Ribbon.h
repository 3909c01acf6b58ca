#pragma once
// The ribbon: a tab widget of groups of command-bar controls built from the ribbon documents (XML
// resources), with large and small icons, group option buttons, blocks of controls, the application
// button, contextual tabs and galleries; and the image manager that gives the bars their icons from the
// icon tables. Controls carry their command ids: buttons send commands, combo boxes, edits and
// galleries send the execute notification 100 with themselves as the record.
#include <QFrame>
#include <QIcon>
#include <QPointer>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Resources.h"
#include "platform/framework/CmdTarget.h"
#include "platform/framework/Requests.h"
#include "platform/framework/ui/CommandUi.h"

class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QMenu;
class QScrollArea;

namespace framework::ui {

/// The control types of the ribbon documents.
enum class RibbonControlType : int { Button = 1, Popup = 2, SplitButton = 4, ComboBox = 5, Edit = 6, CheckBox = 9 };

struct RibbonControlSpec {
  std::u16string caption;
  int type = 1;
  int iconSize = 16;
  std::uint32_t id = 0;
  std::uint32_t icon16 = 0, icon32 = 0;
  std::uint32_t menu = 0;
  bool colorPopup = false;
  /// Starts a new block of controls inside the group.
  bool beginGroup = false;
  int width = 0, dropDownWidth = 0;
  bool spin = false;
};

struct RibbonGroupSpec {
  std::uint32_t id = 0;
  std::uint32_t icon16 = 0;
  bool optionButton = false;
  std::uint32_t optionId = 0, optionTooltip = 0;
  /// Controls laid out in blocks (rows of small controls) rather than in columns.
  bool groupControls = false;
  std::vector<RibbonControlSpec> controls;
};

struct RibbonTabSpec {
  std::u16string caption;
  std::uint32_t id = 0;
  std::vector<RibbonGroupSpec> groups;
};

/// Reads a ribbon document (UTF-16 or UTF-8 XML with its declaration). Only `XTPRibbonTab`,
/// `XTPRibbonGroup` and `XTPRibbonControl` elements are built; elements with other tags, suffixed ones
/// included, are left out with all they hold. Nothing when the document is no ribbon document.
std::optional<std::vector<RibbonTabSpec>> ParseRibbonXml(std::span<const std::byte> bytes, std::string* error = nullptr);

struct IconTableEntry {
  std::uint32_t command = 0;
  std::uint32_t icon16 = 0, icon32 = 0;
};
/// Reads an icon document (`XTPIcons` of `XTPIcon`); nothing when it is none.
std::optional<std::vector<IconTableEntry>> ParseIconXml(std::span<const std::byte> bytes, std::string* error = nullptr);

/// The image manager: which icon image each command shows at 16 and 32 pixels (from the icon tables
/// and the ribbon documents), and the painter of the icon images by icon id.
class CVLImageManager {
public:
  using Painter = std::function<QPixmap(std::uint32_t iconId, int size)>;
  void SetPainter(Painter painter) { painter_ = std::move(painter); }
  /// Adds the table's entries (an entry with icon id 0 for a size leaves that size alone).
  void SetIcons(const std::vector<IconTableEntry>& table);
  void SetIcon(std::uint32_t command, std::uint32_t icon16, std::uint32_t icon32);
  /// The icon id of a command at 16 or 32 pixels; 0 when none is known.
  std::uint32_t IconId(std::uint32_t command, int size) const;
  /// The command's icon at `size` (32 falls back to the 16-pixel image scaled up, and the other way).
  QIcon Icon(std::uint32_t command, int size) const;
  /// The image of an icon id, painted at `size`.
  QPixmap IconImage(std::uint32_t iconId, int size) const;

private:
  std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> icons_;
  Painter painter_;
};

/// The execute notification (code 100) of a control: sent through the route with the control id; the
/// record names the control.
struct ControlNotifyRecord {
  NotifyHeader header;
  QWidget* control = nullptr;
};
inline constexpr std::uint32_t kControlExecute = 100;

/// The items of a gallery: labels (captions that start a group) and items with id, caption and icon.
class CVLGalleryItems {
public:
  struct Item {
    std::uint32_t id = 0;
    QString caption;
    QIcon icon;
    bool label = false;
  };
  explicit CVLGalleryItems(std::uint32_t id = 0) : id_(id) {}
  std::uint32_t Id() const { return id_; }
  void SetItemSize(QSize size) { itemSize_ = size; }
  QSize ItemSize() const { return itemSize_; }
  void AddLabel(const QString& caption) { items_.push_back({0, caption, {}, true}); }
  void AddItem(std::uint32_t id, const QIcon& icon, const QString& caption = {}) { items_.push_back({id, caption, icon, false}); }
  const std::vector<Item>& Items() const { return items_; }
  /// The item (not label) with `id`, or null.
  const Item* Find(std::uint32_t id) const;
  void Clear() { items_.clear(); }

private:
  std::uint32_t id_;
  QSize itemSize_{32, 32};
  std::vector<Item> items_;
};

/// A gallery: its items shown inline as a strip (width x height) with a drop-down that shows them all in
/// their labelled groups, followed by the drop-down's own menu. A click selects an item and sends the
/// execute notification; while the pointer rests on an item, the gallery's preview callback is called.
class CVLGallery : public QFrame {
public:
  CVLGallery(std::uint32_t id, CVLGalleryItems* items, ICommandSink* sink, QWidget* parent = nullptr);
  std::uint32_t Id() const { return id_; }
  CVLGalleryItems* Items() const { return items_; }
  void SetControlSize(QSize size);
  void SetItemMargins(int left, int top, int right, int bottom);
  void SetShowLabels(bool on) { showLabels_ = on; }
  bool ShowLabels() const { return showLabels_; }
  void SetShowBorders(bool on);
  void SetResizable(bool on) { resizable_ = on; }
  bool Resizable() const { return resizable_; }
  /// The drop-down's menu after the items (none by default).
  void SetDropDownMenu(const base::MenuItem& popup);
  /// The item chosen last (0 when none).
  std::uint32_t SelectedItem() const { return selected_; }
  void SetSelectedItem(std::uint32_t id) { selected_ = id; }
  /// The item shown checked (0 none).
  void SetCheckedItem(std::uint32_t id);
  std::uint32_t CheckedItem() const { return checked_; }
  /// Chooses an item as a click does: selects it and sends the execute notification (or calls
  /// `onChoose` when set). False for an id the gallery does not hold.
  bool ClickItem(std::uint32_t id);
  std::function<void(std::uint32_t item)> onChoose;
  /// Rebuilds the inline strip from the items.
  void Refresh();
  /// The drop-down with every item (built when first opened; for tests).
  QWidget* DropDown();
  QToolButton* ItemButton(std::uint32_t id) const;

private:
  QWidget* BuildItemsWidget(QWidget* parent, bool labels, int columns);
  std::uint32_t id_;
  CVLGalleryItems* items_;
  ICommandSink* sink_;
  QScrollArea* strip_ = nullptr;
  QToolButton* more_ = nullptr;
  QMenu* popup_ = nullptr;
  std::optional<base::MenuItem> dropDownMenu_;
  QMargins margins_{0, 1, 0, 1};
  bool showLabels_ = false;
  bool resizable_ = false;
  std::uint32_t selected_ = 0, checked_ = 0;
  std::map<std::uint32_t, QToolButton*> buttons_;
};

class CVLRibbonBar;

/// A group of a tab: its controls, its caption under them and its option button.
class CVLRibbonGroup : public QFrame {
public:
  CVLRibbonGroup(const RibbonGroupSpec& spec, const QString& caption, CVLRibbonBar* bar, QWidget* parent);
  std::uint32_t Id() const { return id_; }
  QString Caption() const;
  bool GroupControls() const { return groupControls_; }
  /// The option button (null when the group has none).
  QToolButton* OptionButton() const { return option_; }
  const std::vector<QWidget*>& Controls() const { return controls_; }
  QWidget* FindControl(std::uint32_t id) const;
  int IndexOf(const QWidget* control) const;
  /// Inserts a control at `index` (clamped; -1 appends). The group takes the widget.
  void InsertControl(int index, QWidget* control, bool beginGroup = false, bool large = false);
  /// Takes the control out and deletes it.
  void RemoveControl(QWidget* control);
  /// Puts `replacement` where `control` stands and deletes `control`.
  void ReplaceControl(QWidget* control, QWidget* replacement);

private:
  void Relayout();
  std::uint32_t id_;
  bool groupControls_;
  CVLRibbonBar* bar_;
  QWidget* body_ = nullptr;
  QToolButton* option_ = nullptr;
  QLabel* caption_ = nullptr;
  std::vector<QWidget*> controls_;
};

/// A tab of the ribbon: a row of groups.
class CVLRibbonTab : public QWidget {
public:
  CVLRibbonTab(std::uint32_t id, const QString& caption, bool contextual, QWidget* parent);
  std::uint32_t Id() const { return id_; }
  QString Caption() const { return caption_; }
  bool Contextual() const { return contextual_; }
  const std::vector<CVLRibbonGroup*>& Groups() const { return groups_; }
  CVLRibbonGroup* FindGroup(std::uint32_t id) const;
  CVLRibbonGroup* AddGroup(CVLRibbonGroup* group);

private:
  std::uint32_t id_;
  QString caption_;
  bool contextual_;
  std::vector<CVLRibbonGroup*> groups_;
  QHBoxLayout* row_ = nullptr;
};

/// The ribbon bar: the application button, the tab row and the page of the selected tab.
class CVLRibbonBar : public QWidget {
public:
  static constexpr std::uint32_t kTabControlId = 9604;
  CVLRibbonBar(ICommandSink* sink, CVLImageManager* images, QWidget* parent = nullptr);
  ~CVLRibbonBar() override;
  ICommandSink* Sink() const { return sink_; }
  CVLImageManager* Images() const { return images_; }

  /// Makes a control of the documents. Asked first for every control; a null answer makes the standard one.
  std::function<QWidget*(const RibbonControlSpec&, CVLRibbonGroup*)> createControl;
  /// The standard control of a specification.
  QWidget* CreateStandardControl(const RibbonControlSpec& spec, QWidget* parent);

  /// The application button: its icon and its pop-up (a menu resource's popup).
  void SetSystemButton(const QIcon& icon, const base::MenuItem& popup);
  QToolButton* SystemButton() const { return system_; }

  /// Adds the tabs of a ribbon document.
  void AddTabs(const std::vector<RibbonTabSpec>& tabs);
  /// Reads a ribbon document and adds its tabs; false when it is none.
  bool LoadTabs(std::span<const std::byte> xml);
  CVLRibbonTab* AddTab(std::uint32_t id, const QString& caption, bool contextual = false);
  CVLRibbonGroup* AddGroup(CVLRibbonTab* tab, const RibbonGroupSpec& spec, const QString& caption);

  const std::vector<CVLRibbonTab*>& Tabs() const { return tabs_; }
  CVLRibbonTab* FindTab(std::uint32_t id) const;
  /// The first group with `id` (in `tab` when given).
  CVLRibbonGroup* FindGroup(std::uint32_t id, CVLRibbonTab* tab = nullptr) const;
  /// The first control with `id` in any group.
  QWidget* FindControl(std::uint32_t id) const;
  /// The captions of the visible tabs in their order.
  QStringList VisibleTabCaptions() const;
  void SetTabVisible(CVLRibbonTab* tab, bool visible);
  bool IsTabVisible(const CVLRibbonTab* tab) const;
  void SelectTab(CVLRibbonTab* tab);
  CVLRibbonTab* SelectedTab() const;
  QTabBar* TabBar() const { return tabBar_; }

  /// The update pass: the tab control (update 9604, its source this bar), then the controls of the
  /// selected tab.
  void UpdateControls(CCmdTarget& route);

private:
  ICommandSink* sink_;
  CVLImageManager* images_;
  QToolButton* system_ = nullptr;
  QTabBar* tabBar_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  std::vector<CVLRibbonTab*> tabs_;
};

/// The control's kind as the ribbon made it (0 for controls made elsewhere).
int RibbonControlTypeOf(const QWidget* control);
/// The control's caption as the document gives it.
QString RibbonCaptionOf(const QWidget* control);
/// Whether a large (32-pixel) control.
bool RibbonControlIsLarge(const QWidget* control);

}  // namespace framework::ui
