#pragma once
// The drawings of the library. DrawingBase keeps what every kind shares: id, shape type, bounds
// (never normalised: a reversed pair is a flip), rotation, the attribute set, the client sink, the
// parent group, and the cached outline used for hit testing and painting. DrawingObject<Extra...>
// puts the IDrawing face on it; the kinds add their own faces.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/com/Unknown.h"
#include "platform/drawing/AttributeSet.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/GeometrySource.h"
#include "platform/drawing/PropertyPages.h"
#include "platform/drawing/outline/Outline.h"

namespace drawing {

class GroupDrawing;

/// Float rectangle as the faces carry it (left, top, right, bottom; possibly reversed).
struct BoundsF {
  float left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const BoundsF&, const BoundsF&) = default;
  bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  geom::RectF Normalized() const;
};

/// Maps a rectangle's points onto another; a dimension of zero extent keeps scale 1 and only moves.
struct RectMap {
  double sx = 1, sy = 1, dx = 0, dy = 0;
  static RectMap Between(const geom::RectF& from, const geom::RectF& to);
  geom::PointF operator()(geom::PointF p) const { return {p.x * sx + dx, p.y * sy + dy}; }
};

class DrawingBase : protected AttributeObserver {
public:
  virtual IDrawing* Self() = 0;
  virtual bool IsGroup() const { return false; }
  /// The first text rectangle of the geometry, else the normalised bounds (unturned slide space).
  geom::RectF TextRect() { return EnsureCache().textRect; }

  // The IDrawing operations shared by every kind.
  virtual HRESULT DoDraw(IDrawingsDrawContext* context);
  HRESULT DoGetAttributes(IAttributeSet** out);
  HRESULT DoGetOuterBounds(float* left, float* top, float* right, float* bottom);
  HRESULT DoGetBounds(float* left, float* top, float* right, float* bottom);
  HRESULT DoGetHandles(IDrawingHandles** out);
  virtual HRESULT DoSetBounds(const BoundsF& bounds);
  virtual HRESULT DoHitTest(float x, float y, float tolerance, std::int32_t* part);
  virtual HRESULT DoSetRotation(float degrees);
  HRESULT DoGetZIndex(std::int32_t* index);
  HRESULT DoChangeZOrder(std::int32_t code);
  HRESULT DoUpdate(std::int32_t flags);
  virtual HRESULT DoSetShapeType(std::int32_t type);
  HRESULT DoAttributeState(std::int32_t mode, IAttributeSet** out);
  HRESULT DoWriteAttributesOut(IAttributeSet** out);
  HRESULT DoReadAttributesIn(IAttributeSet* set);
  /// A new drawing of the same kind with one reference, copied from this one.
  virtual IDrawing* MakeClone() = 0;
  /// The page set of the kind's property sheet.
  virtual PageSetKind PageSet() const = 0;

  std::int32_t id() const { return id_; }
  void set_id(std::int32_t id) { id_ = id; }
  std::int32_t shape_type() const { return shapeType_; }
  float rotation() const { return rotation_; }
  virtual BoundsF bounds() const { return bounds_; }
  AttributeSet& attributes() { return *attrs_; }
  IClientObjectSink* sink() const { return sink_; }
  void set_sink(IClientObjectSink* sink);
  GroupDrawing* parent() const { return parent_; }
  void set_parent(GroupDrawing* parent) { parent_ = parent; }

  /// The resolved RGB of a colour property as last drawn (resolving through the sink when needed).
  std::optional<std::uint32_t> ResolvedColor(std::int32_t propertyId);
  /// The geometry in unrotated slide space (flips applied), as hit testing and painting use it.
  geom::Geometry GeometryInSlideSpace();
  /// Slide point of a point in unrotated space, and back.
  geom::PointF Rotate(geom::PointF p) const;
  geom::PointF Unrotate(geom::PointF p) const;
  void SetCustom(std::optional<geom::Geometry> geometry);
  /// The outer bounds, cached; used by groups to skip members quickly.
  virtual geom::RectF OuterBounds();

  // Handles: adjust handles of the geometry (kind 1).
  virtual std::int32_t HandleCount();
  virtual bool HandlePosition(std::int32_t index, geom::PointF* at);
  virtual bool MoveHandle(std::int32_t index, geom::PointF to);

protected:
  DrawingBase(std::int32_t shapeType);
  DrawingBase(const DrawingBase& other);  // copies state for Clone (no sink, no parent)
  virtual ~DrawingBase();

