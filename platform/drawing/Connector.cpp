/*
 * Holds a line whose start is the (left, top) corner and whose finish is the (right, bottom)
 * corner of bounds that may run backwards, so direction is kept in the bounds themselves. A glue
 * slot per end records a connection site and the token of a registration made beforehand on the
 * shape. Connecting, a change reported by a shape and a change of bounds all lead to Reroute,
 * which reads the glued sites and lets PlaceEnds write new bounds. The elbow of bent and curved
 * routes comes from adjust value 0.
 */
#include "platform/drawing/Connector.h"

#include <algorithm>
#include <cmath>

#include "platform/drawing/PropertyIds.h"

namespace drawing {
namespace {
// Type 32 gives route 0, 33 to 36 give 1, and higher types give 2.
std::int32_t RoutingOfType(std::int32_t type) { return type <= 32 ? 0 : (type <= 36 ? 1 : 2); }
}  // namespace

ConnectorDrawing::ConnectorDrawing(std::int32_t shapeType) : DrawingObject(shapeType) {
  routing_ = RoutingOfType(shapeType);
}

// The glue is left out on purpose: its tokens name registrations of the original connector, so a
// copy starts with both ends free but in the same place.
ConnectorDrawing::ConnectorDrawing(const ConnectorDrawing& other) : DrawingObject(other), routing_(other.routing_) {}

ConnectorDrawing::~ConnectorDrawing() {
  Unglue(0, true);
  Unglue(1, true);
}

IDrawing* ConnectorDrawing::MakeClone() { auto* copy = new ConnectorDrawing(*this);
  copy->AddRef();
  return copy; }

void ConnectorDrawing::Unglue(int end, bool breakLink) {
  // The slot is emptied before any call goes out, so code that calls back into this connector
  // meanwhile already finds the end free.
  Glue g = glue_[end];
  glue_[end] = {};
  if (!g.sites) return;
  if (breakLink) g.sites->BreakConnection(g.token);
  if (g.counted) g.sites->Release();
}

// Uses the raw corners, not normalized ones, because swapping them would exchange start and
// finish. The result includes the turn.
geom::PointF ConnectorDrawing::End(int end) const {
  BoundsF b = bounds();
  return Rotate(end == 0 ? geom::PointF{b.left, b.top} : geom::PointF{b.right, b.bottom});
}

void ConnectorDrawing::PlaceEnds(geom::PointF start, geom::PointF finish) {
  // Bounds run from the start to the end; a turned connector keeps its turn about the new centre.
  geom::PointF c{(start.x + finish.x) / 2, (start.y + finish.y) / 2};
  // Bounds are stored unturned, so the wanted ends are turned back about their midpoint, which is
  // also the centre of the new bounds; End then turns them forward to the same places. At 90
  // degrees, ends (0,0) and (10,0) are stored as (5,5) and (5,-5).
  double a = -rotation() * 3.14159265358979323846 / 180, cs = std::cos(a), sn = std::sin(a);
  auto back = [&](geom::PointF p) {
    double x = p.x - c.x, y = p.y - c.y;
    return geom::PointF{c.x + x * cs - y * sn, c.y + x * sn + y * cs};
  };
  geom::PointF s = back(start), e = back(finish);
  DrawingBase::DoSetBounds({static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(e.x),
                            static_cast<float>(e.y)});
}

// Returns whether a glued end had to move. An end whose site cannot be read stays where it is, and
// notify writes the bounds even when nothing moved.
bool ConnectorDrawing::Reroute(bool notify) {
  geom::PointF ends[2] = {End(0), End(1)};
  bool moved = false;
  for (int i = 0; i < 2; ++i) {
    if (!glue_[i].sites) continue;
    float x = 0, y = 0;
    if (glue_[i].sites->GetSite(glue_[i].site, &x, &y) != S_OK) continue;
    if (ends[i].x != x || ends[i].y != y) {
      ends[i] = {x, y};
      moved = true;
    }
  }
  if (moved || notify) {
    // PlaceEnds notifies the sink, which may set the bounds again from its callback; the flag
    // keeps that nested DoSetBounds from starting another reroute.
    rerouting_ = true;
    PlaceEnds(ends[0], ends[1]);
    rerouting_ = false;
  }
  return moved;
}

HRESULT ConnectorDrawing::DoSetBounds(const BoundsF& b) {
  HRESULT hr = DrawingBase::DoSetBounds(b);
  // Scaled with a group or moved as a whole: glued ends go back to their sites.
  if (SUCCEEDED(hr) && !rerouting_) Reroute(false);
  return hr;
}

HRESULT ConnectorDrawing::Connect(std::int32_t end, std::int32_t site, IConnectionSites* sites, std::uint32_t token) {
  if (end != 0 && end != 1) return E_INVALIDARG;
  if (!sites) return E_POINTER;
  std::int32_t count = 0;
  if (sites->GetCount(&count) != S_OK || site < 0 || site >= count) return E_INVALIDARG;
  auto* shape = dynamic_cast<ShapeDrawing*>(sites);
  // A shape of this library tells us before it goes, through the registration the token names.
  if (shape && !shape->Holds(token, static_cast<IConnectionAdvise*>(this))) return E_INVALIDARG;
  Glue& g = glue_[end];
  // The registration is the one already held, so just the site index changes. Ungluing here would
  // break the very token that is about to be kept.
  if (g.sites == sites && g.token == token) {
    g.site = site;
  } else {
    Unglue(end, true);  // a replaced token lets go of the old registration
    g.sites = sites;
    // A library shape is not counted because it announces its end through OnSiteGone; other site
    // providers are kept alive by a reference that Unglue gives back.
    g.counted = shape == nullptr;
    if (g.counted) sites->AddRef();
    g.site = site;
    g.token = token;
  }
  Reroute(true);
  return S_OK;
}

HRESULT ConnectorDrawing::Disconnect(std::int32_t end) {
  if (end != 0 && end != 1) return E_INVALIDARG;
  Unglue(end, true);
  return S_OK;
}

HRESULT ConnectorDrawing::SetRouting(std::int32_t routing) {
  if (routing < 0 || routing > 2) return E_INVALIDARG;
  // A type that already names the route is kept: asking for route 1 on type 36 leaves 36, while on
  // type 32 it gives 34.
  routing_ = routing;
  // The shape type names the route: a type of another route becomes its three-segment form.
  if (RoutingOfType(shape_type()) != routing) DrawingBase::DoSetShapeType(routing == 0 ? 32 : (routing == 1 ? 34 : 38));
  Invalidate();
  return S_OK;
}

HRESULT ConnectorDrawing::DoSetShapeType(std::int32_t type) {
  // Types outside 32 to 40 leave the route as it was, though the base still stores them.
  if (type >= 32 && type <= 40) routing_ = RoutingOfType(type);
  return DrawingBase::DoSetShapeType(type);
}

HRESULT ConnectorDrawing::GetRouting(std::int32_t* routing) {
  if (!routing) return E_POINTER;
  *routing = routing_;
  return S_OK;
}

HRESULT ConnectorDrawing::GetEndPoint(std::int32_t end, float* x, float* y) {
  if (end != 0 && end != 1) return E_INVALIDARG;
  if (!x || !y) return E_POINTER;
  geom::PointF p = End(end);
  *x = static_cast<float>(p.x);
  *y = static_cast<float>(p.y);
  return S_OK;
}

HRESULT ConnectorDrawing::SetEndPoint(std::int32_t end, float x, float y) {
  if (end != 0 && end != 1) return E_INVALIDARG;
  if (!std::isfinite(x) || !std::isfinite(y)) return E_INVALIDARG;
  // An end placed by hand gives up its glue first, or the next reroute would pull it back to the
  // site. The other end keeps its glue.
  Unglue(end, true);
  geom::PointF ends[2] = {End(0), End(1)};
  ends[end] = {x, y};
  rerouting_ = true;
  PlaceEnds(ends[0], ends[1]);
  rerouting_ = false;
  return S_OK;
}

HRESULT ConnectorDrawing::IsConnected(std::int32_t end, std::int32_t* count) {
  if (end != 0 && end != 1) return E_INVALIDARG;
  if (!count) return E_POINTER;
  *count = glue_[end].sites ? 1 : 0;
  return S_OK;
}

HRESULT ConnectorDrawing::GetConnectedShape(std::int32_t end, IDrawing** out) {
  if (end != 0 && end != 1) return E_INVALIDARG;
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!glue_[end].sites) return E_FAIL;
  return glue_[end].sites->QueryInterface(IDrawing::kIID, reinterpret_cast<void**>(out));
}

