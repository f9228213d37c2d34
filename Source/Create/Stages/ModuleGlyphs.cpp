/*
 * Draws a module's glyph as a small schematic from a handful of shared primitives.
 * paintVoiceModuleVisual lays down the card, then hands an inset rectangle to the specialist id
 * chain and, if that reports no match, to the classic one. Each branch combines waves, bars,
 * rails, comb lines or a larger drawing, and later calls paint over earlier ones. Positions are
 * mostly fractions of the rectangle, while dots and line widths are fixed pixels. Nothing is kept
 * between calls, so the same arguments ask for the same drawing.
 */
#include "ModuleGlyphs.h"

#include "ModulePartImages.h"
#include "StagePictureKit.h"

#include "Create/Look/CreateStyle.h"

#include <algorithm>
#include <cmath>

namespace marivolute::create
{
namespace
{
using stagekit::twoPi;

// Declared ahead because paintGrainScatter, outside this unnamed namespace, calls it before its
// definition. The seed is long long so that a caller can add a small offset to an int seed near
// its maximum without overflow.
void grainScatter (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent, long long seed);

using stagekit::line;

/** The glyph rectangle and its shorthands. */
struct Glyph
{
    // Held by reference, so a Glyph must not outlive the paint call that made it.
    juce::Graphics& g;
    juce::Rectangle<float> r;
    juce::Colour accent;

    float x() const { return r.getX(); }
    float y() const { return r.getY(); }
    float w() const { return r.getWidth(); }
    float h() const { return r.getHeight(); }
    float mid() const { return r.getY() + r.getHeight() * 0.5f; }

    // The shorthands fix the accent colour and a zero offset; a wave in another colour or off the
    // centre line has to call paintGlyphWave directly.
    void wave (float cycles, float phase, float amplitude) const { paintGlyphWave (g, r, accent, cycles, phase, amplitude, 0.0f); }
    void bars (std::vector<float> levels) const { paintGlyphBars (g, r, accent, levels); }
    void rails (std::vector<float> taps) const { paintTapRails (g, r, accent, taps); }
    void comb (bool falling = false) const { paintCombLines (g, r, accent, falling); }
};

// Needs n of at least 2, since n - 1 is the divisor that spreads the stems from 18 % to 82 % of
// the width.
void interpolationStems (const Glyph& q, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const float sx = q.x() + q.w() * (0.18f + 0.64f * (float) i / (float) (n - 1));
        // Half the stem's length, applied both up and down from the middle. For i = 0 the factor
        // is 0.22 + 0.55 * sin 0.55, about 0.51; for i = 5 the sine is negative and leaves about
        // 0.13, still a visible stem.
        const float e = (0.22f + 0.55f * std::sin (0.55f * (float) (i + 1))) * q.h() * 0.5f;
        line (q.g, sx, q.mid() - e, sx, q.mid() + e, q.accent.withAlpha (0.3f + 0.1f * (float) i), 1.5f);
    }
}

void orbitRings (const Glyph& q)
{
    // The faint ring is centred in the glyph. The bright one is derived from it, 1.2 times as wide
    // and 0.76 times as high, and the shifts of -0.1 and +0.12 are half those size changes, so
    // both share one centre.
    const juce::Rectangle<float> e (q.r.getCentreX() - 0.36f * q.w(), q.r.getCentreY() - 0.32f * q.h(), 0.72f * q.w(), 0.64f * q.h());
    q.g.setColour (q.accent.withAlpha (0.25f));
    q.g.drawEllipse (e, 1.0f);
    q.g.setColour (q.accent.withAlpha (0.9f));
    q.g.drawEllipse ({ e.getX() - 0.1f * e.getWidth(), e.getY() + 0.12f * e.getHeight(), 1.2f * e.getWidth(), 0.76f * e.getHeight() }, 1.5f);
    paintTapDots (q.g, { { e.getX(), e.getCentreY() }, { e.getRight(), e.getCentreY() - 6.0f } }, q.accent);
}

// Two sawtooth ramps half a cycle apart, so that one is still climbing where the other falls back.
void barberRamps (const Glyph& q)
{
    for (int j = 0; j < 2; ++j)
    {
        juce::Path ramp;
        for (int i = 0; i <= 5; ++i)
        {
            // fmod wraps the height back to the bottom. The first ramp reaches s = 0.8 at t = 0.8
            // and drops to 0 at t = 1; the second starts at 0.5, reaches 0.9 at t = 0.4 and drops
            // to 0.1 at t = 0.6.
            const float t = (float) i / 5.0f, s = std::fmod (t + 0.5f * (float) j, 1.0f);
            const juce::Point<float> pt (q.x() + t * q.w(), q.y() + q.h() - (0.12f + 0.76f * s) * q.h());
            if (i == 0) ramp.startNewSubPath (pt); else ramp.lineTo (pt);
        }
        q.g.setColour ((j == 0 ? q.accent : CreateStyle::textPrimary()).withAlpha (0.76f));
        q.g.strokePath (ramp, juce::PathStrokeType (1.8f));
    }
}

void wanderPath (const Glyph& q)
{
    // Fixed heights, measured downwards from the top, so the seemingly random path stays still
    // between repaints. The loop's 9 and the divisor 8 must follow the length of this table.
    const float levels[] = { 0.42f, 0.3f, 0.62f, 0.54f, 0.78f, 0.34f, 0.48f, 0.22f, 0.58f };
    juce::Path path;
    for (int i = 0; i < 9; ++i)
    {
        const juce::Point<float> pt (q.x() + (float) i * q.w() / 8.0f, q.y() + q.h() * levels[i]);
        if (i == 0) path.startNewSubPath (pt); else path.lineTo (pt);
        paintTapDots (q.g, { pt }, q.accent);
    }
    // Set after the loop because paintTapDots changes the colour of g. Stroking last also puts the
    // line on top of the dots.
    q.g.setColour (q.accent.withAlpha (0.93f));
    q.g.strokePath (path, stagekit::curvedRounded (1.8f));
}
} // namespace