  /// The geometry in the normalised frame, before flips.
  virtual geom::Geometry BuildLocalGeometry(const geom::RectF& frame);
  /// The flags this drawing's geometry is built with (text art gets the text frame).
  virtual std::uint32_t GeometryFlagsOf() const;
  /// Called after bounds, rotation or shape type changed (sink told already).
  virtual void OnPlacementChanged() {}
  /// Outline hit (line) of a free path, stroked only, or filled shapes; kinds may refine.
  virtual bool FilledForHitTest();
  virtual bool HasText() const { return true; }

  void Invalidate();
  void NotifyBoundsChanged();
  void OnAttributesChanged() override;
  void SetBoundsQuietly(const BoundsF& bounds) { bounds_ = bounds; }
  AdjustValues Adjusts() const;
  bool IsFlippedH() const { return bounds_.left > bounds_.right; }
  bool IsFlippedV() const { return bounds_.top > bounds_.bottom; }

  struct Cache {
    geom::Geometry geometry;                        // unrotated slide space
    std::vector<std::vector<geom::PointF>> polys;   // flattened outline, same space
    std::vector<bool> polyFilled;                   // per polyline: takes part in the interior test
    std::vector<bool> polyClosed;
    std::vector<std::size_t> polyPath;              // per polyline: the sub-path it comes from
    geom::RectF textRect;                           // unrotated slide space
    geom::RectF outer;                              // slide space, including the line
    double halfLine = 0;
    bool filled = true;
  };
  const Cache& EnsureCache();

private:
  std::int32_t id_ = 0;
  std::int32_t shapeType_;
  BoundsF bounds_;
  float rotation_ = 0;
  AttributeSet* attrs_;
  IClientObjectSink* sink_ = nullptr;
  GroupDrawing* parent_ = nullptr;
  std::optional<geom::Geometry> custom_;

  std::mutex cacheLock_;
  std::atomic<bool> cacheValid_{false};
  std::uint64_t cacheGeneration_ = 0;
  Cache cache_;

  struct ResolvedEntry {
    std::uint32_t value;
    std::uint32_t rgb;
  };
  std::map<std::int32_t, ResolvedEntry> colors_;
  std::mutex colorLock_;
};

/// The IDrawing face over DrawingBase, with further faces of the kind.
template <typename... Extra>
class DrawingObject : public com::Object<IDrawing, ISpecifyPropertyPages, Extra...>, public DrawingBase {
public:
  IDrawing* Self() override { return this; }

  HRESULT Draw(IDrawingsDrawContext* context) override { return DoDraw(context); }
  HRESULT DrawFeedback(IDrawingsDrawContext*) override { return S_OK; }
  HRESULT GetId(std::int32_t* out) override {
    if (!out) return E_POINTER;
    *out = id();
    return S_OK;
  }
  HRESULT SetId(std::int32_t value) override {
    set_id(value);
    return S_OK;
  }
  HRESULT GetAttributes(IAttributeSet** out) override { return DoGetAttributes(out); }
  HRESULT IsShape(BOOL* out) override {
    if (!out) return E_POINTER;
    *out = IsGroup() ? 0 : 1;
    return S_OK;
  }
  HRESULT GetOuterBounds(float* l, float* t, float* r, float* b) override { return DoGetOuterBounds(l, t, r, b); }
  HRESULT GetBounds(float* l, float* t, float* r, float* b) override { return DoGetBounds(l, t, r, b); }
  HRESULT GetHandles(IDrawingHandles** out) override { return DoGetHandles(out); }
  HRESULT SetBounds(float l, float t, float r, float b) override { return DoSetBounds({l, t, r, b}); }
  HRESULT HitTest(float x, float y, float tolerance, std::int32_t* part) override {
    return DoHitTest(x, y, tolerance, part);
  }
  HRESULT SetRotation(float degrees) override { return DoSetRotation(degrees); }
  HRESULT GetRotation(float* out) override {
    if (!out) return E_POINTER;
    *out = rotation();
    return S_OK;
  }
  HRESULT SetSink(IClientObjectSink* s) override {
    set_sink(s);
    return S_OK;
  }
  HRESULT GetZIndex(std::int32_t* index) override { return DoGetZIndex(index); }
  HRESULT ChangeZOrder(std::int32_t code) override { return DoChangeZOrder(code); }
  HRESULT Update(std::int32_t flags, std::int32_t) override { return DoUpdate(flags); }
  HRESULT GetShapeType(std::int32_t* out) override {
    if (!out) return E_POINTER;
    *out = shape_type();
    return S_OK;
  }
  HRESULT SetShapeType(std::int32_t type) override { return DoSetShapeType(type); }
  HRESULT Clone(IDrawing** out) override {
    if (!out) return E_POINTER;
    *out = MakeClone();
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT AttributeState(std::int32_t mode, IAttributeSet** out) override { return DoAttributeState(mode, out); }
  HRESULT WriteAttributesOut(IAttributeSet** out) override { return DoWriteAttributesOut(out); }
  HRESULT ReadAttributesIn(IAttributeSet* set) override { return DoReadAttributesIn(set); }
  HRESULT GetPages(CAUUID* pages) override { return CopyPages(PageSetOf(PageSet()), pages); }

protected:
  explicit DrawingObject(std::int32_t shapeType) : DrawingBase(shapeType) {}
  DrawingObject(const DrawingObject& other)
      : com::Object<IDrawing, ISpecifyPropertyPages, Extra...>(), DrawingBase(other) {}
};

/// The drawing behind an IDrawing of this library, or null.
DrawingBase* AsDrawing(IUnknown* unknown);

/// The general shape (any MS-ODRAW shape type), text art and picture frames; answers IConnectionSites
/// and IDrawingPathData.
class ShapeDrawing final : public DrawingObject<IConnectionSites, IDrawingPathData> {
public:
  explicit ShapeDrawing(std::int32_t shapeType = 1, bool textArtClass = false);
  ~ShapeDrawing() override;

