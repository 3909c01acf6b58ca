#pragma once
// The zoom box on a bar of the main frame: when its list opens it asks the frame's route for the
// active view's zoom list (request 1001/202).
#include "platform/framework/ui/SmallControls.h"

class CMainFrame;

/// The box's list comes from `frame` from now on (nothing once the frame is gone).
void AttachZoomBoxToFrame(framework::ui::CPZoomComboBox& box, CMainFrame& frame);
