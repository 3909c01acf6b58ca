#pragma once
// Layout of a text story: paragraphs broken into lines at a wrap width, with alignment, first-line
// and hanging indents, bullets and their numbering tab, tab stops (left, centre, right, decimal and
// the default interval), the line-spacing rules, space before and after, raised and lowered runs,
// right-to-left runs and per-run fonts; hit testing, caret and selection rectangles, and drawing
// into a device context at any scale.
//
// All layout coordinates are twips from the top-left corner of the layout rectangle. Paragraphs are
// cached by content, so laying out a story again after a small edit shapes only what changed.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/drawing/outline/Outline.h"
#include "platform/textsvc/TextStory.h"
#include "platform/textsvc/layout/LineHeight.h"

namespace gfx {
class Dc;
}

namespace textsvc::layout {

/// The distance between default tab stops, in twips.
constexpr double kDefaultTabInterval = 720.0;
/// A wrap width that never wraps.
constexpr double kNoWrap = 1.0e7;

using RectF = drawing::geom::RectF;

/// One laid-out line.
struct LineInfo {
  LONG start = 0;        // first character
  LONG end = 0;          // one after the last (trailing spaces, a line break and the mark included)
  std::size_t paragraph = 0;
  double left = 0;       // where the text starts, alignment included
  double width = 0;      // of the text without trailing spaces
  double top = 0;        // the line box
  double height = 0;
  double baseline = 0;
  double ascent = 0;     // of the tallest run, raised runs included
  double descent = 0;
};

/// The bullet of a paragraph's first line.
struct BulletInfo {
  std::size_t paragraph = 0;
  double left = 0;
  double width = 0;
  double baseline = 0;
  std::uint32_t format = 0;  // the character format it is drawn in
};

/// How Draw maps the layout onto a device and what it shows besides the text.
struct DrawParams {
  double originX = 0;  // device position of the layout's top-left corner
  double originY = 0;
  double scaleX = 1;   // device units per twip
  double scaleY = 1;
  LONG selStart = 0;   // highlighted range; empty for none
  LONG selEnd = 0;
  COLORREF highlight = 0xD77800;      // selection background
  COLORREF highlightText = 0xFFFFFF;  // selected text
  LONG markStart = 0;  // a range underlined in its text's colour (an input method's pre-edit); empty for none
  LONG markEnd = 0;
  const base::Rect* update = nullptr;  // device rectangle outside of which lines are skipped
};

class StoryLayout {
public:
  StoryLayout();
  ~StoryLayout();
  StoryLayout(const StoryLayout&) = delete;
  StoryLayout& operator=(const StoryLayout&) = delete;

  /// Lays the story out at a wrap width in twips (kNoWrap for none). Paragraphs whose text, runs
  /// and format are unchanged since the last call at the same width are reused.
  void Layout(const TextStory& story, double width);

  /// How single spacing is measured; takes effect at the next Layout.
  void SetLineHeight(LineHeight rule) { lineHeight_ = rule; }
  LineHeight GetLineHeight() const { return lineHeight_; }

  double WrapWidth() const { return width_; }
  /// Everything laid out, space before the first and after the last paragraph included.
  double Height() const { return height_; }
  /// The union of the line boxes and bullets: what drawing covers. Left is the leftmost start of
  /// text or bullet, right the rightmost end of text.
  RectF ContentBounds() const;
  /// The widest line, indents included.
  double NaturalWidth() const;

  const std::vector<LineInfo>& Lines() const { return lines_; }
  const std::vector<BulletInfo>& Bullets() const { return bullets_; }
  /// The x of a character position on its line (the caret's place).
  double XOfPosition(LONG cp) const;
  /// The line holding a position (the last line for the final mark).
  std::size_t LineOf(LONG cp) const;

  /// The character position nearest to a point: the left half of a character gives the position
  /// before it, the right half the position after it (mirrored inside right-to-left runs). Points
  /// above or below the text take the first or last line, points beside a line its ends.
  LONG HitTest(double x, double y) const;
  /// The caret at a position: zero width, the height of its line box.
  RectF CaretRect(LONG cp) const;
  /// The highlight of [start, end): one rectangle per piece of each line, in visual order.
  std::vector<RectF> SelectionRects(LONG start, LONG end) const;

  /// Draws the text, bullets, selection highlight and marked range into the context (its clip holds).
  void Draw(gfx::Dc& dc, const DrawParams& params) const;

  /// False when there is no GUI application to take fonts from; nothing is laid out then.
  static bool Available();

  /// Paragraphs shaped by the last Layout call (for tests and benchmarks of the cache).
  std::size_t ParagraphsShapedLastTime() const { return shapedLast_; }

  struct Para;
  struct Fonts;

private:
  void Stack();

  std::shared_ptr<Formats> formats_;
  std::uint64_t generation_ = 0;  // of formats_ when the caches were made
  std::unique_ptr<Fonts> fonts_;
  std::vector<std::unique_ptr<Para>> paras_;
  std::vector<LineInfo> lines_;
  std::vector<BulletInfo> bullets_;
  std::vector<double> paraTops_;
  std::vector<std::size_t> lineInPara_;  // per line of lines_: its index inside its paragraph
  std::vector<LONG> paraStarts_;
  double width_ = -1;
  LineHeight lineHeight_ = LineHeight::kFontExtent;
  LineHeight laidOutWith_ = LineHeight::kFontExtent;
  double height_ = 0;
  LONG length_ = 0;
  std::size_t shapedLast_ = 0;
};

}  // namespace textsvc::layout
