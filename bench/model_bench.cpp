// Slide collection operations at presentation sizes: inserting at the front, moving and removing.
#include <benchmark/benchmark.h>

#include "document/TOrderIdCollection.h"
#include "platform/framework/CmdTarget.h"

namespace {

class BenchElement : public framework::CCmdTarget {
public:
  explicit BenchElement(std::int32_t id) : id_(id) {}
  static std::int32_t CollectionId(const BenchElement& e) { return e.id_; }

private:
  std::int32_t id_;
};
using Ref = CPRef<BenchElement>;
using Collection = TOrderIdCollection<Ref>;

// n appends, n moves of one step, n removals from the middle; reported per operation.
void BM_SlideCollection(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    CPRefPtr<Collection> c(new Collection);
    for (std::int32_t i = 1; i <= n; ++i) c->Add(Ref::Adopt(new BenchElement(i)));
    for (std::int32_t i = 0; i + 1 < n; ++i) c->SwapAt(i, i + 1);
    while (!c->IsEmpty()) c->Remove(c->GetAt(c->GetCount() / 2));
  }
  state.SetItemsProcessed(state.iterations() * 3 * n);
}
BENCHMARK(BM_SlideCollection)->Arg(1000)->Arg(10000);

// Inserting every slide at the front bubbles it down: the editor's insert-before-first case.
void BM_SlideInsertFront(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    CPRefPtr<Collection> c(new Collection);
    for (std::int32_t i = 1; i <= n; ++i) c->Insert(0, Ref::Adopt(new BenchElement(i)));
    benchmark::DoNotOptimize(c->GetCount());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SlideInsertFront)->Arg(1000)->Arg(10000);

}  // namespace
