#pragma once
// Documents for the spelling tests: normal slides with text boxes made in code, a selection, and a
// check run to its end with a scripted user interface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/CPSelection.h"
#include "document/CPSlide.h"
#include "document/IPDocObserver.h"
#include "document/tests/SlideTestSupport.h"
#include "objects/CPSlideObject.h"
#include "objects/CPSpellTextProvider.h"
#include "platform/spell/Speller.h"
#include "text/CPText.h"
#include "text/CPTextOperations.h"

namespace spelldoc {

/// A document of `slides` blank slides (the new document's title slide removed of its placeholders'
/// prompt text: they are empty and have no words).
struct Deck {
  DrawingClasses classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  explicit Deck(int slides = 1) {
    RegisterTextBodyClass();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->EnsureSelection();
    doc->OnNewDocument();
    for (int i = 1; i < slides; ++i) doc->NewSlide(12, false, false);
    SelectSlide(0);
    doc->UndoHistory().Clear();
  }
  CPSlide* Slide(int i) { return doc->Current().GetAt(i).get(); }
  /// A text box with the text on slide i.
  CPSlideObject* AddText(int slide, const std::u16string& text, float top = 10) {
    CPSlide* s = Slide(slide);
    CPRef<CPSlideObject> o;
    CPRectF r{10, top, 400, top + 40};
    doc->SuspendUndo();
    s->CreateObjectWithBounds(o, 202, &r, 0);
    doc->ResumeUndo();
    EXPECT_TRUE(o);
    if (!o) return nullptr;
    CPSlideObject* raw = o.get();
    EXPECT_TRUE(s->UpdateObjectMap(std::move(o), -1));
    if (CPText* body = Body(raw)) body->AssignText(text);
    return raw;
  }
  static CPText* Body(CPSlideObject* o) { return o ? dynamic_cast<CPText*>(o->GetText()) : nullptr; }
  void SelectSlide(int i) { doc->GetSelection()->SelectSlide(Slide(i), 4); }
};

/// Records the hints of a document.
struct HintLog : IPDocObserver {
  std::vector<std::pair<std::uint32_t, std::uintptr_t>> hints;
  std::int32_t id = 0;
  void OnDocEvent(void*, std::uint32_t hint, std::uintptr_t parameter) override { hints.emplace_back(hint, parameter); }
  void SetSite(IPSObserver*) override {}
  std::int32_t* GetIdSlot() override { return &id; }
  int Count(std::uint32_t hint, std::uintptr_t parameter) const {
    int n = 0;
    for (const auto& [h, p] : hints) n += h == hint && p == parameter;
    return n;
  }
};

/// A user interface that answers every wrong word with `answer` (Ignore by default) and records them.
struct Answering : CSpellUIProviderBase {
  CSpeller& speller;
  std::vector<SpellWrongWord> wrong;
  std::function<void(CSpeller&, const SpellWrongWord&)> answer = [](CSpeller& s, const SpellWrongWord&) { s.Ignore(); };
  explicit Answering(CSpeller& s) : speller(s) { s.setUIProvider(this); }
  ~Answering() override { speller.setUIProvider(nullptr); }
  void onWrongWord(const SpellWrongWord& w) override {
    wrong.push_back(w);
    if (answer) answer(speller, w);
  }
  void endSpell() override {}
  std::vector<std::u16string> Words() const {
    std::vector<std::u16string> out;
    for (const auto& w : wrong) out.push_back(w.word);
    return out;
  }
};

/// Every word the provider hands out, in order, with the slide position it came from (a check of a
/// speller that finds nothing wrong).
inline std::vector<std::pair<std::u16string, std::uint32_t>> Walk(CPDoc* doc, std::vector<std::int32_t>* languages = nullptr) {
  std::vector<std::pair<std::u16string, std::uint32_t>> out;
  CPSpellTextProvider* p = CPSpellTextProvider::Create(doc);
  if (!p) return out;
  if (p->Begin()) {
    SpellItem item;
    while (p->GetNextWord(item) == spell_result::kWord) {
      out.emplace_back(item.word ? item.word : u"", p->SlidePosition());
      if (languages) languages->push_back(item.language);
    }
  }
  p->Release();
  return out;
}

}  // namespace spelldoc
