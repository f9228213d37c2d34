/*
 * Adapts two parts of JUCE's audio settings window: the text shown in an empty device box and the
 * input level meter. The box text is swapped only while painting, so the label and the box keep
 * JUCE's own entry and selection.
 */
#include "StandaloneLookAndFeel.h"

#include <cmath>

namespace marivolute::ui
{
namespace
{
/** JUCE's audio settings list this entry last in every device box. */
juce::String jucesNoDeviceEntry() { return "<< " + TRANS ("none") + " >>"; }
} // namespace

juce::String StandaloneLookAndFeel::deviceBoxText (const juce::ComboBox& box)
{
    // All three conditions must hold. If real devices are listed beside the none entry, choosing
    // none still shows JUCE's text. The comparison goes through the same translation as the entry,
    // so it also matches in other languages.
    const bool nothingListed = box.getNumItems() == 1 && box.getItemId (0) == -1
                               && box.getItemText (0) == jucesNoDeviceEntry();
    return nothingListed && box.getSelectedId() == -1 ? juce::String (noDeviceText) : box.getText();
}

void StandaloneLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    auto* box = dynamic_cast<juce::ComboBox*> (label.getParentComponent());
    // The null test comes first because labels outside a combo box also arrive here. When the text
    // needs no replacing, the stock drawing is used.
    if (box == nullptr || label.isBeingEdited() || deviceBoxText (*box) == label.getText())
    {
        juce::LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    // As JUCE draws a label, with the sentence in place of "<< none >>".
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    const float alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto font = getLabelFont (label);
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (font);
    // The line limit is the number of whole lines that fit: 40 pixels of height with a 15 pixel
    // font allow 2, and a very low box still gets 1.
    g.drawFittedText (deviceBoxText (*box), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
    g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    g.drawRect (label.getLocalBounds());
}

void StandaloneLookAndFeel::drawLevelMeter (juce::Graphics& g, int width, int height, float level)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId).darker (0.4f));
    g.fillRoundedRectangle (bounds, 3.0f);

    // JUCE feeds the meter exp (log (level) / 3): silence gives 0 or NaN.
    const float shown = std::isfinite (level) ? juce::jlimit (0.0f, 1.0f, level) : 0.0f;
    constexpr int blocks = 7;
    // A level of 0.8 gives 5.6, so 6 blocks light: five green and one yellow. The red one needs
    // about 0.93.
    const int lit = juce::roundToInt ((float) blocks * shown);
    const auto inner = bounds.reduced (3.0f, 3.0f);
    const float blockWidth = inner.getWidth() / (float) blocks;

    for (int i = 0; i < blocks; ++i)
    {
        const auto block = juce::Rectangle<float> (inner.getX() + (float) i * blockWidth, inner.getY(), blockWidth,
                                                    inner.getHeight())
                               .reduced (1.0f, 0.0f);
        // Unlit blocks are still drawn, faintly, so the meter keeps its full outline at silence.
        if (i >= lit)
            g.setColour (juce::Colours::white.withAlpha (0.07f));
        else if (i < blocks - 2)
            g.setColour (juce::Colour (0xff5fd07a));
        else if (i < blocks - 1)
            g.setColour (juce::Colour (0xffe8c14a));
        else
            g.setColour (juce::Colour (0xffe85a4a));
        g.fillRoundedRectangle (block, 1.5f);
    }
}

StandaloneLookAndFeel& getStandaloneLookAndFeel()
{
    // Built on the first call and shared by every caller until the program ends.
    static StandaloneLookAndFeel instance;
    return instance;
}
} // namespace marivolute::ui
