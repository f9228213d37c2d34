#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The embedded pictures of the six asset groups, and the visible content
    box of an image with a transparent surround. Message thread. */
namespace marivolute::create
{
/** The visible content of an image (pixels with alpha above 12) grown by a
    small margin; the whole image when nothing is visible, empty for an
    empty image. */
juce::Rectangle<int> getOpaqueContentBounds (const juce::Image& image);

/** The decoded embedded picture of that resource name, decoded once and kept
    (a miss too); a null image for a null or unknown name. */
const juce::Image& getAssetIconImage (const char* resourceName);

/** Decodes the six groups' pictures on a worker, once per process, so the
    Assets page paints without decoding them. */
void decodeAssetIconsOnWorker();

/** Draws the picture of an asset group (by its title, any letter case) with
    its visible content fitted into the area; false when nothing was drawn
    (unknown title, missing or empty picture, empty area). */
bool drawAssetCategoryIcon (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& groupTitle);
} // namespace marivolute::create
