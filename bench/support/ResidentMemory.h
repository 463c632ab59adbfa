#pragma once
// The resident memory of the process in kB, read from /proc/self/status: now (VmRSS) and its peak
// (VmHWM) since the last resetPeak(), which also gives the memory freed before back to the system
// (so that what is resident afterwards is what is in use).

#include <malloc.h>

#include <cstring>
#include <fstream>
#include <string>

namespace residentmemory {

inline long statusKb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0)
            return std::stol(line.substr(n + 1));
    return 0;
}
inline long residentKb()
{
    return statusKb("VmRSS");
}
inline long peakKb()
{
    return statusKb("VmHWM");
}
inline void resetPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace residentmemory
