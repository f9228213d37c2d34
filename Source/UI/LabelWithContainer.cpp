/*
 * Holds the state behind a value readout: the flip of its digits, its clamped styling and the
 * entry field opened by a double-click. A new text is compared with the shown one to make a plan,
 * the label takes the new text at once, and a timer then advances a progress value from 0 to 1
 * that painting reads together with the plan. Style rows of integers are turned into effect and
 * flip settings and pass through the clamping setters. The flip and the entry field depend on
 * readout mode, so setEditingLocked (true) has to come before either can appear.
 */
#include "LabelWithContainer.h"

#include "ValueEntryField.h"

namespace marivolute::ui
{
namespace
{
bool isDigit (juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

juce::Array<int> digitPositions (const juce::String& text)
{
    // Indices into the whole string, in ascending order: "-12.5" gives 1, 2 and 4.
    juce::Array<int> positions;
    for (int i = 0; i < text.length(); ++i)
        if (isDigit (text[i]))
            positions.add (i);
    return positions;
}
} // namespace

std::optional<double> parseReadoutNumber (const juce::String& text)
{
    // Units and spaces drop out before parsing, so "-12.5 dB" is read as -12.5. The lone signs and
    // points refused next would otherwise parse as 0 and pass for a real value.
    const auto kept = text.retainCharacters ("0123456789.-");
    if (kept.isEmpty() || kept == "-" || kept == "." || kept == "-.")
        return std::nullopt;
    return kept.getDoubleValue();
}

ReadoutFlipPlan planReadoutFlip (const juce::String& oldText, const juce::String& newText)
{
    ReadoutFlipPlan plan;

    const auto oldNumber = parseReadoutNumber (oldText), newNumber = parseReadoutNumber (newText);
    // Without two numbers the direction stays 0, which painting rolls the same way as a rising
    // value.
    if (oldNumber && newNumber)
        plan.direction = *newNumber > *oldNumber ? 1 : (*newNumber < *oldNumber ? -1 : 0);

    // Digits are matched from the right, so units stay over units whatever
    // the lengths: "9" -> "10" rolls the 0 in from the 9 and the 1 from a space.
    const auto oldDigits = digitPositions (oldText), newDigits = digitPositions (newText);
    // Starts as a copy of the new text and has digits replaced in place, so fromText keeps the
    // length of newText and painting can index both with one counter.
    juce::Array<juce::juce_wchar> from;
    for (int i = 0; i < newText.length(); ++i)
        from.add (newText[i]);

    // k counts digits from the right. For "99" to "100", k = 1 and 2 pair each 0 with a 9, and k =
    // 3 finds no old digit and takes a space: fromText is " 99" and positions 2, 1, 0 are added.
    for (int k = 1; k <= newDigits.size(); ++k)
    {
        const int position = newDigits[newDigits.size() - k];
        const auto previous = k <= oldDigits.size() ? oldText[oldDigits[oldDigits.size() - k]] : (juce::juce_wchar) ' ';
        from.set (position, previous);
        if (previous != newText[position])
            plan.changedPositions.add (position);
    }
    // The walk from the right adds positions in descending order; sorting gives the ascending
    // order the plan promises.
    plan.changedPositions.sort();

    for (auto c : from)
        plan.fromText += juce::String::charToString (c);
    return plan;
}

//==============================================================================
LabelWithContainer::LabelWithContainer() : nowMs ([] { return juce::Time::getMillisecondCounterHiRes(); })
{
}

LabelWithContainer::~LabelWithContainer()
{
    // The entry field is opened on the label's parent, not inside the label, so it has to be
    // dismissed here explicitly.
    stopTimer();
    if (auto* open = dynamic_cast<ValueEntryField*> (entry.getComponent()))
        open->discardNow();
}

double LabelWithContainer::now() const
{
    // nowMs is a public member and may have been assigned an empty function, which would throw if
    // called.
    return nowMs ? nowMs() : juce::Time::getMillisecondCounterHiRes();
}

void LabelWithContainer::setEditingLocked (bool locked)
{
    // Unlocking changes the mode alone; JUCE's own editing stays off until setEditable is called
    // again.
    readoutMode = locked;
    if (locked)
        setEditable (false, false, false);
}

void LabelWithContainer::stopFlip()
{
    // flipProgress and the plan keep their last values; flipRunning is what tells painting to
    // ignore them.
    stopTimer();
    flipRunning = false;
}

void LabelWithContainer::setTextAnimated (const juce::String& newText)
{
    if (! readoutMode || ! flip.enabled)
    {
        stopFlip();
        setText (newText, juce::dontSendNotification);
        return;
    }

    // The label already holds the target of a running flip. Setting that target again lets the
    // flip carry on, while a different text starts a new flip from the target's digits rather than
    // from the half-rolled picture.
    const auto oldText = getText();
    if (newText == oldText)
        return;

    flipOldText = oldText;
    flipNewText = newText;
    plan = planReadoutFlip (oldText, newText);
    setText (newText, juce::dontSendNotification);

    // A change without differing digits, such as "5" to "-5", has nothing to roll and appears at
    // once, ending any earlier flip.
    if (! plan.changedPositions.isEmpty())
    {
        flipRunning = true;
        flipProgress = 0.0f;
        flipStartMs = now();
        startTimerHz (60);
    }
    else
    {
        stopFlip();
    }
    repaint();
}

void LabelWithContainer::setFlipAnimation (const ReadoutFlipSettings& s)
{
    flip.enabled = s.enabled;
    // The lower limit also keeps the division by durationMs in timerCallback away from zero.
    flip.durationMs = juce::jlimit (20, 1000, s.durationMs);
    flip.travelUp = juce::jlimit (0.0f, 200.0f, s.travelUp);
    flip.travelDown = juce::jlimit (0.0f, 200.0f, s.travelDown);
    flip.travelOut = juce::jlimit (0.0f, 8.0f, s.travelOut);
    flip.travelIn = juce::jlimit (0.0f, 8.0f, s.travelIn);
    flip.shear = juce::jlimit (0.0f, 1.0f, s.shear);
    flip.minScale = juce::jlimit (0.0f, 0.95f, s.minScale);

    if (! flip.enabled)
    {
        stopFlip();
        repaint();
    }
}

void LabelWithContainer::setTextEffects (const ReadoutTextEffects& e)
{
    // unit is for opacities; within is for values that may point either way, with the same limit
    // on both sides.
    const auto unit = [] (float v) { return juce::jlimit (0.0f, 1.0f, v); };
    const auto within = [] (float limit, float v) { return juce::jlimit (-limit, limit, v); };

    fx.enabled = e.enabled;
    fx.glowAlpha = unit (e.glowAlpha);
    fx.glowSpread = juce::jlimit (0.0f, 8.0f, e.glowSpread);
    fx.perCharOffsetX = within (8.0f, e.perCharOffsetX);
    fx.perCharOffsetY = within (8.0f, e.perCharOffsetY);
    fx.topReflectAlpha = unit (e.topReflectAlpha);
    fx.topReflectOffsetX = within (12.0f, e.topReflectOffsetX);
    fx.topReflectOffsetY = within (12.0f, e.topReflectOffsetY);
    fx.topReflectShear = within (1.0f, e.topReflectShear);
    fx.topReflectRotateDeg = within (180.0f, e.topReflectRotateDeg);
    fx.bottomReflectAlpha = unit (e.bottomReflectAlpha);
    fx.bottomReflectOffsetX = within (12.0f, e.bottomReflectOffsetX);
    fx.bottomReflectOffsetY = within (12.0f, e.bottomReflectOffsetY);
    fx.bottomReflectShear = within (1.0f, e.bottomReflectShear);
    fx.bottomReflectRotateDeg = within (180.0f, e.bottomReflectRotateDeg);
    fx.reflectBlur = juce::jlimit (0.0f, 8.0f, e.reflectBlur);
    fx.reflectSquash = juce::jlimit (0.0f, 0.95f, e.reflectSquash);
    fx.reflectMotion = juce::jlimit (0.0f, 2.0f, e.reflectMotion);
    repaint();
}

void LabelWithContainer::timerCallback()
{
    if (! flipRunning)
    {
        stopTimer();
        return;
    }

    // Progress comes from elapsed time, not from counted ticks, so late ticks skip ahead instead
    // of lengthening the flip: 70 ms into a 140 ms flip is 0.5. The limits also cover a clock that
    // steps back.
    flipProgress = (float) juce::jlimit (0.0, 1.0, (now() - flipStartMs) / (double) flip.durationMs);
    if (flipProgress >= 1.0f)
        stopFlip();
    repaint();
}

//==============================================================================
juce::TextEditor* LabelWithContainer::getEntryEditor() const
{
    // The safe pointer turns null when the field is deleted, so a closed field needs no clearing
    // here.
    if (auto* open = dynamic_cast<ValueEntryField*> (entry.getComponent()))
        return &open->getEditor();
    return nullptr;
}

void LabelWithContainer::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! readoutMode || ! onValueEntered)
    {
        juce::Label::mouseDoubleClick (e);
        return;
    }

    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    if (auto* open = getEntryEditor())
    {
        // A second double-click returns to the open field rather than opening another over it,
        // which keeps what was typed.
        open->grabKeyboardFocus();
        return;
    }

