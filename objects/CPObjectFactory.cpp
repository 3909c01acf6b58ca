/*
 * Builds slide objects from a drawing chosen by shape type, a CPSlideObject around it and a
 * content object that is attached to it. Both factories share the making of ids, drawings and the
 * bare object. The normal factory delivers objects ready for use, while the import factory
 * attaches a provisional content and leaves the final choice to FinishObject, which has to run
 * once text, picture and placeholder are filled in. The other Create methods convert an existing
 * object in place by giving it a new content. Local references hold new objects and contents until
 * their owner has taken them.
 */
#include "objects/CPObjectFactory.h"

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "document/DrawingUtils.h"
#include "objects/CPBaseObject.h"
#include "objects/CPContentKinds.h"
#include "objects/CPSlideObject.h"

namespace {

/// Undo recording suspended on a document for a scope (nothing without a document).
class SuspendScope {
public:
  // Suspending here and resuming in the destructor stay paired on every return path.
  explicit SuspendScope(CPDoc* doc) : doc_(doc) {
    if (doc_) doc_->SuspendUndo();
  }
  ~SuspendScope() {
    if (doc_) doc_->ResumeUndo();
  }
  // A copy would resume a second time for one suspension.
  SuspendScope(const SuspendScope&) = delete;
  SuspendScope& operator=(const SuspendScope&) = delete;

private:
  CPDoc* doc_;
};

// A missing drawing or attribute set is passed over quietly, so the preparing steps below need no
// checks of their own.
void SetProp(IDrawing* d, std::int32_t id, std::int32_t value) {
  ComRef<IAttributeSet> set;
  if (d && d->GetAttributes(set.Receive()) == S_OK && set) set->SetValue(id, value);
}

/// Runs Init on a new content owned by the object; the content (one reference) or null when it fails.
CPRef<CPBaseObject> NewContent(CPBaseObject* raw, CPSlideObject& owner, bool runInit) {
  // Adopt takes over the reference the new content starts with, so a failed Init frees it on
  // return. The owner is set first, so Init can already reach the object.
  auto c = CPRef<CPBaseObject>::Adopt(raw);
  c->SetOwner(&owner);
  if (runInit && !c->Init()) return {};
  return c;
}

// Decides in both factories between CPMasterPHObject and CPPlaceholderObject.
bool IsMasterPlaceholderType(std::int32_t t) { return t >= 1 && t <= 10; }

/// The own content that fits a shape type (not a text box), attached. Connectors are always
/// initialised; lines and text art only by the normal factory; shapes never. Init's answer is not used.
void AttachKindContent(CPSlideObject& o, std::int32_t t, std::int32_t v, bool normal) {
  CPBaseObject* raw = nullptr;
  bool init = false;
  // Type 20 gets a line content only with parameter 0. With 1, for which CreateDrawing makes a
  // line drawing, it falls on to the later tests.
  if (t == 20 && v == 0) {
    raw = new CPLineObject;
    init = normal;
  } else if (t >= 32 && t <= 40) {
    raw = new CPConnectorObject;
    init = true;
  } else if (drawing_utils::IsTextEffectShapeType(t)) {
    raw = new CPTextArtObject;
    init = normal;
  } else {
    raw = new CPShapeObject;
  }
  // Init is kept out of NewContent here because a failure there would drop the content; this way
  // the object gets one in any case.
  CPRef<CPBaseObject> c = NewContent(raw, o, false);
  if (init) c->Init();
  o.SetOwnContent(c.get());
  o.AttachClientObject(c.get(), c.get(), c.get(), nullptr, nullptr, -1);
}

}  // namespace

// ---- shared steps -----------------------------------------------------------------------------------

std::int32_t CPObjectFactory::ComposeId(std::int32_t slideId, std::int32_t counter) {
  // The slide id fills the upper 16 bits and the counter the lower ones, so the counter must fit
  // into 16 bits. Slide 3 with counter 5 gives 0x30005 = 196613. The top bit of the slide id is
  // kept, so a negative slide id gives negative object ids; unsigned words avoid shifting a
  // negative number.
  const auto s = static_cast<std::uint32_t>(slideId);
  return static_cast<std::int32_t>((s << 16) | (s & 0x80000000u) | static_cast<std::uint32_t>(counter));
}