HRESULT ConnectorDrawing::GetConnectedSite(std::int32_t end, std::int32_t* site) {
  if (end != 0 && end != 1) return E_INVALIDARG;
  if (!site) return E_POINTER;
  *site = glue_[end].sites ? glue_[end].site : -1;
  return S_OK;
}

HRESULT ConnectorDrawing::OnSiteChanged(std::uint32_t token) {
  for (const auto& g : glue_)
    if (g.sites && g.token == token) {
      // One pass reads the sites of both ends, so the first match is enough.
      Reroute(false);
      return S_OK;
    }
  return S_FALSE;  // a registration this connector never took up
}

HRESULT ConnectorDrawing::OnSiteGone(std::uint32_t token) {
  // The link is not broken from this side, since the shape has already taken it off its list. Both
  // slots are checked because they can carry the same token.
  for (int i = 0; i < 2; ++i)
    if (glue_[i].sites && glue_[i].token == token) Unglue(i, false);
  return S_OK;
}

double ConnectorDrawing::Elbow() const {
  auto v = const_cast<ConnectorDrawing*>(this)->attributes().Find(prop::kAdjustValue, true);
  // Without a numeric value the elbow sits halfway, 10800 / 21600 = 0.5. Values are not clamped,
  // so a negative one puts the elbow before the start.
  std::int32_t a = (v && std::holds_alternative<std::int32_t>(*v)) ? std::get<std::int32_t>(*v) : 10800;
  return a / 21600.0;
}

