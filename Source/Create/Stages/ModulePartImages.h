#pragma once

#include <juce_graphics/juce_graphics.h>

/** The ten small part images of the module pictures (buckets, clock ticks,
    tape reels, read heads, the wet/dry fader thumb), embedded as resources
    and decoded once each on first use. */
namespace marivolute::create
{
/** Kinds 1..10: bucket normal/active, clock tick normal/active, tape reel
    normal/active, read head normal/active, fader thumb normal/active. */
enum ModulePartKind : int
{
    bucketNormal = 1,
    bucketActive,
    clockTickNormal,
    clockTickActive,
    tapeReelNormal,
    tapeReelActive,
    readHeadNormal,
    readHeadActive,
    faderThumbNormal,
    faderThumbActive
};

/** The embedded resource name of a kind ("bbd_bucket_normal_png"), or
    nullptr for a kind outside 1..10. */
const char* modulePartResourceName (int kind);

/** The decoded image of a kind, premultiplied ARGB; a null image for an
    unknown kind or a resource that is missing or does not decode. The first
    request of a kind decodes it; a miss is remembered and never retried.
    Message thread only (the cache has no lock). */
const juce::Image& getModulePartImage (int kind);

/** Draws the kind's image centred within r (never enlarged) at the opacity
    alpha (clamped to 0..1). False, drawing nothing, when the image is null
    or r has no positive width or height. */
bool drawModulePartImage (juce::Graphics& g, int kind, juce::Rectangle<float> r, float alpha);

/** While set, every kind reads as missing, so that the pictures draw their
    vector fallbacks (tests and the picture sheet use it). Message thread. */
void setModulePartImagesHidden (bool hidden);
} // namespace marivolute::create
