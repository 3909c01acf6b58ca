#pragma once
// The faces of the drawing library: attribute sets, drawings of every kind, groups, connectors and
// connection sites, free-form curves and their path data, handles, the picture store, the per-document
// drawing provider, the entry to named library objects, and the client-object sink that the program
// implements. All values are 32-bit; coordinates are points as floats; callers test S_OK.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

struct IAttributeSet;
struct IDrawing;
/// The paint context; defined by the painting layer. The model half of the library passes it through.
struct IDrawingsDrawContext;

/// The ids of a set in insertion order. `Next` answers S_OK while it delivered `count` ids.
struct IAttributeSetEnum : IUnknown {
  VL_INTERFACE("{56CA2037-5882-4A80-9612-E47A34AF90C9}")
  virtual HRESULT Next(ULONG count, std::int32_t* ids, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
};

/// A map from MS-ODRAW property ids to 32-bit words or UTF-16 strings, with one parent for inheritance.
struct IAttributeSet : IUnknown {
  VL_INTERFACE("{1F5C80D8-3D22-489E-8702-36218CB7B453}")
  /// The parent link, with one reference for the caller (null when there is none).
  virtual HRESULT GetParent(IAttributeSet** out) = 0;
  /// Sets or clears (null) the parent. A parent that would make a cycle answers E_INVALIDARG.
  virtual HRESULT SetParent(IAttributeSet* parent) = 0;
  /// The value in effect (own, else inherited). Absent: E_FAIL and out = 0xFFFFFFFF.
  virtual HRESULT GetValue(std::int32_t id, std::int32_t* out) = 0;
  /// S_OK exactly when present (own, or inherited when inherit is 1); otherwise E_FAIL, out untouched.
  virtual HRESULT Lookup(std::int32_t id, BOOL inherit, std::int32_t* out) = 0;
  virtual HRESULT SetValue(std::int32_t id, std::int32_t value) = 0;
  /// Drops an own property; S_FALSE when it was not there.
  virtual HRESULT Remove(std::int32_t id) = 0;
  /// Mode 0 merge (own properties of source replace equal ids); 4 gather (adds the source's values,
  /// read with inheritance, that this set lacks; the caller removes those that differ through
  /// `GatherFrom`); 5 restore (drops own properties the source lacks, then merges).
  virtual HRESULT CopyFrom(IAttributeSet* source, std::int32_t mode) = 0;
  virtual HRESULT Clear() = 0;
  /// Asked for IAttributeSetEnum: a snapshot of the own ids in insertion order.
  virtual HRESULT GetIds(REFIID iid, void** out) = 0;
  /// A new set with the same own properties and the same parent.
  virtual HRESULT Clone(IAttributeSet** out) = 0;
  /// String properties (192 gtextUNICODE and other texts). A string id read as a word is absent.
  virtual HRESULT SetString(std::int32_t id, std::u16string_view text) = 0;
  virtual HRESULT GetString(std::int32_t id, BOOL inherit, std::u16string* out) = 0;
  /// Other names the callers use for the parent link.
  HRESULT GetLinkedObject(IAttributeSet** out) { return GetParent(out); }
  HRESULT SetLinkedObject(IAttributeSet* parent) { return SetParent(parent); }
};

/// Implemented by the program on every slide's group drawing and every object's drawing.
struct IClientObjectSink : IUnknown {
  VL_INTERFACE("{F8BABB61-DF23-4DB2-9984-D61A046BE5E3}")
  // Content notifications forwarded by an object to its content; the library sends only
  // GetContentFlags and OnBoundsChanged.
  virtual HRESULT ContentNotify0(std::int32_t value) = 0;
  virtual HRESULT ContentNotify1(std::int32_t value) = 0;
  virtual HRESULT ContentNotify2() = 0;
  /// 10 for shapes, 257 (bit 0: text) for text, placeholders and embedded kinds.
  virtual HRESULT GetContentFlags(std::int32_t* flags) = 0;
  virtual HRESULT ContentNotify4(std::int32_t value) = 0;
  virtual HRESULT ContentNotify5() = 0;
  /// After every change of the drawing's bounds.
  virtual HRESULT OnBoundsChanged() = 0;
  /// Flag 2 before a set is written out in the combined form, 8 after one was read back, 4 after the
  /// drawing's attributes changed.
  virtual HRESULT OnAttributeEvent(std::int32_t flags, IAttributeSet* set) = 0;
  /// When the library's own hit test lands on the text area; part 2 text, 1 inside, 0 nothing.
  virtual HRESULT HitTestContent(float x, float y, float tolerance, std::int32_t* part) = 0;
  /// Mode 0: the RGB of a flagged colour value of property id (0 stands for 385); other modes turn an
  /// RGB back into a scheme reference.
  virtual HRESULT ResolveColor(std::int32_t mode, std::int32_t propertyId, std::uint32_t color,
                               std::uint32_t* out) = 0;
  /// Phase 1 after the shape's own drawing: the content draws its text.
  virtual HRESULT Paint(std::int32_t phase, IDrawingsDrawContext* context, std::int32_t value) = 0;
};

/// One handle of a drawing. Kind 1 is a movable adjust handle; kinds 0, 4, 5 are neither hit nor drawn.
struct IDrawingHandle : IUnknown {
  VL_INTERFACE("{5372D0E4-ADA5-450D-9A1D-7E910003D0A5}")
  virtual HRESULT GetPosition(float* x, float* y) = 0;
  virtual HRESULT Move(float x, float y) = 0;
  virtual HRESULT GetKind(std::int32_t* kind) = 0;
};

/// The handles of a drawing at the time they were asked for. Item takes a VT_I2 (or VT_I4) index.
struct IDrawingHandles : IUnknown {
  VL_INTERFACE("{475EDE2A-D4DA-47B1-A085-D2AA6C5574E4}")
  virtual HRESULT Item(const VARIANT& index, IDrawingHandle** out) = 0;
  virtual HRESULT GetCount(std::int32_t* count) = 0;
};

/// Hit parts answered by IDrawing::HitTest.
namespace drawing {
enum HitPart : std::int32_t { kHitNone = 0, kHitInterior = 1, kHitText = 2, kHitOutline = 3 };
/// IDrawing::Update flags.
enum UpdateFlags : std::int32_t { kUpdateText = 1, kUpdatePrepareRead = 2, kUpdateAfterImport = 8 };
/// IClientObjectSink::OnAttributeEvent flags.
enum AttributeEvent : std::int32_t { kEventWriteOut = 2, kEventChanged = 4, kEventReadBack = 8 };
}  // namespace drawing

struct IDrawing : IUnknown {
  VL_INTERFACE("{EE3D08A8-2CF2-451A-9072-CAB881689AA8}")
  /// Resolves the flagged colours through the sink, draws through the context (when one is given) and
  /// lets the content paint (sink Paint phase 1). A group draws its members bottom to top.
  virtual HRESULT Draw(IDrawingsDrawContext* context) = 0;
  virtual HRESULT DrawFeedback(IDrawingsDrawContext* context) = 0;
  virtual HRESULT GetId(std::int32_t* id) = 0;
  virtual HRESULT SetId(std::int32_t id) = 0;
  virtual HRESULT GetAttributes(IAttributeSet** out) = 0;
  /// 0 for a group, 1 for a single shape.
  virtual HRESULT IsShape(BOOL* out) = 0;
  /// A rectangle (normalised) containing everything drawn: outline, line width, rotation.
  virtual HRESULT GetOuterBounds(float* left, float* top, float* right, float* bottom) = 0;
  /// Left, top, right, bottom in points; reversed corners mean a flip and are never normalised.
  virtual HRESULT GetBounds(float* left, float* top, float* right, float* bottom) = 0;
  virtual HRESULT GetHandles(IDrawingHandles** out) = 0;
  virtual HRESULT SetBounds(float left, float top, float right, float bottom) = 0;
  /// Part hit at (x, y) within tolerance (drawing::HitPart); 0 for a miss.
  virtual HRESULT HitTest(float x, float y, float tolerance, std::int32_t* part) = 0;
  /// Degrees, clockwise, about the centre of the bounds; not reduced to 0-360.
  virtual HRESULT SetRotation(float degrees) = 0;
  virtual HRESULT GetRotation(float* degrees) = 0;
  /// The sink is held without a reference; SetSink(null) clears it.
  virtual HRESULT SetSink(IClientObjectSink* sink) = 0;
  /// Index in the parent group (0 at the bottom); E_FAIL outside a group.
  virtual HRESULT GetZIndex(std::int32_t* index) = 0;
  /// 2 to the front, 1 one step forward, -1 one step back, -2 to the back.
  virtual HRESULT ChangeZOrder(std::int32_t code) = 0;
  /// drawing::UpdateFlags; the second argument is not used.
  virtual HRESULT Update(std::int32_t flags, std::int32_t reserved) = 0;
  virtual HRESULT GetShapeType(std::int32_t* type) = 0;
  virtual HRESULT SetShapeType(std::int32_t type) = 0;
  /// A deep copy: a copy of the set with the same parent; group members copied; no sink, no parent
  /// group, connector ends unglued.
  virtual HRESULT Clone(IDrawing** out) = 0;
  /// Mode 2: a new set with the combined (own and inherited) values; mode 1 (out may be null): the
  /// attributes of an import were applied (the same step as Update(8)).
  virtual HRESULT AttributeState(std::int32_t mode, IAttributeSet** out) = 0;
  /// The set as it is written to an outside format: a copy, handed to the sink with event 2 first.
  virtual HRESULT WriteAttributesOut(IAttributeSet** out) = 0;
  /// A set read back from an outside format: merged into the own set, then event 8 and event 4.
  virtual HRESULT ReadAttributesIn(IAttributeSet* set) = 0;
};

struct IDrawingGroup : IUnknown {
  VL_INTERFACE("{9FA9051C-EDE3-48B8-95BF-21914BA65D49}")
  /// Position -1 (or past the end) puts the drawing on top. A drawing already in a group moves here.
  virtual HRESULT Insert(IDrawing* drawing, std::int32_t position) = 0;
  virtual HRESULT GetItem(std::int32_t index, IDrawing** out) = 0;
  virtual HRESULT GetItemById(std::int32_t id, IDrawing** out) = 0;
  virtual HRESULT GetCount(std::int32_t* count) = 0;
  /// The group is about to be dissolved: members keep their slide coordinates, already absolute.
  virtual HRESULT PrepareUngroup() = 0;
  /// Removes the member with that client id.
  virtual HRESULT Remove(std::int32_t id, std::int32_t reserved) = 0;
};

struct IConnectionAdvise;

/// The connection sites of a shape, in slide points. Rectangle-like shapes have four: 0 left, 1 right,
/// 2 top, 3 bottom (the middles of the sides).
struct IConnectionSites : IUnknown {
  VL_INTERFACE("{D48D288A-88A7-48EB-8968-4D51B9018EE7}")
  virtual HRESULT GetCount(std::int32_t* count) = 0;
  virtual HRESULT GetSite(std::int32_t index, float* x, float* y) = 0;
  /// Registers `advise` for changes of `site`; the token identifies the registration. The same advise
  /// on the same site gets the same token again. The sites hold a reference on the advise.
  virtual HRESULT MakeConnection(std::int32_t site, IConnectionAdvise* advise, std::uint32_t* token) = 0;
  virtual HRESULT BreakConnection(std::uint32_t token) = 0;
  /// Other name of MakeConnection.
  HRESULT Advise(std::int32_t site, IConnectionAdvise* advise, std::uint32_t* token) {
    return MakeConnection(site, advise, token);
  }
};

/// The connector's face for its shapes: they call it when a registered site moved or is gone.
struct IConnectionAdvise : IUnknown {
  VL_INTERFACE("{E9F1FD59-4058-49FF-8652-03F2ED024764}")
  virtual HRESULT OnSiteChanged(std::uint32_t token) = 0;
  /// The shape dies or drops the registration; the sites forget the token.
  virtual HRESULT OnSiteGone(std::uint32_t token) = 0;
};

struct IConnector : IUnknown {
  VL_INTERFACE("{2BD30060-5262-4423-AAB8-CAC4DBF5A525}")
  /// Glues an end (0 start, 1 end) to a site; the token is the one MakeConnection gave for that site
  /// and this connector. A replaced token for the same end is released.
  virtual HRESULT Connect(std::int32_t end, std::int32_t site, IConnectionSites* sites, std::uint32_t token) = 0;
  virtual HRESULT Disconnect(std::int32_t end) = 0;
  /// 0 straight, 1 bent, 2 curved.
  virtual HRESULT SetRouting(std::int32_t routing) = 0;
  virtual HRESULT GetRouting(std::int32_t* routing) = 0;
  virtual HRESULT GetEndPoint(std::int32_t end, float* x, float* y) = 0;
  /// Moves an end and unglues it.
  virtual HRESULT SetEndPoint(std::int32_t end, float x, float y) = 0;
  /// How many shapes the end is connected to (0 or 1).
  virtual HRESULT IsConnected(std::int32_t end, std::int32_t* count) = 0;
  virtual HRESULT GetConnectedShape(std::int32_t end, IDrawing** out) = 0;
  /// Negative when the end is not glued.
  virtual HRESULT GetConnectedSite(std::int32_t end, std::int32_t* site) = 0;
};

struct PathPointF {
  float x = 0;
  float y = 0;
};

struct ISubpath : IUnknown {
  VL_INTERFACE("{A92826A0-FAF9-43C5-BCB4-2FFF33475988}")
  virtual HRESULT AddLines(const PathPointF* points, std::int32_t count) = 0;
  /// One cubic segment to `end`; count is 1.
  virtual HRESULT AddBezier(PathPointF end, PathPointF control1, PathPointF control2, std::int32_t count) = 0;
  virtual HRESULT Close(std::int32_t close) = 0;
  /// How this subpath is painted: `fill` is a path fill code (2 none, 3 norm, 4 lighten, 5 lightenLess,
  /// 6 darken, 7 darkenLess; anything else counts as 3) and `stroke` whether its line is drawn. A
  /// subpath given a style is filled also when it is not closed; one without keeps the free form's
  /// rule (filled when closed, stroked always). With `withPrevious` the subpath is a further figure of
  /// the previous one's path: filled together with it by the even-odd rule (a hole), in its style.
  virtual HRESULT SetStyle(std::int32_t fill, BOOL stroke, BOOL withPrevious) = 0;
};

/// The outline of a free-form drawing, in slide points. The drawing's bounds follow the outline,
/// unless a frame was declared for it.
struct ICurve : IUnknown {
  VL_INTERFACE("{E1CCCDDD-2B2E-4991-92CE-1D377225E4F4}")
  virtual HRESULT BeginSubpath(float x, float y, ISubpath** out) = 0;
  /// Clears the outline for a new one (and forgets a declared frame).
  virtual HRESULT NewOutline() = 0;
  /// Declares the frame the outline was built in (a geometry's frame, which its outline may leave or
  /// not reach): the bounds become this rectangle (normalised) and stay it while points are added,
  /// until the next NewOutline. A rectangle that is not finite is refused.
  virtual HRESULT SetOutlineFrame(float left, float top, float right, float bottom) = 0;
};

/// The outline as a block: int32 count at 0, 4 unused bytes, doubles x1, y1, x2, y2 at 8, then count
/// records of 24 bytes from 40 (double x, double y, uint32 flags, 4 unused). flags & 0xF: 0 start,
/// 1 line, 2 cubic (this record and the next two); flags & 0x10 on a segment's last record closes.
struct IDrawingPathData : IUnknown {
  VL_INTERFACE("{70222B68-BD14-41A5-B969-AF2267D60505}")
  virtual HRESULT GetPathData(std::vector<std::uint8_t>* block) = 0;
};

/// Picture editors handed out by IImageSource::GetEntry: kind 1 replaces one colour, kind 3 a list.
struct IPictureEditor : IUnknown {
  VL_INTERFACE("{FA5B0A5E-2A7F-41F3-933F-9C75E25DDE74}")
  virtual HRESULT ReplaceColor(std::uint32_t from, std::uint32_t to) = 0;
  virtual HRESULT ReplaceColors(std::int32_t count, const std::uint32_t* from, const std::uint32_t* to) = 0;
  /// The colour map, pairs (from, to) in the order given.
  virtual HRESULT GetColorMap(std::vector<std::uint32_t>* pairs) = 0;
};

/// The metafile picture object of the picture store (previews of embedded objects).
struct IMetafilePicture : IUnknown {
  VL_INTERFACE("{10104652-508B-4800-B795-DB658D804329}")
  virtual HRESULT GetMetafile(std::vector<std::byte>* bytes) = 0;
  virtual HRESULT SetMetafile(std::span<const std::byte> bytes) = 0;
};

namespace drawing {
/// Picture formats of the store; 1-3 are the codes of the exporters, the others keep round trips exact.
enum PictureFormat : std::int32_t {
  kPictureUnknown = 0, kPicturePng = 1, kPictureJpeg = 2, kPictureEmf = 3, kPictureGif = 4,
  kPictureWmf = 5, kPictureBmp = 6, kPictureTiff = 7,
};
}  // namespace drawing

struct PictureInfo {
  std::uint32_t size = 16;
  std::uint32_t width = 0;   // natural size in points
  std::uint32_t height = 0;
  std::uint32_t format = 0;  // drawing::PictureFormat
};

/// The picture store. Ids are never 0 or -1; a refused picture answers a failure and no id.
struct IImageSource : IUnknown {
  VL_INTERFACE("{E99D1A64-2334-4570-9696-2CBB6F153895}")
  virtual HRESULT AddPicture(const std::filesystem::path& path, std::int32_t flags, std::int32_t* id) = 0;
  virtual HRESULT AddPictureData(std::span<const std::byte> bytes, std::int32_t flags, std::int32_t* id) = 0;
  /// Called after an import's add; nothing to do.
  virtual HRESULT AfterImportAdd(std::int32_t id, std::int32_t value) = 0;
  /// A copy (bytes and colour map) that can be recoloured on its own.
  virtual HRESULT Duplicate(std::int32_t id, std::int32_t reserved1, std::int32_t reserved2, std::int32_t* newId) = 0;
  /// Adds a metafile picture object (IMetafilePicture).
  virtual HRESULT AddObject(std::int32_t reserved, IUnknown* object, std::int32_t* id) = 0;
  /// Kind 1: a bitmap entry with an editor (IPictureEditor); kind 3: a metafile entry whose object
  /// answers IMetafilePicture and IPictureEditor.
  virtual HRESULT GetEntry(std::int32_t id, std::int32_t* kind, IUnknown** object) = 0;
  /// The natural size in points; a failure leaves (0, 0).
  virtual HRESULT GetInfo(std::int32_t id, PictureInfo* info) = 0;
  /// Five values passed through from a binary import; kept and not interpreted.
  virtual HRESULT SetImportValues(std::int32_t id, const std::int32_t values[5]) = 0;
  /// The original bytes and their format (drawing::PictureFormat); which 1 is the only kind.
  virtual HRESULT GetPictureData(std::int32_t id, std::int32_t which, std::int32_t* format, std::int32_t* count,
                                 std::vector<std::byte>* bytes) = 0;
  virtual HRESULT SetProcessState(std::int32_t state, std::int32_t reserved) = 0;
  /// Other name of AddPicture.
  HRESULT AddPictureFile(const std::filesystem::path& path, std::int32_t flags, std::int32_t* id) {
    return AddPicture(path, flags, id);
  }
};

/// Pattern fills as pictures: pattern 0-47 as an 8 x 8 PNG in two colours (COLORREF, top byte ignored).
struct IImageSource_SavePatternBits : IUnknown {
  VL_INTERFACE("{9000DDEB-AC94-4D1A-8558-4A58C9D04C54}")
  virtual HRESULT GetPatternPictureData(std::int32_t pattern, std::int32_t which, std::uint32_t foreground,
                                        std::uint32_t background, std::int32_t* format, std::int32_t* count,
                                        std::vector<std::byte>* bytes) = 0;
};

/// The per-document drawing provider: makes the group drawing of a new slide.
struct IDrawingProvider : IUnknown {
  VL_INTERFACE("{F079B94D-7347-4832-894A-1B41756F5E97}")
  virtual HRESULT CreateGroupDrawing(IDrawing** out) = 0;
};

/// Named objects of the library ("dgxio::CGBuilder12" ...), registered by the components that make them.
struct IDrawingsLibraryX : IUnknown {
  VL_INTERFACE("{DB0F7E18-0E9A-4D53-809C-FDED4EEAD17B}")
  virtual HRESULT GetObjectByName(std::u16string_view name, std::int32_t reserved1, std::int32_t reserved2,
                                  IUnknown** out) = 0;
};

/// The library's entry class.
struct IDrawingsLibraryE : IUnknown {
  VL_INTERFACE("{B951E729-B991-4552-B190-80E459D45D2F}")
  virtual HRESULT GetLibrary(IDrawingsLibraryX** out) = 0;
};

namespace drawing {

// Class ids of the library's classes, registered by RegisterClasses().
constexpr CLSID CLSID_AttributeSet = com::MakeGuid("{9CE51364-81BB-4DEB-A707-07590F987DCC}");
constexpr CLSID CLSID_ShapeDrawing = com::MakeGuid("{40DFD47C-6432-4968-A5B0-DE7C873A21B3}");
/// The line class: the free-form drawing that answers ICurve.
constexpr CLSID CLSID_LineDrawing = com::MakeGuid("{4EAD4F94-1C4B-4145-9831-B289EBE2058A}");
constexpr CLSID CLSID_ConnectorDrawing = com::MakeGuid("{1A7E03EA-4761-4DD5-8E65-D8E3EBFD6252}");
constexpr CLSID CLSID_TextArtDrawing = com::MakeGuid("{3110E931-C6E2-4568-9184-EB429203616D}");
constexpr CLSID CLSID_GroupDrawing = com::MakeGuid("{AF58FC88-8E72-45D0-8BED-D1FB36B91B7F}");
constexpr CLSID CLSID_ImageSource = com::MakeGuid("{0C9A4926-BE7E-488B-A9DF-3AB047715364}");
constexpr CLSID CLSID_MetafilePicture = com::MakeGuid("{CB4F36C4-3004-4A30-9002-5097300DAEB5}");
constexpr CLSID CLSID_DrawingProvider = com::MakeGuid("{946939B8-9B78-4315-B436-A40DDB51CC13}");
constexpr CLSID CLSID_DrawingsLibrary = com::MakeGuid("{EF14D03C-DBDB-4845-8E61-4DC1C594291B}");

/// Registers every class above with the class registry (idempotent).
void RegisterClasses();

}  // namespace drawing
