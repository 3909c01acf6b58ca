#pragma once
// The main frame's handlers besides the text commands: the frame's own commands that work without a
// document (options, panes, the zoom box), the ribbon (building it, its galleries, the contextual
// drawing-format tab, the option buttons of its groups), the classic menu bar and toolbars, and the
// drawing-format slot.
#include <QPointer>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "app/CommandHandlers.h"
#include "platform/framework/ui/Ribbon.h"

class CMainFrame;
class QToolBar;
class QComboBox;
namespace framework::ui {
class CVLToolBar;
class CPZoomComboBox;
}  // namespace framework::ui

namespace ribbon_ids {
constexpr std::uint32_t kHomeTab = 40268, kInsertTab = 40269, kSlideShowTab = 40272, kToolsTab = 40274, kViewTab = 40273;
/// The ribbon documents in the order they are read.
constexpr std::uint32_t kRibbonResources[] = {18090, 18091, 18093, 18096, 18092};
constexpr std::uint32_t kClassicIcons = 18094, kRibbonIcons = 18095;
constexpr std::uint32_t kZoomGroup = 40294, kZoomBox = 40234;
constexpr std::uint32_t kShapesGroup = 40286, kShapesGallery = 42142, kShapesMenu = 42035;
constexpr std::uint32_t kTransitionGroup = 40298, kTransitionGallery = 40390, kSpeedCombo = 40362;
constexpr std::uint32_t kSpeedStrings[] = {17416, 17417, 17418};
constexpr std::uint32_t kNewSlideGallery = 40366, kLayoutGallery = 40359, kExportButton = 40473;
constexpr std::uint32_t kDrawingFormatTab = 42164, kDrawingFormatGroup = 42165, kRemovedControl = 42107;
constexpr std::uint32_t kDrawingArrangeGroup = 42167, kDrawingSizeGroup = 42168;
constexpr std::uint32_t kSystemMenu = 17296, kSystemIcon = 17101;
/// The transition gallery's groups: the caption's string id and the item ids.
struct TransitionGroup {
  std::uint32_t caption;
  std::vector<std::uint32_t> items;
};
const std::vector<TransitionGroup>& TransitionGroups();
/// The new-slide table: gallery item id and the layout kind it stands for (0 for an unknown id).
std::int32_t NewSlideLayoutOf(std::uint32_t item);
const std::vector<std::pair<std::uint32_t, std::int32_t>>& NewSlideItems();
/// The captions the ribbon documents give their controls, by command id (the first one a command has).
const std::map<std::uint32_t, QString>& DocumentCaptions();
}  // namespace ribbon_ids

namespace classic_ids {
constexpr std::uint32_t kMenuBar = 17101, kMenuBarTitle = 17424;
constexpr std::uint32_t kStandard = 17160, kFormatting = 17162, kDrawing = 17161, kSlides = 17163;
constexpr std::uint32_t kStandardTitle = 17343, kFormattingTitle = 17344, kDrawingTitle = 17345, kSlidesTitle = 17163;
constexpr std::uint32_t kChangeCase = 42100;
/// The commands shown only in expanded menus.
const std::vector<std::uint32_t>& HiddenCommands();
}  // namespace classic_ids

/// Makes a font name (42307) or size (42308) combo editable with its entries; Enter sends its execute
/// notification through the frame.
void SetupFontCombo(QComboBox* combo, std::uint32_t id, CMainFrame* frame);
/// A choice from the combo's list sends its execute notification through the frame.
void SendFontComboChoices(QComboBox* combo, std::uint32_t id, CMainFrame* frame);
/// The update pass of the drawing-format tab's size boxes under `root`.
void UpdateSizeEdits(QWidget* root, framework::CCmdTarget& route);

class IMP_commands_drawing_format : public CommandHandlerOf<CMainFrame> {
public:
  using CommandHandlerOf::CommandHandlerOf;
};

