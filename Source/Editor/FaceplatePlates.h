#pragma once

// The backing plates a faceplate draws under its readouts and its Color
// slider when the panel shown is a picture of the user's own: a photo
// prints no recess for the slider and no calm patch under a number, so
// without a plate a readout vanishes over a bright or busy part of it.

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

namespace marivolute
{
class FaceplatePlates : public juce::Component
{
public:
    struct Plate
    {
        juce::Rectangle<int> area;
        juce::Colour fill;
        float corner = 3.0f;
        /** A readout the plate backs: its fill follows the readout's text
            colour as painted (plateFor), whatever the look set since. */
        const juce::Label* text = nullptr;
        /** A slot along the plate's middle, as a panel's recess for a slider. */
        bool groove = false;
    };

    FaceplatePlates();

    /** Replaces the plates (in this component's coordinates); none hides them all. */
    void setPlates (std::vector<Plate> plates);
    const std::vector<Plate>& getPlates() const noexcept { return shown; }

    /** A plate for text of this colour: dark under light text, light under
        dark text, opaque enough that the text reads at better than 4.5 : 1
        over black, white or anything between. */
    static juce::Colour plateFor (juce::Colour text);

    void paint (juce::Graphics& g) override;

private:
    std::vector<Plate> shown;
};
} // namespace marivolute