    // The callback is held by the field, so it checks through a safe pointer whether the label
    // still exists.
    juce::Component::SafePointer<LabelWithContainer> self (this);
    entry = &ValueEntryField::open (*parent, getBounds(), getText(), getFont(), entryColour,
                                    [self] (const juce::String& typed)
                                    {
                                        if (self == nullptr || ! self->onValueEntered)
                                            return false;
                                        const bool taken = self->onValueEntered (typed);
                                        // onValueEntered runs outside code that may delete this
                                        // label, hence the second check of self before repainting.
                                        if (taken && self != nullptr)
                                        {
                                            self->repaint();
                                            if (auto* labelParent = self->getParentComponent())
                                                labelParent->repaint();
                                        }
                                        return taken;
                                    });
}

//==============================================================================
void applyValueLabelStyle (const ValueLabelStyleRow& v, LabelWithContainer& label)
{
    // Row entries are whole numbers in hundredths: 65 becomes 0.65. Rotations (9 and 14) and the
    // duration (19) are used unscaled, and entries 0 and 18 are switches.
    const auto hundredth = [&v] (int i) { return (float) v[(size_t) i] / 100.0f; };

    ReadoutTextEffects fx;
    fx.enabled = v[0] != 0;
    fx.glowAlpha = hundredth (1);
    fx.glowSpread = hundredth (2);
    fx.perCharOffsetX = hundredth (3);
    fx.perCharOffsetY = hundredth (4);
    fx.topReflectAlpha = hundredth (5);
    fx.topReflectOffsetX = hundredth (6);
    fx.topReflectOffsetY = hundredth (7);
    fx.topReflectShear = hundredth (8);
    fx.topReflectRotateDeg = (float) v[9];
    fx.bottomReflectAlpha = hundredth (10);
    fx.bottomReflectOffsetX = hundredth (11);
    fx.bottomReflectOffsetY = hundredth (12);
    fx.bottomReflectShear = hundredth (13);
    fx.bottomReflectRotateDeg = (float) v[14];
    fx.reflectBlur = hundredth (15);
    fx.reflectSquash = hundredth (16);
    fx.reflectMotion = hundredth (17);
    label.setTextEffects (fx);

    ReadoutFlipSettings flip;
    flip.enabled = v[18] != 0;
    flip.durationMs = v[19];
    flip.travelUp = hundredth (20);
    flip.travelDown = hundredth (21);
    flip.travelOut = hundredth (22);
    flip.travelIn = hundredth (23);
    flip.shear = hundredth (24);
    // The row gives how much height is lost, the setting how much is left: 65 gives 0.35. An entry
    // of 0 gives 1.0, which setFlipAnimation then lowers to 0.95.
    flip.minScale = 1.0f - juce::jlimit (0.0f, 1.0f, hundredth (25));
    label.setFlipAnimation (flip);
}
} // namespace marivolute::ui
