// The six faceplate sliders and the HQ switch: styles, tooltips,
// double-click values, skews and attachments to the host parameters, the
// readouts that show and accept their tuned values, and the Rate knob's
// tempo-sync pop-up.

#include "PluginEditor.h"
#include "PluginEditorOverlays.h"

#include "../Processor/PluginProcessor.h"
#include "../UI/RateSyncOverlay.h"

#include <cmath>

namespace
{
// What one faceplate slider needs at setup. All members point to string literals, so the rows can
// be read at any time without ownership.
struct ControlText
{
    // Serves both as the host parameter's id and as the key controlTooltip searches by.
    const char* id;
    const char* caption;
    // UTF-8 text: the degree signs are written as raw bytes, so it has to go through
    // String::fromUTF8 unless it is known to be ASCII.
    const char* tooltip;
};

// The row order must match faceplateSliders() and captionLabels(), because setupFaceplateControls
// pairs the three by index. A row moved here alone would give a slider another control's parameter
// id.
const ControlText controlTexts[6] = {
    // The range is written in from the knob's tuning (rateTooltip).
    { "rate", "RATE",
      "LFO Speed: Controls the modulation rate from %low% Hz (slow, lush) to %high% Hz (fast, vibrato). Lower values "
      "create classic chorus, higher values add movement." },
    { "depth", "DEPTH",
      "Modulation Depth: Controls how much the delay time is modulated. 0% = no delay-time modulation, not bypass. "
      "100% = maximum modulation. Engine-specific scaling applied." },
    { "offset", "OFFSET",
      "LFO Phase Offset: Shifts the modulation phase from 0\xc2\xb0 to 180\xc2\xb0. Useful for stereo width and "
      "avoiding phase cancellation." },
    { "width", "WIDTH",
      "Stereo Width: Controls the stereo spread from 0% (mono) to 200% (wide). Adjusts the phase relationship "
      "between left and right channels." },
    { "color", "COLOR",
      "Tone/Character: Engine-specific parameter. Green=bloom (wet body/softness), Blue=focus (wet "
      "clarity/presence), Red core 1=post-chorus drive, Red core 2=tape tone+drive, Purple=warp/orbit shape, "
      "Black=modulation intensity/ensemble spread." },
    { "mix", "MIX",
      "Dry/Wet Mix: Blends the original signal (0%) with the processed signal (100%). 50% = equal blend." },
};

const char* const factoryHqTooltip = "HQ: Switches this engine between its normal and its high-quality form.";
const char* const coreSwitchTooltip = "Core Switch: Chooses core 1 or core 2 for switchable engines.";

/** A rate in Hz as a musician reads it: up to three decimals, no trailing zeros. */
juce::String hzText (float hz)
{
    auto text = juce::String (hz, 3);
    // Trimming zeros is only right behind a decimal point: "0.500" becomes "0.5" and "20.000"
    // becomes "20", but a bare "20" would shrink to "2".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text;
}

// Stands in when the host has given no tempo, so that the divisions can still be offered.
constexpr double defaultTempoBpm = 120.0;
// Upper limit for the rates offered in the pop-up, even where the knob's tuned range goes higher.
constexpr double highestSyncRateHz = 20.0;
} // namespace

// A linear search that returns the stored text as it is. For "rate" it still holds the %low% and
// %high% marks, which refreshControlTooltips fills in.
const char* MarivolutePluginEditor::controlTooltip (const juce::String& parameterId)
{
    for (const auto& c : controlTexts)
        if (parameterId == c.id)
            return c.tooltip;
    return nullptr;
}

void MarivolutePluginEditor::setupFaceplateControls()
{
    auto sliders = faceplateSliders();
    auto captions = captionLabels();
    for (size_t i = 0; i < sliders.size(); ++i)
        setupFaceplateControl (*sliders[i], *captions[i], controlTexts[i].caption, controlTexts[i].id);

    setupSliderStyles();

    for (size_t i = 0; i < sliders.size(); ++i)
    {
        // A parameter without a tuning range gets 1.0, which means no skew.
        const auto* range = processor.getTuningRange (controlTexts[i].id);
        const double skew = range != nullptr ? (double) range->uiSkew.load() : 1.0;
        // A skew must be positive and finite for the slider's own arithmetic.
        sliders[i]->setSkewFactor (std::isfinite (skew) && skew > 0.0 ? skew : 1.0, false);
    }

    createSliderAttachments();
}

