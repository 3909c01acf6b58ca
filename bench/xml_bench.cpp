// The XML binding over every XML part of the corpus: load through the binding touching every
// attribute and child through the typed accessors, save back, and a plain pugixml parse of the same
// bytes for comparison. Bytes per second are reported per direction. The memory a loaded tree
// keeps, and the most the load takes on the way, per byte of XML, for the corpus's ten largest
// slide parts and for a generated deck of 1000 slides of dense text; and the load speed of one
// generated 12 MB slide part.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/DeckGen.h"
#include "platform/xml/Sbind.h"

// Every allocation counted: the live bytes and their high mark.
namespace {
// Measures an XML binding against plain pugixml on parts taken from zip packages or generated in
// memory. Parts are built once on first use and shared by the benchmarks, which hand them to
// LoadOne for a tree, then walk it, save it or weigh it. Two process-wide counters, fed by the
// replaced operators new and delete and by pugixml's allocation hooks, give the memory figures as
// differences around a load. With "--once" the benchmark library is bypassed and the two load
// passes run directly.
std::atomic<std::size_t> g_live{0}, g_peak{0};
void Count(void* p) {
  if (!p) return;
  // fetch_add returns the total before the addition, so the block's size is added again to get the
  // new total. The usable size is counted, not the requested one, because Uncount can ask for the
  // same number later from the pointer alone.
  std::size_t now = g_live.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
  std::size_t peak = g_peak.load(std::memory_order_relaxed);
  // A failed exchange reloads peak with the current mark, so the loop ends either when this total
  // is stored or when another thread has stored one at least as high.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}
void Uncount(void* p) {
  if (p) g_live.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
}
void* CountedMalloc(std::size_t n) {
  void* p = std::malloc(n);
  Count(p);
  return p;
}
void CountedFree(void* p) {
  // The size has to be read while the block is still allocated, so this comes before free.
  Uncount(p);
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) {
  // malloc(0) may return null, which the next line would take for exhaustion; operator new must
  // give a real pointer even for zero bytes.
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  Count(p);
  return p;
}
void* operator new(std::size_t n, std::align_val_t a) {
  // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at
  // alignment 64 become (100 + 63) & ~63 = 128.
  void* p = std::aligned_alloc(static_cast<std::size_t>(a), (n + static_cast<std::size_t>(a) - 1) & ~(static_cast<std::size_t>(a) - 1));
  if (!p) throw std::bad_alloc();
  Count(p);
  return p;
}
// Forwards to the scalar form, which does the counting; counting here too would enter the block
// twice.
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
// Memory from aligned_alloc is released with plain free, so the aligned forms can share
// CountedFree.
void operator delete(void* p, std::align_val_t) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }

namespace {

// One XML part in uncompressed form. The type decides the route: with a type it is loaded and
// saved as an element of that type, without one through the VML functions.
struct Part {
  std::string name, bytes;
  const sbind::TypeInfo* type;  // null for VML drawings
};

// Collects the usable parts of every zip package below the corpus folder. What cannot be opened,
// read or matched to a known root element is passed over, and a missing folder gives an empty
// list, which the benchmarks report as skipped.
std::vector<Part> LoadCorpus() {
  std::vector<Part> parts;
  const char* env = std::getenv("VL_SHARED_DIR");
  std::filesystem::path shared = env ? env : VL_DEFAULT_SHARED;
  std::error_code ec;
  if (!std::filesystem::exists(shared / "corpus", ec)) return parts;
  for (auto& e : std::filesystem::recursive_directory_iterator(shared / "corpus")) {
    int err = 0;
    zip_t* z = e.is_regular_file() ? zip_open(e.path().c_str(), ZIP_RDONLY, &err) : nullptr;
    if (!z) continue;
    for (zip_int64_t i = 0, n = zip_get_num_entries(z, 0); i < n; ++i) {
      std::string name = zip_get_name(z, i, 0);
      bool vml = name.ends_with(".vml");
      if (!vml && !name.ends_with(".xml")) continue;
      zip_stat_t st;
      // st.size is the uncompressed size; entries above 64 MiB are left out before a buffer is
      // allocated for them.
      if (zip_stat_index(z, i, 0, &st) != 0 || st.size > (64u << 20)) continue;
      zip_file_t* f = zip_fopen_index(z, i, 0);
      if (!f) continue;
      std::string bytes(st.size, '\0');
      // A short read and the error result -1 both differ from the expected size, so either one
      // drops the entry.
      bool ok = zip_fread(f, bytes.data(), st.size) == static_cast<zip_int64_t>(st.size);
      zip_fclose(f);
      if (!ok) continue;
      const sbind::TypeInfo* type = nullptr;
      if (!vml) {
        // This parse only finds the root's type. For a root p:sld the prefix is "p", the namespace
        // comes from the attribute xmlns:p and the lookup uses the local name "sld"; a root
        // without a prefix uses xmlns.
        pugi::xml_document d;
        d.load_buffer(bytes.data(), bytes.size());
        auto root = d.document_element();
        std::string q = root.name();
        auto colon = q.find(':');
        std::string prefix = colon == std::string::npos ? "" : q.substr(0, colon);
        std::string uri = root.attribute(prefix.empty() ? "xmlns" : ("xmlns:" + prefix).c_str()).value();
        auto* g = sbind::FindGlobalElement(sbind::NamespaceId(uri), colon == std::string::npos ? q : q.substr(colon + 1));
        if (!g) continue;
        type = g->type;
      }
      parts.push_back({name, std::move(bytes), type});
    }
    zip_close(z);
  }
  return parts;
}

const std::vector<Part>& Corpus() {
  // Filled on the first call and never changed afterwards, so pointers to its elements stay valid.
  static const std::vector<Part> parts = LoadCorpus();
  return parts;
}

std::size_t TotalBytes() {
  std::size_t n = 0;
  for (auto& p : Corpus()) n += p.bytes.size();
  return n;
}

// Reads every attribute through the converter of its kind and walks every child.
std::uint64_t Touch(const sbind::Element& e) {
  // The sum has no meaning of its own; it gives every read a visible result, so that the compiler
  // cannot drop the accessor calls. Wrapping around does no harm.
  std::uint64_t h = 0;
  if (const sbind::TypeInfo* t = e.type())
    for (std::size_t k = 0; k < e.attribute_count(); ++k) {
      int i = e.attribute(k).slot;
      // The slot indexes the type's attribute table, so an attribute with a negative slot has no
      // entry there to give its kind.
      if (i < 0) continue;
      switch (t->attrs[i].kind) {
        case sbind::ValueKind::Enum: h += e.attr_enum(i).value_or(0); break;
        case sbind::ValueKind::Bool:
        case sbind::ValueKind::VmlBool: h += e.attr_bool(i).value_or(0); break;
        case sbind::ValueKind::Int32: h += static_cast<std::uint64_t>(e.attr_i32(i).value_or(0)); break;
        case sbind::ValueKind::UInt32:
        case sbind::ValueKind::HexColor: h += e.attr_u32(i).value_or(0); break;
        case sbind::ValueKind::Int64:
        case sbind::ValueKind::Coordinate: h += static_cast<std::uint64_t>(e.attr_i64(i).value_or(0)); break;
        case sbind::ValueKind::Double:
        case sbind::ValueKind::Percent: h += static_cast<std::uint64_t>(e.attr_double(i).value_or(0)); break;
        case sbind::ValueKind::Text: h += e.attr_raw(i)->size(); break;
      }
    }
  // Outside the type test, so children are walked even below an element that has no type.
  for (std::size_t i = 0; i < e.node_count(); ++i) h += Touch(*e.node(i));
  return h;
}

// Builds one tree that the caller owns. The VML loader makes the root itself, while a typed part
// needs its root made first and then filled from the stream. Callers check the result for null.
std::unique_ptr<sbind::Element> LoadOne(sbind::impl::IOSCOPE* scope, const Part& p) {
  auto s = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(std::span<const std::byte>(
      reinterpret_cast<const std::byte*>(p.bytes.data()), p.bytes.size())));
  if (!p.type) return sbind::sax::vml_load_node_tree(scope, nullptr, s.get());
  auto e = sbind::MakeElement(*p.type);
  sbind::sax::load_element_here(scope, nullptr, s.get(), e.get());
  return e;
}

// One pass over the corpus each; out of line so that a profiler can count exactly one pass
// (valgrind --tool=callgrind --toggle-collect='*PlainParsePass*').
[[gnu::noinline]] void PlainParsePass() {
  for (auto& p : Corpus()) {
    std::string copy = p.bytes;  // the binding reads its stream into a buffer too
    // Declared after the copy and so destroyed before it: the in-place parse rewrites the buffer
    // and the document keeps pointing into it.
    pugi::xml_document d;
    d.load_buffer_inplace(copy.data(), copy.size());
    benchmark::DoNotOptimize(d.first_child());
  }
}

[[gnu::noinline]] void BindingLoadPass() {
  sbind::impl::IOSCOPE* scope = msox::create_ioscope();
  for (auto& p : Corpus()) {
    auto e = LoadOne(scope, p);
    if (e) benchmark::DoNotOptimize(Touch(*e));
  }
  scope->Release();
}

void BM_PlainPugixmlParse(benchmark::State& state) {
  // This first call to Corpus() also loads the packages, which keeps that work out of the timed
  // loop.
  if (Corpus().empty()) return state.SkipWithError("no corpus (VL_SHARED_DIR)");
  for (auto _ : state) PlainParsePass();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TotalBytes()));
}
BENCHMARK(BM_PlainPugixmlParse)->Unit(benchmark::kMillisecond);