geom::Geometry ConnectorDrawing::BuildLocalGeometry(const geom::RectF& f) {
  // Routes run from (left, top) to (right, bottom) of the frame; the flips point them the right way.
  geom::Geometry g;
  geom::SubPath path;
  path.fill = geom::PathFill::None;
  geom::PointF s{f.left, f.top}, e{f.right, f.bottom};
  double xm = f.left + Elbow() * f.Width();
  path.segments.push_back({geom::SegmentKind::MoveTo, {s, {}, {}}});
  if (routing_ == 1) {
    path.segments.push_back({geom::SegmentKind::LineTo, {{xm, s.y}, {}, {}}});
    path.segments.push_back({geom::SegmentKind::LineTo, {{xm, e.y}, {}, {}}});
    path.segments.push_back({geom::SegmentKind::LineTo, {e, {}, {}}});
  } else if (routing_ == 2) {
    // The two curves meet at the middle of the elbow line. In a frame from (0,0) to (100,50) with
    // the default elbow they join at (50,25), where the bent route has its vertical piece at x =
    // 50.
    double ym = (s.y + e.y) / 2;
    path.segments.push_back({geom::SegmentKind::CubicTo, {{xm, s.y}, {xm, s.y}, {xm, ym}}});
    path.segments.push_back({geom::SegmentKind::CubicTo, {{xm, e.y}, {xm, e.y}, e}});
  } else {
    path.segments.push_back({geom::SegmentKind::LineTo, {e, {}, {}}});
  }
  g.outline.paths.push_back(std::move(path));
  if (routing_ != 0) {
    geom::Handle h;
    h.at = {xm, (s.y + e.y) / 2};
    // Ties the handle's horizontal movement to adjust value 0, the one Elbow reads; the vertical
    // position follows from the frame.
    h.xAdjust = 0;
    g.handles.push_back(h);
  }
  return g;
}

std::int32_t ConnectorDrawing::HandleCount() { return routing_ == 0 ? 0 : 1; }

bool ConnectorDrawing::HandlePosition(std::int32_t index, geom::PointF* at) {
  if (index != 0 || routing_ == 0) return false;
  return DrawingBase::HandlePosition(index, at);
}

bool ConnectorDrawing::MoveHandle(std::int32_t index, geom::PointF to) {
  if (index != 0 || routing_ == 0) return false;
  return DrawingBase::MoveHandle(index, to);
}

}  // namespace drawing
