#pragma once

#include "PictureWork.h"
#include <juce_graphics/juce_graphics.h>

namespace marivolute
{
/** Width and height from a PNG's signature and IHDR chunk; false when the
    bytes do not start like a PNG. Nothing is decoded. */
bool readPngDimensions (const void* data, size_t size, int& width, int& height);

/** Decodes PNG bytes into a premultiplied ARGB software image. Damaged or
    truncated data gives a null image instead of the crash JUCE 7's own PNG
    reader runs into with the system libpng; so does an image with a side
    above maxSide, refused from its header before any pixel is decoded.
    stillWanted, when given, is asked before each read of compressed data
    (a few kilobytes) and each band of rows afterwards; a no gives a null
    image and sets *unwanted when given. */
juce::Image decodePngImage (const void* data, size_t size, int maxSide, const StillWanted& stillWanted = {},
                            bool* unwanted = nullptr);
} // namespace marivolute
