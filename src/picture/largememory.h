#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

namespace sleevo {

// Large blocks are backed by huge pages where the system offers them: touching
// that much fresh memory page by page costs more than the work done in it.
// Released with std::free; nullptr when there is not that much memory.
void *allocateLarge(size_t bytes) noexcept;

struct FreeDeleter {
    void operator()(void *p) const noexcept { std::free(p); }
};

template <class T>
using LargeArray = std::unique_ptr<T[], FreeDeleter>;

// For containers that can grow to millions of elements.
template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U> &) noexcept
    {
    }
    T *allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        void *p = allocateLarge(n * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T *>(p);
    }
    void deallocate(T *p, size_t) noexcept { std::free(p); }
    friend bool operator==(const LargeAllocator &, const LargeAllocator &) { return true; }
    friend bool operator!=(const LargeAllocator &, const LargeAllocator &) { return false; }
};

} // namespace sleevo
