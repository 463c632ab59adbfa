#include "ado/detail/ChunkPool.h"

#include <pthread.h>
#include <sys/mman.h>

// (the poisoning macros do nothing in builds without AddressSanitizer)
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

// Memory mapped outside the allocator is told to an observer of the process's memory where one is
// linked in (the benchmarks' allocation counter, which counts it with the heap).
extern "C" void fq_memory_mapped(std::int64_t bytes) __attribute__((weak));

namespace ado::detail::chunkpool {

namespace {

void (*const mappedHook)(std::int64_t) = fq_memory_mapped;

constexpr std::size_t kSlab = std::size_t(1) << 21; // 2 MiB, the size of a huge page
constexpr int kSmallestShift = 12;                  // 4 KiB
constexpr int kLargestShift = 20;                   // 1 MiB
constexpr int kClasses = kLargestShift - kSmallestShift + 1;

// Under AddressSanitizer a poisoned gap follows each chunk of a slab, so that a write past the end
// of a chunk is reported instead of landing unseen in the next one, which may be in use. Its size is
// the largest red zone the sanitizer leaves after a block of its own heap; a slab then holds fewer
// chunks (one of the largest size). The chunks stay aligned for any whole number or double.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kGap = 2048;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::size_t kGap = 2048;
#else
constexpr std::size_t kGap = 0;
#endif
#else
constexpr std::size_t kGap = 0;
#endif

// The size class of a chunk size; -1 for a size the slabs do not hold.
int classOf(std::size_t bytes)
{
    if (bytes < (std::size_t(1) << kSmallestShift) || bytes > (std::size_t(1) << kLargestShift) ||
        (bytes & (bytes - 1)) != 0)
        return -1;
    int shift = kSmallestShift;
    while ((std::size_t(1) << shift) < bytes)
        ++shift;
    return shift - kSmallestShift;
}

// A slab of its own mapping, aligned to its size, that the kernel may back with a huge page. Not
// from the allocator: a slab given back to it would leave its part of the heap marked for huge
// pages, so that any small allocation there later would take a huge page of memory.
void* mapSlab()
{
    const std::size_t span = 2 * kSlab;
    void* p = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t base = (start + kSlab - 1) & ~std::uintptr_t(kSlab - 1);
    if (base > start)
        munmap(p, base - start);
    if (base + kSlab < start + span)
        munmap(reinterpret_cast<void*>(base + kSlab), start + span - (base + kSlab));
    // The kernel may refuse (huge pages switched off): the slab is then plain memory.
    madvise(reinterpret_cast<void*>(base), kSlab, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(base);
}

// Has the kernel back every page of a slab now (the pages read as zeros, as on a first touch).
void populate(void* base)
{
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14
#endif
    if (madvise(base, kSlab, MADV_POPULATE_WRITE) == 0)
        return;
    // an older kernel: a write to each page faults it in
    auto* bytes = static_cast<volatile char*>(base);
    for (std::size_t at = 0; at < kSlab; at += 4096)
        bytes[at] = 0;
}

void unmapSlab(void* base)
{
    ASAN_UNPOISON_MEMORY_REGION(base, kSlab); // the range may be mapped again for anything
    munmap(base, kSlab);
    if (mappedHook)
        mappedHook(-std::int64_t(kSlab));
}

struct Slab {
    char* base = nullptr;
    int cls = 0;
    std::size_t chunk = 0;
    std::size_t carved = 0; // chunks handed out at least once, from the start of the slab
    std::size_t used = 0;   // chunks handed out now
    void* free = nullptr;   // chunks given back, each holding the next one's address
    bool open = false;      // in its class's list of slabs with room

    std::size_t count() const { return kSlab / (chunk + kGap); }
    char* at(std::size_t index) const { return base + index * (chunk + kGap); }
    bool full() const { return free == nullptr && carved == count(); }
};

class Pool;
Pool& pool();

class Pool {
public:
    Pool()
    {
        m_spares.reserve(kSpares); // the helper thread never allocates
        // A process forked while another thread holds the lock would find it held for ever in the
        // child: the fork waits until the lock is free and holds it across, both sides let it go.
        pthread_atfork([] { pool().m_mutex.lock(); }, [] { pool().m_mutex.unlock(); },
                       [] { pool().afterForkInChild(); });
    }

    void* take(int cls)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Slab*>& open = m_open[std::size_t(cls)];
        if (open.empty() && !grow(cls))
            return nullptr;
        Slab* s = open.back();
        void* p = nullptr;
        if (s->free) {
            p = s->free;
            ASAN_UNPOISON_MEMORY_REGION(p, s->chunk);
            s->free = *static_cast<void**>(p);
        } else {
            p = s->at(s->carved);
            ASAN_UNPOISON_MEMORY_REGION(p, s->chunk);
            ++s->carved;
        }
        ++s->used;
        ++m_chunks;
        if (s->full()) {
            open.pop_back();
            s->open = false;
        }
        return p;
    }

    // False when p lies in no slab.
    bool give(void* p)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_slabs.find(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(kSlab - 1));
        if (it == m_slabs.end())
            return false;
        Slab* s = it->second;
        *static_cast<void**>(p) = s->free;
        s->free = p;
        // a chunk given back is no one's: AddressSanitizer reports any use of it
        ASAN_POISON_MEMORY_REGION(p, s->chunk);
        --s->used;
        --m_chunks;
        std::vector<Slab*>& open = m_open[std::size_t(s->cls)];
        if (!s->open) {
            open.push_back(s);
            s->open = true;
        }
        if (s->used == 0) {
            // the slab's last chunk: its memory goes back to the kernel
            open.erase(std::find(open.begin(), open.end(), s));
            m_slabs.erase(it);
            unmapSlab(s->base);
            delete s;
        }
        return true;
    }