//==============================================================================
void paintGlyphWave (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, float cycles, float phase,
                     float amplitude, float offset)
{
    // The curve is sampled at 65 points across r. Amplitude and offset are fractions of the
    // height: an amplitude of 0.36 spans 72 % of it from trough to crest, and an offset of -0.18
    // lifts the curve, as y grows downwards. That is also why the sine is subtracted. Six cycles
    // still get more than ten points each.
    juce::Path p;
    const float mid = r.getCentreY();
    for (int i = 0; i <= 64; ++i)
    {
        const juce::Point<float> pt (r.getX() + r.getWidth() * (float) i / 64.0f,
                                     mid + r.getHeight() * offset
                                         - std::sin (twoPi * cycles * (float) i / 64.0f + phase) * r.getHeight() * amplitude);
        if (i == 0) p.startNewSubPath (pt); else p.lineTo (pt);
    }
    g.setColour (colour.withAlpha (0.93f));
    g.strokePath (p, stagekit::curvedRounded (1.8f));
}

void paintGlyphBars (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent, const std::vector<float>& levels)
{
    // Without this return the bar width below would be divided by zero.
    if (levels.empty())
        return;
    const float n = (float) levels.size();
    // The gap grows with the width within 1.5 to 4 px, and the bars share what the gaps leave. At
    // a width of 92 px the gap is 2 px, so six bars get (92 - 10) / 6, about 13.7 px each.
    const float gap = std::clamp (r.getWidth() / 46.0f, 1.5f, 4.0f);
    const float b = (r.getWidth() - (n - 1.0f) * gap) / n;
    for (size_t i = 0; i < levels.size(); ++i)
    {
        const float v = levels[i];
        // Only the height is clamped, which keeps a zero level visible as a 4 % sliver. The alpha
        // below uses the raw level, so levels are expected within 0..1, giving 0.22 to 0.77.
        const float bh = r.getHeight() * std::clamp (v, 0.04f, 0.96f);
        g.setColour (accent.withAlpha (0.22f + 0.55f * v));
        g.fillRoundedRectangle (r.getX() + (float) i * (gap + b), r.getBottom() - bh, b, bh, 1.5f);
    }
}