void BM_BindingLoadAndTouch(benchmark::State& state) {
  if (Corpus().empty()) return state.SkipWithError("no corpus (VL_SHARED_DIR)");
  for (auto _ : state) BindingLoadPass();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TotalBytes()));
}
BENCHMARK(BM_BindingLoadAndTouch)->Unit(benchmark::kMillisecond);

void BM_BindingSave(benchmark::State& state) {
  if (Corpus().empty()) return state.SkipWithError("no corpus (VL_SHARED_DIR)");
  sbind::impl::IOSCOPE* scope = msox::create_ioscope();
  std::vector<std::unique_ptr<sbind::Element>> trees;
  // Null results are kept too, so that trees[i] always belongs to Corpus()[i], whose type selects
  // the save function below.
  for (auto& p : Corpus()) trees.push_back(LoadOne(scope, p));
  std::size_t written = 0;
  for (auto _ : state) {
    // Starts again in each iteration, so after the loop it holds the output of one pass, which is
    // then multiplied by the iteration count.
    written = 0;
    for (std::size_t i = 0; i < trees.size(); ++i) {
      if (!trees[i]) continue;
      auto out = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream());
      if (Corpus()[i].type) sbind::sax::save_element(scope, nullptr, nullptr, trees[i].get(), out.get());
      else sbind::sax::vml_save_node_tree(scope, nullptr, trees[i].get(), out.get());
      written += out->Size();
    }
  }
  scope->Release();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
}
BENCHMARK(BM_BindingSave)->Unit(benchmark::kMillisecond);

