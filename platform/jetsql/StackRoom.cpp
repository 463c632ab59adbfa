#include "StackRoom.h"

#include <pthread.h>

#include <cstdint>

namespace jetsql {

namespace {

// The lowest address of the calling thread's stack (the stack grows down), found once per thread;
// nullptr when the thread's attributes do not tell it.
const char* stackEnd()
{
    thread_local const char* const end = [] {
        const char* low = nullptr;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* addr = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attr, &addr, &size) == 0)
                low = static_cast<const char*>(addr);
            pthread_attr_destroy(&attr);
        }
        return low;
    }();
    return end;
}

} // namespace

size_t StackRoom::left()
{
    const char* const end = stackEnd();
    const char* const here = static_cast<const char*>(__builtin_frame_address(0));
    if (!end || here <= end)
        return SIZE_MAX;
    return size_t(here - end);
}

} // namespace jetsql
