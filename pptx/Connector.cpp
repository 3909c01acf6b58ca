/*
 * Carries connectors between p:cxnSp elements and the editor's connector objects. On import Load
 * fills the drawing-model shape, Read builds the editor object and enters the connector in the
 * tree's list, and AttachConnections glues the ends later, because an end may name a shape that
 * comes after the connector. Export runs the same way round: Write takes the object's properties,
 * CollectConnections looks up the ends once the shapes have their ids, and SaveXml writes the
 * result. The two site tables at the top are inverses and must be changed together.
 */
#include "pptx/Shape.h"

#include "drawingml/Shape.h"
#include "drawingml/Transform.h"
#include "geometry/PresetGeometry.h"
#include "objects/CPSlideObject.h"
#include "objects/ComRef.h"
#include "platform/xml/generated/msox_dml.h"
#include "platform/xml/generated/msox_pml.h"

namespace msoxie {

namespace pml = msox::ooxml::pml::_2006::main;

// Renumbers a connection site for targets with four sites: 0, 1, 2, 3 become 2, 0, 3, 1.
// ToDrawingMLSite undoes it, so 1 becomes 0 here and 0 becomes 1 there. Values outside 0 to 3 pass
// through unchanged.
std::int32_t ToEditorSite(std::int32_t idx) {
  static constexpr std::int32_t kSites[4] = {2, 0, 3, 1};
  return idx >= 0 && idx < 4 ? kSites[idx] : idx;
}

std::int32_t ToDrawingMLSite(std::int32_t site) {
  static constexpr std::int32_t kIndices[4] = {1, 3, 0, 2};
  return site >= 0 && site < 4 ? kIndices[site] : site;
}

namespace {

/// The number of connection sites of a drawing; -1 when it has none or does not say.
std::int32_t SiteCount(IConnectionSites* sites) {
  std::int32_t count = -1;
  if (!sites || FAILED(sites->GetCount(&count))) return -1;
  return count;
}

}  // namespace

Connector::Connector(PartRoot* r, AShapeContainer* cont, AShapeContext* c, dgxio::Shape* s)
    : AShape(r, cont, c, s), shape(s) {}

// The placeholder data has to be read before LinkPlaceholder, and ResolveFrame comes last so that
// it can use both the connector's own transform and the linked placeholder.
void Connector::Load(const pml::C_CT_Connector* element) {
  if (!element || !shape) return;
  const pml::C_CT_ConnectorNonVisual* nv = element->get_nvCxnSpPr();
  if (nv) shape->ReadId(nv->get_cNvPr());
  shape->LoadShapeProperties(element->get_spPr());
  shape->LoadStyle(element->get_style());
  if (nv) {
    shape->LoadConnections(nv->get_cNvCxnSpPr());
    LoadPlaceholder(nv->get_nvPr());
  }
  if (context) context->LinkPlaceholder(this);
  ResolveFrame();
}

void Connector::Read(AShapeBuilder* builder) {
  if (!builder || !shape) return;
  double bounds[4];
  float rotation = 0.0f;
  FrameAndRotation(bounds, rotation);
  // The preset's editor type (32 to 40 for the connector presets, 1 for one without a type); a
  // straight connector without a preset. A custom geometry is not built for a connector.
  const dgxio::PresetGeometry* preset = shape->FindPresetGeometry();
  const std::int32_t type = preset ? preset->GetShapeType() : 32;
  CPRef<CPSlideObject> made;
  builder->CreateObject(made, type, bounds);
  // Without an editor object the connector joins no list, so AttachConnections is not called for
  // it by the tree.
  if (!made) return;
  editorObject = made;
  TakeEditorObject(rotation);

  dgxio::AttrSet set;
  if (FAILED(set.CreateInstance())) return;
  if (ownAttributes) shape->ApplyTo(context, ownAttributes);
  ApplyAttributes(set);
  ApplyBuildSet(set);
  if (container) container->Add(this, builder);
  if (context) context->AddConnector(this);
  if (Group* tree = GetTree()) tree->AddConnectorToTree(this);
}

void Connector::AttachConnections() {
  if (!shape) return;
  AttachEnd(shape->GetConnection(0), 0);
  AttachEnd(shape->GetConnection(1), 1);
}

// Glues one end to its target. A failed step leaves just this end unglued; the other end is tried
// on its own.
void Connector::AttachEnd(dgxio::Connection* connection, std::int32_t end) {
  // Both the shape and the site are needed to glue an end.
  if (!connection || !connection->GetShapeId() || !connection->GetSiteIndex() || !editorObject) return;
  // The tree's own id map is asked first, the context only when the tree has no such id. A target
  // without an editor object, or the connector itself, ends the attempt.
  Group* tree = GetTree();
  AShape* target = tree ? tree->FindShapeById(*connection->GetShapeId()) : nullptr;
  if (!target && context) target = context->FindShapeById(*connection->GetShapeId());
  CPSlideObject* targetObject = target && target != this ? target->GetEditorObject() : nullptr;
  if (!targetObject || targetObject == editorObject.get()) return;
  ComRef<IConnector> connector;
  ComRef<IConnectionAdvise> advise;
  IDrawing* drawing = editorObject->ClientDrawing();
  if (!drawing || connector.Attach(drawing) != S_OK || !connector) return;
  if (advise.Attach(connector.get()) != S_OK || !advise) return;
  ComRef<IConnectionSites> sites;
  IDrawing* targetDrawing = targetObject->ClientDrawing();
  if (!targetDrawing || sites.Attach(targetDrawing) != S_OK || !sites) return;
  std::int32_t site = *connection->GetSiteIndex();
  const std::int32_t count = SiteCount(sites.get());
  // Only four-site targets are renumbered: idx 3 becomes 1 there, but stays 3 on a target with
  // eight sites. An unknown count is -1, which skips the upper limit below and leaves the decision
  // to MakeConnection.
  if (count == 4) site = ToEditorSite(site);
  // A site the target does not have leaves the end where it is.
  if (site < 0 || (count >= 0 && site >= count)) return;
  std::uint32_t token = 0;
  // MakeConnection supplies the token that Connect needs, so Connect must not run when it fails.
  if (FAILED(sites->MakeConnection(site, advise.get(), &token))) return;
  connector->Connect(end, site, sites.get(), token);
}

void Connector::Write(CPSlideObject* object) {
  if (!shape || !Bind(object)) return;
  TakeFrame();
  // The connector presets always fit: a connector is never written as a custom geometry.
  shape->GetPresetGeometry()->ExtractFrom(editorObject->GetClientValue(), ownAttributes.get());
  shape->ExtractFrom(context, ownAttributes);
  if (context) context->FinishShapeExport(this);
  // Export has no builder, hence the null; a Group as container ignores that argument and only
  // records the shape.
  if (container) container->Add(this, nullptr);
  if (context) context->AddConnector(this);
  if (Group* tree = GetTree()) tree->AddConnectorToTree(this);
}

void Connector::CollectConnections() {
  CollectEnd(0);
  CollectEnd(1);
}

// Works through editor ids, so it may run only after the page's objects have been written: a
// target not yet registered would not be found and the connection would be lost.
void Connector::CollectEnd(std::int32_t end) {
  if (!shape || !editorObject) return;
  ComRef<IConnector> connector;
  IDrawing* drawing = editorObject->ClientDrawing();
  if (!drawing || connector.Attach(drawing) != S_OK || !connector) return;
  std::int32_t count = 0;
  if (FAILED(connector->IsConnected(end, &count)) || count <= 0) return;
  ComRef<IDrawing> target;
  std::int32_t site = -1;
  if (FAILED(connector->GetConnectedShape(end, target.Receive())) || !target) return;
  if (FAILED(connector->GetConnectedSite(end, &site)) || site < 0) return;
  std::int32_t id = 0;
  if (FAILED(target->GetId(&id))) return;
  Group* tree = GetTree();
  AShape* item = tree ? tree->FindShapeByEditorId(id) : nullptr;
  if (!item && context) item = context->FindShapeByEditorId(id);
  // A target that was not exported, or has no drawing id, leaves the end without a connection.
  const std::optional<std::int32_t> targetId = item ? item->GetDrawingId() : std::nullopt;
  if (!targetId) return;
  ComRef<IConnectionSites> sites;
  // The reverse of the import step: editor site 3 on a four-site target is written as 2. If the
  // sites cannot be reached, the number is written as the editor gave it.
  if (sites.Attach(target.get()) == S_OK && sites && SiteCount(sites.get()) == 4) site = ToDrawingMLSite(site);
  shape->CreateConnection(end)->Set(*targetId, site);
}

std::unique_ptr<sbind::Element> Connector::SaveXml() {
  if (!shape) return nullptr;
  auto cxn = GetIoScope()->Create<pml::C_CT_Connector>();
  SetPmlElementName(cxn.get(), "cxnSp");
  pml::C_CT_ConnectorNonVisual& nv = cxn->ensure_nvCxnSpPr();
  nv.set_cNvPr(shape->WriteId());
  // Writes the ends that CollectEnd stored in the shape, so CollectConnections has to come before
  // this.
  nv.set_cNvCxnSpPr(shape->SaveConnections());
  nv.ensure_nvPr();
  cxn->set_spPr(shape->SaveShapeProperties());
  if (auto style = shape->SaveKeptLineColor()) cxn->set_style(std::move(style));
  return cxn;
}

std::wostream& Connector::Dump(std::wostream& out) {
  return out << L"connector(" << GetDrawingId().value_or(0) << L")\n";
}

}  // namespace msoxie