// The counter goes on from the last id it gave, for whichever slide, and returns to 1 after
// kMaxCounter. In kMaxCounter tries each value comes up once, so 0 means that none is free. It
// cannot be a real id, as the counter starts at 1. Without a slide the first candidate is taken
// unchecked.
std::int32_t CPObjectFactory::MakeId(const CPSlide* slide) {
  const std::int32_t slideId = slide ? slide->GetId() : 0;
  for (std::int32_t tries = 0; tries < kMaxCounter; ++tries) {
    counter_ = (counter_ < 1 || counter_ >= kMaxCounter) ? 1 : counter_ + 1;
    const std::int32_t id = ComposeId(slideId, counter_);
    if (!slide || !slide->GetObjectById(id)) return id;
  }
  return 0;  // every id of the slide is taken
}

void CPObjectFactory::SetShapeType(IDrawing* d, std::int32_t type) {
  if (d) d->SetShapeType(type);
}

// Lines and connectors set 508 to 1, text boxes and pictures set it to 0; all four set 443 to 0.
void CPObjectFactory::PrepareLine(IDrawing* d) {
  SetProp(d, 508, 1);
  SetProp(d, 443, 0);
}

void CPObjectFactory::PrepareTextBox(IDrawing* d, bool importing) {
  // An imported text box has shape type 1, so later code cannot recognise it by asking its drawing
  // for 202.
  SetShapeType(d, importing ? 1 : 202);
  SetProp(d, 443, 0);
  SetProp(d, 508, 0);
}

void CPObjectFactory::PreparePicture(IDrawing* d) {
  SetProp(d, 443, 0);
  SetProp(d, 508, 0);
  SetShapeType(d, 75);
}

bool CPObjectFactory::PrepareConnector(IDrawing* d, std::int32_t routing) {
  ComRef<IConnector> c;
  // A drawing that is no connector is turned away before any attribute is changed.
  if (!d || FAILED(c.Attach(d)) || !c) return false;
  c->SetRouting(routing);
  SetProp(d, 443, 0);
  SetProp(d, 508, 1);
  return true;
}

// Answers a drawing with one reference, which the caller has to release, or null when it could not
// be created. Text effect types are tested first, so they do not reach the number ranges below.
IDrawing* CPObjectFactory::CreateDrawing(std::int32_t t, std::int32_t id, IAttributeSet* defaults, std::int32_t v,
                                         bool importing) {
  ComRef<IDrawing> d;
  auto make = [&](REFCLSID clsid) { return d.CreateInstance(clsid) == S_OK && d; };
  if (drawing_utils::IsTextEffectShapeType(t)) {
    if (!make(drawing::CLSID_TextArtDrawing)) return nullptr;
    SetShapeType(d.get(), t);
  } else if (t == 20) {
    // Parameter 1 takes the line component and leaves its shape type alone; any other value makes
    // a general shape of type 20. Both get the line attributes.
    if (v == 1) {
      if (!make(drawing::CLSID_LineDrawing)) return nullptr;
    } else {
      if (!make(drawing::CLSID_ShapeDrawing)) return nullptr;
      SetShapeType(d.get(), 20);
    }
    PrepareLine(d.get());
  } else if (t >= 32 && t <= 40) {
    if (!make(drawing::CLSID_ConnectorDrawing)) return nullptr;
    // Type 32 gives routing 0, types 33 to 36 give 1 and types 37 to 40 give 2.
    PrepareConnector(d.get(), t == 32 ? 0 : (t <= 36 ? 1 : 2));
  } else if (t == 75) {
    if (!make(drawing::CLSID_ShapeDrawing)) return nullptr;
    PreparePicture(d.get());
  } else if (t == 202) {
    if (!make(drawing::CLSID_ShapeDrawing)) return nullptr;
    PrepareTextBox(d.get(), importing);
  } else if (t == 203) {
    if (!make(drawing::CLSID_GroupDrawing)) return nullptr;
  } else {
    if (!make(drawing::CLSID_ShapeDrawing)) return nullptr;
    SetShapeType(d.get(), t);
  }
  ComRef<IAttributeSet> set;
  // The document's defaults become the parent, while the values set above stay in the drawing's
  // own set. Without a document the parent is null.
  if (d->GetAttributes(set.Receive()) == S_OK && set) set->SetParent(defaults);
  d->SetId(id);
  return d.Detach();
}

