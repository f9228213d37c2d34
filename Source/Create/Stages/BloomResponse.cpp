/*
 * Draws the bloom graph in layers, back to front: panel and title, the live spectrum with its
 * frequency labels, the percentage grid, a straight reference diagonal, the response curve, then
 * the two handles. The params are first reduced to an exponent and a wet blend, and one height
 * function then places both the curve and the handles, so the handles sit on the line. Nothing is
 * kept between paints; everything comes from the arguments.
 */
#include "BloomResponse.h"

#include "StagePictureKit.h"
#include "StageVisual.h"

#include <algorithm>
#include <cmath>

namespace marivolute::create
{
namespace
{
using J = juce::Justification;

const juce::Colour labelColour (0xffa8afbbu);
const juce::Colour spectrumColour (0xff9aaec2u);

// The dark disc covers the curve under the handle, so the ring stays readable; the halo reaches 10
// px from the centre, twice the ring's radius.
void paintHandle (juce::Graphics& g, juce::Point<float> c, juce::Colour accent)
{
    g.setColour (accent.withAlpha (0.13f));
    g.fillEllipse (c.x - 10.0f, c.y - 10.0f, 20.0f, 20.0f);
    g.setColour (juce::Colour (0xff15181eu));
    g.fillEllipse (c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f);
    g.setColour (accent);
    g.drawEllipse (c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f, 1.5f);
}
} // namespace

BloomCurveValues readBloomCurveValues (const std::vector<SoundChainParam>& params)
{
    BloomCurveValues values;
    for (const auto& p : params)
    {
        // Skipping the entry keeps the default, or an earlier finite value for the same key, so no
        // NaN reaches the path coordinates.
        if (! std::isfinite (p.value))
            continue;
        if (p.key == "greenBloomExponent")
            values.exponent = p.value;
        else if (p.key == "greenBloomWetBlend")
            values.wetBlend = p.value;
    }
    return values;
}

float bloomCurveHeight (const BloomCurveValues& values, float t)
{
    // The 0.1 floor keeps the curve at 0 for t = 0: an exponent of 0 would give pow(0, 0) = 1, a
    // negative one infinity. With the defaults, t = 0.5 gives 0.48 x 0.5^1.6, about 0.16.
    return std::clamp (std::clamp (values.wetBlend, 0.0f, 1.0f) * std::pow (t, std::max (values.exponent, 0.1f)), 0.0f, 1.0f);
}

bool hasLiveSpectrum (const CreateLiveAnalysis& live)
{
    if (! live.valid)
        return false;
    // One point over the threshold is enough; a NaN compares false and so never counts as signal.
    for (float s : live.spectrum)
        if (std::abs (s) > 0.001f)
            return true;
    return false;
}

void paintBloomSpectrumBackdrop (juce::Graphics& g, juce::Rectangle<int> plot, const CreateLiveAnalysis& live)
{
    const auto p = plot.toFloat();
    if (hasLiveSpectrum (live))
    {
        constexpr int n = CreateLiveAnalysis::spectrumSize;
        juce::Path curve;
        for (int i = 0; i < n; ++i)
        {
            // The finite test must come first, since std::clamp would pass a NaN on into the path.
            const float s = std::isfinite (live.spectrum[i]) ? std::clamp (live.spectrum[i], 0.0f, 1.0f) : 0.0f;
            // Dividing by n - 1 puts the last point exactly on the right edge.
            const juce::Point<float> pt (p.getX() + (float) i * p.getWidth() / (float) (n - 1), p.getBottom() - p.getHeight() * s);
            if (i == 0) curve.startNewSubPath (pt); else curve.lineTo (pt);
        }
        // The fill is closed along the baseline in a copy, so the stroke below follows only the
        // spectrum itself.
        auto fill = curve;
        fill.lineTo (p.getRight(), p.getBottom());
        fill.lineTo (p.getX(), p.getBottom());
        fill.closeSubPath();
        g.setGradientFill (juce::ColourGradient (spectrumColour.withAlpha (0.21f), 0.0f, p.getY(), spectrumColour.withAlpha (0.025f),
                                                 0.0f, p.getBottom(), false));
        g.fillPath (fill);
        g.setColour (spectrumColour.withAlpha (0.42f));
        g.strokePath (curve, juce::PathStrokeType (1.1f));
    }

    for (int f : { 20, 100, 1000, 10000, 20000 })
    {
        // 10 kHz and 20 kHz lie about 9.8% of the width apart: 34 px at a width of 350, barely
        // more than the 32 px label boxes.
        if (f == 10000 && p.getWidth() < 350.0f)
            continue;
        // Logarithmic axis from 20 Hz to 24 kHz (20 x 1200): 1000 Hz falls at ln 50 / ln 1200,
        // about 55% of the width, and 20 kHz at about 97%.
        const float x = p.getX() + p.getWidth() * std::log ((float) f / 20.0f) / std::log (1200.0f);
        stagekit::fittedText (g, stagekit::frequencyLabel (f), { juce::roundToInt (x) - 16, plot.getY() - 16, 32, 12 },
                              spectrumColour.withAlpha (0.8f), 9.0f, false, J::centred);
    }
}

void paintBloomResponse (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent,
                         const std::vector<SoundChainParam>& params, const CreateLiveAnalysis& live)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.setColour (juce::Colour (0xff14171cu));
    g.fillRoundedRectangle (area.toFloat(), 5.0f);
    stagekit::fittedText (g, "BLOOM / WET BLEND RESPONSE", { x + 12, y, std::max (0, w - 12), std::min (h, 28) },
                          juce::Colour (0xffd2d6deu), 11.0f, true, J::centredLeft);

