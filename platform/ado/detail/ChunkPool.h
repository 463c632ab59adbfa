#pragma once
// Memory for the chunks of the stores of rows (Chunked.h). Chunks of the sizes a large store
// fills (a power of two from 4 KiB to 1 MiB) come from slabs of 2 MiB that the kernel may back
// with huge pages (madvise MADV_HUGEPAGE): a store of hundreds of thousands of rows then costs a
// page fault per 2 MiB instead of per 4 KiB when it is first written, which on a machine where a
// fault is dear (a virtual machine) is much of what reading such a store costs beyond the
// database. The slabs are mappings of their own, outside the allocator; a slab holds chunks of
// one size and is unmapped when its last chunk comes back. Once a slab is taken, a helper thread
// maps the next two ahead and has the kernel back their pages, off the thread that fills the
// store. Every other size, and every size in builds with AddressSanitizer (which checks each
// allocation on its own), goes to the plain allocator. Safe to call from any thread.

#include <cstddef>

namespace ado::detail::chunkpool {

// bytes of memory, aligned for any whole number or double; never null (std::bad_alloc).
void* take(std::size_t bytes);
// Gives back memory that take() gave (null is ignored).
void give(void* p) noexcept;

// Whether chunks come from slabs (not in builds with AddressSanitizer).
bool enabled();

// What the pool holds now, for tests: slabs, chunks handed out from them, and slabs prepared ahead
// that no chunk has been taken from yet.
struct Held {
    std::size_t slabs = 0;
    std::size_t chunks = 0;
    std::size_t spares = 0;
};
Held held();

} // namespace ado::detail::chunkpool
