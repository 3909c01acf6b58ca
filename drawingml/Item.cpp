/*
 * Ties the life of the DrawingML items to the scope they are made in. A factory operation makes an
 * item with new, the AItem constructor passes it to the scope's collector, and the collector
 * destroys what it holds when it goes itself. A child scope has its own collector but shares its
 * parent's images, colour manager and factory, so one part's items can be dropped while the shared
 * services live on. Geometry items take a detour through a wrapper item that holds a geometry
 * scope.
 */
#include "drawingml/Item.h"

#include "drawingml/Group.h"
#include "drawingml/ShapeEffect.h"
#include "drawingml/ShapeOutline.h"
#include "drawingml/ShapeStyle.h"
#include "drawingml/Theme.h"
#include "drawingml/Transform.h"
#include "drawingml/VmlItems.h"
#include "drawingml/colour/Color.h"
#include "drawingml/fill/BlipFill.h"
#include "drawingml/fill/Images.h"
#include "drawingml/fill/ShapeFill.h"
#include "drawingml/text/Font.h"
#include "geometry/PresetGeometry.h"
#include "drawingml/text/TextBody.h"

namespace dgxio {

// Runs before the derived constructors, so a collector may store the address but not use the item
// yet. Collected items must come from new, because the collector deletes them. Without a scope
// nothing collects the item.
AItem::AItem(AScope* s) : scope(s) {
  if (scope)
    if (ACollector* c = scope->GetCollector()) c->Collect(this);
}

vlo::smart_pointer<color::Manager> AItem::GetColorManager() const {
  vlo::smart_pointer<color::Manager> m;
  if (scope) scope->GetColorManager(m);
  return m;
}

void CCollector::Collect(AAuto* item) {
  if (!item) return;
  // emplace leaves an existing key alone, so an item collected twice is still destroyed once.
  items_.emplace(item, &vlo::deleter_impl<AAuto>::instance());
}

void CCollector::DisposeAll() {
  // Items' destructors reach no other item, so the order does not matter; take the set first so
  // that nothing collected during disposal is lost.
  auto items = std::move(items_);
  // A moved-from map is valid but its contents are unspecified, so it is emptied before an item
  // can be collected into it again.
  items_.clear();
  for (auto& [item, deleter] : items) deleter->destroy(item);
}

CScope::CScope(opc::Part* part, sbind::impl::IOSCOPE* io, AImages* images)
    : collector_(vlo::smart_pointer<CCollector>::adopt(vlo::FINAL_ref_count<CCollector>::Create())),
      images_(images),
      colors_(color::Manager::Create()),
      factory_(CFactory::Instance()),
      io_(io),
      part_(part) {}

CScope::CScope(AScope* parent, opc::Part* part, sbind::impl::IOSCOPE* io)
    : collector_(vlo::smart_pointer<CCollector>::adopt(vlo::FINAL_ref_count<CCollector>::Create())),
      images_(parent ? parent->GetImages() : nullptr),
      factory_(parent ? parent->GetFactory() : CFactory::Instance()),
      io_(io ? io : (parent ? parent->GetIoScope() : nullptr)),
      part_(part) {
  // The getter fills an out parameter, so the colours cannot be set in the initialiser list. A
  // missing parent, or one without a manager, leaves colors_ empty, and the scope then makes its
  // own. The parent itself is not remembered.
  if (parent) parent->GetColorManager(colors_);
  if (!colors_) colors_ = color::Manager::Create();
}

CScope::~CScope() {
  // The collector goes last, so an item's destructor must not ask its scope for colours or images:
  // by then GetImages gives null and GetColorManager an empty pointer.
  colors_.reset();
  images_.reset();
  collector_.reset();
}

void CScope::CreateRoot(vlo::smart_pointer<CScope>& out, opc::Part* part, sbind::impl::IOSCOPE* io,
                        AImages* images) {
  out = vlo::smart_pointer<CScope>::adopt(vlo::FINAL_ref_count<CScope>::Create(part, io, images));
}

void CScope::Create(vlo::smart_pointer<CScope>& out, AScope* parent, opc::Part* part, sbind::impl::IOSCOPE* io) {
  out = vlo::smart_pointer<CScope>::adopt(vlo::FINAL_ref_count<CScope>::Create(parent, part, io));
}

ACollector* CScope::GetCollector() { return collector_.get(); }
AImages* CScope::GetImages() { return images_.get(); }
void CScope::GetColorManager(vlo::smart_pointer<color::Manager>& out) { out = colors_; }
void CScope::Collect(AAuto* item) {
  if (collector_) collector_->Collect(item);
}

BScope* CScope::CreateChildScope(opc::Part* part, sbind::impl::IOSCOPE* io) {
  return new vlo::FINAL_ref_count<CScope>(static_cast<AScope*>(this), part, io);
}

CFactory* CFactory::Instance() {
  // Built on first use and shared by the scopes; it has no fields, so no state passes from one
  // scope to another through it.
  static CFactory one;
  return &one;
}

Transform2D* CFactory::CreateTransform2D(AScope* scope) { return new Transform2D(scope); }
ShapeFill* CFactory::CreateShapeFill(AScope* scope) { return new ShapeFill(scope); }
ShapeOutline* CFactory::CreateShapeOutline(AScope* scope) { return new ShapeOutline(scope); }
ShapeEffect* CFactory::CreateShapeEffect(AScope* scope) { return new ShapeEffect(scope); }
PictureFill* CFactory::CreatePictureFill(AScope* scope) { return new PictureFill(scope); }
Connection* CFactory::CreateConnection(AScope* scope) { return new Connection(scope); }
ThemePart* CFactory::CreateThemePart(AScope* scope, opc::Part* part) { return new ThemePart(scope, part); }
Theme* CFactory::CreateTheme(AScope* scope) { return new Theme(scope); }
Font* CFactory::CreateFont(AScope* scope) { return new Font(scope); }
Fonts* CFactory::CreateFonts(AScope* scope) { return new Fonts(scope); }
ShapeStyle* CFactory::CreateShapeStyle(AScope* scope) { return new ShapeStyle(scope); }
ThemeableOutline* CFactory::CreateThemeableOutline(AScope* scope) { return new ThemeableOutline(scope); }
// Text items
tx::Body* CFactory::CreateTextBody(AScope* scope) { return new tx::Body(scope); }

// Shape items
namespace {
// The geometry items live in a geometry scope (which owns them and gives them the io scope); one is
// made for each geometry item and collected by the item scope, so that it goes with it.
class GeometryScope final : public AItem {
public:
  explicit GeometryScope(AScope* scope) : AItem(scope), cg(scope ? scope->GetIoScope() : nullptr) {}
  CGScope cg;
};
}  // namespace

Group* CFactory::CreateRootGroup(AScope* scope) { return new Group(scope, nullptr); }
// The parent is dereferenced and must not be null. The new group is not added to the parent's
// children; Group::AddGroup does that.
Group* CFactory::CreateGroup(Group* parent) { return new Group(parent->GetScope(), parent); }
Shape* CFactory::CreateShape(Group* parent) { return new Shape(parent->GetScope(), parent); }
Graphic* CFactory::CreateGraphic(Group* parent) { return new Graphic(parent->GetScope(), parent); }
// Returns the geometry and not its wrapper, which the caller never sees and which the collector
// destroys together with the geometry.
PresetGeometry* CFactory::CreatePresetGeometry(AScope* scope) {
  return (new GeometryScope(scope))->cg.New<PresetGeometry>();
}
CustomGeometry* CFactory::CreateCustomGeometry(AScope* scope) {
  return (new GeometryScope(scope))->cg.New<CustomGeometry>();
}
VmlStyle* CFactory::CreateVmlStyle(AScope* scope) { return new VmlStyle(scope); }
VmlTextbox* CFactory::CreateVmlTextbox(AScope* scope) { return new VmlTextbox(scope); }
VmlShadow* CFactory::CreateVmlShadow(AScope* scope) { return new VmlShadow(scope); }
VmlCustomGeometry* CFactory::CreateVmlCustomGeometry(AScope* scope) { return new VmlCustomGeometry(scope); }

bool HasLocalName(const sbind::Element* element, std::string_view name) {
  // The namespace is not compared, so an element with the local name "textbox" matches whatever
  // its prefix.
  return element && element->local_name() == name;
}

void SetElementQName(sbind::Element* element, std::string_view ns, std::string_view prefix, std::string_view local) {
  if (element) element->SetQName(ns, prefix, local);
}

}  // namespace dgxio
