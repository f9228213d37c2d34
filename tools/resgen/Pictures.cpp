// Every PNG of the resource set, painted with JUCE graphics.

#include "ArtKit.h"

namespace resgen
{
using namespace art;
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float twoPi = juce::MathConstants<float>::twoPi;

//==============================================================================
// Unit glyphs (0..1 square), stroked by the icon painters.

Path polyline (std::initializer_list<Point<float>> pts, bool close = false)
{
    // Joins the points in the given order as one sub-path. The first point must start the
    // sub-path, because a lineTo on an empty juce::Path begins at the origin and would add a stray
    // line from there. With close left false the figure stays open, and callers go on adding
    // further sub-paths to the result.
    Path p;
    bool first = true;
    for (auto pt : pts)
    {
        if (first) p.startNewSubPath (pt); else p.lineTo (pt);
        first = false;
    }
    if (close) p.closeSubPath();
    return p;
}

// The default y0 and h keep the curve's box between 0.1 and 0.9 of the unit square. A caller that
// needs room for other marks passes its own pair, as the depth_amplitude glyph does with 0.2 and
// 0.6, which gives 0.2 to 0.8.
Path unitWave (float cycles, float phase, float amp, float y0 = 0.1f, float h = 0.8f)
{
    return wave (R (0.0f, y0, 1.0f, h), cycles, phase, amp, 64);
}

Path padlockGlyph()
{
    Path p;
    p.addRoundedRectangle (0.18f, 0.45f, 0.64f, 0.5f, 0.08f);
    p.startNewSubPath (0.3f, 0.45f);
    p.lineTo (0.3f, 0.3f);
    // The arc continues the open sub-path, since addCentredArc starts a new one only when told to.
    // Centred on (0.5, 0.3) with radius 0.2 it runs from (0.3, 0.3) over the top at y 0.1 to (0.7,
    // 0.3), so it meets both legs of the shackle exactly. A change of radius or centre has to be
    // matched in the lines before and after it.
    p.addCentredArc (0.5f, 0.3f, 0.2f, 0.2f, 0.0f, -pi * 0.5f, pi * 0.5f);
    p.lineTo (0.7f, 0.45f);
    p.addEllipse (0.46f, 0.62f, 0.08f, 0.08f);
    return p;
}

// Walks round the centre in teeth * 2 equal steps, alternating an outer and an inner arc, each
// drawn as one straight chord. The step count has to stay even, or two arcs of the same radius
// would meet where the outline closes.
Path gearGlyph()
{
    Path p;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i)
    {
        const float a = twoPi * (float) i / (float) (teeth * 2);
        const float r = (i % 2 == 0) ? 0.46f : 0.36f;
        // With 8 teeth a step is 22.5 degrees, and each chord reaches 11.25 * 0.9 = 10.125 degrees
        // to either side of its middle. That leaves 2.25 degrees between neighbours, which the
        // lineTo to the next p0 bridges as a steep flank. A factor of 1.0 would make the flanks
        // exactly radial.
        const float a0 = a - twoPi / (float) (teeth * 4) * 0.9f, a1 = a + twoPi / (float) (teeth * 4) * 0.9f;
        const auto p0 = Point<float> (0.5f, 0.5f).getPointOnCircumference (r, a0);
        const auto p1 = Point<float> (0.5f, 0.5f).getPointOnCircumference (r, a1);
        if (i == 0) p.startNewSubPath (p0); else p.lineTo (p0);
        p.lineTo (p1);
    }
    p.closeSubPath();
    p.addEllipse (0.36f, 0.36f, 0.28f, 0.28f);
    return p;
}

Path floppyGlyph()
{
    Path p = polyline ({ { 0.12f, 0.1f }, { 0.74f, 0.1f }, { 0.9f, 0.26f }, { 0.9f, 0.9f }, { 0.12f, 0.9f } }, true);
    p.addRectangle (0.28f, 0.1f, 0.4f, 0.24f);
    // The label's bottom edge, 0.54 + 0.36 = 0.9, lies on the bottom edge of the outline, and the
    // shutter above starts at the outline's top edge, 0.1. Moving the outline means moving these
    // two as well.
    p.addRoundedRectangle (0.26f, 0.54f, 0.48f, 0.36f, 0.03f);
    p.startNewSubPath (0.56f, 0.15f);
    p.lineTo (0.56f, 0.28f);
    return p;
}

Path crossGlyph()
{
    Path p = polyline ({ { 0.2f, 0.2f }, { 0.8f, 0.8f } });
    p.startNewSubPath (0.8f, 0.2f);
    p.lineTo (0.2f, 0.8f);
    return p;
}

// Body and head are ellipses, and the legs, back line and feelers are separate open sub-paths. The
// glyph is meant for stroking: filling it would lose the lines, which enclose no area.
Path bugGlyph()
{
    Path p;
    p.addEllipse (0.3f, 0.3f, 0.4f, 0.56f);
    p.addEllipse (0.38f, 0.14f, 0.24f, 0.2f);
    // Each y gives one pair of legs, mirrored about x 0.5, whose outer ends sit 0.06 higher than
    // where they leave the body.
    for (float y : { 0.42f, 0.58f, 0.74f })
    {
        p.startNewSubPath (0.3f, y); p.lineTo (0.12f, y - 0.06f);
        p.startNewSubPath (0.7f, y); p.lineTo (0.88f, y - 0.06f);
    }
    p.startNewSubPath (0.5f, 0.34f);
    p.lineTo (0.5f, 0.86f);
    p.startNewSubPath (0.44f, 0.15f); p.lineTo (0.36f, 0.05f);
    p.startNewSubPath (0.56f, 0.15f); p.lineTo (0.64f, 0.05f);
    return p;
}

Path clockGlyph()
{
    Path p;
    p.addEllipse (0.1f, 0.1f, 0.8f, 0.8f);
    p.startNewSubPath (0.5f, 0.5f); p.lineTo (0.5f, 0.24f);
    p.startNewSubPath (0.5f, 0.5f); p.lineTo (0.7f, 0.6f);
    for (int i = 0; i < 12; ++i)
    {
        // Twelve marks 30 degrees apart, from radius 0.34 to 0.38, which keeps them just inside
        // the face's edge at 0.4. The hour count appears both in the loop limit and in this
        // divisor, and the two must agree.
        const float a = twoPi * (float) i / 12.0f;
        p.startNewSubPath (Point<float> (0.5f, 0.5f).getPointOnCircumference (0.34f, a));
        p.lineTo (Point<float> (0.5f, 0.5f).getPointOnCircumference (0.38f, a));
    }
    return p;
}

Path pencilGlyph()
{
    Path p = polyline ({ { 0.18f, 0.82f }, { 0.22f, 0.62f }, { 0.68f, 0.16f }, { 0.84f, 0.32f }, { 0.38f, 0.78f } }, true);
    // Both ends lie on the long edges of the body: (0.6, 0.24) on the edge from (0.22, 0.62) to
    // (0.68, 0.16), and (0.76, 0.4) on the opposite one. The line therefore closes off the blunt
    // end without sticking out.
    p.startNewSubPath (0.6f, 0.24f);
    p.lineTo (0.76f, 0.4f);
    return p;
}

Path trashGlyph()
{
    Path p = polyline ({ { 0.24f, 0.3f }, { 0.3f, 0.88f }, { 0.7f, 0.88f }, { 0.76f, 0.3f } });
    p.startNewSubPath (0.14f, 0.24f); p.lineTo (0.86f, 0.24f);
    p.startNewSubPath (0.4f, 0.24f); p.lineTo (0.42f, 0.12f); p.lineTo (0.58f, 0.12f); p.lineTo (0.6f, 0.24f);
    for (float x : { 0.4f, 0.5f, 0.6f })
    {
        p.startNewSubPath (x, 0.4f); p.lineTo (x, 0.76f);
    }
    return p;
}

Path slidersGlyph()
{
    Path p;
    // xs places the tracks and ys the middle of each thumb. A thumb is 0.18 by 0.1, so half of
    // each is subtracted to centre it on its track.
    const float xs[3] = { 0.22f, 0.5f, 0.78f }, ys[3] = { 0.62f, 0.32f, 0.52f };
    for (int i = 0; i < 3; ++i)
    {
        p.startNewSubPath (xs[i], 0.1f); p.lineTo (xs[i], 0.9f);
        p.addRoundedRectangle (xs[i] - 0.09f, ys[i] - 0.05f, 0.18f, 0.1f, 0.02f);
    }
    return p;
}