    Held held()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return Held{m_slabs.size(), m_chunks, m_spares.size(), m_helper == Helper::Running};
    }

    void failNextHelperStart()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_failNextStart = true;
    }

private:
    // A new slab for the class, at the end of its open list; false when no memory is left for one.
    // (m_mutex is held)
    bool grow(int cls)
    {
        std::vector<Slab*>& open = m_open[std::size_t(cls)];
        open.reserve(open.size() + 1);
        auto s = std::make_unique<Slab>();
        void* base = nullptr;
        if (!m_spares.empty()) {
            base = m_spares.back();
            m_spares.pop_back();
        } else {
            base = mapSlab();
        }
        askForSpares();
        if (!base)
            return false;
        if (mappedHook)
            mappedHook(std::int64_t(kSlab));
        ASAN_POISON_MEMORY_REGION(base, kSlab); // chunks not handed out, and the gaps after chunks
        s->base = static_cast<char*>(base);
        s->cls = cls;
        s->chunk = std::size_t(1) << (cls + kSmallestShift);
        s->open = true;
        try {
            m_slabs.emplace(reinterpret_cast<std::uintptr_t>(base), s.get());
        } catch (...) {
            unmapSlab(base);
            throw;
        }
        open.push_back(s.release()); // (room was made before the mapping)
        return true;
    }

    // A store that takes one slab is likely to take more: a helper thread maps the next few and has
    // the kernel back their pages, so that the store's first writes to them fault nothing. Clearing
    // fresh pages is much of what filling a large store costs (in a virtual machine most of it), and
    // on another core it overlaps the work of the store. At most kSpares slabs wait at any time.
    // Never throws: without the helper, slabs are mapped when they are needed. (m_mutex is held)
    void askForSpares()
    {
        if (m_helper == Helper::Gone)
            return;
        m_sparesWanted = true;
        if (m_helper == Helper::None) {
            try {
                if (std::exchange(m_failNextStart, false))
                    throw std::bad_alloc();
                std::thread([this] { prepareSpares(); }).detach();
                m_helper = Helper::Running;
            } catch (const std::exception&) {
                return; // no thread or no memory for it now: the next slab taken tries again
            }
        }
        m_wake.notify_one();
    }

    // Only the forking thread goes on in a child: the helper is not there, and the child does
    // without one (a forked process should start no threads). A slab the helper was preparing at
    // the fork stays mapped in the child unused; the spares ready at the fork are the child's.
    void afterForkInChild()
    {
        m_helper = Helper::Gone;
        m_mutex.unlock();
    }

    [[noreturn]] void prepareSpares()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_sparesWanted && m_spares.size() < kSpares; });
            lock.unlock();
            void* base = mapSlab();
            if (base)
                populate(base);
            lock.lock();
            if (!base) {
                m_sparesWanted = false; // no memory now: the next slab taken asks again
                continue;
            }
            m_spares.push_back(base);
            if (m_spares.size() >= kSpares)
                m_sparesWanted = false;
        }
    }

    static constexpr std::size_t kSpares = 2;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<void*> m_spares; // slabs mapped and backed, not yet in use
    bool m_sparesWanted = false;
    enum class Helper { None, Running, Gone } m_helper = Helper::None; // Gone: in a forked child
    bool m_failNextStart = false;
    std::unordered_map<std::uintptr_t, Slab*> m_slabs; // by base address
    std::array<std::vector<Slab*>, kClasses> m_open;   // slabs with room, by class
    std::size_t m_chunks = 0;
};

// Never destroyed: stores may give their chunks back while the program's statics are destroyed.
Pool& pool()
{
    static Pool* const p = new Pool;
    return *p;
}

// Made when the library is loaded, while the process has one thread: a fork in the midst of its
// making would leave the child waiting for it for ever.
[[maybe_unused]] Pool& g_madeAtLoad = pool();

} // namespace

void* take(std::size_t bytes)
{
    const int cls = classOf(bytes);
    if (cls >= 0) {
        if (void* p = pool().take(cls))
            return p;
    }
    return ::operator new(bytes);
}

void give(void* p) noexcept
{
    if (!p)
        return;
    if (pool().give(p))
        return;
    ::operator delete(p);
}

Held held()
{
    return pool().held();
}

std::size_t chunksPerSlab(std::size_t bytes)
{
    return classOf(bytes) < 0 ? 0 : kSlab / (bytes + kGap);
}

namespace testhooks {

void failNextHelperStart()
{
    pool().failNextHelperStart();
}

} // namespace testhooks

} // namespace ado::detail::chunkpool
