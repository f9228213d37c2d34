/*
 * Checks how SmoothedSlider turns wheel movement, drag scale, double-clicks and mouse-up into
 * values and callbacks. The fixture's tests call mouseWheelMove directly with built events and
 * replace the slider's clock, so gesture timing follows a member that each test advances by hand.
 * Wheel steps add up in a running target that can differ from the snapped value, and several
 * expected numbers are chosen to tell the two apart.
 */
#include "UI/SmoothedSlider.h"
#include "UiTestKit.h"

#include <gtest/gtest.h>

using namespace marivolute::ui;

namespace
{
juce::MouseWheelDetails wheel (float deltaY, float deltaX = 0.0f, bool inertial = false, bool reversed = false)
{
    juce::MouseWheelDetails w;
    w.deltaX = deltaX;
    w.deltaY = deltaY;
    w.isReversed = reversed;
    w.isSmooth = false;
    w.isInertial = inertial;
    return w;
}

class WheelTest : public ::testing::Test
{
protected:
    SmoothedSlider slider;
    juce::int64 clock = 10000;

    WheelTest()
    {
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setRange (0.0, 1.0);
        slider.setValue (0.5, juce::dontSendNotification);
        slider.setBounds (0, 0, 50, 50);
        // Captures the fixture, so a test can move time between turns; with real time the 150 ms
        // pause rule would depend on how fast the test runs.
        slider.currentTimeMs = [this] { return clock; };
    }

