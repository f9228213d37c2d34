// Process-wide cache of the factory backpanel pairs: a critical section
// around six pairs and their loaded flags; images decode outside it.

#include "BackpanelCache.h"

#include "../Assets/AssetRepository.h"
#include "../Assets/FactoryArt.h"

namespace
{
int clampSet (int index)
{
    return juce::jlimit (0, numBackpanelSets - 1, index);
}
} // namespace

BackpanelPair loadFactoryBackpanelImages (int index)
{
    auto& repository = AssetRepository::getInstance();
    const int set = clampSet (index);
    return { repository.getImage (marivolute::factoryart::backpanelArtPath (set, false), true).image,
             repository.getImage (marivolute::factoryart::backpanelArtPath (set, true), true).image };
}

BackpanelPair getFactoryBackpanelImages (int index)
{
    return marivolute::BackpanelCache::getInstance().get (index);
}

namespace marivolute
{
BackpanelCache& BackpanelCache::getInstance()
{
    static BackpanelCache cache { &loadFactoryBackpanelImages };
    return cache;
}

BackpanelCache::BackpanelCache (Loader l) : loader (std::move (l))
{
}

BackpanelPair BackpanelCache::get (int index)
{
    const auto set = (size_t) clampSet (index);

    {
        const juce::ScopedLock sl (lock);
        if (loaded[set])
            return pairs[set];
    }

    auto fresh = loader != nullptr ? loader ((int) set) : BackpanelPair();

    const juce::ScopedLock sl (lock);
    if (! loaded[set])
    {
        pairs[set] = std::move (fresh);
        loaded[set] = true;
    }
    return pairs[set];
}

bool BackpanelCache::isLoaded (int index) const
{
    const juce::ScopedLock sl (lock);
    return loaded[(size_t) clampSet (index)];
}
} // namespace marivolute
