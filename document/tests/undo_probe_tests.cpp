// A randomized probe of undo and redo: seeded random edits of every kind (slides, masters, objects,
// groups, text, the selection's arrangements, the page setup), undone and redone at random, with the
// whole model compared after every undo and redo with the snapshot taken when that state was first
// reached. The seed is printed with every failure; VL_UNDO_PROBE_SEED chooses another one and
// VL_UNDO_PROBE_STEPS the number of steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/SlideColors.h"
#include "document/tests/SlideTestSupport.h"
#include "text/CPText.h"

namespace {

constexpr std::uint32_t kDefaultSeed = 20261217;
constexpr int kDefaultSteps = 6000;
constexpr float kTolerance = 0.05f;  // page changes map bounds there and back through floats

std::uint32_t SeedFromEnvironment() {
  // Base 0 lets strtoul read decimal, 0x hexadecimal and 0-prefixed octal, so "0x10" means seed
  // 16. Text that is no number gives seed 0, while an empty variable counts as unset.
  if (const char* s = std::getenv("VL_UNDO_PROBE_SEED"); s && *s) return static_cast<std::uint32_t>(std::strtoul(s, nullptr, 0));
  return kDefaultSeed;
}

int StepsFromEnvironment() {
  // atoi gives 0 for text that is no number, and the max lifts zero and negative counts to 1, so
  // the test loop runs at least once.
  if (const char* s = std::getenv("VL_UNDO_PROBE_STEPS"); s && *s) return std::max(1, std::atoi(s));
  return kDefaultSteps;
}

// ---- snapshots ------------------------------------------------------------------------------------

struct ObjectSnap {
  // The id is -1 for a drawing that the slide has no object for. Such an entry is still recorded,
  // so that counts and positions stay comparable.
  std::int32_t id = 0;
  CPRectF bounds;
  float rotation = 0;
  std::int32_t shapeType = 0;
  std::int32_t placeholderType = 0;
  std::u16string text;
  std::vector<std::pair<std::int32_t, std::int32_t>> properties;  // own ids in insertion order
  std::vector<ObjectSnap> members;                                  // of a group, in drawing order
};

struct SlideSnap {
  std::int32_t id = 0;
  std::int32_t layout = 0;
  std::uint32_t flags = 0;
  CPAnimationSettings transition;
  std::vector<COLORREF> colors;
  std::vector<std::pair<std::int32_t, std::int32_t>> background;
  std::vector<ObjectSnap> objects;            // everything but empty placeholders, in drawing order
  std::vector<std::int32_t> emptyPlaceholders;  // their types, sorted: the layout remakes them freely
};

struct ModelSnap {
  std::vector<SlideSnap> slides, masters;
  CPPageSetup page;
};

// Reads the values the set holds itself: the 0 passed to Lookup leaves out inherited ones, so a
// change in a parent set does not show up as a change here. A null set, or one that gives no
// enumerator, yields an empty list.
std::vector<std::pair<std::int32_t, std::int32_t>> OwnProperties(IAttributeSet* set) {
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  if (!set) return out;
  ComRef<IAttributeSetEnum> ids;
  if (set->GetIds(com::IidOf<IAttributeSetEnum>(), reinterpret_cast<void**>(ids.Receive())) != S_OK || !ids) return out;
  std::int32_t id = 0;
  ULONG got = 0;
  // Ids arrive one at a time until Next delivers no more; an id whose value cannot be looked up is
  // left out.
  while (ids->Next(1, &id, &got) == S_OK && got == 1) {
    std::int32_t v = 0;
    if (set->Lookup(id, 0, &v) == S_OK) out.emplace_back(id, v);
  }
  // Sorted by id, so that two snapshots agree whatever order the set lists its values in. An undo
  // that puts a removed value back at the end is therefore no difference.
  std::sort(out.begin(), out.end());
  return out;
}

// Records an object and calls itself for the members of a group, so nested groups are captured
// too. The text stays empty when the object's text is not a CPText.
ObjectSnap SnapObject(CPSlide& slide, CPSlideObject& o) {
  ObjectSnap s;
  s.id = o.GetClientId();
  s.bounds = o.GetBounds();
  s.rotation = o.GetRotation();
  s.shapeType = o.GetClientValue();
  s.placeholderType = o.GetPlaceholderType();
  if (auto* t = dynamic_cast<CPText*>(o.GetText())) s.text = t->GetText();
  ComRef<IAttributeSet> props(o.GetProperties());
  s.properties = OwnProperties(props.get());
  ComRef<IDrawingGroup> inner;
  // Members are read when the client drawing yields a group interface; otherwise the list stays
  // empty. The group hands out drawings, so each one is mapped back to its slide object before it
  // is recorded.
  if (SUCCEEDED(inner.Attach(o.ClientDrawing())) && inner) {
    std::int32_t n = 0;
    inner->GetCount(&n);
    for (std::int32_t i = 0; i < n; ++i) {
      ComRef<IDrawing> d;
      if (inner->GetItem(i, d.Receive()) != S_OK || !d) continue;
      CPRef<CPSlideObject> m;
      slide.FindSlideObject(m, d.get());
      if (m) s.members.push_back(SnapObject(slide, *m));
      else s.members.push_back(ObjectSnap{-1});
    }
  }
  return s;
}

SlideSnap SnapSlide(CPSlide& slide, bool master) {
  SlideSnap s;
  s.id = slide.GetId();
  // The cast fails for a slide that is no CPNormalSlide, and layout then stays 0.
  if (auto* normal = dynamic_cast<CPNormalSlide*>(&slide)) s.layout = normal->LayoutInEffect();
  s.flags = slide.GetFlags();
  s.transition = slide.GetAnimationSettings();
  // The colours in effect: a slide that follows its master keeps an own scheme it does not use.
  const CPColorScheme& scheme = slide.GetEffectiveColorScheme();
  for (std::int32_t i = 0; i < scheme.GetCount(); ++i) s.colors.push_back(scheme.GetColor(i));
  s.background = OwnProperties(slide.GetBackgroundAttributes());
  // The mark that tells painters the background changed is set by replays: it is no state of the slide.
  std::erase_if(s.background, [](const auto& p) { return p.first == slide_colors::kFillChanged; });
  CPDrawingGroupIterator it;
  slide.GetDrawingIterator(it);
  for (; !it.IsDone(); it.Next()) {
    CPSlideObject* o = it.GetCurrentObject();
    if (!o) {
      // A drawing without a slide object takes a place in the list, so its appearing or vanishing
      // is reported as a difference.
      s.objects.push_back(ObjectSnap{-1});
    } else if (o->IsPlaceholder()) {
      // A master makes the empty placeholders of layouts on demand, with no undo step.
      if (!master) s.emptyPlaceholders.push_back(o->GetPlaceholderType());
    } else {
      s.objects.push_back(SnapObject(slide, *o));
    }
  }
  std::sort(s.emptyPlaceholders.begin(), s.emptyPlaceholders.end());
  return s;
}

ModelSnap Snap(CPDoc& doc) {
  // Every slide synchronised first, as drawing would: layouts and queued updates applied.
  for (CPSlideCollection* c : {&doc.Masters(), &doc.Slides()})
    for (std::int32_t i = 0; i < c->GetCount(); ++i) c->GetAt(i)->Synchronize();
  // Reading starts after the loop above has finished, so each slide is recorded with all the
  // others already synchronised.
  ModelSnap m;
  for (std::int32_t i = 0; i < doc.Masters().GetCount(); ++i) m.masters.push_back(SnapSlide(*doc.Masters().GetAt(i), true));
  for (std::int32_t i = 0; i < doc.Slides().GetCount(); ++i) m.slides.push_back(SnapSlide(*doc.Slides().GetAt(i), false));
  m.page = doc.PageSetup();
  return m;
}

bool Near(float a, float b) { return std::fabs(a - b) <= kTolerance || (std::isnan(a) && std::isnan(b)); }
bool Near(const CPRectF& a, const CPRectF& b) {
  return Near(a.left, b.left) && Near(a.top, b.top) && Near(a.right, b.right) && Near(a.bottom, b.bottom);
}

// Narrows each UTF-16 unit to one char, which is enough for the ASCII text that the probe types.
// The result goes into failure messages; texts are compared as UTF-16.
std::string Str(const std::u16string& s) { return std::string(s.begin(), s.end()); }

/// Appends the first difference between `want` and `got` to `out`; true when there is none.
bool SameObject(const ObjectSnap& want, const ObjectSnap& got, std::ostringstream& out) {
  // Returns false so that a check can report and leave in one statement.
  auto differs = [&](const char* what) {
    out << "object " << want.id << ": " << what;
    return false;
  };
  if (want.id != got.id) {
    out << "object " << want.id << " became object " << got.id;
    return false;
  }
  if (!Near(want.bounds, got.bounds)) {
    out << "object " << want.id << ": bounds " << want.bounds.left << "," << want.bounds.top << ","
        << want.bounds.right << "," << want.bounds.bottom << " became " << got.bounds.left << "," << got.bounds.top
        << "," << got.bounds.right << "," << got.bounds.bottom;
    return false;
  }
  if (!Near(want.rotation, got.rotation)) return differs("rotation");
  if (want.shapeType != got.shapeType) return differs("shape type");
  if (want.placeholderType != got.placeholderType) return differs("placeholder type");
  if (want.text != got.text) return differs(("text \"" + Str(want.text) + "\" became \"" + Str(got.text) + "\"").c_str());
  if (want.properties.size() != got.properties.size()) return differs("property count");
  for (std::size_t i = 0; i < want.properties.size(); ++i) {
    // Both lists are sorted by id and equally long here, so a swapped property shows at its index:
    // ids 384, 443 against 385, 443 differ at index 0. The ids must match throughout; for 4 to 7
    // the values are not compared, and a moved object is caught by the bounds check above.
    const auto [id, v] = want.properties[i];
    // Bounds-derived values may round apart after a page change; every other property is exact.
    if (got.properties[i].first != id || (got.properties[i].second != v && id != 4 && id != 5 && id != 6 && id != 7)) {
      out << "object " << want.id << ": property " << id << " = " << v << " became " << got.properties[i].first << " = "
          << got.properties[i].second;
      return false;
    }
  }
  if (want.members.size() != got.members.size()) return differs("member count");
  // Member order is strict at every level, even when the caller has relaxed the order of the
  // top-level objects, because members are paired by index.
  for (std::size_t i = 0; i < want.members.size(); ++i)
    if (!SameObject(want.members[i], got.members[i], out)) return false;
  return true;
}

// Takes both snapshots by value, because the relaxed comparison sorts their objects by id; the
// caller's history must keep its drawing order.
bool SameSlide(SlideSnap want, SlideSnap got, bool strictOrder, std::ostringstream& out) {
  if (!strictOrder) {
    auto byId = [](const ObjectSnap& a, const ObjectSnap& b) { return a.id < b.id; };
    std::sort(want.objects.begin(), want.objects.end(), byId);
    std::sort(got.objects.begin(), got.objects.end(), byId);
  }
  // Holds the first difference found and stays empty when there is none. The chain checks the
  // object counts before its last branch, so indexing both lists with the same i is in range
  // there.
  std::ostringstream why;
  if (want.id != got.id) why << "found slide " << got.id << " in its place";
  else if (want.layout != got.layout) why << "layout " << want.layout << " became " << got.layout;
  else if (want.flags != got.flags) why << "flags " << want.flags << " became " << got.flags;
  else if (!(want.transition == got.transition)) why << "transition";
  else if (want.colors != got.colors) why << "colours";
  else if (want.background != got.background) why << "background";
  else if (want.emptyPlaceholders != got.emptyPlaceholders) why << "empty placeholders";
  else if (want.objects.size() != got.objects.size()) why << want.objects.size() << " objects became " << got.objects.size();
  else
    for (std::size_t i = 0; i < want.objects.size(); ++i)
      if (!SameObject(want.objects[i], got.objects[i], why)) break;
  if (why.str().empty()) return true;
  out << "slide " << want.id << ": " << why.str() << " (objects";
  // Both id lists follow, so the message shows which objects were lost, added or reordered.
  // Without strict order they appear sorted by id.
  for (const auto& o : want.objects) out << " " << o.id;
  out << "; now";
  for (const auto& o : got.objects) out << " " << o.id;
  out << ")";
  return false;
}

/// Empty when the two agree, else what differs first. Without `strictOrder` the top-level objects of
/// each slide may lie in another drawing order.
std::string Compare(const ModelSnap& want, const ModelSnap& got, bool strictOrder = true) {
  std::ostringstream out;
  auto order = [](const std::vector<SlideSnap>& v) {
    std::ostringstream o;
    for (const auto& s : v) o << s.id << " ";
    return o.str();
  };
  // Counts are checked first, since the loops below use one index for both sides. A different
  // order of equally many slides is caught later, by the id check in SameSlide.
  if (want.slides.size() != got.slides.size() || want.masters.size() != got.masters.size()) {
    out << "slides " << order(want.slides) << "became " << order(got.slides) << "; masters " << order(want.masters)
        << "became " << order(got.masters);
    return out.str();
  }
  if (want.page.sizeIndex != got.page.sizeIndex || want.page.orientation != got.page.orientation ||
      want.page.width != got.page.width || want.page.height != got.page.height)
    return "page setup";
  // Masters are compared before slides, so a difference in a master is the one reported when
  // slides differ as well.
  for (std::size_t i = 0; i < want.masters.size(); ++i)
    if (!SameSlide(want.masters[i], got.masters[i], strictOrder, out)) return out.str();
  for (std::size_t i = 0; i < want.slides.size(); ++i)
    if (!SameSlide(want.slides[i], got.slides[i], strictOrder, out)) return out.str();
  return {};
}

// ---- the probe ------------------------------------------------------------------------------------

class Probe {
public:
  // Entry 0 of history_ and kinds_ stands for an undo count of 0, the state before the first edit.
  // It must be taken after OnNewDocument, because undoing everything is compared with it.
  explicit Probe(std::uint32_t seed) : rng_(seed) {
    RegisterTextBodyClass();
    doc_->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc_->OnNewDocument();
    doc_->Settings().SetSnapToGrid(false);
    history_.push_back(Snap(*doc_));
    kinds_.push_back("the new presentation");
  }

