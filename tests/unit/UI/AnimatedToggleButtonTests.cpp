#include "UI/AnimatedToggleButton.h"
#include "UiTestKit.h"
#include "Util/FrameGrid.h"

#include <gtest/gtest.h>

using namespace marivolute::ui;

namespace
{
/** A 2560 x 2560 switch sheet on the 5 x 512 grid: frames 0-17 in their own
    flat colours, 18-24 repeating the "off" frame as the generated sheets do. */
juce::Image switchSheet (int width = 2560, int height = 2560)
{
    constexpr SpriteLayout grid { 5, 25, 512, 512, 0, 0, 512, false };
    return uitest::makeFrameSheet (grid, width, height,
                                   [] (int k) { return uitest::frameColour (juce::jmin (k, AnimatedToggleButton::offFrame)); });
}

class SwitchTest : public ::testing::Test
{
protected:
    AnimatedToggleButton hq;
    double clock = 5000.0;
    juce::Point<int> mouse;
    int frames = 0;

    SwitchTest()
    {
        hq.nowMs = [this] { return clock; };
        hq.mouseScreenPosition = [this] { return mouse; };
        hq.onAnimationFrame = [this] { ++frames; };
        hq.setBounds (0, 0, 40, 40);
    }

    /** Runs the 120 Hz steps up to the given time since now. */
    void runFor (double ms)
    {
        const double end = clock + ms;
        while (clock < end)
        {
            clock = juce::jmin (end, clock + 1000.0 / 120.0);
            hq.timerCallback();
        }
    }

