#pragma once

// The factory faceplate backgrounds (light off and on) of the five engine
// colours and the white set, decoded at most once per process and shared by
// every editor and the theme preload thread. Only the pair asked for is
// decoded; decoding runs outside the lock, and when two threads decode the
// same pair the one stored first is kept.

#include <juce_graphics/juce_graphics.h>
#include <array>
#include <functional>
#include <utility>

/** Off (HQ light off) and on backgrounds; a null image where the pack has none. */
using BackpanelPair = std::pair<juce::Image, juce::Image>;

/** Backpanel sets: 0 green, 1 blue, 2 red, 3 purple, 4 black, 5 white. */
inline constexpr int numBackpanelSets = 6;

/** Reads one set's pair from the asset pack as software images, without any cache. */
BackpanelPair loadFactoryBackpanelImages (int index);

/** The process-wide cache's pair of a set (index clamped to 0 .. 5). Any thread. */
BackpanelPair getFactoryBackpanelImages (int index);

namespace marivolute
{
class BackpanelCache
{
public:
    using Loader = std::function<BackpanelPair (int index)>;

    /** The cache behind getFactoryBackpanelImages. */
    static BackpanelCache& getInstance();

    /** A cache of its own (tests): the loader is called with clamped indices. */
    explicit BackpanelCache (Loader loader);

    /** The pair of a set, loaded on first request; index clamped to 0 .. 5. */
    BackpanelPair get (int index);

    bool isLoaded (int index) const;

private:
    Loader loader;
    juce::CriticalSection lock;
    std::array<BackpanelPair, numBackpanelSets> pairs;
    std::array<bool, numBackpanelSets> loaded {};

    JUCE_DECLARE_NON_COPYABLE (BackpanelCache)
};
} // namespace marivolute