  /// One random step; false (with the reason in `failure`) when the model went wrong.
  bool Step(int step, std::string& failure) {
    step_ = step;
    // About 22 steps in 100 undo, 22 redo and 56 edit. A roll below 22 with nothing to undo also
    // passes the second test: a roll of 10 becomes a redo if one is possible, and an edit
    // otherwise.
    const int roll = Pick(100);
    std::string what;
    if (roll < 22 && doc_->UndoHistory().CanUndo()) {
      what = Replay(false);
    } else if (roll < 44 && doc_->UndoHistory().CanRedo()) {
      what = Replay(true);
    } else {
      what = Edit();
      // The change in the undo count tells what the edit did: one more is a recorded step, the
      // same count means nothing was recorded, and anything else fails. An edit may thus make one
      // undo step at most.
      const std::int32_t count = doc_->UndoHistory().UndoCount();
      ModelSnap now = Snap(*doc_);
      if (count == position_ + 1) {
        // A new edit drops the states that could have been redone. With entries 0 to 4 and
        // position_ 2 after two undos, entries 0 to 2 stay, the new state becomes entry 3 and
        // position_ becomes 3.
        history_.resize(static_cast<std::size_t>(position_ + 1));
        kinds_.resize(history_.size());
        history_.push_back(std::move(now));
        kinds_.push_back(what);
        position_ = count;
      } else if (count == position_) {
        // Nothing recorded: nothing may have changed either.
        if (std::string diff = Compare(history_[static_cast<std::size_t>(position_)], now, orderTrusted_); !diff.empty())
          return Fail(failure, what + " changed the model without an undo step: " + diff);
      } else {
        return Fail(failure, what + " left " + std::to_string(count - position_) + " undo steps");
      }
    }
    // Counts the labels returned, including those of edits that recorded nothing. Replays are
    // counted under their own labels, such as "undo in context".
    ++kindCounts_[what];
    recent_.push_back(std::to_string(step) + " " + what);
    if (recent_.size() > 12) recent_.erase(recent_.begin());
    // Replay leaves its verdict in lastCheck_, which is examined after the step has joined
    // recent_, so the failing replay is the last entry of the printed list.
    if (!lastCheck_.empty()) return Fail(failure, what + ": " + lastCheck_);
    if (std::string bad = CheckSelection(); !bad.empty()) return Fail(failure, what + ": " + bad);
    return true;
  }