void paintCombLines (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent, bool falling)
{
    for (int i = 0; i < 18; ++i)
    {
        const float t = (float) i / 17.0f, cx = r.getX() + t * r.getWidth();
        // Falling lines shrink evenly from 78 % to 32 % of the height; otherwise the tips follow
        // two sine periods across the width. The same f sets the alpha, so taller lines are also
        // brighter.
        const float f = falling ? 0.78f - 0.46f * t : 0.34f + 0.48f * std::sin (2.0f * twoPi * t);
        line (g, cx, r.getBottom(), cx, r.getBottom() - f * r.getHeight(), accent.withAlpha (0.2f + 0.5f * f), 1.2f);
    }
}

// The dark disc goes first to cover whatever line runs beneath, then the ring on top. The ring
// reaches 3.5 px plus half its 1 px stroke, exactly the disc's 4 px radius. These sizes do not
// scale with the glyph.
void paintTapDots (juce::Graphics& g, const std::vector<juce::Point<float>>& points, juce::Colour colour)
{
    for (const auto& p : points)
    {
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillEllipse (p.x - 4.0f, p.y - 4.0f, 8.0f, 8.0f);
        g.setColour (colour.withAlpha (0.95f));
        g.drawEllipse (p.x - 3.5f, p.y - 3.5f, 7.0f, 7.0f, 1.0f);
    }
}

void paintTapRails (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent, const std::vector<float>& taps)
{
    const float x = r.getX(), w = r.getWidth(), y1 = r.getY() + 0.35f * r.getHeight(), y2 = r.getY() + 0.66f * r.getHeight();
    line (g, x, y1, x + w, y1, accent.withAlpha (0.25f), 1.0f);
    line (g, x, y2, x + w, y2, accent.withAlpha (0.25f), 1.0f);
    // Each tap marks both rails, the lower dot 4 % of the width further right: on a 100 px wide
    // glyph, tap 0.48 gives dots at 48 and 52. The rails are drawn before this so that the dots
    // cover them.
    for (float t : taps)
        paintTapDots (g, { { x + t * w, y1 }, { x + t * w + 0.04f * w, y2 } }, accent);
}

void paintBucketChain (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight(), mid = r.getCentreY();
    const float cell = w / 12.0f;
    line (g, x, mid, x + w, mid, accent.withAlpha (0.34f), 1.2f);
    // Thirteen buckets on twelve cells: the first and last are centred on the edges of r and
    // extend 0.28 of a cell beyond them.
    for (int i = 0; i <= 12; ++i)
    {
        const float cx = x + (float) i * cell;
        const float s = i % 2 == 1 ? 1.0f : -1.0f;
        // Even buckets sit above the line and odd ones below. The centre is 13 % of the height
        // from the middle and the bucket's half height is 10 %, which leaves a 3 % gap to the
        // line.
        const float by = mid + s * 0.13f * h - 0.1f * h, bx = cx - 0.28f * cell;
        const bool active = i % 3 == 0;
        const juce::Rectangle<float> bucket (bx, by, 0.56f * cell, 0.2f * h);
        // The picture gets a slightly larger box than the outline, 1 px more on each side and 3 px
        // more above and below. The outline is drawn only when the picture could not be.
        if (! drawModulePartImage (g, active ? bucketActive : bucketNormal,
                                   { bx - 1.0f, by - 3.0f, std::max (0.56f * cell + 2.0f, 0.0f), std::max (0.2f * h + 6.0f, 0.0f) },
                                   active ? 0.88f : 0.62f))
        {
            g.setColour (active ? accent.withAlpha (0.82f) : CreateStyle::textPrimary().withAlpha (0.55f));
            g.drawRoundedRectangle (bucket, 2.0f, 1.0f);
        }
        // The result is ignored on purpose of layout: a clock tick has no vector fallback and is
        // simply left out when its picture is missing.
        drawModulePartImage (g, active ? clockTickActive : clockTickNormal, { cx - 3.5f, y, 7.0f, 8.0f }, active ? 0.8f : 0.48f);
    }
}