void CPObjectFactory::AttachAll(CPSlideObject& o, CPBaseObject* c) { o.AttachClientObject(c, c, c, nullptr, nullptr, -1); }

ComRef<IAttributeSet> CPObjectFactory::MakeSet(std::initializer_list<std::pair<std::int32_t, std::int32_t>> values) {
  ComRef<IAttributeSet> set;
  // An empty answer is no error for the callers: they pass it on as null and carry on without the
  // set.
  if (set.CreateInstance(drawing::CLSID_AttributeSet) != S_OK || !set) return {};
  for (const auto& [id, value] : values) set->SetValue(id, value);
  return set;
}

namespace {

/// The common part of both factories' shape creation: object, site, id and drawing; null on failure.
CPRef<CPSlideObject> NewObject(CPObjectFactory& f, IPObjectSite* site, std::int32_t t, std::int32_t v,
                               bool importing) {
  if (!site) return {};
  auto o = CPRef<CPSlideObject>::Adopt(new CPSlideObject);
  CPDoc* doc = site->GetDocument();
  o->SetSite(site);
  const std::int32_t id = f.MakeId(site->GetSlide());
  // This and the other early returns free the half-made object through its one reference.
  if (id == 0) return {};
  IDrawing* d = CPObjectFactory::CreateDrawing(t, id, doc ? doc->GetDefaultAttributes() : nullptr, v, importing);
  if (!d) return {};
  o->SetClientDrawing(d);
  // The object holds its own reference by now, so the one from CreateDrawing is given back;
  // without this the drawing would leak.
  d->Release();
  o->GetClientId();
  o->SetCachedBounds(o->GetBounds());
  return o;
}

}  // namespace

// ---- the normal factory -----------------------------------------------------------------------------

CPNormalObjectFactory::CPNormalObjectFactory() {
  // Both are parent sets shared by many objects, so a change to one would reach all that inherit
  // from it. They differ in one entry: a_ also sets 511 to 1, and b_, used for text boxes, does
  // not.
  a_ = MakeSet({{443, 0}, {508, 0}, {385, 0x08000004}, {387, 0x08000000}, {448, 0x08000001}, {1117, 0}, {511, 1},
                {447, 1}});
  b_ = MakeSet({{443, 0}, {508, 0}, {385, 0x08000004}, {387, 0x08000000}, {448, 0x08000001}, {1117, 0}, {447, 1}});
}

void CPNormalObjectFactory::CreateShapeObject(CPRef<CPSlideObject>& out, IPObjectSite* site, std::int32_t t,
                                              std::int32_t v, std::int32_t p) {
  // Emptied first and filled last, so a failure leaves null and not the object the caller held
  // before.
  out.reset();
  // The caller may have suspended undo already, as the clipboard paste does; the two suspensions
  // nest.
  SuspendScope suspend(site ? site->GetDocument() : nullptr);
  CPRef<CPSlideObject> o = NewObject(*this, site, t, v, false);
  if (!o) return;
  if (t == 202)
    CreateTextObject(o, 0);
  else
    AttachKindContent(*o, t, v, true);
  // Comes last, so the placeholder's content is attached over the one given above; -1 means none
  // is wanted.
  if (p != -1) CreatePlaceholder(o, p);
  out = std::move(o);
}

