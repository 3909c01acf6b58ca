#pragma once
// A transparent layer drawn through a context of its own and composed onto another context through a
// transform: what a drawing that cannot turn itself (laid-out text) uses to follow its shape's
// rotation.
#include <memory>

#include "platform/base/Geometry.h"
#include "platform/gfx/Bitmap.h"

namespace gfx {

class Dc;

class TurnedLayer {
public:
  /// A layer covering `bounds` (device units of `target`). Its context draws in the target's device
  /// units: a point (x, y) of the target is (x - bounds.left, y - bounds.top) of the layer, which
  /// Origin() gives. Sizes below 1 or beyond 8192 pixels give no context. On a PDF target the layer
  /// is no picture: its context is the target's own, whose native painting (laid-out text) is turned
  /// once Turn() has been called, so that text stays text.
  TurnedLayer(Dc& target, const base::Rect& bounds);
  ~TurnedLayer();
  TurnedLayer(const TurnedLayer&) = delete;
  TurnedLayer& operator=(const TurnedLayer&) = delete;

  /// The layer's context, or null when the layer could not be made.
  Dc* GetDC() { return direct_ ? (turned_ ? &target_ : nullptr) : dc_.get(); }
  /// Gives the transform of Compose before anything is drawn. On a PDF target the context then draws
  /// straight through it; elsewhere this only keeps it for Compose. False for a transform that cannot
  /// be drawn through (nothing must then be drawn).
  bool Turn(double m11, double m12, double m21, double m22, double dx, double dy);
  base::Point Origin() const { return {bounds_.left, bounds_.top}; }
  /// Ends drawing into the layer and draws it onto the target through the affine device transform
  /// (x, y) -> (x * m11 + y * m21 + dx, x * m12 + y * m22 + dy), within the target's clip. Once only;
  /// a transform that is not finite draws nothing.
  void Compose(double m11, double m12, double m21, double m22, double dx, double dy);

private:
  Dc& target_;
  base::Rect bounds_;
  Bitmap bitmap_;
  std::unique_ptr<Dc> dc_;
  bool direct_ = false;  // drawing goes straight to the target
  bool turned_ = false;  // ... through the turn given
};

}  // namespace gfx
