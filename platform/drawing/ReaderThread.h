#pragma once
// Threads that only read drawings (the thumbnail worker renders slides while the user-interface
// thread owns every change): the library's own bookkeeping in attribute sets waits for the
// user-interface thread there. Re-reading a drawing's colours after the colours-changed marker 3007
// forgets the colours resolved before in both cases; only outside a reader thread is the marker taken
// back out of the set.
namespace drawing {

namespace detail {
inline thread_local int tReaderDepth = 0;
}

/// While it lives, the calling thread reads drawings only.
class ReaderThreadScope {
public:
  ReaderThreadScope() { ++detail::tReaderDepth; }
  ~ReaderThreadScope() { --detail::tReaderDepth; }
  ReaderThreadScope(const ReaderThreadScope&) = delete;
  ReaderThreadScope& operator=(const ReaderThreadScope&) = delete;
};

inline bool OnReaderThread() { return detail::tReaderDepth > 0; }

}  // namespace drawing
