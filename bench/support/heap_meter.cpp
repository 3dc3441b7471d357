/*
 * Replaces the malloc family with wrappers over glibc's `__libc_` functions that keep two
 * process-wide totals, the bytes in use and their peak. Both directions count malloc_usable_size,
 * not the size requested, so that a release subtracts what its allocation added.
 */
#include "support/heap_meter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
}

namespace {

std::atomic<size_t> g_inUse{0}, g_peak{0};

void Added(void* p) {
    if (!p) return;
    const size_t now = g_inUse.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
    size_t peak = g_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads `peak`, so the loop ends once this value is stored or another
    // thread's is as high.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void Removed(void* p) {
    if (p) g_inUse.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
}

}  // namespace

extern "C" {

void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    Added(p);
    return p;
}

void* calloc(size_t n, size_t size) {
    void* p = __libc_calloc(n, size);
    Added(p);
    return p;
}

void* realloc(void* old, size_t n) {
    const size_t before = old ? malloc_usable_size(old) : 0;
    void* p = __libc_realloc(old, n);
    if (p) {
        // Subtracted before the new size is added: growing from 100 to 200 usable bytes never
        // shows 300 as a peak.
        g_inUse.fetch_sub(before, std::memory_order_relaxed);
        Added(p);
    } else if (n == 0) {
        // For size 0 glibc has freed the block; on a real failure the old block stays allocated
        // and counted.
        g_inUse.fetch_sub(before, std::memory_order_relaxed);
    }
    return p;
}

void free(void* p) {
    // The size is readable only before the block is freed.
    Removed(p);
    __libc_free(p);
}

void* memalign(size_t alignment, size_t n) {
    void* p = __libc_memalign(alignment, n);
    Added(p);
    return p;
}

void* aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }

int posix_memalign(void** out, size_t alignment, size_t n) {
    void* p = __libc_memalign(alignment, n);
    if (!p) return ENOMEM;
    Added(p);
    *out = p;
    return 0;
}

}  // extern "C"

namespace vistel::bench {

size_t HeapMeter::InUse() { return g_inUse.load(); }
size_t HeapMeter::Peak() { return g_peak.load(); }
void HeapMeter::ResetPeak() { g_peak.store(g_inUse.load()); }

}  // namespace vistel::bench