void MarivolutePluginEditor::setupFaceplateControl (marivolute::ui::SmoothedSlider& slider,
                                                   marivolute::ui::LabelWithContainer& caption, const juce::String& captionText,
                                                   const juce::String& id)
{
    addAndMakeVisible (slider);
    setupCaption (caption, captionText);

    // The rate text is left out here because its range marks would show; refreshControlTooltips
    // sets that tooltip.
    if (auto* tip = controlTooltip (id); tip != nullptr && id != "rate")
        slider.setTooltip (juce::String::fromUTF8 (tip));

    if (auto* param = processor.getParameters().getParameter (id))
    {
        // Both branches give a value in the slider's own units. For rate it is the knob value that
        // plays 1 Hz; for the others, the parameter's normalised default converted back to its
        // range.
        const double resetValue = id == "rate" ? (double) processor.mapFromTunedValue ("rate", 1.0f)
                                               : (double) param->convertFrom0to1 (param->getDefaultValue());
        // With the modifier given, an Alt-click resets the slider as a double-click does.
        slider.setDoubleClickReturnValue (true, resetValue, juce::ModifierKeys::altModifier);
    }

    if (id == "rate")
    {
        // Worked out anew at each call, so it follows the tuning in force then, while the value
        // set above is fixed at setup.
        slider.getDoubleClickValue = [this] { return (double) processor.mapFromTunedValue ("rate", 1.0f); };
        slider.onMouseUp = [this, &slider] (const juce::MouseEvent& e)
        {
            // JUCE still reports the released button in a mouse-up event, so this picks out the
            // right click.
            if (e.mods.isRightButtonDown())
                showRateSyncOverlay (slider);
        };
    }
}

void MarivolutePluginEditor::setupSliderStyles()
{
    const std::pair<juce::Slider*, const char*> rotaries[] = {
        { &rateKnob, "Rate" }, { &depthKnob, "Depth" }, { &offsetKnob, "Offset" }, { &widthKnob, "Width" }, { &mixKnob, "Mix" }
    };
    for (auto& [slider, name] : rotaries)
    {
        slider->setComponentID (name);
        slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    }
    colorSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    colorSlider.setVelocityBasedMode (false);
    colorSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    mixKnob.setName ("Mix");
    // Runs after addAndMakeVisible, so the arrangement's visibility has the last word and can hide
    // a slider.
    applyEngineSkinToControls();
}

// Each attachment takes the range and value from its parameter and then keeps slider and parameter
// in step. It refers to the slider, so it must go first; the class declares the attachments after
// the sliders, and members are destroyed in reverse order.
void MarivolutePluginEditor::createSliderAttachments()
{
    auto& tree = processor.getParameters();
    using Attachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    rateAttachment = std::make_unique<Attachment> (tree, "rate", rateKnob);
    depthAttachment = std::make_unique<Attachment> (tree, "depth", depthKnob);
    offsetAttachment = std::make_unique<Attachment> (tree, "offset", offsetKnob);
    widthAttachment = std::make_unique<Attachment> (tree, "width", widthKnob);
    colorAttachment = std::make_unique<Attachment> (tree, "color", colorSlider);
    mixAttachment = std::make_unique<Attachment> (tree, "mix", mixKnob);
}

void MarivolutePluginEditor::setupHqSwitch()
{
    addAndMakeVisible (hqSwitch);
    addAndMakeVisible (hqLabel);
    // The art behind shows through, so JUCE has to paint what lies beneath the switch and its
    // label.
    hqSwitch.setOpaque (false);
    hqLabel.setOpaque (false);
    hqLabel.setText ("HQ", juce::dontSendNotification);
    hqLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    hqLabel.setJustificationType (juce::Justification::centred);
    hqLabel.setVisible (false); // the factory art carries the caption; the arrangement shows it over a picture of the user's

    // One handler serves value changes and animation frames. It passes the new state to the
    // look-and-feel before asking for repaints, so that the next paint finds that state.
    auto onState = [this]
    {
        // Once the editor is being taken down, a late callback must not touch its components.
        if (tearingDown.load())
            return;
        feedHqStateToLookAndFeel();
        repaintHqLitOverlay();
        for (juce::Component* c : { (juce::Component*) &hqSwitch, (juce::Component*) &rateKnob, (juce::Component*) &depthKnob,
                                    (juce::Component*) &offsetKnob, (juce::Component*) &widthKnob })
            c->repaint();
    };
    hqSwitch.onValueChange = onState;
    hqSwitch.onAnimationFrame = onState;
    applyEngineSkinToControls();
}

