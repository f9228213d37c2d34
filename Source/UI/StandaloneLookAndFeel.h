#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace marivolute::ui
{
/** The default look of the standalone application, whose window and audio
    settings JUCE's wrapper draws: JUCE's own look, except that a device box
    listing no device at all says that no audio device was found (where JUCE
    writes "<< none >>"), and the input meter's unlit blocks are dark, so
    that a silent input no longer looks like a full one. */
class StandaloneLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** What a combo box shows: the no-device sentence for a device box whose
        only entry is JUCE's "none" and that has it selected, else its text. */
    static juce::String deviceBoxText (const juce::ComboBox& box);

    static constexpr const char* noDeviceText = "No audio device found";

    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawLevelMeter (juce::Graphics&, int width, int height, float level) override;
};

/** The one instance, built on first use; it lives until the process ends.
    Message thread only. */
StandaloneLookAndFeel& getStandaloneLookAndFeel();
} // namespace marivolute::ui
