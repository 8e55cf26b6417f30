#pragma once
// The memory figures the benchmarks print, from /proc/self (Linux).
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace benchmem {

// A kB line of /proc/self/status ("VmRSS:", "VmHWM:"); -1 when missing.
inline long statusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix(key);
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::atol(line.c_str() + prefix.size());
    return -1;
}

// Resident now.
inline long residentKb()
{
    return statusKb("VmRSS:");
}

// The resident peak since the last resetPeak() (or the start).
inline long peakKb()
{
    return statusKb("VmHWM:");
}

// The peak of the whole process, which no reset lowers.
inline long lifetimePeakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Starts a new resident peak (writing 5 to clear_refs resets it).
inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace benchmem
