#pragma once
// The tracker face of slide objects and the records exchanged through it: the tools and the
// selection hit-test an object, pick a cursor, draw its handles and move, resize, rotate or reshape
// it with the pointer. Also the content side of the drawing library's client notifications.
#include <cstdint>
#include <vector>

#include "objects/CPMatrix.h"
#include "objects/CPRectF.h"
#include "platform/com/HResult.h"

struct IAttributeSet;
struct IConnectionSites;
struct IDrawingsDrawContext;
struct IPObjectActivationHost;
struct IPTrackHost;
struct IPTrackObject;

/// The device-context side of handle drawing, in device pixels (the views adapt their device context).
struct IPHandlePainter {
  virtual void SaveState() = 0;
  virtual void RestoreState() = 0;
  /// A line with the current pen.
  virtual void Line(int x1, int y1, int x2, int y2) = 0;
  /// An ellipse filled with a solid brush of the colour (COLORREF, red in the low byte).
  virtual void Ellipse(int left, int top, int right, int bottom, std::uint32_t color) = 0;
  /// A closed outline through the points with a solid pen of the colour and width and no fill; by
  /// default its sides with the current pen.
  virtual void Outline(const int* xy, int count, std::uint32_t color, int width) {
    (void)color, (void)width;
    for (int i = 0; i < count; ++i) {
      const int j = (i + 1) % count;
      Line(xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1]);
    }
  }

protected:
  ~IPHandlePainter() = default;
};

/// Hit codes (handle numbers).
namespace hit {
constexpr std::int32_t kMiss = -1;
constexpr std::int32_t kTopLeft = 0, kTopRight = 1, kBottomRight = 2, kBottomLeft = 3;
constexpr std::int32_t kTopMiddle = 4, kRightMiddle = 5, kBottomMiddle = 6, kLeftMiddle = 7;
constexpr std::int32_t kRotation = 8;
constexpr std::int32_t kBody = 9;
constexpr std::int32_t kAdjust = 10;
constexpr std::int32_t kConnectorStart = 11, kConnectorEnd = 12;
constexpr std::int32_t kFrame = 13;
}  // namespace hit

/// Key bits of tracking events (the mouse-message key bits).
namespace track_keys {
constexpr std::uint32_t kShift = 4;
constexpr std::uint32_t kControl = 8;
}  // namespace track_keys

/// Cursors of the program's resources (group cursors); kIBeam is the system text cursor, 0 none.
namespace cursor {
constexpr std::int32_t kNone = 0;
constexpr std::int32_t kIBeam = -1;
constexpr std::int32_t kArrow = 18010;
constexpr std::int32_t kMove = 18011;
constexpr std::int32_t kResize0 = 18012;  // 18012-18015: resize, by direction
constexpr std::int32_t kConnectorEnd = 18016;
constexpr std::int32_t kRotate = 18018;
constexpr std::int32_t kAdjust = 18019;
constexpr std::int32_t kMoveCopy = 18022;
}  // namespace cursor

/// Whether Shift or Control is held right now; the user interface installs the query (none: no).
using ModifierKeyQuery = bool (*)();
void SetModifierKeyQuery(ModifierKeyQuery query);
bool IsModifierKeyHeld();

struct CPTrackEvent {
  static constexpr std::int32_t kSingle = 0, kLeader = 1, kFollower = 2;
  float x = 0;
  float y = 0;
  std::uint32_t keys = 0;
  std::int32_t kind = kSingle;
  std::int32_t handle = -1;
  std::int32_t unused = 0;
  bool changed = false;
};

struct CPClickEvent {
  static constexpr std::int32_t kLeftDown = 0, kRightDown = 1, kDoubleClick = 2;
  std::int32_t hit = -1;
  IPTrackObject* target = nullptr;
  IPObjectActivationHost* host = nullptr;
  std::int32_t unused1 = 0, unused2 = 0;
  std::uint32_t keys = 0;
  std::int32_t kind = kLeftDown;
};

struct CPHitResult {
  std::int32_t code = -1;
  std::int32_t extra = 0;
  /// The selection's composite names the tracker of the object that was hit; content objects leave it.
  IPTrackObject* tracker = nullptr;
};

/// Geometry of an object taken at the start of tracking.
struct CPGeometrySnapshot {
  bool hasBounds = false;
  bool hasAdjustValues = false;
  CPRectF bounds;
  float angle = 0;
  std::int32_t handleCount = 0;
  std::vector<CPPointF> handles;
};

