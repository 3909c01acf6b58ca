/*
 * Carries a page's shape tree, and the groups inside it, between p:grpSp-typed elements and editor
 * objects. On import Load creates the child items; then ReadChildren builds the outermost group's
 * children and Read builds a nested group. On export CollectPage walks the page, ExportChild makes
 * an item per object, and BuildElement writes them out. The children list holds the items made,
 * while placed holds those that reported themselves through Add, and only placed ones go on to the
 * page or the XML. The id maps and connector list used for gluing belong to the tree's group, and
 * connectors are handled after all other work on the tree.
 */
#include "pptx/Shape.h"

#include <cmath>
#include <limits>

#include "drawingml/Group.h"
#include "drawingml/Shape.h"
#include "drawingml/Transform.h"
#include "objects/CPSlideObject.h"
#include "objects/ComRef.h"
#include "platform/xml/generated/msox_dml.h"
#include "platform/xml/generated/msox_pml.h"
#include "pptx/Graphic.h"

namespace msoxie {

namespace pml = msox::ooxml::pml::_2006::main;
namespace mdml = msox::ooxml::dml::_2006::main;

namespace {

// A Group made without a drawing-model group becomes a root: the scope's factory supplies one.
// Without a root or scope the result is null, which is why the methods below test drawingGroup.
dgxio::Group* RootGroupOf(PartRoot* root, dgxio::Group* given) {
  if (given) return given;
  dgxio::AScope* scope = root ? root->GetScope() : nullptr;
  return scope ? scope->GetFactory()->CreateRootGroup(scope) : nullptr;
}

// Makes file coordinates fit the editor's floats: values are limited to plus or minus 1.0e9, so
// 5.0e12 becomes 1.0e9. Infinity and NaN become 0 instead of the limit.
CPRectF ToRectF(const dgxio::RectD& r) {
  auto clamp = [](double v) {
    if (!std::isfinite(v)) return 0.0f;
    return static_cast<float>(std::fmax(-1.0e9, std::fmin(1.0e9, v)));
  };
  return CPRectF(clamp(r.x1), clamp(r.y1), clamp(r.x2), clamp(r.y2));
}

}  // namespace

bool IsGroupObject(CPSlideObject* object) {
  IDrawing* drawing = object ? object->GetClientObject() : nullptr;
  if (!drawing) return false;
  // Starts at -1 so that a call which succeeds without setting the value is not mistaken for a
  // group, which is reported as 0.
  BOOL kind = -1;
  const bool group = SUCCEEDED(drawing->IsShape(&kind)) && kind == 0;
  // GetClientObject gives a reference that must be released here, unlike ClientDrawing, whose
  // result is used elsewhere without a release.
  drawing->Release();
  return group;
}

// A picture is recognised by its kPib property and not by an object type, so other kinds that can
// carry a picture must be tested before this one.
bool IsPictureObject(CPSlideObject* object) {
  IAttributeSet* set = object ? object->GetProperties() : nullptr;
  if (!set) return false;
  dgxio::AttrSet holder(set);
  return holder.Has(dgxio::pid::kPib, true);
}

bool IsConnectorObject(CPSlideObject* object) {
  IDrawing* drawing = object ? object->ClientDrawing() : nullptr;
  ComRef<IConnector> connector;
  return drawing && connector.Attach(drawing) == S_OK && connector;
}

// drawingGroup is taken from the base's drawingItem and not from g, because RootGroupOf may have
// made the group when g was null.
Group::Group(PartRoot* r, AShapeContainer* c, AShapeContext* ctx, dgxio::Group* g)
    : AShape(r, c, ctx, RootGroupOf(r, g)), drawingGroup(static_cast<dgxio::Group*>(drawingItem)) {}

// Gives back the reference that Read added. ReleaseEditorObjects clears the pointer after its own
// release, so the reference is not given back twice.
Group::~Group() {
  if (editorGroup) editorGroup->Release();
}

void Group::Load(const pml::C_CT_GroupShape* element) {
  if (!element || !drawingGroup) return;
  if (const pml::C_CT_GroupShapeNonVisual* nv = element->get_nvGrpSpPr()) {
    if (const mdml::C_CT_NonVisualDrawingProps* cNvPr = nv->get_cNvPr())
      if (auto id = cNvPr->get_id()) drawingGroup->id = static_cast<std::int32_t>(*id);
  }
  drawingGroup->LoadGroupProperties(element->get_grpSpPr());
  // The old frame is cleared first, so a group without a transform ends up with no frame. The
  // transform exists only after LoadGroupProperties.
  frame.reset();
  if (const dgxio::Transform2D* t = drawingGroup->GetTransform()) frame = t->GetRect();
  LoadChildren(*element);
}

// Makes one item per known child and loads it at once, nested groups recursively. In each case the
// parent group is set before Load, since loading already uses it: a graphic frame, for example,
// passes it on to its content.
void Group::LoadChildren(const pml::C_CT_GroupShape& element) {
  Group* tree = GetTree();
  // The children in document order, in one pass over the element's nodes (the choice accessors
  // look each item up from the start).
  const std::size_t count = element.node_count();
  for (std::size_t i = 0; i < count; ++i) {
    sbind::Element* child = element.node(i);
    if (!child) continue;
    int kind = 0;
    if (sbind::cast<pml::C_CT_Shape>(child)) kind = pml::C_CT_GroupShape::kchoice0_sp;
    else if (sbind::cast<pml::C_CT_Picture>(child)) kind = pml::C_CT_GroupShape::kchoice0_pic;
    else if (sbind::cast<pml::C_CT_Connector>(child)) kind = pml::C_CT_GroupShape::kchoice0_cxnSp;
    else if (sbind::cast<pml::C_CT_GroupShape>(child)) kind = pml::C_CT_GroupShape::kchoice0_grpSp;
    else if (sbind::cast<pml::C_CT_GraphicalObjectFrame>(child)) kind = pml::C_CT_GroupShape::kchoice0_graphicFrame;
    else continue;  // the group's own properties, p:contentPart, extensions
    AShape* made = nullptr;
    switch (kind) {
      case pml::C_CT_GroupShape::kchoice0_sp: {
        auto* item = new Shape(root, this, context, drawingGroup->AddShape());
        item->SetParentGroup(this);
        item->Load(static_cast<const pml::C_CT_Shape*>(child));
        made = item;
        break;
      }
      case pml::C_CT_GroupShape::kchoice0_pic: {
        auto* item = new Picture(root, this, context, drawingGroup->AddShape());
        item->SetParentGroup(this);
        item->Load(static_cast<const pml::C_CT_Picture*>(child));
        made = item;
        break;
      }
      case pml::C_CT_GroupShape::kchoice0_cxnSp: {
        auto* item = new Connector(root, this, context, drawingGroup->AddShape());
        item->SetParentGroup(this);
        item->Load(static_cast<const pml::C_CT_Connector*>(child));
        made = item;
        break;
      }
      case pml::C_CT_GroupShape::kchoice0_grpSp: {
        // Limits the recursion on deeply nested files. A group beyond kMaxDepth is left out with
        // all its members and counted once, however many it holds; its siblings are still loaded.
        if (depth + 1 > kMaxDepth) {
          if (tree) ++tree->skippedDeep;
          continue;
        }
        auto* item = new Group(root, this, context, drawingGroup->AddGroup());
        item->depth = depth + 1;
        item->SetParentGroup(this);
        item->Load(static_cast<const pml::C_CT_GroupShape*>(child));
        made = item;
        break;
      }
      case pml::C_CT_GroupShape::kchoice0_graphicFrame: {
        // Tables, diagrams, charts and embedded objects are built; frames of unknown content are
        // left out and named in the open's warning.
        auto* item = new Graphic(root, this, context, drawingGroup->AddGraphic());
        item->SetParentGroup(this);
        item->Load(static_cast<const pml::C_CT_GraphicalObjectFrame*>(child));
        // The frame is only counted here. It is still adopted below, so its id remains known, and
        // its later Read builds nothing when it has no content.
        if (!item->IsBuilt() && tree) ++tree->skippedFrames;
        made = item;
        break;
      }
      default:
        continue;  // p:contentPart and anything else is skipped
    }
    // Adopted only after Load, because the drawing id under which the item is filed is not known
    // earlier.
    AdoptChild(made);
    if (context) context->RegisterShape(made);
  }
}

// Files the child in this group's map and in the tree's map, which serves connectors from any
// depth. With duplicate ids the last one adopted wins. A nested group is adopted after its own
// members, so it replaces a member that has the same id. A child without an id is kept in the list
// only.
void Group::AdoptChild(AShape* child) {
  if (!child) return;
  child->SetContainer(this);
  child->SetParentGroup(this);
  children.push_back(child);
  if (const std::optional<std::int32_t> id = child->GetDrawingId()) {
    childrenById[*id] = child;
    if (Group* tree = GetTree()) tree->treeById[*id] = child;
  }
}

// Called again once an object is built, because AdoptChild can file only the drawing id; the
// editor id does not exist before that.
void Group::RegisterInTree(AShape* shape) {
  if (!shape) return;
  if (const std::optional<std::int32_t> id = shape->GetDrawingId()) treeById[*id] = shape;
  if (const std::optional<std::int32_t> id = shape->GetEditorId()) treeByEditorId[*id] = shape;
}

void Group::AddConnectorToTree(Connector* connector) {
  if (connector) connectors.push_back(connector);
}

AShape* Group::FindShapeById(std::int32_t id) const {
  auto it = treeById.find(id);
  return it == treeById.end() ? nullptr : it->second;
}

AShape* Group::FindShapeByEditorId(std::int32_t id) const {
  auto it = treeByEditorId.find(id);
  return it == treeByEditorId.end() ? nullptr : it->second;
}

// Only records the shape. The order of these calls matters: it is the order in which members are
// inserted into the editor group and elements are written to the XML.
void Group::Add(AShape* shape, AShapeBuilder*) {
  if (shape) placed.push_back(shape);
}

// Builds the children of the outermost group straight into the given container, without an editor
// group around them. Both lists are cleared first, so that a repeated build does not pass on
// shapes or connectors of the previous one.
void Group::ReadChildren(AShapeBuilder* builder, AShapeContainer* into) {
  placed.clear();
  connectors.clear();
  // A layout's decoration onto a slide: its placeholders would be dropped, so they are not built.
  const bool decoration = dynamic_cast<LayoutApplicator*>(into) != nullptr;
  for (AShape* child : children) {
    if (!child || (decoration && child->GetPlaceholder())) continue;
    // Makes each child report to this group, so the shapes gather in placed and are handed to the
    // target container only after all of them are built.
    child->SetContainer(this);
    child->Read(builder);
  }
  if (into)
    for (AShape* shape : placed) into->Add(shape, builder);
  // Every shape of the tree exists now: the connectors glue their ends.
  for (Connector* c : connectors) c->AttachConnections();
}

// Builds a nested group from the inside out: members first, then the group object, then the
// insertion of the members, and last the bounds and rotation.
void Group::Read(AShapeBuilder* builder) {
  if (!builder) return;
  placed.clear();
  for (AShape* child : children) {
    if (!child) continue;
    child->SetContainer(this);
    child->Read(builder);
  }
  const double empty[4] = {0, 0, 0, 0};
  CPRef<CPSlideObject> made;
  // The group starts with an empty rectangle, because its real place can be set only when the
  // members are inside.
  builder->CreateObject(made, 203, empty);
  ComRef<IDrawingGroup> group;
  IDrawing* drawing = made ? made->ClientDrawing() : nullptr;
  if (!drawing || group.Attach(drawing) != S_OK || !group) {
    // No editor group: the members go on where the group would have gone, so that none is lost.
    if (container)
      for (AShape* shape : placed) container->Add(shape, builder);
    return;
  }
  editorObject = made;
  // A repeated build drops the earlier reference first. The new one needs its own AddRef, since
  // the local ComRef releases its reference at the end of the method.
  if (editorGroup) editorGroup->Release();
  editorGroup = group.get();
  editorGroup->AddRef();

  // The members' union, for a group whose file gives it no frame.
  double l = std::numeric_limits<double>::infinity(), t = l, r = -l, b = -l;
  for (AShape* shape : placed) {
    CPSlideObject* member = shape->GetEditorObject();
    IDrawing* d = member ? member->ClientDrawing() : nullptr;
    // A member without a drawing, or one the group refuses, is skipped: it is not detached from
    // the builder and does not count in the union.
    if (!d || editorGroup->Insert(d, -1) != S_OK) continue;
    builder->DetachShape(shape);
    CPRectF mb = member->GetBounds();
    // Both edges are compared because a member's bounds may be reversed: left 300 and right 100
    // must give the union 100 as its left and 300 as its right.
    l = std::fmin(l, std::fmin(mb.left, mb.right));
    t = std::fmin(t, std::fmin(mb.top, mb.bottom));
    r = std::fmax(r, std::fmax(mb.left, mb.right));
    b = std::fmax(b, std::fmax(mb.top, mb.bottom));
  }
  editorId = editorObject->GetClientId();
  if (context) context->RegisterShape(this);
  // Makes the group findable by its editor id, which has existed only since the object was
  // created.
  if (Group* tree = GetTree()) tree->RegisterInTree(this);

  // The child rectangle first, then the rectangle: the editor scales the members from the child
  // space into the group's place.
  const dgxio::Transform2D* transform = drawingGroup ? drawingGroup->GetTransform() : nullptr;
  const std::optional<dgxio::RectD> child = transform ? transform->GetChildRect() : std::nullopt;
  const std::optional<dgxio::RectD> rect = transform ? transform->GetRect() : std::nullopt;
  // With a child rectangle from 0 to 200 and a group rectangle from 50 to 150, a member from 100
  // to 200 ends up from 100 to 150. Setting the two in the other order would leave the group in
  // the child space.
  if (child) editorObject->SetBounds(ToRectF(*child));
  if (rect) editorObject->SetBounds(ToRectF(*rect));
  // The union is used only when the file gives neither rectangle. If no member was inserted, l is
  // still plus infinity and r minus infinity, so the test fails and the group keeps its empty
  // rectangle.
  if (!child && !rect && l <= r) editorObject->SetBounds(ToRectF({l, t, r, b}));
  float rotation = 0.0f;
  if (transform)
    if (const std::optional<float> angle = transform->GetRotation(); angle && std::isfinite(*angle)) rotation = *angle;
  editorObject->SetClientRotation(rotation);
  if (container) container->Add(this, builder);
}

// The first matching test decides the kind, so their order is a rule. Graphic frames come before
// pictures because an embedded object is shown as a picture and would otherwise lose its payload.
// Anything unmatched is written as a plain shape.
void Group::ExportChild(CPSlideObject* object) {
  if (!object || !drawingGroup) return;
  AShape* item = nullptr;
  if (IsGroupObject(object)) {
    if (depth + 1 > kMaxDepth) return;
    auto* g = new Group(root, this, context, drawingGroup->AddGroup());
    g->depth = depth + 1;
    item = g;
  } else if (IsGraphicObject(object)) {
    item = new Graphic(root, this, context, drawingGroup->AddGraphic());  // charts and embedded objects
  } else if (IsPictureObject(object) || HasKeptPicture(object)) {
    item = new Picture(root, this, context, drawingGroup->AddShape());
  } else if (IsConnectorObject(object)) {
    item = new Connector(root, this, context, drawingGroup->AddShape());
  } else {
    item = new Shape(root, this, context, drawingGroup->AddShape());
  }
  item->SetParentGroup(this);
  children.push_back(item);
  // The item enters placed through its own Write, which calls Add on this group; being in children
  // is not enough to be saved.
  item->Write(object);
}

void Group::Write(CPSlideObject* object) {
  if (!Bind(object) || !drawingGroup) return;
  CPRectF b;
  object->GetBounds(b);
  // The members carry a flip of the group themselves (the editor mirrored them when the group's
  // corners were reversed): the group is written unflipped, its child rectangle its rectangle.
  dgxio::RectD rect{b.left, b.top, b.right, b.bottom};
  // The editor's bounds may have left greater than right; the file's frame needs them in order.
  rect.Normalize();
  frame = rect;
  dgxio::Transform2D* transform = drawingGroup->GetTransform();
  if (!transform) transform = drawingGroup->CreateTransform();
  // Members are written in page coordinates: the child rectangle is the rectangle.
  if (transform) transform->SetGroupFrame(rect, object->GetRotation(), rect);
  ComRef<IDrawingGroup> group;
  IDrawing* drawing = object->ClientDrawing();
  CPSlide* page = object->GetSlide();
  if (drawing && page && group.Attach(drawing) == S_OK && group) {
    std::int32_t count = 0;
    // If the count cannot be read, the group is still written, but without members.
    if (FAILED(group->GetCount(&count))) count = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      ComRef<IDrawing> member;
      if (group->GetItem(i, member.Receive()) != S_OK || !member) continue;
      CPRef<CPSlideObject> found;
      // The editor group lists drawings, while ExportChild needs slide objects, so each drawing is
      // looked up on the page; one without a slide object is left out. Nested groups recurse
      // through ExportChild back into Write.
      page->FindObjectByDrawing(found, member.get());
      if (found) ExportChild(found.get());
    }
  }
  if (container) container->Add(this, nullptr);
}