void paintTapeTransport (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent, bool flutter)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight(), mid = r.getCentreY();
    // The reel size follows the height within 16 to 24 px: a height of 40 gives 19.2. Reels and
    // read head are all measured from it.
    const float s = std::clamp (0.48f * h, 16.0f, 24.0f), pad = 0.1f * w;
    const juce::Rectangle<float> left (x + pad, mid - s * 0.5f, s, s), right (x + w - pad - s, mid - s * 0.5f, s, s);
    if (! drawModulePartImage (g, tapeReelNormal, left, 0.62f))
    {
        g.setColour (accent.withAlpha (0.16f));
        g.drawEllipse (left, 1.0f);
    }
    if (! drawModulePartImage (g, tapeReelActive, right, 0.76f))
    {
        g.setColour (accent.withAlpha (0.22f));
        g.drawEllipse (right, 1.0f);
    }
    const float lc = left.getCentreX(), rc = right.getCentreX();
    line (g, lc, mid, rc, mid, CreateStyle::textPrimary().withAlpha (0.55f), 2.0f);
    // The waves run from reel centre to reel centre, over the full height of r, so their
    // amplitudes are fractions of that height and not of the reel size.
    const juce::Rectangle<float> band (lc, y, rc - lc, h);
    paintGlyphWave (g, band, accent, 0.8f, 0.0f, 0.12f, 0.0f);
    if (flutter)
        paintGlyphWave (g, band, CreateStyle::textPrimary(), 6.0f, 1.2f, 0.05f, 0.0f);
    // Drawn last and centred between the edges of r, with its lower edge 0.29 of a reel above the
    // tape line: 5.8 px for a reel of 20. If the picture is missing, a dot above the line takes
    // its place.
    if (! drawModulePartImage (g, readHeadActive, { x + w * 0.5f - 0.33f * s, mid - 0.95f * s, 0.66f * s, 0.66f * s }, 0.82f))
        paintTapDots (g, { { x + w * 0.5f, mid - 0.35f * s } }, accent);
}

void paintGrainScatter (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent, int seed)
{
    grainScatter (g, r, accent, seed);
}

namespace
{
void grainScatter (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent, long long seed)
{
    // The seed is reduced first so that any seed (negative or near the
    // limits) gives the pattern of its remainder, exactly and without overflow.
    const float base = (float) ((seed % 97 + 97) % 97) * 11.0f;
    // The seed shifts the grains sideways only; their rows come from i alone. Since 97 and 53 are
    // primes larger than 28, no two grains share a column or a row. Seed 3 gives base 33, so the
    // first three columns are 33, 70 and 107 - 97 = 10, each divided by 97.
    for (int i = 0; i < 28; ++i)
    {
        const float gx = r.getX() + r.getWidth() * std::fmod (base + 37.0f * (float) i, 97.0f) / 97.0f;
        const float gy = r.getY() + r.getHeight() * (0.18f + 0.64f * std::fmod (9.0f + 17.0f * (float) i, 53.0f) / 53.0f);
        g.setColour (accent.withAlpha (0.26f + 0.1f * (float) (i % 4)));
        // Widths cycle through 3.5, 6 and 8.5 % of r, and a corner radius of half the height
        // rounds the ends fully. A grain that starts near the right edge can extend past r.
        g.fillRoundedRectangle (gx, gy, r.getWidth() * (0.035f + 0.025f * (float) (i % 3)), 0.1f * r.getHeight(), 0.05f * r.getHeight());
    }
}

} // namespace