// Picks the glyph by exact name, with the names taken from the coreIcons table in makePictures.
// Each glyph is returned in unit coordinates, and iconTile gets it in that form. A name that
// matches no branch ends at the plain wave on the last line instead of failing, so a typing error
// shows up as a wrong icon and not as an error.
Path coreIconGlyph (const juce::String& name)
{
    if (name == "character_curve")
    {
        Path p;
        p.startNewSubPath (0.1f, 0.9f);
        p.cubicTo (0.45f, 0.9f, 0.55f, 0.1f, 0.9f, 0.1f);
        p.startNewSubPath (0.1f, 0.9f); p.lineTo (0.9f, 0.9f);
        p.startNewSubPath (0.1f, 0.9f); p.lineTo (0.1f, 0.1f);
        return p;
    }
    if (name == "depth_amplitude")
    {
        Path p = unitWave (1.5f, 0.0f, 0.7f, 0.2f, 0.6f);
        p.startNewSubPath (0.9f, 0.08f); p.lineTo (0.9f, 0.92f);
        p.startNewSubPath (0.84f, 0.16f); p.lineTo (0.9f, 0.08f); p.lineTo (0.96f, 0.16f);
        p.startNewSubPath (0.84f, 0.84f); p.lineTo (0.9f, 0.92f); p.lineTo (0.96f, 0.84f);
        return p;
    }
    if (name == "expand_panel")
    {
        Path p = polyline ({ { 0.1f, 0.35f }, { 0.1f, 0.1f }, { 0.35f, 0.1f } });
        p.startNewSubPath (0.65f, 0.1f); p.lineTo (0.9f, 0.1f); p.lineTo (0.9f, 0.35f);
        p.startNewSubPath (0.9f, 0.65f); p.lineTo (0.9f, 0.9f); p.lineTo (0.65f, 0.9f);
        p.startNewSubPath (0.35f, 0.9f); p.lineTo (0.1f, 0.9f); p.lineTo (0.1f, 0.65f);
        p.addRoundedRectangle (0.32f, 0.32f, 0.36f, 0.36f, 0.04f);
        return p;
    }
    if (name == "live_waveform")
    {
        Path p;
        // The fixed seed makes the bars come out the same on each run, so the generated picture
        // does not change between builds. One number is drawn per bar, and an extra draw in the
        // loop would shift the heights of the bars after it.
        juce::Random rng (42);
        for (int i = 0; i < 13; ++i)
        {
            const float x = 0.08f + 0.84f * (float) i / 12.0f;
            // The height runs from 0.1 to 0.8. At i = 0 the sine is zero, which leaves the
            // minimum: a bar from 0.45 to 0.55. The constant 0.1 is what keeps such a bar from
            // vanishing.
            const float h = 0.1f + 0.7f * std::abs (std::sin ((float) i * 0.9f)) * (0.6f + 0.4f * rng.nextFloat());
            p.startNewSubPath (x, 0.5f - h * 0.5f);
            p.lineTo (x, 0.5f + h * 0.5f);
        }
        return p;
    }
    if (name == "locked_padlock") return padlockGlyph();
    if (name == "movement_wave") return unitWave (2.0f, 0.0f, 0.8f);
    if (name == "node_link")
    {
        Path p;
        p.addEllipse (0.08f, 0.58f, 0.22f, 0.22f);
        p.addEllipse (0.7f, 0.2f, 0.22f, 0.22f);
        p.addEllipse (0.42f, 0.08f, 0.16f, 0.16f);
        p.startNewSubPath (0.27f, 0.63f); p.lineTo (0.72f, 0.36f);
        p.startNewSubPath (0.24f, 0.6f); p.lineTo (0.44f, 0.22f);
        return p;
    }
    if (name == "offset_phase")
    {
        Path p = unitWave (1.0f, 0.0f, 0.7f);
        // The second curve is the same wave with its phase moved by a quarter cycle, added as its
        // own sub-path so that both are stroked in one go and in one colour.
        p.addPath (unitWave (1.0f, pi * 0.5f, 0.7f));
        return p;
    }
    if (name == "output_meter_arrow")
    {
        Path p;
        // Heights are measured up from a common base at 0.9, hence the 0.9f - hs[i] for the top
        // edge, as y grows downwards. The last bar ends at 0.08 + 0.42 + 0.08 = 0.58, which leaves
        // a gap before the arrow starts at 0.66.
        const float hs[4] = { 0.3f, 0.5f, 0.65f, 0.8f };
        for (int i = 0; i < 4; ++i)
            p.addRoundedRectangle (0.08f + 0.14f * (float) i, 0.9f - hs[i], 0.08f, hs[i], 0.02f);
        p.startNewSubPath (0.66f, 0.5f); p.lineTo (0.94f, 0.5f);
        p.startNewSubPath (0.84f, 0.4f); p.lineTo (0.94f, 0.5f); p.lineTo (0.84f, 0.6f);
        return p;
    }
    if (name == "pencil_edit") return pencilGlyph();
    if (name == "rate_clock") return clockGlyph();
    if (name == "sliders_controls") return slidersGlyph();
    if (name == "stereo_field")
    {
        Path p;
        // The true at the end starts a new sub-path. Without it the second arc would be joined to
        // the end of the first by a straight line across the glyph.
        p.addCentredArc (0.5f, 0.8f, 0.2f, 0.2f, 0.0f, -pi * 0.45f, pi * 0.45f, true);
        p.addCentredArc (0.5f, 0.8f, 0.4f, 0.4f, 0.0f, -pi * 0.45f, pi * 0.45f, true);
        p.addEllipse (0.44f, 0.74f, 0.12f, 0.12f);
        return p;
    }
    if (name == "tone_bars")
    {
        Path p;
        const float hs[5] = { 0.35f, 0.7f, 0.55f, 0.8f, 0.4f };
        for (int i = 0; i < 5; ++i)
        {
            const float x = 0.12f + 0.19f * (float) i;
            p.startNewSubPath (x, 0.9f); p.lineTo (x, 0.9f - hs[i]);
        }
        return p;
    }
    if (name == "trash_delete") return trashGlyph();
    if (name == "voice_delay_lines")
    {
        Path p;
        for (int i = 0; i < 3; ++i)
        {
            // Lines sit at 0.25, 0.5 and 0.75, and the circle on each moves right by 0.22 per
            // line, at 0.25, 0.47 and 0.69, to give a staircase of positions.
            const float y = 0.25f + 0.25f * (float) i;
            p.startNewSubPath (0.08f, y); p.lineTo (0.92f, y);
            const float x = 0.25f + 0.22f * (float) i;
            p.addEllipse (x - 0.06f, y - 0.06f, 0.12f, 0.12f);
        }
        return p;
    }
    if (name == "width_stereo_spread")
    {
        Path p = polyline ({ { 0.06f, 0.5f }, { 0.94f, 0.5f } });
        p.startNewSubPath (0.2f, 0.36f); p.lineTo (0.06f, 0.5f); p.lineTo (0.2f, 0.64f);
        p.startNewSubPath (0.8f, 0.36f); p.lineTo (0.94f, 0.5f); p.lineTo (0.8f, 0.64f);
        p.startNewSubPath (0.5f, 0.2f); p.lineTo (0.5f, 0.8f);
        return p;
    }
    // Reached only by a name without a branch above. The names listed in makePictures each have
    // one.
    return unitWave (1.0f, 0.0f, 0.5f);
}

//==============================================================================
// Brand pictures

void paintWordmark (Graphics& g, R r)
{
    // Splits the width by fractions: the name gets the left 76 percent less a margin, the divider
    // stands at 77.5 percent, and the second word starts at 80 percent. On the 940 pixel picture
    // that puts the divider at 728.5 and the second word's box at 752. The three fractions depend
    // on each other and should move together.
    const auto& f = getFonts();
    g.setColour (juce::Colours::white);
    drawText (g, "DORVAN", f.sansBold, r.withTrimmedRight (r.getWidth() * 0.24f).reduced (8.0f, 18.0f), r.getHeight() * 0.95f, 0.16f);
    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.fillRect (r.getX() + r.getWidth() * 0.775f, r.getY() + r.getHeight() * 0.2f, 3.0f, r.getHeight() * 0.6f);
    g.setColour (juce::Colours::white);
    // The margins are in pixels while the rest scales. At a height of 180 the 50 pixels above and
    // below leave 80 for the text, but a picture 100 pixels high or less would leave no height at
    // all.
    drawText (g, "DSP", f.condensedSemiBold, R (r.getX() + r.getWidth() * 0.8f, r.getY(), r.getWidth() * 0.2f, r.getHeight()).reduced (4.0f, 50.0f), r.getHeight() * 0.5f, 0.1f);
}