  int Undos() const { return undos_; }
  const std::map<std::string, int>& KindCounts() const { return kindCounts_; }
  int Redos() const { return redos_; }

private:
  // Gives 0 to n - 1 and needs n of at least 1, so callers rule out empty lists first. The
  // standard leaves the distribution's algorithm to the library, so a seed repeats a run with the
  // same standard library but not necessarily with another.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  float Between(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
  bool Fail(std::string& failure, const std::string& why) {
    failure = "step " + std::to_string(step_) + ", " + why + "\nthe steps before:";
    for (const std::string& s : recent_) failure += "\n  " + s;
    return false;
  }

  // Replays one step, moves position_ by hand and compares the model with the snapshot of the
  // state it should have reached. Failures go to lastCheck_, since the return value is the label
  // for Step. One replay in four goes through the InContext variant and must give the same result.
  std::string Replay(bool redo) {
    lastCheck_.clear();
    const bool inContext = Pick(4) == 0;
    if (redo) {
      // The edit about to be redone is the one that made entry position_ + 1. That entry exists,
      // because entries above position_ are kept until the next recorded edit.
      if (kinds_[static_cast<std::size_t>(position_ + 1)] == "change a layout") orderTrusted_ = false;
      if (inContext) doc_->RedoInContext(7); else doc_->Redo();
      ++position_;
      ++redos_;
    } else {
      // Undone groupings and ungroupings put their objects on top of the slide, not back in their
      // places: from then on the drawing order of top-level objects may differ from the snapshots.
      const std::string& kind = kinds_[static_cast<std::size_t>(position_)];
      if (kind == "group" || kind == "ungroup") orderTrusted_ = false;
      // A layout applied again remakes its empty placeholders; the positions that deletions of
      // objects recorded count them, so objects may come back in another order among the rest.
      if (kind == "change a layout") orderTrusted_ = false;
      if (inContext) doc_->UndoInContext(7); else doc_->Undo();
      --position_;
      ++undos_;
    }
    // Checked before the snapshots: if the stack and position_ disagree, history_[position_] is
    // not the state to compare with.
    if (doc_->UndoHistory().UndoCount() != position_) {
      lastCheck_ = "the undo stack is out of step";
    } else if (std::string diff = Compare(history_[static_cast<std::size_t>(position_)], Snap(*doc_), orderTrusted_);
               !diff.empty()) {
      lastCheck_ = diff;
    }
    return std::string(redo ? "redo" : "undo") + (inContext ? " in context" : "");
  }

