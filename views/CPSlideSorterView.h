#pragma once
// The view that shows the slides as thumbnails: in the sorter tab of the tabbed view a grid whose
// cells follow a zoom factor, in the thumbnails pane one column fitted to the pane's width. The view is
// a thin host filling its client area with one thumbnail list; it adds the zoom commands (grid only),
// select-all, the opening of the selected slide in the normal view (sorter tab only), the status
// text, and the release of the list's hold once the document is open.
#include <cstdint>
#include <memory>

#include "app/CChildFrame.h"
#include "platform/framework/ui/CommandUi.h"
#include "views/CPListCtrl.h"
#include "views/CPView.h"

namespace sorter_ids {
constexpr std::uint32_t ID_ZOOM_IN = 42005, ID_ZOOM_OUT = 42006;
constexpr std::uint32_t ID_EDIT_COPY = 57634, ID_EDIT_CUT = 57635, ID_EDIT_PASTE = 57637,
                        ID_EDIT_PASTE_SPECIAL = 57639, ID_EDIT_SELECT_ALL = 57642;
constexpr std::uint32_t kStatusPane = 17310, kCaption = 17478, kZoomList = 17413;
}  // namespace sorter_ids

class CPSlideSorterView : public CPView, public IPFitToPaneView, public IPThumbnailListHost {
public:
  CPSlideSorterView();
  ~CPSlideSorterView() override;

  /// The view base's creation, then the list (id 18061, the client rectangle) and its initialisation.
  bool Create(framework::ui::CCreateContext& context, QWidget* parent) override;
  /// The document is loaded (the frame's views are made before it is read): the list takes it up as
  /// on the open hint and its hold is released.
  void OnInitialUpdate() override;
  bool OnCmdMsg(framework::CmdMsg& msg) override;
  /// The document is closing: the list ends its observation and its worker before the view's own.
  void OnDocumentClosing() override;

  /// The list switches to one column fitted to the width (the thumbnails pane).
  void SetFitToPane(bool fit) override;
  std::u16string GetZoomList() override;
  void SetZoom(float zoom, bool fit) override;
  /// The list's zoom in the grid; -1.0 without a list or in the pane.
  float GetZoom() override;
  void OnDocNotify(std::uint32_t code, std::uintptr_t data) override;
  /// The tabbed view two windows up shows the normal view; in a docking pane nothing happens.
  void OpenInNormalView();
  std::intptr_t OnOpenSelectedSlide() override;
  void OnZoomIn();
  void OnZoomOut();

  CPListCtrl* List() const { return list_.get(); }
  static constexpr float kZoomSteps[6] = {0.25f, 0.33f, 0.5f, 0.66f, 0.75f, 1.0f};
  /// The zoom one step in or out from `zoom`.
  static float ZoomInFrom(float zoom);
  static float ZoomOutFrom(float zoom);

protected:
  const framework::MessageMap* GetMessageMap() const override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  bool ZoomCommandsApply() const;
  void OnUpdateZoom(framework::CCmdUI* ui);
  void OnSelectAll();
  void OnNothing() {}
  void OnUpdateDisabled(framework::CCmdUI* ui) { ui->Enable(false); }
  void OnUpdateStatusPane(framework::CCmdUI* ui);

  std::unique_ptr<CPListCtrl> list_;
};

/// Registers the sorter view by its class name ("CPSlideSorterView").
void RegisterSorterViewClass();
