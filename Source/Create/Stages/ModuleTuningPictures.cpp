/*
 * Paints the pictures that show a sound module's tuning as a curve, window or meter.
 * paintModuleTuningPicture picks a painter from the module id or a tuning key and hands it the
 * area inset by 4 px. A painter lays an opaque backdrop first, so anything drawn there before is
 * covered, then adds its plot and finally its markers or labels. The bloom, tone and output
 * painters read their numbers from the tuning list by key, with a fallback for each; the macro LFO
 * picture takes no tuning at all. The bloom curve and the tone window share one plot rectangle, so
 * a change to its margins moves both.
 */
#include "ModuleTuningPictures.h"

#include "ModulePartImages.h"
#include "StagePictureKit.h"

#include "Create/Look/CreateStyle.h"
#include "UI/UiFonts.h"

#include <algorithm>
#include <cmath>

namespace marivolute::create
{
namespace
{
using stagekit::curvedButt;
using stagekit::frequencyLabel;
using stagekit::frequencyPosition;
using stagekit::inset;
using stagekit::tuningValue;

using stagekit::twoPi;
// Also the colour of the whole limiter meter, not just of the hot end of the level meters.
const juce::Colour meterRed (0xffff6960u);

using stagekit::line;

// The gradient's ends are absolute coordinates taken from r, so it has to be built anew for each
// card.
void fillGradientCard (juce::Graphics& g, juce::Rectangle<float> r)
{
    juce::ColourGradient fill (juce::Colour (0xff071014u), r.getCentreX(), r.getY(), juce::Colour (0xff030506u),
                               r.getCentreX(), r.getBottom(), false);
    // An extra stop 35 % of the way down makes the card brightest above its middle, not at an
    // edge.
    fill.addColour (0.35, juce::Colour (0xff0b1519u));
    g.setGradientFill (fill);
    g.fillRoundedRectangle (r, 3.0f);
}

/** 0 when the ramp is degenerate, so a non-positive corner never divides by zero. */
using stagekit::ramp;

// Turns a position u along the axis, 0 to 1, into Hz on a log scale from 20 to 24000: 0.5 gives
// the geometric mean, about 693 Hz. The tone curve is sampled through this while its grid and
// markers go through frequencyPosition, so both must describe the same axis.
float logFrequency (float u)
{
    // The logs of the two ends never change, so they are worked out on the first call and kept.
    static const float lo = std::log10 (20.0f), hi = std::log10 (24000.0f);
    return std::pow (10.0f, lo + u * (hi - lo));
}
} // namespace

// Leaves room for the title above and the frequency labels below. A 200 x 100 card gives a plot
// 180 wide and 61 high (100 - 34 - 5) that starts 22 px down and ends at 83, which leaves 17 px
// underneath. Sizes stop at 0 on small cards instead of turning negative.
juce::Rectangle<float> tuningPlotArea (juce::Rectangle<float> r)
{
    return { r.getX() + 10.0f, r.getY() + 22.0f, std::max (r.getWidth() - 20.0f, 0.0f),
             std::max (std::max (r.getHeight() - 34.0f, 0.0f) - 5.0f, 0.0f) };
}

// Layers run from back to front: card, accent tint, top highlight, two borders, then the grid. The
// grid divides r itself, not the plot area, so its lines do not stand for values.
void paintTuningBackdrop (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    fillGradientCard (g, r);
    g.setColour (accent.withAlpha (0.075f));
    g.fillRoundedRectangle (inset (r, 1.0f), 3.0f);
    line (g, x + 5.0f, y + 1.0f, x + w - 5.0f, y + 1.0f, juce::Colours::white.withAlpha (0.055f), 0.55f);
    g.setColour (juce::Colours::black.withAlpha (0.62f));
    // A stroke is centred on its path, so the 0.5 px inset keeps the whole 1 px border inside r.
    // The accent line below, inset by 1.5 px and 0.7 px wide, then sits just within it.
    g.drawRoundedRectangle (inset (r, 0.5f), 3.0f, 1.0f);
    g.setColour (accent.withAlpha (0.1f));
    g.drawRoundedRectangle (inset (r, 1.5f), 2.5f, 0.7f);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    // The fine twelfths stop short of the top and bottom, clear of the title and label rows.
    for (int i = 1; i <= 11; ++i)
        g.drawLine (x + (float) i * w / 12.0f, y + 13.0f, x + (float) i * w / 12.0f, y + h - 15.0f, 0.35f);
    g.setColour (juce::Colours::white.withAlpha (0.15f));
    for (int i = 1; i <= 3; ++i)
        g.drawLine (x, y + (float) i * h / 4.0f, x + w, y + (float) i * h / 4.0f, 0.55f);
    // Sixths fall on every second twelfth line (2/12 = 1/6), so those columns look stronger.
    for (int i = 1; i <= 5; ++i)
        g.drawLine (x + (float) i * w / 6.0f, y, x + (float) i * w / 6.0f, y + h, 0.45f);
}

void paintTuningMarker (juce::Graphics& g, juce::Point<float> c, juce::Colour accent)
{
    auto disc = [c] (float d) { return juce::Rectangle<float> (c.x - d * 0.5f, c.y - d * 0.5f, d, d); };
    g.setColour (accent.withAlpha (0.16f));
    g.fillEllipse (disc (14.0f));
    g.setColour (juce::Colours::black.withAlpha (0.72f));
    g.fillEllipse (disc (8.0f));
    g.setColour (accent.withAlpha (0.96f));
    g.drawEllipse (disc (6.8f), 1.1f);
    g.setColour (CreateStyle::textPrimary().withAlpha (0.9f));
    g.fillEllipse (disc (2.4f));
}

// Plots t to the power 1/e, scaled by the wet blend, against a straight diagonal for comparison.
// With the fallbacks the power is 0.625 and the scale 0.28 * 0.48 + 0.78 = 0.914, so t = 0.5 gives
// 0.648 * 0.914, about 0.59 of the plot height. An exponent above 1 bows the curve upwards.
void paintBloomCurve (juce::Graphics& g, juce::Rectangle<float> r, const std::vector<TuningParam>& tuning, juce::Colour accent)
{
    const float e = tuningValue (tuning, "greenBloomExponent", 1.6f);
    const float wet = tuningValue (tuning, "greenBloomWetBlend", 0.48f);
    paintTuningBackdrop (g, r, accent);
    const auto p = tuningPlotArea (r);
    const float x0 = p.getX(), top = p.getY(), pw = p.getWidth(), ph = p.getHeight(), bottom = p.getBottom();

    line (g, x0, bottom, x0 + pw, top, CreateStyle::textSecondary().withAlpha (0.3f), 0.8f);
    juce::Path curve;
    // The floor of 0.2 rules out a division by zero and caps the power at 5.
    const float power = 1.0f / std::max (e, 0.2f);
    const float scale = 0.28f * wet + 0.78f;
    for (int i = 0; i <= 64; ++i)
    {
        const float t = (float) i / 64.0f;
        // A wet blend above about 0.79 pushes the scale past 1, and the clamp then flattens the
        // curve's end along the top of the plot.
        const juce::Point<float> pt (x0 + t * pw, bottom - ph * std::clamp (std::pow (t, power) * scale, 0.0f, 1.0f));
        if (i == 0) curve.startNewSubPath (pt); else curve.lineTo (pt);
    }
    g.setColour (accent.withAlpha (0.96f));
    g.strokePath (curve, curvedButt (2.0f));
    // A higher wet blend lifts this marker: 0.48 puts it 0.474 of the plot height below the top.
    // The second marker stays fixed.
    paintTuningMarker (g, { x0 + 0.46f * pw, top + (0.58f - 0.22f * wet) * ph }, accent);
    paintTuningMarker (g, { x0 + 0.76f * pw, top + 0.22f * ph }, accent);
}

void paintMacroLfoPicture (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent)
{
    paintTuningBackdrop (g, r, accent);
    // Below 90 px in height the margins shrink to 4 px above and below, because the roomier 21 px
    // ones would leave the wave too little: 89 px still gives 81 px of plot, where 90 px gives 48.
    const auto l = r.getHeight() < 90.0f
                       ? juce::Rectangle<float> (r.getX() + 7.0f, r.getY() + 4.0f, std::max (r.getWidth() - 14.0f, 0.0f),
                                                 std::max (r.getHeight() - 8.0f, 0.0f))
                       : juce::Rectangle<float> (r.getX() + 9.0f, r.getY() + 21.0f, std::max (r.getWidth() - 18.0f, 0.0f),
                                                 std::max (r.getHeight() - 42.0f, 0.0f));
    const float mid = l.getY() + l.getHeight() * 0.5f;
    g.setColour (accent.withAlpha (0.11f));
    // The band spans 0.2 to 0.8 of the height. The main wave swings 0.35 either side of the middle
    // and pokes out slightly, while the ghost, at 0.25, stays inside.
    g.fillRoundedRectangle (l.getX(), l.getY() + 0.2f * l.getHeight(), l.getWidth(), 0.6f * l.getHeight(), 4.0f);
    line (g, l.getX(), mid, l.getRight(), mid, CreateStyle::textSecondary().withAlpha (0.34f), 0.8f);

    juce::Path main, ghost;
    for (int i = 0; i <= 72; ++i)
    {
        const float t = (float) i / 72.0f, x = l.getX() + t * l.getWidth();
        // Screen y grows downwards, so the sine is subtracted to make the first half cycle rise.
        const juce::Point<float> a (x, mid - std::sin (twoPi * t) * l.getHeight() * 0.35f);
        // The ghost is smaller and runs 0.52 rad ahead, about a twelfth of a cycle, so its peaks
        // sit to the left of the main ones.
        const juce::Point<float> b (x, mid - std::sin (twoPi * t + 0.52f) * l.getHeight() * 0.25f);
        if (i == 0) { main.startNewSubPath (a); ghost.startNewSubPath (b); }
        else { main.lineTo (a); ghost.lineTo (b); }
    }
    juce::Path dashed;
    const float dashes[] = { 3.0f, 3.0f };
    // createDashedStroke writes the outline of the dashes (3 px on, 3 px off), which is why the
    // result is filled and not stroked. It goes down before the main wave so that the wave stays
    // on top.
    curvedButt (1.0f).createDashedStroke (dashed, ghost, dashes, 2);
    g.setColour (CreateStyle::textSecondary().withAlpha (0.24f));
    g.fillPath (dashed);
    g.setColour (accent.withAlpha (0.96f));
    g.strokePath (main, curvedButt (2.0f));
    // Marks the zero crossings and the two peaks. The expression repeats the main wave's, so a
    // change to the 0.35 swing must be made in both places or the markers leave the curve.
    for (float t : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        paintTuningMarker (g, { l.getX() + t * l.getWidth(), mid - std::sin (twoPi * t) * l.getHeight() * 0.35f }, accent);
}

void paintToneWindow (juce::Graphics& g, juce::Rectangle<float> r, const std::vector<TuningParam>& tuning, juce::Colour accent)
{
    const float hpf = tuningValue (tuning, "hpfCutoffHz", 30.0f);
    const float lpf = tuningValue (tuning, "lpfCutoffHz", 20000.0f);
    const float pre = tuningValue (tuning, "preEmphasisFreqHz", 3000.0f);
    paintTuningBackdrop (g, r, accent);
    const auto p = tuningPlotArea (r);
    const float x0 = p.getX(), top = p.getY(), pw = p.getWidth(), ph = p.getHeight(), bottom = p.getBottom();

    g.setFont (ui::makeUiFont (10.0f, false));
    for (int f : { 20, 100, 1000, 10000, 20000 })
    {
        const float x = x0 + pw * frequencyPosition ((float) f);
        g.setColour (juce::Colours::white.withAlpha (0.2f));
        g.drawVerticalLine (juce::roundToInt (x), top, bottom);
        // Narrow plots keep the 20000 line but drop its label. On logFrequency's axis 10000 and
        // 20000 lie about 0.098 of the width apart, some 31 px at 320, and each label box is 32 px
        // wide.
        if (pw < 320.0f && f == 20000)
            continue;
        g.setColour (juce::Colour (0xffb5bcc7u));
        g.drawText (frequencyLabel (f), juce::Rectangle<float> (x - 16.0f, bottom + 2.0f, 32.0f, 13.0f),
                    juce::Justification::centred, true);
    }
    g.setColour (juce::Colour (0xffb5bcc7u));
    g.drawText ("FREQUENCY / Hz",
                juce::Rectangle<int> (juce::roundToInt (r.getX()) + 10, juce::roundToInt (r.getY()),
                                      std::max (juce::roundToInt (r.getWidth()) - 20, 0), 15),
                juce::Justification::centredLeft, true);

    const float lo = x0 + pw * frequencyPosition (hpf), hi = x0 + pw * frequencyPosition (lpf);
    g.setColour (accent.withAlpha (0.12f));
    // The minimum of 2 px keeps a sliver visible when the two cutoffs meet or are crossed.
    g.fillRoundedRectangle (lo, top, std::max (hi - lo, 2.0f), ph, 3.0f);

    juce::Path curve;
    for (int j = 0; j <= 72; ++j)
    {
        const float u = (float) j / 72.0f, f = logFrequency (u);
        // The fall towards the top end is spread around the cutoff: 14400 to 23200 Hz for 20000.
        // The rise at the low end on the next line runs from 15 to 45 Hz for 30.
        const float l = ramp (f, 0.72f * lpf, 1.16f * lpf);
        const float k = ramp (f, 0.5f * hpf, 1.5f * hpf);
        // Despite the name, one unit here is a factor of e^0.55, about 1.73, not a doubling. With
        // pre at 3000 the bump is 0.2 at its centre and about 0.12 at 5200 Hz. A pre of 0 or less
        // has no logarithm, so the bump is left out.
        const float octaves = pre > 0.0f ? std::log (f / pre) / 0.55f : 0.0f;
        const float bump = pre > 0.0f ? 0.2f * std::exp (-0.5f * octaves * octaves) : 0.0f;
        // Base 0.18, pass band 0.56 and bump 0.2 can add up to 0.94, so the clamp trims the top to
        // 0.92 and the line stays off the plot's edges.
        const float level = std::clamp (bump + 0.56f * (1.0f - l) * k + 0.18f, 0.08f, 0.92f);
        const juce::Point<float> pt (x0 + u * pw, bottom - ph * level);
        if (j == 0) curve.startNewSubPath (pt); else curve.lineTo (pt);
    }
    g.setColour (accent.withAlpha (0.96f));
    g.strokePath (curve, curvedButt (2.0f));
    // These markers show frequency alone; they sit at mid height whatever the curve does there.
    for (float f : { hpf, pre, lpf })
        paintTuningMarker (g, { x0 + pw * frequencyPosition (f), top + ph * 0.5f }, accent);
}

// Same card, tint and dark border as paintTuningBackdrop, but with horizontal quarter lines only,
// since the output picture has no horizontal axis.
void paintOutputBackdrop (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent)
{
    fillGradientCard (g, r);
    g.setColour (accent.withAlpha (0.075f));
    g.fillRoundedRectangle (inset (r, 1.0f), 3.0f);
    g.setColour (juce::Colours::black.withAlpha (0.62f));
    g.drawRoundedRectangle (inset (r, 0.5f), 3.0f, 1.0f);
    g.setColour (CreateStyle::borderStrong().withAlpha (0.14f));
    for (int i = 1; i <= 3; ++i)
        g.drawLine (r.getX(), r.getY() + (float) i * r.getHeight() / 4.0f, r.getRight(), r.getY() + (float) i * r.getHeight() / 4.0f, 0.5f);
}

void paintMiniLabel (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text)
{
    stagekit::fittedText (g, text, r.toNearestInt(), CreateStyle::textPrimary().withAlpha (0.86f), 7.0f, true,
                          juce::Justification::centredLeft, 0.0f);
}

// Segment i stands for i / (n - 1), so the first is 0 and the last is 1, and a level of 0 still
// lights one segment. A level of 0.62 on the 34 segments lights 21 of them, as 20/33 is 0.606 and
// 21/33 is 0.636.
void paintSegmentMeter (juce::Graphics& g, juce::Rectangle<float> r, float level, juce::Colour colour, bool vertical)
{
    g.setColour (juce::Colours::black.withAlpha (0.46f));
    g.fillRoundedRectangle (r, 3.0f);
    const int n = vertical ? 18 : 34;
    const float fn = (float) n;
    for (int i = 0; i < n; ++i)
    {
        const float frac = (float) i / (fn - 1.0f);
        // Vertical segments are counted up from the bottom edge. The small offsets leave a dark
        // gap between neighbours.
        const auto segment = vertical
            ? juce::Rectangle<float> (r.getX() + 2.0f, r.getY() + r.getHeight() - (float) (i + 1) * r.getHeight() / fn + 1.0f,
                                      r.getWidth() - 4.0f, r.getHeight() / fn - 1.8f)
            : juce::Rectangle<float> (r.getX() + (float) i * r.getWidth() / fn + 0.8f, r.getY() + 1.0f,
                                      r.getWidth() / fn - 1.4f, r.getHeight() - 2.0f);
        if (level >= frac)
            g.setColour ((frac > 0.78f ? meterRed : colour).withAlpha (0.55f));
        else
            g.setColour (CreateStyle::textSecondary().withAlpha (0.12f));
        g.fillRoundedRectangle (segment, 1.0f);
    }
}

bool paintOutputBlendPicture (juce::Graphics& g, juce::Rectangle<float> r, const std::vector<TuningParam>& tuning,
                              juce::Colour accent)
{
    if (! stagekit::fitsPicture (r, 36.0f, 34.0f))
        return false;
    const float thr = tuningValue (tuning, "compressorThresholdDb", -6.0f);
    paintOutputBackdrop (g, r, accent);

    const float w = std::max (r.getWidth() - 20.0f, 0.0f), x0 = r.getX() + 10.0f, top = r.getY() + 24.0f;
    const float h = std::max (r.getHeight() - 47.0f, 0.0f);
    // The left 52 % holds the level rows and the fader, the rest the limiter column. For a 200 x
    // 120 card w is 180, h is 73 and a is 93.6.
    const float a = 0.52f * w;

    const char* labels[] = { "IN", "WET", "OUT" };
    // Fixed illustration levels: the tuning does not move these bars, nor the fader or the limiter
    // meter's fill.
    const float levels[] = { 0.62f, 0.70f, 0.58f };
    // Rows are 0.19 h high and 0.24 h apart, so the three end at 0.67 h and leave the bottom for
    // the fader.
    const float lw = std::min (a, 25.0f), bh = 0.19f * h;
    for (int i = 0; i < 3; ++i)
    {
        const float yi = top + 0.24f * (float) i * h;
        paintMiniLabel (g, { x0, yi, lw, bh }, labels[i]);
        paintSegmentMeter (g, { x0 + lw, yi, a - lw, bh }, levels[i], accent, false);
    }

    const float m1 = std::min (h, 17.0f), y1 = top + h - m1 * 0.5f;
    const float sx = x0 + 26.0f, sw = std::max (a - 26.0f, 0.0f), kx = sx + 0.65f * sw;
    line (g, sx, y1, sx + sw, y1, CreateStyle::textSecondary().withAlpha (0.34f), 2.0f);
    line (g, sx, y1, kx, y1, accent.withAlpha (0.82f), 2.0f);
    // When the thumb image is not drawn, a knob is painted in its place with the same discs as
    // paintTuningMarker, without the centre dot.
    if (! drawModulePartImage (g, faderThumbActive, { kx - 6.5f, y1 - 12.5f, 13.0f, 25.0f }, 0.9f))
    {
        g.setColour (accent.withAlpha (0.16f));
        g.fillEllipse (kx - 7.0f, y1 - 7.0f, 14.0f, 14.0f);
        g.setColour (juce::Colours::black.withAlpha (0.72f));
        g.fillEllipse (kx - 4.0f, y1 - 4.0f, 8.0f, 8.0f);
        g.setColour (accent.withAlpha (0.96f));
        g.drawEllipse (kx - 3.4f, y1 - 3.4f, 6.8f, 6.8f, 1.1f);
    }

    const float rx = x0 + a + 6.0f, rw = std::max (w - a - 12.0f, 0.0f);
    // The limiter column takes 55 % of the space on the right, held to 28 to 44 px, but never more
    // than there is, and is aligned to the right edge.
    const float mw = std::min (rw, std::clamp (0.55f * rw, 28.0f, 44.0f)), mx = rx + rw - mw;
    const float lh = std::min (h, 12.0f);
    paintMiniLabel (g, { mx + 2.0f, top, std::max (mw - 4.0f, 0.0f), lh }, "LIMIT " + juce::String ((double) thr, 1) + "dB");

    // The label is served first and the chip gets at most 13 px of what remains. The meter then
    // fills the space between them with 2 px gaps: 73 - 12 - 13 - 4 = 44 px.
    const float sh = std::min (h - lh, 13.0f);
    const juce::Rectangle<float> chip (mx + 2.0f, top + h - sh, std::max (mw - 4.0f, 0.0f), std::max (sh, 0.0f));
    g.setColour (juce::Colour (0xff3ccf67u).withAlpha (0.18f));
    g.fillRoundedRectangle (chip, 3.0f);
    stagekit::fittedText (g, "SAFE", chip.toNearestInt(), juce::Colour (0xff9df1a1u).withAlpha (0.9f), 6.6f, true,
                          juce::Justification::centred);

    const juce::Rectangle<float> meter (mx + 4.0f, top + lh + 2.0f, std::max (mw - 8.0f, 0.0f), std::max (h - lh - sh - 4.0f, 0.0f));
    paintSegmentMeter (g, meter, 0.28f, meterRed, true);
    // The scale runs from 0 dB at the top to -24 dB at the bottom, so -6 sits a quarter of the way
    // down. Only the line is clamped; the label prints the threshold as it is.
    const float ly = meter.getY() + meter.getHeight() * std::clamp (thr, -24.0f, 0.0f) / -24.0f;
    line (g, meter.getX() - 3.0f, ly, meter.getRight() + 3.0f, ly, meterRed.withAlpha (0.85f), 1.4f);
    return true;
}

bool paintModuleTuningPicture (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& id,
                               const std::vector<TuningParam>& tuning, juce::Colour accent)
{
    if (! stagekit::fitsPicture (area, 36.0f, 34.0f))
        return false;
    const auto inner = inset (area, 4.0f);
    // The first three ids are tested before the compressor key, so a "tone.common" module that
    // also carries compressorThresholdDb still gets the tone window. Any other module with that
    // key gets the output picture, whatever its id.
    if (id == "motion.macro_lfo")
        paintMacroLfoPicture (g, inner, accent);
    else if (id == "character.bloom")
        paintBloomCurve (g, inner, tuning, accent);
    else if (id == "tone.common")
        paintToneWindow (g, inner, tuning, accent);
    else if (stagekit::hasAnyTuningKey (tuning, { "compressorThresholdDb" }) || id == "output.common")
        paintOutputBlendPicture (g, inner, tuning, accent);
    else
        return false;
    return true;
}
} // namespace marivolute::create
