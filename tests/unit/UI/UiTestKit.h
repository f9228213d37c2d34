#pragma once

// Small fixtures for the look-and-feel and widget tests: sprite sheets whose
// frames are flat, uniquely coloured squares (so one pixel names the frame
// drawn), headless rendering, and mouse events without a display.

#include "UI/SpriteSheets.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace uitest
{
/** Frame k's colour: red = k, green = 255 - k, opaque. */
inline juce::Colour frameColour (int frame)
{
    return juce::Colour ((juce::uint8) frame, (juce::uint8) (255 - frame), (juce::uint8) 40, (juce::uint8) 255);
}

/** The frame whose colour a pixel shows, or -1 for a pixel that is not a
    frame colour (clear, or another drawing). */
inline int frameOf (juce::Colour pixel)
{
    if (pixel.getAlpha() < 250 || std::abs ((int) pixel.getGreen() + (int) pixel.getRed() - 255) > 2
        || std::abs ((int) pixel.getBlue() - 40) > 2)
        return -1;
    return pixel.getRed();
}

/** A sheet of the given size with every frame of the layout that fits
    painted in its own flat colour (colourOf), the gaps clear. */
inline juce::Image makeFrameSheet (const marivolute::ui::SpriteLayout& layout, int width, int height,
                                   std::function<juce::Colour (int)> colourOf = frameColour,
                                   juce::Image::PixelFormat format = juce::Image::ARGB)
{
    juce::Image sheet (format, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);

    for (int k = 0; k < layout.frames; ++k)
    {
        const auto source = marivolute::ui::spriteFrameSource (layout, k);
        if (! sheet.getBounds().contains (source))
            continue;
        g.setColour (colourOf (k));
        g.fillRect (source);
    }
    return sheet;
}

/** Paints a component (sized already) into a fresh clear image of its size. */
inline juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()),
                       true, juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

inline juce::Colour centrePixel (const juce::Image& image)
{
    return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
}

inline bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

inline bool closeTo (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
           && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
           && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance
           && std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance;
}

/** A mouse event on a component at a local position (no display needed). */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                    juce::ModifierKeys mods = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, clicks,
                             false);
}
} // namespace uitest

namespace juce
{
// Readable colours in assertion messages.
inline void PrintTo (const Colour& c, std::ostream* out)
{
    *out << c.toDisplayString (true);
}
} // namespace juce