    juce::MouseEvent at (int y) { return uitest::mouseEvent (hq, { 20.0f, (float) y }); }
};

TEST_F (SwitchTest, SwitchingOnTakes420MsAndOff560)
{
    ASSERT_EQ (hq.getFramePosition(), 17.0f);
    hq.setValue (1.0, juce::sendNotificationSync);
    EXPECT_TRUE (hq.isAnimating());

    runFor (419.0);
    EXPECT_TRUE (hq.isAnimating());
    EXPECT_GT (hq.getFramePosition(), 0.0f);
    runFor (1.0);
    EXPECT_FALSE (hq.isAnimating());
    EXPECT_EQ (hq.getFramePosition(), 0.0f);
    EXPECT_GT (frames, 40);

    hq.setValue (0.0, juce::sendNotificationSync);
    runFor (559.0);
    EXPECT_TRUE (hq.isAnimating());
    runFor (1.0);
    EXPECT_FALSE (hq.isAnimating());
    EXPECT_EQ (hq.getFramePosition(), 17.0f);
}

TEST_F (SwitchTest, TravelFollowsSmootherstep)
{
    hq.setValue (1.0, juce::sendNotificationSync);
    clock += 210.0; // half of the travel: smootherstep(0.5) = 0.5
    hq.timerCallback();
    EXPECT_NEAR (hq.getFramePosition(), 8.5f, 1.0e-4);
    EXPECT_NEAR (hq.getOnAmount(), 0.5f, 1.0e-4);

    clock += 105.0; // c = 0.75: 0.896484375 of the way
    hq.timerCallback();
    EXPECT_NEAR (hq.getFramePosition(), 17.0f * (1.0f - 0.896484375f), 1.0e-3);
}

TEST_F (SwitchTest, OnAmountAtRestFollowsTheValue)
{
    EXPECT_EQ (hq.getOnAmount(), 0.0f);
    hq.setValue (1.0, juce::sendNotificationSync);
    runFor (1000.0);
    EXPECT_EQ (hq.getOnAmount(), 1.0f);
}

TEST_F (SwitchTest, AValueChangeBackToWhereItRestsStartsNothing)
{
    hq.setValue (1.0, juce::dontSendNotification);
    hq.setValue (0.0, juce::sendNotificationSync);
    EXPECT_FALSE (hq.isAnimating());

    // Reversing mid-travel turns around from where it is.
    hq.setValue (1.0, juce::sendNotificationSync);
    clock += 210.0;
    hq.timerCallback();
    hq.setValue (0.0, juce::sendNotificationSync);
    EXPECT_TRUE (hq.isAnimating());
    clock += 280.0; // half of 560
    hq.timerCallback();
    EXPECT_NEAR (hq.getFramePosition(), 8.5f + (17.0f - 8.5f) * 0.5f, 1.0e-3);
}

TEST_F (SwitchTest, AClickTogglesButASlippedReleaseDoesNot)
{
    hq.mouseDown (at (20));
    hq.mouseUp (at (25));
    EXPECT_EQ (hq.getValue(), 1.0);

    hq.mouseDown (at (20));
    hq.mouseUp (at (14)); // 6 pixels away
    EXPECT_EQ (hq.getValue(), 1.0);

    hq.mouseDoubleClick (at (20));
    EXPECT_EQ (hq.getValue(), 0.0);
}

TEST_F (SwitchTest, AFlickOfMoreThanElevenPixelsTogglesOnceAndTheReleaseDoesNotUndoIt)
{
    hq.mouseDown (at (30));
    hq.mouseDrag (at (19)); // 11 up: not yet
    EXPECT_EQ (hq.getValue(), 0.0);
    hq.mouseDrag (at (18)); // 12 up
    EXPECT_EQ (hq.getValue(), 1.0);
    hq.mouseDrag (at (2)); // further up while on: nothing
    hq.mouseUp (at (2));
    EXPECT_EQ (hq.getValue(), 1.0);

    hq.mouseDown (at (10));
    hq.mouseDrag (at (23)); // 13 down
    hq.mouseUp (at (23));
    EXPECT_EQ (hq.getValue(), 0.0);
}

TEST_F (SwitchTest, AHeldMouseKeepsTrackingThroughTheTimer)
{
    hq.mouseDown (at (30));
    mouse = { 0, 30 - 12 }; // the mouse moved without a drag event
    hq.timerCallback();
    EXPECT_EQ (hq.getValue(), 1.0);

    // Long drags move the anchor: 40 pixels down while off does nothing but re-anchor.
    hq.setValue (0.0, juce::sendNotificationSync);
    mouse = { 0, 18 + 40 };
    hq.timerCallback();
    EXPECT_EQ (hq.getValue(), 0.0);
    mouse = { 0, 58 - 12 };
    hq.timerCallback();
    EXPECT_EQ (hq.getValue(), 1.0);
}

//==============================================================================
TEST_F (SwitchTest, PaintShowsTheFrameOfTheValueAndBlendsInTravel)
{
    hq.setSwitchImages (switchSheet(), {}, {});
    EXPECT_EQ (uitest::frameOf (uitest::centrePixel (uitest::render (hq))), 17);

    hq.setValue (1.0, juce::sendNotificationSync);
    runFor (1000.0);
    EXPECT_EQ (uitest::frameOf (uitest::centrePixel (uitest::render (hq))), 0);

    // In travel, between frames 8 and 9: a straight-colour mix of both.
    hq.setValue (0.0, juce::sendNotificationSync);
    clock += 280.0;
    hq.timerCallback();
    ASSERT_NEAR (hq.getFramePosition(), 8.5f, 1.0e-3);
    const auto pixel = uitest::centrePixel (uitest::render (hq));
    EXPECT_NEAR (pixel.getRed(), 8.5, 1.0);
    EXPECT_EQ (pixel.getAlpha(), 255);
}

TEST_F (SwitchTest, FramesOutsideASmallSheetAreSkipped)
{
    // Only the first row fits: frames 0-4 are there, the off frame is not.
    hq.setSwitchImages (switchSheet (2560, 600), {}, {});
    EXPECT_TRUE (uitest::isBlank (uitest::render (hq)));

    hq.setValue (1.0, juce::sendNotificationSync);
    runFor (1000.0);
    EXPECT_EQ (uitest::frameOf (uitest::centrePixel (uitest::render (hq))), 0);

    // A sheet smaller than one frame draws nothing at all.
    hq.setSwitchImages (switchSheet (300, 300), {}, {});
    EXPECT_TRUE (uitest::isBlank (uitest::render (hq)));
}

TEST_F (SwitchTest, StillsStandInForTheSheet)
{
    juce::Image onStill (juce::Image::ARGB, 8, 8, true, juce::SoftwareImageType());
    onStill.clear (onStill.getBounds(), juce::Colours::yellow);
    juce::Image offStill (juce::Image::ARGB, 8, 8, true, juce::SoftwareImageType());
    offStill.clear (offStill.getBounds(), juce::Colours::blue);

    // Only an on still: it shows in both positions.
    hq.setSwitchImages ({}, {}, onStill);
    EXPECT_TRUE (uitest::closeTo (uitest::centrePixel (uitest::render (hq)), juce::Colours::yellow));

    hq.setSwitchImages ({}, offStill, onStill);
    EXPECT_TRUE (uitest::closeTo (uitest::centrePixel (uitest::render (hq)), juce::Colours::blue));
    hq.setValue (1.0, juce::sendNotificationSync);
    runFor (1000.0);
    EXPECT_TRUE (uitest::closeTo (uitest::centrePixel (uitest::render (hq)), juce::Colours::yellow));
}

TEST_F (SwitchTest, ASheetKeptAtTheSizeShownShowsTheSameFrames)
{
    const marivolute::FrameGrid grid { 5, 25, 512, 512, 0, 0, 512 };
    hq.setSwitchImages (marivolute::makeCompactFrameSheet (switchSheet(), grid, 40), {}, {});
    EXPECT_EQ (uitest::frameOf (uitest::centrePixel (uitest::render (hq))), 17);
    hq.setValue (1.0, juce::sendNotificationSync);
    runFor (1000.0);
    EXPECT_EQ (uitest::frameOf (uitest::centrePixel (uitest::render (hq))), 0);
}

TEST_F (SwitchTest, WithoutAnyArtTheSwitchIsBlank)
{
    hq.setSwitchImages ({}, {}, {}); // back to the pack's sheet, which is not there
    EXPECT_TRUE (uitest::isBlank (uitest::render (hq)));
    hq.setValue (1.0, juce::sendNotificationSync);
    runFor (100.0);
    EXPECT_TRUE (uitest::isBlank (uitest::render (hq)));
}
} // namespace
