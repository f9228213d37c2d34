#pragma once

#include <cstdio>
#include <cstdlib>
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
} // namespace benchsupport
