/*
 * Maps a module id to an icon number and a height limit, and draws the small card that replaces
 * the full picture below that limit. tryPaintModuleBadge looks up the limit, compares it with the
 * area and hands over to paintModuleBadge, which checks the minimum size and then paints backdrop,
 * icon and underline in that order. Later layers cover earlier ones, so the order of the calls
 * shapes the result. The table is constant and no call leaves state behind except the colour or
 * fill last set on the Graphics context.
 */
#include "ModuleBadges.h"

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

/** One row of the badge table: exact ids, then an optional match rule. */
struct BadgeRow
{
    // An initializer_list does not own its elements. It works here because the rows are
    // initialised in place at namespace scope, so the backing arrays live as long as the table; a
    // row filled by later assignment would be left pointing at a dead array.
    std::initializer_list<const char*> ids;
    int iconKind;
    float maxHeight;
};

// An id gets a row here when its icon or limit must differ from the prefix rules in
// getModuleBadgeSpec, or to pin it down by name. No id occurs twice, so rows can be reordered
// freely as long as that holds.
const BadgeRow exactRows[] = {
    { { "voice.bbd" }, 0, 84.0f },
    { { "voice.tape", "motion.tape_transport" }, 1, 88.0f },
    { { "voice.lagrange3", "voice.lagrange5", "voice.cubic", "voice.thiran" }, 2, 60.0f },
    { { "voice.linear", "voice.faceless" }, 11, 60.0f },
    { { "voice.dual_tap" }, 7, 60.0f },
    { { "voice.flange_delay", "motion.flange_lfo" }, 3, 60.0f },
    { { "motion.macro_lfo" }, 2, 52.0f },
    { { "motion.phase_field", "character.phase" }, 5, 64.0f },
    { { "motion.grain_cloud", "voice.granular_grains", "character.granular_scatter" }, 8, 68.0f },
    { { "motion.formant_tracking", "voice.formant_psola" }, 9, 70.0f },
    { { "character.formant_detune" }, 7, 70.0f },
    { { "motion.multi_rate_lfo", "voice.multi_rate_stack", "character.multi_rate_spread" }, 7, 66.0f },
    { { "motion.barber_sweep", "voice.barber_arms" }, 7, 64.0f },
    { { "motion.stochastic_wander", "voice.stochastic_delay", "character.stochastic_depth" }, 8, 64.0f },
    { { "motion.phase_vocoder_blur", "voice.phase_vocoder_shift", "character.phase_vocoder_detune" }, 6, 72.0f },
    { { "character.focus" }, 2, 60.0f },
    { { "character.drive" }, 4, 60.0f },
    { { "character.linear" }, 7, 60.0f },
    { { "character.bloom", "character.faceless" }, 11, 60.0f },
};

using stagekit::line;

// w and h are absolute sizes, not shares of s, so a box larger than s sticks out equally on both
// sides.
juce::Rectangle<float> centredBox (juce::Rectangle<float> s, float w, float h)
{
    return { s.getCentreX() - w * 0.5f, s.getCentreY() - h * 0.5f, w, h };
}
} // namespace

ModuleBadgeSpec getModuleBadgeSpec (const juce::String& id)
{
    // The comparison is of the whole id and is case-sensitive, so a longer id that merely starts
    // like a table entry falls through to the rules below.
    for (const auto& row : exactRows)
        for (const auto* candidate : row.ids)
            if (id == candidate)
                return { row.iconKind, row.maxHeight };

    // Tested before the prefixes so that the fragment wins: an id such as tone.resonance gets icon
    // 3, where the tone. rule would give 4.
    if (id.contains ("feedback") || id.contains ("resonance")) return { 3, 60.0f };
    // Must stay ahead of the tone. prefix, which would match too and lower the limit from 64 to
    // 60.
    if (id == "tone.vintage") return { 4, 64.0f };
    if (id.startsWith ("tone.")) return { 4, 60.0f };
    if (id.startsWith ("output.")) return { 10, 76.0f };
    if (id.startsWith ("voice.")) return { 11, 60.0f };
    if (id.startsWith ("motion.")) return { 2, 60.0f };
    // Reached by an empty id or an unknown prefix, so every id yields a usable spec.
    return { 11, 60.0f };
}

