/*
 * Picks and paints the tuning picture of a module. paintModuleTuningGraph tries the explanation,
 * then the module's own tuning picture, then a general delay window for voices or a tone window
 * where filter values exist. Both windows read their values by key, turn them into horizontal
 * positions with the shared kit functions, and paint in layers: backdrop and title first, then the
 * shape and its dots, and the caption last.
 */
#include "ModuleTuningGraph.h"

#include "ModuleExplanation.h"
#include "ModuleTuningPictures.h"
#include "StagePictureKit.h"

#include "Create/Look/CreateStyle.h"

#include <algorithm>
#include <cmath>

namespace marivolute::create
{
namespace
{
using stagekit::delayPosition;
using stagekit::formatValueText;
using stagekit::frequencyPosition;
using stagekit::tuningValue;

using J = juce::Justification;

using stagekit::line;

using stagekit::ramp;

// Converting a float that is not finite or does not fit an int is undefined, hence the zero and
// the clamp. It cuts towards zero, unlike roundToInt: 3.7 becomes 3.
int truncated (float v) { return std::isfinite (v) ? (int) std::clamp (v, -1.0e9f, 1.0e9f) : 0; }
} // namespace

void paintTuningGraphBackdrop (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    g.setColour (accent.withAlpha (0.08f));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (CreateStyle::borderStrong().withAlpha (0.22f));
    for (int k = 1; k <= 3; ++k)
        g.drawLine (x, y + (float) k * h / 4.0f, x + w, y + (float) k * h / 4.0f, 0.55f);
    for (int k = 1; k <= 5; ++k)
        g.drawLine (x + (float) k * w / 6.0f, y, x + (float) k * w / 6.0f, y + h, 0.45f);
}

void paintTuningGraphTitle (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text)
{
    stagekit::fittedText (g, text,
                          { juce::roundToInt (r.getX()) + 5, juce::roundToInt (r.getY()),
                            std::max (juce::roundToInt (r.getWidth()) - 10, 0), 12 },
                          CreateStyle::textPrimary().withAlpha (0.88f), 7.2f, true, J::centredLeft);
}

void paintTuningGraphCaption (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text)
{
    g.setColour (juce::Colours::black.withAlpha (0.44f));
    // Translucent strip over the bottom 14 px, which keeps the text readable where the plot runs
    // behind it; the caption therefore has to be painted after the plot.
    g.fillRoundedRectangle (r.getX() + 3.0f, r.getBottom() - 14.0f, std::max (r.getWidth() - 6.0f, 0.0f), 14.0f, 3.0f);
    stagekit::fittedText (g, text,
                          { juce::roundToInt (r.getX() + 3.0f) + 5, juce::roundToInt (r.getBottom() - 14.0f),
                            std::max (juce::roundToInt (r.getWidth() - 6.0f) - 10, 0), 14 },
                          CreateStyle::textPrimary().withAlpha (0.88f), 6.7f, true, J::centredLeft);
}

void paintWindowDot (juce::Graphics& g, juce::Point<float> c, juce::Colour colour)
{
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillEllipse (c.x - 3.8f, c.y - 3.8f, 7.6f, 7.6f);
    g.setColour (colour.withAlpha (0.95f));
    g.drawEllipse (c.x - 3.2f, c.y - 3.2f, 6.4f, 6.4f, 1.0f);
}

// Computes the label boxes without painting. The two value labels are centred under their dots and
// moved apart only when they would collide.
DelayWindowLabels layoutDelayWindowLabels (juce::Rectangle<float> r, float baseMs, float endMs)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    DelayWindowLabels l;
    l.title = { juce::roundToInt (x) + 5, juce::roundToInt (y), std::max (juce::roundToInt (w) - 10, 0), 12 };
    // Under the title, not on it.
    l.words = { juce::roundToInt (x), l.title.getBottom(), juce::roundToInt (w), 10 };

