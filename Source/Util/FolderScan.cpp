/*
 * Lists or counts the files of a folder by name suffix, reading the directory with POSIX calls.
 * listFiles stamps each matching name and sorts the result, while countFiles stops at the names
 * and the type readdir reports. A folder that cannot be opened gives the same result as an empty
 * one.
 */
#include "FolderScan.h"
#include "../Platform/FileTraffic.h"

#include <algorithm>
#include <dirent.h>
#include <string>
#include <string_view>

namespace marivolute::folderscan
{
std::vector<Entry> listFiles (const juce::File& folder, const juce::String& suffix, const StillWanted& stillWanted)
{
    std::vector<Entry> entries;
    filetraffic::note (filetraffic::Kind::listing, folder);
    DIR* dir = ::opendir (folder.getFullPathName().toRawUTF8());
    if (dir == nullptr)
        return entries;

    // Owned by dir: valid until closedir, and not to be closed on its own.
    const int fd = ::dirfd (dir);
    // Counted before the filters, so stillWanted is asked at entries 64, 128 and so on even when
    // no name matches.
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

    // readdir promises no order.
    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

size_t countFiles (const juce::File& folder, const juce::String& suffix)
{
    filetraffic::note (filetraffic::Kind::listing, folder);
    DIR* dir = ::opendir (folder.getFullPathName().toRawUTF8());
    if (dir == nullptr)
        return 0;

    const auto suffixText = suffix.toStdString();
    size_t count = 0;
    while (const auto* d = ::readdir (dir))
    {
        if (d->d_name[0] == '.' || d->d_type == DT_DIR)
            continue;
        const std::string_view name (d->d_name);
        // The size test comes first because the subtraction is unsigned: a shorter name would wrap
        // round.
        if (name.size() >= suffixText.size() && name.compare (name.size() - suffixText.size(), suffixText.size(), suffixText) == 0)
            ++count;
    }
    ::closedir (dir);
    return count;
}
} // namespace marivolute::folderscan
