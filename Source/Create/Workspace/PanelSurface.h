#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdint>

/** The dark brushed-metal surface behind the core detail card: a vertical
    gradient, a faint procedural texture (grain rows, strokes, specks,
    blotches, scratches, fibres), a white sheen from the upper left and a
    shade toward the bottom. Every mark is placed by an integer hash of fixed
    seeds, so one size and scale always give the same picture; the texture
    and the scratched surface are rendered once into cached offscreen images
    (process-wide, message thread only). */
namespace marivolute::create
{
struct PanelSurfaceSpec
{
    juce::Rectangle<float> area;
    /** Size factor of every texture length; 1 at normal size. */
    float scale = 1.0f;
    /** Places the surface scratches; seeds equal in their low 10 bits share
        a cached image. */
    uint32_t seed = 0;
    /** 0..1, multiplies every layer. */
    float opacity = 1.0f;
};

/** The surface settings the core detail card paints its frame with. */
PanelSurfaceSpec coreDetailSurfaceSpec (juce::Rectangle<float> frame);

void paintPanelSurface (juce::Graphics& g, const PanelSurfaceSpec& spec);

/** The cached surface image (texture plus scratches) of that size, scale (in
    hundredths) and seed; valid until its cache entry is reused. */
const juce::Image& getPanelSurfaceImage (int width, int height, int scaleHundredths, uint32_t seed);

/** Draws the cached texture of the area's size stretched into the area. */
void getPanelTextureImage (juce::Graphics& g, juce::Rectangle<float> area, float scale);

/** Renders the seven texture passes over the area. */
void renderPanelTexture (juce::Graphics& g, juce::Rectangle<float> area, float scale);

/** The integer hash of a cell, in 0..1. */
float hash2D (uint32_t x, uint32_t y) noexcept;

/** Brightness weight of a point of the texture area: lighter along the top
    and in a band near 88 % of the width, darker over the lower part. */
float textureDensityMask (juce::Rectangle<float> area, float px, float py) noexcept;

/** One of the five tone classes the texture's marks pick from a hash. */
struct TextureToneClass
{
    float base, spread, alphaBase, alphaRange;
};
TextureToneClass textureToneClass (float hash) noexcept;

/** The grey of a texture level (0..49 mapped to 5..242) at an alpha. */
juce::Colour textureGrey (int level, float alpha) noexcept;

juce::Colour textureStrokeColour (juce::Rectangle<float> area, float scale, float px, float py, int salt,
                                  float alphaScale) noexcept;

void paintFineGrainRows (juce::Graphics& g, juce::Rectangle<float> area, float scale, float strokeWidth);
void paintTextureScratch (juce::Graphics& g, juce::Rectangle<float> area, float scale, float strokeWidth, float x1,
                          float y1, float x2, float dy, const TextureToneClass& tone, float u, float v);

/** A straight stroke with a soft halo (rounded caps). */
void strokeSoftLine (juce::Graphics& g, float x1, float y1, float x2, float y2, juce::Colour c, float width);

/** What the two caches hold and have rendered, for tests and benchmarks. */
struct PanelSurfaceCacheStats
{
    int surfaceRenders = 0, textureRenders = 0;
    int surfaceEntries = 0, textureEntries = 0;
    int64_t surfaceBytes = 0, textureBytes = 0;
};
PanelSurfaceCacheStats getPanelSurfaceCacheStats();

/** The number of fibres of texture cluster c (4 to 11; 12 only for a hash
    of exactly 1). */
int textureFibreCount (int cluster) noexcept;
} // namespace marivolute::create
