#pragma once

#include "Engines/EngineAssetRef.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

/** Small stateless helpers of the workspace's card painters: where a grid
    card's artwork goes, fitting an image at a fixed aspect, framed artwork
    tiles, an asset's one-line format caption and the vector glyph of a
    button without an icon. Message thread, inside paint. */
namespace marivolute::create
{
struct GridCardLayout
{
    /** At least 86 x 82: a title line fits under the art. */
    bool roomy = false;
    /** At least 96 x 94: a detail line fits too. */
    bool large = false;
    bool compact = true;
    int artHeight = 0;
    juce::Rectangle<int> artArea;
};

GridCardLayout computeGridCardLayout (juce::Rectangle<int> card, int sideInset, int topInset);

/** The artwork rectangle of a card: the art area narrowed by side, its width
    capped and centred, moved down by top and shortened by top + bottom. */
juce::Rectangle<int> getGridCardArtBounds (const GridCardLayout& layout, int sideInset, int topInset, int bottomInset);

/** The largest rectangle of width / height = aspect centred in r inset by
    4 px. A non-positive or non-finite aspect counts as 1. */
juce::Rectangle<int> fitAspectRect (juce::Rectangle<int> r, float aspect);

/** The image fitted into fitAspectRect (r, aspect), clipped to r; nothing
    for an invalid image. */
void drawImageFitted (juce::Graphics& g, juce::Rectangle<int> r, const juce::Image& image, float aspect);

/** The image with a soft shadow and rounded corners in fitAspectRect (r,
    aspect); returns that rectangle, also when the image is invalid. */
juce::Rectangle<int> paintFittedArtwork (juce::Graphics& g, juce::Rectangle<int> r, const juce::Image& image,
                                         float aspect, float radius);

/** A dark chip frame; returns r inset by 4 px. */
juce::Rectangle<int> paintArtworkFrame (juce::Graphics& g, juce::Rectangle<int> r, float radius, float outlineAlpha);

/** A framed tile showing what an engine's assets give for a role. */
void paintFramedArtwork (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& role, int artIndex,
                         const std::vector<marivolute::EngineAssetRef>& assets);

/** What an engine's assets give for a role, fitted with corner 4. */
void paintRoleArtwork (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& role, int artIndex,
                       const std::vector<marivolute::EngineAssetRef>& assets);

/** "PNG single image 1400x725", "Spritesheet 10x10 / 300x300 / pad 12 /
    margin 0", "Film H 24fr / 512x512" (compact), ... */
juce::String describeAssetFormat (const marivolute::EngineAssetRef& ref, bool compact);

/** The glyph of a caption without an icon (plus, load, duplicate, edit,
    export, import, use, back, else a dot), centred in r. */
void paintActionGlyph (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& caption, juce::Colour colour);
} // namespace marivolute::create
