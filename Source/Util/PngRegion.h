#pragma once

#include <juce_graphics/juce_graphics.h>

namespace marivolute
{
/** Decodes one rectangle of PNG bytes into a premultiplied ARGB software
    image of the rectangle's size, reading the picture row by row: only one
    row of the whole picture is held at a time and nothing below the
    rectangle is inflated, so one frame of a large sprite sheet costs its
    rows' share of the time and none of the sheet's memory. The pixels equal
    those of decodePngImage cropped to the rectangle for 8-bit pictures
    without colour-space chunks (what the pack holds). Null when the bytes are
    damaged or not a PNG, a side of the picture exceeds maxSide, or the
    rectangle does not lie wholly inside the picture; an empty rectangle
    means the whole picture. */
juce::Image decodePngRegion (const void* data, size_t size, juce::Rectangle<int> area, int maxSide);
} // namespace marivolute