  // Checks after each step that the selection refers to live parts of the document, as an undo may
  // take away a slide or an object that was selected.
  std::string CheckSelection() {
    CPSelection& sel = *doc_->GetSelection();
    for (std::int32_t i = 0; i < sel.GetSlideCount(); ++i)
      if (!doc_->HoldsSlide(sel.GetSelectedSlides()->GetAt(i).get())) return "a selected slide is not in the document";
    CPSlide* current = sel.GetCurrentSlide();
    if (!current && doc_->GetSlideCount() > 0) return "no current slide";
    for (std::int32_t i = 0; i < sel.GetObjectCount(); ++i) {
      CPRef<CPSlideObject> o = sel.GetSelectedObjects()->GetAt(i);
      // The lookup by id must give the very same object. This also catches a replay that put a new
      // object with the same id in place of the selected one.
      if (!current || current->GetObjectById(o->GetClientId()) != o.get()) return "a selected object is not on the slide";
    }
    return {};
  }

  // Falls back to selecting the first slide when the selection has no current one. The result may
  // still be null, which the edits check for.
  CPSlide* CurrentSlide() {
    CPSelection& sel = *doc_->GetSelection();
    if (!sel.GetCurrentSlide() && doc_->GetSlideCount() > 0) doc_->Slides().GetAt(0)->Select(select_flags::kReplace);
    return sel.GetCurrentSlide();
  }

