/*
 * Checks the centred cut that lets a picture fill an area of another shape without distortion,
 * first as a rectangle and then on real pixels.
 */
#include "Util/ImageFit.h"

#include <gtest/gtest.h>

using marivolute::coveringSourceArea;
using marivolute::fitPictureToSize;

TEST (ImageFit, APictureOfAnotherShapeCoversTheAreaCentred)
{
    struct Case { const char* what; int pw, ph, aw, ah; juce::Rectangle<int> source; };
    // For 1400 x 725 on 1200 x 900 the full height is kept, the width becomes 725 * 1200 / 900 =
    // 967, and the left edge is (1400 - 967) / 2 = 216, rounded down. In the first case 362 is
    // half of 725 rounded down, and that small mismatch must not cost a row.
    const Case cases[] = {
        { "same shape", 1400, 725, 700, 362, { 0, 0, 1400, 725 } },
        { "wide panel on 4:3", 1400, 725, 1200, 900, { 216, 0, 967, 725 } },
        { "tall photo on 2:1", 1200, 900, 1600, 800, { 0, 150, 1200, 600 } },
        { "4:3 photo on the standard canvas", 4000, 3000, 1400, 725, { 0, 464, 4000, 2071 } },
        { "no picture", 0, 0, 100, 100, {} },
        { "no area", 1400, 725, 0, 10, { 0, 0, 1400, 725 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (coveringSourceArea (c.pw, c.ph, c.aw, c.ah), c.source) << c.what;
}

TEST (ImageFit, AFittedPictureIsTheAreaSizeAndKeepsTheCentre)
{
    // Red left and right thirds, blue middle: cut to a square, only the
    // blue middle is left.
    juce::Image photo (juce::Image::RGB, 300, 100, true, juce::SoftwareImageType());
    {
        juce::Graphics g (photo);
        g.fillAll (juce::Colours::red);
        g.setColour (juce::Colours::blue);
        g.fillRect (100, 0, 100, 100);
    }
    const auto fitted = fitPictureToSize (photo, 50, 50);
    ASSERT_EQ (fitted.getWidth(), 50);
    ASSERT_EQ (fitted.getHeight(), 50);
    EXPECT_EQ (fitted.getPixelAt (25, 25).getBlue(), 255);
    EXPECT_LT (fitted.getPixelAt (2, 25).getRed(), 64) << "a square cut of a 3:1 picture is its middle third";
    EXPECT_FALSE (fitPictureToSize ({}, 50, 50).isValid());
    EXPECT_FALSE (fitPictureToSize (photo, 0, 50).isValid());
}