void paintSpectralCells (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent, bool shifted)
{
    for (int c = 0; c < 10; ++c)
        for (int row = 0; row < 5; ++row)
        {
            // Shifted lights diagonals: column 0 has rows 0 and 4, column 1 row 3, column 2 row 2.
            // Unshifted lights rows 1 and 3 across all columns.
            const float alpha = shifted ? ((c + row) % 4 == 0 ? 0.75f : 0.18f) : (row == 1 || row == 3 ? 0.46f : 0.12f);
            g.setColour (accent.withAlpha (alpha));
            g.fillRoundedRectangle (r.getX() + (float) c * r.getWidth() / 10.0f + 1.0f, r.getY() + (float) row * r.getHeight() / 5.0f + 1.0f,
                                    r.getWidth() / 10.0f - 2.0f, r.getHeight() / 5.0f - 2.0f, 1.5f);
        }
}

//==============================================================================
bool paintSpecialistModuleGlyph (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& id, juce::Colour accent, int seed)
{
    const Glyph q { g, r, accent };
    // The voice and character scatters add 2 and 5 to the caller's seed, so the three granular
    // glyphs differ within one view: seed 17 becomes 17, 19 and 22.
    if (id == "motion.grain_cloud") paintGrainScatter (g, r, accent, seed);
    else if (id == "voice.granular_grains") { grainScatter (g, r, accent, (long long) seed + 2); q.wave (1.4f, 0.0f, 0.12f); }
    else if (id == "character.granular_scatter") { grainScatter (g, r, accent, (long long) seed + 5); q.comb(); }
    else if (id == "motion.formant_tracking") q.bars ({ 0.22f, 0.86f, 0.18f, 0.58f, 0.14f, 0.36f });
    else if (id == "voice.formant_psola") { q.rails ({ 0.26f, 0.5f, 0.74f }); q.wave (2.2f, 0.0f, 0.12f); }
    else if (id == "character.formant_detune") q.bars ({ 0.2f, 0.38f, 0.82f, 0.82f, 0.38f, 0.2f });
    else if (id == "motion.multi_rate_lfo")
    {
        // The rates stand at 1 : 2 : 3, with the amplitude falling as the rate rises so that the
        // three curves remain distinguishable.
        q.wave (0.7f, 0.0f, 0.36f);
        q.wave (1.4f, 0.8f, 0.24f);
        paintGlyphWave (g, r, CreateStyle::textPrimary(), 2.1f, 1.4f, 0.14f, 0.0f);
    }
    else if (id == "voice.multi_rate_stack") { q.rails ({ 0.24f, 0.52f, 0.81f }); q.wave (2.4f, 0.4f, 0.12f); }
    else if (id == "character.multi_rate_spread") q.bars ({ 0.24f, 0.48f, 0.7f, 0.48f, 0.24f, 0.6f });
    else if (id == "motion.barber_sweep" || id == "voice.barber_arms") barberRamps (q);
    else if (id == "character.barber_resonance") q.comb();
    else if (id == "motion.flange_lfo") { q.wave (1.6f, 0.0f, 0.2f); q.comb(); }
    else if (id == "voice.flange_delay") { q.rails ({ 0.16f, 0.24f }); q.comb (true); }
    else if (id == "character.flange_feedback") { q.comb (true); paintGlyphWave (g, r, accent, 0.7f, 0.0f, 0.12f, -0.18f); }
    else if (id == "motion.stochastic_wander" || id == "voice.stochastic_delay" || id == "character.stochastic_depth") wanderPath (q);
    else if (id == "motion.phase_vocoder_blur") paintSpectralCells (g, r, accent, false);
    else if (id == "voice.phase_vocoder_shift" || id == "character.phase_vocoder_detune") paintSpectralCells (g, r, accent, true);
    else return false;
    return true;
}

