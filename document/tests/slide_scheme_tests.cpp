/*
 * Checks which colour scheme a slide ends up with and how scheme and background changes are
 * undone. The fixture chains a slide to a middle master and that to a top master; only the top one
 * keeps a scheme of its own, so colours must be found through two steps. The last test swaps the
 * registered attribute set class to make a background copy fail and expects flags, values and undo
 * history to stay untouched.
 */
#include <gtest/gtest.h>

#include "document/CPDoc.h"
#include "platform/com/ClassRegistry.h"
#include "platform/drawing/AttributeSet.h"

namespace {

// A slide kind with a settable master.
class ChainSlide : public CPSlide {
public:
  static CPSlide* Make() { return new ChainSlide; }
  CPSlide* GetMaster() const override { return master_; }
  void SetMaster(CPSlide* m) override { master_ = m; }

private:
  // Not owned: the fixture's references keep the masters alive while slides point at them.
  CPSlide* master_ = nullptr;
};

CPColorScheme BuiltIn(int i) {
  CPColorScheme s;
  s.SetColors(CPColorScheme::BuiltIn(i), 8);
  return s;
}

// An attribute set whose property ids cannot be listed.
class NoIdsSet final : public com::Object<IAttributeSet> {
public:
  // Holds one reference on the wrapped set for its whole life; the destructor gives it back.
  NoIdsSet() { inner_ = new drawing::AttributeSet(); inner_->AddRef(); }
  ~NoIdsSet() override { inner_->Release(); }
  HRESULT GetParent(IAttributeSet** o) override { return inner_->GetParent(o); }
  HRESULT SetParent(IAttributeSet* p) override { return inner_->SetParent(p); }
  HRESULT GetValue(std::int32_t id, std::int32_t* o) override { return inner_->GetValue(id, o); }
  HRESULT Lookup(std::int32_t id, BOOL i, std::int32_t* o) override { return inner_->Lookup(id, i, o); }
  HRESULT SetValue(std::int32_t id, std::int32_t v) override { return inner_->SetValue(id, v); }
  HRESULT Remove(std::int32_t id) override { return inner_->Remove(id); }
  HRESULT CopyFrom(IAttributeSet* s, std::int32_t m) override { return inner_->CopyFrom(s, m); }
  HRESULT Clear() override { return inner_->Clear(); }
  // The one call that is not forwarded: code that copies a set by listing its ids fails here,
  // while single values still read and write normally.
  HRESULT GetIds(REFIID, void** out) override {
    *out = nullptr;
    return E_FAIL;
  }
  HRESULT Clone(IAttributeSet** o) override { return inner_->Clone(o); }
  HRESULT SetString(std::int32_t id, std::u16string_view t) override { return inner_->SetString(id, t); }
  HRESULT GetString(std::int32_t id, BOOL i, std::u16string* o) override { return inner_->GetString(id, i, o); }

private:
  drawing::AttributeSet* inner_;
};

struct SchemeFixture : ::testing::Test {
  // Declared before the document so that the drawing classes are registered by the time CPDoc is
  // constructed.
  struct Classes {
    Classes() { drawing::RegisterClasses(); }
  } classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  CPRef<CPSlide> top, middle, slide;

