/*
 * Shows a pill-shaped message and fades it out by the clock. show stores the text and start time
 * and starts the timer; each tick calls update, which works out the opacity from the time elapsed,
 * not from a count of ticks, so late ticks do not lengthen the fade. Once the opacity reaches 0
 * the timer stops and the component hides until the next show.
 */
#include "FadingNotice.h"

#include "CreateStyle.h"
#include "UI/UiFonts.h"

#include <cmath>

namespace marivolute::create
{
namespace
{
// Shared by paint and getIdealWidth, so the measured width matches the text drawn.
juce::Font noticeFont()
{
    return marivolute::ui::makeUiFont (12.0f, true);
}
} // namespace

FadingNotice::FadingNotice()
{
    setInterceptsMouseClicks (false, false);
    setOpaque (false);
    setVisible (false);
}

FadingNotice::~FadingNotice()
{
    stopTimer();
}

double FadingNotice::now() const
{
    return nowMs != nullptr ? nowMs() : juce::Time::getMillisecondCounterHiRes();
}

float FadingNotice::opacityAfter (double elapsedMs)
{
    if (! std::isfinite (elapsedMs) || elapsedMs >= holdMs + fadeMs)
        return 0.0f;
    if (elapsedMs <= holdMs)
        return 1.0f;
    // Halfway through the fade, at 2150 ms, t is 0.5 and the opacity is 0.5.
    const double t = (elapsedMs - holdMs) / fadeMs;
    return (float) (1.0 - t * t * (3.0 - 2.0 * t)); // smoothstep down
}

void FadingNotice::show (const juce::String& newText)
{
    if (newText != text)
    {
        text = newText;
        repaint();
    }
    // Reset even when the text is unchanged, so a repeated message gets its full hold again.
    shownAtMs = now();
    setAlpha (1.0f);
    setVisible (true);
    toFront (false);
    startTimerHz (30);
}

void FadingNotice::update()
{
    const float opacity = opacityAfter (now() - shownAtMs);
    if (opacity <= 0.0f)
    {
        stopTimer();
        setVisible (false);
        return;
    }
    setAlpha (opacity);
}

int FadingNotice::getIdealWidth() const
{
    // The 40 px cover what paint trims around the text: a notice 28 px high loses 28 px on the
    // left, for the tick, and 10 on the right.
    return juce::roundToInt (std::ceil (noticeFont().getStringWidthFloat (text))) + 40;
}

void FadingNotice::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat().reduced (0.5f);
    if (r.isEmpty())
        return;
    const float radius = r.getHeight() / 2.0f;
    g.setColour (CreateStyle::nearBlack().withAlpha (0.92f));
    g.fillRoundedRectangle (r, radius);
    g.setColour (CreateStyle::success().withAlpha (0.9f));
    g.drawRoundedRectangle (r, radius, 1.2f);

    // A check mark before the words.
    const float h = r.getHeight();
    const float x = r.getX() + radius * 0.7f + 2.0f, y = r.getCentreY();
    juce::Path tick;
    tick.startNewSubPath (x, y);
    tick.lineTo (x + h * 0.14f, y + h * 0.16f);
    tick.lineTo (x + h * 0.38f, y - h * 0.18f);
    g.setColour (CreateStyle::success().brighter (0.3f));
    g.strokePath (tick, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (CreateStyle::textBright());
    g.setFont (noticeFont());
    const auto textArea = getLocalBounds().withTrimmedLeft (juce::roundToInt (x + h * 0.38f) + 6).withTrimmedRight (10);
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1, 0.9f);
}
} // namespace marivolute::create
