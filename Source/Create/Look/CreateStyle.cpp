/*
 * Paints the designer's recurring surfaces, sets up its labels and supplies its motion timing.
 * Each surface painter first turns away an area it cannot draw, then lays translucent fills and
 * outlines from the bottom up, so the order of calls within a painter decides the picture. The
 * label stylers pass their height through one finite-number check before asking for a font. The
 * motion functions share a single process-wide flag, which makes durations 0 and easing complete
 * while it is set.
 */
#include "CreateStyle.h"

#include "CreatePaintSteps.h"
#include "UI/UiFonts.h"

#include <atomic>
#include <cmath>

namespace CreateStyle
{
using namespace steps;

namespace
{
// Kept opaque; painters choose the strength at the point of use with withAlpha.
const juce::Colour white (0xffffffffu);
const juce::Colour black (0xff000000u);
const juce::Colour quietEdge (0xff454851u);

/** The largest side a painter draws; no panel comes near it, and JUCE's
    gradient fill works out its lookup table's length in int from the
    gradient's span, which overflows for spans of about 700 million pixels. */
constexpr int largestSide = 65536;

/** A rectangle with no area draws nothing: an outline of an empty shape
    would still leave a dot outside it. One larger than any panel draws
    nothing either. */
bool hasArea (juce::Rectangle<int> r) noexcept
{
    // The upper bound applies to each side separately, so a long thin strip is refused as readily
    // as a huge square.
    return r.getWidth() > 0 && r.getHeight() > 0 && r.getWidth() <= largestSide && r.getHeight() <= largestSide;
}

/** A one-pixel-high row from x to x + w, as a filled span (no anti-aliased
    spill into the neighbouring rows). */
void fillRow (juce::Graphics& g, juce::Rectangle<int> area, int rowOffset, juce::Colour colour)
{
    // Leaves its colour set on the context, so a caller that draws afterwards must set its own.
    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> ((float) area.getX(), (float) area.getY() + (float) rowOffset,
                                        (float) area.getWidth(), 1.0f));
}

/** The largest orb drawn; a bigger one would take the path flattener ages
    for nothing anyone can see. */
constexpr float largestOrb = 65536.0f;

// Atomic so that it can be read and written from different threads. Relaxed order is enough
// because no other data is published through it.
std::atomic<bool> reducedMotion { false };
} // namespace

//==============================================================================
void fillHeaderBand (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (! hasArea (area))
        return;

    g.setColour (juce::Colour (0xff18191du));
    g.fillRect (area.toFloat());
    fillRow (g, area, 0, white.withAlpha (0.035f));
}

void drawEtchedSeparator (juce::Graphics& g, juce::Rectangle<int> area)
{
    // Only the width matters here: both rows are one pixel high, whatever height the rectangle
    // has.
    if (area.getWidth() <= 0)
        return;

    // The dark row sits below the rectangle's top row whatever its height.
    fillRow (g, area, 0, white.withAlpha (0.1f));
    fillRow (g, area, 1, black.withAlpha (0.64f));
}

void paintPanelBackground (juce::Graphics& g, juce::Rectangle<int> area, bool framed)
{
    if (! hasArea (area))
        return;

    const auto bounds = area.toFloat();
    // Both ends have x = 0, so the gradient runs straight down and follows the panel's own top and
    // bottom.
    juce::ColourGradient gradient (juce::Colour (0xff1a1b1fu), 0.0f, bounds.getY(), juce::Colour (0xff151619u), 0.0f,
                                   bounds.getBottom(), false);
    // The middle stop is a fraction of the height: on a 400 px panel it falls 128 px below the
    // top.
    gradient.addColour (0.32, juce::Colour (0xff17181cu));
    g.setGradientFill (gradient);
    g.fillRect (bounds);

    if (framed)
    {
        outlineRectangle (g, innerOf (area), 0.5f, accent().withAlpha (0.46f));
    }
}

void paintInsetCard (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (! hasArea (area))
        return;

    const auto r = innerOf (area);
    fillRounded (g, r, 5.0f, juce::Colour (0xff222329u));
    g.setColour (white.withAlpha (0.045f));
    // The sheen stops 8 px short of each side to stay clear of the 5 px corners. An area 100 px
    // wide at x = 0 has its inner edges at 0.5 and 99.5, so the line runs from 8.5 to 91.5.
    g.drawLine (r.getX() + 8.0f, r.getY() + 1.0f, r.getRight() - 8.0f, r.getY() + 1.0f, 0.5f);
}

