// Applies the faceplate arrangement (bounds, fonts, justification,
// visibility, feel, readout styles, popup colours) to the editor's
// components. The arrangement itself is computed from the layout and the
// visual shown; this file only hands its results to the components.

#include "PluginEditor.h"
#include "FaceplateArrangement.h"

#include "../Processor/PluginProcessor.h"
#include "../UI/KnobSweep.h"

namespace faceplate = marivolute::faceplate;

// Measures the captions, has arrangeFaceplate work out every position and style from the current
// layout, visual and engine, then hands the results to the controls. It keeps no state of its own,
// so it can be run again after any of those inputs change.
void MarivolutePluginEditor::applyEngineSkinToControls()
{
    const auto captionFont = productTypefaces->getFont (2, faceplate::captionFontHeight (layoutScale), 10.5f);

    faceplate::ArrangementInput in;
    in.layout = &layout;
    in.visual = &currentVisual;
    in.engineIndex = processor.getActiveEngineIndex();
    in.layoutScale = layoutScale;
    in.faceplate = getFaceplateBounds();
    // Measured in the same font that applyReadoutArrangement gets below, so the widths used for
    // placing belong to the captions shown.
    in.captionWidths = faceplate::measureCaptionWidths (captionFont);
    const auto a = faceplate::arrangeFaceplate (in);

    auto sliders = faceplateSliders();
    for (int c = 0; c < faceplate::numControls; ++c)
    {
        auto& slider = *sliders[(size_t) c];
        slider.setBounds (a.controls[(size_t) c]);
        slider.setVisible (a.visible[(size_t) c]);
        slider.setDragSensitivityScale (a.dragSensitivity[(size_t) c]);
        slider.setWheelSensitivityScale (a.wheelSensitivity[(size_t) c]);
        // The color slider is linear, so a sweep in degrees applies to the five rotary knobs
        // alone.
        if (&slider != &colorSlider)
            marivolute::ui::setKnobSweepProperties (slider, a.knobSweepStartDeg, a.knobSweepEndDeg, a.knobFrameCount);
    }
    // JUCE does not clip an unclipped component's painting to its bounds, so these knobs can then
    // draw over their surroundings. The mix knob keeps its own setting.
    for (auto* knob : { &rateKnob, &depthKnob, &offsetKnob, &widthKnob })
        knob->setPaintingIsUnclipped (a.knobsUnclipped);

    applyReadoutArrangement (a, captionFont);

    hqSwitch.setBounds (a.hqSwitch);
    hqSwitch.setVisible (a.hqVisible);

    const auto& colours = a.popupColours;
    customLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, colours.menuBackground);
    customLookAndFeel.setColour (juce::PopupMenu::textColourId, colours.menuText);
    customLookAndFeel.setColour (juce::PopupMenu::headerTextColourId, colours.menuHeaderText);
    customLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, colours.menuHighlightedBackground);
    customLookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, colours.menuHighlightedText);
    customLookAndFeel.setColour (juce::TooltipWindow::backgroundColourId, colours.tooltipBackground);
    customLookAndFeel.setColour (juce::TooltipWindow::textColourId, colours.tooltipText);
    customLookAndFeel.setColour (juce::TooltipWindow::outlineColourId, colours.tooltipOutline);
    customLookAndFeel.setPopupMenuFontHeight (a.popupMenuFontHeight);

    // Comes last because it goes by the sizes the controls are drawn at, which the setBounds calls
    // above may have changed.
    updateSkinFrameSide();
}
