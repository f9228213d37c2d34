/*
 * Turns wheel movement and double clicks into slider values, and sets the drag distance that
 * juce::Slider works with. Each accepted wheel event adds a small capped step to wheelTarget, a
 * position from 0 to 1 held apart from the slider's value, and then sets the value from it. The
 * time and direction of the previous event decide whether the target carries on or is reloaded
 * from the value.
 */
#include "SmoothedSlider.h"

#include <cmath>

namespace marivolute::ui
{
namespace
{
constexpr juce::int64 wheelGestureGapMs = 150;
constexpr double wheelStepLimit = 0.048;
constexpr double fineWheelStepLimit = 0.012;
} // namespace

SmoothedSlider::SmoothedSlider()
    : currentTimeMs ([] { return juce::Time::currentTimeMillis(); })
{
}

void SmoothedSlider::setDragSensitivityScale (float scale)
{
    // The floor of 0.01 keeps the division finite, so a scale of zero or less gives 25000 pixels.
    setMouseDragSensitivity (juce::jmax (50, (int) (250.0f / juce::jmax (scale, 0.01f))));
}

void SmoothedSlider::setWheelSensitivityScale (float scale)
{
    wheelSensitivityScale = juce::jmax (scale, 0.01f);
}

void SmoothedSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);

    if (onMouseUp)
        onMouseUp (e);
}

void SmoothedSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Has to run before the base call, which uses the return value when it handles the click.
    if (getDoubleClickValue)
        setDoubleClickReturnValue (true, getDoubleClickValue(), juce::ModifierKeys::altModifier);

    juce::Slider::mouseDoubleClick (e);
}

void SmoothedSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    constexpr int anyButton = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier
                              | juce::ModifierKeys::middleButtonModifier;

    if (! isScrollWheelEnabled() || e.mods.testFlags (anyButton) || wheel.isInertial)
        return;

    const float raw = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    const float delta = (wheel.isReversed ? -1.0f : 1.0f) * raw;

    if (std::abs (delta) < 0.000001f)
        return;

    const auto now = currentTimeMs ? currentTimeMs() : juce::Time::currentTimeMillis();
    const bool directionChanged = lastWheelDelta != 0.0f && (lastWheelDelta > 0.0f) != (delta > 0.0f);

    // A pause, a turn of direction or a new gesture starts again from the
    // value, so no target beyond it survives.
    if (! wheelGestureActive || directionChanged || now - lastWheelTimeMs > wheelGestureGapMs)
    {
        wheelTarget = valueToProportionOfLength (getValue());
        wheelGestureActive = true;
    }

    const bool fine = e.mods.isCommandDown() || juce::ModifierKeys::currentModifiers.isCommandDown();
    const double limit = fine ? fineWheelStepLimit : wheelStepLimit;
    const double h = delta * 1.6;
    // At the default scale of 0.25, a delta of 0.1 becomes 0.16, is capped to 0.048 and moves the
    // target by 0.012.
    const double change = (h < 0.0 ? -1.0 : 1.0) * juce::jmin (limit, std::abs (h));

    // Adding to the unsnapped target lets steps smaller than the slider's interval build up
    // instead of being rounded away.
    wheelTarget += wheelSensitivityScale * change;

    const auto rotary = getRotaryParameters();
    // An endless rotary wraps: 1.02 becomes 0.02 and -0.01 becomes 0.99.
    if (getSliderStyle() == juce::Slider::RotaryVerticalDrag && ! rotary.stopAtEnd)
        wheelTarget -= std::floor (wheelTarget);
    else
        wheelTarget = juce::jlimit (0.0, 1.0, wheelTarget);

    setValue (proportionOfLengthToValue (wheelTarget), juce::sendNotificationSync);
    lastWheelTimeMs = now;
    lastWheelDelta = delta;
}
} // namespace marivolute::ui