void paintToggleChip (juce::Graphics& g, juce::Rectangle<int> area, bool on)
{
    if (! hasArea (area))
        return;

    const auto r = innerOf (area);
    fillRounded (g, r, 4.0f, juce::Colour (on ? 0xff2b2d34u : 0xff101114u));
    outlineRounded (g, r, 4.0f, 0.5f, on ? accent().withAlpha (0.54f) : quietEdge.withAlpha (0.30f));

    // One pixel in with a radius one smaller, so the wash follows the chip's corners and leaves
    // its outline clear.
    if (on)
        fillRounded (g, reducedBy (r, 1.0f), 3.0f, accent().withAlpha (0.10f));
}

void paintToggleChipF (juce::Graphics& g, const juce::Rectangle<int>& area, bool on)
{
    paintToggleChip (g, area, on);
}

void paintColourOrb (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool active)
{
    const float w = area.getWidth(), h = area.getHeight();
    // Written as a negated "greater than" so that a NaN side is refused too; "w <= 0" would let it
    // through. An infinite side fails the size test.
    if (! std::isfinite (area.getX()) || ! std::isfinite (area.getY()) || ! (w > 0.0f) || ! (h > 0.0f)
        || juce::jmax (w, h) > largestOrb)
        return;

    // The swatch takes the shorter side and is centred along the longer one: 40 x 24 gives a
    // diameter of 24, moved 8 px right.
    const float d = juce::jmin (w, h);
    const juce::Rectangle<float> s (area.getX() + (w - d) * 0.5f, area.getY() + (h - d) * 0.5f, d, d);

    // Halo, well, body, sheen: each one over the last.
    g.setColour (colour.withAlpha (active ? 0.18f : 0.08f));
    // The halo extends 2 px beyond the swatch all round, so it passes the rectangle's edge along
    // the shorter side.
    g.fillEllipse (s.getX() - 2.0f, s.getY() - 2.0f, juce::jmax (d + 4.0f, 0.0f), juce::jmax (d + 4.0f, 0.0f));

    g.setColour (black.withAlpha (0.68f));
    g.fillEllipse (s);

    // A radial gradient whose first point is the bright centre, up and to the left; the distance
    // to the second point, the square's bottom right corner, sets the radius at about 1.03 d.
    const juce::ColourGradient body (colour.withAlpha (active ? 0.92f : 0.45f), s.getX() + 0.3f * d,
                                     s.getY() + 0.25f * d, colour.darker (0.8f).withAlpha (active ? 0.74f : 0.28f),
                                     s.getX() + d, s.getY() + d, true);
    g.setGradientFill (body);
    // One pixel smaller all round, which leaves the well showing as a dark rim. The clamp covers
    // swatches under 2 px.
    g.fillEllipse (s.getX() + 1.0f, s.getY() + 1.0f, juce::jmax (d - 2.0f, 0.0f), juce::jmax (d - 2.0f, 0.0f));

    g.setColour (white.withAlpha (active ? 0.20f : 0.08f));
    g.fillEllipse (s.getX() + 0.16f * d, s.getY() + 0.16f * d, 0.44f * d, 0.44f * d);
}

void paintSelectionCard (juce::Graphics& g, juce::Rectangle<int> area, bool selected, juce::Colour highlight,
                         float emphasis)
{
    if (! hasArea (area))
        return;

    const float e = std::isfinite (emphasis) ? juce::jlimit (0.0f, 1.0f, emphasis) : 0.0f;
    // Without a tint the marker bar below also falls back to the accent, so a selected card keeps
    // a visible bar even with a transparent highlight.
    const bool tinted = e > 0.0f && highlight.getAlpha() > 0;
    const auto r = innerOf (area);
    const auto inner = reducedBy (r, 1.0f);

    fillRounded (g, r, 5.0f, juce::Colour (selected ? 0xff2c2e35u : 0xff27292eu));

    // Multiplying keeps the highlight's own transparency: an opaque highlight at emphasis 0.5 is
    // laid on at alpha 0.04.
    if (tinted)
        fillRounded (g, inner, 4.0f, highlight.withMultipliedAlpha (e * 0.08f));

    outlineRounded (g, r, 5.0f, 0.5f, selected ? accent().withAlpha (0.62f) : quietEdge.withAlpha (0.34f));

    if (tinted)
        outlineRounded (g, inner, 4.0f, 0.5f, highlight.withMultipliedAlpha (e * 0.3f));

    if (selected)
    {
        // The bar stops 8 px short of the card's top and bottom: an area 60 px high has an inner
        // height of 59 and a bar of 43. Very short cards still get 1 px.
        const juce::Rectangle<float> bar (r.getX(), r.getY() + 8.0f, 2.0f, juce::jmax (r.getHeight() - 16.0f, 1.0f));
        fillRounded (g, bar, 1.0f, (tinted ? highlight : accent()).withAlpha (0.86f));
    }
}