  HRESULT GetCount(std::int32_t* count) override;
  HRESULT GetSite(std::int32_t index, float* x, float* y) override;
  HRESULT MakeConnection(std::int32_t site, IConnectionAdvise* advise, std::uint32_t* token) override;
  HRESULT BreakConnection(std::uint32_t token) override;
  HRESULT GetPathData(std::vector<std::uint8_t>* block) override;

  IDrawing* MakeClone() override;
  /// Text boxes (202), picture frames (75) and lines (20) have their own sets.
  PageSetKind PageSet() const override;
  /// True when `token` is a registration of `advise` here.
  bool Holds(std::uint32_t token, const IConnectionAdvise* advise) const;
  /// Registrations currently held (tests and diagnostics).
  std::size_t ConnectionCount() const { return links_.size(); }

protected:
  std::uint32_t GeometryFlagsOf() const override;
  geom::Geometry BuildLocalGeometry(const geom::RectF& frame) override;
  void OnPlacementChanged() override;
  bool FilledForHitTest() override;

private:
  ShapeDrawing(const ShapeDrawing& other);
  struct Link {
    std::uint32_t token;
    std::int32_t site;
    IConnectionAdvise* advise;  // counted
  };
  bool textArtClass_;
  std::vector<Link> links_;
  std::uint32_t nextToken_ = 1;
};

/// The line class: a free-form drawing whose outline is built through ICurve.
class FreeFormDrawing final : public DrawingObject<ICurve, IDrawingPathData> {
public:
  FreeFormDrawing();
  HRESULT BeginSubpath(float x, float y, ISubpath** out) override;
  HRESULT NewOutline() override;
  HRESULT SetOutlineFrame(float left, float top, float right, float bottom) override;
  HRESULT GetPathData(std::vector<std::uint8_t>* block) override;
  IDrawing* MakeClone() override;
  PageSetKind PageSet() const override { return PageSetKind::FreeForm; }

  // Used by the subpath faces.
  HRESULT Append(std::size_t path, const geom::Segment& segment);
  HRESULT SetStyle(std::size_t path, geom::PathFill fill, bool stroked, bool withPrevious);
  std::size_t PathCount() const { return path_.paths.size(); }

protected:
  geom::Geometry BuildLocalGeometry(const geom::RectF& frame) override;
  bool FilledForHitTest() override;
  bool HasText() const override { return false; }

private:
  FreeFormDrawing(const FreeFormDrawing& other) = default;
  void FitBoundsToPath();
  /// Brings the points into the space of the current bounds.
  void MapPathToBounds();
  geom::Outline path_;     // in the coordinates of pathFrame_
  geom::RectF pathFrame_;
  std::vector<bool> styled_;    // per subpath: its fill and stroke were given (SetStyle)
  std::vector<bool> joined_;    // per subpath: a further figure of the previous subpath's path
  bool frameDeclared_ = false;  // the bounds are a declared frame, not the outline's extent
};

/// Bytes of the path data block for an outline in the given frame.
std::vector<std::uint8_t> MakePathDataBlock(const geom::Outline& outline, const geom::RectF& frame);

}  // namespace drawing
