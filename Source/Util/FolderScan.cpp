#include "FolderScan.h"
#include "../Platform/FileTraffic.h"

#include <algorithm>
#include <dirent.h>

namespace marivolute::folderscan
{
std::vector<Entry> listFiles (const juce::File& folder, const juce::String& suffix, const StillWanted& stillWanted)
{
    std::vector<Entry> entries;
    filetraffic::note (filetraffic::Kind::listing, folder);
    DIR* dir = ::opendir (folder.getFullPathName().toRawUTF8());
    if (dir == nullptr)
        return entries;

    const int fd = ::dirfd (dir);
    int looked = 0;
    while (const auto* d = ::readdir (dir))
    {
        // Each entry costs a stat: a large folder is thousands of them.
        if (stillWanted && ++looked % 64 == 0 && ! stillWanted())
            break;
        if (d->d_name[0] == '.')
            continue;
        const auto name = juce::String::fromUTF8 (d->d_name);
        if (! name.endsWith (suffix))
            continue;
        if (const auto stamp = platform::getEntryStamp (fd, d->d_name); stamp.exists)
            entries.push_back ({ name, stamp });
    }
    ::closedir (dir);

    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}
} // namespace marivolute::folderscan
