#pragma once
// Memory for the chunks of the stores of rows (Chunked.h). Chunks of the sizes a large store
// fills (a power of two from 4 KiB to 1 MiB) come from slabs of 2 MiB that the kernel may back
// with huge pages (madvise MADV_HUGEPAGE): a store of hundreds of thousands of rows then costs a
// page fault per 2 MiB instead of per 4 KiB when it is first written, which on a machine where a
// fault is dear (a virtual machine) is much of what reading such a store costs beyond the
// database. The slabs are mappings of their own, outside the allocator; a slab holds chunks of
// one size and is unmapped when its last chunk comes back. Once a slab is taken, a helper thread
// maps the next two ahead and has the kernel back their pages, off the thread that fills the
// store. Every other size goes to the plain allocator. Safe to call from any thread, and in a
// child forked while other threads used the pool (which goes on there without the helper). Under
// AddressSanitizer the chunks not handed out are poisoned: a use of a chunk given back is reported;
// and a poisoned gap follows each chunk of a slab, so that a write past its end is reported too.

#include <cstddef>

namespace ado::detail::chunkpool {

// bytes of memory, aligned for any whole number or double; never null (std::bad_alloc).
void* take(std::size_t bytes);
// Gives back memory that take() gave (null is ignored).
void give(void* p) noexcept;

// What the pool holds now, for tests: slabs, chunks handed out from them, slabs prepared ahead
// that no chunk has been taken from yet, and whether the helper thread runs.
struct Held {
    std::size_t slabs = 0;
    std::size_t chunks = 0;
    std::size_t spares = 0;
    bool helper = false;
};
Held held();
// How many chunks of a size one slab holds (fewer under AddressSanitizer, with the gaps); 0 for a
// size that goes to the plain allocator.
std::size_t chunksPerSlab(std::size_t bytes);

namespace testhooks {
// Makes the next start of the helper thread fail as when no memory is left for it (std::bad_alloc).
void failNextHelperStart();
} // namespace testhooks

} // namespace ado::detail::chunkpool
