#pragma once
// The slide view's two command handlers: IMP_commands_slide_view (zoom in and out, the zoom dialog,
// the zoom slider, fit to window, Select All, the slide-position and zoom panes of the status bar) and
// IMP_commands_slide_view_drawing (the selection, text box and text art tools and the shape gallery).
// The view offers every command to the drawing handler, then to the view handler, then to its tool.
#include <cstdint>

#include "app/CommandHandlers.h"
#include "app/ShapeGalleryRecord.h"
#include "platform/framework/CmdTarget.h"
#include "platform/framework/Requests.h"

namespace slide_view_commands {
constexpr std::uint32_t ID_ZOOM_IN = 42005, ID_ZOOM_OUT = 42006, ID_PREZ_VIEW_ZOOM = 40206,
                        ID_PREZ_VIEW_FIT_TO_SCREEN = 40386, ID_EDIT_SELECT_ALL = 57642, kSlidePosition = 17310,
                        kZoomSlider = 42389, kLayoutItem = 17270;
constexpr std::uint32_t ID_INSERT_FX = 42047, ID_INSERT_TEXTBOX = 42118, ID_SELECT = 42019, kShapeGallery = 42142,
                        kShapesButton = 42109, ID_INSERT_SHAPES = 42035;
/// Notifications: the zoom slider moved, a shape picked in the gallery, the gallery asking for the
/// armed tool.
constexpr std::uint32_t kZoomSliderMoved = 2258, kShapePicked = 1124, kToolQuery = 1125;
/// The create kinds of the text art and text box tools.
constexpr std::int32_t kTextArtKind = 136, kTextBoxKind = 202;
/// The zoom step of zoom in and out.
constexpr float kZoomStep = 0.1f;
}  // namespace slide_view_commands


class IMP_commands_slide_view : public CommandHandlerOf<CPSlideView> {
public:
  using CommandHandlerOf::CommandHandlerOf;

  void OnZoomIn();
  void OnZoomOut();
  void OnZoomDialog();
  /// The slider's position in percent.
  void OnZoomSlider(std::int32_t* percent, std::int32_t* result);
  void OnFitToWindow();
  void OnUpdateAlwaysEnabled(framework::CCmdUI* ui) { ui->Enable(true); }
  void OnSelectAll();
  void OnUpdateSelectAll(framework::CCmdUI* ui);
  void OnUpdateSlidePosition(framework::CCmdUI* ui);
  void OnUpdateZoomPanes(framework::CCmdUI* ui);

protected:
  const framework::MessageMap* GetMessageMap() const override;
};

class IMP_commands_slide_view_drawing : public CommandHandlerOf<CPSlideView> {
public:
  using CommandHandlerOf::CommandHandlerOf;

  void OnTextArtTool();
  void OnUpdateTextArtTool(framework::CCmdUI* ui);
  void OnTextBoxTool();
  void OnUpdateTextBoxTool(framework::CCmdUI* ui);
  void OnSelectTool();
  void OnUpdateSelectTool(framework::CCmdUI* ui);
  void OnShapePicked(CPShapeGalleryNotify* record, std::int32_t* result);
  void OnShapeQuery(CPShapeGalleryNotify* record, std::int32_t* result);
  void OnUpdateShapeGallery(framework::CCmdUI* ui);

protected:
  const framework::MessageMap* GetMessageMap() const override;

private:
  bool HasSelectedSlide() const;
};