// The visualizer matters to "output.common" alone; the other ids ignore it.
bool paintClassicModuleGlyph (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& id, StageVisualizer visualizer,
                              juce::Colour accent)
{
    const Glyph q { g, r, accent };
    if (id == "voice.bbd") paintBucketChain (g, r, accent);
    else if (id == "motion.macro_lfo") q.wave (1.15f, 0.2f, 0.36f);
    else if (id == "voice.tape" || id == "motion.tape_transport") paintTapeTransport (g, r, accent, true);
    else if (id == "voice.dual_tap") q.rails ({ 0.32f, 0.68f });
    else if (id == "voice.linear") q.rails ({ 0.48f });
    else if (id == "voice.faceless") { q.rails ({ 0.24f, 0.5f, 0.78f }); q.comb(); }
    else if (id == "voice.thiran") { q.wave (0.65f, 0.7f, 0.24f); q.comb(); }
    else if (id == "voice.cubic")
    {
        q.wave (1.15f, 0.2f, 0.22f);
        // These dots sit at fixed fractions of the glyph and are not computed from the wave, so
        // changing the wave does not move them.
        paintTapDots (g, { { q.x() + 0.25f * q.w(), q.mid() }, { q.x() + 0.5f * q.w(), q.y() + 0.3f * q.h() }, { q.x() + 0.75f * q.w(), q.mid() } },
                      accent);
    }
    else if (id == "voice.lagrange3") { interpolationStems (q, 4); q.wave (1.25f, 0.0f, 0.18f); }
    else if (id == "voice.lagrange5") { interpolationStems (q, 6); q.wave (0.9f, 0.0f, 0.18f); }
    else if (id == "motion.phase_field" || id == "character.phase") orbitRings (q);
    else if (id == "tone.vintage") q.comb (true);
    else if (id == "character.drive") q.wave (0.45f, 0.0f, 0.34f);
    else if (id == "character.bloom") q.bars ({ 0.15f, 0.28f, 0.48f, 0.66f, 0.78f, 0.86f });
    else if (id == "character.focus") q.bars ({ 0.12f, 0.38f, 0.82f, 0.76f, 0.36f, 0.1f });
    else if (id == "character.linear") q.bars ({ 0.24f, 0.34f, 0.44f, 0.54f, 0.64f, 0.74f });
    else if (id == "character.faceless") q.bars ({ 0.28f, 0.62f, 0.34f, 0.74f, 0.42f, 0.66f });
    else if (id == "tone.common") q.bars ({ 0.5f, 0.68f, 0.74f, 0.64f, 0.4f, 0.12f });
    else if (id == "output.common")
    {
        // Leaves before drawing, so a false result from this function means that no part of a
        // glyph was painted.
        if (visualizer != StageVisualizer::blendMeter)
            return false;
        q.bars ({ 0.25f, 0.52f, 0.7f });
        line (g, q.x() + 0.42f * q.w(), q.mid(), q.x() + q.w(), q.mid(), accent.withAlpha (0.76f), 1.4f);
    }
    else return false;
    return true;
}

bool paintVoiceModuleVisual (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& moduleId,
                             StageVisualizer visualizer, juce::Colour accent, int seed)
{
    if (! stagekit::fitsPicture (area, 16.0f, 12.0f) || moduleId.isEmpty())
        return false;

    // The card is inset by 2 px and the glyph by a further 4 px within it. The accent wash goes
    // over the grid lines and tints them.
    const auto k = stagekit::inset (area, 2.0f);
    g.setColour (CreateStyle::borderStrong().withAlpha (0.18f));
    for (int i = 1; i <= 3; ++i)
        g.drawLine (k.getX(), k.getY() + (float) i * k.getHeight() / 4.0f, k.getRight(), k.getY() + (float) i * k.getHeight() / 4.0f, 0.5f);
    for (int i = 1; i <= 5; ++i)
        g.drawLine (k.getX() + (float) i * k.getWidth() / 6.0f, k.getY(), k.getX() + (float) i * k.getWidth() / 6.0f, k.getBottom(), 0.45f);
    g.setColour (accent.withAlpha (0.1f));
    g.fillRoundedRectangle (k, 3.0f);

    const auto p = stagekit::inset (k, 4.0f);
    // The classic chain runs only after the specialist one has returned false, which it does
    // without drawing, so two glyphs cannot overlap.
    return paintSpecialistModuleGlyph (g, p, moduleId, accent, seed) || paintClassicModuleGlyph (g, p, moduleId, visualizer, accent);
}
} // namespace marivolute::create
