#include "FolderScan.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace marivolute::folderscan
{
namespace
{
platform::FileStamp stampFromStat (const struct stat& st)
{
    platform::FileStamp stamp;
    stamp.exists = true;
    stamp.device = (juce::uint64) st.st_dev;
    stamp.inode = (juce::uint64) st.st_ino;
    stamp.size = (juce::int64) st.st_size;
    stamp.modifiedNs = (juce::int64) st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec;
    stamp.changedNs = (juce::int64) st.st_ctim.tv_sec * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}
} // namespace

platform::FileStamp folderStamp (const juce::File& folder)
{
    struct stat st {};
    if (::stat (folder.getFullPathName().toRawUTF8(), &st) != 0 || ! S_ISDIR (st.st_mode))
        return {};
    return stampFromStat (st);
}

std::vector<Entry> listFiles (const juce::File& folder, const juce::String& suffix)
{
    std::vector<Entry> entries;
    DIR* dir = ::opendir (folder.getFullPathName().toRawUTF8());
    if (dir == nullptr)
        return entries;

    const int fd = ::dirfd (dir);
    while (const auto* d = ::readdir (dir))
    {
        if (d->d_name[0] == '.')
            continue;
        const auto name = juce::String::fromUTF8 (d->d_name);
        if (! name.endsWith (suffix))
            continue;
        struct stat st {};
        if (::fstatat (fd, d->d_name, &st, 0) != 0 || S_ISDIR (st.st_mode))
            continue;
        entries.push_back ({ name, stampFromStat (st) });
    }
    ::closedir (dir);

    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}
} // namespace marivolute::folderscan
