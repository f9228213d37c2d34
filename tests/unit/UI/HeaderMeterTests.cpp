/*
 * Tests the level meter in the order its data flows: a level in decibels becomes a fraction, the
 * fraction becomes 24 coloured segments, and these are drawn. The clip latch is separate state
 * held by the caller and passed on as a flag that turns the top segments red. Levels that are not
 * finite neither light the latch nor fill the bar.
 */
#include "UI/HeaderMeter.h"
#include "UiTestKit.h"

#include <gtest/gtest.h>
#include <limits>

using namespace marivolute::ui;

// The threshold of -0.25 is inclusive. The return value reports only the change from dark to lit,
// while the flag passed by reference keeps the state.
TEST (HeaderClipLatch, LightsOnceAtTheThresholdAndIgnoresNonFiniteLevels)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct { float level; bool lights; } cases[] = {
        { -0.25f, true }, { 0.0f, true }, { 6.0f, true }, { -0.26f, false }, { -100.0f, false },
        { std::numeric_limits<float>::quiet_NaN(), false }, { inf, false }, { -inf, false },
    };
    for (const auto& c : cases)
    {
        bool latched = false;
        EXPECT_EQ (latchClipIndicator (latched, c.level), c.lights) << c.level;
        EXPECT_EQ (latched, c.lights) << c.level;
    }

    bool latched = true;
    EXPECT_FALSE (latchClipIndicator (latched, 3.0f)) << "an indicator already lit does not light again";
    EXPECT_TRUE (latched);
}

