/*
 * Paints the generic cards of the sound chain from a rectangle, the live analysis and, for the
 * moving ones, a phase. The LFO, delay, transfer and blend painters call paintStageFrame and
 * paintStageCaption first and then draw curves or bars on top, so call order is stacking order.
 * Samples are checked for finite values or clamped before they become coordinates, and formulas
 * supply the shape when the analysis has nothing to show. Since y grows downwards, high values are
 * subtracted from the plot's bottom or centre.
 */
#include "StageLiveViews.h"

#include "StagePictureKit.h"

#include "Create/Look/CreateStyle.h"

#include <algorithm>
#include <cmath>

namespace marivolute::create
{
namespace
{
using stagekit::twoPi;
constexpr int traceSize = CreateLiveAnalysis::curveSize;

using stagekit::finiteOr;

/** A phase that is not a number animates from zero instead of making every point NaN. */
float safePhase (float phase) { return std::isfinite (phase) ? phase : 0.0f; }

float pointX (juce::Rectangle<int> p, int i, int last)
{
    return (float) p.getX() + (float) i * (float) p.getWidth() / (float) last;
}

void strokeCurve (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width)
{
    g.setColour (colour);
    g.strokePath (path, stagekit::curvedButt (width));
}
} // namespace

juce::Rectangle<int> stageCardPlot (juce::Rectangle<int> area)
{
    // A 200 x 100 area gives a 176 x 66 plot, with 24 pixels above for the caption and 10 below.
    // An area that is too small gives an empty plot rather than negative sizes.
    return { area.getX() + 12, area.getY() + 24, std::max (0, area.getWidth() - 24),
             std::max (0, std::max (0, area.getHeight() - 20) - 14) };
}

void paintStageFrame (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent)
{
    // The half-pixel shift, with sides one pixel shorter, centres the 1 pixel outline on pixel
    // centres, so at 1:1 scale it stays sharp and inside the area.
    const juce::Rectangle<float> card ((float) area.getX() + 0.5f, (float) area.getY() + 0.5f,
                                       (float) std::max (0, area.getWidth() - 1), (float) std::max (0, area.getHeight() - 1));
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.fillRoundedRectangle (card, 4.0f);
    g.setColour (accent.withAlpha (0.28f));
    g.drawRoundedRectangle (card, 4.0f, 1.0f);

    const juce::Rectangle<int> grid (area.getX() + 10, area.getY() + 18, std::max (0, area.getWidth() - 20),
                                     std::max (0, std::max (0, area.getHeight() - 16) - 10));
    g.setColour (CreateStyle::textSecondary().withAlpha (0.13f));
    for (int k = 1; k <= 3; ++k)
        g.fillRect (grid.getX(), grid.getY() + juce::roundToInt ((float) grid.getHeight() * (float) k / 4.0f), grid.getWidth(), 1);
    for (int k = 1; k <= 5; ++k)
        g.fillRect (grid.getX() + juce::roundToInt ((float) grid.getWidth() * (float) k / 6.0f), grid.getY(), 1, grid.getHeight());
}

void paintStageCaption (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    stagekit::fittedText (g, text,
                          { area.getX() + 10, area.getY() + 6, std::max (0, area.getWidth() - 20), std::max (0, area.getHeight() - 12) },
                          CreateStyle::textSecondary().withAlpha (0.78f), 8.6f, true, juce::Justification::topLeft);
}

//==============================================================================
void paintMotionTrace (juce::Graphics& g, juce::Rectangle<int> p, float phase, const CreateLiveAnalysis& live, bool second,
                       juce::Colour colour)
{
    const float* trace = second ? live.lfoRight : live.lfoLeft;
    // The 1.35 radian lead keeps the two animated traces apart; live traces do not use the offset.
    const float offset = safePhase (phase) + (second ? 1.35f : 0.0f);
    juce::Path path;
    for (int i = 0; i < traceSize; ++i)
    {
        // Without live data, 64 points make one cycle and the phase slides the wave sideways. A
        // non-finite live sample is drawn on the centre line.
        const float v = live.valid ? finiteOr (trace[i], 0.0f) : std::sin ((float) i * twoPi / 64.0f + offset);
        // Maps -1 to the bottom edge and +1 to the top: in a plot 66 high, 0.5 sits 49.5 pixels
        // above the bottom.
        const juce::Point<float> pt (pointX (p, i, traceSize - 1),
                                     (float) p.getBottom() - (float) p.getHeight() * (std::clamp (v, -1.0f, 1.0f) + 1.0f) * 0.5f);
        if (i == 0) path.startNewSubPath (pt); else path.lineTo (pt);
    }
    strokeCurve (g, path, colour, 2.0f);
}

void paintLfoMotionView (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent, const CreateLiveAnalysis& live,
                         float phase)
{
    paintStageFrame (g, area, accent);
    paintStageCaption (g, area, "LFO motion");
    const auto p = stageCardPlot (area);
    paintMotionTrace (g, p, phase, live, false, accent.withAlpha (0.92f));
    paintMotionTrace (g, p, phase, live, true, CreateStyle::textPrimary().withAlpha (0.62f));
}

void paintDelayVoiceView (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent, const CreateLiveAnalysis& live,
                          float phase)
{
    paintStageFrame (g, area, accent);
    paintStageCaption (g, area, "delay voice");
    const auto p = stageCardPlot (area);

    // The bounds start inverted, so a curve without a finite sample leaves hi below lo and is
    // caught by the range check below.
    float lo = 100000.0f, hi = -100000.0f;
    for (float v : live.delayCurve)
        if (std::isfinite (v))
        {
            lo = std::min (lo, v);
            hi = std::max (hi, v);
        }
    // Protects the division by hi - lo from a flat curve, a curve with no finite sample and a span
    // that overflows to infinity. Against 0 to 1, a flat curve at 0.3 draws at 30 percent of the
    // height and one at 7 clamps to the top edge.
    if (! live.valid || hi <= lo + 0.001f || ! std::isfinite (hi - lo))
    {
        lo = 0.0f;
        hi = 1.0f;
    }

    const float wavePhase = safePhase (phase);
    juce::Path curve;
    for (int i = 0; i < traceSize; ++i)
    {
        // With samples from 5 to 9, a value of 6 gives (6 - 5) / 4 = 0.25. Non-finite samples take
        // lo and sit on the bottom edge.
        const float n = live.valid ? std::clamp ((finiteOr (live.delayCurve[i], lo) - lo) / (hi - lo), 0.0f, 1.0f)
                                   : 0.5f + 0.42f * std::sin ((float) i * twoPi / 70.0f + wavePhase);
        const juce::Point<float> pt (pointX (p, i, traceSize - 1), (float) p.getBottom() - (float) p.getHeight() * n);
        if (i == 0) curve.startNewSubPath (pt); else curve.lineTo (pt);
    }
    // The fill is a copy closed along the plot's bottom edge. The original path stays open, so the
    // later stroke follows the curve alone and not the sides or base.
    auto area_ = curve;
    area_.lineTo ((float) p.getRight(), (float) p.getBottom());
    area_.lineTo ((float) p.getX(), (float) p.getBottom());
    area_.closeSubPath();
    g.setColour (accent.withAlpha (0.2f));
    g.fillPath (area_);
    strokeCurve (g, curve, accent.withAlpha (0.92f), 2.0f);
}

float transferDriveAmount (const std::vector<SoundChainParam>& params)
{
    if (params.empty())
        return 0.5f;
    double sum = 0.0;
    for (const auto& p : params)
    {
        const double lo = p.minimum, hi = p.maximum, v = p.value;
        // A param at 25 in 0 to 100 adds 0.25 and one with equal bounds adds 0.5, a mean of 0.375.
        // The check on the next line is for infinite bounds, which can turn the quotient into NaN.
        const double t = (lo < hi && std::isfinite (v)) ? (v - lo) / (hi - lo) : 0.5;
        sum += std::isfinite (t) ? std::clamp (t, 0.0, 1.0) : 0.5;
    }
    return (float) (sum / (double) params.size());
}

bool hasLiveTransfer (const CreateLiveAnalysis& live)
{
    if (! live.valid)
        return false;
    // One value clearly off zero is enough. A NaN fails the comparison, so it cannot make the
    // curve count as measured.
    for (float v : live.transferY)
        if (std::abs (v) > 0.025f)
            return true;
    return false;
}

void paintTransferView (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent,
                        const std::vector<SoundChainParam>& params, const CreateLiveAnalysis& live)
{
    paintStageFrame (g, area, accent);
    paintStageCaption (g, area, "transfer");
    const juce::Rectangle<int> p (area.getX() + 13, area.getY() + 24, std::max (0, area.getWidth() - 26),
                                  std::max (0, std::max (0, area.getHeight() - 20) - 14));
    g.setColour (CreateStyle::textSecondary().withAlpha (0.26f));
    g.drawLine ((float) p.getX(), (float) p.getBottom(), (float) p.getRight(), (float) p.getY(), 1.0f);

    const bool measured = hasLiveTransfer (live);
    // Mean positions of 0, 0.5 and 1 give drives of 0.75, 2.075 and 3.4, so the tanh curve
    // steepens as the params rise.
    const float drive = 0.75f + 2.65f * transferDriveAmount (params);
    constexpr int n = CreateLiveAnalysis::transferSize;
    juce::Path curve;
    for (int i = 0; i < n; ++i)
    {
        const float u = 2.0f * (float) i / (float) (n - 1) - 1.0f;
        const float v = measured ? std::clamp (finiteOr (live.transferY[i], 0.0f), -1.0f, 1.0f) : std::tanh (u * drive);
        // The 0.46 keeps full scale inside the plot: at a height of 100, v = 1 lands 4 pixels
        // below the top edge.
        const juce::Point<float> pt ((float) p.getX() + (float) p.getWidth() * (u + 1.0f) * 0.5f,
                                     (float) p.getY() + (float) p.getHeight() * 0.5f - (float) p.getHeight() * 0.46f * v);
        if (i == 0) curve.startNewSubPath (pt); else curve.lineTo (pt);
    }
    strokeCurve (g, curve, accent.withAlpha (0.92f), 2.2f);
}

void paintOutputSpectrum (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour, const CreateLiveAnalysis&, float)
{
    // The opaque fill covers what was painted beneath it, and without paintStageFrame the card has
    // no outline, grid or caption.
    g.setColour (juce::Colour (0xff101216u));
    g.fillRoundedRectangle (area.toFloat(), 5.0f);
}

void paintBlendMeterView (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent, const CreateLiveAnalysis& live,
                          float phase)
{
    paintStageFrame (g, area, accent);
    paintStageCaption (g, area, "blend");

    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // Labels come before bars when width is short: at 200 wide they take 24 and the bar 144, at 50
    // wide they take 18 and the bar nothing.
    const int labelWidth = std::min (24, std::max (0, w - 32));
    const int barX = x + 16 + labelWidth;
    const int barWidth = std::max (0, std::max (0, w - 32) - labelWidth);
    // Height the rows may still use. At h = 100 it starts at 60, and rowHeight is (60 - 14) / 3 =
    // 15, the 14 being two gaps of 7.
    int free = std::max (0, std::max (0, h - 26) - 14);
    const int rowHeight = std::max (5, (free - 14) / 3);

    float values[3];
    // A NaN output level fails this comparison and selects the animated bars. Live levels map -60
    // dB to 0 and 0 dB to 1, so -15 dB fills 0.75 of the bar; a non-finite input or wet level
    // becomes -100 dB and draws empty.
    if (live.valid && live.outputLevelDb > -59.0f)
    {
        const float levels[] = { live.inputLevelDb, live.wetLevelDb, live.outputLevelDb };
        for (int k = 0; k < 3; ++k)
            values[k] = std::clamp ((finiteOr (levels[k], -100.0f) + 60.0f) / 60.0f, 0.0f, 1.0f);
    }
    else
    {
        const float ph = safePhase (phase);
        values[0] = 0.35f + 0.2f * std::sin (ph);
        values[1] = 0.42f + 0.2f * std::sin (ph + 0.8f);
        values[2] = 0.48f + 0.2f * std::sin (ph + 1.6f);
    }

    const char* labels[] = { "in", "wet", "out" };
    int rowY = y + 27;
    for (int k = 0; k < 3; ++k)
    {
        // Each row and gap is paid for out of free, so short cards lose rows instead of drawing
        // below their edge. At h = 50, free is 10: the first row takes 5 plus a gap of 5, and the
        // other two get no height.
        const int r = std::min (rowHeight, free);
        const int gap = std::min (7, free - r);
        free -= r + gap;
        stagekit::fittedText (g, labels[k], { x + 16, rowY, labelWidth, r }, CreateStyle::textSecondary().withAlpha (0.78f), 8.0f,
                              true, juce::Justification::centredLeft);
        const float v = std::clamp (values[k], 0.0f, 1.0f);
        const juce::Rectangle<float> track ((float) barX, (float) rowY + 1.0f, (float) barWidth, (float) std::max (0, r - 2));
        g.setColour (juce::Colours::black.withAlpha (0.38f));
        g.fillRoundedRectangle (track, 3.0f);
        g.setColour (accent.withAlpha (0.3f + 0.45f * v));
        g.fillRoundedRectangle (track.withWidth ((float) std::max (0, juce::roundToInt ((float) barWidth * v))), 3.0f);
        rowY += r + gap;
    }
}
} // namespace marivolute::create
