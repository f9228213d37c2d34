#pragma once

#include <juce_graphics/juce_graphics.h>

namespace marivolute
{
/** What libjpeg may allocate for one decode besides the picture itself: a
    progressive picture keeps every coefficient of the whole frame, two bytes
    a sample, so a few hundred bytes can ask for hundreds of megabytes. */
constexpr long maxJpegDecoderMemory = 96L * 1024 * 1024;

/** More scans than any encoder writes; each scan walks the whole frame, so a
    small file of many empty scans would otherwise take seconds. */
constexpr int maxJpegScans = 200;

/** Decodes JPEG bytes with libjpeg-turbo into an opaque ARGB software image.
    The frame size is read from the header and refused (null image) beyond
    maxSide or maxPixels before any pixel is allocated; so are damaged data,
    data that ends before the picture does, CMYK pictures, decodes that would
    need more than maxDecoderMemory and files of more than maxJpegScans
    scans. Errors return here: the library never ends the process. */
juce::Image decodeJpegImage (const void* data, size_t size, int maxSide, juce::int64 maxPixels,
                             long maxDecoderMemory = maxJpegDecoderMemory);
} // namespace marivolute
