#pragma once

#include <juce_graphics/juce_graphics.h>

namespace marivolute
{
/** The part of a picture pictureWidth x pictureHeight that covers an area of
    the given size without distortion: all of it when the shapes agree
    (within half a percent), else its centre cut to the area's shape. */
juce::Rectangle<int> coveringSourceArea (int pictureWidth, int pictureHeight, int areaWidth, int areaHeight);

/** The picture scaled to cover width x height and cropped to it, centred
    (coveringSourceArea), at high resampling quality; null for a null
    picture or an empty size. */
juce::Image fitPictureToSize (const juce::Image& picture, int width, int height);
} // namespace marivolute
