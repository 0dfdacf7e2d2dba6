#include "core/memory.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

void bdfAdviseHugePages(const void* data, size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Below one huge page there is nothing to gain.
    constexpr size_t kHugePage = size_t(2) << 20;
    const long page = sysconf(_SC_PAGESIZE);
    const uintptr_t begin = reinterpret_cast<uintptr_t>(data);
    if (!data || size < kHugePage || page <= 0 || begin + size < begin) return;
    // The whole pages the buffer touches: the kernel uses a huge page for
    // each 2 MB aligned part of them that is not in use yet.
    const uintptr_t mask = static_cast<uintptr_t>(page) - 1;
    const uintptr_t first = begin & ~mask;
    const uintptr_t last = (begin + size + mask) & ~mask;
    // Failure (no huge page support) leaves the memory as it was.
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}