// Builds the rate text from the untouched template each time, so the marks are there to fill on
// every call. The ends are sorted because tuning may map the range's start to the higher rate:
// ends of 8 and 0.05 read as "0.05 Hz" to "8 Hz".
void MarivolutePluginEditor::refreshControlTooltips (bool factoryEngine)
{
    if (auto* param = processor.getParameters().getParameter ("rate"))
    {
        const auto& range = param->getNormalisableRange();
        const float a = processor.mapToTunedValue ("rate", range.start);
        const float b = processor.mapToTunedValue ("rate", range.end);
        rateKnob.setTooltip (juce::String (controlTooltip ("rate"))
                                 .replace ("%low%", hzText (juce::jmin (a, b)))
                                 .replace ("%high%", hzText (juce::jmax (a, b))));
    }
    hqSwitch.setTooltip (factoryEngine ? factoryHqTooltip : coreSwitchTooltip);
}

void MarivolutePluginEditor::feedHqStateToLookAndFeel()
{
    // The amount can be part way during an animation, while the value is the setting itself,
    // counted as on from 0.5 upwards.
    customLookAndFeel.setHqSwitchState (hqSwitch.getOnAmount(), hqSwitch.isAnimating(), hqSwitch.getValue() >= 0.5);
}

void MarivolutePluginEditor::setupHqSwitchAndReadouts()
{
    setupHqSwitch();
    hqAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.getParameters(), "hq",
                                                                                           hqSwitch);
    // Called explicitly because the attachment triggers no change callback when the parameter
    // already equals the switch's value.
    feedHqStateToLookAndFeel();
    // A null custom engine id means that a factory engine plays.
    refreshControlTooltips (processor.getCustomEngineId().isNull());
    setupReadouts();
    hideCaptions();
    connectReadouts();
}

//==============================================================================
bool MarivolutePluginEditor::commitTypedValue (juce::Slider& slider, const juce::String& id, const juce::String& text)
{
    // The host reads typed text by the same rules.
    const auto value = processor.parseParameterText (id, text);
    // Leaves before anything is written, so unreadable text changes neither the parameter nor the
    // slider.
    if (! value)
        return false;
    // A value out of range goes to the nearest end: on a slider from 0 to 1, 1.4 becomes 1.
    const double p = juce::jlimit (slider.getMinimum(), slider.getMaximum(), (double) *value);

    if (auto* param = processor.getParameters().getParameter (id))
    {
        // One host gesture around the edit, as a drag makes one.
        param->beginChangeGesture();
        // The host takes normalised values, so the slider's value is converted first and limited
        // against rounding past 0 or 1.
        param->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, param->convertTo0to1 ((float) p)));
        param->endChangeGesture();
    }
    else
    {
        slider.setValue (p, juce::sendNotificationAsync);
    }
    // Shows the value at once but silently: the parameter has it already, and a notification would
    // send it through the attachment a second time.
    slider.setValue (p, juce::dontSendNotification);
    return true;
}

//==============================================================================
void MarivolutePluginEditor::showRateSyncOverlay (juce::Slider& rate)
{
    // Closes any earlier pop-up first, so at most one exists, and none stays open when the tempo
    // check below returns.
    rateSyncOverlay.reset();

    // The audio thread keeps the host's tempo: 0 means none was given
    // (120 BPM), below 0 that the host gave one of 0 or less (no pop-up).
    const double hostTempo = processor.getHostTempoBpm();
    if (hostTempo < 0.0)
        return;
    const double bpm = hostTempo > 0.0 ? hostTempo : defaultTempoBpm;

    const double current = processor.mapToTunedValue ("rate", (float) rate.getValue());
    const double a = processor.mapToTunedValue ("rate", (float) rate.getMinimum());
    const double b = processor.mapToTunedValue ("rate", (float) rate.getMaximum());
    // The tuned rate may run either way along the knob, so the ends are sorted. A range reaching
    // 30 Hz is then cut to 20.
    const double low = juce::jmin (a, b);
    const double high = juce::jmin (juce::jmax (a, b), highestSyncRateHz);

    // A division is the one in use when choosing it would leave the knob
    // where it is: the knob moves on the parameter's grid, which lies
    // further apart in Hz than any fixed tolerance at the fast end.
    const double knobNow = snapRateKnobValue (rate.getValue());
    // A ten-thousandth of the knob's range, and at least 0.0001, to absorb float rounding: a range
    // of 1 gives 0.0001, a range of 100 gives 0.01.
    const double sameSetting = 1.0e-4 * juce::jmax (1.0, rate.getMaximum() - rate.getMinimum());
    // The limits and the knob's position are copied, so the answers refer to the moment the pop-up
    // was opened.
    const auto inUse = [this, low, high, knobNow, sameSetting] (double hz)
    { return std::abs (rateKnobValueFor (hz, low, high) - knobNow) <= sameSetting; };

    rateSyncOverlay = std::make_unique<marivolute::ui::RateSyncOverlay>();
    rateSyncOverlay->setTempoAndRange (bpm, current, low, high, inUse);
    // The slider and the pop-up are both direct children of the editor, and the pop-up covers it
    // from the origin, so these coordinates hold in both.
    rateSyncOverlay->setAnchor (rate.getBounds().getCentre());

    juce::Component::SafePointer<MarivolutePluginEditor> weak (this);
    rateSyncOverlay->onRateSelected = [weak, low, high, bpm] (double hz)
    {
        if (weak != nullptr)
            weak->onRateSyncSelected (hz, low, high, bpm);
    };
    rateSyncOverlay->onDismiss = [weak]
    {
        if (weak != nullptr)
            weak->dismissRateSyncOverlay();
    };

    addAndMakeVisible (*rateSyncOverlay);
    rateSyncOverlay->setBounds (getLocalBounds());
    // A component can take the keyboard focus only once it is showing, so this follows
    // addAndMakeVisible.
    rateSyncOverlay->grabKeyboardFocus();
}

