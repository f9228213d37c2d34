/*
 * Draws the shared pieces of the resource art, from text outlines and brushed plates to screws,
 * glyph tiles and a chip body. The larger pieces are made of the smaller ones: plate and shadow
 * form the body of iconTile and chip, metalDisc is the head of a screw, and fitUnit and glowStroke
 * put a glyph on its tile. Fills are laid back to front, so their order is part of the look. The
 * state kept between calls is one font set, which setFonts replaces, and the lock that textPath
 * holds.
 */
#include "ArtKit.h"

#include <mutex>

namespace resgen
{
namespace
{
// Built on the first call, so it does not depend on the order in which static objects of other
// files are made.
Fonts& fontStore()
{
    static Fonts fonts;
    return fonts;
}
} // namespace

// Overwrites the one stored set, so references handed out by getFonts show the new fonts from then
// on. Neither function locks, so set the fonts before other threads read them.
void setFonts (const Fonts& fonts) { fontStore() = fonts; }
const Fonts& getFonts() { return fontStore(); }

namespace art
{
// Index 4 takes the default branch, as does any number out of range, so the result is a usable
// colour for every input.
Colour engineColour (int engine)
{
    switch (engine)
    {
        case 0: return palette::green;
        case 1: return palette::blue;
        case 2: return palette::red;
        case 3: return palette::purple;
        default: return palette::chrome;
    }
}

// The text starts at x 0 with its baseline at y 0, so most of the outline has negative y; callers
// must move it into place. Tracking is a fraction of the font height: 0.1 at height 20 adds 2
// units after each glyph.
Path textPath (const juce::String& text, juce::Typeface::Ptr face, float height, float tracking)
{
    // Glyph outlines come from one FreeType face shared by all threads.
    static std::mutex lock;
    const std::lock_guard<std::mutex> l (lock);

    juce::Font font (face);
    font.setHeight (height);
    font.setExtraKerningFactor (tracking);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    Path p;
    glyphs.createPath (p);
    return p;
}

void drawText (Graphics& g, const juce::String& text, juce::Typeface::Ptr face, R area, float height, float tracking)
{
    auto p = textPath (text, face, height, tracking);
    auto b = p.getBounds();
    // Blank text has no outline, and its zero width or height would be a divisor in the next step.
    if (b.isEmpty())
        return;
    // The limit of 1 means that text is shrunk but not enlarged. An outline of 200 by 20 in an
    // area of 100 by 30 gives the smallest of 1, 0.5 and 1.5, so it is drawn at half size.
    const float s = juce::jmin (1.0f, area.getWidth() / b.getWidth(), area.getHeight() / b.getHeight());
    // The outline's centre goes to the origin first, so scaling does not shift it. Centring uses
    // the drawn shape and not the font's line metrics, so descenders move a word up a little.
    p.applyTransform (juce::AffineTransform::translation (-b.getCentreX(), -b.getCentreY())
                          .scaled (s)
                          .translated (area.getCentreX(), area.getCentreY()));
    g.fillPath (p);
}

void shadow (Graphics& g, R r, float corner, float spread, float alpha)
{
    const int steps = 8;
    // Runs from the widest layer inwards, and the overlapping layers add up to a darker middle.
    // The outermost has t = 1 and so no alpha at all; the innermost, t = 0.125, gets about 0.153
    // when alpha is 0.5.
    for (int i = steps; i >= 1; --i)
    {
        const float t = (float) i / (float) steps;
        g.setColour (juce::Colours::black.withAlpha (alpha * (1.0f - t) * 0.35f));
        g.fillRoundedRectangle (r.expanded (spread * t).translated (0.0f, spread * 0.35f), corner + spread * t);
    }
}

void plate (Graphics& g, R r, float corner, int seed, Colour tint)
{
    juce::ColourGradient body (tint.brighter (0.25f), r.getX(), r.getY(), tint.darker (0.55f), r.getX(), r.getBottom(), false);
    body.addColour (0.5, tint);
    g.setGradientFill (body);
    g.fillRoundedRectangle (r, corner);

    // Brushed grain: fine horizontal streaks.
    {
        // Keeps the streaks inside the rounded corners. The saved state ends with this block, so
        // the bevel below is drawn without the clip.
        Graphics::ScopedSaveState s (g);
        Path clip;
        clip.addRoundedRectangle (r, corner);
        g.reduceClipRegion (clip);
        // seed * 7919 + 13 in 32-bit two's complement, computed without
        // signed overflow: the grain is the same with every compiler.
        const auto mixed = (juce::uint32) seed * 7919u + 13u;
        // Turns the upper half of the unsigned range into negative numbers: seed -1 gives
        // 4294959390 unsigned and -7906 here. A plain widening would keep the large positive
        // number and draw another grain.
        juce::Random rng (mixed >= 0x80000000u ? (juce::int64) mixed - 0x100000000LL : (juce::int64) mixed);
        // About one streak for every 2 units of height, so a plate 400 high gets 200.
        const int lines = juce::jlimit (8, 700, (int) (r.getHeight() / 2.0f));
        for (int i = 0; i < lines; ++i)
        {
            // The order of the random calls in this loop is part of the picture: adding, removing
            // or swapping one changes the grain of every plate. Streaks start in the left half and
            // may run past the right edge, where the clip cuts them.
            const float y = r.getY() + rng.nextFloat() * r.getHeight();
            const float x0 = r.getX() + rng.nextFloat() * r.getWidth() * 0.5f;
            const float len = r.getWidth() * (0.3f + 0.7f * rng.nextFloat());
            g.setColour ((rng.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (0.025f + 0.03f * rng.nextFloat()));
            g.fillRect (x0, y, len, juce::jmax (1.0f, r.getHeight() / 400.0f));
        }
    }

    // Bevel: bright top-left edge, dark bottom edge.
    const float t = juce::jmax (1.0f, juce::jmin (r.getWidth(), r.getHeight()) * 0.012f);
    juce::ColourGradient edge (Colour (0x60ffffff), r.getX(), r.getY(), Colour (0x70000000), r.getX(), r.getBottom(), false);
    g.setGradientFill (edge);
    // Moved in by half the line thickness so that the stroke stays within r.
    g.drawRoundedRectangle (r.reduced (t * 0.5f), corner, t);
    g.setColour (palette::ink.withAlpha (0.9f));
    g.drawRoundedRectangle (r.reduced (t * 0.1f), corner, t * 0.4f);
}

void glowStroke (Graphics& g, const Path& p, Colour c, float width, float glowRadius)
{
    const int steps = 5;
    // With width 2 and glowRadius 3 the strokes narrow from 8 to 3.2 while alpha rises from 0.028
    // to about 0.062. The solid line and its thin bright core come after, so the glow does not
    // tint them.
    for (int i = steps; i >= 1; --i)
    {
        const float t = (float) i / (float) steps;
        g.setColour (c.withAlpha (0.07f * (1.0f - t * 0.6f)));
        g.strokePath (p, juce::PathStrokeType (width + glowRadius * 2.0f * t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    g.setColour (c);
    g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (c.brighter (0.6f).withAlpha (0.55f));
    g.strokePath (p, juce::PathStrokeType (width * 0.35f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void metalDisc (Graphics& g, Point<float> c, float radius, Colour base, bool bright)
{
    const R r (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillEllipse (r.translated (0.0f, radius * 0.08f).expanded (radius * 0.04f));
    juce::ColourGradient rim (base.brighter (bright ? 0.9f : 0.5f), r.getX(), r.getY(), base.darker (0.8f), r.getRight(), r.getBottom(), false);
    g.setGradientFill (rim);
    g.fillEllipse (r);
    const auto inner = r.reduced (radius * 0.1f);
    // Runs from dark to light, the reverse of the rim's gradient, which makes the face look sunk
    // into the rim.
    juce::ColourGradient face (base.darker (0.3f), inner.getX(), inner.getY(), base.brighter (bright ? 0.7f : 0.25f), inner.getRight(), inner.getBottom(), false);
    g.setGradientFill (face);
    g.fillEllipse (inner);
    // Turned finish: faint concentric rings.
    for (int i = 1; i < 6; ++i)
    {
        // Rings fall at 0.15 to 0.75 of the radius, all within the face, which ends at 0.9.
        const float rr = radius * 0.9f * (float) i / 6.0f;
        g.setColour (juce::Colours::white.withAlpha (0.035f));
        g.drawEllipse (c.x - rr, c.y - rr, rr * 2.0f, rr * 2.0f, juce::jmax (0.6f, radius * 0.015f));
    }
    juce::ColourGradient spec (Colour (0x50ffffff), c.x - radius * 0.5f, c.y - radius * 0.7f, Colour (0x00ffffff), c.x, c.y, true);
    g.setGradientFill (spec);
    g.fillEllipse (inner);
}

void knurl (Graphics& g, Point<float> c, float inner, float outer, int teeth, Colour base)
{
    for (int i = 0; i < teeth; ++i)
    {
        const float a0 = juce::MathConstants<float>::twoPi * (float) i / (float) teeth;
        // A tooth fills 55% of its pitch and the rest is gap: 36 teeth give a pitch of 10 degrees,
        // 5.5 of tooth and 4.5 of gap.
        const float a1 = a0 + juce::MathConstants<float>::twoPi / (float) teeth * 0.55f;
        Path t;
        t.startNewSubPath (c.getPointOnCircumference (inner, a0));
        t.lineTo (c.getPointOnCircumference (outer, a0));
        t.lineTo (c.getPointOnCircumference (outer, a1));
        t.lineTo (c.getPointOnCircumference (inner, a1));
        t.closeSubPath();
        // Ranges from 0 to 1 and peaks at -0.8 radians. JUCE counts these angles clockwise from
        // the top, so the brightest teeth are at the upper left, on the side where metalDisc has
        // its highlight.
        const float light = 0.5f + 0.5f * std::cos (a0 + 0.8f);
        g.setColour (base.darker (0.6f).interpolatedWith (base.brighter (0.8f), light));
        g.fillPath (t);
    }
}

void screw (Graphics& g, Point<float> c, float radius, int drive, Colour base, float angle)
{
    metalDisc (g, c, radius, base, base.getPerceivedBrightness() > 0.5f);
    const float len = radius * 0.62f, w = juce::jmax (1.2f, radius * 0.16f);
    g.setColour (palette::ink.withAlpha (0.92f));
    // The slot is built around the origin, turned and only then moved, so it spins about the
    // screw's centre. It sets ink itself because the white outline of a previous slot would
    // otherwise still be the current colour.
    auto slot = [&] (float a)
    {
        Path s;
        s.addRoundedRectangle (-len, -w * 0.5f, len * 2.0f, w, w * 0.4f);
        s.applyTransform (juce::AffineTransform::rotation (a).translated (c));
        g.setColour (palette::ink.withAlpha (0.92f));
        g.fillPath (s);
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.strokePath (s, juce::PathStrokeType (juce::jmax (0.5f, radius * 0.03f)));
    };
    if (drive == 0)
        slot (angle);
    else if (drive == 1)
    {
        slot (angle);
        slot (angle + juce::MathConstants<float>::halfPi);
        g.setColour (palette::ink);
        // Covers the middle of the cross, where the outline of the second slot runs over the
        // first.
        g.fillEllipse (c.x - w, c.y - w, w * 2.0f, w * 2.0f);
    }
    else if (drive == 2)
    {
        Path hex;
        hex.addPolygon (c, 6, radius * 0.42f, angle);
        g.setColour (palette::ink.withAlpha (0.95f));
        g.fillPath (hex);
        g.setColour (juce::Colours::white.withAlpha (0.2f));
        g.strokePath (hex, juce::PathStrokeType (juce::jmax (0.6f, radius * 0.04f)));
    }
}

Path fitUnit (const Path& unit, R r)
{
    Path p (unit);
    // Scales before moving, so the offset is not scaled: (0.5, 0.5) in a rectangle at (10, 20) of
    // 40 by 20 lands on (30, 30). Width and height scale separately, so a glyph keeps its shape
    // only in a square.
    p.applyTransform (juce::AffineTransform::scale (r.getWidth(), r.getHeight()).translated (r.getX(), r.getY()));
    return p;
}

void iconTile (Graphics& g, R r, const Path& unitGlyph, Colour accent, bool filled, float strokeWidth)
{
    const float corner = r.getWidth() * 0.2f;
    const auto body = r.reduced (r.getWidth() * 0.06f);
    shadow (g, body, corner, r.getWidth() * 0.05f, 0.7f);
    // The grain seed comes from the width, so tiles of the same size share one grain and repeated
    // runs match.
    plate (g, body, corner, (int) (r.getWidth() * 3), palette::steel.darker (0.2f));
    // Recessed well for the glyph.
    const auto well = body.reduced (body.getWidth() * 0.1f);
    g.setColour (palette::ink.withAlpha (0.55f));
    g.fillRoundedRectangle (well, corner * 0.6f);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.drawRoundedRectangle (well.translated (0.0f, 1.0f), corner * 0.6f, 1.0f);

    // Insets build on each other: a square tile of 100 has a body of 88, a well of 70.4 and a
    // glyph box of about 50.7. The stroke width is a fraction of the well, about 4.9 at the
    // default 0.07.
    auto glyph = fitUnit (unitGlyph, well.reduced (well.getWidth() * 0.14f));
    const float w = well.getWidth() * strokeWidth;
    if (filled)
    {
        g.setColour (accent.withAlpha (0.18f));
        g.strokePath (glyph, juce::PathStrokeType (w * 2.2f));
        g.setColour (accent);
        g.fillPath (glyph);
    }
    else
    {
        glowStroke (g, glyph, accent, w, w * 1.6f);
    }
}

Path wave (R r, float cycles, float phase, float amplitude, int points)
{
    Path p;
    // Makes points + 1 vertices so that both ends of r are reached. points divides t and must be
    // at least 1.
    for (int i = 0; i <= points; ++i)
    {
        const float t = (float) i / (float) points;
        // Subtracted because y grows downwards, so a wave with phase 0 rises first. Amplitude 1
        // just touches the top and bottom of r.
        const float y = r.getCentreY() - std::sin (t * cycles * juce::MathConstants<float>::twoPi + phase) * amplitude * r.getHeight() * 0.5f;
        const float x = r.getX() + t * r.getWidth();
        if (i == 0)
            p.startNewSubPath (x, y);
        else
            p.lineTo (x, y);
    }
    return p;
}

void chip (Graphics& g, R r, Colour accent)
{
    const float pin = r.getHeight() * 0.06f;
    // Leaves room for the pins: at height 100 a pin unit is 6, the body starts 13.2 down and the
    // pins reach 10.8 above it, still inside r.
    const auto body = r.reduced (pin * 0.6f, pin * 2.2f);
    const int pins = 9;
    for (int i = 0; i < pins; ++i)
    {
        // Nine pin centres run from 8% to 92% of the body width in steps of 10.5%.
        const float x = body.getX() + body.getWidth() * (0.08f + 0.84f * (float) i / (float) (pins - 1));
        juce::ColourGradient metal (palette::chrome, x, 0, palette::steelLight, x + pin, 0, false);
        g.setGradientFill (metal);
        // Both rows reach 0.2 of a pin unit into the body. The shadow and plate painted afterwards
        // cover that part, so no gap shows at the edge.
        g.fillRect (x - pin * 0.45f, body.getY() - pin * 1.8f, pin * 0.9f, pin * 2.0f);
        g.fillRect (x - pin * 0.45f, body.getBottom() - pin * 0.2f, pin * 0.9f, pin * 2.0f);
    }
    shadow (g, body, pin, pin * 1.5f, 0.8f);
    plate (g, body, pin * 0.8f, (int) r.getWidth(), Colour (0xff1d1f23));
    g.setColour (accent.withAlpha (0.5f));
    g.fillEllipse (body.getX() + pin * 1.2f, body.getY() + pin * 1.2f, pin * 1.2f, pin * 1.2f);
    g.setColour (accent.withAlpha (0.25f));
    g.drawRoundedRectangle (body.reduced (pin * 0.7f), pin * 0.6f, juce::jmax (1.0f, pin * 0.12f));
}
} // namespace art
} // namespace resgen
