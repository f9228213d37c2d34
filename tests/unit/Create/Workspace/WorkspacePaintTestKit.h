#pragma once

#include "Create/Look/CreatePixelProbe.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/** Counts what a painter drew into a transparent software image (made by
    the Create pixel probe's paint). */
namespace workspacepaint
{
using createprobe::paint;

/** Pixels with any alpha inside area (inside true) or outside it. */
inline int countDrawn (const juce::Image& image, juce::Rectangle<int> area, bool inside = true)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (area.contains (x, y) == inside && image.getPixelAt (x, y).getAlpha() > 0)
                ++n;
    return n;
}

inline bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** The mean colour of an area, alpha-weighted. */
inline juce::Colour meanColour (const juce::Image& image, juce::Rectangle<int> area)
{
    double r = 0, g = 0, b = 0, a = 0;
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x, ++n)
        {
            const auto c = image.getPixelAt (x, y);
            r += c.getRed();
            g += c.getGreen();
            b += c.getBlue();
            a += c.getAlpha();
        }
    if (n == 0)
        return {};
    return juce::Colour ((juce::uint8) (r / n), (juce::uint8) (g / n), (juce::uint8) (b / n), (juce::uint8) (a / n));
}
} // namespace workspacepaint