  /// The top-level objects of the slide that are not empty placeholders.
  std::vector<CPRef<CPSlideObject>> Objects(CPSlide* slide) {
    std::vector<CPRef<CPSlideObject>> out;
    CPDrawingGroupIterator it;
    slide->GetDrawingIterator(it);
    for (; !it.IsDone(); it.Next())
      if (CPSlideObject* o = it.GetCurrentObject(); o && !o->IsPlaceholder()) out.emplace_back(o);
    return out;
  }

  // Widths run from 10 to 120 and heights from 10 to 90, so no rectangle is empty. Right edges can
  // reach 720 and bottoms 540, beyond the smaller pages that the page edit makes.
  CPRectF RandomRect() {
    const float l = Between(0, 600), t = Between(0, 450);
    return CPRectF(l, t, l + Between(10, 120), t + Between(10, 90));
  }

  /// Selects up to `n` distinct random objects of the current slide; how many were selected.
  std::int32_t SelectSome(CPSlide* slide, int n) {
    auto objects = Objects(slide);
    std::shuffle(objects.begin(), objects.end(), rng_);
    CPSelection& sel = *doc_->GetSelection();
    sel.ClearObjectSelection(0);
    for (int i = 0; i < n && i < static_cast<int>(objects.size()); ++i) sel.SelectObject(objects[i].get(), select_flags::kAdd);
    // Reports what the selection really holds, which is fewer than n on a slide with few objects.
    // Callers use it to skip edits that need more, such as grouping a single object.
    return sel.GetObjectCount();
  }

