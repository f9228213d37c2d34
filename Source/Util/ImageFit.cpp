/*
 * Scales a picture to fill a given size and cuts off what does not fit the shape.
 * coveringSourceArea chooses the centred part to keep, and fitPictureToSize draws just that part
 * into a new image.
 */
#include "ImageFit.h"

#include "Rounding.h"

#include <algorithm>
#include <cmath>

namespace marivolute
{
juce::Rectangle<int> coveringSourceArea (int pictureWidth, int pictureHeight, int areaWidth, int areaHeight)
{
    const juce::Rectangle<int> whole (0, 0, std::max (0, pictureWidth), std::max (0, pictureHeight));
    if (whole.isEmpty() || areaWidth <= 0 || areaHeight <= 0)
        return whole;
    // Shapes within half a percent are the same shape: a rounded canvas
    // side never cuts a pixel row off a picture made for it.
    const double picture = (double) pictureWidth / pictureHeight, area = (double) areaWidth / areaHeight;
    if (std::abs (picture / area - 1.0) < 0.005)
        return whole;
    if (picture > area)
    {
        // A picture too wide keeps its height and loses its sides: 1920 x 1080 for 500 x 500 keeps
        // 1080 x 1080 from x = 420. At least one column stays, however narrow the area.
        const int w = std::max (1, roundHalfEven (pictureHeight * area));
        return { (pictureWidth - w) / 2, 0, w, pictureHeight };
    }
    // Too tall, it loses top and bottom: 1000 x 2000 for 200 x 100 keeps 1000 x 500 from y = 750.
    const int h = std::max (1, roundHalfEven (pictureWidth / area));
    return { 0, (pictureHeight - h) / 2, pictureWidth, h };
}

juce::Image fitPictureToSize (const juce::Image& picture, int width, int height)
{
    if (! picture.isValid() || width <= 0 || height <= 0)
        return {};
    const auto source = coveringSourceArea (picture.getWidth(), picture.getHeight(), width, height);
    juce::Image fitted (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (fitted);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (picture, 0, 0, width, height, source.getX(), source.getY(), source.getWidth(), source.getHeight());
    return fitted;
}
} // namespace marivolute
