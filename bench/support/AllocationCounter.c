// Written in C: the wrappers replace the C library's own functions, whose declarations carry no
// exception specifications here.
#include "AllocationCounter.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FQ_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FQ_SANITIZER_ALLOCATOR 1
#endif
#endif

#ifdef FQ_SANITIZER_ALLOCATOR
// Under AddressSanitizer and ThreadSanitizer the sanitizer owns malloc and its kin, and wrappers in
// front of them would hand its blocks to glibc (ThreadSanitizer's start-up, which allocates before
// glibc's allocator is ready, would crash): the counts come from the sanitizer's own allocator
// instead. The highest mark is the most seen by these calls, which serves the tests that run in
// such a build (the benches' peaks are not measured there).
#include <stdatomic.h>
#include <stddef.h>

// The sanitizer runtime's count of the bytes its allocator hands out now (its public interface;
// declared here because not every compiler ships the header).
size_t __sanitizer_get_current_allocated_bytes(void);

static _Atomic int64_t g_seenPeak;

static int64_t inUseNow(void)
{
    const int64_t now = (int64_t)__sanitizer_get_current_allocated_bytes();
    int64_t peak = atomic_load_explicit(&g_seenPeak, memory_order_relaxed);
    while (now > peak && !atomic_compare_exchange_weak_explicit(&g_seenPeak, &peak, now, memory_order_relaxed,
                                                                memory_order_relaxed)) {
    }
    return now;
}

int64_t benchmem_allocated_bytes(void)
{
    return inUseNow();
}

int64_t benchmem_peak_bytes(void)
{
    inUseNow();
    return atomic_load_explicit(&g_seenPeak, memory_order_relaxed);
}

void benchmem_reset_peak(void)
{
    atomic_store_explicit(&g_seenPeak, (int64_t)__sanitizer_get_current_allocated_bytes(),
                          memory_order_relaxed);
}

// (the sanitizer's count runs on; a pause changes nothing)
void benchmem_pause(void) {}
void benchmem_resume(void) {}

#else

#include <errno.h>
#include <malloc.h>
#include <stdatomic.h>
#include <stddef.h>
#include <unistd.h>

// glibc's own allocator, which the wrappers below hand every request to. A program may replace
// malloc by defining these symbols; glibc then routes its own allocations (strdup, fopen, ...)
// through them too, so every block of the process is counted when it is made and when it goes.
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);

static _Atomic int64_t g_inUse;
static _Atomic int64_t g_peak;

static void counted(int64_t size)
{
    const int64_t now = atomic_fetch_add_explicit(&g_inUse, size, memory_order_relaxed) + size;
    int64_t peak = atomic_load_explicit(&g_peak, memory_order_relaxed);
    while (now > peak && !atomic_compare_exchange_weak_explicit(&g_peak, &peak, now, memory_order_relaxed,
                                                                memory_order_relaxed)) {
    }
}

// While paused (benchmem_pause), nothing is counted; the allocator's own figure of the bytes it
// holds at the pause is kept for the restart.
static _Atomic int g_paused;
static int64_t g_heldAtPause;

static int paused(void)
{
    return atomic_load_explicit(&g_paused, memory_order_relaxed) != 0;
}

static void added(void* p)
{
    if (p && !paused())
        counted((int64_t)malloc_usable_size(p));
}

// Memory the program maps outside the allocator (the data layer's slabs of chunks), counted with
// the heap; the data layer calls this where it is linked in.
void fq_memory_mapped(int64_t bytes)
{
    counted(bytes);
}

static void removed(void* p)
{
    if (p && !paused())
        atomic_fetch_sub_explicit(&g_inUse, (int64_t)malloc_usable_size(p), memory_order_relaxed);
}

void* malloc(size_t n)
{
    void* p = __libc_malloc(n);
    added(p);
    return p;
}

void free(void* p)
{
    removed(p);
    __libc_free(p);
}

void* calloc(size_t n, size_t size)
{
    void* p = __libc_calloc(n, size);
    added(p);
    return p;
}

void* realloc(void* old, size_t n)
{
    if (paused())
        return __libc_realloc(old, n);
    const int64_t before = old ? (int64_t)malloc_usable_size(old) : 0;
    void* p = __libc_realloc(old, n);
    if (!p && n != 0)
        return p; // the old block stays as it was
    atomic_fetch_sub_explicit(&g_inUse, before, memory_order_relaxed);
    added(p);
    return p;
}

void* reallocarray(void* old, size_t n, size_t size)
{
    size_t bytes = 0;
    if (__builtin_mul_overflow(n, size, &bytes)) {
        errno = ENOMEM;
        return NULL;
    }
    return realloc(old, bytes);
}

void* memalign(size_t alignment, size_t n)
{
    void* p = __libc_memalign(alignment, n);
    added(p);
    return p;
}

void* aligned_alloc(size_t alignment, size_t n)
{
    return memalign(alignment, n);
}

int posix_memalign(void** out, size_t alignment, size_t n)
{
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = memalign(alignment, n);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(size_t n)
{
    return memalign((size_t)sysconf(_SC_PAGESIZE), n);
}

void* pvalloc(size_t n)
{
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    return memalign(page, (n + page - 1) / page * page);
}

int64_t benchmem_allocated_bytes(void)
{
    return atomic_load_explicit(&g_inUse, memory_order_relaxed);
}

int64_t benchmem_peak_bytes(void)
{
    return atomic_load_explicit(&g_peak, memory_order_relaxed);
}

void benchmem_reset_peak(void)
{
    atomic_store_explicit(&g_peak, atomic_load_explicit(&g_inUse, memory_order_relaxed),
                          memory_order_relaxed);
}

// The bytes the allocator holds in blocks in use, its headers among them (its own figures).
static int64_t heldByAllocator(void)
{
    const struct mallinfo2 m = mallinfo2();
    return (int64_t)m.uordblks + (int64_t)m.hblkhd;
}

void benchmem_pause(void)
{
    if (atomic_fetch_add_explicit(&g_paused, 1, memory_order_relaxed) == 0)
        g_heldAtPause = heldByAllocator();
}

void benchmem_resume(void)
{
    if (atomic_load_explicit(&g_paused, memory_order_relaxed) == 1)
        atomic_fetch_add_explicit(&g_inUse, heldByAllocator() - g_heldAtPause, memory_order_relaxed);
    atomic_fetch_sub_explicit(&g_paused, 1, memory_order_relaxed);
}

#endif
