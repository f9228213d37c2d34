#include "EmbeddedArtCache.h"

#include "AssetCategoryIcon.h"

#include "Util/ThemePreloadOwner.h"

#include <system_error>

namespace marivolute::create
{
const EmbeddedArtCache::Entry& EmbeddedArtCache::get (const char* resourceName)
{
    static const Entry none;
    if (resourceName == nullptr)
        return none;

    const std::string name (resourceName);
    {
        const std::lock_guard<std::mutex> hold (lock);
        if (const auto it = entries.find (name); it != entries.end())
            return it->second;
    }

    Entry entry;
    entry.image = decode (resourceName);
    entry.content = getOpaqueContentBounds (entry.image);

    // std::map keeps its entries in place: the reference outlives the lock.
    const std::lock_guard<std::mutex> hold (lock);
    return entries.emplace (name, std::move (entry)).first->second;
}

void EmbeddedArtCache::decodeOnWorker (std::vector<const char*> resourceNames)
{
    if (workerStarted.exchange (true))
        return;

    auto stop = std::make_shared<std::atomic<bool>> (false);
    try
    {
        // It waits for no other job: it takes a turn, and so keeps off the
        // processors while the message thread opens a surface.
        ThemePreloadOwner::getInstance().startInTurn (stop, [this, stop, names = std::move (resourceNames)]
        {
            for (const char* name : names)
            {
                if (stop->load())
                    return;
                get (name);
            }
        });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: each picture decodes on first use.
    }
}
} // namespace marivolute::create
