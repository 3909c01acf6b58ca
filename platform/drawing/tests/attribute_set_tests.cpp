/*
 * Pins down how an attribute set stores words and strings by id, inherits from a parent and copies
 * from other sets. The second argument of CopyFrom selects the kind of copy: 0 merges, 4 gathers
 * the values several sets agree on, and 5 restores a saved state. Lookup takes a flag that says
 * whether the parent chain counts, and the tests use it to tell a set's own values from inherited
 * ones. Sets held in the local Set struct are released at scope end, while clones and enumerators
 * are released by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/com/ClassRegistry.h"
#include "platform/drawing/AttributeSet.h"
#include "platform/drawing/PropertyIds.h"

namespace {

using drawing::AttributeSet;
using drawing::NewAttributeSet;

// Holds one reference and releases it.
struct Set {
  AttributeSet* p = NewAttributeSet();
  ~Set() { p->Release(); }
  AttributeSet* operator->() const { return p; }
};

// Asks for one id per call and stops at the first answer other than S_OK, so the result keeps the
// order in which the enumerator gives the ids.
std::vector<std::int32_t> Ids(IAttributeSet* set) {
  IAttributeSetEnum* e = nullptr;
  EXPECT_EQ(set->GetIds(IAttributeSetEnum::kIID, reinterpret_cast<void**>(&e)), S_OK);
  std::vector<std::int32_t> ids;
  std::int32_t id = 0;
  ULONG got = 0;
  while (e->Next(1, &id, &got) == S_OK) ids.push_back(id);
  e->Release();
  return ids;
}

TEST(AttributeSet, InheritedLookupsFollowTheParentOnlyWhenAsked) {
  Set parent, child;
  parent->SetValue(385, 0x08000004);
  parent->SetValue(443, 1);
  child->SetValue(443, 0);
  child->SetValue(508, 1);
  ASSERT_EQ(child->SetParent(parent.p), S_OK);

  struct Case { std::int32_t id; BOOL inherit; HRESULT hr; std::int32_t value; };
  const Case cases[] = {
      {443, 1, S_OK, 0},           // own value hides the parent's
      {443, 0, S_OK, 0},
      {385, 1, S_OK, 0x08000004},  // inherited
      {385, 0, E_FAIL, -7},        // own only: absent, out untouched
      {508, 0, S_OK, 1},
      {999, 1, E_FAIL, -7},
  };
  for (const auto& c : cases) {
    // The -7 is a marker no case stores: finding it afterwards proves that a failed Lookup wrote
    // nothing, which a start value of 0 could not tell from a stored 0.
    std::int32_t out = -7;
    EXPECT_EQ(child->Lookup(c.id, c.inherit, &out), c.hr) << c.id << " inherit " << c.inherit;
    EXPECT_EQ(out, c.value) << c.id;
  }
  std::int32_t plain = 0;
  EXPECT_EQ(child->GetValue(385, &plain), S_OK);  // the plain read gives the value in effect
  EXPECT_EQ(plain, 0x08000004);
  // Unlike Lookup, a failed GetValue does write its out argument: the 0x08000004 read before is
  // replaced by all ones, which is -1 as a signed word.
  EXPECT_TRUE(FAILED(child->GetValue(999, &plain)));
  EXPECT_EQ(static_cast<std::uint32_t>(plain), 0xFFFFFFFFu);
}

TEST(AttributeSet, EnumeratesOwnIdsInInsertionOrder) {
  Set set;
  for (std::int32_t id : {443, 385, 508, 448}) set->SetValue(id, 1);
  set->SetValue(443, 0);  // replacing keeps the place
  set->SetString(192, u"Text");
  EXPECT_EQ(Ids(set.p), (std::vector<std::int32_t>{443, 385, 508, 448, 192}));
  EXPECT_EQ(set->Remove(385), S_OK);
  // Removing an absent id is still a success code, so a check with FAILED does not notice it; only
  // the exact value tells the two outcomes apart.
  EXPECT_EQ(set->Remove(385), S_FALSE);
  EXPECT_EQ(Ids(set.p), (std::vector<std::int32_t>{443, 508, 448, 192}));

  // The enumerator is a snapshot: changing the set while walking it is safe.
  IAttributeSetEnum* e = nullptr;
  set->GetIds(IAttributeSetEnum::kIID, reinterpret_cast<void**>(&e));
  set->Clear();
  std::int32_t id = 0;
  EXPECT_EQ(e->Next(1, &id, nullptr), S_OK);
  EXPECT_EQ(id, 443);
  e->Reset();
  // The snapshot holds 443, 508, 448 and 192, so skipping four ends exactly behind the last one.
  // That still counts as a full skip, and only the following Next reports the end.
  EXPECT_EQ(e->Skip(4), S_OK);
  EXPECT_EQ(e->Next(1, &id, nullptr), S_FALSE);
  e->Release();
}

TEST(AttributeSet, BooleanBitsAreIdsOfTheirOwn) {
  struct Case { std::int32_t group; int bit; std::int32_t id; };
  // The id is the group id minus the bit number: 447 - 4 = 443, and 0x1BF - 5 = 0x1BA, which is
  // the same group written in hex.
  const Case cases[] = {{447, 4, 443}, {511, 3, 508}, {511, 2, 509}, {575, 1, 574},
                        {127, 7, 120}, {127, 8, 119}, {0x1BF, 5, 0x1BA}};
  for (const auto& c : cases) EXPECT_EQ(drawing::prop::BooleanBitId(c.group, c.bit), c.id);
  // The group id stands for its bit 0 and lives beside its other bits.
  Set set;
  set->SetValue(447, 1);
  set->SetValue(443, 0);
  std::int32_t v = -1;
  EXPECT_EQ(set->Lookup(447, 0, &v), S_OK);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(set->Lookup(443, 0, &v), S_OK);
  EXPECT_EQ(v, 0);
}

TEST(AttributeSet, GatherOverThreeSetsKeepsOnlyAgreeingValues) {
  Set defaults, a, b, c, record;
  // No object sets 508 itself, so it can reach the record only if gathering reads the values in
  // effect, parents included.
  defaults->SetValue(508, 1);  // inherited by all three
  for (auto* s : {a.p, b.p, c.p}) s->SetParent(defaults.p);
  a->SetValue(385, 0x00FF0000), a->SetValue(448, 0x000000FF), a->SetValue(459, drawing::prop::FloatBits(1));
  b->SetValue(385, 0x00FF0000), b->SetValue(448, 0x0000FF00), b->SetValue(459, drawing::prop::FloatBits(1));
  c->SetValue(385, 0x00FF0000), c->SetValue(459, drawing::prop::FloatBits(2));
  // The record starts empty and takes the sets one after another. For 459, a and b agree on 1 and
  // c brings 2, so a value that has survived two rounds must still be dropped in the third.
  for (auto* s : {a.p, b.p, c.p}) ASSERT_EQ(record->CopyFrom(s, 4), S_OK);

  std::int32_t v = 0;
  EXPECT_EQ(record->Lookup(385, 0, &v), S_OK);
  EXPECT_EQ(v, 0x00FF0000);
  EXPECT_EQ(record->Lookup(508, 0, &v), S_OK);  // an inherited value every object shows
  EXPECT_EQ(v, 1);
  EXPECT_EQ(record->Lookup(448, 0, &v), E_FAIL);  // differs between a and b, absent in c
  EXPECT_EQ(record->Lookup(459, 0, &v), E_FAIL);  // differs in c
}

TEST(AttributeSet, RestoreMakesTheSetEqualToItsSavedClone) {
  Set parent, set;
  set->SetParent(parent.p);
  set->SetValue(385, 1), set->SetValue(448, 2), set->SetString(192, u"saved");
  IAttributeSet* saved = nullptr;
  // The clone has to be taken before the edits below, since it is the state they are measured
  // against.
  ASSERT_EQ(set->Clone(&saved), S_OK);

  set->SetValue(385, 9);      // changed
  set->Remove(448);           // removed
  set->SetValue(574, 1);      // added
  set->SetString(192, u"new");
  set->SetParent(nullptr);
  ASSERT_EQ(set->CopyFrom(saved, 5), S_OK);

  auto* native = static_cast<AttributeSet*>(saved);
  // The loop below walks only the saved entries and would miss a leftover 574, so the sizes are
  // compared as well.
  ASSERT_EQ(set->Entries().size(), native->Entries().size());
  // Passing false restricts Find to the set's own entries, so a value supplied by the parent
  // cannot hide one that was not restored.
  for (const auto& e : native->Entries()) EXPECT_EQ(set->Find(e.id, false), e.value) << e.id;
  EXPECT_EQ(set->Parent(), static_cast<IAttributeSet*>(parent.p));
  saved->Release();
}

TEST(AttributeSet, MergeCopiesStringsAndACloneInheritsLikeTheOriginal) {
  Set parent, source, target;
  parent->SetValue(385, 5);
  source->SetParent(parent.p);
  source->SetString(192, u"Hello");
  target->SetValue(443, 1);
  // Merging adds the source's string and leaves the target's own 443 in place, which the last
  // Lookup on the target confirms.
  target->CopyFrom(source.p, 0);
  std::u16string text;
  EXPECT_EQ(target->GetString(192, 0, &text), S_OK);
  EXPECT_EQ(text, u"Hello");
  std::int32_t v = 0;
  EXPECT_EQ(target->Lookup(192, 0, &v), E_FAIL);  // a string is not a word
  EXPECT_EQ(target->Lookup(443, 0, &v), S_OK);

  IAttributeSet* clone = nullptr;
  source->Clone(&clone);
  // Only the parent holds 385, so the clone needs the inherit flag and the source's parent link to
  // find 5.
  EXPECT_EQ(clone->Lookup(385, 1, &v), S_OK);
  EXPECT_EQ(v, 5);
  clone->Release();
}

TEST(AttributeSet, AParentCycleIsRefused) {
  Set a, b, c;
  ASSERT_EQ(b->SetParent(a.p), S_OK);
  ASSERT_EQ(c->SetParent(b.p), S_OK);
  // The chain is c to b to a, so giving a the parent c would close a loop; the check therefore has
  // to look at the ancestors of the new parent, not just at the parent itself.
  EXPECT_EQ(a->SetParent(c.p), E_INVALIDARG);
  EXPECT_EQ(a->SetParent(a.p), E_INVALIDARG);
  std::int32_t v = 0;
  // Id 1 is set nowhere, so the lookup has to walk the whole chain, which would not end if one of
  // the refused links had been kept.
  EXPECT_EQ(c->Lookup(1, 1, &v), E_FAIL);  // terminates
  c->SetParent(nullptr), b->SetParent(nullptr);
}

// Takes the class registry's path instead of NewAttributeSet, so the classes are registered first;
// a value written and read back shows that the created object is a working set.
TEST(AttributeSet, IsMadeByClassId) {
  drawing::RegisterClasses();
  IAttributeSet* set = nullptr;
  ASSERT_EQ(com::CreateInstance(drawing::CLSID_AttributeSet, &set), S_OK);
  set->SetValue(1, 2);
  std::int32_t v = 0;
  EXPECT_EQ(set->Lookup(1, 0, &v), S_OK);
  set->Release();
}

}  // namespace