bool tryPaintModuleBadge (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& moduleId, juce::Colour accent)
{
    const auto spec = getModuleBadgeSpec (moduleId);
    // The limit itself belongs to the full picture: voice.bbd has 84, so a height of 83.9 gives a
    // badge and 84 gives false.
    if (r.getHeight() >= spec.maxHeight)
        return false;
    // The result is passed on because a short area can still be too narrow for a badge; the caller
    // then gets false and may draw something else.
    return paintModuleBadge (g, r, spec.iconKind, accent);
}

bool paintModuleBadge (juce::Graphics& g, juce::Rectangle<float> r, int iconKind, juce::Colour accent)
{
    if (! stagekit::fitsPicture (r, 60.0f, 22.0f))
        return false;

    paintBadgeBackdrop (g, r, accent);
    // The margin follows the height up to 6, which it reaches at a height of about 33; at the
    // minimum of 22 it is 3.96.
    const float m = std::min (0.18f * r.getHeight(), 6.0f);
    const auto n = inset (r, m);
    const float s = std::min (28.0f, 0.7f * n.getHeight());
    paintModuleBadgeIcon (g, { n.getX() + n.getWidth() * 0.5f - s * 0.5f, n.getY() + (n.getHeight() - s) * 0.4f, s, s },
                          iconKind, accent);
    // In a lower card the underline would run into the icon: at 28 high only about 5 units are
    // free below it, and the line needs 4 of them.
    if (n.getHeight() > 28.0f)
        line (g, n.getX() + 0.18f * n.getWidth(), n.getBottom() - 4.0f, n.getRight() - 0.18f * n.getWidth(),
              n.getBottom() - 4.0f, accent.withAlpha (0.45f), 0.8f);
    return true;
}

void paintBadgeBackdrop (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent)
{
    // Both end points share the centre x, so the gradient runs straight down.
    juce::ColourGradient fill (juce::Colour (0xff071014u), r.getCentreX(), r.getY(), juce::Colour (0xff030506u),
                               r.getCentreX(), r.getBottom(), false);
    fill.addColour (0.4, juce::Colour (0xff0a1418u));
    g.setGradientFill (fill);
    g.fillRoundedRectangle (r, 3.0f);
    // setColour replaces the gradient as the current fill, so this tint has to come after the
    // gradient has been used.
    g.setColour (accent.withAlpha (0.06f));
    g.fillRoundedRectangle (inset (r, 1.0f), 3.0f);
    g.setColour (juce::Colours::black.withAlpha (0.62f));
    // The stroke is centred on its path, so half a unit of inset for a 1 unit line keeps the outer
    // edge on r.
    g.drawRoundedRectangle (inset (r, 0.5f), 3.0f, 1.0f);
    line (g, r.getX() + 4.0f, r.getY() + 1.0f, r.getRight() - 4.0f, r.getY() + 1.0f, juce::Colours::white.withAlpha (0.04f), 0.5f);
}

void paintReelIcon (juce::Graphics& g, juce::Rectangle<float> s, juce::Colour accent)
{
    const auto d = centredBox (s, 0.8f * s.getWidth(), 0.8f * s.getHeight());
    g.setColour (accent.withAlpha (0.16f));
    g.fillEllipse (d);
    g.setColour (accent.withAlpha (0.85f));
    g.drawEllipse (d, 1.0f);
    const auto c = d.getCentre();
    for (int i = 0; i < 4; ++i)
    {
        // Four spokes at right angles, turned by 22.5 degrees so that none is upright or level.
        const float a = (float) i * juce::MathConstants<float>::halfPi + juce::MathConstants<float>::pi / 8.0f;
        // Spokes touch neither hub nor rim: they run from 0.18 to 0.45 of the disc width, while
        // the hub radius is 0.11 and the rim lies at 0.5.
        const float inner = 0.18f * d.getWidth(), outer = 0.45f * d.getWidth();
        line (g, c.x + std::cos (a) * inner, c.y + std::sin (a) * inner, c.x + std::cos (a) * outer,
              c.y + std::sin (a) * outer, accent.withAlpha (0.7f), 1.0f);
    }
    g.setColour (accent.withAlpha (0.95f));
    g.fillEllipse (centredBox (d, 0.22f * d.getWidth(), 0.22f * d.getHeight()));
}

