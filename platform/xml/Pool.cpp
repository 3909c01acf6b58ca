// Pooled storage for bound elements and their attribute and child arrays. A loaded part makes
// thousands of small objects of a few sizes; taking them from per-thread free lists instead of the
// general heap makes loading and freeing a tree several times cheaper. Blocks are carved from
// large chunks that live as long as the program; a freed block goes back to the free list of the
// thread that frees it. The fast paths are inline in Sbind.h; sanitizer builds use the general heap.
#include <cstdint>
#include <mutex>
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

}  // namespace sbind::detail
