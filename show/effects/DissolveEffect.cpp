// Dissolve: the picture cut into about 2500 squares, shuffled once, revealed in that order.
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/base/Random.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/Region.h"
#include "show/effects/RevealEffects.h"

CVLAnimDissolveIn::CVLAnimDissolveIn(std::int32_t duration, CPSSObject* source, bool reverse, std::int32_t delay)
    : CVLAnimatedObject(duration, source, reverse, delay), revealed_(std::make_unique<gfx::Region>()) {
  // BuildCells reads the size from the source, so a null source leaves built_ false.
  if (source) BuildCells();
}

// Defined here because unique_ptr needs the complete gfx::Region to delete it, and the header only
// declares that class.
CVLAnimDissolveIn::~CVLAnimDissolveIn() = default;

std::int32_t CVLAnimDissolveIn::CellSizeFor(std::int32_t width, std::int32_t height) {
  // The area is taken in 64 bits so that large sides do not overflow. Adding 1 before the root
  // keeps the side at 1 or more, which BuildCells relies on when it divides by it. For 1000 x 750:
  // 750000 / 2500 + 1 = 301, side 17.
  const std::int64_t area = static_cast<std::int64_t>(std::max(width, 0)) * std::max(height, 0);
  return static_cast<std::int32_t>(std::sqrt(static_cast<double>(area / 2500) + 1.0));
}

void CVLAnimDissolveIn::BuildCells() {
  const std::int32_t h = std::max(GetSource()->GetHeight(), 0), w = std::max(GetSource()->GetWidth(), 0);
  cellSize_ = CellSizeFor(w, h);
  // The extra row and column cover the remainder of the division; 1000 x 750 with side 17 gives 45
  // rows and 59 columns, 2655 cells.
  const std::int32_t rows = h / cellSize_ + 1, columns = w / cellSize_ + 1;
  cellCount_ = rows * columns;
  cellsDone_ = 0;
  *revealed_ = gfx::Region();
  cells_.clear();
  cells_.reserve(static_cast<std::size_t>(cellCount_));
  for (std::int32_t c = 0; c < columns; ++c)
    for (std::int32_t r = 0; r < rows; ++r) cells_.push_back({cellSize_ * c, cellSize_ * r});
  // Shuffles from the end: for picks in 0..32767, j stays within 0..i, so slots already passed are
  // not touched again.
  for (std::int32_t i = cellCount_ - 1; i >= 0; --i) {
    const auto j = static_cast<std::int32_t>(base::RandomPick(32767) / 32767.0 * i);
    std::swap(cells_[static_cast<std::size_t>(i)], cells_[static_cast<std::size_t>(j)]);
  }
  built_ = true;
}

void CVLAnimDissolveIn::Reset() {
  CVLAnimatedObject::Reset();
  // The count and the region must be cleared together; with the old count kept, the squares before
  // it would stay hidden.
  cellsDone_ = 0;
  *revealed_ = gfx::Region();
}

void CVLAnimDissolveIn::Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) {
  Frame f;
  if (!BeginFrame(dc, x, y, f)) return;
  if (!built_) BuildCells();
  if (f.p < 1.0f) {
    const float target = f.p * static_cast<float>(cellCount_);
    // Adds only the squares reached since the last frame. A target of 265.5 adds squares up to 265
    // and stores 265, so that square is combined again next time, which changes nothing in a
    // union.
    for (std::int32_t i = cellsDone_; i < cellCount_ && static_cast<float>(i) < target; ++i) {
      const base::Point& at = cells_[static_cast<std::size_t>(i)];
      const base::Rect square{at.x + x, at.y + y, at.x + cellSize_ + x, at.y + cellSize_ + y};
      revealed_->Combine(*revealed_, gfx::Region::FromRect(dc->LPtoDP(square)), gfx::RGN_OR);
    }
    cellsDone_ = static_cast<std::int32_t>(target);
    CombineClip(*dc, *revealed_, gfx::RGN_AND);
  }
  PaintSource(dc, x, y, context);
}