void paintWaveIcon (juce::Graphics& g, juce::Rectangle<float> s, juce::Colour accent, float cycles, float amplitude)
{
    juce::Path p;
    for (int i = 0; i <= 40; ++i)
    {
        const float t = (float) i / 40.0f;
        // Spans the middle 80 percent of the square. The sine is subtracted because y grows
        // downwards, so the curve first rises.
        const juce::Point<float> pt (s.getX() + 0.1f * s.getWidth() + t * 0.8f * s.getWidth(),
                                     s.getY() + s.getHeight() * 0.5f
                                         - std::sin (t * cycles * juce::MathConstants<float>::twoPi) * s.getHeight() * amplitude);
        if (i == 0) p.startNewSubPath (pt); else p.lineTo (pt);
    }
    // The wide faint stroke goes first as a glow; drawn second it would veil the sharp line.
    g.setColour (accent.withAlpha (0.3f));
    g.strokePath (p, curvedRounded (2.4f));
    g.setColour (accent.withAlpha (0.95f));
    g.strokePath (p, curvedRounded (1.2f));
}

void paintModuleBadgeIcon (juce::Graphics& g, juce::Rectangle<float> s, int kind, juce::Colour accent)
{
    const float x = s.getX(), y = s.getY(), w = s.getWidth(), h = s.getHeight(), cx = x + w * 0.5f;
    switch (kind)
    {
        case 0:
        {
            const auto b = centredBox (s, 0.55f * w, 0.72f * h);
            g.setColour (accent.withAlpha (0.18f));
            g.fillRoundedRectangle (b, 2.0f);
            g.setColour (accent.withAlpha (0.85f));
            g.drawRoundedRectangle (b, 2.0f, 1.0f);
            // The leads fill the gap between 0.08 h and the box edge at 0.14 h, so changing the
            // box height changes their length.
            line (g, cx, y + 0.08f * h, cx, b.getY(), accent.withAlpha (0.65f), 1.0f);
            line (g, cx, b.getBottom(), cx, y + h - 0.08f * h, accent.withAlpha (0.65f), 1.0f);
            break;
        }
        case 1: paintReelIcon (g, s, accent); break;
        case 2: paintWaveIcon (g, s, accent, 1.2f, 0.32f); break;
        case 3: paintWaveIcon (g, s, accent, 2.4f, 0.26f); break;
        case 4:
        {
            juce::Path p;
            for (int i = 0; i <= 30; ++i)
            {
                const float t = (float) i / 30.0f;
                // Falls from 0.3 h to 0.75 h. The exponent above 1 keeps the start flat: halfway
                // along, the curve is at about 0.45 h, not 0.525 h.
                const juce::Point<float> pt (x + 0.1f * w + t * 0.8f * w, y + h * (0.3f + 0.45f * std::pow (t, 1.6f)));
                if (i == 0) p.startNewSubPath (pt); else p.lineTo (pt);
            }
            g.setColour (accent.withAlpha (0.95f));
            g.strokePath (p, curvedButt (1.4f));
            break;
        }
        case 5:
        {
            const auto e1 = centredBox (s, 0.8f * w, 0.6f * h);
            g.setColour (accent.withAlpha (0.4f));
            g.drawEllipse (e1, 1.0f);
            g.setColour (accent.withAlpha (0.95f));
            // Widened by 0.1 on each side and lowered by 0.1 at top and bottom, so both ellipses
            // keep the same centre.
            g.drawEllipse ({ e1.getX() - 0.1f * e1.getWidth(), e1.getY() + 0.1f * e1.getHeight(), 1.2f * e1.getWidth(),
                             0.8f * e1.getHeight() }, 1.4f);
            break;
        }
        case 6:
        {
            const auto grid = centredBox (s, 0.74f * w, 0.74f * h);
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 2; ++col)
                {
                    g.setColour (accent.withAlpha ((row + col) % 2 == 0 ? 0.75f : 0.22f));
                    // Cells are 0.37 of the square, half of the 0.74 grid; 1 unit off each side
                    // leaves a gap of 2 between neighbours.
                    g.fillRoundedRectangle (grid.getX() + (float) col * 0.37f * w + 1.0f, grid.getY() + (float) row * 0.37f * h + 1.0f,
                                            0.37f * w - 2.0f, 0.37f * h - 2.0f, 1.0f);
                }
            break;
        }
        case 7:
        {
            const juce::Rectangle<float> a (x + 0.1f * w, y + 0.2f * h, 0.8f * w, 0.6f * h);
            const float insets[] = { 0.0f, 4.0f, 2.0f };
            for (int j = 0; j < 3; ++j)
            {
                // The half step centres each line in its third, which puts them at 0.3, 0.5 and
                // 0.7 of h.
                const float ly = a.getY() + ((float) j + 0.5f) * a.getHeight() / 3.0f;
                line (g, a.getX() + insets[j], ly, a.getRight() - insets[j], ly, accent.withAlpha (j == 1 ? 0.95f : 0.55f), 1.3f);
            }
            break;
        }
        case 8:
        {
            const float dots[][2] = { { 0.22f, 0.40f }, { 0.40f, 0.62f }, { 0.55f, 0.34f }, { 0.68f, 0.68f },
                                      { 0.78f, 0.45f }, { 0.30f, 0.74f }, { 0.62f, 0.20f } };
            for (const auto& d : dots)
            {
                const juce::Point<float> c (x + d[0] * w, y + d[1] * h);
                g.setColour (accent.withAlpha (0.3f));
                g.fillEllipse (c.x - 2.4f, c.y - 2.4f, 4.8f, 4.8f);
                g.setColour (accent.withAlpha (0.95f));
                g.fillEllipse (c.x - 1.2f, c.y - 1.2f, 2.4f, 2.4f);
            }
            break;
        }
        case 9:
            line (g, cx, y + 0.18f * h, cx, y + h - 0.18f * h, accent.withAlpha (0.3f), 4.0f);
            line (g, cx, y + 0.18f * h, cx, y + h - 0.18f * h, accent.withAlpha (0.95f), 1.6f);
            g.setColour (accent.withAlpha (0.85f));
            g.fillEllipse (cx - 2.5f, y + 0.18f * h - 2.5f, 5.0f, 5.0f);
            break;
        case 10:
        {
            const float fx = x + 0.1f * w, fy = y + (h - 4.0f) * 0.5f, fw = 0.8f * w;
            g.setColour (CreateStyle::textSecondary().withAlpha (0.45f));
            g.fillRoundedRectangle (fx, fy, fw, 4.0f, 2.0f);
            g.setColour (accent.withAlpha (0.3f));
            g.fillRoundedRectangle (fx, fy, 0.62f * fw, 4.0f, 2.0f);
            g.setColour (accent.withAlpha (0.95f));
            // The thumb is 6 wide and shifted by 3, so its centre sits on the end of the filled
            // part; its height of 12 overhangs the 4 unit track by 4 each way.
            g.fillRoundedRectangle (fx + 0.62f * fw - 3.0f, fy - 4.0f, 6.0f, 12.0f, 2.0f);
            break;
        }
        // Serves kind 11 and any number without a case, so an unknown kind still shows a box.
        default:
        {
            const auto b = centredBox (s, 0.55f * w, 0.55f * h);
            g.setColour (accent.withAlpha (0.22f));
            g.fillRoundedRectangle (b, 2.0f);
            g.setColour (accent.withAlpha (0.9f));
            g.drawRoundedRectangle (b, 2.0f, 1.0f);
            break;
        }
    }
}
} // namespace marivolute::create
