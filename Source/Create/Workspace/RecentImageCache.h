#pragma once

#include <juce_graphics/juce_graphics.h>
#include <array>
#include <cstdint>

namespace marivolute::create
{
/** A fixed number of offscreen images by key, the least recently used
    replaced when all are taken. Every request first advances the use
    counter; a hit stamps its entry, a miss takes the first empty entry, else
    the first entry with the smallest stamp, and renders into it. An entry
    is empty while its image is null. Message thread. */
template <typename Key, int capacity>
class RecentImageCache
{
public:
    /** The image of that key; render (Image&) fills a miss's entry, whose
        image it must make. The reference stays valid until the entry is
        reused. */
    template <typename Render>
    const juce::Image& get (const Key& key, Render&& render)
    {
        ++useCounter;
        for (auto& e : entries)
            if (e.image.isValid() && e.key == key)
            {
                e.lastUse = useCounter;
                return e.image;
            }

        Entry* target = nullptr;
        for (auto& e : entries)
            if (! e.image.isValid())
            {
                target = &e;
                break;
            }
        if (target == nullptr)
        {
            target = &entries[0];
            for (auto& e : entries)
                if (e.lastUse < target->lastUse)
                    target = &e;
        }

        target->key = key;
        target->lastUse = useCounter;
        target->image = {};
        render (target->image);
        ++renderCount;
        return target->image;
    }

    /** The slot holding that key, -1 when none does. */
    int find (const Key& key) const
    {
        for (int i = 0; i < capacity; ++i)
            if (entries[(size_t) i].image.isValid() && entries[(size_t) i].key == key)
                return i;
        return -1;
    }

    /** Images rendered since construction (every miss). */
    int renders() const noexcept { return renderCount; }

    /** Pixel bytes held by the images. */
    int64_t bytes() const
    {
        int64_t total = 0;
        for (const auto& e : entries)
            if (e.image.isValid())
                total += (int64_t) e.image.getWidth() * e.image.getHeight() * 4;
        return total;
    }

    int size() const
    {
        int n = 0;
        for (const auto& e : entries)
            n += e.image.isValid() ? 1 : 0;
        return n;
    }

private:
    struct Entry
    {
        Key key {};
        uint32_t lastUse = 0;
        juce::Image image;
    };
    std::array<Entry, (size_t) capacity> entries {};
    uint32_t useCounter = 0;
    int renderCount = 0;
};
} // namespace marivolute::create
