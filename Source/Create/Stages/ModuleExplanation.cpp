/*
 * Draws the explanation picture of a module, chosen by its id. paintModuleExplanation is the
 * entry: it rejects areas that are too small, lets the badge take short ones, and otherwise picks
 * the character, voice or specialist painter by prefix and by fragments of the id. Each painter
 * first fills the backdrop, then derives the plot area from the same rectangle and runs the branch
 * for the id, built from shared waves, dots, rings and rising lines. Shapes are placed by fixed
 * formulas, so the same id, size and colours repaint identically. Adding a module means adding
 * both a branch and a route to it.
 */
#include "ModuleExplanation.h"

#include "ModuleBadges.h"
#include "ModulePartImages.h"
#include "StagePictureKit.h"

#include "Create/Look/CreateStyle.h"

#include <algorithm>
#include <cmath>

namespace marivolute::create
{
namespace
{
using stagekit::curvedButt;
using stagekit::curvedRounded;
using stagekit::inset;

using stagekit::twoPi;

// Also serves as ink for parts of the pictures, such as the first ring of character.phase and the
// lines of voice.dual_tap, so a new alpha changes more than the grid.
juce::Colour gridColour() { return CreateStyle::borderStrong().withAlpha (0.16f); }

using stagekit::line;

/** The plot area and its derived lines. */
struct Plot
{
    // Takes the whole picture rectangle and trims the margins itself; passing a plot area would
    // trim them twice.
    explicit Plot (juce::Rectangle<float> r) : p (explanationPlotArea (r)) {}
    juce::Rectangle<float> p;
    float x() const { return p.getX(); }
    float y() const { return p.getY(); }
    float w() const { return p.getWidth(); }
    float h() const { return p.getHeight(); }
    float midY() const { return p.getY() + p.getHeight() * 0.5f; }
    float bottom() const { return p.getY() + p.getHeight(); }
};

// w and h are absolute sizes, so callers multiply their shares by the plot size first.
juce::Rectangle<float> centredIn (juce::Rectangle<float> p, float w, float h)
{
    return { p.getCentreX() - w * 0.5f, p.getCentreY() - h * 0.5f, w, h };
}

/** Vertical lines rising from the bottom: count lines at x = P.x + w·i/(count-1). */
template <typename HeightOf>
void risingLines (juce::Graphics& g, const Plot& q, int count, juce::Colour colour, float thickness, HeightOf heightOf)
{
    // Set once for the whole run, so heightOf must not draw or change the colour.
    g.setColour (colour);
    for (int i = 0; i < count; ++i)
    {
        // count must be at least 2, since 1 would divide zero by zero. The first and last lines
        // stand exactly on the plot's edges.
        const float x = q.x() + q.w() * (float) i / (float) (count - 1);
        // heightOf returns a share of the plot height measured upwards: 0.5 in a plot 60 high
        // gives a line of 30.
        g.drawLine (x, q.bottom(), x, q.bottom() - heightOf (i) * q.h(), thickness);
    }
}

void phaseRings (juce::Graphics& g, const Plot& q, juce::Colour first, float widthOfE, float dx, float dy, float sw, float sh,
                 juce::Colour accent)
{
    // dx, dy, sw and sh are shares of this ellipse, not of the plot. The second ring keeps the
    // same centre when sw is 1 + 2 dx and sh is 1 - 2 dy, as both callers have it: 0.12 goes with
    // 1.24 and 0.76, 0.14 and 0.1 with 1.28 and 0.8.
    const auto e = centredIn (q.p, widthOfE * q.w(), 0.64f * q.h());
    g.setColour (first);
    g.drawEllipse (e, 1.0f);
    g.setColour (accent.withAlpha (0.9f));
    g.drawEllipse ({ e.getX() - dx * e.getWidth(), e.getY() + dy * e.getHeight(), sw * e.getWidth(), sh * e.getHeight() }, 1.5f);
    // The dots come last because their black discs must cover the rings beneath them.
    paintGlowDot (g, e.getX(), e.getY() + e.getHeight() * 0.5f, accent, 1.0f);
    paintGlowDot (g, e.getRight(), e.getY() + e.getHeight() * 0.5f - 7.0f, accent, 1.0f);
}

/** A path through waypoints, a glow dot at each as it is added, then stroked. */
void waypointPath (juce::Graphics& g, const Plot& q, std::initializer_list<float> levels, float dotScale, juce::Colour accent,
                   float alpha, float width)
{
    juce::Path path;
    // At least two levels are needed, because the spacing divides by n - 1; eight levels stand w/7
    // apart.
    const int n = (int) levels.size();
    int k = 0;
    for (float f : levels)
    {
        // Levels count downwards from the top of the plot, the opposite of the heights in
        // risingLines: 0.22 is near the top, 0.78 near the bottom.
        const juce::Point<float> pt (q.x() + q.w() * (float) k / (float) (n - 1), q.y() + q.h() * f);
        if (k == 0) path.startNewSubPath (pt); else path.lineTo (pt);
        paintGlowDot (g, pt.x, pt.y, accent, dotScale);
        ++k;
    }
    // paintGlowDot changes the current colour, so this must follow the loop. Stroking last also
    // lays the path over the dots.
    g.setColour (accent.withAlpha (alpha));
    g.strokePath (path, juce::PathStrokeType (width));
}

using stagekit::containsAny;
} // namespace

juce::Rectangle<float> explanationPlotArea (juce::Rectangle<float> r)
{
    // Leaves 10 at each side, 22 above and 18 below: an r of 200 by 100 gives a plot of 180 by 60.
    // The clamps keep a tiny r from producing a negative size; at a height of 40 or less the plot
    // is a flat line, which painters can meet when an area is too narrow for a badge.
    return { r.getX() + 10.0f, r.getY() + 22.0f, std::max (r.getWidth() - 20.0f, 0.0f),
             std::max (std::max (r.getHeight() - 36.0f, 0.0f) - 4.0f, 0.0f) };
}

void paintExplanationBackdrop (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // The gradient runs straight down and is lightest at the stop 0.34 of the way.
    juce::ColourGradient fill (juce::Colour (0xff071014u), x + w * 0.5f, y, juce::Colour (0xff030506u), x + w * 0.5f, y + h, false);
    fill.addColour (0.34, juce::Colour (0xff0b1519u));
    g.setGradientFill (fill);
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (accent.withAlpha (0.08f));
    g.fillRoundedRectangle (inset (r, 1.0f), 3.0f);
    g.setColour (juce::Colours::black.withAlpha (0.66f));
    g.drawRoundedRectangle (inset (r, 0.5f), 3.0f, 1.0f);
    line (g, x + 5.0f, y + 1.0f, x + w - 5.0f, y + 1.0f, juce::Colours::white.withAlpha (0.055f), 0.55f);
    // The grid divides the whole card, not the plot, into quarters and sixths. It is drawn last
    // here so the fills do not hide it, and the picture then goes on top.
    g.setColour (gridColour());
    for (int i = 1; i <= 3; ++i)
        g.drawLine (x, y + (float) i * h / 4.0f, x + w, y + (float) i * h / 4.0f, 0.5f);
    for (int i = 1; i <= 5; ++i)
        g.drawLine (x + (float) i * w / 6.0f, y, x + (float) i * w / 6.0f, y + h, 0.4f);
}

void paintGlowDot (juce::Graphics& g, float cx, float cy, juce::Colour accent, float scale)
{
    // d is a diameter, so the three sizes below compare directly.
    auto disc = [cx, cy] (float d) { return juce::Rectangle<float> (cx - d * 0.5f, cy - d * 0.5f, d, d); };
    g.setColour (accent.withAlpha (0.16f));
    g.fillEllipse (disc (13.0f * scale));
    // The black disc blots out lines already drawn under the dot, so dots belong after the lines
    // they mark. At scale 1 the outline's outer edge is 7.4 across and stays within the disc of
    // 7.6.
    g.setColour (juce::Colours::black.withAlpha (0.72f));
    g.fillEllipse (disc (7.6f * scale));
    g.setColour (accent.withAlpha (0.96f));
    // The line width does not follow scale, so small dots look heavier: at 0.48 the outline is
    // about 3 across but still 1 thick.
    g.drawEllipse (disc (6.4f * scale), 1.0f);
}

void paintExplanationWave (juce::Graphics& g, juce::Rectangle<float> q, juce::Colour colour, float cycles, float phase,
                           float amplitude, float offset)
{
    juce::Path p;
    // 80 steps are shared by all cycles. At 6.2 cycles, the most used here, about 13 steps remain
    // for each; much higher values would turn visibly angular.
    for (int i = 0; i <= 80; ++i)
    {
        const float t = (float) i / 80.0f;
        // phase is in radians, while amplitude and offset are shares of the height of q. A
        // positive offset moves the wave down, but a positive sine moves it up. With amplitude
        // 0.22 and offset -0.18 the curve stays between 0.10 and 0.54 of the height.
        const juce::Point<float> pt (q.getX() + t * q.getWidth(),
                                     q.getY() + q.getHeight() * 0.5f + q.getHeight() * offset
                                         - std::sin (phase + t * cycles * twoPi) * q.getHeight() * amplitude);
        if (i == 0) p.startNewSubPath (pt); else p.lineTo (pt);
    }
    // Glow first, sharp line second, so the line stays crisp. withAlpha replaces the alpha of the
    // colour passed in, so a translucent colour does not make the wave fainter.
    g.setColour (colour.withAlpha (0.18f));
    g.strokePath (p, curvedRounded (5.5f));
    g.setColour (colour.withAlpha (0.94f));
    g.strokePath (p, curvedRounded (1.8f));
}

//==============================================================================
void paintCharacterExplanation (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& id, juce::Colour accent)
{
    // Comes before the tests, so an id without a branch still leaves an empty card;
    // character.bloom and character.faceless end that way.
    paintExplanationBackdrop (g, r, accent);
    const Plot q (r);
    const float w = q.w(), h = q.h();

    if (id == "character.focus")
    {
        // At 0.45 cycles the sine does not reach its negative half, so the curve is a single arch
        // above the middle.
        paintExplanationWave (g, q.p, accent, 0.45f, 0.0f, 0.1f, 0.0f);
        g.setColour (accent.withAlpha (0.14f));
        g.fillRoundedRectangle (q.x() + 0.34f * w, q.y(), 0.41f * w, h, 3.0f);
    }
    else if (id == "character.drive")
    {
        juce::Path diagonal, curve;
        for (int i = 0; i <= 80; ++i)
        {
            const float t = (float) i / 80.0f;
            const juce::Point<float> a (q.x() + t * w, q.bottom() - t * h);
            // The factor 4.8 makes the curve steeper than the diagonal at the centre and flat at
            // the ends: tanh(2.4) is about 0.98, so it runs from about 0.87 h to 0.13 h measured
            // from the top, while the diagonal covers the full height.
            const juce::Point<float> b (q.x() + t * w, q.midY() - std::tanh ((t - 0.5f) * 4.8f) * h * 0.38f);
            if (i == 0) { diagonal.startNewSubPath (a); curve.startNewSubPath (b); }
            else { diagonal.lineTo (a); curve.lineTo (b); }
        }
        g.setColour (CreateStyle::textSecondary().withAlpha (0.3f));
        g.strokePath (diagonal, juce::PathStrokeType (0.8f));
        // The band lies between the two strokes: it tints the thin reference diagonal but not the
        // accent curve.
        g.setColour (accent.withAlpha (0.14f));
        g.fillRoundedRectangle (q.x(), q.y() + 0.14f * h, w, 0.72f * h, 4.0f);
        g.setColour (accent.withAlpha (0.95f));
        g.strokePath (curve, curvedButt (2.0f));
    }
    else if (id == "character.phase")
    {
        phaseRings (g, q, gridColour(), 0.7f, 0.12f, 0.12f, 1.24f, 0.76f, accent);
    }
    else if (id == "character.linear")
    {
        for (int i = 0; i < 7; ++i)
        {
            // Heights climb from 0.2 h to 0.74 h. Each bar is w/9 wide in a slot of w/7, and the
            // difference is the gap.
            const float bh = (0.2f + 0.09f * (float) i) * h;
            g.setColour (accent.withAlpha (0.22f + 0.07f * (float) i));
            g.fillRoundedRectangle (q.x() + (float) i * w / 7.0f, q.bottom() - bh, w / 9.0f, bh, 2.0f);
        }
    }
    else if (id == "tone.vintage")
    {
        juce::Path rollOff;
        for (int i = 0; i <= 70; ++i)
        {
            const float t = (float) i / 70.0f;
            // The level drops from 0.75 h at the left to 0.27 h at the right, with two small
            // ripples of 0.05 h on the way. Both ends fall on a zero of the sine, so the ripple
            // does not shift them.
            const juce::Point<float> pt (q.x() + t * w,
                                         q.bottom() - (0.75f - 0.48f * std::pow (t, 1.8f) + 0.05f * std::sin (2.0f * twoPi * t)) * h);
            if (i == 0) rollOff.startNewSubPath (pt); else rollOff.lineTo (pt);
        }
        g.setColour (accent.withAlpha (0.1f));
        g.fillRoundedRectangle (q.x(), q.y(), 0.82f * w, h, 4.0f);
        for (int j = 0; j < 22; ++j)
        {
            // The line tops go from 0.7 h to 0.25 h and stay just below the curve, so a change to
            // one formula needs a matching change to the other.
            const float x = q.x() + w * (float) j / 21.0f;
            line (g, x, q.bottom(), x, q.bottom() - (0.7f - 0.45f * (float) j / 21.0f) * h,
                  CreateStyle::textPrimary().withAlpha (j % 3 == 0 ? 0.25f : 0.13f), 0.9f);
        }
        g.setColour (accent.withAlpha (0.95f));
        g.strokePath (rollOff, curvedButt (1.9f));
    }
    else if (id.contains ("feedback") || id.contains ("resonance"))
    {
        // Squaring the sine keeps each height positive, between 0.22 and 0.72 of the plot.
        risingLines (g, q, 18, gridColour(), 1.2f, [] (int i) {
            const float s = std::sin (0.7f * (float) i);
            return 0.5f * s * s + 0.22f;
        });
    }
}

void paintVoiceExplanation (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& id,
                            const std::vector<TuningParam>&, juce::Colour accent)
{
    // Drawn for every id that gets here, including voice.faceless, which has no branch below and
    // shows the bare card.
    paintExplanationBackdrop (g, r, accent);
    const Plot q (r);
    const float w = q.w(), h = q.h(), midY = q.midY();

    if (id == "voice.lagrange3" || id == "voice.lagrange5")
    {
        const bool five = id == "voice.lagrange5";
        // Polynomial interpolation of order N passes through N + 1 samples, hence 4 lines for
        // order 3 and 6 for order 5.
        const int taps = five ? 6 : 4;
        const auto window = centredIn (q.p, w * (five ? 0.34f : 0.42f), 0.58f * h);
        g.setColour (accent.withAlpha (five ? 0.1f : 0.18f));
        g.fillRoundedRectangle (window, 4.0f);
        g.setColour (accent.withAlpha (0.5f));
        g.drawLine (q.x(), midY, q.x() + w, midY, 1.1f);
        for (int i = 0; i < taps; ++i)
        {
            // Dividing by taps - 1 puts the outer lines on the window's edges, where the outer
            // dots sit as well.
            const float x = window.getX() + (float) i * window.getWidth() / (float) (taps - 1);
            g.drawLine (x, window.getY(), x, window.getBottom(), five ? 0.9f : 1.5f);
        }
        // Drawn into the window, so the amplitude is a share of the window's height, not the
        // plot's.
        paintExplanationWave (g, window, accent, five ? 0.7f : 1.1f, 0.0f, five ? 0.18f : 0.28f, 0.0f);
        paintGlowDot (g, window.getX(), window.getCentreY(), accent, 1.0f);
        paintGlowDot (g, window.getCentreX(), window.getY() + 0.32f * window.getHeight(), accent, 1.0f);
        paintGlowDot (g, window.getRight(), window.getCentreY(), accent, 1.0f);
    }
    else if (id == "voice.cubic")
    {
        paintExplanationWave (g, q.p, accent, 1.15f, 0.2f, 0.24f, 0.0f);
        paintGlowDot (g, q.x() + w * 0.5f, q.y() + 0.28f * h, accent, 1.0f);
    }
    else if (id == "voice.thiran")
    {
        paintExplanationWave (g, q.p, accent, 0.65f, 0.8f, 0.18f, 0.0f);
        risingLines (g, q, 14, accent.withAlpha (0.94f), 1.0f,
                     [] (int i) { return 0.2f * std::sin (0.9f * (float) i) + 0.18f; });
    }
    else if (id == "voice.bbd")
    {
        line (g, q.x(), midY, q.x() + w, midY, CreateStyle::textSecondary().withAlpha (0.2f), 1.2f);
        const float c = w / 15.0f;
        for (int i = 0; i < 15; ++i)
        {
            const bool active = i % 4 == 0;
            // Odd buckets hang 2.5 lower than even ones. The width is 0.82 of a cell, but the
            // height is a fixed 25, whatever the plot height.
            const juce::Rectangle<float> bucket (q.x() + (float) i * c + 0.1f * c, midY - 12.5f + 2.5f * (float) (i % 2), 0.82f * c, 25.0f);
            // The outline is the fallback for when the image call reports false, so the row of
            // buckets still shows.
            if (! drawModulePartImage (g, active ? bucketActive : bucketNormal, bucket, active ? 0.9f : 0.65f))
            {
                g.setColour (accent.withAlpha (active ? 0.86f : 0.5f));
                g.drawRoundedRectangle (bucket, 2.0f, 1.0f);
            }
            // The tick stands 2 above its bucket unless that would leave the plot. At the smallest
            // full picture, an inner height of 84, the plot is 44 high and an even bucket starts
            // at 9.5; the tick would start at -3.5, so it is held at 1 and overlaps the bucket.
            const juce::Rectangle<float> tick (bucket.getCentreX() - 4.0f, std::max (bucket.getY() - 13.0f, q.y() + 1.0f), 8.0f, 11.0f);
            if (! drawModulePartImage (g, active ? clockTickActive : clockTickNormal, tick, active ? 0.82f : 0.55f))
                line (g, tick.getCentreX(), tick.getY(), tick.getCentreX(), tick.getY() + 11.0f,
                      CreateStyle::textPrimary().withAlpha (active ? 0.5f : 0.3f), 0.8f);
        }
        g.setColour (accent.withAlpha (0.34f));
        for (int j = 0; j < 28; ++j)
        {
            const float x = q.x() + (float) j * w / 27.0f;
            // Lengths repeat in steps of 1.7 from 0 to 6.8, so each fifth line has no length.
            g.drawLine (x, q.bottom() - 3.0f, x, q.bottom() - 3.0f - (float) (j % 5) * 1.7f, 0.7f);
        }
    }
    else if (id == "voice.tape")
    {
        // Both reels are 36 wide and 5 from the plot's edge, which puts their centres 23 in. The
        // tape line and the band below use the same 23 and must move with them. The results are
        // not checked; without the images the tape and waves still appear.
        drawModulePartImage (g, tapeReelNormal, { q.x() + 5.0f, midY - 18.0f, 36.0f, 36.0f }, 0.66f);
        drawModulePartImage (g, tapeReelActive, { q.x() + w - 41.0f, midY - 18.0f, 36.0f, 36.0f }, 0.76f);
        line (g, q.x() + 23.0f, midY, q.x() + w - 23.0f, midY, CreateStyle::textPrimary().withAlpha (0.55f), 3.0f);
        // The clamp matters for plots narrower than 46, where the reel centres would cross.
        const juce::Rectangle<float> band (q.x() + 23.0f, q.y(), std::max (w - 46.0f, 0.0f), h);
        paintExplanationWave (g, band, accent, 0.75f, 0.0f, 0.13f, 0.0f);
        paintExplanationWave (g, band, CreateStyle::textPrimary(), 6.2f, 0.7f, 0.04f, 0.0f);
        // The head's lower edge rests on the tape line at midY; the short accent mark after it
        // crosses the tape below.
        drawModulePartImage (g, readHeadActive, { q.x() + w * 0.5f - 15.0f, midY - 29.0f, 30.0f, 29.0f }, 0.86f);
        line (g, q.x() + w * 0.5f, midY - 2.0f, q.x() + w * 0.5f, midY + 4.0f, accent.withAlpha (0.7f), 1.4f);
    }
    else if (id == "voice.linear")
    {
        line (g, q.x(), midY, q.x() + w, midY, gridColour(), 1.6f);
        paintGlowDot (g, q.x() + w * 0.5f, midY, accent, 1.0f);
    }
    else if (id == "voice.dual_tap")
    {
        const float y1 = q.y() + 0.36f * h, y2 = q.y() + 0.66f * h;
        line (g, q.x(), y1, q.x() + w, y1, gridColour(), 1.1f);
        line (g, q.x(), y2, q.x() + w, y2, gridColour(), 1.1f);
        paintGlowDot (g, q.x() + 0.34f * w, y1, accent, 1.0f);
        paintGlowDot (g, q.x() + 0.68f * w, y2, accent, 1.0f);
    }
    else if (id == "voice.flange_delay")
    {
        paintExplanationWave (g, q.p, accent, 1.5f, 0.0f, 0.13f, 0.0f);
        // Heights fall evenly from 0.65 at the left to 0.2 at the right.
        risingLines (g, q, 18, accent.withAlpha (0.94f), 1.0f,
                     [] (int i) { return (1.0f - (float) i / 17.0f) * 0.45f + 0.2f; });
    }
}

void paintSpecialistExplanation (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& id, juce::Colour accent)
{
    // Comes before the tests here as well: an id that matches no branch shows only the card,
    // although paintModuleExplanation reports true for it.
    paintExplanationBackdrop (g, r, accent);
    const Plot q (r);
    const float w = q.w(), h = q.h(), midY = q.midY();
    const auto primary = CreateStyle::textPrimary();

    if (id == "motion.tape_transport")
    {
        // These are the reel centres, at 0.18 and 0.82 of the width; the reels, the tape and the
        // wave band all hang on them.
        const float x1 = q.x() + 0.18f * w, x2 = q.x() + w - 0.18f * w;
        drawModulePartImage (g, tapeReelNormal, { x1 - 18.0f, midY - 18.0f, 36.0f, 36.0f }, 0.62f);
        drawModulePartImage (g, tapeReelActive, { x2 - 18.0f, midY - 18.0f, 36.0f, 36.0f }, 0.76f);
        line (g, x1, midY, x2, midY, primary.withAlpha (0.55f), 2.4f);
        drawModulePartImage (g, readHeadNormal, { q.x() + w * 0.5f - 14.0f, midY - 28.0f, 28.0f, 27.0f }, 0.72f);
        const juce::Rectangle<float> band (x1, q.y(), std::max (x2 - x1, 0.0f), h);
        paintExplanationWave (g, band, accent, 0.72f, 0.0f, 0.19f, 0.0f);
        paintExplanationWave (g, band, primary, 6.1f, 0.7f, 0.045f, 0.0f);
    }
    else if (id == "motion.phase_field")
    {
        phaseRings (g, q, accent.withAlpha (0.28f), 0.7f, 0.14f, 0.1f, 1.28f, 0.8f, accent);
    }
    else if (id == "motion.flange_lfo")
    {
        paintExplanationWave (g, q.p, accent, 1.55f, 0.0f, 0.18f, 0.0f);
        risingLines (g, q, 16, accent.withAlpha (0.94f), 1.0f, [] (int i) {
            const float s = std::sin (0.62f * (float) i);
            return 0.42f * s * s + 0.18f;
        });
    }
    else if (id == "motion.grain_cloud")
    {
        for (int i = 0; i < 34; ++i)
        {
            const float x = q.x() + w * (float) i / 33.0f;
            // A fixed scatter in place of random numbers, so repaints do not flicker. The
            // remainders run 0, 13, 26, 10, 23 and so on, and repeat after 29 bars.
            const float m = std::fmod (13.0f * (float) i, 29.0f);
            const float th = (0.44f * m / 29.0f + 0.16f) * h;
            g.setColour (accent.withAlpha (i % 4 == 0 ? 0.58f : 0.2f));
            g.fillRoundedRectangle (x, midY - th * 0.5f, 2.5f, th, 1.3f);
        }
        // Laid over the bars as a faint veil, so it tints them as well as the background.
        g.setColour (accent.withAlpha (0.09f));
        g.fillRoundedRectangle (q.x() + 8.0f, q.y() + 8.0f, std::max (w - 16.0f, 0.0f), std::max (h - 16.0f, 0.0f), 7.0f);
    }
    else if (id == "voice.granular_grains")
    {
        for (int lane = 0; lane < 3; ++lane)
        {
            const float ly = q.y() + (0.28f + 0.22f * (float) lane) * h;
            line (g, q.x(), ly, q.x() + w, ly, CreateStyle::textSecondary().withAlpha (0.18f), 0.6f);
            for (int k = 0; k < 10; ++k)
            {
                const int s = lane + k;
                // Steps of 17 wrapped at 101 spread the grains along the lane, and 11 for each
                // lane shifts the pattern. In lane 0, grain 6 comes to 102 and wraps to 1/101 of
                // the width.
                const float gx = q.x() + w * std::fmod (17.0f * (float) k + 11.0f * (float) lane, 101.0f) / 101.0f;
                g.setColour (accent.withAlpha (0.2f + 0.1f * (float) (s % 3)));
                // Four lengths, from 0.055 to 0.145 of the width, cycle against three alphas, so a
                // pairing returns after 12 steps.
                g.fillRoundedRectangle (gx, ly - 4.0f, (0.055f + 0.03f * (float) (s % 4)) * w, 8.0f, 4.0f);
            }
        }
    }
    else if (id == "character.granular_scatter")
    {
        g.setColour (accent.withAlpha (0.1f));
        g.fillRoundedRectangle (q.x(), q.y() + 0.22f * h, w, 0.56f * h, 4.0f);
        line (g, q.x(), midY, q.x() + w, midY, CreateStyle::textSecondary().withAlpha (0.45f), 0.9f);
        for (int i = 0; i < 30; ++i)
            paintGlowDot (g, q.x() + w * std::fmod (23.0f * (float) i, 89.0f) / 89.0f,
                          midY + (std::fmod (17.0f * (float) i, 47.0f) / 47.0f - 0.5f) * h * 0.7f, accent, 0.48f);
    }
    else if (id == "motion.formant_tracking")
    {
        g.setColour (accent.withAlpha (0.1f));
        g.fillRoundedRectangle (q.x(), q.y() + 8.0f, w, std::max (h - 16.0f, 0.0f), 5.0f);
        for (int i = 0; i < 8; ++i)
        {
            const float px = q.x() + w * (float) i / 7.0f;
            const float ph = (0.1f * std::sin (0.9f * (float) i) + 0.46f) * h;
            g.setColour (accent.withAlpha (0.18f));
            // The first and last boxes reach 7 beyond the plot, which fits in the side margin of
            // 10.
            g.fillRoundedRectangle (px - 7.0f, midY - ph * 0.5f, 14.0f, ph, 4.0f);
            line (g, px, q.y(), px, q.bottom(), accent.withAlpha (0.72f), 0.8f);
        }
    }
    else if (id == "voice.formant_psola")
    {
        line (g, q.x(), midY, q.x() + w, midY, CreateStyle::textSecondary().withAlpha (0.26f), 0.9f);
        for (int i = 0; i < 6; ++i)
        {
            const float px = q.x() + w * (float) i / 5.0f;
            // Set again in each round because the upright line drawn at the end of the round uses
            // another colour.
            g.setColour (accent.withAlpha (0.17f));
            // One ellipse above and one below the middle. They span -31 to 5 and -5 to 31 around
            // midY, so the overlap in the centre looks denser.
            for (int j = -1; j <= 1; j += 2)
                g.fillEllipse (px - 14.0f, midY + 13.0f * (float) j - 18.0f, 28.0f, 36.0f);
            line (g, px, q.y(), px, q.bottom(), accent.withAlpha (0.8f), 0.8f);
        }
    }
    else if (id == "character.formant_detune")
    {
        line (g, q.x(), midY, q.x() + w, midY, CreateStyle::textSecondary().withAlpha (0.36f), 1.0f);
        g.setColour (accent.withAlpha (0.1f));
        g.fillRoundedRectangle (q.x(), q.y() + 0.36f * h, w, 0.28f * h, 4.0f);
        // The lines run just outside the band, which covers 0.36 to 0.64 of the height.
        for (float f : { 0.3f, 0.7f })
            line (g, q.x() + 8.0f, q.y() + f * h, q.x() + w - 8.0f, q.y() + f * h, accent.withAlpha (0.84f), 1.5f);
    }
    else if (id == "character.multi_rate_spread")
    {
        for (int i = 0; i < 3; ++i)
        {
            const float y = q.y() + (0.3f + 0.2f * (float) i) * h;
            // Each line starts 12 further right and ends 18 further right than the one above, so
            // the three form a slanted stack.
            line (g, q.x() + 12.0f * (float) i, y, q.x() + w - (float) (2 - i) * 18.0f, y,
                  (i == 1 ? primary : accent).withAlpha (0.78f), 1.6f);
        }
    }
    else if (id == "motion.multi_rate_lfo" || id == "voice.multi_rate_stack")
    {
        for (int i = 0; i < 3; ++i)
            paintExplanationWave (g, q.p, i == 2 ? primary : accent, 0.7f + 0.7f * (float) i, 0.6f * (float) i,
                                  0.22f - 0.045f * (float) i, (float) (i - 1) * 0.18f);
    }
    else if (id.contains ("barber"))
    {
        for (int a = 0; a < 2; ++a)
        {
            juce::Path arm;
            for (int s = 0; s <= 5; ++s)
            {
                const float t = (float) s / 5.0f;
                // fmod wraps the rise back to the bottom, and the second arm runs half a turn
                // ahead. It climbs to 0.80 h at t = 0.4, drops to 0.18 h at 0.6 and ends at 0.49
                // h, where it began. With six points the wrap shows as a steep stroke a fifth of
                // the width long.
                const juce::Point<float> pt (q.x() + w * t, q.bottom() - (std::fmod (0.5f * (float) a + t, 1.0f) * 0.78f + 0.1f) * h);
                if (s == 0) arm.startNewSubPath (pt); else arm.lineTo (pt);
            }
            g.setColour ((a == 0 ? accent : primary).withAlpha (0.84f));
            g.strokePath (arm, juce::PathStrokeType (1.8f));
        }
    }
    else if (id == "character.stochastic_depth")
    {
        g.setColour (accent.withAlpha (0.13f));
        g.fillRoundedRectangle (q.x(), q.y() + 0.18f * h, w, 0.64f * h, 4.0f);
        waypointPath (g, q, { 0.5f, 0.38f, 0.57f, 0.33f, 0.67f, 0.44f, 0.62f, 0.29f }, 0.46f, accent, 0.88f, 1.7f);
    }
    else if (id == "motion.stochastic_wander" || id == "voice.stochastic_delay")
    {
        waypointPath (g, q, { 0.42f, 0.30f, 0.62f, 0.54f, 0.78f, 0.34f, 0.48f, 0.22f, 0.58f }, 0.75f, accent, 0.84f, 1.6f);
    }
    else if (id == "motion.phase_vocoder_blur" || id == "voice.phase_vocoder_shift" || id == "character.phase_vocoder_detune")
    {
        for (int c = 0; c < 11; ++c)
            for (int row = 0; row < 5; ++row)
            {
                // One grid, three patterns: motion lights whole columns 0, 3, 6 and 9; voice
                // lights every fourth cell, moved by two columns on alternate rows; character
                // lights the even columns of the middle three rows.
                bool lit;
                if (id.startsWith ("motion.")) lit = c % 3 == 0;
                else if (id.startsWith ("voice.")) lit = (c + 2 * row) % 4 == 0;
                else lit = std::abs (row - 2) <= 1 && c % 2 == 0;
                g.setColour (accent.withAlpha (lit ? 0.72f : 0.15f));
                g.fillRoundedRectangle (q.x() + w * (float) c / 11.0f + 1.0f, q.y() + h * (float) row / 5.0f + 1.0f,
                                        w / 11.0f - 2.0f, h / 5.0f - 2.0f, 1.5f);
            }
    }
}

//==============================================================================
bool paintModuleExplanation (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& id,
                             const std::vector<TuningParam>& tuning, juce::Colour accent)
{
    if (! stagekit::fitsPicture (area, 36.0f, 34.0f))
        return false;

    // The badge limits are compared with this reduced area, so changing the inset shifts the
    // height at which badges give way to pictures.
    const auto inner = inset (area, 4.0f);
    // Asked before the id is routed, so a short area returns true even for ids that get no picture
    // below, such as voice.faceless or motion.macro_lfo.
    if (tryPaintModuleBadge (g, inner, id, accent))
        return true;

    if (id.startsWith ("voice."))
    {
        // The fragments must agree with the voice branches in paintSpecialistExplanation; an id
        // sent to the wrong painter shows an empty card.
        if (! containsAny (id, { "granular", "formant", "multi_rate", "barber", "stochastic", "phase_vocoder" }))
        {
            paintVoiceExplanation (g, inner, id, tuning, accent);
            // False here does not mean untouched: the backdrop is already painted, and the caller
            // learns that no picture lies on it.
            return id != "voice.faceless";
        }
        paintSpecialistExplanation (g, inner, id, accent);
        return true;
    }

    // motion.macro_lfo skips this block and reaches the final return with nothing drawn.
    if (id.startsWith ("motion.") && id != "motion.macro_lfo")
    {
        paintSpecialistExplanation (g, inner, id, accent);
        return true;
    }

    if (id.startsWith ("character.") || id == "tone.vintage")
    {
        if (! containsAny (id, { "granular", "formant", "multi_rate", "stochastic", "phase_vocoder" }))
        {
            paintCharacterExplanation (g, inner, id, accent);
            // As with voice.faceless, these two have their card painted but report false.
            return id != "character.bloom" && id != "character.faceless";
        }
        paintSpecialistExplanation (g, inner, id, accent);
        return true;
    }

    // Other tone ids, output ids and unknown prefixes end here with nothing drawn, once the area
    // is too tall or too narrow for their badge.
    return false;
}
} // namespace marivolute::create
