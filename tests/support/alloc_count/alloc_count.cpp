#include "tests/support/alloc_count/alloc_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> g_allocations{0};
}

namespace testsupport {
std::size_t allocationCount() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace testsupport

// In a file of their own: inlined into a caller, the compiler pairs malloc and free with new and
// delete (or with a library's aligned allocators) and warns, wrongly.
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The nothrow form too: a library (the software rasteriser's shader compiler) that allocates with
// it and frees with plain delete would otherwise pair the sanitizer's new with our free.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