    const float x1 = x + w * delayPosition (baseMs), x2 = x + w * delayPosition (endMs);
    // The labels start 7 px below the line at half height, clear of the dots, whose radius is 3.8
    // px. paintChorusDelayWindow places that line by the same 0.5, so the two must change
    // together.
    const int top = truncated (y + 0.5f * h + 7.0f);
    l.baseValue = { truncated (x1 - 17.0f), top, 34, 10 };
    l.endValue = { truncated (x2 - 17.0f), top, 34, 10 };
    // Positive when less than 2 px would separate the labels. With dots at 100 and 110 the boxes
    // start at 83 and 93, so the overlap is 117 + 2 - 93 = 26. The base label moves to 70 and the
    // end label to 106, just 2 px after it. An end left of the base keeps both boxes centred.
    const int overlap = l.baseValue.getRight() + 2 - l.endValue.getX();
    if (overlap > 0 && x2 >= x1)
    {
        l.baseValue.translate (-(overlap + 1) / 2, 0);
        l.endValue.setX (l.baseValue.getRight() + 2);
        // As far beyond the picture as a centred label at either end reaches.
        const int pastRight = l.endValue.getRight() - truncated (x + w + 17.0f);
        const int pastLeft = truncated (x - 17.0f) - l.baseValue.getX();
        // Both labels take the same shift, so the gap survives. In a picture from 0 to 200 with
        // both dots at 200, spreading puts the end label at 201..235, 18 px past the limit of 217;
        // the pair moves back to 147..181 and 183..217.
        const int shift = pastRight > 0 ? -pastRight : pastLeft > 0 ? pastLeft : 0;
        l.baseValue.translate (shift, 0);
        l.endValue.translate (shift, 0);
    }
    return l;
}

void paintChorusDelayWindow (juce::Graphics& g, juce::Rectangle<float> r, const std::vector<TuningParam>& tuning,
                             juce::Colour accent)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    const float base = tuningValue (tuning, "centreDelayBaseMs", 0.5f);
    // The scale is a length added to the base, not an end point: 0.5 and 12 give a window from 0.5
    // to 12.5 ms.
    const float end = base + tuningValue (tuning, "centreDelayScale", 12.0f);
    const float x1 = x + w * delayPosition (base), x2 = x + w * delayPosition (end);

    const auto labels = layoutDelayWindowLabels (r, base, end);
    paintTuningGraphBackdrop (g, r, accent);
    paintTuningGraphTitle (g, r, "CHORUS DELAY WINDOW");
    const auto words = CreateStyle::textSecondary().withAlpha (0.6f);
    stagekit::fittedText (g, "SHORT", labels.words, words, 6.4f, true, J::topLeft);
    stagekit::fittedText (g, "LONG", labels.words, words, 6.4f, true, J::topRight);

    g.setColour (accent.withAlpha (0.16f));
    // At least 3 px wide, so that a window without length can still be seen.
    g.fillRoundedRectangle (x1, y + 0.24f * h, std::max (x2 - x1, 3.0f), 0.34f * h, 4.0f);
    const float mid = y + 0.5f * h;
    line (g, x1, mid, x2, mid, accent.withAlpha (0.94f), 2.0f);
    paintWindowDot (g, { x1, mid }, accent);
    paintWindowDot (g, { x2, mid }, accent);

    const auto values = CreateStyle::textPrimary().withAlpha (0.82f);
    stagekit::fittedText (g, formatValueText (base, "ms"), labels.baseValue, values, 6.4f, true, J::centred);
    stagekit::fittedText (g, formatValueText (end, "ms"), labels.endValue, values, 6.4f, true, J::centred);
    paintTuningGraphCaption (g, r, "DEPTH widens / OFFSET moves center");
}

