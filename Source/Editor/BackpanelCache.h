#pragma once

// The factory faceplate backgrounds (light off and on) of the five engine
// colours and the white set, as pieces of the art store: resampled to the
// size the faceplate draws them, expanded while a look shows them and
// packed while they wait.

#include "../UI/SkinPacks.h"

#include <juce_graphics/juce_graphics.h>
#include <optional>
#include <utility>

/** Off (HQ light off) and on backgrounds; a null image where the pack has none. */
using BackpanelPair = std::pair<juce::Image, juce::Image>;

/** Backpanel sets: 0 green, 1 blue, 2 red, 3 purple, 4 black, 5 white. */
inline constexpr int numBackpanelSets = 6;

/** One set's pair (index clamped to 0 .. 5) at sizes' background size:
    shown already, unpacked, or decoded from the pack. Waits: workers. */
BackpanelPair loadFactoryBackpanels (int index, const marivolute::ui::SkinArtSizes& sizes);

/** The same while both are expanded; nothing otherwise. Never waits. */
std::optional<BackpanelPair> findFactoryBackpanels (int index, const marivolute::ui::SkinArtSizes& sizes);

/** Packs the pair without keeping its pixels (preloads). */
void parkFactoryBackpanels (int index, const marivolute::ui::SkinArtSizes& sizes, const std::atomic<bool>* cancel = nullptr);

/** The pair as large as the pack has it (the synchronous forms). */
BackpanelPair getFactoryBackpanelImages (int index);
