#pragma once
// The document window of one presentation: an MDI child frame whose client is the tabbed view, with
// three docking panes around it (slide thumbnails and outline sharing the left area as two tabs, the
// notes at the bottom). The panes' views are made the first time each pane is shown. The frame keeps
// one pane arrangement per view mode, swaps them when the tabbed view switches modes and keeps them
// in the profile per interface language. Commands go first to the view of the focused pane.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/framework/ui/DockingPanes.h"
#include "platform/framework/ui/Frames.h"
#include "views/CPTabbedView.h"

class CPDoc;
class CPTabbedView;

namespace child_frame_ids {
constexpr std::uint32_t kPaneSorter = 17164, kPaneOutline = 17165, kPaneNotes = 17166;
constexpr std::uint32_t ID_PREZ_VIEW_PANE_SORTER = 40256, ID_PREZ_VIEW_PANE_OUTLINE = 40257,
                        ID_PREZ_VIEW_PANE_NOTES = 40258;
constexpr std::uint32_t kNotesViewId = 18070, kSorterViewId = 18071, kOutlineViewId = 18072;
/// Pane icons: the thumbnails' and the outline's bitmaps have their pane's id; the notes' is 40380.
constexpr std::uint32_t kNotesIcon = 40380;
/// The bitmaps' transparent colour, as a COLORREF (red 0xCA, green 0xD9, blue 0xED).
constexpr std::uint32_t kIconMask = 0xEDD9CA;
constexpr std::uint32_t ID_WINDOW_SWITCH = 42092, ID_WINDOW_CLOSEALL = 42083;
/// The left area's width, and on a screen at most kSmallScreenHeight pixels high.
constexpr int kPaneWidth = 200, kSmallPaneWidth = 145, kPaneHeight = 120, kSmallScreenHeight = 600;
}  // namespace child_frame_ids

/// A view that can fit its contents to the pane it is shown in (the slide sorter in the thumbnails
/// pane).
class IPFitToPaneView {
public:
  virtual ~IPFitToPaneView() = default;
  virtual void SetFitToPane(bool fit) = 0;
};

class CChildFrame : public framework::ui::CVLChildFrame, public IPViewModeFrame {
public:
  CChildFrame();
  ~CChildFrame() override;

  /// The window's creation: the client (the tabbed view), the document, the screen size, the panes.
  bool LoadFrame(framework::ui::CCreateContext& context) override;
  /// The template's view as the central widget; the active view is the one the tabbed view chose.
  bool OnCreateClient(framework::ui::CCreateContext& context) override;
  /// Always maximised, whatever is asked.
  void ActivateFrame(int show = -1) override;

  /// Saves the live arrangement into the current mode's layout, applies the new mode's and keeps the
  /// mode; nothing before the panes exist.
  void SetViewMode(std::uint32_t mode) override;
  void OnDocumentClosing() override { documentClosing_ = true; }
  void SavePaneLayout();
  void SetPaneLayout(std::uint32_t mode);
  void LoadPaneLayouts();
  void SavePaneLayouts();
  framework::ui::CVLDockingPane* GetFocusedPane() const;
  framework::CCmdTarget* GetFocusedPaneView() override;
  CPTabbedView* GetTabbedView() const;
  /// Print preview: the panes go out of view first, then the frame's own handling.
  void OnSetPreviewMode(bool preview);
  /// The pane manager's notification; 1 when handled.
  int OnDockingPaneNotify(int code, framework::ui::CVLDockingPane* pane);
  /// The frame became the active document window (or stopped being it): the main frame's side panes
  /// follow its document.
  void OnMDIActivate(bool active);

  /// The profile sections of the layouts: the interface language's identifier, "_", the mode's name.
  static std::u16string SectionPrefix();

  std::uint32_t ViewMode() const { return viewMode_; }
  bool IsSmallScreen() const { return smallScreen_; }
  CPDoc* Document() const { return document_; }
  framework::ui::CVLDockingPaneManager& PaneManager() { return paneManager_; }
  framework::ui::CVLView* SorterPaneView() const { return sorterView_; }
  framework::ui::CVLView* OutlinePaneView() const { return outlineView_; }
  framework::ui::CVLView* NotesPaneView() const { return notesView_; }

  void OnTogglePane(std::uint32_t id);
  void OnUpdateTogglePane(framework::CCmdUI* ui);
  void OnViewNormal();
  void OnViewSlideMaster();
  void OnViewSlideSorter();
  void OnUpdateViewMode(framework::CCmdUI* ui);
  void OnUpdateAlwaysEnabled(framework::CCmdUI* ui) { ui->Enable(true); }

protected:
  const framework::MessageMap* GetMessageMap() const override;
  void closeEvent(QCloseEvent* event) override;

private:
  void InitDockingPanes();
  std::unique_ptr<framework::ui::CVLDockingPaneLayout>* LayoutOf(std::uint32_t mode);
  static std::uint32_t PaneOfCommand(std::uint32_t id);

  framework::ui::CVLView* sorterView_ = nullptr;
  framework::ui::CVLView* notesView_ = nullptr;
  framework::ui::CVLView* outlineView_ = nullptr;
  CPDoc* document_ = nullptr;
  std::uint32_t viewMode_ = 2;
  framework::ui::CVLDockingPaneManager paneManager_;
  std::unique_ptr<framework::ui::CVLDockingPaneLayout> normalLayout_, masterLayout_, sorterLayout_;
  bool smallScreen_ = false;
  bool documentClosing_ = false;
  bool active_ = false;
  bool initialUpdateDone_ = false;
};

/// Registers "CChildFrame" and "CPTabbedView", the classes of the document template's windows.
void RegisterDocumentWindowClasses();