    void turn (float deltaY, juce::ModifierKeys mods = {}, float deltaX = 0.0f, bool inertial = false,
               bool reversed = false)
    {
        slider.mouseWheelMove (uitest::mouseEvent (slider, { 10, 10 }, mods), wheel (deltaY, deltaX, inertial, reversed));
    }
};

TEST_F (WheelTest, OneNotchIsACappedStepScaledBySensitivity)
{
    struct Case
    {
        const char* what;
        float deltaY, deltaX;
        bool ctrl, reversed;
        float sensitivity;
        double expected;
    };
    // The figures fit a step of 1.6 times the delta, capped at 0.048, then multiplied by the
    // sensitivity: 0.1 gives 0.16, capped to 0.048, times 0.25 is 0.012, while 0.01 stays at 0.016
    // and gives 0.004. Ctrl quarters the step, and a sensitivity of 0 acts as 0.01.
    const Case cases[] = {
        { "notch 0.1", 0.1f, 0.0f, false, false, 0.25f, 0.5 + 0.012 },
        { "notch with ctrl", 0.1f, 0.0f, true, false, 0.25f, 0.5 + 0.003 },
        { "tiny delta below the cap", 0.01f, 0.0f, false, false, 0.25f, 0.5 + 0.25 * 0.016 },
        { "downwards", -0.5f, 0.0f, false, false, 0.25f, 0.5 - 0.012 },
        { "reversed wheel", 0.1f, 0.0f, false, true, 0.25f, 0.5 - 0.012 },
        { "horizontal wheel is negated", 0.0f, 0.2f, false, false, 0.25f, 0.5 - 0.012 },
        { "double sensitivity", 0.1f, 0.0f, false, false, 2.0f, 0.5 + 0.096 },
        { "sensitivity floor", 0.1f, 0.0f, false, false, 0.0f, 0.5 + 0.01 * 0.048 },
    };

    for (const auto& c : cases)
    {
        // A new slider per case keeps the running target of one case out of the next.
        SmoothedSlider fresh;
        fresh.setRange (0.0, 1.0);
        fresh.setValue (0.5, juce::dontSendNotification);
        fresh.setWheelSensitivityScale (c.sensitivity);
        fresh.mouseWheelMove (uitest::mouseEvent (fresh, { 1, 1 }, c.ctrl ? juce::ModifierKeys::ctrlModifier : 0),
                              wheel (c.deltaY, c.deltaX, false, c.reversed));
        EXPECT_NEAR (fresh.getValue(), c.expected, 1.0e-6) << c.what;
    }
}

TEST_F (WheelTest, StepsAccumulateWithinAGesture)
{
    for (int i = 0; i < 5; ++i, clock += 20)
        turn (0.1f);
    EXPECT_NEAR (slider.getValue(), 0.5 + 5 * 0.012, 1.0e-6);
}

TEST_F (WheelTest, AReversalOrAPauseRestartsFromTheCurrentValue)
{
    slider.setRange (0.0, 1.0, 0.05); // the value snaps, the running target does not
    turn (0.1f);
    clock += 20;
    turn (0.1f); // target 0.524, value 0.5
    EXPECT_NEAR (slider.getValue(), 0.5, 1.0e-9);

    clock += 20;
    turn (-0.1f); // turns back: starts again from 0.5, not from 0.524
    EXPECT_NEAR (slider.getValue(), 0.5, 1.0e-9);
    clock += 20;
    // The first backward turn left the target at 0.488, and three more reach 0.452, which snaps to
    // 0.45. Counting on from 0.524 would end at 0.476 and snap to 0.5, so this check separates the
    // two.
    for (int i = 0; i < 3; ++i, clock += 20)
        turn (-0.1f);
    EXPECT_NEAR (slider.getValue(), 0.45, 1.0e-9); // 0.5 - 0.048

    // After a pause of more than 150 ms the target restarts from the value.
    slider.setValue (0.8, juce::dontSendNotification);
    // The loop already moved the clock 20 ms past the last turn, so the gap is 171 ms.
    clock += 151;
    turn (-0.1f);
    EXPECT_NEAR (slider.getValue(), 0.8, 1.0e-9); // 0.788 snaps back to 0.8, from 0.8 not 0.452
}

TEST_F (WheelTest, IgnoredWhileAButtonIsHeldForInertiaOrWhenDisabled)
{
    turn (0.1f, juce::ModifierKeys::leftButtonModifier);
    turn (0.1f, juce::ModifierKeys::rightButtonModifier);
    turn (0.1f, juce::ModifierKeys::middleButtonModifier);
    turn (0.1f, {}, 0.0f, true);
    turn (0.0000001f);
    slider.setScrollWheelEnabled (false);
    turn (0.1f);
    EXPECT_EQ (slider.getValue(), 0.5);
}

TEST_F (WheelTest, EndlessRotaryWrapsOtherSlidersClamp)
{
    // One step of 0.012 leads to 1.007, which wraps to 0.007 because the last rotary argument,
    // false, removes the stop at the end.
    slider.setValue (0.995, juce::dontSendNotification);
    slider.setRotaryParameters (0.0f, juce::MathConstants<float>::twoPi, false);
    turn (0.1f);
    EXPECT_NEAR (slider.getValue(), 0.007, 1.0e-6);

    slider.setRotaryParameters (0.0f, juce::MathConstants<float>::twoPi, true);
    slider.setValue (0.995, juce::dontSendNotification);
    // Starts a new gesture, so the target is taken from 0.995 again.
    clock += 500;
    turn (0.1f);
    EXPECT_NEAR (slider.getValue(), 1.0, 1.0e-9);
}

TEST (SmoothedSlider, DragSensitivityIsTheFullRangeDistance)
{
    // The distance is 250 pixels divided by the scale: 0.31 gives 806.45, cut to 806. Zero and
    // negative scales act as 0.01, and a scale of 10 is held at 50 pixels.
    const std::pair<float, int> cases[] = { { 0.0f, 25000 }, { 10.0f, 50 }, { 1.0f, 250 }, { 0.31f, 806 }, { -2.0f, 25000 } };
    for (const auto& [scale, pixels] : cases)
    {
        SmoothedSlider slider;
        slider.setDragSensitivityScale (scale);
        EXPECT_EQ (slider.getMouseDragSensitivity(), pixels) << scale;
    }
}

TEST (SmoothedSlider, DoubleClickTakesTheOwnersCurrentValue)
{
    SmoothedSlider slider;
    slider.setRange (0.0, 10.0);
    slider.setBounds (0, 0, 40, 40);
    slider.setValue (7.0, juce::dontSendNotification);

    // Without a provider JUCE's double-click value (none) stays: no change.
    slider.mouseDoubleClick (uitest::mouseEvent (slider, { 5, 5 }));
    EXPECT_EQ (slider.getValue(), 7.0);

    double reset = 2.5;
    // The provider is asked on each double-click, so a later change of reset takes effect without
    // being set again.
    slider.getDoubleClickValue = [&reset] { return reset; };
    slider.mouseDoubleClick (uitest::mouseEvent (slider, { 5, 5 }));
    EXPECT_EQ (slider.getValue(), 2.5);

    reset = 4.0;
    slider.mouseDoubleClick (uitest::mouseEvent (slider, { 5, 5 }));
    EXPECT_EQ (slider.getValue(), 4.0);
}

TEST (SmoothedSlider, MouseUpReachesTheOwnerAfterTheSlider)
{
    SmoothedSlider slider;
    slider.setBounds (0, 0, 40, 40);
    slider.mouseUp (uitest::mouseEvent (slider, { 5, 5 })); // no handler: nothing happens

    int calls = 0;
    slider.onMouseUp = [&calls] (const juce::MouseEvent&) { ++calls; };
    slider.mouseUp (uitest::mouseEvent (slider, { 5, 5 }));
    EXPECT_EQ (calls, 1);
}
} // namespace
