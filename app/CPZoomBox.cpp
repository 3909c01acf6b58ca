/*
 * Hooks a zoom box's list callback to a zoom request sent to the main frame, through a guarded
 * pointer because the frame may die first.
 */
#include "app/CPZoomBox.h"

#include <QPointer>

#include "app/CMainFrame.h"
#include "app/CPRequests.h"

void AttachZoomBoxToFrame(framework::ui::CPZoomComboBox& box, CMainFrame& frame) {
  QPointer<CMainFrame> target(&frame);
  box.zoomList = [target]() -> std::optional<std::u16string> {
    if (!target) return std::nullopt;
    float zoom = -1.0f;
    bool fit = false;
    std::u16string list;
    if (SendGetZoomRequest(*target, zoom, fit, list) == 0 || list.empty()) return std::nullopt;
    return list;
  };
}
