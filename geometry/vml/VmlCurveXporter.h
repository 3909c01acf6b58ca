#pragma once
// Makes the VML path text ("m", "l", "c", "x") and the connection sites (o:connectlocs,
// o:connectangles) of an editor drawing from its path data: whole numbers in points from the
// drawing's top-left corner, each truncated toward zero.
#include <string>

#include "platform/drawing/DrawingInterfaces.h"

namespace dgxio {

class VmlCurveXporter {
public:
  enum Letter : int { kMove = 0, kLine = 1, kCurve = 2, kClose = 3, kEnd = 4 };

  /// Reads the drawing's path data. False, with the texts as they were, for a null drawing or one
  /// without path data; a record of an unknown kind, or a curve cut short, ends the path there.
  bool Export(IDrawing* drawing);
  /// The letter, then each point's x and y joined by ",".
  void AppendSegment(Letter letter, const double* points, std::size_t count);
  /// "x,y" with angle 0, after a ";" (locations) and a "," (angles) when not the first.
  void AddConnectionPoint(const double* point);

  std::u16string GetPath() const { return path_; }
  std::u16string GetConnectLocs() const { return locs_; }
  std::u16string GetConnectAngles() const { return angles_; }

private:
  std::u16string path_, locs_, angles_;
};

}  // namespace dgxio
