#pragma once
// Recorded vector pictures: a context records what is drawn into it; the closed picture knows the
// bounds of what was drawn and replays into any rectangle of another context.
#include <memory>

#include "platform/base/Geometry.h"

namespace gfx {

class Dc;

class Picture {
public:
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  /// The bounds of everything drawn, in the recording's device units (right and bottom exclusive);
  /// the null rectangle when nothing was drawn.
  base::Rect Bounds() const;
  bool IsEmpty() const;
  /// Replays the picture so that its bounds fill `into` (logical units of `target`); reversed
  /// rectangles mirror. Nothing is drawn for an empty picture.
  bool Play(Dc& target, const base::Rect& into) const;
  /// Replays at the recorded positions (device units of the recording = logical units of `target`).
  bool Play(Dc& target) const;
  /// An independent copy; the caller owns it.
  std::unique_ptr<Picture> Copy() const;

  struct Impl;
  Impl& impl() const { return *impl_; }
  explicit Picture(std::unique_ptr<Impl> impl);

private:
  std::unique_ptr<Impl> impl_;
};

/// A recording context. Draw into `GetDc()`, then `Close()` hands the picture to the caller; the
/// context must not be used after that.
class PictureRecorder {
public:
  /// The recording measures text and answers device capabilities like `reference` (or a 96 dpi screen).
  explicit PictureRecorder(const Dc* reference = nullptr);
  ~PictureRecorder();
  PictureRecorder(const PictureRecorder&) = delete;
  PictureRecorder& operator=(const PictureRecorder&) = delete;

  Dc& GetDc();
  /// Ends the recording; a second call answers null.
  std::unique_ptr<Picture> Close();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gfx
