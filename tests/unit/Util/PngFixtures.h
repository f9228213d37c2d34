#pragma once

#include <juce_graphics/juce_graphics.h>

// Pictures for the PNG decoders' tests.
namespace pngfixtures
{
/** A picture whose every pixel differs from its neighbours, with alpha
    varying too, so a wrong row, column or channel order shows. */
inline juce::Image patterned (int w, int h, bool withAlpha)
{
    juce::Image image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 7 + y), (juce::uint8) (y * 5 + 3 * x), (juce::uint8) (x ^ y),
                                                  withAlpha ? (juce::uint8) (255 - ((x + 2 * y) % 200)) : (juce::uint8) 255));
    return image;
}

inline juce::MemoryBlock jucePng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

} // namespace pngfixtures