// Bytes of tree kept per byte of XML, and the high mark during the load, over a set of parts.
struct Cost {
  double kept = 0, peak = 0;
};
// Loads the parts one at a time, each tree being freed before the next load, and sums the growth
// per part. With 1000 bytes live before, a mark of 5000 and 3000 live after, a 1000-byte part
// gives kept 2 and peak 4. The parts must hold at least one byte in total, since that total is the
// divisor.
Cost MeasureTrees(const std::vector<const Part*>& parts) {
  sbind::impl::IOSCOPE* scope = msox::create_ioscope();
  std::size_t xml = 0, kept = 0, peak = 0;
  for (const Part* p : parts) {
    std::size_t before = g_live.load();
    // Lowers the mark to the current level; otherwise an earlier, higher peak would be charged to
    // this part.
    g_peak.store(before);
    auto e = LoadOne(scope, *p);
    // Read while the tree is still alive, as it is freed at the end of the loop body.
    kept += g_live.load() - before;
    peak += g_peak.load() - before;
    xml += p->bytes.size();
  }
  scope->Release();
  return {double(kept) / double(xml), double(peak) / double(xml)};
}

const std::vector<Part>& GeneratedDeck() {
  static const std::vector<Part> parts = [] {
    std::vector<Part> v;
    const sbind::TypeInfo* sld = sbind::FindGlobalElement(sbind::ns::pml, "sld")->type;
    for (int i = 1; i <= 1000; ++i) v.push_back({"slide" + std::to_string(i), deckgen::SlideXml(i), sld});
    return v;
  }();
  return parts;
}

const Part& LargePart() {
  static const Part part{"large", deckgen::SlideXml(1, 1700, 8, 4), sbind::FindGlobalElement(sbind::ns::pml, "sld")->type};
  return part;
}