struct CPTrackState {
  bool boundsChanged = false;
  bool rotationChanged = false;
  std::int32_t adjustIndex = -1;
  CPPointF start;
  CPGeometrySnapshot snapshot;
};

/// Maps slide points to device pixels and back (the views, the thumbnail list, the show and the print
/// host implement it). The first four are each implementer's own; the size and scale operations are
/// the same for every implementer and only call SlideToDevice and each other.
struct IPCoordsMapping {
  virtual void SlideToDevice(const CPPointF& in, CPPointF& out) = 0;
  /// Both corners, each as a point.
  virtual void SlideToDeviceRect(const CPRectF& in, CPRectF& out) = 0;
  /// Both corners through the inverse mapping.
  virtual void DeviceToSlideRect(const CPRectF& in, CPRectF& out) = 0;
  /// A device point (a mouse position) in slide units.
  virtual void DeviceToSlide(const CPPointF& in, CPPointF& out) = 0;
  /// Both components multiplied by GetScale.
  virtual void SizeToDevice(float& width, float& height) {
    const float s = GetScale();
    width *= s;
    height *= s;
  }
  /// Both components multiplied by GetInverseScale.
  virtual void SizeToSlide(float& width, float& height) {
    const float s = GetInverseScale();
    width *= s;
    height *= s;
  }
  virtual float GetInverseScale() { return 1.0f / GetScale(); }
  /// |x of SlideToDevice (1, 0) - x of SlideToDevice (0, 0)|.
  virtual float GetScale() {
    CPPointF one, zero;
    SlideToDevice({1, 0}, one);
    SlideToDevice({0, 0}, zero);
    const float d = one.x - zero.x;
    return d < 0 ? -d : d;
  }

protected:
  ~IPCoordsMapping() = default;
};

/// The tool's side of tracking (the views implement it; the selection passes its own face on):
/// coordinate mapping and the connection sites under the pointer while a connector end is dragged.
struct IPTrackHost {
  /// Null when the host has no view.
  virtual IPCoordsMapping* GetCoordsMapping() = 0;
  /// The connection sites (one reference for the caller) of the shape under the point, null when there
  /// is none; the host may move the point onto the nearest site.
  virtual IConnectionSites* HitTestAt(CPPointF& point) = 0;
  /// Shows the connection sites as feedback; nothing for null.
  virtual void DrawConnectionSites(IConnectionSites* sites) = 0;

protected:
  ~IPTrackHost() = default;
};

struct IPTrackObject {
  /// 2 when nothing was hit; else 1 for the body handle, 0 for any other.
  virtual std::int32_t BeginTrack(CPTrackEvent& event) = 0;
  virtual std::int32_t TrackTo(CPTrackEvent& event) = 0;
  virtual std::int32_t EndTrack(CPTrackEvent& event) = 0;
  virtual std::int32_t CancelTrack() = 0;
  virtual std::int32_t DrawFeedback(IDrawingsDrawContext* context) = 0;
  virtual std::int32_t DrawHandles(IPHandlePainter* dc, IPCoordsMapping* mapping) = 0;
  virtual std::int32_t DrawOverlay(IDrawingsDrawContext* context) = 0;
  virtual std::int32_t GetCursor(const CPPointF& point) = 0;
  virtual std::int32_t HitTest(const CPPointF& point) = 0;
  virtual std::int32_t HitTestEx(const CPPointF& point, CPHitResult& out) = 0;
  /// 0 when handled, 1 when not.
  virtual std::int32_t OnClick(CPClickEvent& click) = 0;

protected:
  ~IPTrackObject() = default;
};

/// The content side of the drawing library's notifications.
struct IPCOSObject {
  virtual HRESULT Notify0(std::int32_t value) = 0;
  virtual HRESULT Notify1(std::int32_t value) = 0;
  virtual HRESULT Notify2() = 0;
  virtual HRESULT GetContentFlags(std::int32_t* flags) = 0;
  virtual HRESULT Notify4(std::int32_t value) = 0;
  virtual HRESULT Notify5() = 0;
  virtual HRESULT OnBoundsChanged() = 0;
  virtual HRESULT OnPropertiesChanged(std::int32_t flags, IAttributeSet* set) = 0;
  virtual HRESULT HitTestContent(float x, float y, std::int32_t* part) = 0;
  virtual HRESULT Paint(std::int32_t phase, IDrawingsDrawContext* context, std::int32_t value) = 0;

protected:
  ~IPCOSObject() = default;
};
