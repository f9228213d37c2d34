#pragma once

#include "Create/Model/UserCoreLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdint>

/** The embedded pictures of the core families and the factory cores: one
    process-wide cache that decodes each picture once and clears its white
    backdrop, the fitted drawing of a picture's visible content, the small
    glyph of a stage visualizer kind and the card of a user core recipe.
    Message thread, inside paint. */
namespace marivolute::create
{
/** The cached picture of an embedded resource, its white backdrop cleared;
    a null image for a null or unknown name or undecodable data (a miss is
    cached too). References stay valid for the life of the process. */
const juce::Image& getEmbeddedArtImage (const char* resourceName);

/** Decodes every family's and factory core's picture on a worker, once per
    process, so the Cores page paints without decoding them. */
void decodeEmbeddedArtOnWorker();

/** Makes the white (R, G, B all at least 246) region connected to the
    border transparent, in an ARGB copy that replaces the image. White
    enclosed by darker pixels stays. */
void removeEdgeConnectedWhite (juce::Image& image);

/** The resource names of a family (any letter case; none for "Your Cores",
    which has its own), of a core id (none above 16) and of "Your Cores". */
const char* familyArtResourceName (const juce::String& familyName);
const char* coreArtResourceName (int coreId);
inline constexpr const char* yourCoresArtResourceName = "family_your_cores_png";

/** Draws the picture's visible content fitted and centred in the area;
    false, drawing nothing, without a picture. */
bool drawArtImageFitted (juce::Graphics& g, juce::Rectangle<float> area, const char* resourceName);
bool drawFamilyArtImage (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& familyName);
bool drawCoreArtImage (juce::Graphics& g, juce::Rectangle<float> area, uint8_t coreId);
bool drawYourCoresArtImage (juce::Graphics& g, juce::Rectangle<float> area);

/** The glyph of a stage visualizer kind (0 none, 1 motion curve, 2 delay
    voice, 3 transfer curve, 4 spectrum, 5 blend meter); the phase step
    moves the motion curve. */
void paintVisualizerGlyph (juce::Graphics& g, juce::Rectangle<float> area, int kind, juce::Colour colour, int phaseStep);

/** One card of the "Your Cores" grid; sheenProgress is the card's hover
    effect level, negative when none runs. */
void paintUserCoreCard (juce::Graphics& g, juce::Rectangle<int> bounds, const UserCoreEntry& core, bool selected,
                        bool hovered, float sheenProgress);
} // namespace marivolute::create
