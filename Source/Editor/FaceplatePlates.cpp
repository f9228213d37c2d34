/*
 * Draws a list of rounded plates, handed over whole by setPlates, in list order, so a later plate
 * covers an earlier one where they overlap. Mouse clicks pass through the component. A plate tied
 * to a label reads that label's text colour at each paint through a plain pointer, so the label
 * must outlive its entry in the list.
 */
#include "FaceplatePlates.h"

namespace marivolute
{
FaceplatePlates::FaceplatePlates()
{
    setInterceptsMouseClicks (false, false);
}

void FaceplatePlates::setPlates (std::vector<Plate> plates)
{
    shown = std::move (plates);
    repaint();
}

juce::Colour FaceplatePlates::plateFor (juce::Colour text)
{
    return text.getPerceivedBrightness() >= 0.5f ? juce::Colour (0xff0b0d10).withAlpha (0.84f)
                                                  : juce::Colour (0xfff4f2ec).withAlpha (0.88f);
}

void FaceplatePlates::paint (juce::Graphics& g)
{
    for (const auto& plate : shown)
    {
        const auto r = plate.area.toFloat();
        const auto fill = plate.text != nullptr ? plateFor (plate.text->findColour (juce::Label::textColourId)) : plate.fill;
        g.setColour (fill);
        g.fillRoundedRectangle (r, plate.corner);
        // A hairline edge keeps the plate's outline over a picture of its own colour.
        const bool dark = fill.getPerceivedBrightness() < 0.5f;
        g.setColour ((dark ? juce::Colours::white : juce::Colours::black).withAlpha (0.22f));
        g.drawRoundedRectangle (r.reduced (0.5f), plate.corner, 1.0f);
        if (plate.groove)
        {
            // The slot has round ends: a plate 20 pixels high gets one 2.8 thick, 10 in from
            // either end.
            const float t = juce::jmax (2.0f, r.getHeight() * 0.14f), inset = r.getHeight() * 0.5f;
            g.setColour ((dark ? juce::Colours::white : juce::Colours::black).withAlpha (0.5f));
            g.fillRoundedRectangle (r.getX() + inset, r.getCentreY() - t * 0.5f, juce::jmax (0.0f, r.getWidth() - 2.0f * inset), t, t * 0.5f);
        }
    }
}
} // namespace marivolute