// The fraction is (level + 54) / 54, limited to 0 to 1: -27 gives 27 / 54 = 0.5, and 3 is cut to
// 1. Infinity gives 0, not a full bar.
TEST (HeaderMeterFill, MapsLevelsOntoTheFiftyFourDecibelRange)
{
    const struct { float level; float fraction; } cases[] = {
        { 0.0f, 1.0f }, { 3.0f, 1.0f }, { -27.0f, 0.5f }, { -54.0f, 0.0f }, { -100.0f, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f }, { std::numeric_limits<float>::infinity(), 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (meterFractionForLevel (c.level), c.fraction) << c.level;
}

namespace
{
const auto segmentOff = juce::Colour (0xff888890).withAlpha (0.32f);
const auto segmentGreen = juce::Colour (0xff78d889).withAlpha (0.88f);
const auto segmentRed = juce::Colour (0xffe5484d).withAlpha (0.95f);

// A tolerance of 1 per channel absorbs rounding from blending the colours.
int countSegments (const std::array<MeterSegment, meterSegmentCount>& segments, juce::Colour colour)
{
    int n = 0;
    for (const auto& s : segments)
        n += uitest::closeTo (s.colour, colour, 1) ? 1 : 0;
    return n;
}
} // namespace

TEST (HeaderMeterSegments, LightAsManySegmentsAsTheLevelReaches)
{
    const juce::Rectangle<float> area (509.0f, 25.0f, 114.0f, 6.0f);

    // Half of 24 segments is 12, so index 11 is the last lit one and index 12 the first dark one.
    const auto half = layoutTrimMeterSegments (area, meterFractionForLevel (-27.0f), false, 1.0f);
    EXPECT_EQ (countSegments (half, segmentGreen), 12);
    EXPECT_EQ (countSegments (half, segmentOff), 12);
    EXPECT_TRUE (uitest::closeTo (half[11].colour, segmentGreen, 1));
    EXPECT_TRUE (uitest::closeTo (half[12].colour, segmentOff, 1));

    const auto fullDark = layoutTrimMeterSegments (area, 1.0f, false, 1.0f);
    EXPECT_EQ (countSegments (fullDark, segmentGreen), 24) << "no red before the indicator is lit";

    const auto fullLit = layoutTrimMeterSegments (area, 1.0f, true, 1.0f);
    // Only the three top segments, 21 to 23, turn red; the 21 below them stay green.
    EXPECT_EQ (countSegments (fullLit, segmentGreen), 21);
    for (int i = meterFirstClipSegment; i < meterSegmentCount; ++i)
        EXPECT_TRUE (uitest::closeTo (fullLit[(size_t) i].colour, segmentRed, 1)) << i;

    const auto silentLit = layoutTrimMeterSegments (area, meterFractionForLevel (std::nanf ("")), true, 1.0f);
    EXPECT_EQ (countSegments (silentLit, segmentOff), 24) << "a lit indicator colours only segments the level reaches";

    // A fill that ends inside a segment blends it part way.
    const auto partial = layoutTrimMeterSegments (area, 12.5f / 24.0f, false, 1.0f);
    EXPECT_TRUE (uitest::closeTo (partial[12].colour, segmentOff.interpolatedWith (segmentGreen, 0.5f), 2));
}

TEST (HeaderMeterSegments, SpanTheAreaWithEqualGapsAndKeepAMinimumWidth)
{
    const juce::Rectangle<float> area (509.0f, 25.0f, 114.0f, 6.0f);
    // 23 gaps of 1 pixel leave 114 - 23 = 91 pixels, about 3.79 for each segment. A position is a
    // sum of such values, so it is compared with a small tolerance.
    const auto segments = layoutTrimMeterSegments (area, 0.0f, false, 1.0f);
    EXPECT_FLOAT_EQ (segments.front().bounds.getX(), area.getX());
    EXPECT_NEAR (segments.back().bounds.getRight(), area.getRight(), 1e-3);
    for (size_t i = 1; i < segments.size(); ++i)
    {
        EXPECT_NEAR (segments[i].bounds.getX() - segments[i - 1].bounds.getRight(), 1.0f, 1e-3);
        EXPECT_EQ (segments[i].bounds.getY(), area.getY());
        EXPECT_EQ (segments[i].bounds.getHeight(), area.getHeight());
    }

    // Far too narrow: segments keep 1 pixel and a gap of at least 1.
    const auto tiny = layoutTrimMeterSegments ({ 0.0f, 0.0f, 10.0f, 4.0f }, 1.0f, false, 0.5f);
    EXPECT_FLOAT_EQ (tiny[1].bounds.getX(), 2.0f);
    EXPECT_FLOAT_EQ (tiny[23].bounds.getWidth(), 1.0f);
}

TEST (HeaderMeterSegments, DrawFillsSegmentsAndNothingForAnEmptyArea)
{
    juce::Image image (juce::Image::ARGB, 130, 20, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        // Full level and a lit indicator would colour every segment, so a blank image can only be
        // due to the zero width and the negative height.
        drawTrimLevelMeter (g, { 0.0f, 5.0f, 0.0f, 6.0f }, 1.0f, true, 1.0f);
        drawTrimLevelMeter (g, { 0.0f, 5.0f, 120.0f, -1.0f }, 1.0f, true, 1.0f);
    }
    EXPECT_TRUE (uitest::isBlank (image));

    {
        juce::Graphics g (image);
        drawTrimLevelMeter (g, { 2.0f, 5.0f, 120.0f, 6.0f }, 1.0f, true, 1.0f);
    }
    // The layout is computed with the arguments used for drawing, to find the columns to probe.
    // Row 8 is the middle of the bar, which runs from 5 to 11.
    const auto segments = layoutTrimMeterSegments ({ 2.0f, 5.0f, 120.0f, 6.0f }, 1.0f, true, 1.0f);
    const auto first = image.getPixelAt ((int) segments[0].bounds.getCentreX(), 8);
    const auto last = image.getPixelAt ((int) segments[23].bounds.getCentreX(), 8);
    EXPECT_GT (first.getGreen(), first.getRed()) << "lit segments are green";
    EXPECT_GT (last.getRed(), last.getGreen()) << "the top segments are red once clipped";
}
