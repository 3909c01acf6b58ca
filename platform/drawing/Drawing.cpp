/*
 * Turns a shape type, adjust values and bounds into geometry, and answers drawing, hit tests,
 * handles and connection sites from one cached result. The cached geometry is mirrored for flips
 * but not turned; rotation is applied to points on the way out and undone on points coming in.
 * Setters invalidate the cache before they notify glued connectors and the sink, so that callbacks
 * read the new state. Freeform outlines keep their points in a frame of their own, which is mapped
 * to the current bounds when they are built or edited. The functions at the end give the text
 * frame and the combined turn of a drawing and its groups.
 */
#include "platform/drawing/Drawing.h"
#include "platform/drawing/paint/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/drawing/DrawingGroup.h"
#include "platform/drawing/Placement.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/drawing/ReaderThread.h"

namespace drawing {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Used when the line is on but no usable width is set.
constexpr float kDefaultLineWidth = 0.75f;

double DistanceToSegment(geom::PointF p, geom::PointF a, geom::PointF b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  // Projects p onto the line and limits the result to the segment. A segment of zero length gives
  // t = 0, which makes this the distance to point a instead of a division by zero.
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

geom::PointF MapPoint(const RectMap& m, geom::PointF p) { return m(p); }

// Moves outline, text rectangles, sites and handles with the same map so that they stay together.
// Rectangle corners are sorted again because a mirroring map swaps them.
void MapGeometry(geom::Geometry& g, const RectMap& m) {
  for (auto& path : g.outline.paths)
    for (auto& s : path.segments)
      for (auto& p : s.p) p = MapPoint(m, p);
  for (auto& r : g.textRects) {
    geom::PointF a = m({r.left, r.top}), b = m({r.right, r.bottom});
    r = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  }
  for (auto& s : g.sites) s.at = m(s.at);
  for (auto& h : g.handles) {
    h.at = m(h.at);
    h.center = m(h.center);
  }
}

bool Contains(const geom::RectF& r, double x, double y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

bool IsTextArtType(std::int32_t t) { return (t >= 24 && t <= 31) || (t >= 136 && t <= 175); }

// The handles snapshot handed out by GetHandles.
class HandleFace final : public com::Object<IDrawingHandle> {
public:
  // The reference on owner keeps the drawing alive, and with it base, which is the same object and
  // is not counted. The index is looked up at each call, so a handle reports the current position
  // and fails once the shape no longer has that many handles.
  HandleFace(IDrawing* owner, DrawingBase* base, std::int32_t index) : owner_(owner), base_(base), index_(index) {
    owner_->AddRef();
  }
  ~HandleFace() override { owner_->Release(); }
  HRESULT GetPosition(float* x, float* y) override {
    if (!x || !y) return E_POINTER;
    geom::PointF at;
    if (!base_->HandlePosition(index_, &at)) return E_FAIL;
    *x = static_cast<float>(at.x);
    *y = static_cast<float>(at.y);
    return S_OK;
  }
  HRESULT Move(float x, float y) override { return base_->MoveHandle(index_, {x, y}) ? S_OK : E_FAIL; }
  HRESULT GetKind(std::int32_t* kind) override {
    if (!kind) return E_POINTER;
    *kind = 1;
    return S_OK;
  }

private:
  IDrawing* owner_;
  DrawingBase* base_;
  std::int32_t index_;
};

class HandleList final : public com::Object<IDrawingHandles> {
public:
  // The count is fixed when the list is made; a later change of shape type does not alter it.
  HandleList(IDrawing* owner, DrawingBase* base) : owner_(owner), base_(base), count_(base->HandleCount()) {
    owner_->AddRef();
  }
  ~HandleList() override { owner_->Release(); }
  HRESULT Item(const VARIANT& index, IDrawingHandle** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Indexes start at 0 and must arrive as a 16-bit or 32-bit integer. Other variant types are a
    // type mismatch, not an invalid index.
    std::int32_t i = -1;
    if (index.vt() == VT_I2)
      i = index.i2();
    else if (index.vt() == VT_I4)
      i = index.i4();
    else
      return DISP_E_TYPEMISMATCH;
    if (i < 0 || i >= count_) return E_INVALIDARG;
    *out = com::MakeObject<HandleFace>(owner_, base_, i);
    return S_OK;
  }
  HRESULT GetCount(std::int32_t* count) override {
    if (!count) return E_POINTER;
    *count = count_;
    return S_OK;
  }

private:
  IDrawing* owner_;
  DrawingBase* base_;
  std::int32_t count_;
};

}  // namespace

// Reversed corners stand for flips, so code that needs a plain rectangle goes through here.
geom::RectF BoundsF::Normalized() const {
  return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// Maps each axis by scale and offset. From 0..10 to 20..40 gives scale 2 and offset 20, so 5
// becomes 30.
RectMap RectMap::Between(const geom::RectF& from, const geom::RectF& to) {
  RectMap m;
  if (from.Width() != 0) {
    m.sx = to.Width() / from.Width();
    m.dx = to.left - from.left * m.sx;
  } else {
    m.dx = to.left - from.left;  // nothing to scale: move only
  }
  if (from.Height() != 0) {
    m.sy = to.Height() / from.Height();
    m.dy = to.top - from.top * m.sy;
  } else {
    m.dy = to.top - from.top;
  }
  return m;
}

// The result is borrowed: the reference from QueryInterface is given back before returning, so the
// caller must hold the object itself. An IDrawing that is not built on DrawingBase gives null.
DrawingBase* AsDrawing(IUnknown* unknown) {
  if (!unknown) return nullptr;
  IDrawing* d = nullptr;
  if (FAILED(unknown->QueryInterface(IDrawing::kIID, reinterpret_cast<void**>(&d))) || !d) return nullptr;
  auto* base = dynamic_cast<DrawingBase*>(d);
  d->Release();
  return base;
}

// ---------------------------------------------------------------------------------------------
// DrawingBase

DrawingBase::DrawingBase(std::int32_t shapeType) : shapeType_(shapeType), attrs_(NewAttributeSet()) {
  attrs_->SetObserver(this);
}

// The copy gets its own attribute set, so later edits do not reach the original. Id and custom
// geometry are carried over; sink and parent are not, so a clone starts outside any group.
DrawingBase::DrawingBase(const DrawingBase& other)
    : AttributeObserver(),
      id_(other.id_),
      shapeType_(other.shapeType_),
      bounds_(other.bounds_),
      rotation_(other.rotation_),
      attrs_(nullptr),
      custom_(other.custom_) {
  IAttributeSet* copy = nullptr;
  other.attrs_->Clone(&copy);
  attrs_ = static_cast<AttributeSet*>(copy);
  attrs_->SetObserver(this);
}

DrawingBase::~DrawingBase() {
  // Others may still hold the set through DoGetAttributes. Without this, a change made after the
  // drawing is gone would call a dead observer.
  attrs_->SetObserver(nullptr);
  attrs_->Release();
}

// Colours resolved by the previous sink say nothing about what the new one would answer, so they
// are dropped.
void DrawingBase::set_sink(IClientObjectSink* sink) {
  sink_ = sink;
  std::lock_guard lock(colorLock_);
  colors_.clear();
}

// Only marks the cache stale; the next EnsureCache rebuilds it.
void DrawingBase::Invalidate() { cacheValid_.store(false, std::memory_order_release); }

void DrawingBase::NotifyBoundsChanged() {
  // Must come first: connectors told by OnPlacementChanged ask for sites at once and would
  // otherwise get the old ones.
  Invalidate();
  OnPlacementChanged();
  if (sink_) sink_->OnBoundsChanged();
}

void DrawingBase::OnAttributesChanged() {
  Invalidate();
  if (sink_) {
    // The sink may write to the set while it handles the event. Reports are suspended so that such
    // writes do not lead back here.
    attrs_->SuspendReports(true);
    sink_->OnAttributeEvent(kEventChanged, attrs_);
    attrs_->SuspendReports(false);
  }
}

AdjustValues DrawingBase::Adjusts() const {
  AdjustValues a;
  for (int i = 0; i < prop::kAdjustCount; ++i) {
    auto v = attrs_->Find(prop::kAdjustValue + i, true);
    // A missing or non-numeric property leaves the slot at its default, so the shape's definition
    // can supply the value.
    if (v && std::holds_alternative<std::int32_t>(*v)) a[i] = std::get<std::int32_t>(*v);
  }
  return a;
}

std::uint32_t DrawingBase::GeometryFlagsOf() const {
  return IsTextArtType(shapeType_) ? std::uint32_t{kGeometryTextArt} : 0u;
}

geom::Geometry DrawingBase::BuildLocalGeometry(const geom::RectF& frame) {
  return BuildGeometry(shapeType_, Adjusts(), frame, GeometryFlagsOf());
}

bool DrawingBase::FilledForHitTest() {
  // A picture makes the interior solid to the pointer even with the fill switched off.
  return attrs_->WordOr(prop::kFilled, 1) != 0 || attrs_->Find(prop::kPictureId, true).has_value();
}

// An empty value removes the custom outline and returns to the geometry of the shape type.
void DrawingBase::SetCustom(std::optional<geom::Geometry> geometry) {
  custom_ = std::move(geometry);
  NotifyBoundsChanged();
}

// Turns clockwise on a y-down slide about the centre of the bounds: at 90 degrees a point 1 to the
// right of the centre ends up 1 below it.
geom::PointF DrawingBase::Rotate(geom::PointF p) const {
  if (rotation_ == 0) return p;
  geom::RectF f = bounds().Normalized();
  double cx = (f.left + f.right) / 2, cy = (f.top + f.bottom) / 2;
  double a = rotation_ * kPi / 180, c = std::cos(a), s = std::sin(a);
  double x = p.x - cx, y = p.y - cy;
  return {cx + x * c - y * s, cy + x * s + y * c};
}

// The inverse of Rotate, about the same centre; the two must change together.
geom::PointF DrawingBase::Unrotate(geom::PointF p) const {
  if (rotation_ == 0) return p;
  geom::RectF f = bounds().Normalized();
  double cx = (f.left + f.right) / 2, cy = (f.top + f.bottom) / 2;
  double a = -rotation_ * kPi / 180, c = std::cos(a), s = std::sin(a);
  double x = p.x - cx, y = p.y - cy;
  return {cx + x * c - y * s, cy + x * s + y * c};
}

// The result is mirrored but not turned, and callers apply Rotate themselves. Custom geometry is
// mirrored too.
geom::Geometry DrawingBase::GeometryInSlideSpace() {
  geom::RectF frame = bounds_.Normalized();
  geom::Geometry g;
  if (custom_) {
    g = *custom_;
  } else {
    g = BuildLocalGeometry(frame);
  }
  // Mirror about the centre for the flips that reversed corners express.
  if (IsFlippedH() || IsFlippedV()) {
    RectMap m;
    if (IsFlippedH()) {
      m.sx = -1;
      // With scale -1 this gives x' = left + right - x: in a frame from 10 to 30, 12 becomes 28
      // and the edges change places.
      m.dx = frame.left + frame.right;
    }
    if (IsFlippedV()) {
      m.sy = -1;
      m.dy = frame.top + frame.bottom;
    }
    MapGeometry(g, m);
  }
  return g;
}

// Checks before and after taking the lock, so a valid cache costs no lock and a thread that waited
// does not build again. A changed geometry generation makes the cache stale even when this drawing
// itself did not change.
const DrawingBase::Cache& DrawingBase::EnsureCache() {
  std::uint64_t generation = GeometryGeneration();
  if (cacheValid_.load(std::memory_order_acquire) && cacheGeneration_ == generation) return cache_;
  std::lock_guard lock(cacheLock_);
  if (cacheValid_.load(std::memory_order_acquire) && cacheGeneration_ == generation) return cache_;
  Cache c;
  c.geometry = GeometryInSlideSpace();
  geom::RectF frame = bounds_.Normalized();
  c.textRect = c.geometry.textRects.empty() ? frame : c.geometry.textRects.front();
  for (std::size_t index = 0; index < c.geometry.outline.paths.size(); ++index) {
    const auto& path = c.geometry.outline.paths[index];
    geom::Outline one;
    one.paths.push_back(path);
    bool closed = std::any_of(path.segments.begin(), path.segments.end(),
                              [](const geom::Segment& s) { return s.kind == geom::SegmentKind::Close; });
    for (auto& poly : geom::Flatten(one, 0.05)) {
      // These four lists run in parallel, one entry per polyline. A sub-path can flatten into
      // several polylines, and the path index lets the hit test group them again.
      c.polys.push_back(std::move(poly));
      c.polyFilled.push_back(path.fill != geom::PathFill::None);
      c.polyClosed.push_back(closed);
      c.polyPath.push_back(index);
    }
  }
  bool lineOn = attrs_->WordOr(prop::kLine, 1) != 0;
  if (lineOn) {
    float w = kDefaultLineWidth;
    if (auto v = attrs_->Find(prop::kLineWidth, true); v && std::holds_alternative<std::int32_t>(*v)) {
      // The property word holds the bits of a float. Negative and non-finite widths leave the
      // default in place, and large ones stop at 1000.
      float f = prop::BitsFloat(std::get<std::int32_t>(*v));
      if (std::isfinite(f) && f >= 0) w = std::min(f, 1000.0f);
    }
    c.halfLine = w / 2.0;
  }
  c.filled = FilledForHitTest();
  // Outer bounds: every outline point turned into slide space, grown by half the line.
  double l = std::numeric_limits<double>::infinity(), t = l, r = -l, b = -l;
  auto take = [&](geom::PointF p) {
    // Points are turned before they are measured, because the box of a turned shape is not the
    // turned box.
    p = Rotate(p);
    l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
  };
  for (const auto& poly : c.polys)
    for (const auto& p : poly) take(p);
  // With no outline the limits would stay infinite, so the corners of the frame stand in.
  if (c.polys.empty()) {
    take({frame.left, frame.top}), take({frame.right, frame.top});
    take({frame.left, frame.bottom}), take({frame.right, frame.bottom});
  }
  c.outer = {l - c.halfLine, t - c.halfLine, r + c.halfLine, b + c.halfLine};
  cache_ = std::move(c);
  cacheGeneration_ = generation;
  // The flag is stored last, with release order, so a thread that sees it set also sees the cache
  // contents written before it.
  cacheValid_.store(true, std::memory_order_release);
  return cache_;
}

geom::RectF DrawingBase::OuterBounds() { return EnsureCache().outer; }

// Plain colours are returned as they are. Flagged ones go to the sink, and the answer is
// remembered per property. Nothing is returned for an absent, non-numeric or "no colour" value,
// without a sink, or when the sink fails.
std::optional<std::uint32_t> DrawingBase::ResolvedColor(std::int32_t propertyId) {
  auto v = attrs_->Find(propertyId, true);
  if (!v || !std::holds_alternative<std::int32_t>(*v)) return std::nullopt;
  auto value = static_cast<std::uint32_t>(std::get<std::int32_t>(*v));
  if (!prop::IsFlaggedColor(value)) return value;
  if (prop::IsNoColor(value)) return std::nullopt;
  std::lock_guard lock(colorLock_);
  if (attrs_->Find(prop::kColorsChanged, false)) {
    // The program marks a set whose fills or colours changed: forget what was resolved before.
    colors_.clear();
    // A reader thread leaves the marker for the user-interface thread's next draw to take back.
    if (!OnReaderThread()) attrs_->RemoveQuietly(prop::kColorsChanged);
  }
  auto it = colors_.find(propertyId);
  // The stored word must match as well, so a property that was given another colour is resolved
  // again without clearing the map.
  if (it != colors_.end() && it->second.value == value) return it->second.rgb;
  if (!sink_) return std::nullopt;
  std::uint32_t rgb = 0;
  // A failure is not remembered; the next request asks the sink again.
  if (sink_->ResolveColor(0, propertyId, value, &rgb) != S_OK) return std::nullopt;
  colors_[propertyId] = {value, rgb};
  return rgb;
}

HRESULT DrawingBase::DoDraw(IDrawingsDrawContext* context) {
  // Cache and colours are brought up to date before the context is called. The colour results are
  // not used here: the calls fill the map that later requests are answered from.
  EnsureCache();
  // Fill, line and shadow colours, in drawing order, as the properties ask for them.
  if (attrs_->WordOr(prop::kFilled, 1) != 0) {
    ResolvedColor(prop::kFillColor);
    if (attrs_->WordOr(prop::kFillType, 0) != 0) ResolvedColor(prop::kFillBackColor);
  }
  if (attrs_->WordOr(prop::kLine, 1) != 0) ResolvedColor(prop::kLineColor);
  if (attrs_->WordOr(prop::kShadow, 0) != 0) ResolvedColor(prop::kShadowColor);
  // The look (shadow, fill, line) comes from the paint context, the content from the program.
  if (context) context->DrawShape(Self());
  // The sink is asked to paint even when there is no context.
  if (sink_) sink_->Paint(1, context, 0);
  return S_OK;
}

HRESULT DrawingBase::DoGetAttributes(IAttributeSet** out) {
  if (!out) return E_POINTER;
  attrs_->AddRef();
  *out = attrs_;
  return S_OK;
}

HRESULT DrawingBase::DoGetOuterBounds(float* left, float* top, float* right, float* bottom) {
  if (!left || !top || !right || !bottom) return E_POINTER;
  geom::RectF r = OuterBounds();
  *left = static_cast<float>(r.left), *top = static_cast<float>(r.top);
  *right = static_cast<float>(r.right), *bottom = static_cast<float>(r.bottom);
  return S_OK;
}

HRESULT DrawingBase::DoGetBounds(float* left, float* top, float* right, float* bottom) {
  if (!left || !top || !right || !bottom) return E_POINTER;
  BoundsF b = bounds();
  *left = b.left, *top = b.top, *right = b.right, *bottom = b.bottom;
  return S_OK;
}

HRESULT DrawingBase::DoGetHandles(IDrawingHandles** out) {
  if (!out) return E_POINTER;
  *out = com::MakeObject<HandleList>(Self(), this);
  return S_OK;
}

HRESULT DrawingBase::DoSetBounds(const BoundsF& b) {
  // A single NaN or infinity would spread through centre, map and outer bounds. Reversed corners
  // are accepted, as they express flips.
  if (!std::isfinite(b.left) || !std::isfinite(b.top) || !std::isfinite(b.right) || !std::isfinite(b.bottom))
    return E_INVALIDARG;
  bounds_ = b;
  NotifyBoundsChanged();
  return S_OK;
}

// Tests in order of precedence: outline, then the sink's content, then the filled interior. A miss
// is still S_OK, with kHitNone in part.
HRESULT DrawingBase::DoHitTest(float x, float y, float tolerance, std::int32_t* part) {
  if (!part) return E_POINTER;
  *part = kHitNone;
  // Written as a negation so that NaN also becomes 0.
  if (!(tolerance >= 0)) tolerance = 0;
  const Cache& c = EnsureCache();
  // The outer bounds already include turn and line width, so the untouched point is compared. This
  // turns away distant points before the walk over the segments.
  if (x < c.outer.left - tolerance || x > c.outer.right + tolerance || y < c.outer.top - tolerance ||
      y > c.outer.bottom + tolerance)
    return S_OK;
  // The polylines are stored unturned, so the point is turned back instead of turning each of
  // them.
  geom::PointF p = Unrotate({x, y});
  double reach = tolerance + c.halfLine;
  // Even-odd within each sub-path (its polylines come one after another); the interior is that of
  // any of them.
  bool inside = false, oddInPath = false;
  std::size_t currentPath = 0;
  for (std::size_t i = 0; i < c.polys.size(); ++i) {
    const auto& poly = c.polys[i];
    std::size_t n = poly.size();
    for (std::size_t k = 0; k + 1 < n; ++k)
      if (DistanceToSegment(p, poly[k], poly[k + 1]) <= reach) {
        *part = kHitOutline;
        return S_OK;
      }
    // Flattened polylines need not repeat their first point, so the closing edge of a closed
    // sub-path is tested on its own.
    if (c.polyClosed[i] && n > 1 && DistanceToSegment(p, poly[n - 1], poly[0]) <= reach) {
      *part = kHitOutline;
      return S_OK;
    }
    if (!c.polyFilled[i] || n < 3) continue;
    // Even-odd rule, each polyline closed.
    bool odd = false;
    for (std::size_t k = 0, j = n - 1; k < n; j = k++) {
      const auto& a = poly[k];
      const auto& b = poly[j];
      // Counts edges crossed by a ray to the right. The first condition rules out horizontal
      // edges, which also keeps the division from dividing by zero.
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) odd = !odd;
    }
    // A new sub-path starts a new count. For a ring made of two polylines in one sub-path, a point
    // in the hole is odd in both, which cancels out and leaves it outside.
    if (c.polyPath[i] != currentPath) {
      inside = inside || oddInPath;
      oddInPath = false;
      currentPath = c.polyPath[i];
    }
    if (odd) oddInPath = !oddInPath;
  }
  inside = inside || oddInPath;
  if (HasText() && sink_ && Contains(c.textRect, p.x, p.y)) {
    std::int32_t flags = 0;
    // Type 75 has its content tested without asking; other types need bit 0 of the sink's content
    // flags.
    bool ask = shapeType_ == 75;
    if (!ask && sink_->GetContentFlags(&flags) >= 0) ask = (flags & 1) != 0;
    if (ask) {
      std::int32_t content = 0;
      // The sink gets the point as it came in, still turned, not the p used above.
      if (sink_->HitTestContent(x, y, tolerance, &content) == S_OK && content != 0) {
        *part = content == kHitText ? kHitText : kHitInterior;
        return S_OK;
      }
    }
  }
  if (inside && c.filled) *part = kHitInterior;
  return S_OK;
}

HRESULT DrawingBase::DoSetRotation(float degrees) {
  if (!std::isfinite(degrees)) return E_INVALIDARG;
  // Stored as given, without reduction to one full turn.
  rotation_ = degrees;
  NotifyBoundsChanged();
  return S_OK;
}

// A drawing without a parent has no place in an order: the index is -1 and the result E_FAIL.
HRESULT DrawingBase::DoGetZIndex(std::int32_t* index) {
  if (!index) return E_POINTER;
  *index = parent_ ? parent_->IndexOf(this) : -1;
  return *index >= 0 ? S_OK : E_FAIL;
}

HRESULT DrawingBase::DoChangeZOrder(std::int32_t code) {
  if (!parent_) return E_FAIL;
  return parent_->Reorder(this, code);
}

HRESULT DrawingBase::DoUpdate(std::int32_t flags) {
  if (flags & kUpdateText) Invalidate();
  if (flags & kUpdateAfterImport) return DoAttributeState(1, nullptr);
  return S_OK;
}

HRESULT DrawingBase::DoSetShapeType(std::int32_t type) {
  // Setting the same type again keeps a custom outline; a real change drops it, since it belonged
  // to the old type.
  if (type == shapeType_) return S_OK;
  shapeType_ = type;
  custom_.reset();
  NotifyBoundsChanged();
  return S_OK;
}

HRESULT DrawingBase::DoAttributeState(std::int32_t mode, IAttributeSet** out) {
  if (mode == 2) {
    if (!out) return E_POINTER;
    // Own and inherited values in one set without a parent.
    AttributeSet* combined = NewAttributeSet();
    std::vector<IAttributeSet*> chain;
    for (IAttributeSet* s = attrs_; s;) {
      chain.push_back(s);
      auto* native = dynamic_cast<AttributeSet*>(s);
      // The walk ends at a set from another implementation, because its parent cannot be read
      // through this class; that set itself is still included.
      s = native ? native->Parent() : nullptr;
    }
    // Goes from the farthest ancestor to the own set, so nearer values are applied after those
    // they override.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) combined->CopyFrom(*it, 0);
    *out = combined;
    return S_OK;
  }
  if (mode == 1) {
    // The import has set the attributes: the sink reads what it needs, then sees one change.
    if (sink_) {
      attrs_->SuspendReports(true);
      sink_->OnAttributeEvent(kEventReadBack, attrs_);
      attrs_->SuspendReports(false);
    }
    OnAttributesChanged();
    return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT DrawingBase::DoWriteAttributesOut(IAttributeSet** out) {
  if (!out) return E_POINTER;
  IAttributeSet* copy = nullptr;
  attrs_->Clone(&copy);
  // The sink adds its values to the copy, so writing out leaves the drawing's own attributes
  // alone. The caller receives the copy's reference.
  if (sink_) sink_->OnAttributeEvent(kEventWriteOut, copy);
  *out = copy;
  return S_OK;
}

HRESULT DrawingBase::DoReadAttributesIn(IAttributeSet* set) {
  if (!set) return E_INVALIDARG;
  // Copying and the sink's read-back would each report changes; they are held back and replaced by
  // the single report at the end.
  attrs_->SuspendReports(true);
  attrs_->CopyFrom(set, 0);
  if (sink_) sink_->OnAttributeEvent(kEventReadBack, attrs_);
  attrs_->SuspendReports(false);
  OnAttributesChanged();
  return S_OK;
}

std::int32_t DrawingBase::HandleCount() {
  return static_cast<std::int32_t>(EnsureCache().geometry.handles.size());
}

bool DrawingBase::HandlePosition(std::int32_t index, geom::PointF* at) {
  const auto& handles = EnsureCache().geometry.handles;
  if (index < 0 || static_cast<std::size_t>(index) >= handles.size()) return false;
  *at = Rotate(handles[index].at);
  return true;
}

bool DrawingBase::MoveHandle(std::int32_t index, geom::PointF to) {
  geom::Handle h;
  {
    const auto& handles = EnsureCache().geometry.handles;
    if (index < 0 || static_cast<std::size_t>(index) >= handles.size()) return false;
    // Copied, not kept as a reference: the SetValue calls below invalidate the cache, and a
    // callback may rebuild it.
    h = handles[index];
  }
  geom::RectF f = bounds_.Normalized();
  // Building mirrors first and turns afterwards, so the way back undoes the turn first and the
  // flips second.
  geom::PointF p = Unrotate(to);
  // Back into the frame before the flips, then into the 21600 space of the adjust values.
  if (IsFlippedH()) p.x = f.left + f.right - p.x;
  if (IsFlippedV()) p.y = f.top + f.bottom - p.y;
  // The shape's definition knows how its handles map onto adjust values; the generic mapping below
  // serves the sources that leave it to us.
  if (auto moved = MoveGeometryHandle(shapeType_, Adjusts(), f, GeometryFlagsOf(), static_cast<std::size_t>(index), p)) {
    // Slots without a value are adjust values the handle does not control, and they are left
    // alone.
    for (int i = 0; i < prop::kAdjustCount && i < static_cast<int>(moved->size()); ++i)
      if ((*moved)[i]) attrs_->SetValue(prop::kAdjustValue + i, *(*moved)[i]);
    return true;
  }
  auto clampTo = [](double v, const std::optional<double>& lo, const std::optional<double>& hi) {
    if (lo) v = std::max(v, *lo);
    if (hi) v = std::min(v, *hi);
    return v;
  };
  auto store = [&](int adjust, double v) {
    // A negative index means the handle does not move along that axis. The clamp comes before
    // rounding so that the result fits 32 bits.
    if (adjust < 0 || adjust >= prop::kAdjustCount || !std::isfinite(v)) return;
    v = std::clamp(v, -2147483648.0, 2147483647.0);
    attrs_->SetValue(prop::kAdjustValue + adjust, static_cast<std::int32_t>(std::lround(v)));
  };
  if (h.polar) {
    double dx = p.x - h.center.x, dy = p.y - h.center.y;
    // Polar handles keep a radius in 21600ths of the width and an angle in degrees times 65536, so
    // straight down, at 90 degrees, is 5898240.
    double scale = f.Width() != 0 ? 21600.0 / f.Width() : 1;
    store(h.xAdjust, clampTo(std::hypot(dx, dy) * scale, h.xMin, h.xMax));
    store(h.yAdjust, clampTo(std::atan2(dy, dx) * 180 / kPi * 65536.0, h.yMin, h.yMax));
  } else {
    // In a frame starting at 100 and 200 wide, dragging to 150 stores 50 * 21600 / 200 = 5400. An
    // axis without extent is skipped, as there is nothing to divide by.
    if (f.Width() != 0) store(h.xAdjust, clampTo((p.x - f.left) * 21600.0 / f.Width(), h.xMin, h.xMax));
    if (f.Height() != 0) store(h.yAdjust, clampTo((p.y - f.top) * 21600.0 / f.Height(), h.yMin, h.yMax));
  }
  return true;
}

bool SetCustomGeometry(IDrawing* drawing, std::optional<geom::Geometry> geometry) {
  DrawingBase* base = AsDrawing(drawing);
  if (!base) return false;
  base->SetCustom(std::move(geometry));
  return true;
}

// ---------------------------------------------------------------------------------------------
// ShapeDrawing

ShapeDrawing::ShapeDrawing(std::int32_t shapeType, bool textArtClass)
    : DrawingObject(shapeType), textArtClass_(textArtClass) {}

// The links are not copied: connectors glued to the original stay with it, and the copy starts
// with none.
ShapeDrawing::ShapeDrawing(const ShapeDrawing& other) : DrawingObject(other), textArtClass_(other.textArtClass_) {}

ShapeDrawing::~ShapeDrawing() {
  // Connectors glued here let go of this shape before it goes.
  auto links = std::move(links_);
  // The list is emptied before the calls, so a connector that answers with BreakConnection finds
  // no link and the reference is not released twice.
  for (auto& link : links) {
    link.advise->OnSiteGone(link.token);
    link.advise->Release();
  }
}

PageSetKind ShapeDrawing::PageSet() const {
  switch (shape_type()) {
    case 202: return PageSetKind::TextBox;
    case 75: return PageSetKind::Picture;
    case 20: return PageSetKind::Line;
    default: return PageSetKind::Shape;
  }
}

IDrawing* ShapeDrawing::MakeClone() { auto* copy = new ShapeDrawing(*this);
  copy->AddRef();
  return copy; }

// The text art class builds as text art whatever its type; others do so by type.
std::uint32_t ShapeDrawing::GeometryFlagsOf() const {
  return (textArtClass_ || IsTextArtType(shape_type())) ? std::uint32_t{kGeometryTextArt} : 0u;
}

geom::Geometry ShapeDrawing::BuildLocalGeometry(const geom::RectF& frame) {
  return BuildGeometry(shape_type(), Adjusts(), frame, GeometryFlagsOf());
}

bool ShapeDrawing::FilledForHitTest() { return DrawingBase::FilledForHitTest(); }

void ShapeDrawing::OnPlacementChanged() {
  if (links_.empty()) return;
  // Tell every glued connector; a connector may break its link while it is told.
  std::vector<std::pair<std::uint32_t, IConnectionAdvise*>> told;
  for (auto& link : links_) {
    // Both the copied list and this extra reference are needed: a callback can change links_ and
    // drop the last other reference to a connector still waiting its turn.
    link.advise->AddRef();
    told.emplace_back(link.token, link.advise);
  }
  for (auto& [token, advise] : told) {
    advise->OnSiteChanged(token);
    advise->Release();
  }
}

HRESULT ShapeDrawing::GetCount(std::int32_t* count) {
  if (!count) return E_POINTER;
  *count = static_cast<std::int32_t>(EnsureCache().geometry.sites.size());
  return S_OK;
}

HRESULT ShapeDrawing::GetSite(std::int32_t index, float* x, float* y) {
  if (!x || !y) return E_POINTER;
  const auto& sites = EnsureCache().geometry.sites;
  if (index < 0 || static_cast<std::size_t>(index) >= sites.size()) return E_INVALIDARG;
  // Sites come from the unturned cache, so the turn is added here; connectors compare the result
  // with slide positions.
  geom::PointF p = Rotate(sites[index].at);
  *x = static_cast<float>(p.x);
  *y = static_cast<float>(p.y);
  return S_OK;
}

// Registers a listener for a site and returns the token that names the link. The same listener
// asking again for the same site gets its existing token, without a second reference.
HRESULT ShapeDrawing::MakeConnection(std::int32_t site, IConnectionAdvise* advise, std::uint32_t* token) {
  if (!advise || !token) return E_POINTER;
  std::int32_t count = 0;
  GetCount(&count);
  if (site < 0 || site >= count) return E_INVALIDARG;
  for (const auto& link : links_)
    if (link.advise == advise && link.site == site) {
      *token = link.token;
      return S_OK;
    }
  advise->AddRef();
  links_.push_back({nextToken_, site, advise});
  *token = nextToken_++;
  // Skips 0 when the counter wraps, so 0 never names a link.
  if (nextToken_ == 0) nextToken_ = 1;
  return S_OK;
}

bool ShapeDrawing::Holds(std::uint32_t token, const IConnectionAdvise* advise) const {
  return std::any_of(links_.begin(), links_.end(),
                     [&](const Link& l) { return l.token == token && l.advise == advise; });
}

HRESULT ShapeDrawing::BreakConnection(std::uint32_t token) {
  auto it = std::find_if(links_.begin(), links_.end(), [token](const Link& l) { return l.token == token; });
  if (it == links_.end()) return S_FALSE;
  IConnectionAdvise* advise = it->advise;
  // Taken off the list before the release, because releasing can destroy the listener and call
  // back into this shape.
  links_.erase(it);
  advise->Release();
  return S_OK;
}

HRESULT ShapeDrawing::GetPathData(std::vector<std::uint8_t>* block) {
  if (!block) return E_POINTER;
  // Uses the geometry as built in the normalized frame, so flips, rotation and a custom outline
  // are not part of the block.
  geom::Geometry g = BuildLocalGeometry(bounds().Normalized());
  geom::RectF box = g.textRects.empty() ? bounds().Normalized() : g.textRects.front();
  *block = MakePathDataBlock(g.outline, box);
  return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Path data block

std::vector<std::uint8_t> MakePathDataBlock(const geom::Outline& outline, const geom::RectF& frame) {
  // The block is a 40-byte header followed by 24 bytes per point. The point count is at 0 and the
  // frame's four doubles at 8; a record holds x, y and its flags.
  struct Record {
    double x, y;
    std::uint32_t flags;
  };
  std::vector<Record> records;
  for (const auto& path : outline.paths)
    for (const auto& s : path.segments) switch (s.kind) {
        case geom::SegmentKind::MoveTo:
          records.push_back({s.p[0].x, s.p[0].y, 0});
          break;
        case geom::SegmentKind::LineTo:
          records.push_back({s.p[0].x, s.p[0].y, 1});
          break;
        case geom::SegmentKind::CubicTo:
          for (const auto& p : s.p) records.push_back({p.x, p.y, 2});
          break;
        case geom::SegmentKind::Close:
          // Closing adds no point but marks the last one. A triangle of one move, two lines and a
          // close gives flags 0, 1 and 0x11 in 40 + 3 * 24 = 112 bytes.
          if (!records.empty()) records.back().flags |= 0x10;
          break;
      }
  // Filled with zeros first, so the gaps after the count and after the flags of a record have
  // fixed contents.
  std::vector<std::uint8_t> block(40 + 24 * records.size(), 0);
  auto put = [&](std::size_t at, const void* v, std::size_t n) { std::memcpy(block.data() + at, v, n); };
  auto count = static_cast<std::int32_t>(records.size());
  put(0, &count, 4);
  double box[4] = {frame.left, frame.top, frame.right, frame.bottom};
  put(8, box, 32);
  for (std::size_t i = 0; i < records.size(); ++i) {
    put(40 + 24 * i, &records[i].x, 8);
    put(48 + 24 * i, &records[i].y, 8);
    put(56 + 24 * i, &records[i].flags, 4);
  }
  return block;
}

// ---------------------------------------------------------------------------------------------
// FreeFormDrawing

namespace {

class SubpathFace final : public com::Object<ISubpath> {
public:
  // Refers to its subpath by index, not by address, because the path list can grow and move. The
  // reference keeps the owner alive as long as the face.
  SubpathFace(FreeFormDrawing* owner, std::size_t path) : owner_(owner), path_(path) { owner_->AddRef(); }
  ~SubpathFace() override { owner_->Release(); }
  HRESULT AddLines(const PathPointF* points, std::int32_t count) override {
    if (count < 0) return E_INVALIDARG;
    if (count > 0 && !points) return E_POINTER;
    for (std::int32_t i = 0; i < count; ++i) {
      // Points are added one at a time, so when one is refused, those before it stay in the
      // outline.
      HRESULT hr = owner_->Append(path_, {geom::SegmentKind::LineTo, {{points[i].x, points[i].y}, {}, {}}});
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }
  HRESULT AddBezier(PathPointF end, PathPointF c1, PathPointF c2, std::int32_t) override {
    // The end point comes first in the arguments but last in a segment, after the two control
    // points.
    return owner_->Append(path_, {geom::SegmentKind::CubicTo, {{c1.x, c1.y}, {c2.x, c2.y}, {end.x, end.y}}});
  }
  HRESULT Close(std::int32_t close) override {
    if (!close) return S_OK;
    return owner_->Append(path_, {geom::SegmentKind::Close, {}});
  }
  HRESULT SetStyle(std::int32_t fill, BOOL stroke, BOOL withPrevious) override {
    geom::PathFill f = geom::PathFill::Normal;
    // Codes not listed here mean the normal fill.
    switch (fill) {
      case 2: f = geom::PathFill::None; break;
      case 4: f = geom::PathFill::Lighten; break;
      case 5: f = geom::PathFill::LightenLess; break;
      case 6: f = geom::PathFill::Darken; break;
      case 7: f = geom::PathFill::DarkenLess; break;
      default: break;
    }
    return owner_->SetStyle(path_, f, stroke != 0, withPrevious != 0);
  }

private:
  FreeFormDrawing* owner_;
  std::size_t path_;
};

}  // namespace

FreeFormDrawing::FreeFormDrawing() : DrawingObject(20) {}

IDrawing* FreeFormDrawing::MakeClone() { auto* copy = new FreeFormDrawing(*this);
  copy->AddRef();
  return copy; }

// Clears the points, their styles and a declared frame. The bounds stay until the next subpath
// fits them again.
HRESULT FreeFormDrawing::NewOutline() {
  path_.paths.clear();
  styled_.clear();
  joined_.clear();
  pathFrame_ = {};
  frameDeclared_ = false;
  NotifyBoundsChanged();
  return S_OK;
}

HRESULT FreeFormDrawing::SetOutlineFrame(float left, float top, float right, float bottom) {
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom))
    return E_INVALIDARG;
  // Fixes the points at their present slide positions before the frame is replaced. As the new
  // frame and the new bounds are then equal, drawing maps the points onto themselves.
  MapPathToBounds();
  const BoundsF declared{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  // The points stay where they are on the slide: only the rectangle they are drawn in changes.
  pathFrame_ = declared.Normalized();
  frameDeclared_ = true;
  SetBoundsQuietly(declared);
  NotifyBoundsChanged();
  return S_OK;
}

// Moves the stored points from the frame they were written in to the current bounds. With a frame
// of 0..10 and bounds moved to 100..120, a point at 5 becomes 110; a second call changes nothing
// because the frame now matches.
void FreeFormDrawing::MapPathToBounds() {
  if (path_.paths.empty()) return;
  const geom::RectF current = bounds().Normalized();
  RectMap m = RectMap::Between(pathFrame_, current);
  for (auto& p : path_.paths)
    for (auto& s : p.segments)
      for (auto& pt : s.p) pt = m(pt);
  pathFrame_ = current;
}

HRESULT FreeFormDrawing::BeginSubpath(float x, float y, ISubpath** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!std::isfinite(x) || !std::isfinite(y)) return E_INVALIDARG;
  // Earlier subpaths keep their place in slide space while the bounds change.
  MapPathToBounds();
  geom::SubPath sub;
  sub.segments.push_back({geom::SegmentKind::MoveTo, {{x, y}, {}, {}}});
  // The two flag lists must grow together with the paths, as all three share one index.
  path_.paths.push_back(std::move(sub));
  styled_.push_back(false);
  joined_.push_back(false);
  FitBoundsToPath();
  *out = com::MakeObject<SubpathFace>(this, path_.paths.size() - 1);
  return S_OK;
}

HRESULT FreeFormDrawing::Append(std::size_t path, const geom::Segment& segment) {
  if (path >= path_.paths.size()) return E_FAIL;  // the outline was cleared since
  // Checks all three point slots, including those the segment kind does not use, because the maps
  // run over all of them.
  for (const auto& p : segment.p)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return E_INVALIDARG;
  MapPathToBounds();
  path_.paths[path].segments.push_back(segment);
  FitBoundsToPath();
  return S_OK;
}

HRESULT FreeFormDrawing::SetStyle(std::size_t path, geom::PathFill fill, bool stroked, bool withPrevious) {
  if (path >= path_.paths.size()) return E_FAIL;
  path_.paths[path].fill = fill;
  path_.paths[path].stroked = stroked;
  styled_[path] = true;
  // The first subpath has nothing before it to join.
  joined_[path] = withPrevious && path > 0;
  NotifyBoundsChanged();  // the outline drawn changed
  return S_OK;
}

void FreeFormDrawing::FitBoundsToPath() {
  if (frameDeclared_) {
    // The declared frame stays the bounds; the points are already in its space.
    NotifyBoundsChanged();
    return;
  }
  double l = std::numeric_limits<double>::infinity(), t = l, r = -l, b = -l;
  for (const auto& p : path_.paths)
    for (const auto& s : p.segments) {
      // Control points of curves are counted, so the box can be larger than the visible curve. A
      // close has no points of its own.
      int n = s.kind == geom::SegmentKind::CubicTo ? 3 : (s.kind == geom::SegmentKind::Close ? 0 : 1);
      for (int i = 0; i < n; ++i) {
        l = std::min(l, s.p[i].x), t = std::min(t, s.p[i].y);
        r = std::max(r, s.p[i].x), b = std::max(b, s.p[i].y);
      }
    }
  // Still reversed when no point was found; the bounds are then left unchanged.
  if (!(l <= r)) return;
  pathFrame_ = {l, t, r, b};
  SetBoundsQuietly({static_cast<float>(l), static_cast<float>(t), static_cast<float>(r), static_cast<float>(b)});
  NotifyBoundsChanged();
}

// Maps the stored points into the requested frame, working on copies so that path_ itself is not
// altered.
geom::Geometry FreeFormDrawing::BuildLocalGeometry(const geom::RectF& frame) {
  geom::Geometry g;
  RectMap m = RectMap::Between(pathFrame_, frame);
  // Figures joined to the one before form one path with it.
  std::vector<bool> styled;
  for (std::size_t i = 0; i < path_.paths.size(); ++i) {
    // A joined subpath adds its segments to the path before it and takes that path's fill and
    // stroke. The local styled list therefore has one entry per merged path, not per subpath.
    if (i < joined_.size() && joined_[i] && !g.outline.paths.empty()) {
      auto& into = g.outline.paths.back().segments;
      into.insert(into.end(), path_.paths[i].segments.begin(), path_.paths[i].segments.end());
      continue;
    }
    g.outline.paths.push_back(path_.paths[i]);
    styled.push_back(i < styled_.size() && styled_[i]);
  }
  for (std::size_t i = 0; i < g.outline.paths.size(); ++i) {
    auto& p = g.outline.paths[i];
    bool closed = std::any_of(p.segments.begin(), p.segments.end(),
                              [](const geom::Segment& s) { return s.kind == geom::SegmentKind::Close; });
    // A subpath with a style of its own is filled as the style says (a geometry's open paths are
    // filled too); the others are filled only when closed.
    if (!closed && !styled[i]) p.fill = geom::PathFill::None;
    for (auto& s : p.segments)
      for (auto& pt : s.p) pt = m(pt);
  }
  g.textRects.push_back(frame);
  return g;
}

// Looks at the fill property alone; unlike the base version, a picture id does not make the
// interior solid.
bool FreeFormDrawing::FilledForHitTest() { return attributes().WordOr(prop::kFilled, 1) != 0; }

HRESULT FreeFormDrawing::GetPathData(std::vector<std::uint8_t>* block) {
  if (!block) return E_POINTER;
  geom::RectF frame = bounds().Normalized();
  *block = MakePathDataBlock(BuildLocalGeometry(frame).outline, frame);
  return S_OK;
}

// ---- placement ----

namespace {

/// A turn of `degrees` clockwise (y down) about the centre of `bounds`, for row vectors.
paint::Matrix3 TurnAbout(const BoundsF& bounds, double degrees) {
  if (degrees == 0 || !std::isfinite(degrees)) return paint::Matrix3::Identity();
  const geom::RectF f = bounds.Normalized();
  const double cx = (f.left + f.right) / 2, cy = (f.top + f.bottom) / 2;
  const double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
  // The offsets bring the centre back to itself after the turn about the origin: x * c - y * s +
  // cx - cx * c + cy * s gives cx at the centre.
  return paint::Matrix3::Affine(static_cast<float>(c), static_cast<float>(s), static_cast<float>(-s),
                                static_cast<float>(c), static_cast<float>(cx - cx * c + cy * s),
                                static_cast<float>(cy - cx * s - cy * c));
}

}  // namespace

bool TextFrameOf(IDrawing* drawing, float* left, float* top, float* right, float* bottom) {
  DrawingBase* base = AsDrawing(drawing);
  // Groups have no text frame of their own. On a false result the outputs are left untouched.
  if (!base || base->IsGroup() || !left || !top || !right || !bottom) return false;
  const geom::RectF r = base->TextRect();
  if (!(std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom))) return false;
  *left = static_cast<float>(std::min(r.left, r.right));
  *top = static_cast<float>(std::min(r.top, r.bottom));
  *right = static_cast<float>(std::max(r.left, r.right));
  *bottom = static_cast<float>(std::max(r.top, r.bottom));
  return true;
}

paint::Matrix3 PlacementOf(IDrawing* drawing) {
  DrawingBase* base = AsDrawing(drawing);
  if (!base) return paint::Matrix3::Identity();
  paint::Matrix3 place = TurnAbout(base->bounds(), base->rotation());
  // Applies the drawing's own turn first and then those of the enclosing groups from the inside
  // out. Another order would turn about centres that have already moved.
  for (GroupDrawing* g = base->parent(); g; g = g->parent()) place = place.Then(TurnAbout(g->bounds(), g->rotation()));
  return place;
}

}  // namespace drawing