  std::string Edit() {
    lastCheck_.clear();
    CPSelection& sel = *doc_->GetSelection();
    CPSlide* slide = CurrentSlide();
    const std::int32_t count = doc_->GetSlideCount();
    // Values 0 to 10 edit slides and the document; the other 8 of the 19 go to EditObjects.
    // Insertion has two values, so it comes up twice as often as the other cases here.
    switch (Pick(19)) {
      case 0:
        // At 12 slides this case deletes instead. Together with the same limit on duplicating, it
        // keeps the snapshots and their comparison small.
        if (count < 12) {
          doc_->NewSlide(std::vector<std::int32_t>{2, 3, 6, 11, 12}[Pick(5)], true, true);
          return "new slide";
        }
        [[fallthrough]];
      case 1:
        // The last slide is not deleted, so later edits have one to work on.
        if (count > 1) {
          doc_->Slides().GetAt(Pick(count))->Select(select_flags::kReplace);
          sel.DeleteSlides(1);
          return "delete a slide";
        }
        return "nothing";
      case 2:
        // Moves by -3 to 3 places, 0 included. The label is returned even if the slide stays where
        // it is; Step judges from the undo count whether anything was recorded.
        if (slide) slide->MoveBy(Pick(7) - 3);
        return "move a slide";
      case 3:
        if (slide && count < 12) {
          slide->Select(select_flags::kReplace);
          doc_->OnDuplicateSlide();
        }
        return "duplicate a slide";
      case 4:
        if (slide) {
          slide->Select(select_flags::kReplace);
          sel.SetSlidesLayout(std::vector<std::int32_t>{1, 3, 6, 11, 16}[Pick(5)]);
        }
        return "change a layout";
      case 5:
        if (slide) {
          CPAnimationSettings s;
          s.Set(Pick(3), Pick(30), Pick(20), Pick(2));
          slide->SetAnimationSettings(s);
        }
        return "change a transition";
      case 6: {
        CPSlide* target = Pick(4) == 0 ? doc_->Masters().GetFirst().get() : slide;
        if (!target) return "nothing";
        CPColorScheme scheme;
        // The mask leaves the high byte of the COLORREF zero and keeps 24 random bits of colour.
        for (std::int32_t i = 0; i < scheme::kEntries; ++i) scheme.SetColor(i, static_cast<COLORREF>(rng_() & 0xFFFFFF));
        target->SetColorScheme(scheme, target->GetMaster() && Pick(3) == 0);
        return "change a colour scheme";
      }
      case 7: {
        if (!slide) return "nothing";
        IAttributeSet* set = nullptr;
        com::CreateInstance(drawing::CLSID_AttributeSet, &set);
        if (!set) return "nothing";
        set->SetValue(443, 1);
        set->SetValue(384, 0);
        set->SetValue(385, static_cast<std::int32_t>(rng_() & 0xFFFFFF));
        slide->SetBackground(set);
        return "change a background";
      }
      case 8: {
        // Starts from the present setup, so the orientation is kept. Widths run from 600 to 800
        // and heights from 400 to 600 in steps of 40.
        CPPageSetup page = doc_->PageSetup();
        page.sizeIndex = CPPageSetup::kCustomSize;
        page.width = 600 + 40 * Pick(6);
        page.height = 400 + 40 * Pick(6);
        doc_->ChangePageSetup(page);
        return "change the page setup";
      }
      case 9:
      case 10: {
        if (!slide) return "nothing";
        const CPRectF r = RandomRect();
        CPRef<CPSlideObject> o;
        const bool text = Pick(2) == 0;
        doc_->SuspendUndo();  // prepared off the record, as the insert commands do
        slide->CreateObjectWithBounds(o, text ? 202 : std::vector<std::int32_t>{1, 3, 5}[Pick(3)], &r, 0);
        if (o && text && slide->Factory()) slide->Factory()->CreateTextObject(o, 0);
        // Recording must resume before AddObjectUndoable, which makes the single step that Step
        // expects. Nothing may return between the suspend and this line, or later edits would go
        // unrecorded.
        doc_->ResumeUndo();
        if (o) slide->AddObjectUndoable(o);
        return text ? "insert a text box" : "insert a shape";
      }
      default:
        return EditObjects(slide);
    }
  }