void BM_TreeMemoryOfLargestCorpusSlides(benchmark::State& state) {
  std::vector<const Part*> slides;
  for (auto& p : Corpus())
    if (p.name.find("slides/slide") != std::string::npos) slides.push_back(&p);
  if (slides.empty()) return state.SkipWithError("no corpus (VL_SHARED_DIR)");
  std::sort(slides.begin(), slides.end(), [](const Part* a, const Part* b) { return a->bytes.size() > b->bytes.size(); });
  // After the descending sort, cutting the list leaves the ten largest; a smaller corpus is used
  // whole.
  if (slides.size() > 10) slides.resize(10);
  Cost c;
  for (auto _ : state) c = MeasureTrees(slides);
  state.counters["kept_per_xml_byte"] = c.kept;
  state.counters["peak_per_xml_byte"] = c.peak;
}
BENCHMARK(BM_TreeMemoryOfLargestCorpusSlides)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TreeMemoryOfGeneratedDeck(benchmark::State& state) {
  std::vector<const Part*> slides;
  // The deck is generated here, before MeasureTrees takes its first reading, so the XML text
  // itself is not counted as tree memory.
  for (auto& p : GeneratedDeck()) slides.push_back(&p);
  Cost c;
  for (auto _ : state) c = MeasureTrees(slides);
  state.counters["kept_per_xml_byte"] = c.kept;
  state.counters["peak_per_xml_byte"] = c.peak;
}
BENCHMARK(BM_TreeMemoryOfGeneratedDeck)->Iterations(1)->Unit(benchmark::kMillisecond);

// Minor page faults so far: memory taken fresh from the system costs a fault per page on first use.
long MinorFaults() {
  rusage u{};
  // The count covers the whole process since its start, so callers use the difference between two
  // readings.
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

void BM_LargePartPlainParse(benchmark::State& state) {
  const Part& p = LargePart();
  // Read after LargePart() has built the text, which leaves the faults of generating it out of the
  // difference.
  long faults = MinorFaults();
  for (auto _ : state) {
    std::string copy = p.bytes;
    pugi::xml_document d;
    d.load_buffer_inplace(copy.data(), copy.size());
    benchmark::DoNotOptimize(d.first_child());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.bytes.size()));
  // Faults per iteration and per million bytes of XML: 6000 faults over 2 iterations of a 12 MB
  // part give 6000 / 2 / 12 = 250.
  state.counters["faults_per_xml_MB"] =
      double(MinorFaults() - faults) / double(state.iterations()) / (double(p.bytes.size()) / 1e6);
}
BENCHMARK(BM_LargePartPlainParse)->Unit(benchmark::kMillisecond);

void BM_LargePartBindingLoad(benchmark::State& state) {
  const Part& p = LargePart();
  long faults = MinorFaults();
  for (auto _ : state) {
    sbind::impl::IOSCOPE* scope = msox::create_ioscope();  // one import run each: the budget starts afresh
    auto e = LoadOne(scope, p);
    // A load that recorded a failure ends the benchmark with the first message, so no speed is
    // reported for an incomplete tree.
    if (!scope->failures().empty()) return state.SkipWithError(scope->failures()[0].message.c_str());
    benchmark::DoNotOptimize(e);
    e.reset();
    scope->Release();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * p.bytes.size()));
  state.counters["faults_per_xml_MB"] =
      double(MinorFaults() - faults) / double(state.iterations()) / (double(p.bytes.size()) / 1e6);
}
BENCHMARK(BM_LargePartBindingLoad)->Unit(benchmark::kMillisecond);

}  // namespace

// "--once": one pass of each load, for instruction counts under callgrind:
//   valgrind --tool=callgrind --toggle-collect='*Pass()' xml_bench --once
//   callgrind_annotate --inclusive=yes callgrind.out.* | grep Pass
int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--once") {
    // Also loads the corpus before the two passes, so that their counts hold none of the
    // unzipping.
    if (Corpus().empty()) return 1;
    PlainParsePass();
    BindingLoadPass();
    return 0;
  }
  // pugixml takes its memory from malloc by default, which the replaced operator new does not see.
  // The hooks go in before any document exists on this path, since the corpus is loaded only on
  // first use; a block must be freed by the partner of the function that allocated it.
  pugi::set_memory_management_functions(CountedMalloc, CountedFree);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
