/*
 * Serves small requests from malloc and larger ones from aligned memory advised for huge pages.
 */
#include "picture/largememory.h"

#include <sys/mman.h>

namespace sleevo {

void *allocateLarge(size_t bytes) noexcept
{
    constexpr size_t kHugePage = size_t(2) << 20;
    if (bytes < kHugePage)
        return std::malloc(bytes ? bytes : 1);
    if (bytes > size_t(-1) - kHugePage)
        return nullptr;
    // aligned_alloc wants a multiple of the alignment: 3 MiB becomes 4 MiB.
    const size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    void *p = std::aligned_alloc(kHugePage, rounded);
    if (p)
        madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

} // namespace sleevo