bool CPNormalObjectFactory::ChangeOwnContent(CPSlideObject& o, CPBaseObject* raw, IAttributeSet* n,
                                             IAttributeSet* parent, bool runInit) {
  // Init runs before the object is changed, so a failure leaves the old content in place.
  CPRef<CPBaseObject> c = NewContent(raw, o, runInit);
  if (!c) return false;
  // Holds the old content until the new one is attached, since up to then the object's faces may
  // still point to it.
  CPRef<CPBaseObject> previous(o.OwnContent());
  o.SetOwnContent(c.get());
  o.AttachClientObject(c.get(), c.get(), c.get(), n, parent, 75);
  previous.reset();
  return true;
}

bool CPNormalObjectFactory::CreateOleObject(CPRef<CPSlideObject> o, CPCntrItem* item) {
  if (!o) return false;
  o->RefreshAttributes();
  IAttributeSet* own = o->Attributes();
  auto n = MakeSet({{443, 0}, {508, 0}, {384, 0}, {120, 1}});
  // The picture is copied to the new set before the swap, while the object's attributes still hold
  // it.
  std::int32_t picture = 0;
  if (own && n && own->Lookup(260, 0, &picture) == S_OK) n->SetValue(260, picture);
  if (!ChangeOwnContent(*o, new CPOleObject(item), n.get(), nullptr, true)) return false;
  // The text goes only after the content change has succeeded, so a failure does not cost the
  // object its text.
  o->ReleaseText();
  // The attributes are fetched again after the swap; the pointer from before is not reused.
  o->RefreshAttributes();
  if (o->Attributes()) o->Attributes()->Remove(260);
  return true;
}

// Follows the steps of CreateOleObject, but with 508 at 1 and a_ as the parent set.
bool CPNormalObjectFactory::CreateChartObject(CPRef<CPSlideObject> o, CPCntrItem* item) {
  if (!o) return false;
  o->RefreshAttributes();
  IAttributeSet* own = o->Attributes();
  auto n = MakeSet({{443, 0}, {508, 1}, {384, 0}, {120, 1}});
  std::int32_t picture = 0;
  if (own && n && own->Lookup(260, 0, &picture) == S_OK) n->SetValue(260, picture);
  if (!ChangeOwnContent(*o, new CPChartObject(item), n.get(), a_.get(), true)) return false;
  o->ReleaseText();
  o->RefreshAttributes();
  if (o->Attributes()) o->Attributes()->Remove(260);
  // The chart's picture, drawn at the object's size once the object holds it.
  if (auto* made = dynamic_cast<CPChartObject*>(o->OwnContent())) made->UpdatePicture();
  return true;
}

// Unlike the OLE and chart conversions, this one keeps the text body and carries no picture over.
bool CPNormalObjectFactory::CreateLettrixObject(CPRef<CPSlideObject> o, CPCntrItem* item) {
  if (!o) return false;
  auto n = MakeSet({{443, 0}, {508, 0}, {384, 0}});
  return ChangeOwnContent(*o, new CPLettrixObject(item), n.get(), a_.get(), true);
}

// A picture has no content class of its own: it is a plain shape content whose attribute 260 holds
// the picture id.
bool CPNormalObjectFactory::CreatePictureObject(CPRef<CPSlideObject> o, std::int32_t pictureId) {
  if (!o) return false;
  auto n = MakeSet({{443, 0}, {508, 0}, {260, pictureId}, {120, 1}});
  if (!ChangeOwnContent(*o, new CPShapeObject, n.get(), a_.get(), true)) return false;
  o->ReleaseText();
  return true;
}

bool CPNormalObjectFactory::CreateTextObject(CPRef<CPSlideObject> o, std::int32_t) {
  if (!o) return false;
  o->EnsureText();
  // An existing text content is kept, so a second call does not make another.
  if (!o->TextContent()) {
    CPRef<CPBaseObject> c = NewContent(new CPTextObject, *o, true);
    if (!c) return false;
    o->SetTextContent(c.get());
  }
  CPBaseObject* t = o->TextContent();
  const std::int32_t type = o->GetPlaceholderType();
  // An object of placeholder type 0 gets b_ as parent, and types 13 to 18 are attached without
  // sets. For other types the text content is only stored and the current content stays.
  if (type == 0) {
    auto n = MakeSet({{191, 0}});
    o->AttachClientObject(t, t, t, n.get(), b_.get(), -1);
  } else if (type >= 13 && type <= 18) {
    o->AttachClientObject(t, t, t, nullptr, nullptr, -1);
  }
  return true;
}

