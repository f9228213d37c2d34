#include "UI/SpriteSheets.h"
#include "UiTestKit.h"

#include <gtest/gtest.h>

using namespace marivolute::ui;

namespace
{
int shownFrame (double position, int sweepStart, int sweepEnd, int frames, bool reversed)
{
    return computeSpriteFrame (156, knobSweepFraction (position, sweepStart, sweepEnd), frames, reversed).shown();
}

TEST (SpriteFrames, KnobPositionSweepAndSheetChooseTheFrame)
{
    struct Case
    {
        double p;
        int start, end, frames;
        bool reversed;
        int expected;
    };
    const Case cases[] = {
        // A full turn wraps: the maximum shows the first frame again.
        { 0.0, 0, 360, 100, false, 0 },
        { 1.0, 0, 360, 100, false, 0 },
        { 0.5, 0, 360, 100, false, 50 }, // 49.5 shows the second frame
        { 0.25, 0, 360, 100, false, 25 }, // 24.75
        { 0.0, 30, 330, 100, false, 8 },  // t = 1/12 -> 8.25
        { 1.0, 30, 330, 100, false, 91 }, // t = 11/12 -> 90.75
        { 0.0, 14, 346, 100, false, 4 },  // the factory sweep: 3.85
        { 1.0, 14, 346, 100, false, 95 },
        // End not above the start: a one-degree sweep.
        { 1.0, 200, 100, 100, false, 55 },  // 201 deg -> 55.275
        { 1.0, 90, 90, 100, false, 25 },    // 91 deg -> 25.02
        // Out-of-range sweeps are clamped to 0..360.
        { 0.0, -90, 500, 100, false, 0 },
        // The reversed large mix sheet: the last frame is the minimum.
        { 0.0, 0, 360, 156, true, 155 },
        { 0.5, 0, 360, 156, true, 78 }, // 155 - 77.5 = 77.5
        { 0.0, 30, 330, 156, true, 142 }, // 155 - 12.9167
    };

    for (const auto& c : cases)
        EXPECT_EQ (shownFrame (c.p, c.start, c.end, c.frames, c.reversed), c.expected)
            << "p " << c.p << " sweep " << c.start << ".." << c.end << " frames " << c.frames;
}

TEST (SpriteFrames, BlendFractionAndNeighbours)
{
    const auto mid = computeSpriteFrame (156, 0.5, 100, false);
    EXPECT_EQ (mid.first, 49);
    EXPECT_EQ (mid.second, 50);
    EXPECT_FLOAT_EQ (mid.fraction, 0.5f);

    const auto last = computeSpriteFrame (156, 0.9999999, 100, false);
    EXPECT_EQ (last.second, 99);
    EXPECT_LE (last.first, 99);

    // t outside 0..1 is clamped onto the sheet.
    EXPECT_EQ (computeSpriteFrame (156, 7.0, 100, false).first, 99);
    EXPECT_EQ (computeSpriteFrame (156, -1.0, 100, false).first, 0);

    // The frame-count setting does not move the frame.
    EXPECT_EQ (computeSpriteFrame (2, 0.3, 100, false).shown(), computeSpriteFrame (5000, 0.3, 100, false).shown());

    const auto single = computeSpriteFrame (156, 0.7, 1, false);
    EXPECT_EQ (single.first, 0);
    EXPECT_EQ (single.second, 0);
    EXPECT_EQ (single.fraction, 0.0f);
}

TEST (SpriteFrames, SheetGeometriesMatchTheirSizes)
{
    // The last frame of each layout ends inside its sheet's size.
    EXPECT_EQ (spriteFrameSource (knobSheetLayout, 99).getBottomRight(), juce::Point<int> (3120, 3120));
    EXPECT_EQ (spriteFrameSource (smallMixSheetLayout, 99).getBottomRight(), juce::Point<int> (1620, 1620));
    EXPECT_EQ (spriteFrameSource (largeMixSheetLayout, 155), juce::Rectangle<int> (6976, 6400, 512, 512));
}

TEST (SpriteFrames, FramesOutsideASheetAreNeverRead)
{
    // A sheet too small for the later rows.
    const auto sheet = uitest::makeFrameSheet (knobSheetLayout, 1000, 700);
    juce::Image target (juce::Image::ARGB, 30, 30, true);
    juce::Graphics g (target);

    EXPECT_TRUE (drawSpriteFrame (g, sheet, knobSheetLayout, 12, 1.0f, { 0, 0, 30, 30 }));
    EXPECT_EQ (uitest::frameOf (uitest::centrePixel (target)), 12);

    juce::Image untouched (juce::Image::ARGB, 30, 30, true);
    juce::Graphics g2 (untouched);
    for (int frame : { 3, 21, 40, 99, 100, 5000, -1 })
        EXPECT_FALSE (drawSpriteFrame (g2, sheet, knobSheetLayout, frame, 1.0f, { 0, 0, 30, 30 })) << frame;
    EXPECT_FALSE (drawSpriteFrame (g2, {}, knobSheetLayout, 0, 1.0f, { 0, 0, 30, 30 }));
    EXPECT_FALSE (drawSpriteFrame (g2, sheet, knobSheetLayout, 0, 0.001f, { 0, 0, 30, 30 }));
    EXPECT_TRUE (uitest::isBlank (untouched));

    EXPECT_FALSE (blendSpriteFrames (sheet, sheet, knobSheetLayout, 40, 0.5f).isValid());
}

// Four 4 x 4 frames: enough to test the per-pixel maths on frame 0.
constexpr SpriteLayout tinyLayout { 2, 4, 4, 4, 1, 1, 5, false };

juce::Image flatSheet (juce::Colour colour)
{
    return uitest::makeFrameSheet (tinyLayout, 11, 11, [colour] (int) { return colour; });
}

TEST (SpriteFrames, HqBlendMixesStraightColoursByAlphaWeight)
{
    struct Case
    {
        const char* what;
        juce::Colour off, on;
        float a;
        juce::Colour expected;
        int tolerance = 2;
    };
    const Case cases[] = {
        // (Premultiplied 8-bit storage in and out costs a few steps at half alpha.)
        { "same half-transparent colour keeps it", juce::Colour (0x80c04020), juce::Colour (0x80c04020), 0.5f,
          juce::Colour (0x80c04020), 4 },
        { "a = 0 is the off sheet", juce::Colour (0xff102030), juce::Colour (0xffa0b0c0), 0.0f, juce::Colour (0xff102030) },
        { "a = 1 is the on sheet", juce::Colour (0xff102030), juce::Colour (0xffa0b0c0), 1.0f, juce::Colour (0xffa0b0c0) },
        // Colour comes only from the sheet that has alpha there.
        { "clear off, opaque on", juce::Colour (0x00000000), juce::Colour (0xffff0000), 0.5f, juce::Colour (0x80ff0000) },
        { "opaque halves mix evenly", juce::Colour (0xff000000), juce::Colour (0xffc8c8c8), 0.5f, juce::Colour (0xff646464) },
        { "both clear stays clear", juce::Colour (0x00000000), juce::Colour (0x00000000), 0.5f, juce::Colour (0x00000000) },
    };

    for (const auto& c : cases)
    {
        const auto blended = blendSpriteFrames (flatSheet (c.off), flatSheet (c.on), tinyLayout, 0, c.a);
        ASSERT_TRUE (blended.isValid()) << c.what;
        EXPECT_EQ (blended.getBounds(), juce::Rectangle<int> (0, 0, 4, 4)) << c.what;
        EXPECT_TRUE (uitest::closeTo (blended.getPixelAt (2, 2), c.expected, c.tolerance))
            << c.what << ": " << blended.getPixelAt (2, 2).toDisplayString (true);
    }
}

TEST (SpriteFrames, HqBlendNeedsTheFrameInBothSheets)
{
    const auto full = flatSheet (juce::Colours::red);
    const juce::Image small (juce::Image::ARGB, 3, 3, true);
    EXPECT_FALSE (blendSpriteFrames (full, small, tinyLayout, 0, 0.5f).isValid());
    EXPECT_FALSE (blendSpriteFrames (small, full, tinyLayout, 0, 0.5f).isValid());
    EXPECT_FALSE (blendSpriteFrames (full, {}, tinyLayout, 0, 0.5f).isValid());
}
} // namespace
