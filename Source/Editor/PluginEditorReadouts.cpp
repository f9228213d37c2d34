// The six value readouts under the controls: their fonts, colours and
// styles, the text they show, and typed values read back.

#include "PluginEditor.h"
#include "PluginEditorFaceplatePort.h"
#include "FaceplateArrangement.h"
#include "FaceplateSkin.h"

#include "../Processor/PluginProcessor.h"

namespace faceplate = marivolute::faceplate;

// The order rate, depth, offset, width, color, mix is a contract: captionLabels, the ids in
// connectReadouts and the arrays of an arrangement are matched to it by index alone. The pointers
// refer to the editor's own members and pass no ownership.
std::array<marivolute::ui::LabelWithContainer*, 6> MarivolutePluginEditor::readoutLabels() noexcept
{
    return { &rateReadout, &depthReadout, &offsetReadout, &widthReadout, &colorReadout, &mixReadout };
}

std::array<marivolute::ui::LabelWithContainer*, 6> MarivolutePluginEditor::captionLabels() noexcept
{
    return { &rateCaption, &depthCaption, &offsetCaption, &widthCaption, &colorCaption, &mixCaption };
}

// Needs productTypefaces to exist already, as it is dereferenced here. The font is a starting
// value; applyReadoutArrangement later sets another.
void MarivolutePluginEditor::setupCaption (marivolute::ui::LabelWithContainer& caption, const juce::String& text)
{
    addAndMakeVisible (caption);
    caption.setText (text, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    caption.setColour (juce::Label::textColourId, juce::Colours::white);
    caption.setFont (productTypefaces->getFont (2, 14.0f * layoutScale, 10.5f));
}

// Gives the six readouts a common look to start with. The font, justification and visibility are
// set again per control by applyReadoutArrangement, and the colour by applyValueReadoutColours.
void MarivolutePluginEditor::setupReadouts()
{
    const auto font = marivolute::ui::makeValueTextFont (productTypefaces.get(), 15.3f * layoutScale, valueFontId, valueTextBold);
    for (auto* readout : readoutLabels())
    {
        addAndMakeVisible (*readout);
        readout->setJustificationType (juce::Justification::centredRight);
        readout->setEditingLocked (true);
        readout->setFont (font);
        readout->setColour (juce::Label::textColourId, juce::Colour (0xff9dbd78));
    }
}

// Hides the six captions and sets the mix readout smaller than the starting size, 11.5 against
// 15.3 before scaling. Not permanent: applyReadoutArrangement shows captions again where the
// arrangement asks for names.
void MarivolutePluginEditor::hideCaptions()
{
    for (auto* caption : captionLabels())
        caption->setVisible (false);
    mixReadout.setFont (marivolute::ui::makeValueTextFont (productTypefaces.get(), 11.5f * layoutScale, valueFontId, valueTextBold));
    applyEngineSkinToControls();
}

// Links each slider with its readout in both directions: moving the slider rewrites the text, and
// text typed into the readout is committed to the slider. Sliders, readouts and ids are paired by
// index, so the three lists must keep the same order.
void MarivolutePluginEditor::connectReadouts()
{
    static const char* const ids[6] = { "rate", "depth", "offset", "width", "color", "mix" };
    auto sliders = faceplateSliders();
    auto readouts = readoutLabels();

    for (size_t i = 0; i < 6; ++i)
    {
        auto* slider = sliders[i];
        auto* readout = readouts[i];
        const juce::String id (ids[i]);
        // The id is captured by value because the local string is gone once the loop moves on,
        // while the callback lives on.
        slider->onValueChange = [this, slider, readout, id] { updateValueReadout (*readout, (float) slider->getValue(), id); };
        readout->onValueEntered = [this, slider, readout, id] (const juce::String& text)
        {
            const bool taken = commitTypedValue (*slider, id, text);
            // Reads the slider back after the commit instead of echoing the typed text, so the
            // readout shows the value really held, also when the entry was not taken.
            updateValueReadout (*readout, (float) slider->getValue(), id);
            readout->repaint();
            repaint();
            return taken;
        };
    }
    // The callbacks run on later changes, so the first texts have to be written here.
    for (size_t i = 0; i < 6; ++i)
        updateValueReadout (*readouts[i], (float) sliders[i]->getValue(), ids[i]);
}

void MarivolutePluginEditor::updateValueReadout (marivolute::ui::LabelWithContainer& readout, float value,
                                                 const juce::String& id)
{
    // The host shows the same text for the parameter.
    readout.setTextAnimated (processor.formatParameterValue (id, value));
    // create may be null, in which case there is no preview to follow the value.
    if (create != nullptr)
        create->hosting.followValueInTextPreview (id);
}

// Looks up a colour per control from the engine's visual and the layout, and gives it to both of
// the label's colour settings so they agree.
void MarivolutePluginEditor::applyValueReadoutColours (const marivolute::CustomEngineVisual& visual)
{
    auto readouts = readoutLabels();
    for (int c = 0; c < 6; ++c)
    {
        const auto colour = marivolute::skin::readoutTextColour (visual, layout, c);
        readouts[(size_t) c]->setColour (juce::Label::textColourId, colour);
        readouts[(size_t) c]->setValueTextColour (colour);
        readouts[(size_t) c]->repaint();
    }
    // The plates hold pointers to these readouts, so they are redrawn along with them.
    faceplatePlates.repaint();
}

// Puts an arrangement on screen: bounds, fonts and visibility for each control first, then the
// value styles, the HQ label and finally the plates. It can be called again for a new arrangement,
// as each call sets these properties afresh.
void MarivolutePluginEditor::applyReadoutArrangement (const faceplate::FaceplateArrangement& a, const juce::Font& captionFont)
{
    auto readouts = readoutLabels();
    auto captions = captionLabels();
    for (int c = 0; c < faceplate::numControls; ++c)
    {
        auto& readout = *readouts[(size_t) c];
        readout.setBounds (a.readouts[(size_t) c]);
        readout.setVisible (a.visible[(size_t) c]);
        readout.setJustificationType (a.readoutJustification);
        readout.setFont (marivolute::ui::makeValueTextFont (productTypefaces.get(), a.readoutFontHeights[(size_t) c],
                                                            a.readoutFontIds[(size_t) c], valueTextBold));
        captions[(size_t) c]->setBounds (a.captions[(size_t) c]);
        captions[(size_t) c]->setFont (captionFont);
        // A caption needs three things: names are drawn at all, this caption is wanted, and its
        // control is visible. A hidden control therefore leaves no stray name behind.
        captions[(size_t) c]->setVisible (a.namesDrawn && a.captionShown[(size_t) c] && a.visible[(size_t) c]);
    }

    const int engine = processor.getActiveEngineIndex();
    // The first four controls take their style from the layout and the active engine; color and
    // mix get theirs from the arrangement below.
    for (int k = 0; k < 4; ++k)
        marivolute::ui::applyValueLabelStyle (layout, engine, k, *readouts[(size_t) k]);
    marivolute::ui::applyValueLabelStyle (a.colorStyle, colorReadout);
    marivolute::ui::applyValueLabelStyle (a.mixStyle, mixReadout);

    hqLabel.setFont (captionFont);
    hqLabel.setBounds (a.hqLabel);
    hqLabel.setVisible (a.namesDrawn && a.hqVisible);

    // Plates under the readouts and the Color slider where the panel is a
    // picture that prints none, in the faceplate's coordinates.
    std::vector<marivolute::FaceplatePlates::Plate> plates;
    // Without drawn names the list stays empty, and passing it on still matters: it replaces the
    // plates of an earlier arrangement.
    if (a.namesDrawn)
    {
        // Bounds are relative to the editor while plates are relative to the faceplate. With the
        // faceplate starting at x = 20, a readout at x = 140 gets its plate at 120.
        const auto origin = getFaceplateBounds().getPosition();
        for (int c = 0; c < faceplate::numControls; ++c)
            if (a.visible[(size_t) c])
                plates.push_back ({ a.readouts[(size_t) c] - origin, {}, 3.0f, readouts[(size_t) c] });
        if (! a.colorPlate.isEmpty())
        {
            // Half the track's height is passed along, so a track 12 pixels high gives 6.
            const auto track = a.colorPlate - origin;
            // Light, so the thumb's dark metal stands out of it, with the slot it runs in.
            plates.push_back ({ track, juce::Colour (0xffe4e0d8).withAlpha (0.95f), (float) track.getHeight() * 0.5f, nullptr, true });
        }
    }
    faceplatePlates.setPlates (std::move (plates));
}