bool CPNormalObjectFactory::CreatePlaceholder(CPRef<CPSlideObject> o, std::int32_t type) {
  if (!o) return false;
  CPRef<CPBaseObject> c = NewContent(IsMasterPlaceholderType(type) ? new CPMasterPHObject : new CPPlaceholderObject,
                                     *o, true);
  // The type is set after this check, so a failed Init leaves the object's placeholder state
  // alone.
  if (!c) return false;
  o->SetPlaceholderType(type);
  o->EnsureText();
  ComRef<IAttributeSet> n;
  // Types 1 to 12 get a set of their own, types 1 and 3 with 135 added. For the rest n stays null
  // and only the parent a_ is passed.
  if (type >= 1 && type <= 12) {
    n = MakeSet({{447, 1}, {127, 0x00050001}, {511, 1}, {385, 0x08000004}, {448, 0x08000001}, {508, 0}, {443, 0},
                 {384, 0}, {191, 0}});
    if (n && (type == 1 || type == 3)) n->SetValue(135, 1);
  }
  o->SetPlaceholderContent(c.get());
  o->AttachClientObject(c.get(), c.get(), c.get(), n.get(), a_.get(), -1);
  return true;
}

// Clones the drawing under a fresh id of the target slide, then each content and the text body for
// the new owner. Every step that can fail comes before the first write to the context, so false
// leaves it unchanged.
bool CPNormalObjectFactory::CreateObjectFrom(CPObjectCopyContext& ctx) {
  CPDoc* doc = ctx.target ? ctx.target->GetDocument() : nullptr;
  SuspendScope suspend(doc);
  CPSlideObject* src = ctx.source;
  if (!src || !ctx.sourceDrawing) return false;
  auto o = CPRef<CPSlideObject>::Adopt(new CPSlideObject);
  ComRef<IDrawing> copy;
  if (ctx.sourceDrawing->Clone(copy.Receive()) != S_OK || !copy) return false;
  const std::int32_t id = MakeId(ctx.target);
  if (id == 0) return false;
  copy->SetId(id);
  ctx.newDrawing = copy;
  o->SetClientDrawing(copy.get());
  o->SetSite(ctx.site);
  o->RefreshAttributes();
  o->SetCachedBounds(o->GetBounds());
  o->GetClientId();
  CPBaseObject* current = nullptr;
  IPTrackObject* tracker = nullptr;
  IPCOSObject* sink = nullptr;
  // Besides cloning, this notes which clone stands for the source's current content, tracker and
  // sink, so that the same parts are active in the copy.
  auto cloneOne = [&](CPBaseObject* from, void (CPSlideObject::*set)(CPBaseObject*)) {
    if (!from) return;
    auto c = CPRef<CPBaseObject>::Adopt(from->Clone(o.get()));
    ((*o).*set)(c.get());
    if (src->CurrentContent() == from) current = c.get();
    if (src->ContentTracker() == static_cast<IPTrackObject*>(from)) tracker = c.get();
    if (src->ContentSink() == static_cast<IPCOSObject*>(from)) sink = c.get();
  };
  cloneOne(src->OwnContent(), &CPSlideObject::SetOwnContent);
  if (IPTextBody* text = src->GetText()) {
    if (IPTextBody* t = text->Clone()) {
      o->SetTextBody(t);
      // The object keeps its own reference to the body, so the one from Clone is given back.
      t->Release();
    }
  }
  cloneOne(src->TextContent(), &CPSlideObject::SetTextContent);
  cloneOne(src->PlaceholderContent(), &CPSlideObject::SetPlaceholderContent);
  // Has to wait until all three contents are cloned, as any of them may be the current one. A face
  // that matched none stays null.
  o->SetContentFaces(current, tracker, sink);
  o->SetMasterLinkId(src->GetMasterLinkId());
  o->SetPlaceholderType(src->GetPlaceholderType());
  o->SetPlaceholderArea(src->GetPlaceholderArea());
  o->SetLayoutIndex(src->GetLayoutIndex());
  // Maps the old id to the new one, so references between copied objects can be redirected
  // afterwards.
  ctx.idMap[src->GetClientId()] = o->GetClientId();
  ctx.newObject = std::move(o);
  return true;
}

