/*
 * Sets up notes pages and keeps notes_, a borrowed pointer into the body shape through which the
 * notes are read and replaced. Init builds the picture and body shapes itself and takes the
 * pointer at once. On import, AddPlaceholder collects shapes by type and EndImport takes the
 * pointer from the body it finds there. Until one of these has succeeded, GetNotesText answers
 * null and SetNotesText changes nothing.
 */
#include "document/CPNotesSlide.h"

#include "document/CPDoc.h"
#include "text/CPText.h"

void CPNotesSlide::SetBackgroundDefaults() {
  if (IAttributeSet* bg = GetBackgroundAttributes()) {
    bg->SetValue(443, 1);
    bg->SetValue(385, static_cast<std::int32_t>(scheme::Ref(scheme::kBackground)));
    bg->SetValue(831, 0x10001);
  }
}

CPSlideObject* CPNotesSlide::CreatePlaceholderShape(const CPRectF& bounds, std::int32_t type) {
  CPRef<CPSlideObject> o;
  CreateObjectWithBounds(o, 1, &bounds, 0);
  if (!o || !Factory()) return nullptr;
  UpdateObjectMap(o, -1);
  if (!Factory()->CreatePlaceholder(o, type)) return nullptr;
  // The local reference ends here, so the caller gets a borrowed pointer.
  return o.get();
}

bool CPNotesSlide::Init() {
  if (!CPSlide::Init()) return false;
  CreatePlaceholderShape(PictureRect(), kSlidePicture);
  // Init still succeeds without a body shape or when its text is not a CPText; notes_ is then
  // null.
  if (CPSlideObject* body = CreatePlaceholderShape(BodyRect(), kNotesBody)) notes_ = dynamic_cast<CPText*>(body->GetText());
  SetBackgroundDefaults();
  // The defaults are not a background of the page's own: a new page follows its master in all three
  // (the drawing's change event recomputed the background flag from the fill property).
  SetFlags(kFollowObjects | kFollowScheme | kFollowBackground);
  return true;
}

bool CPNotesSlide::InitForImport() {
  if (!CPSlide::InitForImport()) return false;
  SetBackgroundDefaults();
  return true;
}

// CPSlide's own Init path calls CPSlide::AttachDrawing by qualified name, so this override runs
// for virtual callers only.
HRESULT CPNotesSlide::AttachDrawing() {
  const HRESULT hr = CPSlide::AttachDrawing();
  if (FAILED(hr)) return hr;
  if (IAttributeSet* bg = GetBackgroundAttributes()) {
    bg->SetValue(443, 1);
    bg->SetValue(385, static_cast<std::int32_t>(scheme::Ref(scheme::kBackground)));
    bg->SetValue(387, static_cast<std::int32_t>(scheme::Ref(scheme::kAccent)));
    bg->SetValue(831, 0x10001);
  }
  return hr;
}

bool CPNotesSlide::EndImport() {
  // Has to come before the base call, which replaces the factory that finishes the objects.
  FinishObjects();
  if (!CPSlide::EndImport()) return false;
  if (auto it = placeholders_.find(kNotesBody); it != placeholders_.end() && it->second) {
    if (!it->second->GetText()) it->second->PrepareTextEntry();
    notes_ = dynamic_cast<CPText*>(it->second->GetText());
  }
  return true;
}

void CPNotesSlide::AddPlaceholder(CPRef<CPSlideObject> object, std::int32_t type) {
  CPObjectFactory* f = Factory();
  if (!object || !f || !f->CreatePlaceholder(object, type)) return;
  // The key is the type the object reports after creation, not the requested one. A different
  // object already under that key is deleted, while adding the same object again leaves it alone.
  const std::int32_t own = object->GetPlaceholderType();
  if (auto it = placeholders_.find(own); it != placeholders_.end() && it->second && it->second != object)
    it->second->Delete(0);
  placeholders_[own] = object;
}

bool CPNotesSlide::AddObject(CPSlideObject* object, std::int32_t position) {
  UpdateObjectMap(CPRef<CPSlideObject>(object), position);
  return true;
}

const std::u16string* CPNotesSlide::GetNotesText() const { return notes_ ? &notes_->GetText() : nullptr; }

void CPNotesSlide::SetNotesText(const std::u16string& text) {
  if (!notes_) return;
  notes_->ClearCharRuns();
  notes_->ClearParaRuns();
  notes_->SetText(text);
  // Both runs reach one past the text: "abc" gives 0 to 4, and an empty text 0 to 1, so a run is
  // never empty.
  const auto length = static_cast<std::int32_t>(text.size()) + 1;
  CPCharRun c;
  c.start = 0;
  c.end = length;
  notes_->AddCharRun(c);
  CPParaRun p;
  p.start = 0;
  p.end = length;
  p.attr.mask |= 0x101;
  notes_->AddParaRun(p);
}
