#pragma once
// The reveal effects: the picture comes in at once (appear), behind an edge that sweeps across
// (wipe), between bands (split), in a box (box), through six blinds, a staircase of strips, or a shape
// growing from the centre (circle, diamond, plus). Every one shows the whole picture at p = 1.
#include <cstdint>
#include <memory>
#include <vector>

#include "show/effects/CVLAnimatedObject.h"

/// At once: nothing at p = 0, the whole picture (without a clip) at any p > 0.
class CVLAnimAppear final : public CVLAnimatedObject {
public:
  CVLAnimAppear(CPSSObject* source, bool reverse, std::int32_t delay) : CVLAnimatedObject(0, source, reverse, delay) {}
  void Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) override;
};

/// Direction 0 from the left, 1 from the right, 2 from the top, 3 from the bottom.
class CVLAnimWipe final : public CVLAnimatedObject {
public:
  CVLAnimWipe(std::int32_t duration, CPSSObject* source, bool reverse, std::int32_t delay, std::int32_t direction)
      : CVLAnimatedObject(duration, source, reverse, delay), direction_(direction) {}
  void Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) override;

private:
  std::int32_t direction_;
};

/// 0 in from top and bottom, 1 out from the horizontal middle, 2 in from left and right, 3 out from
/// the vertical middle.
class CVLAnimSplit final : public CVLAnimatedObject {
public:
  CVLAnimSplit(std::int32_t duration, CPSSObject* source, bool reverse, std::int32_t delay, std::int32_t variant)
      : CVLAnimatedObject(duration, source, reverse, delay), variant_(variant) {}
  void Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) override;

private:
  std::int32_t variant_;
};

/// 0 box in (a frame growing from the edges), 1 box out (a box opening from the centre).
class CVLAnimBox final : public CVLAnimatedObject {
public:
  CVLAnimBox(std::int32_t duration, CPSSObject* source, bool reverse, std::int32_t delay, std::int32_t variant)
      : CVLAnimatedObject(duration, source, reverse, delay), variant_(variant) {}
  void Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) override;

private:
  std::int32_t variant_;
};

/// Six blinds opening downwards (direction 0) or rightwards (1).
class CVLAnimBlinds final : public CVLAnimatedObject {
public:
  CVLAnimBlinds(std::int32_t duration, CPSSObject* source, bool reverse, std::int32_t delay, std::int32_t direction)
      : CVLAnimatedObject(duration, source, reverse, delay), direction_(direction) {}
  void Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) override;

private:
  std::int32_t direction_;
  std::int32_t count_ = 6;
};

/// Strips of height h / 14 + 1 sweeping diagonally: 1 left-down, 0 left-up, 3 right-down, 2 right-up.
class CVLAnimStrips final : public CVLAnimatedObject {
public:
  CVLAnimStrips(std::int32_t duration, CPSSObject* source, bool reverse, std::int32_t delay, std::int32_t direction);
  void Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) override;
  std::int32_t StripHeight() const { return strip_; }
  static std::int32_t StripHeightFor(std::int32_t pictureHeight) { return pictureHeight / 14 + 1; }

private:
  std::int32_t direction_;
  std::int32_t strip_;
};

/// An ellipse growing from the centre (variant 1).
class CVLAnimCircle final : public CVLAnimatedObject {
public:
  CVLAnimCircle(std::int32_t duration, CPSSObject* source, bool reverse, std::int32_t delay, std::int32_t variant)
      : CVLAnimatedObject(duration, source, reverse, delay), variant_(variant) {}
  void Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) override;
  /// The box for progress p over the device rectangle, before (`enlarged` false) and after its
  /// enlargement to 142 % about its centre.
  static base::Rect BoxFor(const base::Rect& device, float p, bool enlarged);
  std::int32_t Variant() const { return variant_; }

private:
  std::int32_t variant_;
};

/// A rhombus growing from the centre (variant 1).
class CVLAnimDiamond final : public CVLAnimatedObject {
public:
  CVLAnimDiamond(std::int32_t duration, CPSSObject* source, bool reverse, std::int32_t delay, std::int32_t variant)
      : CVLAnimatedObject(duration, source, reverse, delay), variant_(variant) {}
  void Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) override;
  std::int32_t Variant() const { return variant_; }

private:
  std::int32_t variant_;
};

/// A cross growing from the centre (variant 1).
class CVLAnimPlus final : public CVLAnimatedObject {
public:
  CVLAnimPlus(std::int32_t duration, CPSSObject* source, bool reverse, std::int32_t delay, std::int32_t variant)
      : CVLAnimatedObject(duration, source, reverse, delay), variant_(variant) {}
  void Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) override;
  std::int32_t Variant() const { return variant_; }

private:
  std::int32_t variant_;
};

/// The picture slides in behind an edge or a corner: 0 from the left, 1 from the right, 2 from the
/// top, 3 from the bottom, 4 from the top left, 5 top right, 6 bottom left, 7 bottom right.
class CVLAnimPeekIn final : public CVLAnimatedObject {
public:
  CVLAnimPeekIn(std::int32_t duration, CPSSObject* source, bool reverse, std::int32_t delay, std::int32_t direction)
      : CVLAnimatedObject(duration, source, reverse, delay), direction_(direction) {}
  void Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) override;
  std::int32_t Direction() const { return direction_; }

private:
  std::int32_t direction_;
};

/// Squares of the picture revealed one by one in an order shuffled once; the revealed area is kept
/// from frame to frame and grown by the squares the progress has reached.
class CVLAnimDissolveIn final : public CVLAnimatedObject {
public:
  CVLAnimDissolveIn(std::int32_t duration, CPSSObject* source, bool reverse, std::int32_t delay);
  ~CVLAnimDissolveIn() override;
  void Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) override;
  /// The clock, the revealed squares and the revealed area start again; the order is kept.
  void Reset() override;

  std::int32_t CellSize() const { return cellSize_; }
  std::int32_t CellCount() const { return cellCount_; }
  /// The top-left corners of the squares in picture units, in the order they are revealed.
  const std::vector<base::Point>& Cells() const { return cells_; }
  /// The side of the squares for a picture: about 2500 of them cover it.
  static std::int32_t CellSizeFor(std::int32_t width, std::int32_t height);

private:
  void BuildCells();

  std::vector<base::Point> cells_;
  std::int32_t cellCount_ = 0;
  std::int32_t cellSize_ = 1;
  std::int32_t cellsDone_ = 0;
  std::unique_ptr<gfx::Region> revealed_;
  bool built_ = false;
};
