#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace marivolute::create
{
/** A short word that confirms what just happened ("Saved to your library")
    where the user is looking: shown at once and opaque, held long enough to
    read, then faded out and hidden. It takes no clicks. Its owner places it
    and calls show; the fade runs on its own timer.

    Message thread only. */
class FadingNotice : public juce::Component, private juce::Timer
{
public:
    /** Fully shown for holdMs after show, then fading to nothing over fadeMs. */
    static constexpr double holdMs = 1800.0, fadeMs = 700.0;

    FadingNotice();
    ~FadingNotice() override;

    /** Shows the text from the start, whether a notice is showing or not. */
    void show (const juce::String& text);
    const juce::String& getText() const noexcept { return text; }

    /** The opacity elapsedMs after show: 1 while held, easing to 0 over the
        fade, 0 after it (and for a non-finite time). */
    static float opacityAfter (double elapsedMs);

    /** Brings the opacity and visibility up to the clock (the timer's step). */
    void update();

    /** The width that fits the text at the notice's font, with its margins. */
    int getIdealWidth() const;

    /** Millisecond clock (default: the high-resolution counter); tests step their own. */
    std::function<double()> nowMs;

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override { update(); }
    double now() const;

    juce::String text;
    double shownAtMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FadingNotice)
};
} // namespace marivolute::create
