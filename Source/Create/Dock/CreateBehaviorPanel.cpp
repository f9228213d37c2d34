/*
 * Edits the default value and the interaction feel of the selected control, and draws a small
 * preview of that default. refreshFromSession loads the controls with updating set, so the
 * handlers do not write the loaded values back, and fills rows, which decides both what is visible
 * and how resized lays it out. The feel sliders write to the session at once, while the default
 * slider stores pendingValue and lets a timer commit it. The preview reads the session, so it
 * follows a slider move only after that commit.
 */
#include "CreateBehaviorPanel.h"

#include "InspectorStyling.h"

#include "Create/Look/CreateStyle.h"
#include "Create/Model/CreateSession.h"
#include "UI/UiFonts.h"
#include "Util/Rounding.h"

#include <cmath>

namespace marivolute::create
{
CreateBehaviorPanel::CreateBehaviorPanel (CreateSession& s) : session (s)
{
    titleLabel.setText ("Behavior", juce::dontSendNotification);
    CreateStyle::styleValueLabel (titleLabel, 12.5f);
    subtitleLabel.setText ("Selected control only", juce::dontSendNotification);
    CreateStyle::styleCaptionLabel (subtitleLabel, 11.5f);
    subtitleLabel.setColour (juce::Label::textColourId, CreateStyle::textSecondary());

    CreateStyle::styleTitleLabel (defaultLabel, 11.5f);
    feelLabel.setText ("Interaction Feel", juce::dontSendNotification);
    dragLabel.setText ("Drag", juce::dontSendNotification);
    wheelLabel.setText ("Wheel", juce::dontSendNotification);
    responseLabel.setText ("Response", juce::dontSendNotification);
    for (auto* label : { &feelLabel, &dragLabel, &wheelLabel, &responseLabel })
        CreateStyle::styleTitleLabel (*label, 11.5f);

    defaultSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    // No text box: defaultLabel shows the value instead, formatted by the session.
    defaultSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    defaultSlider.setColour (juce::Slider::thumbColourId, CreateStyle::textBright());
    defaultSlider.setColour (juce::Slider::trackColourId, CreateStyle::accent());

    inspectors::styleInspectorSlider (dragSlider, 46, 18);
    // The ranges of the three feel sliders are fixed here, once. Only the default slider gets a
    // new range for each selection, in refreshFromSession.
    dragSlider.setRange (10.0, 400.0, 1.0);
    dragSlider.setTextValueSuffix ("%");
    inspectors::styleInspectorSlider (wheelSlider, 46, 18);
    wheelSlider.setRange (5.0, 200.0, 1.0);
    wheelSlider.setTextValueSuffix ("%");
    inspectors::styleInspectorSlider (responseSlider, 50, 18);
    responseSlider.setRange (0.0, 500.0, 1.0);
    responseSlider.setTextValueSuffix ("ms");

    resetButton.setTooltip ("Reset this selected control's interaction feel");

    for (auto* c : std::initializer_list<juce::Component*> { &titleLabel, &subtitleLabel, &defaultLabel, &defaultSlider,
                                                             &defaultToggle, &feelLabel, &dragLabel, &wheelLabel,
                                                             &responseLabel, &dragSlider, &wheelSlider,
                                                             &responseSlider, &resetButton })
        addAndMakeVisible (c);

    // The label follows every move at once, but the session is written only when the slider has
    // rested. Starting a running JUCE timer begins its interval again, so a drag with steps closer
    // together than commitDelayMs ends in one write, with the last value.
    defaultSlider.onValueChange = [this]
    {
        if (updating)
            return;
        pendingValue = defaultSlider.getValue();
        defaultLabel.setText ("Default " + session.formatSelectedValue (pendingValue), juce::dontSendNotification);
        startTimer (commitDelayMs);
    };

    // The switch has two states only, so it is written at once as 1.0 or 0.0 and skips the timer.
    defaultToggle.onClick = [this]
    {
        if (! updating)
            session.setSelectedValue (defaultToggle.getToggleState() ? 1.0 : 0.0);
    };

    // Unlike the default value, feel changes are not delayed: each step of a drag reaches the
    // session.
    dragSlider.onValueChange = [this]
    {
        if (! updating)
            session.setSelectedDragSensitivity (roundFeelValue (dragSlider.getValue()));
    };
    wheelSlider.onValueChange = [this]
    {
        if (! updating)
            session.setSelectedWheelSensitivity (roundFeelValue (wheelSlider.getValue()));
    };
    responseSlider.onValueChange = [this]
    {
        if (! updating)
            session.setSelectedVisualResponseMs (roundFeelValue (responseSlider.getValue()));
    };

    resetButton.onClick = [this]
    {
        if (updating)
            return;
        session.resetSelectedInteractionFeel();
        // Loads the sliders again, since the reset changed the session and not the controls.
        refreshFromSession();
    };
}

CreateBehaviorPanel::~CreateBehaviorPanel()
{
    // A move still waiting for the timer is dropped here; stopping writes nothing to the session.
    stopTimer();
}

// The feel sliders step by 1, so their values are whole already; this turns the double into the
// int that is handed to the session.
int CreateBehaviorPanel::roundFeelValue (double value)
{
    return marivolute::roundHalfAwayFromZero (value);
}

// Gives the place of value in the range as 0 to 1: 5 in 0 to 20 gives 0.25, and 30 gives 1. The
// lower limit on the divisor keeps an empty range from dividing by zero, so a value equal to both
// ends gives 0. A result that is not finite also becomes 0, so the drawing code gets usable
// coordinates.
double CreateBehaviorPanel::previewPosition (double value, double min, double max)
{
    const double t = (value - min) / juce::jmax (max - min, 0.0001);
    return std::isfinite (t) ? juce::jlimit (0.0, 1.0, t) : 0.0;
}

void CreateBehaviorPanel::timerCallback()
{
    // JUCE timers repeat until stopped, so this makes the commit happen once for each pause of the
    // slider.
    stopTimer();
    session.setSelectedValue (pendingValue);
}

void CreateBehaviorPanel::setTarget (const CreateSelectedTarget& newTarget)
{
    target = newTarget;
    refreshFromSession();
}

void CreateBehaviorPanel::refreshFromSession()
{
    // Blocks the handlers while the controls are loaded. Without it a change reported during
    // loading would be written back to the session as if the user had made it.
    const juce::ScopedValueSetter<bool> flag (updating, true);

    rows.hasParameter = session.selectionHasParameter();
    // This parameter is edited with the two-state toggle; any other uses the slider.
    rows.isCoreSwitch = target.parameter == "hq";
    rows.hasFeel = session.selectedHasInteractionFeel();
    rows.hasResponse = session.selectedHasVisualResponse();

    // Slider and toggle exclude each other, while the label serves both. Without a parameter all
    // three are hidden.
    defaultSlider.setVisible (rows.hasParameter && ! rows.isCoreSwitch);
    defaultLabel.setVisible (rows.hasParameter);
    defaultToggle.setVisible (rows.hasParameter && rows.isCoreSwitch);
    for (auto* c : std::initializer_list<juce::Component*> { &feelLabel, &subtitleLabel, &dragLabel, &dragSlider,
                                                             &wheelLabel, &wheelSlider, &resetButton })
        c->setVisible (rows.hasFeel);
    responseLabel.setVisible (rows.hasResponse);
    responseSlider.setVisible (rows.hasResponse);

    if (rows.hasParameter)
    {
        const auto range = session.getSelectedValueRange();
        // The range goes in before the value, because a JUCE slider limits a new value to its
        // current range: 5 loaded while the last control's range of 0 to 1 still held would become
        // 1.
        defaultSlider.setRange (range.first, range.second, target.parameter == "rate" ? 0.01 : 0.001);
        // Brings pendingValue in line with the session, so it does not keep the previous control's
        // value.
        pendingValue = session.getSelectedValue();
        defaultSlider.setValue (pendingValue, juce::dontSendNotification);
        defaultLabel.setText ("Default " + session.formatSelectedValue (pendingValue), juce::dontSendNotification);
        // The same limit as in the toggle preview: 0.5 already counts as Core 2.
        const bool core2 = pendingValue >= 0.5;
        defaultToggle.setButtonText (core2 ? "Core 2 default" : "Core 1 default");
        defaultToggle.setToggleState (core2, juce::dontSendNotification);
    }
    else
    {
        defaultLabel.setText ("Default none", juce::dontSendNotification);
    }

    if (rows.hasFeel)
    {
        dragSlider.setValue (session.getSelectedDragSensitivity(), juce::dontSendNotification);
        wheelSlider.setValue (session.getSelectedWheelSensitivity(), juce::dontSendNotification);
        responseSlider.setValue (session.getSelectedVisualResponseMs(), juce::dontSendNotification);
    }

    // The rows may have changed while the size did not, and JUCE calls resized by itself only for
    // a new size.
    resized();
    repaint();
}

void CreateBehaviorPanel::resized()
{
    // rows must be current: the layout places the controls according to what the last refresh
    // found the selection to have.
    const auto layout = inspectors::layoutBehavior (getWidth(), getHeight(), rows);
    titleLabel.setBounds (layout.title);
    defaultLabel.setBounds (layout.defaultLabel);
    defaultSlider.setBounds (layout.defaultSlider);
    defaultToggle.setBounds (layout.defaultToggle);
    feelLabel.setBounds (layout.feelLabel);
    subtitleLabel.setBounds (layout.subtitle);
    dragLabel.setBounds (layout.dragLabel);
    dragSlider.setBounds (layout.dragSlider);
    wheelLabel.setBounds (layout.wheelLabel);
    wheelSlider.setBounds (layout.wheelSlider);
    responseLabel.setBounds (layout.responseLabel);
    responseSlider.setBounds (layout.responseSlider);
    resetButton.setBounds (layout.reset);
}

void CreateBehaviorPanel::paint (juce::Graphics& g)
{
    CreateStyle::fillHeaderBand (g, getLocalBounds());
    CreateStyle::drawEtchedSeparator (g, { 12, 36, juce::jmax (getWidth() - 24, 0), 4 });
    // A selection without a parameter has no default to draw, so the preview area is left empty.
    if (session.selectionHasParameter())
        paintPreview (g, inspectors::behaviorPreviewArea (getLocalBounds()));
}

void CreateBehaviorPanel::paintPreview (juce::Graphics& g, juce::Rectangle<int> p) const
{
    CreateStyle::paintToggleChipF (g, p, true);
    g.setColour (CreateStyle::textSecondary().withAlpha (0.82f));
    g.setFont (marivolute::ui::makeUiFont (11.5f, true));
    g.drawText ("DEFAULT PREVIEW",
                juce::Rectangle<int> (p.getX() + 12, p.getY() + 10, juce::jmax (p.getWidth() - 24, 0),
                                      juce::jmin (juce::jmax (p.getHeight() - 20, 0), 18)),
                juce::Justification::centred, true);

    // The part of the card below the caption, kept from going negative in a small card. A card of
    // 200 x 180 leaves 164 x 100, starting 18 px in and 44 px down.
    const juce::Rectangle<int> box (p.getX() + 18, p.getY() + 44, juce::jmax (p.getWidth() - 36, 0),
                                    juce::jmax (juce::jmax (p.getHeight() - 72, 0) - 8, 0));
    const auto range = session.getSelectedValueRange();
    // Read from the session and not from pendingValue, so the drawing shows the stored default.
    const double value = session.getSelectedValue();
    const float t = (float) previewPosition (value, range.first, range.second);
    const int cw = box.getWidth(), ch = box.getHeight();

    switch (target.kind)
    {
        case CreateElementKind::toggleControl:
        {
            // The body is at most 112 px wide and stays centred in a wider box.
            const int sw = juce::jmin (cw, 112);
            const juce::Rectangle<float> body ((float) (box.getX() + (cw - sw) / 2), (float) (box.getY() + (ch - 36) / 2),
                                               (float) sw, 36.0f);
            g.setColour (juce::Colours::black.withAlpha (0.55f));
            g.fillRoundedRectangle (body, 5.0f);
            g.setColour (CreateStyle::accent().withAlpha (0.65f));
            g.drawRoundedRectangle (body, 5.0f, 1.0f);
            // The knob covers 48 percent of the body and rests at the right end when on, at the
            // left when off. At 112 px it is 53.76 wide, drawn 47.76 after the 3 px inset on each
            // side.
            const float knobW = 0.48f * (float) sw;
            const float knobX = value >= 0.5 ? body.getRight() - knobW : body.getX();
            g.setColour (CreateStyle::textBright().withAlpha (0.30f));
            g.fillRoundedRectangle ({ knobX + 3.0f, body.getY() + 3.0f, juce::jmax (knobW - 6.0f, 0.0f), 30.0f }, 4.0f);
            break;
        }
        case CreateElementKind::linearControl:
        {
            const int lw = juce::jmin (cw, 120);
            const juce::Rectangle<float> track ((float) (box.getX() + (cw - lw) / 2), (float) (box.getY() + (ch - 18) / 2),
                                                (float) lw, 18.0f);
            g.setColour (juce::Colours::black.withAlpha (0.72f));
            g.fillRoundedRectangle (track, 7.0f);
            g.setColour (CreateStyle::textBright().withAlpha (0.38f));
            // The filled part and the thumb share one position: with t 0.25 on a 120 px track the
            // fill ends at 30 px, and the 8 px wide thumb is centred there, from 26 to 34.
            g.fillRoundedRectangle (track.withWidth (t * (float) lw), 7.0f);
            const auto edge = CreateStyle::accent().withAlpha (0.76f);
            g.setColour (edge);
            g.drawRoundedRectangle (track, 7.0f, 1.0f);
            g.fillEllipse (track.getX() + t * (float) lw - 4.0f, track.getY() + 2.0f, 8.0f, 14.0f);
            break;
        }
        // These kinds have no drawing of their own and share the knob, as does any value not named
        // here.
        case CreateElementKind::none:
        case CreateElementKind::engine:
        case CreateElementKind::background:
        case CreateElementKind::rotaryControl:
        case CreateElementKind::valueLabel:
        case CreateElementKind::dspModule:
        default:
        {
            // The knob follows the smaller side of the box between 48 and 104 px. A box smaller
            // than 48 still gets a 48 px knob, centred on it and reaching past its edges.
            const int d = juce::jlimit (48, 104, juce::jmin (cw, ch));
            const juce::Rectangle<float> knob ((float) (box.getX() + (cw - d) / 2), (float) (box.getY() + (ch - d) / 2),
                                               (float) d, (float) d);
            g.setGradientFill (juce::ColourGradient (CreateStyle::textBright().withAlpha (0.48f), knob.getTopLeft(),
                                                     juce::Colours::black, knob.getBottomRight(), false));
            g.fillEllipse (knob);
            g.setColour (CreateStyle::accent().withAlpha (0.75f));
            g.drawEllipse (knob, 1.0f);
            const float a = (1.25f + 1.5f * t) * juce::MathConstants<float>::pi;
            const auto centre = knob.getCentre();
            // A share of the diameter, not of the radius: a 100 px knob has a 36 px pointer, which
            // ends 14 px inside the rim.
            const float reach = 0.36f * (float) d;
            g.setColour (juce::Colours::black.withAlpha (0.82f));
            g.drawLine ({ centre, centre + juce::Point<float> (reach * std::cos (a), reach * std::sin (a)) }, 2.0f);
            break;
        }
    }
}
} // namespace marivolute::create