  std::string EditObjects(CPSlide* slide) {
    if (!slide) return "nothing";
    CPSelection& sel = *doc_->GetSelection();
    auto objects = Objects(slide);
    if (objects.empty()) return "nothing";
    // A plain pointer borrowed from the list above, whose references cover it for the rest of this
    // method.
    CPSlideObject* o = objects[static_cast<std::size_t>(Pick(static_cast<int>(objects.size())))].get();
    switch (Pick(10)) {
      case 0:
        o->SetBoundsUndoable(RandomRect());
        return "move an object";
      case 1:
        o->SetRotationUndoable(Between(-180, 180));
        return "turn an object";
      case 2:
        if (o->IsGroup()) return "nothing";
        o->SetClientValueUndoable(std::vector<std::int32_t>{1, 2, 3, 5}[Pick(4)]);
        return "change a shape";
      case 3:
        o->SetPropertyUndoable(385, static_cast<std::int32_t>(rng_() & 0xFFFFFF));
        return "change a fill";
      case 4:
        if (SelectSome(slide, 1 + Pick(2)) > 0) sel.DeleteObjects(1);
        return "delete objects";
      case 5:
        // Two or three objects are asked for, and grouping goes ahead with at least two selected.
        if (SelectSome(slide, 2 + Pick(2)) > 1) sel.Group();
        return "group";
      case 6: {
        // Takes the first group in drawing order; a slide without groups yields "nothing".
        for (auto& g : objects)
          if (g->IsGroup()) {
            sel.SelectObject(g.get(), select_flags::kReplace);
            sel.Ungroup();
            return "ungroup";
          }
        return "nothing";
      }
      case 7:
        if (auto* text = dynamic_cast<CPText*>(o->GetText()); text && !o->IsGroup()) {
          text->SetText(u"text " + std::u16string(1, static_cast<char16_t>(u'a' + Pick(26))));
          return "type text";
        }
        return "nothing";
      case 8: {
        if (SelectSome(slide, 1 + Pick(3)) == 0) return "nothing";
        // Each arrangement acts on one to three selected objects at once and may still leave no
        // more than one undo step.
        switch (Pick(4)) {
          case 0: sel.NudgeObjects(Pick(2) ? 5 : -5, Pick(2) == 0, true); return "nudge";
          case 1: sel.RotateObjectsBy(Pick(2) ? 90.0f : -90.0f, true); return "rotate the selection";
          case 2: sel.FlipObjects(Pick(2) == 0, true); return "flip";
          default: sel.AlignObjects(Pick(6), true); return "align";
        }
      }
      default:
        // Later edits act on the slide chosen here, because CurrentSlide returns the selection's
        // current one. This spreads the edits over the presentation.
        doc_->Slides().GetAt(Pick(doc_->GetSlideCount()))->Select(select_flags::kReplace);
        return "select a slide";
    }
  }

