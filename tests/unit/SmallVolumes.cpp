/*
 * Takes the paths of the two volumes from the environment, and fills the writable one with a
 * single file of zeros that releaseFill deletes again.
 */
#include "SmallVolumes.h"

#include <sys/statvfs.h>

namespace testsupport
{
SmallVolumes SmallVolumes::fromEnvironment()
{
    SmallVolumes v;
    const auto full = juce::SystemStats::getEnvironmentVariable ("MARIVOLUTE_TEST_FULL_VOLUME", {});
    const auto readOnly = juce::SystemStats::getEnvironmentVariable ("MARIVOLUTE_TEST_READONLY_VOLUME", {});
    // One variable alone leaves both paths empty, so available() is false.
    if (full.isNotEmpty() && readOnly.isNotEmpty())
    {
        v.full = juce::File (full);
        v.readOnly = juce::File (readOnly);
    }
    return v;
}

void SmallVolumes::fillLeaving (juce::int64 bytesLeft) const
{
    struct statvfs info {};
    if (statvfs (full.getFullPathName().toRawUTF8(), &info) != 0)
        return;
    // f_bavail counts blocks of f_frsize bytes: 256 blocks of 4096 are 1048576 free, and leaving
    // 4096 means writing 1044480.
    const auto freeBytes = (juce::int64) info.f_bavail * (juce::int64) info.f_frsize;
    juce::FileOutputStream out (full.getChildFile ("filler.bin"));
    if (freeBytes > bytesLeft)
        out.writeRepeatedByte (0, (size_t) (freeBytes - bytesLeft));
}

void SmallVolumes::releaseFill() const
{
    full.getChildFile ("filler.bin").deleteFile();
}
} // namespace testsupport
