#pragma once
// The main frame: its five command handlers after the framework's routing, the accelerators and the
// keys it never translates, the menu bar, the status bar, the mini toolbar, the side-pane docks, the
// saved window position, and the scheme colours it passes on to the colour controls.
#include <QDockWidget>
#include <QMimeData>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/IPSchemeColors.h"
#include "platform/framework/ui/Bars.h"
#include "platform/framework/ui/Frames.h"
#include "platform/framework/ui/Ribbon.h"

namespace frame_ids {
constexpr std::uint32_t kFrame = 17101;
constexpr std::uint32_t kAccelerators = 18005;
constexpr std::uint32_t kShortcuts = 17101;
constexpr std::uint32_t kStatusBar = 59393, kStatusText = 17310;
constexpr std::uint32_t kZoomText = 40206, kZoomSlider = 42389;
constexpr std::uint32_t kMiniBar = 17167;
constexpr std::uint32_t kSpellPane = 18073, kSlidePane = 18074;
constexpr std::uint32_t kSystemPopup = 17296;
constexpr std::uint32_t ID_PREZ_SLIDESHOW_VIEW_CURRENT = 40345;
constexpr std::uint32_t kOptionsTitle = 17312;
}  // namespace frame_ids

class CPDoc;
class CPSlidePane;
class CPSpellPane;
class IPDocumentFrame;

class CMainFrame : public framework::ui::CVLMDIFrame, public IPSchemeColorsTarget {
public:
  CMainFrame();
  ~CMainFrame() override;

  int OnCreate() override;
  bool CreateStatusBar() override;
  /// The framework's routing, then the ribbon or classic-bars handler, then the text, drawing-format
  /// and main-frame handlers.
  bool OnCmdMsg(framework::CmdMsg& msg) override;
  /// Delete, A and keypad 1 (and ".", "A", "a") pass untouched; other keys go to table 18005, then to
  /// the command-bar shortcuts 17101.
  bool PreTranslateKey(const QKeyEvent& key) override;

  /// The bar style: the ribbon (the default) or the classic menu bar and toolbars, from the
  /// "BarStyle" value of the profile's "Options" section (0 ribbon, 1 classic).
  bool IsRibbonStyle() const { return ribbonStyle_; }
  static bool SavedRibbonStyle();
  /// Stores the style and, when it changed, rebuilds the bars.
  void SetRibbonStyle(bool ribbon);
  /// The bars of the current style: the ribbon, or the menu bar and the toolbars. False when the
  /// building failed.
  bool CreateBars();
  framework::ui::CVLRibbonBar* RibbonBar() const { return ribbonBar_; }
  framework::ui::CVLImageManager& Images() { return images_; }
  /// The caption of a command on the bars: the ribbon documents' caption, else its string.
  QString CommandCaption(std::uint32_t id) const;
  /// The side panes by command.
  void ActivateSlidePane();
  /// Shows a side pane; a pane that was hidden shares the column with the other one when both show.
  void ShowSidePane(QDockWidget* pane);
  void ShareSidePanes();
  void ActivateAnimationPane() {}
  void UpdateVisibleBars() override;
  framework::ui::CVLToolBar* MiniToolBar() const { return miniBar_; }
  QDockWidget* SpellPane() const { return spellPane_; }
  QDockWidget* SlidePane() const { return slidePane_; }

  /// The documents the side panes follow: the slide pane's design picker and the spelling pane
  /// take the active document window's presentation (null when none is active).
  void SetSlidePaneDocument(CPDoc* doc);
  void SetSpellPaneDocument(CPDoc* doc);
  CPSlidePane* SlidePaneWidget() const { return slidePaneWidget_; }
  CPSpellPane* SpellPaneWidget() const { return spellPaneWidget_; }
  CPDoc* SlidePaneDocument() const { return slidePaneDocument_; }
  CPDoc* SpellPaneDocument() const { return spellPaneDocument_; }

  /// The local files among dropped data (other addresses are left out).
  static std::vector<std::u16string> DroppedFiles(const QMimeData* data);

  /// Shows the window where it was saved, maximised when nothing (or nothing usable) was saved.
  void RestoreWindowPosition();
  void SaveWindowPosition() const;
  /// The desktop session ends: documents are saved and closed.
  void OnEndSession(bool ending);
  /// The options sheet at `page`: `optionsSheet` when one is installed, else `options_sheet::Show`.
  void ShowOptions(int page);
  std::function<void(CMainFrame&, int page)> optionsSheet;
  /// The user-interface language into the C runtime locale (35538 English, 35539 French, 35540
  /// Hungarian; other ids leave it).
  static void ApplyLanguageLocale(int languageId);

  /// The scheme colours go along the route as request (1002, 1127).
  void OnSchemeColors(IAttributeSet* colors) override;

protected:
  bool OnClose() override;
  /// Files dragged onto the window open as documents.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void BuildMiniToolBar();
  void InitPanes();

  void RemoveBars();

  std::unique_ptr<IMP_commands_base> text_, drawingFormat_, mainframe_, ribbon_, oldbars_;
  bool ribbonStyle_ = true;
  framework::ui::CVLImageManager images_;
  framework::ui::CVLRibbonBar* ribbonBar_ = nullptr;
  QToolBar* ribbonHolder_ = nullptr;
  std::vector<QToolBar*> classicBars_;
  framework::ui::AcceleratorTable shortcuts_;
  framework::ui::CVLToolBar* miniBar_ = nullptr;
  /// What the document's commands ask of the frame (the side panes), installed while the frame lives.
  std::unique_ptr<IPDocumentFrame> documentFrame_;
  IPDocumentFrame* previousDocumentFrame_ = nullptr;
  QDockWidget* spellPane_ = nullptr;
  QDockWidget* slidePane_ = nullptr;
  CPSlidePane* slidePaneWidget_ = nullptr;
  CPSpellPane* spellPaneWidget_ = nullptr;
  IPSchemeColorsTarget* previousColorsTarget_ = nullptr;
  CPDoc* slidePaneDocument_ = nullptr;
  CPDoc* spellPaneDocument_ = nullptr;
};
