// Painting of the tool drawer: panel, tray, icons with their backdrops and
// the chevron handle. Every length scales with s = height / 56.

#include "TopBarDrawer.h"

#include "../Util/Rounding.h"
#include "UiIcons.h"

namespace marivolute::ui
{
namespace
{
/** A rectangle with square left corners and right corners of the radius
    (limited to half the width and height), curved with quadratics. */
juce::Path rightRounded (juce::Rectangle<float> r, float radius)
{
    // The limit stops the two corners from overlapping on a small rectangle: 150 by 36 allows at
    // most 18.
    const float c = juce::jmax (0.0f, juce::jmin (radius, r.getWidth() * 0.5f, r.getHeight() * 0.5f));
    juce::Path p;
    p.startNewSubPath (r.getX(), r.getY());
    p.lineTo (r.getRight() - c, r.getY());
    // The control point is the square corner itself, so the curve leaves the top edge and meets
    // the right edge without a kink.
    p.quadraticTo (r.getRight(), r.getY(), r.getRight(), r.getY() + c);
    p.lineTo (r.getRight(), r.getBottom() - c);
    p.quadraticTo (r.getRight(), r.getBottom(), r.getRight() - c, r.getBottom());
    p.lineTo (r.getX(), r.getBottom());
    p.closeSubPath();
    return p;
}

juce::Rectangle<float> grown (juce::Rectangle<float> r, float d)
{
    return r.expanded (d);
}

/** Where each icon sits and how its glyph box is shaped (in units of s). */
struct IconSpec
{
    float glyphW, glyphH, dx, dy;
};
// Indexed like button(): Create, help, feedback. The last glyph sits 0.2 units lower than its
// centre.
constexpr IconSpec iconSpecs[] = { { 15.6f, 15.6f, 0.0f, 0.0f }, { 16.2f, 16.2f, 0.0f, 0.0f }, { 15.6f, 15.6f, 0.0f, 0.2f } };

/** A ring in the glyph's colour, for an icon whose picture did not load. */
void drawPlaceholderGlyph (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour)
{
    g.setColour (colour);
    // A box 16 wide gives a ring inset by 2.88 with a line of 1.6; the line never gets thinner
    // than one pixel.
    g.drawEllipse (box.reduced (box.getWidth() * 0.18f), juce::jmax (1.0f, box.getWidth() * 0.1f));
}
} // namespace

void TopBarDrawer::paint (juce::Graphics& g)
{
    const float s = scale();
    // Thin lines are half a unit wide, so 0.5 pixels at scale 1.
    const float lw = s > 0.0f ? 0.5f * s : 0.5f;
    const float e = eased();
    const float o = -(float) (panelWidth - handleWidth) * s * (1.0f - e);
    const float t = reveal();
    const float k = 0.25f + 0.75f * t;
    const auto panel = panelRect();

    // Panel with its shadow and rims.
    g.setColour (juce::Colours::black.withAlpha (0.24f));
    // At scale 1 the shadow runs from y 9.3 to 48.3 behind a panel from 9 to 45, so it shows below
    // the panel.
    g.fillPath (rightRounded (panel.withY (panel.getY() - 1.5f * s + 1.8f * s).withHeight (panel.getHeight() + 3.0f * s),
                              10.8f * s));

    const auto shape = rightRounded (panel, 10.0f * s);
    g.setColour (juce::Colour (0xff1a1a1c));
    g.fillPath (shape);
    {
        // The saved state ends the clip with this block; otherwise the rims and all that follows
        // would be cut at the panel's outline.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (shape);
        g.setColour (juce::Colour (0xff26262a).withAlpha (0.72f));
        g.fillPath (shape);
    }
    g.setColour (juce::Colours::black.withAlpha (0.32f));
    g.strokePath (shape, juce::PathStrokeType (1.15f * lw));
    // Hovering the handle lifts the rim's opacity from 0.72 to 0.90.
    g.setColour (juce::Colour (0xff3a3a40).withAlpha (0.72f + 0.18f * handleHoverAmount));
    g.strokePath (rightRounded (panel.reduced (lw * 0.5f), 12.0f * s), juce::PathStrokeType (lw));

    // Tray under the icons.
    const float q = juce::jlimit (0.0f, 1.0f, opening ? (progress - 0.08f) / 0.42f : (progress - 0.05f) / 0.45f);
    // q takes over only above 0.92, so the tray goes from 0.92 to 1 between progress 0.466 and 0.5
    // when opening, and is never fainter.
    const float trayOpacity = juce::jmax (0.92f, q);
    // Closed, at scale 1, the tray spans x -82 to 34, which still covers the Create icon around
    // 21.
    const juce::Rectangle<float> tray (o + 8.0f * s, 12.0f * s, 116.0f * s, 30.0f * s);
    g.setColour (juce::Colours::black.withAlpha (0.18f * trayOpacity));
    g.fillRoundedRectangle (tray.translated (0.0f, 0.8f * s), 5.0f * s);
    g.setColour (juce::Colour (0xff26262a).withMultipliedAlpha (trayOpacity));
    g.fillRoundedRectangle (tray, 5.0f * s);
    g.setColour (juce::Colour (0xff3a3a40).withAlpha (0.65f * trayOpacity));
    g.drawRoundedRectangle (tray, 5.0f * s, lw);

    // Create takes no part in the reveal: it is drawn at full size and strength even when the
    // drawer is closed.
    if (enabled)
        paintIcon (g, 0, 1.0f, 1.0f);
    if (t > 0.001f)
    {
        paintIcon (g, 1, k, t);
        paintIcon (g, 2, k, t);
    }

    paintHandle (g);
}

void TopBarDrawer::paintIcon (juce::Graphics& g, int index, float iconScale, float fade) const
{
    const float s = scale();
    const float e = eased();
    const float o = -(float) (panelWidth - handleWidth) * s * (1.0f - e);
    const float xs[] = { 111.0f - 90.0f * e, 51.0f, 81.0f };
    const juce::Point<float> centre (s * xs[index] + o, 27.0f * s);

    // Only the labelled icon is highlighted, and labelIndex outlasts the hover, so the fade-out
    // stays on the icon the mouse has left.
    const float h = (labelIndex == index && highlightAmount > 0.001f) ? highlightAmount : 0.0f;
    const float hc = juce::jlimit (0.0f, 1.0f, h);
    // The polynomial eases in and out with no jump at either end: a highlight of 0.5 gives 1.08
    // and a full one 1.16.
    const float pop = 1.0f + 0.16f * (6.0f * std::pow (hc, 5.0f) - 15.0f * std::pow (hc, 4.0f) + 10.0f * std::pow (hc, 3.0f));

    const auto tint = index == 2 ? juce::Colour (0xffff5a5a) : accent;
    // iconScale grows the backdrop alone; the glyph keeps its size and comes in through fade.
    const float side = pop * 22.0f * s * iconScale;
    paintBackdrop (g, juce::Rectangle<float> (side, side).withCentre (centre), h,
                   labelIndex == index && labelPressed, tint);

    const auto colour = juce::Colour (0xfffbfbfb).interpolatedWith (tint, h).withAlpha (0.85f * fade);
    const auto& spec = iconSpecs[index];
    const float w = s * spec.glyphW * pop, gh = s * spec.glyphH * pop;
    // Rounding place and size puts the glyph on whole pixels, at the cost of small steps while it
    // pops.
    const juce::Rectangle<float> glyph (roundHalfEvenToFloat (centre.x + s * spec.dx - w * 0.5f),
                                        roundHalfEvenToFloat (centre.y + s * spec.dy - gh * 0.5f),
                                        roundHalfEvenToFloat (w), roundHalfEvenToFloat (gh));

    if (icons[index] != nullptr)
        drawTintedIcon (g, icons[index].get(), glyph, colour, 1.0f);
    else
        drawPlaceholderGlyph (g, glyph, colour);
}

void TopBarDrawer::paintBackdrop (juce::Graphics& g, juce::Rectangle<float> r, float h, bool pressed,
                                  juce::Colour tint) const
{
    const float s = scale();
    const float radius = 4.0f * s;
    const float lw = s > 0.0f ? 0.5f * s : 0.5f;

    // The glow reaches 1.5 units beyond the face and is painted first, so the opaque face leaves
    // just a halo of it.
    if (h > 0.001f)
    {
        g.setColour (tint.withAlpha (0.11f * h));
        g.fillRoundedRectangle (grown (r, 1.5f * s), radius);
    }

    g.setColour (juce::Colours::black.withAlpha (0.22f));
    g.fillRoundedRectangle (grown (r, 0.8f * s).translated (0.0f, 0.4f * s), radius);

    g.setColour (pressed ? juce::Colour (0xff33333a).interpolatedWith (tint, 0.12f)
                         : juce::Colour (0xff26262a).interpolatedWith (juce::Colour (0xff33333a), h));
    g.fillRoundedRectangle (r, radius);

    g.setColour (juce::Colour (0xff3a3a40).withAlpha (0.62f));
    g.drawRoundedRectangle (grown (r, 0.35f * s), radius, lw);

    if (h > 0.001f)
    {
        // The tinted rim comes last because the face would cover it; it reaches half opacity at
        // full highlight.
        g.setColour (tint.withAlpha (0.5f * h));
        g.drawRoundedRectangle (r.reduced (lw * 0.5f), radius, lw);
    }
}

void TopBarDrawer::paintHandle (juce::Graphics& g) const
{
    const float s = scale();
    const float e = eased();
    const auto handle = handleRect();
    const auto colour = juce::Colour (0xffdddddd).interpolatedWith (accent, handleHoverAmount);
    const auto square = juce::Rectangle<float> (7.25f * s, 7.25f * s).withCentre (handle.getCentre());

    // The arrow points the way a press will move the panel. Between the two limits a plain dash
    // stands in for the turn, which in a full run is ticks 4 and 5 of the 21 (eased 0.47 and
    // 0.56).
    if (e < 0.42f)
    {
        drawTintedIcon (g, chevronRight.get(), square.translated (-0.35f * s, 0.0f), colour, 1.0f);
    }
    else if (e > 0.58f)
    {
        drawTintedIcon (g, chevronLeft.get(), square.translated (0.35f * s, 0.0f), colour, 1.0f);
    }
    else
    {
        juce::Path line;
        // The dash is 6.5 units long, centred on the handle.
        line.startNewSubPath (handle.getCentreX() - 3.25f * s, handle.getCentreY());
        line.lineTo (handle.getCentreX() + 3.25f * s, handle.getCentreY());
        g.setColour (colour);
        g.strokePath (line, juce::PathStrokeType (0.64f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}
} // namespace marivolute::ui
