#pragma once
// Selection and tracking feedback. What the classic program drew in inverting modes straight onto a
// window (rubber bands, line previews, markers) is kept here as a list of items painted over the
// composed picture; toggling an item that is already there removes it, which is what drawing it a
// second time did. Handle circles and connection-site dots are ordinary drawing with fixed geometry.
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/gfx/Color.h"

namespace gfx {

class Dc;

/// Handle colours the editors use.
constexpr COLORREF kHandleWhite = RGB(255, 255, 255);
constexpr COLORREF kHandleGreen = RGB(0, 255, 0);
constexpr COLORREF kHandleYellow = RGB(255, 255, 0);
constexpr COLORREF kHandleRed = RGB(255, 15, 0);
constexpr COLORREF kHandleFrameGrey = RGB(128, 128, 128);
constexpr int kHandleFrameWidth = 7;

/// The handle circle (x - 3, y - 3, x + 4, y + 4) with the current pen and a solid brush.
void DrawHandleCircle(Dc& dc, base::Point at, COLORREF fill);
/// The connection-site dot (x - 2, y - 2, x + 3, y + 3) with the current pen and brush.
void DrawSiteDot(Dc& dc, base::Point at);
/// The focus rectangle: every other pixel of its one-pixel border inverted (rect in logical units).
void DrawFocusRect(Dc& dc, const base::Rect& r);

struct FeedbackItem {
  enum class Kind { FocusRect, Polyline, Beziers, Ellipse };
  Kind kind = Kind::FocusRect;
  std::vector<base::Point> points;  // FocusRect and Ellipse: two corners (right and bottom exclusive)
  COLORREF penColor = 0;            // drawn as an inverting pen (not-xor), black inverts

  static FeedbackItem FocusRect(const base::Rect& r);
  static FeedbackItem Line(base::Point a, base::Point b, COLORREF pen = 0);
  static FeedbackItem Polyline(std::vector<base::Point> points, COLORREF pen = 0);
  /// 1 + 3n points, as PolyBezier takes them.
  static FeedbackItem Beziers(std::vector<base::Point> points, COLORREF pen = 0);
  static FeedbackItem Ellipse(const base::Rect& r, COLORREF pen = 0);
  friend bool operator==(const FeedbackItem&, const FeedbackItem&) = default;
};

class Overlay {
public:
  void Add(FeedbackItem item);
  /// Adds the item, or removes it when an equal one is shown; answers true when it is now shown.
  bool Toggle(const FeedbackItem& item);
  bool Remove(const FeedbackItem& item);
  void Clear();
  bool Empty() const { return items_.empty(); }
  const std::vector<FeedbackItem>& Items() const { return items_; }
  /// The device area the items cover (grown by one pixel), for repainting.
  base::Rect Bounds() const;
  /// Paints every item, in order, onto the composed picture in `dc` (device units; the context's
  /// state is left as it was).
  void Paint(Dc& dc) const;

private:
  std::vector<FeedbackItem> items_;
};

}  // namespace gfx
