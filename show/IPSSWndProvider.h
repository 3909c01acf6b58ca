#pragma once
// What the show window offers the show manager: its kept device context (a context on the 32-bit
// bitmap the window presents), the slide painting object, invalidation, the slide rectangle and
// drawing a slide into the painting object. Every call runs on the UI thread.
#include "platform/base/Geometry.h"

namespace gfx {
class Dc;
}
class CPSlide;
struct IDrawingsDrawContext;

class IPSSWndProvider {
public:
  /// The kept device context (null when the window has none).
  virtual gfx::Dc* GetDC() = 0;
  /// The slide painting object with one reference added for the caller (null when there is none).
  virtual IDrawingsDrawContext* GetDrawingObject() = 0;
  /// Repaints the rectangle (null: the whole window) without erasing the background.
  virtual void Invalidate(const base::Rect* rect) = 0;
  /// The slide rectangle, always with left = top = 0.
  virtual void GetSlideRect(base::Rect& out) = 0;
  /// Draws the slide into the painting object (whose device context the caller has set) and returns
  /// when that is done.
  virtual void SendDraw(CPSlide* slide, IDrawingsDrawContext* painter) = 0;

protected:
  ~IPSSWndProvider() = default;
};