class IMP_commands_mainframe : public CommandHandlerOf<CMainFrame> {
public:
  using CommandHandlerOf::CommandHandlerOf;

protected:
  const framework::MessageMap* GetMessageMap() const override;

private:
  void OnOptions() ;
  void OnViewOptions();
  void OnCustomize();
  void OnSpellOptions();
  void OnUpdateStatusText(framework::CCmdUI* ui);
  void OnCustomAnimation();
  void OnUpdateZoomBox(framework::CCmdUI* ui);
  void OnZoomBox() {}
  void OnZoomBoxExecute(framework::ui::ControlNotifyRecord* r, std::int32_t* result);
  void OnSlidePane();
};

class IMP_commands_mainframe_ribbon : public CommandHandlerOf<CMainFrame> {
public:
  explicit IMP_commands_mainframe_ribbon(CMainFrame* owner = nullptr);
  ~IMP_commands_mainframe_ribbon() override;

  /// The group option buttons go to the frame as their dialogs' commands; other ids to the map.
  bool OnCmdMsg(framework::CmdMsg& msg) override;

  /// The icon table of the ribbon into `images`.
  static void InitIcons(framework::ui::CVLImageManager& images);
  /// Builds the ribbon in `bar`; false without a bar.
  bool BuildRibbon(framework::ui::CVLRibbonBar* bar);
  void CreateGalleryItems();
  /// The controls this handler makes itself (galleries, the export button); null for the others.
  QWidget* OnCreateControl(const framework::ui::RibbonControlSpec& spec, QWidget* parent);
  void CustomizeRibbonBar();
  /// The drawing-format tab: contextual, shown while objects are selected.
  void CreateDrawingFormatTab();

  framework::ui::CVLRibbonBar* RibbonBar() const { return ribbon_; }
  framework::ui::CVLGalleryItems* ShapesItems() const { return shapes_.get(); }
  framework::ui::CVLGalleryItems* TransitionItems() const { return transitions_.get(); }
  framework::ui::CVLGalleryItems* NewSlideItems() const { return newSlides_.get(); }
  framework::ui::CVLGalleryItems* LayoutItems() const { return layouts_.get(); }

protected:
  const framework::MessageMap* GetMessageMap() const override;

private:
  void OnUpdateTabs(framework::CCmdUI* ui);
  void OnUpdateGallery(framework::CCmdUI* ui);
  void OnTransitionChosen(framework::ui::ControlNotifyRecord* r, std::int32_t* result);
  void OnNewSlideChosen(framework::ui::ControlNotifyRecord* r, std::int32_t* result);
  void OnLayoutChosen(framework::ui::ControlNotifyRecord* r, std::int32_t* result);
  void FillSlideItems(framework::ui::CVLGalleryItems& items);

  QPointer<framework::ui::CVLRibbonBar> ribbon_;
  std::unique_ptr<framework::ui::CVLGalleryItems> shapes_, transitions_, newSlides_, layouts_;
};

class IMP_commands_mainframe_oldbars : public CommandHandlerOf<CMainFrame> {
public:
  using CommandHandlerOf::CommandHandlerOf;
  /// The icon table of the classic bars into `images`.
  static void InitIcons(framework::ui::CVLImageManager& images);
  /// The menu bar, the four toolbars and the drawing-format toolbar; false when a step failed.
  bool CreateBars();
  /// The special controls of the toolbars: the zoom box on 17160, the new-slide and layout buttons
  /// with captions on 17163, the change-case pop-up. Null for others.
  QWidget* OnCreateControl(std::uint32_t barId, std::uint32_t id, QWidget* parent);
  /// A pop-up opens: a change-case button in it becomes the change-case pop-up.
  void OnInitCommandsPopup(QMenu* popup);
  const std::vector<framework::ui::CVLToolBar*>& Bars() const { return bars_; }

private:
  framework::ui::CVLToolBar* AddBar(std::uint32_t id, std::uint32_t title, Qt::ToolBarArea area,
                                    const std::vector<std::uint32_t>& commands);
  std::vector<framework::ui::CVLToolBar*> bars_;
};
