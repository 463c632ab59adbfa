#pragma once
// The bytes a program holds on the heap, counted by the allocator itself: linking this library puts
// counting wrappers in front of malloc, free and their kin (for every library of the process,
// SQLite's and Qt's allocations among them), which keep the bytes in use and their highest mark.
// The bytes counted are the usable sizes of the blocks (what malloc_usable_size reports), so a
// figure includes the rounding of each block but not the allocator's own headers. The slabs the
// data layer maps for the chunks of large stores are counted too (fq_memory_mapped).

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Bytes in use now.
int64_t benchmem_allocated_bytes(void);
// The most bytes in use at any moment since the last benchmem_reset_peak() (or the start).
int64_t benchmem_peak_bytes(void);
// Starts a new highest mark at the bytes in use now.
void benchmem_reset_peak(void);
// Adds bytes mapped outside the allocator (or takes them away when negative).
void fq_memory_mapped(int64_t bytes);
// Stops and restarts the counting (pauses nest). Counting costs every allocation and every release
// some instructions, so a side that allocates more is slowed more: the timed rounds of a ratio run
// uncounted, so that the ratio is that of the two without the counter. On the restart, the bytes in
// use take what the allocator reports it holds more or less than at the stop (to within its
// headers of the blocks made meanwhile and still held); the highest mark does not cover the pause.
void benchmem_pause(void);
void benchmem_resume(void);

#ifdef __cplusplus
}

// A pause of the counting for a scope (benchmem_pause).
struct BenchmemPause {
    BenchmemPause() { benchmem_pause(); }
    ~BenchmemPause() { benchmem_resume(); }
    BenchmemPause(const BenchmemPause&) = delete;
    BenchmemPause& operator=(const BenchmemPause&) = delete;
};
#endif
