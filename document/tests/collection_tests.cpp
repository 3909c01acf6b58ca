/*
 * Checks the ordered id collection with elements whose ids, 7, 3 and 5, are out of numeric order,
 * so that display order cannot be mistaken for the id order of the map. Holder fills a new
 * collection and keeps its own reference to each element. The tests then change the collection and
 * read back ids by position, positions by id, and reference counts. The counts check ownership:
 * one for the local handle and one more for each collection that holds the element.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/tests/TestElement.h"

namespace {

std::vector<std::int32_t> Ids(const TestCollection& c) {
  std::vector<std::int32_t> out;
  for (std::int32_t i = 0; i < c.GetCount(); ++i) out.push_back(c.GetAt(i)->GetId());
  return out;
}

struct Holder {
  CPRefPtr<TestCollection> c{new TestCollection};
  TestRef a = MakeElement(7), b = MakeElement(3), d = MakeElement(5);
  Holder() {
    c->Add(a);
    c->Add(b);
    c->Add(d);
  }
};

TEST(OrderIdCollection, DisplayOrderIsInsertionOrderAndPositionsFollow) {
  Holder h;
  EXPECT_EQ(Ids(*h.c), (std::vector<std::int32_t>{7, 3, 5}));
  EXPECT_EQ(h.c->GetIndex(3), 1);
  EXPECT_EQ(h.c->GetLast()->GetId(), 5);
  EXPECT_EQ(h.c->Find(5).get(), h.d.get());
  EXPECT_EQ(h.c->Find(4), nullptr);
}

TEST(OrderIdCollection, InsertMovesToPositionOrAppends) {
  Holder h;
  // The new count is 4 and position 0 is below 4 - 1, so the element is taken off the end and put
  // first.
  EXPECT_EQ(h.c->Insert(0, MakeElement(9)), 4);
  EXPECT_EQ(Ids(*h.c), (std::vector<std::int32_t>{9, 7, 3, 5}));
  // Position 10 is not below 5 - 1, so the element stays at the end, where Add put it.
  EXPECT_EQ(h.c->Insert(10, MakeElement(1)), 5);
  EXPECT_EQ(Ids(*h.c), (std::vector<std::int32_t>{9, 7, 3, 5, 1}));
  // The position stored with each id must agree with the real place after both insertions.
  for (std::int32_t i = 0; i < h.c->GetCount(); ++i) EXPECT_EQ(h.c->GetIndex(h.c->GetAt(i)->GetId()), i);
}

TEST(OrderIdCollection, DuplicateIdIsRefusedAndReleased) {
  Holder h;
  auto dup = MakeElement(3);
  EXPECT_EQ(dup->ExternalRefCount(), 1u);
  EXPECT_EQ(h.c->Add(dup), -1);
  EXPECT_EQ(h.c->Insert(0, dup), -1);
  EXPECT_EQ(dup->ExternalRefCount(), 1u);  // the copies passed by value were released
  EXPECT_EQ(Ids(*h.c), (std::vector<std::int32_t>{7, 3, 5}));
  EXPECT_EQ(h.c->GetIndex(5), 2);
}

TEST(OrderIdCollection, RemoveRenumbersAndDropsTheReference) {
  Holder h;
  EXPECT_EQ(h.b->ExternalRefCount(), 2u);
  EXPECT_EQ(h.c->Remove(h.b), 0);
  EXPECT_EQ(h.b->ExternalRefCount(), 1u);
  EXPECT_EQ(Ids(*h.c), (std::vector<std::int32_t>{7, 5}));
  EXPECT_EQ(h.c->GetIndex(5), 1);
  EXPECT_EQ(h.c->Remove(h.b), -1);
}

TEST(OrderIdCollection, OutOfRangeAndEmpty) {
  Holder h;
  // As unsigned, -1 is 4294967295, so the single comparison with the count rejects it.
  EXPECT_EQ(h.c->GetAt(-1), nullptr);
  EXPECT_EQ(h.c->GetAt(3), nullptr);
  TestCollection empty;
  EXPECT_EQ(empty.GetFirst(), nullptr);
  EXPECT_EQ(empty.GetLast(), nullptr);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(OrderIdCollection, SwapExchangesPositionsOnlyWhenBothPresent) {
  Holder h;
  EXPECT_TRUE(h.c->Swap(h.a, h.d));
  EXPECT_EQ(Ids(*h.c), (std::vector<std::int32_t>{5, 3, 7}));
  EXPECT_FALSE(h.c->Swap(h.a, MakeElement(99)));
  EXPECT_FALSE(h.c->Swap(TestRef(), h.a));
  EXPECT_TRUE(h.c->SwapAt(0, 1));
  EXPECT_EQ(Ids(*h.c), (std::vector<std::int32_t>{3, 5, 7}));
  EXPECT_EQ(h.c->GetIndex(7), 2);
}

TEST(OrderIdCollection, IteratorsWalkBothWaysAndStopAtTheEnds) {
  Holder h;
  using Fwd = std::unique_ptr<TestCollection::Iterator, IteratorRelease<TestCollection::Iterator>>;
  std::vector<std::int32_t> seen;
  Fwd f(h.c->CreateIterator());
  for (; !f->IsDone(false); f->Next()) seen.push_back(f->Current()->GetId());
  EXPECT_EQ(seen, (std::vector<std::int32_t>{7, 3, 5}));
  f->Next();
  EXPECT_EQ(f->Position(), 3);  // stays at the count
  f->Reset();
  // From 0, one step back gives -1, the end of the opposite direction.
  f->Prev();
  EXPECT_EQ(f->Position(), -1);
  EXPECT_TRUE(f->IsDone(true));
  EXPECT_EQ(f->Current(), nullptr);

  seen.clear();
  Fwd b(h.c->CreateReverseIterator());
  for (; !b->IsDone(false); b->Next()) seen.push_back(b->Current()->GetId());
  EXPECT_EQ(seen, (std::vector<std::int32_t>{5, 3, 7}));

  TestCollection empty;
  Fwd e1(empty.CreateIterator()), e2(empty.CreateReverseIterator());
  EXPECT_TRUE(e1->IsDone(false));
  // For an empty collection the start, count - 1, is already the reverse end.
  EXPECT_EQ(e2->Position(), -1);
  EXPECT_TRUE(e2->IsDone(false));
}

TEST(OrderIdCollection, CopySharesElementsButNotOrder) {
  Holder h;
  CPRefPtr<TestCollection> copy(new TestCollection);
  copy->Copy(*h.c);
  // One reference each for the holder, the source and the copy.
  EXPECT_EQ(h.a->ExternalRefCount(), 3u);
  EXPECT_EQ(Ids(*copy), Ids(*h.c));
  copy->SwapAt(0, 2);
  EXPECT_EQ(Ids(*h.c), (std::vector<std::int32_t>{7, 3, 5}));
  copy.reset();
  EXPECT_EQ(h.a->ExternalRefCount(), 2u);
}

TEST(OrderIdCollection, LastReferenceFreesTheElements) {
  auto e = MakeElement(1);
  {
    CPRefPtr<TestCollection> c(new TestCollection);
    c->Add(e);
    EXPECT_EQ(e->ExternalRefCount(), 2u);
  }
  EXPECT_EQ(e->ExternalRefCount(), 1u);
}

}  // namespace
