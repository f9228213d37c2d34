#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace marivolute::ui
{
/** The faceplate's knobs and colour slider: a slider whose mouse wheel moves
    in small capped steps that accumulate within one gesture, whose drag
    and wheel feel are scalable, and whose double-click value its owner can
    refresh at any time. */
class SmoothedSlider : public juce::Slider
{
public:
    SmoothedSlider();

    std::function<void (const juce::MouseEvent&)> onMouseUp;
    std::function<double()> getDoubleClickValue;

    /** Millisecond clock of the wheel gestures (default: the system clock). */
    std::function<juce::int64()> currentTimeMs;

    /** Drag distance for the full range: 250 / scale pixels, at least 50. */
    void setDragSensitivityScale (float scale);
    void setWheelSensitivityScale (float scale);
    float getWheelSensitivityScale() const noexcept { return wheelSensitivityScale; }

    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    double wheelTarget = 0.0;
    float lastWheelDelta = 0.0f;
    bool wheelGestureActive = false;
    float wheelSensitivityScale = 0.25f;
    juce::int64 lastWheelTimeMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmoothedSlider)
};
} // namespace marivolute::ui
