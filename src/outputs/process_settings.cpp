#include "process_settings.h"

// Std
#include <csignal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ortin {

namespace {

constexpr int kKeptBufferBytes = 4 << 20;  // buffers below this come from the heap
constexpr int kKeptHeapBytes = 64 << 20;   // free heap kept for the next inputs

}  // namespace

void SetUpProcess()
{
#if defined(__GLIBC__)
    // Every document is built in buffers of tens of kilobytes and released again.
    mallopt(M_MMAP_THRESHOLD, kKeptBufferBytes);
    mallopt(M_TRIM_THRESHOLD, kKeptHeapBytes);
#endif
#if defined(SIGPIPE)
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

}  // namespace ortin