  std::mt19937 rng_;
  // Declared before doc_, so it is constructed first and outlives the document.
  DrawingClasses classes_;
  CPRef<CPDoc> doc_ = CPRef<CPDoc>::Adopt(new CPDoc);
  std::vector<ModelSnap> history_;  // the model after each recorded step, index = undo count
  std::vector<std::string> kinds_;  // the edit that made each of them
  // Once false it stays false for the rest of the run: a changed drawing order carries over into
  // the states reached afterwards.
  bool orderTrusted_ = true;
  // The undo count the model should be at, and the index of its state in history_ and kinds_.
  // Higher entries are the states a redo can reach.
  std::int32_t position_ = 0;
  std::string lastCheck_;
  std::vector<std::string> recent_;  // the last steps, for the failure message
  std::map<std::string, int> kindCounts_;
  int step_ = 0;
  int undos_ = 0, redos_ = 0;
};

TEST(UndoProbe, EveryUndoAndRedoRestoresTheModelExactly) {
  const std::uint32_t seed = SeedFromEnvironment();
  const int steps = StepsFromEnvironment();
  // Adds the seed to the expectations at the end of the test as well, not just to the failure
  // reported in the loop.
  SCOPED_TRACE("seed " + std::to_string(seed) + " (VL_UNDO_PROBE_SEED repeats it)");
  Probe probe(seed);
  for (int i = 0; i < steps; ++i) {
    std::string failure;
    if (!probe.Step(i, failure)) {
      ADD_FAILURE() << "seed " << seed << ": " << failure;
      // Stops at the first failure, since the model no longer matches the history and further
      // steps would report its consequences.
      return;
    }
  }
  // The probe did what it is for: many steps undone and redone.
  EXPECT_GT(probe.Undos(), steps / 10);
  // The thresholds follow the number of steps: 6000 steps call for more than 600 undos and more
  // than 300 redos. The kinds listed below must each have come up at least once, which takes a run
  // of reasonable length.
  EXPECT_GT(probe.Redos(), steps / 20);
  for (const char* kind : {"new slide", "delete a slide", "group", "ungroup", "type text", "change the page setup"})
    EXPECT_GT(probe.KindCounts().count(kind) ? probe.KindCounts().at(kind) : 0, 0) << kind;
}

}  // namespace