double MarivolutePluginEditor::rateKnobValueFor (double hz, double low, double high) const
{
    // A rate beyond the limits lands on the nearest one: 32 Hz with a high of 20 is searched as
    // 20.
    const double target = juce::jlimit (low, high, hz);
    double lo = rateKnob.getMinimum(), hi = rateKnob.getMaximum();
    for (int step = 0; step < 30; ++step)
    {
        const double mid = (lo + hi) / 2.0;
        if (target > processor.mapToTunedValue ("rate", (float) mid))
            lo = mid;
        else
            hi = mid;
    }
    return snapRateKnobValue (juce::jlimit (rateKnob.getMinimum(), rateKnob.getMaximum(), (lo + hi) / 2.0));
}

// Without the parameter there is no grid, and the value comes back unchanged. With a step of 0.01,
// 0.337 becomes 0.34.
double MarivolutePluginEditor::snapRateKnobValue (double value) const
{
    // The knob takes what the parameter stores, which lies on its grid.
    if (auto* param = processor.getParameters().getParameter ("rate"))
        return (double) param->getNormalisableRange().snapToLegalValue ((float) value);
    return value;
}

// Moves the knob inside one host gesture, then hands the processor the length of a cycle in beats,
// bpm / (60 * hz): at 120 BPM, 2 Hz is 1 beat and 0.5 Hz is 4. That length comes from the chosen
// rate, not from the knob's snapped value, so the grid does not make the division inexact.
void MarivolutePluginEditor::onRateSyncSelected (double hz, double low, double high, double bpm)
{
    // Written as a negation so that NaN is refused along with zero and negative rates; hz is a
    // divisor below.
    if (! (hz > 0.0))
        return;

    const double value = rateKnobValueFor (hz, low, high);

    // The attachment sets "rate" when the slider moves; the gesture around
    // it tells the host that this is one edit.
    auto* param = processor.getParameters().getParameter ("rate");
    if (param != nullptr)
        param->beginChangeGesture();
    // Must be synchronous: the attachment then writes the parameter before endChangeGesture,
    // whereas a later notification would fall outside the gesture.
    rateKnob.setValue (value, juce::sendNotificationSync);
    if (param != nullptr)
        param->endChangeGesture();
    // The knob shows the rate on its steps; the LFO plays the division at
    // the host's tempo, whatever it becomes.
    processor.setRateSync (bpm / (60.0 * hz));
}

void MarivolutePluginEditor::dismissRateSyncOverlay()
{
    // The pop-up may be in the middle of its own callback: delete it later.
    if (rateSyncOverlay == nullptr)
        return;
    // Hides the pop-up at once, as its deletion waits for a later turn of the message loop.
    rateSyncOverlay->setVisible (false);
    // The editor may be gone by then, hence the SafePointer. The raw overlay pointer is only
    // compared, never followed, so that a different pop-up opened in the meantime is left alone.
    juce::MessageManager::callAsync ([weak = juce::Component::SafePointer<MarivolutePluginEditor> (this),
                                      overlay = rateSyncOverlay.get()]
    {
        if (weak != nullptr && weak->rateSyncOverlay.get() == overlay)
            weak->rateSyncOverlay.reset();
    });
}