// The entry point of an export, called on the tree's group. The root gets an all-zero frame for
// both rectangles, so it neither moves nor scales its members.
void Group::CollectPage(CPSlide* page) {
  if (!drawingGroup) return;
  placed.clear();
  connectors.clear();
  if (dgxio::Transform2D* transform = drawingGroup->CreateTransform())
    transform->SetGroupFrame(dgxio::RectD{}, 0.0f, dgxio::RectD{});
  // The root takes its id before the page's objects are visited, so it comes ahead of theirs in
  // the context's numbering.
  if (context) drawingGroup->SetId(static_cast<std::int32_t>(context->NextShapeId()));
  if (page) {
    CPDrawingGroupIterator it;
    page->GetDrawingIterator(it);
    for (; !it.IsDone(); it.Next()) ExportChild(it.GetCurrentObject());
  }
  // Every object has its shape id now: the connectors take their ends.
  for (Connector* c : connectors) c->CollectConnections();
}

// Builds the element for a root or a nested group alike and leaves its name to the caller. A
// missing drawing-model group still gives an element with the children the schema requires.
std::unique_ptr<pml::C_CT_GroupShape> Group::BuildElement() {
  auto tree = GetIoScope()->Create<pml::C_CT_GroupShape>();
  if (drawingGroup) {
    if (auto props = drawingGroup->SaveGroupProperties()) tree->set_grpSpPr(std::move(props));
    else tree->ensure_grpSpPr();
    pml::C_CT_GroupShapeNonVisual& nv = tree->ensure_nvGrpSpPr();
    nv.set_cNvPr(drawingGroup->WriteId());
    nv.set_cNvGrpSpPr(drawingGroup->CreateGroupElement());
    nv.ensure_nvPr();
  } else {
    pml::C_CT_GroupShapeNonVisual& nv = tree->ensure_nvGrpSpPr();
    mdml::C_CT_NonVisualDrawingProps& c = nv.ensure_cNvPr();
    c.set_id(1);
    c.set_name(u"");
    nv.ensure_cNvGrpSpPr();
    nv.ensure_nvPr();
    tree->ensure_grpSpPr();
  }
  for (AShape* shape : placed) {
    std::unique_ptr<sbind::Element> e = shape ? shape->SaveXml() : nullptr;
    // An item with nothing to save, such as a graphic frame without content, is dropped here.
    if (!e) continue;
    // The type is checked before release() gives up ownership. An element of none of these types
    // stays with e and is destroyed at the end of the turn.
    if (sbind::cast<pml::C_CT_Shape>(e.get()))
      tree->append_sp(std::unique_ptr<pml::C_CT_Shape>(static_cast<pml::C_CT_Shape*>(e.release())));
    else if (sbind::cast<pml::C_CT_Picture>(e.get()))
      tree->append_pic(std::unique_ptr<pml::C_CT_Picture>(static_cast<pml::C_CT_Picture*>(e.release())));
    else if (sbind::cast<pml::C_CT_Connector>(e.get()))
      tree->append_cxnSp(std::unique_ptr<pml::C_CT_Connector>(static_cast<pml::C_CT_Connector*>(e.release())));
    else if (sbind::cast<pml::C_CT_GroupShape>(e.get()))
      tree->append_grpSp(std::unique_ptr<pml::C_CT_GroupShape>(static_cast<pml::C_CT_GroupShape*>(e.release())));
    else if (sbind::cast<pml::C_CT_GraphicalObjectFrame>(e.get()))
      tree->append_graphicFrame(std::unique_ptr<pml::C_CT_GraphicalObjectFrame>(
          static_cast<pml::C_CT_GraphicalObjectFrame*>(e.release())));
  }
  return tree;
}

std::unique_ptr<sbind::Element> Group::SaveXml() {
  std::unique_ptr<pml::C_CT_GroupShape> e = BuildElement();
  // Names the element as a nested group. The root of a page has the same schema type but another
  // name, so the name is not set in BuildElement.
  SetPmlElementName(e.get(), "grpSp");
  return e;
}

std::wostream& Group::Dump(std::wostream& out) {
  for (AShape* shape : placed)
    if (shape) shape->Dump(out);
  return out;
}

// Shapes in placed are usually in children too and are then released twice, so an override has to
// bear repeated calls; this one does by clearing its list and pointer. Members are released before
// the group that holds them.
void Group::ReleaseEditorObjects() {
  for (AShape* shape : placed)
    if (shape) shape->ReleaseEditorObjects();
  placed.clear();
  for (AShape* child : children)
    if (child) child->ReleaseEditorObjects();
  if (editorGroup) {
    editorGroup->Release();
    editorGroup = nullptr;
  }
  AShape::ReleaseEditorObjects();
}

}  // namespace msoxie