void paintToneEqWindow (juce::Graphics& g, juce::Rectangle<float> r, const std::vector<TuningParam>& tuning,
                        juce::Colour accent)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    const float hp = tuningValue (tuning, "hpfCutoffHz", 30.0f);
    const float lp = tuningValue (tuning, "lpfCutoffHz", 20000.0f);
    const float pre = tuningValue (tuning, "preEmphasisFreqHz", 3000.0f);

    paintTuningGraphBackdrop (g, r, accent);
    paintTuningGraphTitle (g, r, "TONE / EQ WINDOW");
    for (float f : { 100.0f, 1000.0f, 10000.0f })
    {
        const float fx = x + w * frequencyPosition (f);
        line (g, fx, y, fx, y + h, CreateStyle::borderStrong().withAlpha (0.36f), 0.55f);
    }

    // The curve is sampled at 73 points evenly spaced in log frequency from 20 Hz to 24 kHz. It
    // places them by i / 72, whereas guides and dots use frequencyPosition, so they line up only
    // while both cover the same range.
    static const float lo = std::log10 (20.0f), hi = std::log10 (24000.0f);
    juce::Path curve;
    for (int i = 0; i <= 72; ++i)
    {
        const float f = std::pow (10.0f, lo + (hi - lo) * (float) i / 72.0f);
        // The edges are ramps around the cutoffs, not real filter responses: 30 Hz is ramped
        // between 13.5 and 43.5 Hz, and 20 kHz between 14.4 and 23.2 kHz.
        const float rise = ramp (f, 0.45f * hp, 1.45f * hp);
        const float fall = ramp (f, 0.72f * lp, 1.16f * lp);
        // A bell over the natural log of the frequency ratio, despite the name. One unit is a
        // factor of e^0.55, about 1.73, so around 3000 Hz the bump falls to 0.61 near 5200 Hz. A
        // frequency of zero or less would break the division or the log and gives no bump.
        const float octaves = pre > 0.0f ? std::log (f / pre) / 0.55f : 0.0f;
        const float bump = pre > 0.0f ? std::exp (-0.5f * octaves * octaves) : 0.0f;
        // The floor is 0.16, the open band adds 0.58 to reach 0.74, and the bump's peak lifts that
        // to 0.92, just inside the clamp.
        const float v = std::clamp (0.18f * bump + 0.58f * rise * (1.0f - fall) + 0.16f, 0.05f, 0.94f);
        const juce::Point<float> pt (x + w * (float) i / 72.0f, y + h - v * h);
        if (i == 0) curve.startNewSubPath (pt); else curve.lineTo (pt);
    }
    g.setColour (accent.withAlpha (0.95f));
    g.strokePath (curve, stagekit::curvedRounded (1.8f));
    // The dots mark frequencies only and stay at half height, off the curve.
    for (float f : { hp, pre, lp })
        paintWindowDot (g, { x + w * frequencyPosition (f), y + h * 0.5f }, accent);
    paintTuningGraphCaption (g, r, "COLOR moves brightness band: " + formatValueText (hp, "Hz") + " - " + formatValueText (lp, "Hz"));
}

bool paintModuleTuningGraph (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& moduleId,
                             const std::vector<TuningParam>& tuning, juce::Colour accent)
{
    if (! stagekit::fitsPicture (area, 36.0f, 34.0f))
        return false;
    const auto inner = stagekit::inset (area, 4.0f);
    // Must come before the tuning picture: for some ids it returns false after painting a backdrop
    // that the next call draws on. It gets the full area because it applies the 4 px inset itself.
    if (paintModuleExplanation (g, area, moduleId, tuning, accent))
        return true;
    if (paintModuleTuningPicture (g, area, moduleId, tuning, accent))
        return true;
    if (moduleId.startsWith ("voice."))
    {
        // Reached by a voice that has no picture of its own; missing delay keys do not stop it,
        // since each value has a fallback.
        paintChorusDelayWindow (g, inner, tuning, accent);
        return true;
    }
    // Requires at least one filter key, so that a module without any does not get a curve made of
    // fallback values alone.
    if (stagekit::hasAnyTuningKey (tuning, { "hpfCutoffHz", "lpfCutoffHz", "preEmphasisFreqHz" }))
    {
        paintToneEqWindow (g, inner, tuning, accent);
        return true;
    }
    return false;
}
} // namespace marivolute::create