void paintLogo (Graphics& g, R r)
{
    // The centre is lifted by 8 percent of the height to make room for the name below. On the 663
    // x 587 picture rad is 223, the plate's lowest corner would lie near y 496, and the text box
    // runs from about 510 to 580, inside the picture.
    const auto c = r.getCentre().translated (0.0f, -r.getHeight() * 0.08f);
    const float rad = juce::jmin (r.getWidth(), r.getHeight()) * 0.38f;
    // Hexagonal machined plate.
    Path hex;
    // With a start angle of zero the first corner points straight up, so the plate stands on a
    // corner and has upright sides. The radius of 1.12 has to stay below the 1.18 at which the
    // text box starts.
    hex.addPolygon (c, 6, rad * 1.12f, 0.0f);
    hex = hex.createPathWithRoundedCorners (rad * 0.12f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The shadow is the same path filled a little lower, so it has to be drawn before the plate
    // covers all but its lower rim.
    g.fillPath (hex, juce::AffineTransform::translation (0.0f, rad * 0.05f));
    juce::ColourGradient body (palette::steelLight.brighter (0.2f), c.x, c.y - rad, palette::steelDark, c.x, c.y + rad, false);
    g.setGradientFill (body);
    g.fillPath (hex);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.strokePath (hex, juce::PathStrokeType (3.0f));
    knurl (g, c, rad * 0.78f, rad * 0.9f, 72, palette::steelLight);
    // Recessed dial with the chorus waves.
    g.setColour (palette::ink);
    // The dial's radius of 0.76 ends just inside the knurled ring, which starts at 0.78, so a thin
    // line of plate stays visible between them.
    g.fillEllipse (c.x - rad * 0.76f, c.y - rad * 0.76f, rad * 1.52f, rad * 1.52f);
    const R well (c.x - rad * 0.6f, c.y - rad * 0.35f, rad * 1.2f, rad * 0.7f);
    const Colour accents[3] = { palette::teal, palette::blue, palette::purple };
    // Each further trace is shifted in phase, lower and fainter: amplitudes 0.8, 0.65 and 0.5,
    // alphas 0.95, 0.75 and 0.55. The later ones are drawn over the earlier, so the order of the
    // accents decides which colour wins at a crossing.
    for (int i = 0; i < 3; ++i)
        glowStroke (g, wave (well, 1.5f, (float) i * 0.9f, 0.8f - 0.15f * (float) i), accents[i].withAlpha (0.95f - 0.2f * (float) i), rad * 0.035f, rad * 0.05f);
    g.setColour (palette::chrome);
    drawText (g, "DORVAN", getFonts().sansBold, R (r.getX(), c.y + rad * 1.18f, r.getWidth(), r.getHeight() * 0.12f), r.getHeight() * 0.1f, 0.2f);
}

void paintDrawerButton (Graphics& g, R r, const Path& glyph, const juce::String& label, Colour accent)
{
    // Lays the button out from its height: a square at the left end for the disc, the rest for the
    // label. At 240 x 72 the body is 232 x 64, the disc 48 across, its glyph 24, and the label box
    // 148 x 28. A narrower picture takes the loss from the label alone.
    const auto body = r.reduced (4.0f);
    shadow (g, body, 10.0f, 4.0f);
    // The hash depends on nothing but the label's text, so a button gets the same number on each
    // run and buttons with different labels normally get different ones.
    plate (g, body, 10.0f, label.hashCode(), palette::steel.darker (0.1f));
    const auto disc = body.withWidth (body.getHeight()).reduced (8.0f);
    metalDisc (g, disc.getCentre(), disc.getWidth() * 0.5f, palette::steel);
    // The glyphs live in a unit square, so fitUnit has to map them into the disc before stroking.
    // The stroke width is given in pixels, after that mapping, and so does not grow with the
    // glyph.
    glowStroke (g, fitUnit (glyph, disc.reduced (disc.getWidth() * 0.25f)), accent, 2.2f, 2.5f);
    g.setColour (palette::chrome);
    drawText (g, label, getFonts().condensedSemiBold, body.withTrimmedLeft (body.getHeight()).reduced (10.0f, 18.0f), body.getHeight() * 0.45f, 0.12f);
}

Path infoGlyph()
{
    Path p;
    p.addEllipse (0.46f, 0.12f, 0.08f, 0.08f);
    p.startNewSubPath (0.42f, 0.36f); p.lineTo (0.5f, 0.36f); p.lineTo (0.5f, 0.86f);
    p.startNewSubPath (0.4f, 0.86f); p.lineTo (0.6f, 0.86f);
    return p;
}

Path questionGlyph()
{
    Path p;
    // Runs clockwise from the left at (0.28, 0.32) over the top to 135 degrees, which is about
    // (0.66, 0.46). The curve on the next line carries on from there without a gap and bends down
    // into the stem, and the dot is a separate ellipse.
    p.addCentredArc (0.5f, 0.32f, 0.22f, 0.2f, 0.0f, -pi * 0.5f, pi * 0.75f, true);
    p.quadraticTo (0.5f, 0.5f, 0.5f, 0.66f);
    p.addEllipse (0.46f, 0.8f, 0.08f, 0.08f);
    return p;
}

void paintBackdrop (Graphics& g, R r, bool screws)
{
    // Paints from back to front: base colour, plate, grooves, traces, vignette, screws. The
    // vignette has to follow the grooves and traces so that they fade towards the corners with the
    // plate, and the screws come last because they stand in those corners and would otherwise be
    // darkened.
    g.fillAll (palette::ink);
    plate (g, r, 0.0f, 2024, palette::steel.darker (0.45f));
    // Machined grooves and a faint accent trace.
    const float unit = r.getHeight() / 1400.0f * 100.0f;
    // unit is a fourteenth of the height: 100 pixels on the 1400 pixel picture and about 43 on the
    // 600 pixel one. Grooves, traces and screws are measured in it, so both backdrops keep the
    // same proportions; a groove is 4 pixels thick on the first and 1.7 on the second.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    for (int i = 1; i < 4; ++i)
        g.fillRect (r.getX(), r.getY() + r.getHeight() * (float) i / 4.0f, r.getWidth(), unit * 0.04f);
    const Colour accents[3] = { palette::teal, palette::blue, palette::purple };
    for (int i = 0; i < 3; ++i)
        glowStroke (g, wave (r.reduced (0.0f, r.getHeight() * 0.3f), 2.5f, (float) i * 0.8f, 0.6f), accents[i].withAlpha (0.18f), unit * 0.03f, unit * 0.12f);
    // Vignette.
    juce::ColourGradient vignette (Colour (0x00000000), r.getCentreX(), r.getCentreY(), Colour (0xb0000000), r.getX(), r.getY(), true);
    // The gradient is radial, from the centre to the top left corner. All four corners are equally
    // far from the centre, so each gets the full darkness, while the middles of the edges stay
    // lighter.
    g.setGradientFill (vignette);
    g.fillRect (r);
    if (screws)
    {
        // At a height of 1400 the screws are 22 pixels in radius and 50 from each edge. The margin
        // has to stay larger than the radius, or the heads would be cut off by the edge.
        const float m = unit * 0.5f, sr = unit * 0.22f;
        for (auto p : { Point<float> (r.getX() + m, r.getY() + m), Point<float> (r.getRight() - m, r.getY() + m),
                        Point<float> (r.getX() + m, r.getBottom() - m), Point<float> (r.getRight() - m, r.getBottom() - m) })
            screw (g, p, sr, 2, palette::steelLight, p.x * 0.01f);
    }
}

// The two loading pictures differ only in the wordmark, which stays inside
// the corner area x 62 .. 197, y 28 .. 151 of the 800 x 600 picture: the
// editor lifts the wordmark out of their difference there.
void paintLoading (Graphics& g, R r, bool wordmark)
{
    // What is painted before the wordmark must depend on the rectangle alone, and not on the flag
    // or on anything that varies between calls. Otherwise the two pictures would also differ
    // outside the wordmark's area.
    paintBackdrop (g, r, true);
    const auto c = r.getCentre();
    // Drawn from the outermost ring inwards while the alpha rises from 0.05 to 0.25. At a height
    // of 600 the largest radius is 180, so the rings span x 220 to 580 and stay clear of the
    // wordmark's area.
    for (int i = 5; i >= 1; --i)
    {
        const float rr = r.getHeight() * 0.06f * (float) i;
        g.setColour (palette::teal.withAlpha (0.05f + 0.05f * (float) (5 - i)));
        g.drawEllipse (c.x - rr, c.y - rr, rr * 2.0f, rr * 2.0f, 1.5f);
    }
    metalDisc (g, c, r.getHeight() * 0.1f, palette::steelLight);
    glowStroke (g, wave (R (c.x - r.getHeight() * 0.06f, c.y - r.getHeight() * 0.03f, r.getHeight() * 0.12f, r.getHeight() * 0.06f), 1.5f, 0.0f, 0.8f), palette::teal, 2.0f, 3.0f);

    if (wordmark)
    {
        // Two pixels of margin inside the area keep the anti-aliased edges in it.
        const float sx = r.getWidth() / 800.0f, sy = r.getHeight() / 600.0f;
        // At 800 x 600 this gives x 64 to 196 and y 30 to 150. The name takes the top 46 percent,
        // the rule lies at y 92.4 and the second word starts at y 102, so the three parts stay
        // apart. Glyph edges that spill over by a fraction of a pixel still fall inside the
        // permitted area.
        const R area (r.getX() + 64.0f * sx, r.getY() + 30.0f * sy, 132.0f * sx, 120.0f * sy);
        const auto& f = getFonts();
        g.setColour (juce::Colours::white.withAlpha (0.92f));
        drawText (g, "DORVAN", f.sansBold, area.withHeight (area.getHeight() * 0.46f), area.getHeight() * 0.3f, 0.14f);
        g.setColour (palette::teal.withAlpha (0.8f));
        g.fillRect (area.getX() + area.getWidth() * 0.12f, area.getY() + area.getHeight() * 0.52f, area.getWidth() * 0.76f, 2.0f * sy);
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        drawText (g, "DSP", f.condensedSemiBold, area.withTrimmedTop (area.getHeight() * 0.6f).reduced (area.getWidth() * 0.2f, 0.0f),
                  area.getHeight() * 0.26f, 0.5f);
    }
}

//==============================================================================
// Engine thumbnails: a small faceplate in the engine's colour with its knob.

void paintThumbnail (Graphics& g, R r, Colour c, bool appIcon)
{
    // Sizes follow the rectangle's width, so the caller is expected to pass a square. At 256 the
    // body is about 225 across, with corners of 27 pixels, or 50 for an app icon.
    const auto body = r.reduced (r.getWidth() * 0.06f);
    const float corner = body.getWidth() * (appIcon ? 0.22f : 0.12f);
    shadow (g, body, corner, r.getWidth() * 0.04f, 0.8f);
    // The colour's own ARGB value serves as the number for the plate, so each colour gets its own
    // and the result repeats from run to run. The plate is mixed 55 percent towards dark steel,
    // which lets the pure colour of the band and pointer stand out.
    plate (g, body, corner, (int) c.getARGB(), c.interpolatedWith (palette::steelDark, 0.55f));
    // Colour band with LED.
    const auto band = body.reduced (body.getWidth() * 0.1f).removeFromTop (body.getHeight() * 0.12f);
    // band is the strip that removeFromTop returns. It is cut from a temporary copy, so body
    // itself keeps its full size for the knob placed below.
    g.setColour (c.withAlpha (0.85f));
    g.fillRoundedRectangle (band, band.getHeight() * 0.4f);
    g.setColour (juce::Colours::white.withAlpha (0.3f));
    g.fillRoundedRectangle (band.withHeight (band.getHeight() * 0.35f).reduced (band.getHeight() * 0.2f, 0.0f), band.getHeight() * 0.2f);
    // The knob sits 8 percent below the middle to clear the band. At 256 its ring reaches up to
    // about y 80, while the band ends near 65.
    const auto kc = body.getCentre().translated (0.0f, body.getHeight() * 0.08f);
    const float kr = body.getWidth() * 0.28f;
    knurl (g, kc, kr * 0.92f, kr * 1.05f, 48, palette::steelLight);
    metalDisc (g, kc, kr * 0.9f, palette::steel);
    Path pointer;
    pointer.startNewSubPath (kc);
    // An angle of -126 degrees, which points to the lower left, close to the -135 degrees at which
    // paintKnob starts its scale.
    pointer.lineTo (kc.getPointOnCircumference (kr * 0.75f, -pi * 0.7f));
    glowStroke (g, pointer, c.brighter (0.3f), kr * 0.08f, kr * 0.06f);
    if (appIcon)
        glowStroke (g, wave (R (body.getX() + body.getWidth() * 0.12f, body.getBottom() - body.getHeight() * 0.16f, body.getWidth() * 0.76f, body.getHeight() * 0.08f), 2.0f, 0.0f, 0.9f), c, kr * 0.05f, kr * 0.05f);
}

//==============================================================================
// Family and core artwork: a plot on a dark plate, a chip for the cores.

void plotFrame (Graphics& g, R r, Colour accent)
{
    // Draws only the background and grid; callers add the trace afterwards so that it lies on top.
    // Both loops start at 1 and stop before the end, which gives 7 upright and 3 level lines and
    // none on the border. The cast to int puts each line on a whole pixel and keeps it from
    // blurring.
    g.setColour (palette::ink.withAlpha (0.85f));
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (accent.withAlpha (0.08f));
    for (int i = 1; i < 8; ++i)
        g.drawVerticalLine ((int) (r.getX() + r.getWidth() * (float) i / 8.0f), r.getY() + 2.0f, r.getBottom() - 2.0f);
    for (int i = 1; i < 4; ++i)
        g.drawHorizontalLine ((int) (r.getY() + r.getHeight() * (float) i / 4.0f), r.getX() + 2.0f, r.getRight() - 2.0f);
}

void dot (Graphics& g, Point<float> p, float radius, Colour c)
{
    // withAlpha sets the alpha outright and does not scale it, so the halo has the same strength
    // even for a colour that is already partly transparent. The halo reaches twice the given
    // radius, and a caller near an edge has to leave that much room.
    g.setColour (c.withAlpha (0.2f));
    g.fillEllipse (p.x - radius * 2.0f, p.y - radius * 2.0f, radius * 4.0f, radius * 4.0f);
    g.setColour (c);
    g.fillEllipse (p.x - radius, p.y - radius, radius * 2.0f, radius * 2.0f);
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    // The highlight spans -0.4 to 0.2 of the radius across and -0.6 to 0 down, which puts it
    // towards the upper left.
    g.fillEllipse (p.x - radius * 0.4f, p.y - radius * 0.6f, radius * 0.6f, radius * 0.6f);
}

// Runs a smooth curve exactly through the points, as a Catmull-Rom spline written as cubic
// Beziers. The list must not be empty, because front() is read without a check. A single point
// gives a path with a start and no segment.
Path smoothThrough (const std::vector<Point<float>>& pts)
{
    Path p;
    p.startNewSubPath (pts.front());
    for (size_t i = 1; i < pts.size(); ++i)
    {
        // p1 to p2 is the segment being drawn, and p0 and p3 are the neighbours that set its
        // slopes. At the ends the missing neighbour is replaced by the end point itself. With x
        // values 0, 10 and 20 the first segment has its control points at 1.67 and 6.67 and ends
        // at 10.
        const auto p0 = pts[i > 1 ? i - 2 : 0], p1 = pts[i - 1], p2 = pts[i], p3 = pts[i + 1 < pts.size() ? i + 1 : i];
        p.cubicTo (p1 + (p2 - p0) / 6.0f, p2 - (p3 - p1) / 6.0f, p2);
    }
    return p;
}

void drawBucket (Graphics& g, R b, float fill, Colour accent, float alpha = 1.0f)
{
    // The cup narrows by 12 percent of its width on either side towards the bottom and is left
    // open at the top, so the metal stroke draws two walls and a floor. The rim is a separate,
    // slightly wider line, and the closed copy is used just for clipping.
    Path cup;
    cup.startNewSubPath (b.getX(), b.getY());
    cup.lineTo (b.getX() + b.getWidth() * 0.12f, b.getBottom());
    cup.lineTo (b.getRight() - b.getWidth() * 0.12f, b.getBottom());
    cup.lineTo (b.getRight(), b.getY());
    Path inside (cup);
    inside.closeSubPath();
    {
        // The saved state ends with this block and takes the clip with it. The walls are stroked
        // afterwards along the same edge, and with the clip still active the outer half of their
        // thickness would be cut away.
        Graphics::ScopedSaveState s (g);
        g.reduceClipRegion (inside);
        juce::ColourGradient charge (accent.brighter (0.4f).withAlpha (alpha), b.getX(), b.getBottom() - b.getHeight() * fill, accent.darker (0.4f).withAlpha (alpha), b.getX(), b.getBottom(), false);
        g.setGradientFill (charge);
        // withTop moves the top edge and keeps the bottom, so fill is the share of the height that
        // is filled from below. For a bucket 40 high with its bottom at 100, a fill of 0.45 puts
        // the surface at 82. The gradient above starts at that same height, so the brightest
        // colour is always at the surface.
        g.fillRect (b.withTop (b.getBottom() - b.getHeight() * fill));
    }
    juce::ColourGradient metal (palette::chrome.withAlpha (alpha), b.getX(), b.getY(), palette::steelLight.withAlpha (alpha), b.getRight(), b.getY(), false);
    g.setGradientFill (metal);
    g.strokePath (cup, juce::PathStrokeType (juce::jmax (1.5f, b.getWidth() * 0.09f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (palette::chrome.withAlpha (alpha * 0.9f));
    g.drawLine (b.getX() - b.getWidth() * 0.08f, b.getY(), b.getRight() + b.getWidth() * 0.08f, b.getY(), juce::jmax (1.5f, b.getWidth() * 0.1f));
}

void drawReel (Graphics& g, Point<float> c, float radius, Colour accent, float angle, bool lit)
{
    // Builds the reel in layers from the outside in: flange, tape pack, windings, hub, windows,
    // centre cap. Each layer covers the middle of the one before, so the order cannot be changed.
    // The angle turns just the windows, which is how two reels or two states are made to look
    // different.
    metalDisc (g, c, radius, palette::steelLight, lit);
    // Tape pack.
    g.setColour (Colour (0xff3a2a1e));
    g.fillEllipse (c.x - radius * 0.78f, c.y - radius * 0.78f, radius * 1.56f, radius * 1.56f);
    g.setColour (Colour (0xff5a4330).withAlpha (0.6f));
    for (int i = 1; i < 6; ++i)
    {
        // Radii run from 0.49 to 0.77, which keeps the windings between the hub at 0.4 and the
        // edge of the pack at 0.78.
        const float rr = radius * (0.42f + 0.07f * (float) i);
        g.drawEllipse (c.x - rr, c.y - rr, rr * 2.0f, rr * 2.0f, 0.8f);
    }
    // Hub with three spokes and windows.
    metalDisc (g, c, radius * 0.4f, palette::chrome.darker (0.3f), lit);
    for (int i = 0; i < 3; ++i)
    {
        const float a = angle + twoPi * (float) i / 3.0f;
        Path window;
        // Each third of the turn is 2.09 radians, and 0.35 is taken off both ends, which leaves an
        // 80 degree window and a 40 degree spoke. The last argument cuts out the inner 35 percent,
        // a radius of about 0.12, so that the windows stop short of the centre cap at 0.09.
        window.addPieSegment (c.x - radius * 0.34f, c.y - radius * 0.34f, radius * 0.68f, radius * 0.68f, a + 0.35f, a + twoPi / 3.0f - 0.35f, 0.35f);
        g.setColour (palette::ink.withAlpha (0.85f));
        g.fillPath (window);
    }
    g.setColour (lit ? accent : palette::steelDark);
    g.fillEllipse (c.x - radius * 0.09f, c.y - radius * 0.09f, radius * 0.18f, radius * 0.18f);
    if (lit)
    {
        g.setColour (accent.withAlpha (0.35f));
        // This ring lies outside the flange, at 1.02 of the radius plus half its own thickness, so
        // a lit reel needs a little more room than the radius suggests.
        g.drawEllipse (c.x - radius * 1.02f, c.y - radius * 1.02f, radius * 2.04f, radius * 2.04f, juce::jmax (1.5f, radius * 0.04f));
    }
}

void paintCorePlot (Graphics& g, R p, const juce::String& id, Colour accent)
{
    // Draws the trace for one core into the rectangle, choosing by id. Line widths follow the
    // height but never fall below 2 units. paintCore calls this with a scale of 4 active, so
    // pixel-like constants in the branches come out four times as large in the picture.
    const float lw = juce::jmax (2.0f, p.getHeight() * 0.025f);
    auto stroke = [&] (const Path& path, Colour c) { glowStroke (g, path, c, lw, lw * 1.5f); };

    if (id == "lagrange3" || id == "lagrange5" || id == "linear" || id == "cubic")
    {
        // Four points for lagrange3 and six for lagrange5, matching the number of samples that a
        // polynomial of order three or five passes through. The other two ids share a longer run
        // of seven.
        const int n = id == "lagrange5" ? 6 : (id == "lagrange3" ? 4 : 7);
        std::vector<Point<float>> pts;
        for (int i = 0; i < n; ++i)
        {
            const float t = (float) i / (float) (n - 1);
            // The points follow one fixed sine, 0.9 of a cycle long and kept 6 percent away from
            // either side. The minus sign is needed because y grows downwards.
            pts.push_back ({ p.getX() + p.getWidth() * (0.06f + 0.88f * t), p.getCentreY() - std::sin (t * twoPi * 0.9f + 0.4f) * p.getHeight() * 0.32f });
        }
        if (id == "linear")
        {
            Path l;
            l.startNewSubPath (pts[0]);
            for (auto& pt : pts) l.lineTo (pt);
            stroke (l, accent);
        }
        else
        {
            stroke (smoothThrough (pts), accent);
            if (id == "cubic")
                for (size_t i = 1; i + 1 < pts.size(); i += 2)
                {
                    g.setColour (palette::chrome.withAlpha (0.5f));
                    g.drawLine (pts[i].x - p.getWidth() * 0.06f, pts[i].y, pts[i].x + p.getWidth() * 0.06f, pts[i].y, 1.2f);
                }
        }
        for (auto& pt : pts)
            dot (g, pt, lw * 1.5f, palette::chrome);
    }
    else if (id == "thiran")
    {
        const int taps = 7;
        for (int i = 0; i < taps; ++i)
        {
            const float x = p.getX() + p.getWidth() * (0.08f + 0.84f * (float) i / (float) (taps - 1));
            // Each tap is exp (-0.35), about 0.7 times, the one before, and the odd ones are
            // turned over and shortened to 0.6. For i = 1 this gives 0.7 * 0.705 * -0.6, about
            // -0.3, so that tap hangs below the centre line by 30 percent of the height.
            const float h = p.getHeight() * 0.7f * std::exp (-(float) i * 0.35f) * (i % 2 == 0 ? 1.0f : -0.6f);
            g.setColour (accent.withAlpha (0.85f));
            g.drawLine (x, p.getCentreY(), x, p.getCentreY() - h, lw);
            dot (g, { x, p.getCentreY() - h }, lw * 1.3f, accent);
        }
        g.setColour (palette::chrome.withAlpha (0.4f));
        g.drawLine (p.getX(), p.getCentreY(), p.getRight(), p.getCentreY(), 1.0f);
    }
    else if (id == "bbd")
    {
        const int n = 6;
        // One cell per bucket: a bucket takes 64 percent of the cell's width with 18 percent free
        // on each side. Its height comes from the cell's width too, so buckets keep their shape
        // whatever the height of the plot.
        const float w = p.getWidth() / (float) n;
        for (int i = 0; i < n; ++i)
            drawBucket (g, R (p.getX() + w * (float) i + w * 0.18f, p.getCentreY() - w * 0.35f, w * 0.64f, w * 0.7f), 0.2f + 0.6f * (0.5f + 0.5f * std::sin ((float) i * 1.1f)), accent);
        Path clock;
        for (int i = 0; i <= n * 2; ++i)
        {
            const float x = p.getX() + w * 0.5f * (float) i;
            const float y = p.getBottom() - p.getHeight() * ((i % 2 == 0) ? 0.08f : 0.2f);
            // Makes square edges by going sideways at the old level first and then straight up or
            // down to the new one. A single lineTo would give a zigzag. There are two half steps
            // per bucket, so one full clock period spans one cell.
            if (i == 0) clock.startNewSubPath (x, y); else { clock.lineTo (x, clock.getCurrentPosition().y); clock.lineTo (x, y); }
        }
        stroke (clock, palette::chrome.withAlpha (0.7f));
    }
    else if (id == "tape")
    {
        // The radius comes from the height and the centres from the width. At 100.8 x 54.4, the
        // size paintCore passes, the radius is 19.6 and the centres are 46 apart, so the reels do
        // not touch; a much narrower plot would make them overlap.
        const float rad = p.getHeight() * 0.36f;
        const Point<float> a (p.getX() + p.getWidth() * 0.27f, p.getCentreY() - rad * 0.15f), b (p.getRight() - p.getWidth() * 0.27f, p.getCentreY() - rad * 0.15f);
        g.setColour (Colour (0xff4a3526));
        // The tape runs level with the lowest points of both reels and is drawn first, so that the
        // reels cover its ends.
        g.drawLine (a.x, a.y + rad, b.x, b.y + rad, lw * 0.8f);
        drawReel (g, a, rad, accent, 0.3f, true);
        drawReel (g, b, rad, accent, 1.1f, true);
    }
    else if (id == "phase_warp")
    {
        Path w;
        for (int i = 0; i <= 120; ++i)
        {
            const float t = (float) i / 120.0f;
            // Bends the time axis and leaves x alone. The slope of this curve swings between about
            // -0.51 and 2.51, so the phase runs backwards for a moment in places and the trace
            // folds back on itself in height. A factor below about 0.08 would keep it moving
            // forwards throughout.
            const float warped = t + 0.12f * std::sin (t * twoPi * 2.0f);
            const float x = p.getX() + p.getWidth() * t, y = p.getCentreY() - std::sin (warped * twoPi * 2.0f) * p.getHeight() * 0.35f;
            if (i == 0) w.startNewSubPath (x, y); else w.lineTo (x, y);
        }
        // The unbent wave goes underneath as a faint reference, so it has to be stroked before the
        // warped one.
        stroke (wave (p, 2.0f, 0.0f, 0.7f), palette::chrome.withAlpha (0.25f));
        stroke (w, accent);
    }
    else if (id == "orbit")
    {
        const auto c = p.getCentre();
        for (int i = 0; i < 2; ++i)
        {
            Path e;
            // The ellipse is built around the origin so that the rotation turns it about its own
            // centre; the translation to the plot's middle follows. The other order would swing it
            // round the corner of the picture.
            e.addEllipse (-p.getWidth() * 0.38f, -p.getHeight() * 0.22f, p.getWidth() * 0.76f, p.getHeight() * 0.44f);
            e.applyTransform (juce::AffineTransform::rotation (i == 0 ? 0.25f : -0.35f).translated (c));
            stroke (e, i == 0 ? accent : palette::chrome.withAlpha (0.5f));
        }
        metalDisc (g, c, p.getHeight() * 0.1f, palette::steelLight);
        // The offset is a constant and is not computed from the ellipse. At 100.8 x 54.4 it puts
        // the dot almost exactly on the accent ellipse, so a change to that ellipse's size or its
        // tilt of 0.25 needs a new offset.
        dot (g, c + Point<float> (p.getWidth() * 0.34f, p.getHeight() * 0.05f), lw * 2.0f, accent);
    }
    else if (id == "ensemble" || id == "multi_rate")
    {
        for (int i = 0; i < 3; ++i)
        {
            // The two ids share a loop but vary different things. For ensemble the three waves lie
            // over one another with equal cycles and phases of 0, 2.1 and 4.2, about a third of a
            // turn apart. For multi_rate each gets its own third of the height and 1.0, 2.2 or 3.4
            // cycles.
            const float cycles = id == "ensemble" ? 1.5f : 1.0f + (float) i * 1.2f;
            const float phase = id == "ensemble" ? (float) i * 2.1f : 0.0f;
            auto band = id == "ensemble" ? p : R (p.getX(), p.getY() + p.getHeight() * (float) i / 3.0f, p.getWidth(), p.getHeight() / 3.0f);
            stroke (wave (band.reduced (0.0f, band.getHeight() * 0.1f), cycles, phase, 0.7f), accent.withRotatedHue (0.08f * (float) i).withAlpha (1.0f - 0.22f * (float) i));
        }
    }
    else if (id == "granular")
    {
        // The fixed seed repeats the same cloud on each run. Every grain takes three numbers in a
        // set order, for x, y and width, so a draw added or moved changes all grains that follow.
        juce::Random rng (17);
        for (int i = 0; i < 26; ++i)
        {
            const float x = p.getX() + p.getWidth() * rng.nextFloat();
            const float y = p.getCentreY() + (rng.nextFloat() - 0.5f) * p.getHeight() * 0.7f;
            const float w = p.getWidth() * (0.04f + 0.06f * rng.nextFloat());
            juce::ColourGradient grain (accent.withAlpha (0.9f), x, y, accent.withAlpha (0.0f), x + w * 0.5f, y, true);
            g.setGradientFill (grain);
            g.fillEllipse (x - w * 0.5f, y - w * 0.3f, w, w * 0.6f);
        }
    }
    else if (id == "formant")
    {
        std::vector<Point<float>> env;
        for (int i = 0; i <= 60; ++i)
        {
            // Sums three bell curves centred at 0.18, 0.48 and 0.78 on a floor of 0.08. The
            // highest point, at t = 0.18, is 0.85 + 0.08 = 0.93, and the factor 0.9 below brings
            // that to about 84 percent of the height.
            const float t = (float) i / 60.0f;
            const float v = 0.85f * std::exp (-std::pow ((t - 0.18f) / 0.07f, 2.0f)) + 0.65f * std::exp (-std::pow ((t - 0.48f) / 0.08f, 2.0f))
                            + 0.45f * std::exp (-std::pow ((t - 0.78f) / 0.07f, 2.0f)) + 0.08f;
            env.push_back ({ p.getX() + p.getWidth() * t, p.getBottom() - v * p.getHeight() * 0.9f });
        }
        Path area = smoothThrough (env);
        // The copy is closed along the bottom for the fill, while the original stays open so that
        // its stroke follows the curve alone and draws no frame round the area.
        Path fill (area);
        fill.lineTo (p.getRight(), p.getBottom());
        fill.lineTo (p.getX(), p.getBottom());
        fill.closeSubPath();
        g.setGradientFill (juce::ColourGradient (accent.withAlpha (0.35f), 0, p.getY(), accent.withAlpha (0.0f), 0, p.getBottom(), false));
        g.fillPath (fill);
        stroke (area, accent);
    }
    else if (id == "barber_pole")
    {
        const auto pole = p.withSizeKeepingCentre (p.getWidth() * 0.32f, p.getHeight() * 0.92f);
        Graphics::ScopedSaveState s (g);
        Path clip;
        clip.addRoundedRectangle (pole, pole.getWidth() * 0.2f);
        g.setColour (palette::chrome.withAlpha (0.85f));
        g.fillPath (clip);
        // The pole is filled before the clip is set, and from here on the stripes are cut to its
        // rounded outline. The saved state at the top of the branch removes the clip when the
        // branch ends.
        g.reduceClipRegion (clip);
        // The range runs well past both ends because the stripes slant. At the size paintCore
        // passes, the right end of a stripe lies about 0.39 of the pole's height above its left
        // end, so the lower right corner is covered only by stripes whose left end is already
        // below the pole.
        for (int i = -6; i < 10; ++i)
        {
            Path stripe;
            const float y = pole.getY() + (float) i * pole.getHeight() * 0.16f;
            stripe.addQuadrilateral (pole.getX(), y, pole.getRight(), y - pole.getWidth() * 0.6f, pole.getRight(), y - pole.getWidth() * 0.6f + pole.getHeight() * 0.07f, pole.getX(), y + pole.getHeight() * 0.07f);
            g.setColour (i % 2 == 0 ? accent : palette::blue);
            g.fillPath (stripe);
        }
        g.setGradientFill (juce::ColourGradient (Colour (0x60000000), pole.getX(), 0, Colour (0x00000000), pole.getCentreX(), 0, true));
        g.fillRect (pole);
    }
    else if (id == "flange")
    {
        Path comb;
        for (int i = 0; i <= 160; ++i)
        {
            const float t = (float) i / 160.0f;
            // The absolute value turns three cosine periods into arches that meet in six notches,
            // the first at t = 1/12. The power of 0.6 below lifts the middle values, 0.5 becoming
            // 0.66, which broadens the arches and narrows the notches.
            const float v = std::abs (std::cos (t * pi * 6.0f));
            const float x = p.getX() + p.getWidth() * t, y = p.getBottom() - p.getHeight() * (0.08f + 0.84f * std::pow (v, 0.6f));
            if (i == 0) comb.startNewSubPath (x, y); else comb.lineTo (x, y);
        }
        stroke (comb, accent);
    }
    else if (id == "stochastic")
    {
        juce::Random rng (5);
        Path walk;
        float y = p.getCentreY();
        for (int i = 0; i <= 60; ++i)
        {
            const float x = p.getX() + p.getWidth() * (float) i / 60.0f;
            // Each step moves by at most 9 percent of the height up or down from the last
            // position. The limit holds the walk 4 units inside the plot, and needs a plot more
            // than 8 units high to have a valid range. With the fixed seed the walk is the same on
            // each run.
            y = juce::jlimit (p.getY() + 4.0f, p.getBottom() - 4.0f, y + (rng.nextFloat() - 0.5f) * p.getHeight() * 0.18f);
            if (i == 0) walk.startNewSubPath (x, y); else walk.lineTo (x, y);
        }
        stroke (walk, accent);
    }
    else if (id == "phase_vocoder")
    {
        const int cols = 14, rows = 7;
        const float cw = p.getWidth() / (float) cols, rh = p.getHeight() / (float) rows;
        for (int cIdx = 0; cIdx < cols; ++cIdx)
            for (int rIdx = 0; rIdx < rows; ++rIdx)
            {
                // The product of sine and cosine stays within -1 and 1, so v lies between 0 and 1
                // and gives a valid alpha of at most 0.95. Squaring it further down darkens the
                // middle values and leaves fewer bright cells.
                const float v = 0.5f + 0.5f * std::sin ((float) cIdx * 0.7f + (float) rIdx * 1.3f) * std::cos ((float) rIdx * 0.5f);
                g.setColour (accent.withAlpha (0.1f + 0.85f * v * v));
                // Each cell loses 1.5 units on all sides. At 100.8 x 54.4 a cell of 7.2 x 7.8
                // shrinks to 4.2 x 4.8, so a plot with cells under 3 units would have nothing left
                // to fill.
                g.fillRoundedRectangle (p.getX() + cw * (float) cIdx + 1.5f, p.getY() + rh * (float) rIdx + 1.5f, cw - 3.0f, rh - 3.0f, 2.0f);
            }
    }
    else
    {
        stroke (wave (p, 1.5f, 0.0f, 0.7f), accent);
    }
}

// The index is the core's position in the coreIds table of makePictures and must lie between 0 and
// 16. Pairs share an engine colour, 0 and 1 taking colour 0 up to 8 and 9 taking colour 4. From 10
// on the extra table is read without a bounds check.
Colour coreAccent (int index)
{
    // Engine colour of the slot the core ships in; the extra cores take the
    // neutral accents of the Create palette.
    if (index < 10)
        return engineColour (index / 2);
    // Has one entry for each core from position 10 to 16. Adding a core to coreIds therefore means
    // adding a colour here too.
    const Colour extra[7] = { palette::teal, palette::amber, palette::teal, palette::red, palette::blue, palette::amber, palette::purple };
    return extra[index - 10];
}

void paintCore (Graphics& g, R r, const juce::String& id, int index)
{
    // The workspace draws this picture inside its own chip package, on a
    // core card often no more than a dozen pixels across: the picture is the
    // die's face, edge to edge and tinted in the core's colour, with the
    // core's trace drawn bold, so that each core still reads as itself.
    const auto accent = coreAccent (index);
    g.setGradientFill (juce::ColourGradient (accent.withMultipliedBrightness (0.55f), r.getX(), r.getY(),
                                       palette::ink.interpolatedWith (accent, 0.18f), r.getX(), r.getBottom(), false));
    g.fillRect (r);
    // The frame is drawn before the scale is applied, so its grid lines stay thin while the trace
    // on top comes out bold.
    plotFrame (g, r.reduced (r.getWidth() * 0.04f, r.getHeight() * 0.06f), accent);

    // Drawn small and scaled up, the trace keeps a stroke about a tenth of
    // the picture's height.
    const float k = 4.0f;
    const auto plot = r.reduced (r.getWidth() * 0.08f, r.getHeight() * 0.16f);
    Graphics::ScopedSaveState state (g);
    // Scaling about the plot's own top left corner keeps that corner in place, so a rectangle a
    // quarter as wide and high ends up filling the plot exactly. On a 480 x 320 picture the plot
    // is 403 x 218, paintCorePlot sees 100.8 x 54.4, and its minimum line of 2 becomes 8 pixels.
    // The saved state undoes the scale on return.
    g.addTransform (juce::AffineTransform::scale (k, k, plot.getX(), plot.getY()));
    paintCorePlot (g, R (plot.getX(), plot.getY(), plot.getWidth() / k, plot.getHeight() / k), id, accent.brighter (0.35f));
}

void paintFamily (Graphics& g, R r, const juce::String& id)
{
    // Nests three areas: the plate, the dark plot frame inside it, and q, the drawing area in
    // which the branches work. At 480 x 320 they are 432 x 275, 346 x 198 and 311 x 166, which
    // makes lw about 4. An id with no branch of its own gets the your_cores picture at the end.
    const auto body = r.reduced (r.getWidth() * 0.05f, r.getHeight() * 0.07f);
    shadow (g, body, 14.0f, 10.0f);
    plate (g, body, 14.0f, id.hashCode(), palette::steel.darker (0.2f));
    for (auto pt : { body.getTopLeft() + Point<float> (14, 14), body.getTopRight() + Point<float> (-14, 14),
                     body.getBottomLeft() + Point<float> (14, -14), body.getBottomRight() + Point<float> (-14, -14) })
        screw (g, pt, 7.0f, 0, palette::steelLight, pt.x * 0.05f);
    const auto p = body.reduced (body.getWidth() * 0.1f, body.getHeight() * 0.14f);
    plotFrame (g, p, palette::chrome);
    const auto q = p.reduced (p.getWidth() * 0.05f, p.getHeight() * 0.08f);
    const float lw = q.getHeight() * 0.025f;

    if (id == "bloom")
    {
        Path rose;
        for (int i = 0; i <= 360; ++i)
        {
            const float a = twoPi * (float) i / 360.0f;
            // The absolute value of cos (3a) gives a rose with six petals. The loop goes up to and
            // including 360 so that the last point meets the first and the outline closes without
            // closeSubPath.
            const float rr = q.getHeight() * 0.46f * std::abs (std::cos (a * 3.0f));
            const auto pt = q.getCentre().getPointOnCircumference (rr, a);
            if (i == 0) rose.startNewSubPath (pt); else rose.lineTo (pt);
        }
        glowStroke (g, rose, palette::green, lw, lw * 2.0f);
        dot (g, q.getCentre(), lw * 2.0f, palette::amber);
    }
    else if (id == "clean_width")
    {
        glowStroke (g, wave (q.reduced (q.getWidth() * 0.18f, q.getHeight() * 0.2f), 2.0f, 0.0f, 0.9f), palette::blue, lw, lw * 1.5f);
        for (int side = -1; side <= 1; side += 2)
        {
            const float x = q.getCentreX() + (float) side * q.getWidth() * 0.46f;
            // side is -1 or 1 and mirrors the arrow head: its wings lie 8 percent of the width
            // back towards the middle, so both tips point outwards.
            Path arrow = polyline ({ { x - (float) side * q.getWidth() * 0.08f, q.getCentreY() - q.getHeight() * 0.16f }, { x, q.getCentreY() }, { x - (float) side * q.getWidth() * 0.08f, q.getCentreY() + q.getHeight() * 0.16f } });
            glowStroke (g, arrow, palette::chrome, lw, lw);
        }
    }
    else if (id == "density")
    {
        // Nine waves differ slightly in cycles, phase, amplitude and hue, with amplitudes from
        // 0.85 down to 0.45. Each is half transparent, so the places where they bunch together
        // look denser.
        for (int i = 0; i < 9; ++i)
            glowStroke (g, wave (q, 1.5f + 0.1f * (float) i, (float) i * 0.7f, 0.85f - 0.05f * (float) i), palette::purple.withRotatedHue (0.02f * (float) i).withAlpha (0.55f), lw * 0.5f, lw * 0.5f);
    }
    else if (id == "focus")
    {
        const auto c = q.getCentre();
        for (int i = 1; i <= 3; ++i)
        {
            const float rr = q.getHeight() * 0.15f * (float) i;
            Path ring;
            ring.addEllipse (c.x - rr, c.y - rr, rr * 2.0f, rr * 2.0f);
            glowStroke (g, ring, palette::blue.withAlpha (1.0f - 0.25f * (float) i), lw * 0.8f, lw);
        }
        Path cross = polyline ({ { c.x - q.getHeight() * 0.5f, c.y }, { c.x + q.getHeight() * 0.5f, c.y } });
        cross.startNewSubPath (c.x, c.y - q.getHeight() * 0.5f);
        cross.lineTo (c.x, c.y + q.getHeight() * 0.5f);
        glowStroke (g, cross, palette::chrome.withAlpha (0.6f), lw * 0.5f, lw * 0.5f);
        dot (g, c, lw * 1.8f, palette::amber);
    }
    else if (id == "motion_field")
    {
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 8; ++col)
            {
                const auto c = Point<float> (q.getX() + q.getWidth() * ((float) col + 0.5f) / 8.0f, q.getY() + q.getHeight() * ((float) row + 0.5f) / 4.0f);
                // Adding a quarter turn converts std::atan2's angle into JUCE's, which gives the
                // direction away from the centre. The further quarter turn for the tip makes the
                // arrow run across that direction, so the field circles clockwise: right of the
                // centre the arrows point down. With 8 columns and 4 rows no arrow starts at the
                // centre itself, where the angle would have no meaning.
                const float a = std::atan2 (c.y - q.getCentreY(), c.x - q.getCentreX()) + pi * 0.5f;
                const float len = q.getHeight() * 0.1f;
                const auto tip = c.getPointOnCircumference (len, a + pi * 0.5f);
                Path arrow = polyline ({ c, tip });
                // The shaft leads back from the tip at a + pi * 1.5f. The two barbs lie 45 degrees
                // to either side of it, at a + pi * 1.25f and at a - pi * 0.25f, which is the same
                // direction as a + pi * 1.75f.
                arrow.startNewSubPath (tip.getPointOnCircumference (len * 0.4f, a + pi * 1.25f));
                arrow.lineTo (tip);
                arrow.lineTo (tip.getPointOnCircumference (len * 0.4f, a - pi * 0.25f));
                glowStroke (g, arrow, palette::purple, lw * 0.6f, lw * 0.6f);
            }
    }
    else if (id == "spectral_chaos")
    {
        for (int i = 0; i < 12; ++i)
        {
            // Heights lie between 20 and 90 percent of the area, the first bar having the minimum
            // because the sine of zero is zero. Three pixels are left free on each side of a bar,
            // which assumes an area wider than 72 pixels.
            const float h = q.getHeight() * (0.2f + 0.7f * std::abs (std::sin ((float) i * 1.9f)));
            g.setColour (palette::red.withAlpha (0.75f));
            g.fillRoundedRectangle (q.getX() + q.getWidth() * (float) i / 12.0f + 3.0f, q.getBottom() - h, q.getWidth() / 12.0f - 6.0f, h, 2.0f);
        }
        juce::Random rng (99);
        for (int i = 0; i < 30; ++i)
            dot (g, { q.getX() + q.getWidth() * rng.nextFloat(), q.getY() + q.getHeight() * rng.nextFloat() }, lw * (0.5f + rng.nextFloat()), palette::amber);
    }
    else if (id == "vintage_memory")
    {
        const float rad = q.getHeight() * 0.36f;
        drawReel (g, { q.getX() + q.getWidth() * 0.24f, q.getCentreY() }, rad, palette::amber, 0.4f, true);
        for (int i = 0; i < 3; ++i)
            drawBucket (g, R (q.getX() + q.getWidth() * (0.52f + 0.15f * (float) i), q.getCentreY() - rad * 0.4f, q.getWidth() * 0.1f, rad * 0.9f), 0.3f + 0.25f * (float) i, palette::amber);
    }
    else // your_cores
    {
        const auto c = q.withSizeKeepingCentre (q.getWidth() * 0.55f, q.getHeight() * 0.8f);
        chip (g, c, palette::teal);
        Path plus = polyline ({ { c.getCentreX() - c.getHeight() * 0.2f, c.getCentreY() }, { c.getCentreX() + c.getHeight() * 0.2f, c.getCentreY() } });
        plus.startNewSubPath (c.getCentreX(), c.getCentreY() - c.getHeight() * 0.2f);
        plus.lineTo (c.getCentreX(), c.getCentreY() + c.getHeight() * 0.2f);
        glowStroke (g, plus, palette::teal, lw * 1.2f, lw * 1.5f);
    }
}

//==============================================================================
// Asset group pictures (the faceplate parts a group holds).

void paintKnob (Graphics& g, Point<float> c, float radius, Colour accent, float value)
{
    // Tick ring and value arc.
    for (int i = 0; i <= 10; ++i)
    {
        // The scale covers 270 degrees, from -135 to 135, in steps of 27. The arc and pointer
        // below use the same start and sweep, so the three must change together. The ticks reach
        // 1.25 times the radius, which is the room a caller has to allow.
        const float a = -pi * 0.75f + pi * 1.5f * (float) i / 10.0f;
        g.setColour (palette::chrome.withAlpha (0.5f));
        g.drawLine (juce::Line<float> (c.getPointOnCircumference (radius * 1.12f, a), c.getPointOnCircumference (radius * 1.25f, a)), juce::jmax (1.0f, radius * 0.03f));
    }
    Path arc;
    // value runs from 0 to 1 and is not limited here. At 0.5 the arc ends straight up, and at 0.62
    // it ends at -135 + 167.4 = 32.4 degrees. The pointer is computed from the same expression, so
    // it always meets the end of the arc.
    arc.addCentredArc (c.x, c.y, radius * 1.05f, radius * 1.05f, 0.0f, -pi * 0.75f, -pi * 0.75f + pi * 1.5f * value, true);
    glowStroke (g, arc, accent, radius * 0.05f, radius * 0.05f);
    knurl (g, c, radius * 0.86f, radius * 0.98f, 60, palette::steelLight);
    metalDisc (g, c, radius * 0.85f, palette::steel);
    Path pointer;
    pointer.startNewSubPath (c.getPointOnCircumference (radius * 0.25f, -pi * 0.75f + pi * 1.5f * value));
    pointer.lineTo (c.getPointOnCircumference (radius * 0.72f, -pi * 0.75f + pi * 1.5f * value));
    glowStroke (g, pointer, accent.brighter (0.3f), radius * 0.07f, radius * 0.04f);
}

void paintSliderThumb (Graphics& g, R t, Colour accent, bool lit)
{
    // Shadow first, then plate, grip lines and coloured mark. Dimensions come from the given
    // rectangle, but the lit outline lies outside it, at 2 pixels plus half its own thickness, so
    // a caller needs about 3 pixels to spare.
    shadow (g, t, t.getWidth() * 0.18f, t.getWidth() * 0.12f, 0.9f);
    plate (g, t, t.getWidth() * 0.18f, 7, palette::steelLight.darker (0.2f));
    for (int i = -2; i <= 2; ++i)
    {
        const float y = t.getCentreY() + (float) i * t.getHeight() * 0.1f;
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawLine (t.getX() + t.getWidth() * 0.22f, y, t.getRight() - t.getWidth() * 0.22f, y, juce::jmax (1.0f, t.getHeight() * 0.025f));
        g.setColour (juce::Colours::white.withAlpha (0.15f));
        // A light line one pixel below each dark one makes the pair read as a cut groove lit from
        // above.
        g.drawLine (t.getX() + t.getWidth() * 0.22f, y + 1.0f, t.getRight() - t.getWidth() * 0.22f, y + 1.0f, 1.0f);
    }
    g.setColour (lit ? accent : accent.withAlpha (0.45f));
    g.fillRect (t.getX() + t.getWidth() * 0.1f, t.getCentreY() - 1.5f, t.getWidth() * 0.8f, 3.0f);
    if (lit)
    {
        g.setColour (accent.withAlpha (0.25f));
        g.drawRoundedRectangle (t.expanded (2.0f), t.getWidth() * 0.2f, 2.0f);
    }
}

void paintAsset (Graphics& g, R r, const juce::String& id)
{
    // Each branch draws one sample of its group, measured in s, the width, so the picture is
    // expected to be square. An id with no branch falls through to the thumbnails.
    const auto c = r.getCentre();
    const float s = r.getWidth();
    // The knob's ticks reach 0.36 * 1.25 = 0.45 of the width from the centre, just inside the half
    // that is available.
    if (id == "knobs")
        paintKnob (g, c, s * 0.36f, palette::teal, 0.62f);
    else if (id == "mix_knob")
    {
        paintKnob (g, c.translated (0.0f, -s * 0.06f), s * 0.24f, palette::amber, 0.5f);
        g.setColour (palette::chrome);
        drawText (g, "MIX", getFonts().condensedSemiBold, R (r.getX(), r.getBottom() - s * 0.2f, r.getWidth(), s * 0.14f), s * 0.12f, 0.2f);
    }
    else if (id == "panels")
    {
        const auto panel = r.reduced (s * 0.08f, s * 0.2f);
        shadow (g, panel, 8.0f, 8.0f);
        plate (g, panel, 8.0f, 11, palette::steel);
        for (auto pt : { panel.getTopLeft() + Point<float> (12, 12), panel.getTopRight() + Point<float> (-12, 12),
                         panel.getBottomLeft() + Point<float> (12, -12), panel.getBottomRight() + Point<float> (-12, -12) })
            screw (g, pt, 6.0f, 1);
        // Centres at 22, 50 and 78 percent keep the row symmetrical, and the values 0.3, 0.5 and
        // 0.7 turn each pointer further than the last.
        for (int i = 0; i < 3; ++i)
            paintKnob (g, { panel.getX() + panel.getWidth() * (0.22f + 0.28f * (float) i), panel.getCentreY() }, panel.getHeight() * 0.2f, engineColour (i), 0.3f + 0.2f * (float) i);
    }
    else if (id == "slider_thumb")
    {
        const auto track = R (r.getX() + s * 0.1f, c.y - s * 0.02f, s * 0.8f, s * 0.04f);
        g.setColour (palette::ink);
        g.fillRoundedRectangle (track, track.getHeight() * 0.5f);
        g.setColour (palette::teal.withAlpha (0.6f));
        // The 0.55 here and the one that places the thumb on the next line are the same slider
        // position. If one changes alone, the thumb no longer stands at the end of the coloured
        // part.
        g.fillRoundedRectangle (track.withWidth (track.getWidth() * 0.55f), track.getHeight() * 0.5f);
        paintSliderThumb (g, R (0, 0, s * 0.2f, s * 0.36f).withCentre ({ track.getX() + track.getWidth() * 0.55f, c.y }), palette::teal, true);
    }
    else if (id == "switches")
    {
        const auto base = R (0, 0, s * 0.5f, s * 0.5f).withCentre (c);
        plate (g, base, s * 0.06f, 3, palette::steel);
        screw (g, base.getTopLeft() + Point<float> (s * 0.06f, s * 0.06f), s * 0.03f, 0);
        screw (g, base.getBottomRight() - Point<float> (s * 0.06f, s * 0.06f), s * 0.03f, 0);
        metalDisc (g, c, s * 0.1f, palette::steelLight);
        Path lever;
        // The lever is built with its foot at the origin, reaching up to -0.3 of the width, so the
        // rotation of 0.35 radians, about 20 degrees clockwise, pivots on the foot. Moving it to
        // the centre comes after that and sets the foot on the disc.
        lever.addRoundedRectangle (-s * 0.035f, -s * 0.3f, s * 0.07f, s * 0.3f, s * 0.03f);
        lever.applyTransform (juce::AffineTransform::rotation (0.35f).translated (c));
        g.setGradientFill (juce::ColourGradient (palette::chrome, c.x - s * 0.05f, 0, palette::steelLight, c.x + s * 0.05f, 0, false));
        g.fillPath (lever);
        dot (g, { base.getRight() - s * 0.08f, base.getY() + s * 0.08f }, s * 0.025f, palette::green);
    }
    else // thumbnails
    {
        for (int i = 0; i < 4; ++i)
        {
            // The remainder of i gives the column and the quotient the row. Cells start at 0.1 and
            // 0.52 and are 0.38 wide, so the grid ends at 0.9 and has equal margins.
            const auto cell = R (r.getX() + s * (0.1f + 0.42f * (float) (i % 2)), r.getY() + s * (0.1f + 0.42f * (float) (i / 2)), s * 0.38f, s * 0.38f);
            paintThumbnail (g, cell, engineColour (i == 3 ? 3 : i), false);
        }
    }
}

//==============================================================================
// Screws and stage parts.

void paintScrew (Graphics& g, R r, const juce::String& id)
{
    const auto c = r.getCentre();
    // On the 96 pixel pictures rad is 38.4, which leaves 9.6 pixels around the head. Recesses and
    // plates larger than the head have to fit into that margin. An id without a branch is drawn as
    // the slotted screw at the end.
    const float rad = r.getWidth() * 0.4f;
    if (id == "fastener_knurled_cap")
    {
        knurl (g, c, rad * 0.82f, rad, 40, palette::steelLight);
        metalDisc (g, c, rad * 0.8f, palette::steelLight, true);
        Path hex;
        hex.addPolygon (c, 6, rad * 0.3f, 0.2f);
        g.setColour (palette::ink);
        g.fillPath (hex);
    }
    else if (id == "screw_black_oxide_round") screw (g, c, rad, 2, Colour (0xff222326), 0.3f);
    else if (id == "screw_corner_plate_round")
    {
        Path plateShape;
        plateShape.addRoundedRectangle (r.reduced (r.getWidth() * 0.05f), r.getWidth() * 0.3f);
        g.setGradientFill (juce::ColourGradient (palette::steelLight, r.getX(), r.getY(), palette::steelDark, r.getRight(), r.getBottom(), false));
        g.fillPath (plateShape);
        g.setColour (juce::Colours::white.withAlpha (0.15f));
        g.strokePath (plateShape, juce::PathStrokeType (1.5f));
        screw (g, c, rad * 0.6f, 1, palette::steelLight, 0.4f);
    }
    else if (id == "screw_countersunk_round")
    {
        g.setColour (palette::ink);
        // The dark well is 1.08 times the head's radius and has to be filled first, so that a thin
        // ring of it stays visible around the screw.
        g.fillEllipse (c.x - rad * 1.08f, c.y - rad * 1.08f, rad * 2.16f, rad * 2.16f);
        screw (g, c, rad, 1, palette::chrome.darker (0.35f), 0.8f);
    }
    else if (id == "screw_hex_socket_round") screw (g, c, rad, 2, palette::steelLight, 0.1f);
    else if (id == "screw_octagonal_plate")
    {
        Path oct;
        // Turning the octagon by half a corner angle, 22.5 degrees, puts a flat side at the top in
        // place of a point. At 1.2 * 38.4 = 46 pixels the corners still fit the 48 available.
        oct.addPolygon (c, 8, rad * 1.2f, pi / 8.0f);
        g.setGradientFill (juce::ColourGradient (palette::steelLight.brighter (0.2f), r.getX(), r.getY(), palette::steelDark, r.getRight(), r.getBottom(), false));
        g.fillPath (oct);
        g.setColour (juce::Colours::white.withAlpha (0.2f));
        g.strokePath (oct, juce::PathStrokeType (1.5f));
        screw (g, c, rad * 0.62f, 0, palette::steelLight, 1.0f);
    }
    else if (id == "screw_phillips_recessed_dark")
    {
        g.setColour (palette::ink);
        g.fillEllipse (r.reduced (r.getWidth() * 0.06f));
        screw (g, c, rad * 0.85f, 1, Colour (0xff2a2b2f), 0.5f);
    }
    else if (id == "screw_phillips_worn_bright")
    {
        screw (g, c, rad, 1, palette::chrome, 0.2f);
        juce::Random rng (3);
        for (int i = 0; i < 14; ++i)
        {
            // The distance is at most 0.8 of the radius and a scratch is about 0.16 long, so no
            // scratch leaves the head. The angle is drawn before the distance, and with the fixed
            // seed the same marks appear on each run.
            const float a = rng.nextFloat() * twoPi, d = rng.nextFloat() * rad * 0.8f;
            const auto p = c.getPointOnCircumference (d, a);
            g.setColour (palette::ink.withAlpha (0.35f));
            g.drawLine (p.x, p.y, p.x + rad * 0.15f, p.y + rad * 0.05f, 1.0f);
        }
    }
    else screw (g, c, rad, 0, palette::steelLight, 0.7f); // slot round
}

void paintStagePart (Graphics& g, R r, const juce::String& id)
{
    // The end of the id gives the state and its beginning the part. An id ending in _normal sets
    // none of the flags, and _highlight is looked at only in the two branches that have it. An id
    // whose beginning matches no branch draws nothing, so its picture stays empty.
    const bool active = id.endsWith ("_active"), hover = id.endsWith ("_hover"), disabled = id.endsWith ("_disabled");
    const auto c = r.getCentre();
    const float s = juce::jmin (r.getWidth(), r.getHeight());
    // Only the bucket and the clock tick use this alpha, as they are the parts listed with a
    // disabled state.
    const float alpha = disabled ? 0.4f : 1.0f;

    if (id.startsWith ("amber_formant_handle") || id.startsWith ("speed_ratio_handle"))
    {
        const auto accent = id.startsWith ("amber") ? palette::amber : palette::teal;
        if (active) { g.setColour (accent.withAlpha (0.3f)); g.fillEllipse (r.reduced (s * 0.02f)); }
        if (id.startsWith ("amber"))
        {
            Path diamond;
            // Four corners starting at the top make a square that stands on its point.
            diamond.addPolygon (c, 4, s * 0.32f, 0.0f);
            g.setColour (accent.darker (active ? 0.0f : 0.5f));
            g.fillPath (diamond);
            g.setColour (juce::Colours::white.withAlpha (0.5f));
            g.strokePath (diamond, juce::PathStrokeType (1.5f));
        }
        else
        {
            metalDisc (g, c, s * 0.3f, palette::steelLight, active);
            Path ratio = polyline ({ { c.x - s * 0.12f, c.y + s * 0.12f }, { c.x + s * 0.12f, c.y - s * 0.12f } });
            glowStroke (g, ratio, accent, 2.0f, active ? 2.0f : 0.5f);
        }
    }
    else if (id.startsWith ("bbd_bucket"))
    {
        const auto accent = hover ? palette::amber.brighter (0.2f) : palette::amber;
        // The fill level shows the state: 0.85 active, 0.1 disabled and 0.45 otherwise. Hover
        // keeps the normal level and differs by a brighter accent and a faint frame.
        drawBucket (g, r.reduced (r.getWidth() * 0.16f, r.getHeight() * 0.2f), active ? 0.85f : (disabled ? 0.1f : 0.45f), accent, alpha);
        if (active || hover)
        {
            g.setColour (accent.withAlpha (active ? 0.35f : 0.18f));
            g.drawRoundedRectangle (r.reduced (2.0f), 6.0f, 2.0f);
        }
    }
    else if (id.startsWith ("bevel_corner"))
    {
        Path corner = polyline ({ { r.getX() + s * 0.15f, r.getBottom() - s * 0.15f }, { r.getX() + s * 0.15f, r.getY() + s * 0.15f }, { r.getRight() - s * 0.15f, r.getY() + s * 0.15f } });
        g.setColour (palette::ink.withAlpha (0.8f));
        // The dark copy is wider, moved down and right, and drawn first, so it shows as a shadow
        // along the metal corner. Square ends lengthen the stroke by half its thickness, at most
        // 0.07 of the side, which the margin of 0.15 can take even with the shift.
        g.strokePath (corner, juce::PathStrokeType (s * 0.14f, juce::PathStrokeType::mitered, juce::PathStrokeType::square), juce::AffineTransform::translation (s * 0.03f, s * 0.03f));
        g.setGradientFill (juce::ColourGradient (id.endsWith ("highlight") ? palette::chrome : palette::steelLight, r.getX(), r.getY(), palette::steelDark, r.getRight(), r.getBottom(), false));
        g.strokePath (corner, juce::PathStrokeType (s * 0.1f, juce::PathStrokeType::mitered, juce::PathStrokeType::square));
    }
    else if (id.startsWith ("blue_node") || id.startsWith ("green_node") || id.startsWith ("red_scatter_dot"))
    {
        const auto accent = id.startsWith ("blue") ? palette::blue : (id.startsWith ("green") ? palette::green : palette::red);
        if (active)
        {
            // The radial gradient fades to nothing at half the side, which is where the ellipse
            // ends on these square pictures, so the glow has no visible edge.
            g.setGradientFill (juce::ColourGradient (accent.withAlpha (0.6f), c.x, c.y, accent.withAlpha (0.0f), c.x + s * 0.5f, c.y, true));
            g.fillEllipse (r);
        }
        // dot draws a halo of twice the radius: 0.24 gives 0.48 of the side, which just fits the
        // half that is available.
        dot (g, c, s * (id.startsWith ("red") ? 0.2f : 0.24f), active ? accent.brighter (0.2f) : accent.darker (0.3f));
        if (! id.startsWith ("red"))
        {
            g.setColour (palette::chrome.withAlpha (0.7f));
            g.drawEllipse (c.x - s * 0.3f, c.y - s * 0.3f, s * 0.6f, s * 0.6f, 1.5f);
        }
    }
    else if (id.startsWith ("capstan_dot"))
    {
        metalDisc (g, c, s * 0.4f, palette::chrome.darker (0.2f), active);
        g.setColour (active ? palette::amber : palette::steelDark);
        g.fillEllipse (c.x - s * 0.1f, c.y - s * 0.1f, s * 0.2f, s * 0.2f);
    }
    else if (id.startsWith ("clock_tick"))
    {
        const auto accent = hover ? palette::teal.brighter (0.3f) : palette::teal;
        Path tick;
        tick.addRoundedRectangle (c.x - r.getWidth() * 0.16f, r.getY() + r.getHeight() * 0.12f, r.getWidth() * 0.32f, r.getHeight() * 0.76f, r.getWidth() * 0.12f);
        g.setColour (palette::ink.withAlpha (alpha));
        g.fillPath (tick);
        if (! disabled)
        {
            // The stroke is centred on the tick's edge, so half of it falls outside. In the active
            // state the tick reaches 0.16 + 0.15 = 0.31 of the width from the centre, within the
            // 0.5 on hand.
            g.setColour (accent.withAlpha (active ? 0.35f : 0.1f));
            g.strokePath (tick, juce::PathStrokeType (r.getWidth() * (active ? 0.3f : 0.15f)));
        }
        g.setColour ((active ? accent : accent.darker (0.6f)).withAlpha (alpha));
        // Scaling the same path about the centre, to 75 percent across and 90 percent down, leaves
        // a rim of the earlier dark fill around the colour.
        g.fillPath (tick, juce::AffineTransform::scale (0.75f, 0.9f, c.x, c.y));
    }
    else if (id.startsWith ("lock_badge"))
    {
        metalDisc (g, c, s * 0.44f, palette::steel, active);
        auto glyph = fitUnit (padlockGlyph(), r.reduced (s * 0.26f));
        glowStroke (g, glyph, active ? palette::amber : palette::chrome.withAlpha (0.7f), s * 0.05f, active ? s * 0.04f : 0.5f);
    }
    else if (id.startsWith ("screw_recessed"))
    {
        g.setColour (palette::ink);
        g.fillEllipse (r.reduced (s * 0.04f));
        screw (g, c, s * 0.36f, 1, id.endsWith ("highlight") ? palette::chrome.darker (0.1f) : palette::steelLight.darker (0.2f), 0.5f);
    }
    else if (id.startsWith ("tape_read_head"))
    {
        const auto head = r.reduced (r.getWidth() * 0.12f, r.getHeight() * 0.15f);
        Path shape;
        // The four flags round the top corners and leave the bottom square, so that the head sits
        // flat on the tape strip drawn at its bottom edge.
        shape.addRoundedRectangle (head.getX(), head.getY(), head.getWidth(), head.getHeight(), head.getHeight() * 0.5f, head.getHeight() * 0.5f, true, true, false, false);
        g.setGradientFill (juce::ColourGradient (palette::chrome, head.getX(), head.getY(), palette::steelLight.darker (0.4f), head.getX(), head.getBottom(), false));
        g.fillPath (shape);
        g.setColour (palette::ink);
        g.fillRect (head.getCentreX() - 1.5f, head.getY(), 3.0f, head.getHeight() * 0.6f);
        if (active)
        {
            g.setColour (palette::amber.withAlpha (0.8f));
            // The lit line is 2 pixels wide inside the 3 pixel dark slot, which leaves half a
            // pixel of the slot on each side.
            g.fillRect (head.getCentreX() - 1.0f, head.getY(), 2.0f, head.getHeight() * 0.6f);
            g.setColour (palette::amber.withAlpha (0.25f));
            g.strokePath (shape, juce::PathStrokeType (3.0f));
        }
        g.setColour (Colour (0xff4a3526));
        g.fillRect (r.getX(), head.getBottom(), r.getWidth(), r.getHeight() * 0.07f);
    }
    else if (id.startsWith ("tape_reel"))
        drawReel (g, c, s * 0.46f, palette::amber, active ? 0.9f : 0.3f, active);
    else if (id.startsWith ("wetdry_fader_thumb"))
        paintSliderThumb (g, r.reduced (r.getWidth() * 0.1f, r.getHeight() * 0.08f), palette::teal, active);
}
} // namespace

// Builds the full list of pictures, each with its file name, its size in pixels and the function
// that paints it. Nothing is painted here: the functions are stored and run after this one has
// returned, so they must own what they use. Names are not checked for duplicates.
std::vector<Picture> makePictures()
{
    std::vector<Picture> pics;
    // Appends one entry and adds the file ending, so stems are passed without it. This lambda may
    // hold pics by reference because it is used only inside this function, unlike the painters it
    // stores.
    auto add = [&pics] (const juce::String& stem, int w, int h, std::function<void (Graphics&, R)> fn)
    { pics.push_back ({ stem + ".png", w, h, std::move (fn) }); };

    add ("dorvan_wordmark_white", 940, 180, paintWordmark);
    add ("dorvan_logo_clean", 663, 587, paintLogo);
    add ("about", 240, 72, [] (Graphics& g, R r) { paintDrawerButton (g, r, infoGlyph(), "ABOUT", palette::teal); });
    add ("help", 240, 72, [] (Graphics& g, R r) { paintDrawerButton (g, r, questionGlyph(), "HELP", palette::blue); });
    add ("bug_feedback_button", 240, 72, [] (Graphics& g, R r) { paintDrawerButton (g, r, bugGlyph(), "FEEDBACK", palette::amber); });

    add ("create_library_icon", 128, 128, [] (Graphics& g, R r)
    {
        Path books;
        books.addRoundedRectangle (0.1f, 0.2f, 0.16f, 0.7f, 0.03f);
        books.addRoundedRectangle (0.32f, 0.12f, 0.16f, 0.78f, 0.03f);
        Path leaning;
        leaning.addRoundedRectangle (0.56f, 0.18f, 0.16f, 0.72f, 0.03f);
        // The pivot (0.64, 0.9) is the middle of the book's foot, and the negative angle tips it
        // to the left by about 17 degrees. Its top moves by about 0.21 towards the upright books
        // while the foot stays near the shelf line.
        leaning.applyTransform (juce::AffineTransform::rotation (-0.3f, 0.64f, 0.9f));
        books.addPath (leaning);
        books.startNewSubPath (0.04f, 0.92f); books.lineTo (0.96f, 0.92f);
        iconTile (g, r, books, palette::teal);
    });
    add ("create_new_engine_icon", 128, 128, [] (Graphics& g, R r)
    {
        Path p;
        p.addRoundedRectangle (0.2f, 0.2f, 0.6f, 0.6f, 0.06f);
        // Each t adds a pin above and one below the body, placed at the same x, so the two rows
        // stay aligned.
        for (float t : { 0.35f, 0.5f, 0.65f })
        {
            p.startNewSubPath (t, 0.2f); p.lineTo (t, 0.08f);
            p.startNewSubPath (t, 0.8f); p.lineTo (t, 0.92f);
        }
        p.startNewSubPath (0.38f, 0.5f); p.lineTo (0.62f, 0.5f);
        p.startNewSubPath (0.5f, 0.38f); p.lineTo (0.5f, 0.62f);
        iconTile (g, r, p, palette::green);
    });
    add ("create_save_floppy_icon", 128, 128, [] (Graphics& g, R r) { iconTile (g, r, floppyGlyph(), palette::blue); });
    add ("create_options_gear_icon", 128, 128, [] (Graphics& g, R r) { iconTile (g, r, gearGlyph(), palette::chrome); });
    add ("create_close_icon", 128, 128, [] (Graphics& g, R r) { iconTile (g, r, crossGlyph(), palette::red); });

    add ("register_bg", 2500, 1400, [] (Graphics& g, R r) { paintBackdrop (g, r, true); });
    // This picture and the next must keep the same size and differ in nothing but the flag, since
    // they are compared with each other.
    add ("loading_with_wordmark", 800, 600, [] (Graphics& g, R r) { paintLoading (g, r, true); });
    add ("loading_without_wordmark", 800, 600, [] (Graphics& g, R r) { paintLoading (g, r, false); });

    const std::pair<const char*, Colour> thumbs[] = { { "green", palette::green }, { "blue", palette::blue }, { "red", palette::red },
                                                      { "purple", palette::purple }, { "black", Colour (0xff3c3f45) }, { "white", palette::white } };
    for (auto& [name, colour] : thumbs)
    {
        // The copy is needed because C++17 does not allow a lambda to capture a structured binding
        // by name. Capturing it by value also lets the painter outlive this table, which is gone
        // once the function returns.
        const auto col = colour;
        add (juce::String (name) + "_thumbnail", 256, 256, [col] (Graphics& g, R r) { paintThumbnail (g, r, col, false); });
    }
    add ("green_thumbnail_app_icon", 256, 256, [] (Graphics& g, R r) { paintThumbnail (g, r, palette::green, true); });
    add ("gold_thumbnail_app_icon", 256, 256, [] (Graphics& g, R r) { paintThumbnail (g, r, palette::gold, true); });

    for (auto* fam : { "bloom", "clean_width", "density", "focus", "motion_field", "spectral_chaos", "vintage_memory", "your_cores" })
    {
        // Each id becomes a juce::String that the lambda copies. It serves twice, as part of the
        // file name and as the key by which paintFamily picks its branch, so renaming one here
        // also means changing the branch.
        const juce::String id (fam);
        add ("family_" + id, 480, 320, [id] (Graphics& g, R r) { paintFamily (g, r, id); });
    }

    // The position in this table chooses the colour through coreAccent, so reordering it recolours
    // the pictures. A new core goes at the end and needs the array size, the loop limit, the extra
    // colours and a branch in paintCorePlot brought into line.
    const char* coreIds[17] = { "lagrange3", "lagrange5", "cubic", "thiran", "bbd", "tape", "phase_warp", "orbit", "linear",
                                "ensemble", "granular", "formant", "multi_rate", "barber_pole", "flange", "stochastic", "phase_vocoder" };
    // Listed in name order, as the resource table lists them.
    std::vector<std::pair<juce::String, int>> cores;
    for (int i = 0; i < 17; ++i)
        cores.push_back ({ coreIds[i], i });
    // Pairs are compared by name first, and each keeps its original index, so sorting changes the
    // order of the list but not the colours. barber_pole comes out first, for example, yet still
    // carries index 13 and takes the fourth of the extra colours, red.
    std::sort (cores.begin(), cores.end());
    for (auto& [id, index] : cores)
    {
        const auto coreId = id;
        const int coreIndex = index;
        add (coreId, 480, 320, [coreId, coreIndex] (Graphics& g, R r) { paintCore (g, r, coreId, coreIndex); });
    }

    for (auto* a : { "knobs", "mix_knob", "panels", "slider_thumb", "switches", "thumbnails" })
    {
        const juce::String id (a);
        add ("asset_" + id, 256, 256, [id] (Graphics& g, R r) { paintAsset (g, r, id); });
    }

    // Each name has to match a branch of coreIconGlyph letter for letter. The colour is decided
    // here alone, as the glyph functions return shapes without any.
    const std::pair<const char*, Colour> coreIcons[] = {
        { "character_curve", palette::amber }, { "depth_amplitude", palette::teal }, { "expand_panel", palette::chrome },
        { "live_waveform", palette::green }, { "locked_padlock", palette::amber }, { "movement_wave", palette::teal },
        { "node_link", palette::blue }, { "offset_phase", palette::purple }, { "output_meter_arrow", palette::green },
        { "pencil_edit", palette::chrome }, { "rate_clock", palette::teal }, { "sliders_controls", palette::chrome },
        { "stereo_field", palette::blue }, { "tone_bars", palette::amber }, { "trash_delete", palette::red },
        { "voice_delay_lines", palette::purple }, { "width_stereo_spread", palette::blue } };
    for (auto& [name, colour] : coreIcons)
    {
        const juce::String id (name);
        const auto col = colour;
        add ("core_icon_" + id, 96, 96, [id, col] (Graphics& g, R r) { iconTile (g, r, coreIconGlyph (id), col); });
    }

    for (auto* s : { "fastener_knurled_cap", "screw_black_oxide_round", "screw_corner_plate_round", "screw_countersunk_round",
                     "screw_hex_socket_round", "screw_octagonal_plate", "screw_phillips_recessed_dark", "screw_phillips_worn_bright",
                     "screw_slot_round" })
    {
        const juce::String id (s);
        add (id, 96, 96, [id] (Graphics& g, R r) { paintScrew (g, r, id); });
    }

    // Sizes differ from part to part, so they are listed along with the name. paintStagePart reads
    // the shape from the beginning of the name and the state from its end, and states of one part
    // share a size so that one can replace another in place.
    struct Part { const char* name; int w, h; };
    const Part parts[] = {
        { "amber_formant_handle_active", 48, 48 }, { "amber_formant_handle_normal", 48, 48 },
        { "bbd_bucket_active", 64, 80 }, { "bbd_bucket_disabled", 64, 80 }, { "bbd_bucket_hover", 64, 80 }, { "bbd_bucket_normal", 64, 80 },
        { "bevel_corner_highlight", 64, 64 }, { "bevel_corner_normal", 64, 64 },
        { "blue_node_active", 40, 40 }, { "blue_node_normal", 40, 40 },
        { "capstan_dot_active", 40, 40 }, { "capstan_dot_normal", 40, 40 },
        { "clock_tick_active", 32, 48 }, { "clock_tick_disabled", 32, 48 }, { "clock_tick_hover", 32, 48 }, { "clock_tick_normal", 32, 48 },
        { "green_node_active", 40, 40 }, { "green_node_normal", 40, 40 },
        { "lock_badge_active", 64, 64 }, { "lock_badge_normal", 64, 64 },
        { "red_scatter_dot_active", 32, 32 }, { "red_scatter_dot_normal", 32, 32 },
        { "screw_recessed_highlight", 48, 48 }, { "screw_recessed_normal", 48, 48 },
        { "speed_ratio_handle_active", 48, 48 }, { "speed_ratio_handle_normal", 48, 48 },
        { "tape_read_head_active", 96, 64 }, { "tape_read_head_normal", 96, 64 },
        { "tape_reel_active", 160, 160 }, { "tape_reel_normal", 160, 160 },
        { "wetdry_fader_thumb_active", 48, 72 }, { "wetdry_fader_thumb_normal", 48, 72 },
    };
    for (auto& p : parts)
    {
        // The String copies the characters of the name, and the lambda keeps its own copy of it.
        const juce::String id (p.name);
        add (id, p.w, p.h, [id] (Graphics& g, R r) { paintStagePart (g, r, id); });
    }

    return pics;
}
} // namespace resgen
