#pragma once

#include "../Assets/FactoryArt.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>

namespace marivolute::ui
{
/** The HQ switch: a two-position control drawn from an 18-frame sprite sheet
    (frame 0 on, frame 17 off; 5 columns of 512 x 512 frames) that rolls
    between its positions with an eased 120 Hz animation. A click, a double
    click or a vertical flick of more than 11 pixels toggles it. */
class AnimatedToggleButton : public juce::Slider,
                             private juce::Timer
{
public:
    AnimatedToggleButton();
    ~AnimatedToggleButton() override;

    /** Called after every animation step. */
    std::function<void()> onAnimationFrame;

    /** Millisecond clock of the animation (default: the high-resolution
        counter) and the mouse's screen position while the switch is held
        (default: the desktop's). */
    std::function<double()> nowMs;
    std::function<juce::Point<int>()> mouseScreenPosition;

    /** 1 at the on frame, 0 at the off frame. */
    float getOnAmount() const;

    /** The sheet when valid, and optional off and on stills; with none of
        the three, the pack's default sheet. */
    void setSwitchImages (const juce::Image& newSheet, const juce::Image& offStill, const juce::Image& onStill);
    /** The pack's default sheet (made by the owner at the size shown), drawn
        while no art of its own is set; without it such a switch is blank. */
    void setDefaultSheet (const juce::Image& newDefault);

    float getFramePosition() const noexcept { return framePosition; }
    bool isAnimating() const noexcept { return animating; }

    static constexpr int onFrame = factoryart::switchOnFrame;
    static constexpr int offFrame = factoryart::switchOffFrame;
    static constexpr int numFrames = offFrame + 1; // a sheet's later cells are not read
    static constexpr int frameSize = factoryart::switchSheet.frameWidth;
    static constexpr int sheetColumns = factoryart::switchSheet.columns;

    /** Where frame k lies in a switch sheet. */
    static juce::Rectangle<int> frameSource (int frame);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** One 120 Hz step; public so a test can drive the switch with its own clock. */
    void timerCallback() override;

private:
    float targetFrame() const;
    void startAnimationToValue();
    void handleDragAt (int screenY);
    void toggle();
    void refreshFrameCache();
    void clearFrameCache();
    /** Frame k scaled to the switch's size, made on its first use (a paint
        shows one or two frames; scaling every frame at once held the first
        paint up); null when the sheet lacks it. */
    const juce::Image& cachedFrame (int frame);
    double now() const;

    float framePosition = (float) offFrame;
    float animationFrom = (float) offFrame, animationTo = (float) offFrame;
    double animationStartMs = 0.0;
    double animationDurationMs = 420.0;
    bool animating = false;
    int pressScreenY = 0;
    int dragAnchorY = 0;
    bool pressed = false, toggledByDrag = false;

    juce::Image defaultSheet, sheet, offImage, onImage;
    bool usesDefaultSheet = true;
    /** Where frame k lies in the sheet held (full or kept at the size shown). */
    juce::Rectangle<int> frameOfSheet (int frame) const;
    std::array<juce::Image, numFrames> frameCache;
    std::array<bool, numFrames> frameMade {};
    int cachedWidth = 0, cachedHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnimatedToggleButton)
};
} // namespace marivolute::ui
