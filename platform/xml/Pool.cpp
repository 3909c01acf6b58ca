// Pooled storage for bound elements and their attribute and child arrays. A loaded part makes
// thousands of small objects of a few sizes; taking them from per-thread free lists instead of the
// general heap makes loading and freeing a tree several times cheaper. Blocks are carved from
// large chunks that live as long as the program; a freed block goes back to the free list of the
// thread that frees it. The fast paths are inline in Sbind.h; sanitizer builds use the general heap.
#include <cstdint>
#include <mutex>
#include <string>
#include <new>
#include <vector>

#include "platform/xml/Sbind.h"

namespace sbind::detail {

#if VL_XML_POOL
namespace {
constexpr std::size_t kChunkBytes = std::size_t{64} << 10;  // below the heap's mmap threshold

// Chunks stay reachable from here for leak checkers; they are never given back.
std::mutex g_chunk_mutex;
std::vector<void*>* g_chunks = nullptr;
}  // namespace

constinit thread_local PoolState t_pool = {};

void* PoolCarve(std::size_t size) {
  PoolState& pool = t_pool;
  if (static_cast<std::size_t>(pool.bump_end - pool.bump) < size) {
    void* chunk = ::operator new(kChunkBytes, std::align_val_t{kPoolGrain});
    {
      std::lock_guard<std::mutex> lock(g_chunk_mutex);
      if (!g_chunks) g_chunks = new std::vector<void*>();
      g_chunks->push_back(chunk);
    }
    pool.bump = static_cast<char*>(chunk);
    pool.bump_end = pool.bump + kChunkBytes;
  }
  void* p = pool.bump;
  pool.bump += size;
  return p;
}
#endif

// ---- Arena ----

namespace {
constexpr std::size_t kArenaHeader = 16;  // the chunk link, rounded up to keep blocks aligned
constexpr std::size_t kArenaMaxChunk = std::size_t{4} << 20;
}  // namespace

Arena::~Arena() {
  for (Chunk* c = chunks_; c;) {
    Chunk* next = c->next;
    ::operator delete(static_cast<void*>(c));
    c = next;
  }
}

void Arena::Expect(std::size_t tree_bytes) {
  // The loader's estimate is an upper bound for most parts: one chunk of it holds the tree.
  std::size_t want = tree_bytes + kArenaHeader;
  next_size_ = want < (std::size_t{4} << 10) ? (std::size_t{4} << 10) : want > kArenaMaxChunk ? kArenaMaxChunk : want;
}

namespace {
[[noreturn]] void OverBudget(std::size_t limit) {
  throw exception("the part's elements need more than the " + std::to_string(limit >> 20) +
                  " MiB of memory allowed for one part");
}
}  // namespace

void* Arena::Grow(std::size_t n) {
#if VL_XML_POOL
  std::size_t take = n > next_size_ / 4 ? kArenaHeader + n : next_size_;
#else
  std::size_t take = kArenaHeader + n;
#endif
  if (take > limit_ || used_ > limit_ - take) OverBudget(limit_);
  used_ += take;
#if VL_XML_POOL
  if (n > next_size_ / 4) {
    // A large block gets a chunk of its own; the current chunk stays in use.
    auto* c = static_cast<Chunk*>(::operator new(kArenaHeader + n));
    c->next = chunks_;
    chunks_ = c;
    return reinterpret_cast<char*>(c) + kArenaHeader;
  }
  auto* c = static_cast<Chunk*>(::operator new(next_size_));
  c->next = chunks_;
  chunks_ = c;
  cur_ = reinterpret_cast<char*>(c) + kArenaHeader;
  end_ = reinterpret_cast<char*>(c) + next_size_;
  if (next_size_ < kArenaMaxChunk) next_size_ *= 2;
  void* p = cur_;
  cur_ += n;
  return p;
#else
  // Every block on its own, so that the sanitizer sees its bounds and its end with the part.
  auto* c = static_cast<Chunk*>(::operator new(kArenaHeader + n));
  c->next = chunks_;
  chunks_ = c;
  return reinterpret_cast<char*>(c) + kArenaHeader;
#endif
}

}  // namespace sbind::detail
