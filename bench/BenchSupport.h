#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace benchsupport
{
/** Resident memory of this process in bytes (from /proc/self/statm). */
inline long residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (f);
    }
    return resident * sysconf (_SC_PAGESIZE);
}

/** Keeps the benchmark's files away from the real home folder. */
inline void useScratchFolders()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    char templ[] = "/tmp/marivolute-bench-XXXXXX";
    if (const char* dir = mkdtemp (templ))
    {
        setenv ("XDG_CONFIG_HOME", dir, 1);
        setenv ("HOME", dir, 1);
    }
}
/** The calling thread's own CPU time in milliseconds: on a loaded machine a
    message's wall time is mostly the CPU it waited for, so both are given. */
inline double threadCpuMs()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec * 1000.0 + (double) ts.tv_nsec * 1.0e-6;
}

/** How long the calling thread has waited, runnable, for a CPU (the
    kernel's schedstat), in milliseconds; 0 where it does not keep it. What
    a span's wall time has beyond its CPU and this wait, it spent blocked: a
    lock, a file, a round trip to the display server. */
inline double threadRunQueueMs()
{
    std::FILE* f = std::fopen ("/proc/thread-self/schedstat", "r");
    if (f == nullptr)
        return 0.0;
    unsigned long long onCpu = 0, waiting = 0;
    const int read = std::fscanf (f, "%llu %llu", &onCpu, &waiting);
    std::fclose (f);
    return read == 2 ? (double) waiting * 1.0e-6 : 0.0;
}

/** Seconds on the monotonic clock: perf record -k CLOCK_MONOTONIC gives the
    same times, to find a slow span in a profile. */
inline double monotonicSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_MONOTONIC, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec / 1.0e9;
}
} // namespace benchsupport
