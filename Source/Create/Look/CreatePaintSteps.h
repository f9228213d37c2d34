#pragma once

#include <juce_graphics/juce_graphics.h>

// The small drawing steps the Create painters and the panel look-and-feel
// are written in. Internal to this room.

namespace CreateStyle::steps
{
/** The pixel-aligned inner rectangle of an integer rectangle (x + 0.5,
    y + 0.5, w - 1, h - 1, sizes at least 0), in floating point so that
    extreme sizes cannot overflow. */
inline juce::Rectangle<float> innerOf (juce::Rectangle<int> r) noexcept
{
    return { (float) r.getX() + 0.5f, (float) r.getY() + 0.5f, juce::jmax ((float) r.getWidth() - 1.0f, 0.0f),
             juce::jmax ((float) r.getHeight() - 1.0f, 0.0f) };
}

/** Shrunk by n on every side, sizes at least 0. */
inline juce::Rectangle<float> reducedBy (juce::Rectangle<float> r, float n) noexcept
{
    return { r.getX() + n, r.getY() + n, juce::jmax (r.getWidth() - 2.0f * n, 0.0f),
             juce::jmax (r.getHeight() - 2.0f * n, 0.0f) };
}

inline void fillRounded (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour colour)
{
    if (r.isEmpty())
        return;
    g.setColour (colour);
    g.fillRoundedRectangle (r, corner);
}

inline void outlineRounded (juce::Graphics& g, juce::Rectangle<float> r, float corner, float thickness,
                            juce::Colour colour)
{
    g.setColour (colour);
    g.drawRoundedRectangle (r, corner, thickness);
}

inline void fillVertical (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour top,
                          juce::Colour bottom)
{
    if (r.isEmpty())
        return;
    g.setGradientFill (juce::ColourGradient::vertical (top, r.getY(), bottom, r.getBottom()));
    g.fillRoundedRectangle (r, corner);
}

/** A plain rectangle outline drawn inside r, as four filled strips: each
    strip is clipped before it is rasterised, so a rectangle far larger than
    the image costs nothing (Graphics::drawRect hands the renderer one list
    of the unclipped strips, which it cannot rasterise at such sizes). */
inline void outlineRectangle (juce::Graphics& g, juce::Rectangle<float> r, float thickness, juce::Colour colour)
{
    if (r.isEmpty())
        return;
    const float t = juce::jmin (thickness, r.getWidth() * 0.5f, r.getHeight() * 0.5f);
    g.setColour (colour);
    g.fillRect (r.withHeight (t));
    g.fillRect (r.withTop (r.getBottom() - t));
    g.fillRect (r.withTrimmedTop (t).withTrimmedBottom (t).withWidth (t));
    g.fillRect (r.withTrimmedTop (t).withTrimmedBottom (t).withLeft (r.getRight() - t));
}

inline void line (juce::Graphics& g, float x1, float y1, float x2, float y2, float thickness, juce::Colour colour)
{
    g.setColour (colour);
    g.drawLine (x1, y1, x2, y2, thickness);
}
} // namespace CreateStyle::steps