// ---- the import factory -----------------------------------------------------------------------------

CPImportObjectFactory::CPImportObjectFactory() {
  // The parent set for the placeholders that CreatePlaceholder attaches.
  i_ = MakeSet({{443, 0}, {508, 0}, {385, 0x08000004}, {448, 0x08000001}, {1117, 0}});
}

void CPImportObjectFactory::CreateShapeObject(CPRef<CPSlideObject>& out, IPObjectSite* site, std::int32_t t,
                                              std::int32_t v, std::int32_t) {
  // Differs from the normal factory: undo is not suspended here, lines and text art get a content
  // without Init, and the placeholder argument is ignored, so placeholders need their own call to
  // CreatePlaceholder.
  out.reset();
  CPRef<CPSlideObject> o = NewObject(*this, site, t, v, true);
  if (!o) return;
  if (t == 202)
    CreateTextObject(o, 0);
  else
    AttachKindContent(*o, t, v, false);
  out = std::move(o);
}

bool CPImportObjectFactory::ChangeOwnContent(CPSlideObject& o, CPBaseObject* raw, IAttributeSet* n) {
  // The old content is dropped only after the new one has passed Init.
  CPRef<CPBaseObject> c = NewContent(raw, o, true);
  if (!c) return false;
  o.SetOwnContent(nullptr);  // the previous own content goes first
  o.SetOwnContent(c.get());
  o.AttachClientObject(c.get(), c.get(), c.get(), n, nullptr, 75);
  return true;
}

// The object keeps its text body, and no picture is carried over as the normal factory does.
bool CPImportObjectFactory::CreateOleObject(CPRef<CPSlideObject> o, CPCntrItem* item) {
  if (!o) return false;
  auto n = MakeSet({{443, 0}, {508, 0}, {384, 0}});
  return ChangeOwnContent(*o, new CPOleObject(item), n.get());
}

bool CPImportObjectFactory::CreateChartObject(CPRef<CPSlideObject> o, CPCntrItem* item) {
  if (!o) return false;
  auto n = MakeSet({{443, 0}, {508, 1}, {384, 0}});
  return ChangeOwnContent(*o, new CPChartObject(item), n.get());
}

bool CPImportObjectFactory::CreateLettrixObject(CPRef<CPSlideObject> o, CPCntrItem* item) {
  if (!o) return false;
  auto n = MakeSet({{443, 0}, {508, 0}, {384, 0}});
  return ChangeOwnContent(*o, new CPLettrixObject(item), n.get());
}

// FinishObject also calls this, for placeholders of types 13 to 18 that hold a picture but no
// text.
bool CPImportObjectFactory::CreatePictureObject(CPRef<CPSlideObject> o, std::int32_t pictureId) {
  if (!o) return false;
  auto n = MakeSet({{443, 0}, {508, 0}, {260, pictureId}});
  return ChangeOwnContent(*o, new CPShapeObject, n.get());
}

bool CPImportObjectFactory::CreateTextObject(CPRef<CPSlideObject> o, std::int32_t) {
  if (!o) return false;
  if (CPBaseObject* existing = o->TextContent()) {
    // A text content of another class is refused, not replaced.
    if (!dynamic_cast<CPTextObject*>(existing)) return false;
  } else {
    CPRef<CPBaseObject> c = NewContent(new CPTextObject, *o, true);
    if (!c) return false;
    o->SetTextContent(c.get());
  }
  o->EnsureText();
  // An OLE content stays the active one; in other objects the text takes over.
  if (!dynamic_cast<CPOleObject*>(o->OwnContent())) AttachAll(*o, o->TextContent());
  return true;
}

