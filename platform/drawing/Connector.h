#pragma once
// The connector drawing (shape types 32-40): a route from its start to its end, straight, bent or
// curved, whose ends may be glued to connection sites of shapes and then follow them.
#include "platform/drawing/Drawing.h"

namespace drawing {

class ConnectorDrawing final : public DrawingObject<IConnector, IConnectionAdvise> {
public:
  explicit ConnectorDrawing(std::int32_t shapeType = 32);
  ~ConnectorDrawing() override;
  IDrawing* MakeClone() override;
  PageSetKind PageSet() const override { return PageSetKind::Connector; }

  HRESULT Connect(std::int32_t end, std::int32_t site, IConnectionSites* sites, std::uint32_t token) override;
  HRESULT Disconnect(std::int32_t end) override;
  HRESULT SetRouting(std::int32_t routing) override;
  HRESULT GetRouting(std::int32_t* routing) override;
  HRESULT GetEndPoint(std::int32_t end, float* x, float* y) override;
  HRESULT SetEndPoint(std::int32_t end, float x, float y) override;
  HRESULT IsConnected(std::int32_t end, std::int32_t* count) override;
  HRESULT GetConnectedShape(std::int32_t end, IDrawing** out) override;
  HRESULT GetConnectedSite(std::int32_t end, std::int32_t* site) override;
  HRESULT OnSiteChanged(std::uint32_t token) override;
  HRESULT OnSiteGone(std::uint32_t token) override;

  HRESULT DoSetBounds(const BoundsF& bounds) override;
  HRESULT DoSetShapeType(std::int32_t type) override;
  std::int32_t HandleCount() override;
  bool HandlePosition(std::int32_t index, geom::PointF* at) override;
  bool MoveHandle(std::int32_t index, geom::PointF to) override;

protected:
  geom::Geometry BuildLocalGeometry(const geom::RectF& frame) override;
  bool FilledForHitTest() override { return false; }
  bool HasText() const override { return false; }

private:
  ConnectorDrawing(const ConnectorDrawing& other);
  struct Glue {
    IConnectionSites* sites = nullptr;  // not counted when it is a shape of this library (it tells us
                                        // before it goes); counted otherwise
    bool counted = false;
    std::int32_t site = -1;
    std::uint32_t token = 0;
  };
  geom::PointF End(int end) const;
  void PlaceEnds(geom::PointF start, geom::PointF finish);
  void Unglue(int end, bool breakLink);
  bool Reroute(bool notify);
  double Elbow() const;  // adjust value 0 as a fraction of the way from start to end

  std::int32_t routing_ = 0;
  Glue glue_[2];
  bool rerouting_ = false;
};

}  // namespace drawing
