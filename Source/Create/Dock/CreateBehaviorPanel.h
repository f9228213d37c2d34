#pragma once

#include "InspectorLayouts.h"

#include "Create/Model/CreateSelection.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CreateSession;

namespace marivolute::create
{
/** The dock's "Behavior" inspector: the selected control's default value
    (the value the engine starts with, on a small preview of the control)
    and its interaction feel (drag and wheel sensitivity, visual response
    time). A default-value drag is committed once, 75 ms after the last
    move, so a drag does not flood the draft and the processor. Everything
    is read and written through the session. Message thread only. */
class CreateBehaviorPanel : public juce::Component,
                            private juce::Timer
{
public:
    static constexpr int commitDelayMs = 75;

    explicit CreateBehaviorPanel (CreateSession& session);
    ~CreateBehaviorPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    /** Commits the pending default value (the debounce timer's end). */
    void timerCallback() override;

    /** The dock hands over the selection after every session change. */
    void setTarget (const CreateSelectedTarget& target);
    /** Rewrites every control from the session; writes nothing back. */
    void refreshFromSession();

    /** A feel slider's value as the session stores it: the nearest whole
        number, halves away from zero. */
    static int roundFeelValue (double value);
    /** Where the preview's pointer or thumb sits for a value in a range:
        0..1, a value outside the range at the nearer end. */
    static double previewPosition (double value, double min, double max);

    const CreateSelectedTarget& getTarget() const noexcept { return target; }
    double getPendingValue() const noexcept { return pendingValue; }
    bool isCommitPending() const noexcept { return isTimerRunning(); }
    inspectors::BehaviorRows getRows() const noexcept { return rows; }

    juce::Label& getDefaultLabel() noexcept { return defaultLabel; }
    juce::Slider& getDefaultSlider() noexcept { return defaultSlider; }
    juce::ToggleButton& getDefaultToggle() noexcept { return defaultToggle; }
    juce::Slider& getDragSlider() noexcept { return dragSlider; }
    juce::Slider& getWheelSlider() noexcept { return wheelSlider; }
    juce::Slider& getResponseSlider() noexcept { return responseSlider; }
    juce::Label& getResponseLabel() noexcept { return responseLabel; }
    juce::Label& getFeelLabel() noexcept { return feelLabel; }
    juce::TextButton& getResetButton() noexcept { return resetButton; }

private:
    void paintPreview (juce::Graphics&, juce::Rectangle<int> card) const;

    CreateSession& session;
    CreateSelectedTarget target;

    juce::Label titleLabel, subtitleLabel, defaultLabel;
    juce::Slider defaultSlider;
    juce::ToggleButton defaultToggle;
    juce::Label feelLabel, dragLabel, wheelLabel, responseLabel;
    juce::Slider dragSlider, wheelSlider, responseSlider;
    juce::TextButton resetButton { "Reset" };

    double pendingValue = 0.0;
    bool updating = false;
    inspectors::BehaviorRows rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateBehaviorPanel)
};
} // namespace marivolute::create
