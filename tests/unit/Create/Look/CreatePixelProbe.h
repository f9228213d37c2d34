#pragma once

// Pixel probes for the Create surfaces' painting tests. A painter draws into
// a software ARGB image; a test reads pixels well inside the shapes it
// expects (at least 2 px from any anti-aliased edge, which the probe checks)
// and compares them with the colour the layers should compose to, within
// 2 per channel. Expected colours are built with over(): paint the layers in
// drawing order onto the background, as the renderer does.

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>
#include <functional>

namespace createprobe
{
/** Per-channel tolerance of every probe. */
constexpr int tolerance = 2;

/** A software image of that size, filled with the background, then painted. */
inline juce::Image paint (int width, int height, const std::function<void (juce::Graphics&)>& painter,
                          juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    if (! background.isTransparent())
        g.fillAll (background);
    painter (g);
    return image;
}

/** The colour of layer over base, with layer's alpha (source-over). */
inline juce::Colour over (juce::Colour base, juce::Colour layer) { return base.overlaidWith (layer); }

/** Layers in drawing order composed onto the base. */
inline juce::Colour compose (juce::Colour base, std::initializer_list<juce::Colour> layers)
{
    for (auto layer : layers)
        base = over (base, layer);
    return base;
}

inline bool near (juce::Colour a, juce::Colour b, int tol = tolerance)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tol
           && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tol
           && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tol
           && std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tol;
}

/** True when (x, y) lies at least margin pixels inside the shape's bounds,
    so that its pixel is clear of the shape's anti-aliased edge. */
inline bool isInterior (juce::Rectangle<float> shape, int x, int y, float margin = 2.0f)
{
    return shape.reduced (margin).contains ((float) x + 0.5f, (float) y + 0.5f);
}

/** The probe: the pixel at (x, y) of the image, which must lie in the
    interior of shape, is expected within the tolerance. */
inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected,
                                           juce::Rectangle<float> shape)
{
    if (! isInterior (shape, x, y))
        return ::testing::AssertionFailure() << "probe (" << x << ", " << y << ") is within 2 px of the edge of "
                                             << shape.toString();
    const auto actual = image.getPixelAt (x, y);
    if (near (actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true)
                                         << ", expected " << expected.toDisplayString (true);
}

/** The probe without a shape, for pixels that must keep the background
    (nothing drawn there). */
inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected)
{
    return pixelIs (image, x, y, expected, image.getBounds().toFloat().expanded (4.0f));
}

/** Pixels outside the area that differ from the background. */
inline int changedOutside (const juce::Image& image, juce::Rectangle<int> area,
                           juce::Colour background = juce::Colours::transparentBlack)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! area.contains (x, y) && ! near (image.getPixelAt (x, y), background, 0))
                ++count;
    return count;
}

/** Pixels that differ from the background anywhere. */
inline int changedPixels (const juce::Image& image, juce::Colour background = juce::Colours::transparentBlack)
{
    return changedOutside (image, {}, background);
}

/** The smallest rectangle holding every pixel that differs from the
    background by more than the tolerance (empty when none does). */
inline juce::Rectangle<int> changedBounds (const juce::Image& image,
                                           juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Rectangle<int> bounds;
    bool any = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! near (image.getPixelAt (x, y), background, tolerance))
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                bounds = any ? bounds.getUnion (pixel) : pixel;
                any = true;
            }
    return bounds;
}
} // namespace createprobe

