// Pooled storage for bound elements and their attribute and child arrays. A loaded part makes
// thousands of small objects of a few sizes; taking them from per-thread free lists instead of the
// general heap makes loading and freeing a tree several times cheaper. Blocks are carved from
// large chunks that live as long as the program; a freed block goes back to the free list of the
// thread that frees it. Sanitizer builds use the general heap so that they keep seeing every block.
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include "platform/xml/Sbind.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VL_XML_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VL_XML_POOL 0
#endif
#endif
#ifndef VL_XML_POOL
#define VL_XML_POOL 1
#endif

namespace sbind::detail {

#if VL_XML_POOL
namespace {
constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = kPoolMaxBlock / kGrain;  // 16, 32, ... kPoolMaxBlock bytes
constexpr std::size_t kChunkBytes = std::size_t{64} << 10;  // below the heap's mmap threshold

struct FreeBlock {
  FreeBlock* next;
};

// Chunks stay reachable from here for leak checkers; they are never given back.
std::mutex g_chunk_mutex;
std::vector<void*>* g_chunks = nullptr;

struct ThreadPool {
  FreeBlock* free[kClasses] = {};
  char* bump = nullptr;
  char* bump_end = nullptr;

  void* Carve(std::size_t size) {
    if (static_cast<std::size_t>(bump_end - bump) < size) {
      void* chunk = ::operator new(kChunkBytes, std::align_val_t{kGrain});
      {
        std::lock_guard<std::mutex> lock(g_chunk_mutex);
        if (!g_chunks) g_chunks = new std::vector<void*>();
        g_chunks->push_back(chunk);
      }
      bump = static_cast<char*>(chunk);
      bump_end = bump + kChunkBytes;
    }
    void* p = bump;
    bump += size;
    return p;
  }
};

thread_local ThreadPool t_pool;

inline std::size_t ClassOf(std::size_t n) { return (n + kGrain - 1) / kGrain - 1; }
}  // namespace

void* PoolAllocate(std::size_t n) {
  if (n == 0) n = 1;
  if (n > kPoolMaxBlock) return ::operator new(n);
  std::size_t c = ClassOf(n);
  ThreadPool& pool = t_pool;
  if (FreeBlock* b = pool.free[c]) {
    pool.free[c] = b->next;
    return b;
  }
  return pool.Carve((c + 1) * kGrain);
}

void PoolFree(void* p, std::size_t n) noexcept {
  if (!p) return;
  if (n == 0) n = 1;
  if (n > kPoolMaxBlock) return ::operator delete(p);
  std::size_t c = ClassOf(n);
  ThreadPool& pool = t_pool;
  auto* b = static_cast<FreeBlock*>(p);
  b->next = pool.free[c];
  pool.free[c] = b;
}
#else
void* PoolAllocate(std::size_t n) { return ::operator new(n); }
void PoolFree(void* p, std::size_t) noexcept { ::operator delete(p); }
#endif

}  // namespace sbind::detail
