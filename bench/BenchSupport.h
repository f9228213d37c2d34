#pragma once

#include <cstdio>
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
} // namespace benchsupport
