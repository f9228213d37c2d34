#pragma once

#include "DSP/ChorusCoreRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A factory core shown as a picture in a chip-package frame, with its
    fallbacks, and the card of the factory core grid. Message thread. */
namespace marivolute::create
{
/** Draws the chip package around r and returns the art rectangle inside. */
juce::Rectangle<float> paintCoreChipFrame (juce::Graphics& g, juce::Rectangle<float> r);

/** The frame and the core's picture; a dark outlined chip when the core has
    no picture. */
void paintCoreArt (juce::Graphics& g, juce::Rectangle<float> r, const ChorusCoreInfo& core);

/** The family's picture, else the first core's art. */
void paintFamilyArt (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& familyName);

/** One card of the Cores page's family overview: family 0..4 or 5 for
    "Your Cores" (which shows recipeCount). */
void paintCoreFamilyCard (juce::Graphics& g, juce::Rectangle<int> r, int family, int recipeCount, bool underPointer,
                          float sheenProgress);

/** The card "Your Cores" shows without any recipe, at the top left of the
    card area. */
void paintEmptyYourCores (juce::Graphics& g, juce::Rectangle<int> cardArea);

/** One card of a family's factory core grid; sheenProgress negative when
    no hover effect runs. */
void paintFactoryCoreCard (juce::Graphics& g, juce::Rectangle<int> r, const ChorusCoreInfo& core, bool selected,
                           bool hovered, float sheenProgress);
} // namespace marivolute::create