void paintTabButton (juce::Graphics& g, juce::Rectangle<int> area, bool active)
{
    if (! hasArea (area))
        return;

    const auto r = innerOf (area);
    fillRounded (g, r, 4.0f, juce::Colour (active ? 0xff30313au : 0xff27292eu));

    if (active)
        fillRounded (g, reducedBy (r, 1.0f), 3.0f, accent().withAlpha (0.14f));

    outlineRounded (g, r, 4.0f, 0.5f, active ? accent().withAlpha (0.48f) : quietEdge.withAlpha (0.30f));

    if (active)
    {
        // The underline is never taller than the face: a tab 2 px high has an inner height of 1,
        // and so a 1 px bar.
        const float barHeight = juce::jmin (r.getHeight(), 2.0f);
        fillRounded (g, { r.getX() + 8.0f, r.getBottom() - barHeight, juce::jmax (r.getWidth() - 16.0f, 0.0f), barHeight },
                     1.0f, accent().withAlpha (0.88f));
    }
}

void paintPillButton (juce::Graphics& g, juce::Rectangle<int> area, bool on)
{
    if (! hasArea (area))
        return;

    const auto r = innerOf (area);
    fillRounded (g, r, 4.0f, juce::Colour (on ? 0xff41444eu : 0xff27292eu));
    outlineRounded (g, r, 4.0f, 0.5f, on ? accent().withAlpha (0.64f) : quietEdge.withAlpha (0.58f));
}

//==============================================================================
namespace
{
/** A height that is not a number would pass the font makers' clamps. */
float usableHeight (float height) noexcept { return std::isfinite (height) ? height : 0.0f; }
} // namespace

void styleCaptionLabel (juce::Label& label, float height)
{
    // A NaN or infinite height becomes 0 here, which the font maker then raises to its minimum
    // size.
    label.setFont (marivolute::ui::makeUiFont (usableHeight (height), false));
    label.setColour (juce::Label::textColourId, textSecondary());
    label.setJustificationType (juce::Justification::topLeft);
}

void styleTitleLabel (juce::Label& label, float height)
{
    label.setFont (marivolute::ui::makeUiFont (usableHeight (height), true));
    label.setColour (juce::Label::textColourId, textPrimary());
}

void styleValueLabel (juce::Label& label, float height)
{
    label.setFont (marivolute::ui::makeUiCondensedBoldFont (usableHeight (height)));
    label.setColour (juce::Label::textColourId, textPrimary());
}

//==============================================================================
bool isReducedMotion() noexcept { return reducedMotion.load (std::memory_order_relaxed); }

void setReducedMotion (bool reduced) noexcept { reducedMotion.store (reduced, std::memory_order_relaxed); }

float motionDurationMs (float ms) noexcept
{
    // Infinity counts as no duration, so an animation cannot be given an endless run.
    if (isReducedMotion() || ! std::isfinite (ms))
        return 0.0f;
    return juce::jmax (ms, 0.0f);
}

float easeOutCubic (float t) noexcept
{
    // Holds even for t = 0, so reduced motion starts at its final position instead of jumping
    // there later.
    if (isReducedMotion())
        return 1.0f;

    // Only NaN needs replacing, since the clamp already takes infinity to 1 and minus infinity to
    // 0.
    const float clamped = std::isnan (t) ? 0.0f : juce::jlimit (0.0f, 1.0f, t);
    const float rest = 1.0f - clamped;
    // Fast at first, slow at the end: halfway through, rest is 0.5 and the result is already
    // 0.875.
    return 1.0f - rest * rest * rest;
}
} // namespace CreateStyle
