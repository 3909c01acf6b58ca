#pragma once
// The view of a presentation's document window: a tab control whose tabs switch between the normal
// view, the master view (the same slide editing view, over the masters) and the slide sorter, and
// whose fourth tab starts the slide show. Each tab carries its view mode as its data word; the mode
// of the selected tab is the window's view mode. A switch makes the document's normal slides or
// masters current, makes the tab's view the frame's active view and tells the frame the new mode, so
// that it swaps its docking-pane layout.
#include <cstdint>
#include <string>

#include "platform/framework/ui/Frames.h"
#include "platform/framework/ui/TabControl.h"

class CPDoc;

namespace view_mode {
constexpr std::uint32_t kNormal = 2, kMaster = 3, kSorter = 4, kShow = 5;
}

namespace tabbed_view_ids {
constexpr std::uint32_t kTabControl = 18060;
/// The first view window's id; each view gets this plus the number of tabs made before it.
constexpr std::uint32_t kPaneFirst = 0xE900;
constexpr std::uint32_t kNormalCaption = 17476, kMasterCaption = 17325, kSorterCaption = 17478, kShowCaption = 17477;
constexpr std::uint32_t ID_PREZ_VIEW_NORMAL = 40201, ID_PREZ_SLIDESHOW_VIEW = 40202, ID_PREZ_VIEW_SLIDEMASTER = 40203,
                        ID_PREZ_VIEW_SLIDESORTER = 40253;
}  // namespace tabbed_view_ids

/// The document window's side of a tab switch (the child frame answers it): the frame follows the new
/// view mode with its docking-pane layout.
class IPViewModeFrame {
public:
  virtual ~IPViewModeFrame() = default;
  virtual void SetViewMode(std::uint32_t mode) = 0;
  /// The frame's document is closing: its window goes without asking.
  virtual void OnDocumentClosing() = 0;
};

/// The window id a view was created with (0 for none).
std::uint32_t ViewWindowId(const QWidget* view);

class CPTabbedView : public framework::ui::CVLView {
public:
  /// The tab control: a click on the show tab starts the show instead of selecting the tab.
  class CPTabControl final : public framework::ui::CVLTabControl {
  public:
    CPTabControl(CPTabbedView* owner, std::uint32_t id);
    void OnItemClick(int index) override;

  private:
    CPTabbedView* owner_;
  };

  CPTabbedView();
  ~CPTabbedView() override;

  /// The window's creation: the tab control, its icons, the four tabs (a view that cannot be made
  /// leaves its tab out), tab 0 selected. False only when the base creation fails.
  bool Create(framework::ui::CCreateContext& context, QWidget* parent) override;
  /// The standard update, then the sorter tab's view gets its own (the document is loaded by now).
  void OnInitialUpdate() override;
  /// The first tab, in tab order, whose data is `mode`; -1 when none carries it.
  int FindTabByMode(std::uint32_t mode) const;
  /// The data of the selected tab (0 without tabs).
  std::uint32_t GetViewMode() const;
  void ViewNormal();
  void ViewSlideMaster();
  void ViewSlideSorter();
  /// Makes a view of the run-time class `viewClass` in the tab control and its tab; null (and no tab)
  /// when the class is unknown or the view cannot be created.
  framework::ui::CVLView* AddView(const std::string& viewClass, const QString& caption, std::uint32_t iconId,
                                  std::uint32_t mode);
  /// Appends a tab showing `view` (may be null) and selects it; false when no tab could be made.
  bool AddTab(framework::ui::CVLView* view, const QString& caption, std::uint32_t iconId, std::uint32_t mode);
  /// The selected tab changed: the document's collection, the frame's active view and view mode.
  void OnTabSelChange();

  CPTabControl* TabControl() const { return tabs_; }
  CPDoc* GetPresentation() const;
  void OnDocumentClosing() override;
  /// The tabbed view holding `view` in its tab control; null when there is none.
  static CPTabbedView* FromView(QWidget* view);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void SelectMode(std::uint32_t mode);

  framework::ui::CCreateContext context_;
  CPTabControl* tabs_ = nullptr;
};

/// Registers "CPTabbedView".
void RegisterTabbedViewClass();