bool CPImportObjectFactory::CreatePlaceholder(CPRef<CPSlideObject> o, std::int32_t type) {
  if (!o) return false;
  CPRef<CPBaseObject> c = NewContent(IsMasterPlaceholderType(type) ? new CPMasterPHObject : new CPPlaceholderObject,
                                     *o, true);
  if (!c) return false;
  o->SetPlaceholderType(type);
  o->SetPlaceholderContent(c.get());
  // Types 7 to 10 are stored but not attached, because FinishObject attaches their text content
  // instead.
  if (type < 7 || type > 10) o->AttachClientObject(c.get(), c.get(), c.get(), nullptr, i_.get(), -1);
  return true;
}

// Settles which content is active once the object is filled. The placeholder type decides first,
// then the text, then the own content, and an object with none of these gets a plain shape
// content. False means only that the object was null.
bool CPImportObjectFactory::FinishObject(CPRef<CPSlideObject> o) {
  if (!o) return false;
  std::int32_t t = 0;
  if (IDrawing* d = o->ClientDrawing()) d->GetShapeType(&t);
  bool placeholderFirst = true;
  std::int32_t picture = 0;
  bool hasPicture = false;
  // Only a drawing of type 75 with a value for 260 counts as a picture.
  if (t == 75) {
    o->RefreshAttributes();
    if (o->Attributes() && o->Attributes()->Lookup(260, 0, &picture) == S_OK) {
      placeholderFirst = false;
      hasPicture = true;
    }
  }
  if (o->OwnContent()) placeholderFirst = false;
  auto attach = [&](CPBaseObject* c) {
    // Null is ignored, so a missing content leaves the one attached before in place.
    if (c) AttachAll(*o, c);
  };
  const bool hasText = o->GetText() && o->GetText()->HasText();
  if (CPBaseObject* ph = o->PlaceholderContent()) {
    const std::int32_t type = o->GetPlaceholderType();
    // Types 1 to 6, 11 and 12 show the placeholder itself, types 7 to 10 their text.
    if ((type >= 1 && type <= 6) || type == 11 || type == 12) {
      attach(ph);
    } else if (type >= 7 && type <= 10) {
      attach(o->TextContent());
    } else if (type >= 13 && type <= 18) {
      // Real content wins over the placeholder: text first, then the picture. An empty one gets a
      // text content to type into, and the placeholder is attached after it so that it stays
      // active.
      if (hasText) {
        attach(o->TextContent());
      } else if (hasPicture) {
        CreatePictureObject(o, picture);
      } else {
        CreateTextObject(o, 0);
        attach(ph);
      }
    } else if (type >= 19 && type <= 24) {
      // Counts when there is no text body: with neither own content nor picture, the attach of the
      // own content below does nothing, and the placeholder stays active.
      if (placeholderFirst) attach(ph);
      if (o->GetText()) {
        attach(hasText ? o->TextContent() : ph);
      } else {
        attach(o->OwnContent());
      }
    } else {
      CreateTextObject(o, 0);
      attach(ph);
    }
  } else if (CPBaseObject* text = o->TextContent()) {
    attach(text);
    // Makes the text the own content as well, so the fallback below adds no shape content.
    o->SetOwnContent(text);
  }
  // From here on the object has an own content, whichever way it came.
  if (!o->OwnContent()) {
    auto c = NewContent(new CPShapeObject, *o, false);
    o->SetOwnContent(c.get());
  }
  // Reached with no current content only when none of the branches above attached one.
  if (!o->CurrentContent()) attach(o->OwnContent());
  // Comes last, so the drawing is updated with its final content.
  if (IDrawing* d = o->ClientDrawing()) d->Update(drawing::kUpdateAfterImport, 0);
  return true;
}

bool CPImportObjectFactory::CreateObjectFrom(CPObjectCopyContext& ctx) {
  // This factory does not copy. The reset keeps an object from an earlier call from being taken
  // for a result.
  ctx.newObject.reset();
  return false;
}
