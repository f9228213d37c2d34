#pragma once

// Shared pieces of the stage picture tests: paint into a software image and
// compare two paintings pixel for pixel.

#include "Create/Look/CreatePixelProbe.h"

#include <functional>

namespace stagetest
{
using Painter = std::function<void (juce::Graphics&)>;

inline juce::Image paint (int width, int height, const Painter& painter)
{
    return createprobe::paint (width, height, painter);
}

/** Number of pixels that differ between two images of one size. */
inline int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return -1;
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++count;
    return count;
}

/** Two painters produce the very same image. */
inline ::testing::AssertionResult samePicture (int width, int height, const Painter& a, const Painter& b)
{
    const int n = differingPixels (paint (width, height, a), paint (width, height, b));
    if (n == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << n << " pixels differ";
}

/** Changed pixels inside a rectangle of the image. */
inline int changedIn (const juce::Image& image, juce::Rectangle<int> r)
{
    int count = 0;
    for (int y = std::max (0, r.getY()); y < std::min (image.getHeight(), r.getBottom()); ++y)
        for (int x = std::max (0, r.getX()); x < std::min (image.getWidth(), r.getRight()); ++x)
            if (image.getPixelAt (x, y) != juce::Colour())
                ++count;
    return count;
}
} // namespace stagetest