  SchemeFixture() {
    doc->SetSlideClasses(&ChainSlide::Make, &ChainSlide::Make);
    top = doc->CreateMasterSlide();
    middle = doc->CreateMasterSlide();
    slide = doc->CreateSlide();
    doc->InsertSlide(slide, 0);
    middle->SetMaster(top.get());
    slide->SetMaster(middle.get());
    // Set-up must leave no undo steps, since tests check CanUndo and count their undos; the Clear
    // below also drops whatever was recorded before this point.
    doc->SuspendUndo();
    top->SetColorScheme(BuiltIn(6), false);
    // Gives the middle master its own scheme first, so that the next call really switches it back
    // to following.
    middle->SetColorScheme(BuiltIn(7), false);
    middle->SetColorScheme(CPColorScheme(), true);  // follows the top master again
    doc->ResumeUndo();
    doc->UndoHistory().Clear();
  }
  IAttributeSet* NewSet() {
    IAttributeSet* a = nullptr;
    com::CreateInstance(drawing::CLSID_AttributeSet, &a);
    return a;
  }
  // Returns -7 when the lookup fails, so that a missing property cannot be mistaken for a stored 0
  // or 1.
  static std::int32_t Own(IAttributeSet* a, std::int32_t id) {
    std::int32_t v = -7;
    return a->Lookup(id, 0, &v) == S_OK ? v : -7;
  }
};

TEST_F(SchemeFixture, EffectiveSchemeFollowsTheMasterChain) {
  std::uint32_t c = 0;
  ASSERT_TRUE(slide->GetSchemeColor(0, c));
  EXPECT_EQ(c, 0x000080u);  // the top master's scheme, through a master that follows it
  // Valid entries run from 0 to 7; both neighbours of that range are refused.
  EXPECT_FALSE(slide->GetSchemeColor(8, c));
  EXPECT_FALSE(slide->GetSchemeColor(-1, c));
  EXPECT_EQ(slide->ResolveColor(0x08000004, 385, nullptr), 0x0033CCu);
  EXPECT_EQ(slide->ToSchemeReference(0xFFFFFF, 448, 0), 0x08000001u);

  slide->SetMaster(nullptr);  // following, but no master: its own colours
  ASSERT_TRUE(slide->GetSchemeColor(0, c));
  EXPECT_EQ(c, 0u);
  slide->SetMaster(middle.get());
  COLORREF own[8];
  std::int32_t n = 0;
  BuiltIn(3).GetColors(own, n);
  // Unlike SetColorScheme with false, this leaves the follow flag set, so the effective scheme is
  // still number 6 from the top master.
  slide->SetColors(own);  // the own scheme changes, the slide still follows
  EXPECT_EQ(slide->GetEffectiveColorScheme(), BuiltIn(6));
}

TEST_F(SchemeFixture, SchemeChangesAreUndoable) {
  slide->SetColorScheme(CPColorScheme(), true);  // already following: nothing
  EXPECT_FALSE(doc->UndoHistory().CanUndo());

  // Each of the three changes is one undo step: own scheme 9, own scheme 10, then following again.
  // Undoing them in turn shows 10, 9 and finally the master's 6 with the follow flag back.
  slide->SetColorScheme(BuiltIn(9), false);
  EXPECT_EQ(slide->GetEffectiveColorScheme(), BuiltIn(9));
  EXPECT_EQ(slide->GetFlags() & CPSlide::kFollowScheme, 0u);
  slide->SetColorScheme(BuiltIn(10), false);
  slide->SetColorScheme(CPColorScheme(), true);
  EXPECT_EQ(slide->GetEffectiveColorScheme(), BuiltIn(6));

  doc->Undo();
  EXPECT_EQ(slide->GetEffectiveColorScheme(), BuiltIn(10));
  doc->Undo();
  EXPECT_EQ(slide->GetEffectiveColorScheme(), BuiltIn(9));
  doc->Undo();
  EXPECT_EQ(slide->GetEffectiveColorScheme(), BuiltIn(6));
  EXPECT_NE(slide->GetFlags() & CPSlide::kFollowScheme, 0u);
  // Two of the three steps are redone, which stops at scheme 10, before the return to following.
  doc->Redo();
  doc->Redo();
  EXPECT_EQ(slide->GetEffectiveColorScheme(), BuiltIn(10));
  std::int32_t changed = 0;
  EXPECT_EQ(slide->GetBackgroundAttributes()->Lookup(3007, 0, &changed), S_OK);
  EXPECT_EQ(changed, 1);
}

TEST_F(SchemeFixture, BackgroundWithoutFillTakesTheSchemeBackground) {
  IAttributeSet* bg = slide->GetBackgroundAttributes();
  ASSERT_NE(bg, nullptr);
  // Starts with neither property present, so that undo has to remove them again and not just write
  // back old values.
  bg->Remove(443);
  bg->Remove(385);
  slide->SetFlags(slide->GetFlags() & ~CPSlide::kFollowBackground);
  IAttributeSet* in = NewSet();
  // Fill switched off: the slide is expected to turn it on, point 385 at scheme entry 0 and follow
  // the master's background, while 387 is copied as given.
  in->SetValue(443, 0);
  in->SetValue(387, 0x00FF00);
  slide->SetBackground(in);

  EXPECT_EQ(Own(bg, 443), 1);
  EXPECT_EQ(Own(bg, 385), 0x08000000);
  EXPECT_EQ(Own(bg, 387), 0x00FF00);
  EXPECT_NE(slide->GetFlags() & CPSlide::kFollowBackground, 0u);
  // Reference 0x08000000 resolves through the followed scheme 6, whose entry 0 is 0x000080.
  EXPECT_EQ(slide->GetBackgroundFillColor(), 0x000080u);

  doc->Undo();
  EXPECT_EQ(Own(bg, 443), -7);
  EXPECT_EQ(Own(bg, 385), -7);
  EXPECT_EQ(Own(bg, 387), -7);
  EXPECT_EQ(slide->GetFlags() & CPSlide::kFollowBackground, 0u);
  doc->Redo();
  EXPECT_EQ(Own(bg, 385), 0x08000000);
  EXPECT_NE(slide->GetFlags() & CPSlide::kFollowBackground, 0u);

  IAttributeSet* red = NewSet();
  red->SetValue(443, 1);
  // The top byte 0xFE marks a literal RGB, here red. With the fill on, the slide keeps this
  // background as its own and stops following.
  red->SetValue(385, 0xFE0000FF);
  slide->SetBackground(red);
  EXPECT_EQ(slide->GetFlags() & CPSlide::kFollowBackground, 0u);
  EXPECT_EQ(slide->GetBackgroundFillColor(), 0x0000FFu);
  doc->Undo();
  EXPECT_EQ(Own(bg, 385), 0x08000000);  // the old value comes back
}

TEST_F(SchemeFixture, FailedBackgroundCopyChangesNothing) {
  IAttributeSet* bg = slide->GetBackgroundAttributes();
  const std::uint32_t flags = slide->GetFlags();
  const std::int32_t fill = Own(bg, 385);

  // From here on, newly created sets are NoIdsSet objects, including the one passed in below.
  ASSERT_TRUE(com::UnregisterClassFactory(drawing::CLSID_AttributeSet));
  com::RegisterClass<NoIdsSet>(drawing::CLSID_AttributeSet);
  IAttributeSet* in = drawing::NewAttributeSet();
  in->SetValue(443, 0);
  slide->SetBackground(in);
  // A failed copy must leave no half-made change: same flags, same fill, and no undo step.
  EXPECT_EQ(slide->GetFlags(), flags);
  EXPECT_EQ(Own(bg, 385), fill);
  EXPECT_FALSE(doc->UndoHistory().CanUndo());

  com::UnregisterClassFactory(drawing::CLSID_AttributeSet);  // no attribute sets at all
  in = nullptr;
  slide->SetBackground(in);
  EXPECT_EQ(slide->GetFlags(), flags);
  EXPECT_FALSE(doc->UndoHistory().CanUndo());
  // Registration is shared by the whole process, so the real class has to be put back for later
  // tests. The checks after the swap use EXPECT, which lets the test reach this line even when one
  // fails.
  com::RegisterClass<drawing::AttributeSet>(drawing::CLSID_AttributeSet);
}

}  // namespace