    const auto plot = bloomPlotArea (area);
    // A panel too small for a plot still shows its background and title.
    if (plot.getWidth() < 30 || plot.getHeight() < 20)
        return;
    const auto p = plot.toFloat();

    paintBloomSpectrumBackdrop (g, plot, live);
    const auto values = readBloomCurveValues (params);

    for (int i = 0; i <= 4; ++i)
    {
        // One t serves both axes: step 1 draws the vertical and the horizontal 25% line.
        const float t = (float) i / 4.0f;
        const float gx = p.getX() + p.getWidth() * t, gy = p.getBottom() - p.getHeight() * t;
        g.setColour (juce::Colours::white.withAlpha (i == 2 ? 0.19f : 0.11f));
        g.fillRect (juce::roundToInt (gx), plot.getY(), 1, plot.getHeight());
        g.fillRect (plot.getX(), juce::roundToInt (gy), plot.getWidth(), 1);

        const auto text = juce::String (25 * i) + "%";
        stagekit::fittedText (g, text, { juce::roundToInt (gx) - 20, plot.getBottom() + 5, 40, 13 }, labelColour, 10.0f, false, J::centred);
        // Under 100 px the rows are less than 25 px apart, so the side scale keeps only 0, 50 and
        // 100%.
        if (! ((i == 1 || i == 3) && plot.getHeight() < 100))
            stagekit::fittedText (g, text, { x + 3, juce::roundToInt (gy) - 6, 38, 12 }, labelColour, 10.0f, false, J::centredRight);
    }

    const juce::Colour axisColour (0xff9ba2adu);
    stagekit::fittedText (g, "Color input", { x + 48, y + h - std::min (h, 14), std::max (0, w - 48), std::min (h, 14) }, axisColour,
                          9.0f, false, J::centred);
    stagekit::fittedText (g, "Wet blend % / spectrum: Hz above", { x + 48, y + 25, std::max (0, w - 48), std::min (13, std::max (0, h - 25)) },
                          axisColour, 9.0f, false, J::centredLeft);

    g.setColour (juce::Colours::white.withAlpha (0.2f));
    // The diagonal is where the curve would lie with exponent 1 and wet blend 1.
    g.drawLine (p.getX(), p.getBottom(), p.getRight(), p.getY(), 1.0f);

    juce::Path curve;
    // 180 segments need 181 points, so t reaches both 0 and 1.
    for (int i = 0; i <= 180; ++i)
    {
        const float t = (float) i / 180.0f;
        const juce::Point<float> pt (p.getX() + p.getWidth() * t, p.getBottom() - p.getHeight() * bloomCurveHeight (values, t));
        if (i == 0) curve.startNewSubPath (pt); else curve.lineTo (pt);
    }
    auto fill = curve;
    fill.lineTo (p.getRight(), p.getBottom());
    fill.lineTo (p.getX(), p.getBottom());
    fill.closeSubPath();
    g.setGradientFill (juce::ColourGradient (accent.withAlpha (0.12f), 0.0f, p.getY(), accent.withAlpha (0.01f), 0.0f, p.getBottom(), false));
    g.fillPath (fill);
    // The wide faint stroke goes first, to glow around the narrow solid one.
    g.setColour (accent.withAlpha (0.1f));
    g.strokePath (curve, stagekit::curvedRounded (7.0f));
    g.setColour (accent);
    g.strokePath (curve, stagekit::curvedRounded (2.0f));

    for (float t : { bloomExponentHandleX, bloomWetHandleX })
        paintHandle (g, { p.getX() + p.getWidth() * t, p.getBottom() - p.getHeight() * bloomCurveHeight (values, t) }, accent);

    // This caption shares the title's row, so it appears only on wider panels.
    if (w > 420)
        stagekit::fittedText (g, live.valid ? "LIVE SPECTRUM / -100 to 0 dB" : "SPECTRUM / Play audio",
                              { x, y, std::max (0, w - 12), std::min (h, 28) }, labelColour, 10.0f, false, J::centredRight);
}
} // namespace marivolute::create
