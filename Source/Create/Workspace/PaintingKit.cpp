/*
 * Draws the reusable pieces of the workspace pages into a juce::Graphics from a rectangle and a
 * few state flags. Geometry comes first: the layout function and the shrink helpers hand out slots
 * whose sizes stop at 0, and the painters then fill, stroke and write into them from back to
 * front. Tabs build on the action button base, and the card state overlay builds on the sheen.
 * Apart from function-local constants, the only state kept between calls is the shared card
 * background cache.
 */
#include "PaintingKit.h"

#include "CardUtilities.h"
#include "Create/Look/CreateIcons.h"
#include "Create/Look/CreateStyle.h"
#include "UI/UiFonts.h"
#include "UI/UiIcons.h"

#include <cmath>

namespace marivolute::create
{
using marivolute::ui::makeUiFont;
using marivolute::ui::makeUiFontForRole;

namespace
{
juce::Rectangle<float> shrinkF (juce::Rectangle<float> r, float d)
{
    // The origin moves in by d even when the size runs out: a 1 x 1 rectangle at (0, 0) shrunk by
    // 1 becomes an empty one at (1, 1), not one with negative sides.
    return { r.getX() + d, r.getY() + d, std::max (r.getWidth() - 2 * d, 0.0f), std::max (r.getHeight() - 2 * d, 0.0f) };
}

juce::Rectangle<int> shrinkI (juce::Rectangle<int> r, int dx, int dy)
{
    return { r.getX() + dx, r.getY() + dy, std::max (r.getWidth() - 2 * dx, 0), std::max (r.getHeight() - 2 * dy, 0) };
}

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification j,
               int lines = 1)
{
    // Areas that have collapsed to nothing are skipped here, so callers can pass clamped
    // rectangles without a check of their own.
    if (area.getWidth() > 0 && area.getHeight() > 0)
        g.drawFittedText (text, area, j, lines);
}

void strokeRounded (juce::Graphics& g, const juce::Path& p, float thickness)
{
    g.strokePath (p, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void focusRing (juce::Graphics& g, juce::Rectangle<float> h)
{
    g.setColour (CreateStyle::accent().withAlpha (0.92f));
    // The ring runs 2 px outside h, beyond the button itself, so a Graphics clipped to the
    // button's bounds would cut it off.
    g.drawRoundedRectangle (h.getX() - 2.0f, h.getY() - 2.0f, h.getWidth() + 4.0f, h.getHeight() + 4.0f, 6.0f, 1.25f);
}

/** The outline of a card with its two left corners left open: top, rounded
    top-right, right, rounded bottom-right and bottom, then the left edge
    between the corners. */
void strokeOpenCardOutline (juce::Graphics& g, juce::Rectangle<float> o, float radius, float thickness)
{
    juce::Path p;
    p.startNewSubPath (o.getX() + radius, o.getY());
    p.lineTo (o.getRight() - radius, o.getY());
    p.quadraticTo (o.getRight(), o.getY(), o.getRight(), o.getY() + radius);
    p.lineTo (o.getRight(), o.getBottom() - radius);
    p.quadraticTo (o.getRight(), o.getBottom(), o.getRight() - radius, o.getBottom());
    p.lineTo (o.getX() + radius, o.getBottom());
    // Starting a second subpath lifts the pen over both left corners; one continuous path would
    // draw across them.
    p.startNewSubPath (o.getX(), o.getY() + radius);
    p.lineTo (o.getX(), o.getBottom() - radius);
    strokeRounded (g, p, thickness);
}
} // namespace

// Reserves one strip for the buttons, deals its slots out from the right, and leaves the rest to
// the leading art and the text. Cards at least 54 px high put the strip below the text, lower ones
// put it to the right of it. A slot that was not wanted or did not fit stays an empty rectangle.
SectionCardLayout computeSectionCardLayout (juce::Rectangle<int> b, int leadingWidth, bool wantWideAction, bool wantBadge)
{
    SectionCardLayout L;
    const auto inner = shrinkI (b, 8, 4);
    L.actionsBelow = b.getHeight() >= 54;

    auto textArea = inner;
    auto row = inner;
    if (L.actionsBelow)
    {
        // At a card height of 54 the inner height is 54 - 8 = 46; the row takes 34 of it and the
        // text keeps 12.
        const int rowHeight = std::min (34, inner.getHeight());
        row = inner.withTop (inner.getBottom() - rowHeight);
        textArea = inner.withHeight (inner.getHeight() - rowHeight);
    }

    const bool wide = wantWideAction && b.getWidth() >= 560;
    const bool badge = wantBadge && b.getWidth() >= 500;
    // The strip is the sum of its slots with an 8 px gap after each: 44 + 8 + 38 + 8 = 98, then 70
    // + 8 = 78 for the badge and 126 + 8 = 134 for the wide button. A slot width changed below
    // must be changed in its term here too.
    const int sw = std::min (98 + (badge ? 78 : 0) + (wide ? 134 : 0), row.getWidth());
    L.actions = row.withLeft (row.getRight() - sw);

    int right = L.actions.getRight(), left = sw;
    // Cuts the next slot off the right end and moves the edge past it and a gap, which shrinks to
    // what is left. In a full strip of 310 px, 258 remain after the end action, 180 after the
    // badge, 134 after the small action and 0 after the wide one. It does not check that the width
    // fits, so each call needs a test first.
    auto take = [&] (int width)
    {
        const juce::Rectangle<int> slot { right - width, row.getY(), width, row.getHeight() };
        right -= width;
        left -= width;
        const int gap = std::min (8, left);
        right -= gap;
        left -= gap;
        return slot;
    };

    // The order of the calls is also the priority when room is short: at 60 px the end action and
    // its gap leave 8, so the small action stays empty.
    if (sw >= 44)
    {
        L.endAction = take (44);
        if (badge && left >= 70)
        {
            L.badge = take (70);
            L.hasBadge = true;
        }
        if (left >= 38)
            L.smallAction = take (38);
        if (wide && left >= 126)
        {
            L.wideAction = take (126);
            L.hasWideAction = true;
        }
    }

    // A strip beside the text takes its width from the text area: a 600 x 40 card with both
    // options keeps 584 - 310 = 274 px.
    if (! L.actionsBelow)
        textArea.setWidth (textArea.getWidth() - std::min (sw, textArea.getWidth()));

    // Leading art wider than the text area takes all of it and leaves the text a width of 0; a
    // negative width counts as 0.
    const int lead = juce::jlimit (0, textArea.getWidth(), leadingWidth);
    L.leading = textArea.withWidth (lead);
    L.text = textArea.withTrimmedLeft (lead);
    return L;
}

juce::Path makeChamferedRectPath (juce::Rectangle<float> r, float chamfer)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // The cap keeps a straight piece between two cuts: with a shorter side of 20 and a chamfer of
    // 10, each cut is 8.4 and 3.2 remain.
    const float c = chamfer < 0.0f ? 0.0f : std::min (0.42f * std::min (w, h), chamfer);
    juce::Path p;
    p.startNewSubPath (x + c, y);
    p.lineTo (x + w - c, y);
    p.lineTo (x + w, y + c);
    p.lineTo (x + w, y + h - c);
    p.lineTo (x + w - c, y + h);
    p.lineTo (x + c, y + h);
    p.lineTo (x, y + h - c);
    p.lineTo (x, y + c);
    p.closeSubPath();
    return p;
}

void fillWorkspaceBackground (juce::Graphics& g, juce::Rectangle<int> r)
{
    g.setColour (juce::Colour (0xff17181c));
    g.fillRoundedRectangle (r.toFloat(), 6.0f);
}

void paintCardFrame (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour accent, bool highlighted)
{
    const auto h = halfPixel (r);
    g.setColour (juce::Colour (0xff202127));
    g.fillRoundedRectangle (h, 5.0f);
    g.setColour (highlighted ? accent.withAlpha (0.3f) : CreateStyle::borderStrong().withAlpha (0.65f));
    g.drawRoundedRectangle (h, 5.0f, 1.0f);
}

void paintArtWell (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour accent, bool emphasised)
{
    g.setColour (juce::Colour (0xff15161a));
    g.fillRoundedRectangle (r.toFloat(), 4.0f);
    g.setColour (emphasised ? accent.withAlpha (0.24f) : CreateStyle::borderStrong().withAlpha (0.35f));
    // The fill covers all of r, but the stroke follows the half-pixel rectangle, so its 1 px line
    // covers the outermost pixels instead of straddling the edge.
    g.drawRoundedRectangle (halfPixel (r), 4.0f, 1.0f);
}

void paintToggleChipRect (juce::Graphics& g, const juce::Rectangle<int>& r, bool on)
{
    CreateStyle::paintToggleChipF (g, juce::Rectangle<int> (r), on);
}

void paintSelectionCardRect (juce::Graphics& g, const juce::Rectangle<int>& r, bool selected, juce::Colour accent,
                             float emphasis)
{
    CreateStyle::paintSelectionCard (g, juce::Rectangle<int> (r), selected, accent, emphasis);
}

// Compares the whole key slot by slot. A slot not yet written holds a null image and cannot match,
// not even for a size of 0 x 0. The colour counts for plain cards too, so two accents take two
// slots even without a highlight.
int CardBackgroundCache::find (int width, int height, juce::Colour colour, bool highlighted) const
{
    for (int i = 0; i < capacity; ++i)
    {
        const auto& e = entries[(size_t) i];
        if (e.width == width && e.height == height && e.argb == colour.getARGB() && e.highlighted == highlighted
            && e.image.isValid())
            return i;
    }
    return -1;
}

juce::Image CardBackgroundCache::get (int width, int height, juce::Colour colour, bool highlighted)
{
    if (width <= 0 || height <= 0)
        return {};
    if (const int hit = find (width, height, colour, highlighted); hit >= 0)
        return entries[(size_t) hit].image;

    // The counter only grows and its remainder picks the slot: the eleventh image, with written at
    // 10, goes into slot 0 and replaces the oldest. The counter therefore tells how many misses
    // were drawn, not how many slots are filled.
    auto& e = entries[(size_t) (written % capacity)];
    ++written;
    e.width = width;
    e.height = height;
    e.argb = colour.getARGB();
    e.highlighted = highlighted;
    // The slot gets a new image rather than being painted over, because copies of a juce::Image
    // share their pixels and a caller may still hold the old one. Clearing it leaves the corners
    // outside the rounded rectangle transparent.
    e.image = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    juce::Graphics ig (e.image);
    ig.setColour (juce::Colour (0xff14151a));
    ig.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 4.0f);
    // The border colour is baked into the pixels but is not part of the key, so a changed style
    // colour shows only once the entry is drawn anew.
    ig.setColour (highlighted ? colour.withAlpha (0.28f) : CreateStyle::borderStrong().withAlpha (0.5f));
    ig.drawRoundedRectangle (0.5f, 0.5f, (float) std::max (width - 1, 0), (float) std::max (height - 1, 0), 4.0f, 1.0f);
    return e.image;
}

CardBackgroundCache& CardBackgroundCache::shared()
{
    static CardBackgroundCache cache;
    return cache;
}

void paintCachedCardBackground (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour colour, bool highlighted)
{
    const auto image = CardBackgroundCache::shared().get (r.getWidth(), r.getHeight(), colour, highlighted);
    if (image.isValid())
        g.drawImageAt (image, r.getX(), r.getY());
}

void paintSectionCard (juce::Graphics& g, juce::Rectangle<int> bounds, int leadingWidth, const juce::String& eyebrow,
                       const juce::String& title, const juce::String& subtitle, const juce::String& badgeText,
                       juce::Colour accent, bool highlighted, int wideActionWidth)
{
    // The layout is told only yes or no: any wideActionWidth from 126 up asks for the same 126 px
    // slot, and a non-empty badge text asks for the badge. Callers must derive their two flags in
    // the same way, or their buttons miss the slots painted here.
    const auto L = computeSectionCardLayout (bounds, leadingWidth, wideActionWidth >= 126, badgeText.isNotEmpty());
    const auto h = halfPixel (bounds);
    // The corner cut is 14 % of the height, held within 4 to 7: a 41 px card gives 0.14 x 40 =
    // 5.6.
    const float k = juce::jlimit (4.0f, 7.0f, 0.14f * h.getHeight());

    const auto body = makeChamferedRectPath (h, k);
    g.setColour (juce::Colour (0xff26262a));
    g.fillPath (body);
    g.setColour (juce::Colour (0xff3a3a40).withAlpha (0.72f));
    g.strokePath (body, juce::PathStrokeType (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    if (highlighted)
    {
        g.setColour (accent.withAlpha (0.035f));
        // The tint lies 1 px inside the body with a cut that is 1 px smaller, so it follows the
        // shape without colouring the outline.
        g.fillPath (makeChamferedRectPath (shrinkF (h, 1.0f), std::max (k - 1.0f, 1.0f)));
    }

    g.setColour (accent.withAlpha (highlighted ? 0.82f : 0.56f));
    g.fillRoundedRectangle ((float) bounds.getX() + 6.0f, (float) bounds.getY() + 5.0f,
                            (float) std::min (std::max (bounds.getWidth() - 12, 0), 3),
                            (float) std::max (bounds.getHeight() - 10, 0), 1.5f);

    if (badgeText.isNotEmpty() && L.hasBadge && L.badge.getWidth() > 0 && L.badge.getHeight() > 0)
    {
        // The slot is as high as the button row; 4 px off the top and bottom make the plate lower
        // than the buttons. Inside this block the name hides the free function box().
        const juce::Rectangle<int> box { L.badge.getX(), L.badge.getY() + 4, L.badge.getWidth(),
                                         std::max (L.badge.getHeight() - 8, 0) };
        g.setColour (juce::Colour (0xff1a1a1c).withAlpha (0.92f));
        g.fillRoundedRectangle (box.toFloat(), 3.0f);
        g.setColour (accent.withAlpha (highlighted ? 0.82f : 0.56f));
        g.drawRoundedRectangle (halfPixel (box), 3.0f, 0.7f);
        g.setColour (CreateStyle::textPrimary().withAlpha (0.88f));
        g.setFont (makeUiFontForRole (0));
        drawText (g, badgeText, box, juce::Justification::centred);
    }

    const auto T = L.text;
    const int tw = std::max (T.getWidth() - 6, 0);
    // From here on r is the height still free and y the top of the next line. Both move by the
    // same step, so a low card runs out of room at 0 instead of getting negative heights.
    int r = T.getHeight();
    int y = T.getY();
    if (eyebrow.isNotEmpty())
    {
        g.setColour (accent.withAlpha (0.82f));
        g.setFont (makeUiFontForRole (7));
        drawText (g, eyebrow, { T.getX(), y, tw, std::min (r, 9) }, juce::Justification::centredLeft);
        const int step = std::min (r, 9);
        y += step;
        r -= step;
    }
    else
    {
        const int step = std::min (r, 3);
        y += step;
        r -= step;
    }

    const int t = std::min (r, 22);
    g.setColour (CreateStyle::textPrimary().withAlpha (0.96f));
    // The size depends on what the eyebrow left over: a text area of 32 px keeps 23 under an
    // eyebrow and gets 14, but keeps 29 without one and gets 17.
    g.setFont (makeUiFont (r < 24 ? 14.0f : 17.0f, true));
    drawText (g, title, { T.getX(), y, tw, t }, juce::Justification::centredLeft);

    // With an eyebrow the subtitle needs a text area of 9 + 22 + 8 = 39 px. The width test looks
    // at the whole card, not at the text column.
    if (bounds.getWidth() >= 500 && r - t >= 8)
    {
        g.setColour (CreateStyle::textSecondary().withAlpha (0.94f));
        g.setFont (makeUiFont (10.2f, false));
        drawText (g, subtitle, { T.getX(), y + t, tw, r - t }, juce::Justification::topLeft, 2);
    }
}

void paintActionButtonBase (juce::Graphics& g, juce::Rectangle<int> r, bool primary, bool enabled)
{
    if (primary)
        CreateStyle::paintPillButton (g, r, enabled);
    else
        CreateStyle::paintSelectionCard (g, r, false, juce::Colours::transparentBlack, 0.0f);

    // The veil covers both kinds of base, and for the secondary kind it is what marks the disabled
    // state here. Captions and icons must be drawn after this call, or they end up under it.
    if (! enabled)
    {
        g.setColour (CreateStyle::nearBlack().withAlpha (0.5f));
        g.fillRoundedRectangle (halfPixel (r), 4.0f);
    }
}

void paintWorkspaceTabs (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& caption, bool primary,
                         const juce::Drawable* icon, bool enabled, bool focused)
{
    if (r.getWidth() < 1 || r.getHeight() < 1)
        return;
    const float f = enabled ? 1.0f : 0.42f;
    const auto h = halfPixel (r);

    paintActionButtonBase (g, r, primary, enabled);
    if (focused && enabled)
        focusRing (g, h);

    const bool lit = primary && enabled;
    const auto ink = lit ? CreateStyle::textBright() : CreateStyle::textPrimary();
    g.setFont (makeUiFontForRole (8));

    // Small buttons show centred text alone, so at 76 x 30 or 120 x 23 a given icon is ignored.
    // The dots take this path at any size and read as "More".
    if (r.getWidth() <= 76 || r.getHeight() <= 23 || caption == "...")
    {
        g.setColour (ink.withAlpha (f));
        drawText (g, caption == "..." ? juce::String ("More") : caption,
                  { r.getX() + 3, r.getY(), std::max (r.getWidth() - 6, 0), r.getHeight() }, juce::Justification::centred);
        return;
    }

    // These captions choose a layout of their own, and the match is exact, including case: a
    // reworded or translated caption falls through to the icon column below. The icon argument is
    // not used for them.
    static const juce::StringArray centredCaptions { "Assets", "Cores", "Review", "Panel", "Profile", "Advanced",
                                                     "USE CORE", "NEW CORE" };
    if (centredCaptions.contains (caption))
    {
        juce::Rectangle<int> T { r.getX() + 6, r.getY(), std::max (r.getWidth() - 12, 0), r.getHeight() };
        if (const int id = CreateIcons::iconForCaption (caption); id != 0)
        {
            // A 15 px column holds the 11 px icon with 2 px on either side, and a 2 px gap
            // follows. A 100 px button has 88 px between its margins, so the caption is centred in
            // the remaining 71.
            const int iw = std::min (T.getWidth(), 15);
            CreateIcons::drawIcon (g, id,
                                   juce::Rectangle<int> (T.getX() + (iw - 11) / 2, r.getY() + (r.getHeight() - 11) / 2, 11, 11)
                                       .toFloat(),
                                   ink.withAlpha (f), 1.0f);
            T = T.withTrimmedLeft (iw + std::min (T.getWidth() - iw, 2));
        }
        g.setColour (lit ? CreateStyle::textBright().withAlpha (0.9f * f)
                         : CreateStyle::textPrimary().withAlpha ((primary ? 0.9f : 0.76f) * f));
        drawText (g, caption, T, juce::Justification::centred);
        return;
    }

    // The icon column is 21 px wide: 4.5 px on each side leave 12, just the size of the square
    // centred in it. Taller buttons do not enlarge the icon; only the fallback glyph is given the
    // full height of iconArea.
    const float c = std::min (h.getWidth(), 21.0f);
    const juce::Rectangle<float> iconArea { h.getX() + 4.5f, h.getY() + 4.0f, std::max (c - 9.0f, 0.0f),
                                            std::max (h.getHeight() - 8.0f, 0.0f) };
    const auto iconColour = lit ? CreateStyle::textBright().withAlpha (0.92f * f)
                                : CreateStyle::textPrimary().withAlpha ((primary ? 0.92f : 0.76f) * f);
    const auto square = juce::Rectangle<float> (12.0f, 12.0f).withCentre (iconArea.getCentre());
    // Three sources are tried in turn. The middle one draws inside the condition: when drawIcon
    // returns true the work is done and the branch is skipped, so the glyph appears only for an id
    // of 0 or a false result.
    if (icon != nullptr)
        marivolute::ui::drawTintedIcon (g, icon, square, iconColour, 1.0f);
    else if (const int id = CreateIcons::iconForCaption (caption); id == 0 || ! CreateIcons::drawIcon (g, id, square, iconColour, 1.0f))
        paintActionGlyph (g, iconArea, caption, iconColour);

    g.setColour (CreateStyle::textPrimary().withAlpha ((primary ? 0.88f : 0.74f) * f));
    drawText (g, caption,
              { juce::roundToInt (h.getX() + c + 4.0f), juce::roundToInt (h.getY()),
                juce::roundToInt (std::max (h.getWidth() - c - 8.0f, 0.0f)), juce::roundToInt (h.getHeight()) },
              juce::Justification::centredLeft);
}

void paintFilterSegment (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& caption, bool active)
{
    CreateStyle::paintTabButton (g, r, active);
    g.setColour (active ? CreateStyle::textBright().withAlpha (0.96f) : CreateStyle::textSecondary().withAlpha (0.82f));
    g.setFont (makeUiFont (10.8f, false));
    drawText (g, caption, { r.getX() + 4, r.getY(), std::max (r.getWidth() - 8, 0), std::max (r.getHeight(), 0) },
              juce::Justification::centred);
}

void paintPageArrowButton (juce::Graphics& g, juce::Rectangle<int> r, bool pointsLeft, bool enabled, bool focused)
{
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;
    const auto h = halfPixel (r);
    if (enabled)
        CreateStyle::paintPillButton (g, r, true);
    else
        CreateStyle::paintSelectionCard (g, r, false, juce::Colours::transparentBlack, 0.0f);
    if (focused)
        focusRing (g, h);

    // d mirrors the chevron: 1 puts its tip at cx - 2.8, on the left, and -1 puts it at cx + 2.8.
    const float cx = h.getCentreX(), cy = h.getCentreY(), d = pointsLeft ? 1.0f : -1.0f;
    juce::Path p;
    p.startNewSubPath (cx + 2.8f * d, cy - 4.2f);
    p.lineTo (cx - 2.8f * d, cy);
    p.lineTo (cx + 2.8f * d, cy + 4.2f);
    g.setColour (enabled ? CreateStyle::textPrimary().withAlpha (0.9f) : CreateStyle::textSecondary().withAlpha (0.42f));
    strokeRounded (g, p, 1.25f);
}

// The width of r picks one of three layouts: below 40 px a badge alone, from 40 to 71 a badge
// above a tiny label, and from 72 a badge to the left of the label. The state changes colours and
// the underline, not the positions.
void paintSelectableChip (juce::Graphics& g, juce::Rectangle<int> r, int index, const juce::String& label,
                          juce::Colour accent, bool selected, bool hovered)
{
    auto b = r;
    if (r.getWidth() < 40)
    {
        // A narrow chip does not fill its cell: a 30 x 40 cell gets a centred body of 28 x 28,
        // because the height is held within 18 to 28.
        const int w = std::max (r.getWidth() - 2, 1), ht = juce::jlimit (18, 28, r.getHeight() - 2);
        b = { r.getX() + (r.getWidth() - w) / 2, r.getY() + (r.getHeight() - ht) / 2, w, ht };
    }

    const auto body = halfPixel (b);
    const bool lit = selected || hovered;
    g.setColour (juce::Colour (lit ? 0xff33333a : 0xff26262a));
    g.fillRoundedRectangle (body, 4.0f);
    g.setColour (selected ? accent.withAlpha (0.78f) : hovered ? accent.withAlpha (0.46f) : juce::Colour (0xff3a3a40).withAlpha (0.64f));
    g.drawRoundedRectangle (body, 4.0f, 0.5f);

    if (lit)
    {
        g.setColour (accent.withAlpha (selected ? 0.12f : 0.06f));
        g.fillRoundedRectangle (shrinkF (body, 1.0f), 3.0f);
        // The underline ends 4 px above the bottom edge, and its thickness falls to 0 on bodies of
        // 8 px or less.
        const int t = std::min (selected ? 2 : 1, std::max (b.getHeight() - 8, 0));
        g.setColour (accent.withAlpha (selected ? 1.0f : 0.58f));
        g.fillRoundedRectangle ((float) b.getX() + 10.0f, (float) (b.getBottom() - 4 - t),
                                (float) std::max (b.getWidth() - 20, 0), (float) t, 1.0f);
    }

    const bool mid = r.getWidth() >= 40 && r.getWidth() <= 71;
    const auto i = shrinkI (b, mid ? 3 : 5, 3);
    juce::Rectangle<int> badge, labelArea;
    juce::Font numberFont = makeUiFont (9.0f, true), labelFont = makeUiFont (8.0f, true);
    auto labelJustification = juce::Justification::centredLeft;
    if (r.getWidth() < 40)
    {
        badge = { i.getX() + (std::min (16, i.getWidth()) - 14) / 2, i.getY() + (i.getHeight() - 14) / 2, 14, 14 };
        numberFont = makeUiFont (8.6f, true);
    }
    else if (mid)
    {
        // In a 60 x 32 chip at the origin the badge lands at (25, 3), and the label runs from y =
        // 13 to y = 30.
        badge = { i.getX() + (i.getWidth() - 9) / 2, i.getY() + (std::min (11, i.getHeight()) - 11) / 2, 9, 11 };
        numberFont = makeUiFont (6.6f, true);
        labelArea = { b.getX() + 2, b.getY() + 13, std::max (b.getWidth() - 4, 0),
                      std::max (std::max (b.getHeight() - 4, 0) - 11, 0) };
        labelFont = makeUiFont (5.2f, true);
        labelJustification = juce::Justification::centred;
    }
    else
    {
        const int lead = std::min (18, i.getWidth());
        // In a 100 x 28 chip at the origin the badge lands at (6, 6), and the label starts at x =
        // 26 with a width of 66.
        badge = { i.getX() + (lead - 15) / 2, i.getY() + (i.getHeight() - 15) / 2, 15, 15 };
        labelArea = { i.getX() + lead + 3, i.getY(), std::max (i.getWidth() - lead - 6, 0), i.getHeight() };
        labelFont = makeUiFont (r.getWidth() < 96 ? 7.2f : 8.0f, true);
    }

    const auto outline = accent.withAlpha (selected ? 0.92f : 0.7f);
    g.setColour (accent.withAlpha (selected ? 0.18f : 0.12f));
    g.fillRoundedRectangle (badge.toFloat(), 3.0f);
    g.setColour (outline);
    g.drawRoundedRectangle ((float) badge.getX() + 0.4f, (float) badge.getY() + 0.4f,
                            std::max ((float) badge.getWidth() - 0.8f, 0.0f),
                            std::max ((float) badge.getHeight() - 0.8f, 0.0f), 3.0f, 0.75f);
    g.setFont (numberFont);
    drawText (g, juce::String (index + 1), badge, juce::Justification::centred);

    if (! labelArea.isEmpty())
    {
        g.setColour (selected ? CreateStyle::textPrimary()
                              : hovered ? CreateStyle::textPrimary().withAlpha (0.84f)
                                        : CreateStyle::textSecondary().withAlpha (0.82f));
        g.setFont (labelFont);
        drawText (g, label, labelArea, labelJustification);
    }
}

void paintCardSheen (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour tint, float p, float strength)
{
    // Written as a negation so that NaN is turned away too, along with the -1 that stands for no
    // sweep and a finished sweep at 1.
    if (! (p >= 0.0f && p < 1.0f))
        return;
    const float W = (float) std::max (r.getWidth() - 2, 0), H = (float) std::max (r.getHeight() - 2, 0);
    if (W < 24.0f || H < 24.0f)
        return;
    const float ax = (float) r.getX() + 1.0f, ay = (float) r.getY() + 1.0f;

    // Fades the sweep in over its first 16 % and out over its last 12 %: p = 0.08 and p = 0.94
    // both give 0.5.
    const float e = std::min ({ (1.0f - p) / 0.12f, p / 0.16f, 1.0f });
    if (e <= 0.01f)
        return;

    // Restores the clip on return; without it, whatever is painted next would stay confined to
    // this card.
    juce::Graphics::ScopedSaveState state (g);
    juce::Path clip;
    clip.addRoundedRectangle (ax, ay, W, H, 5.5f);
    g.reduceClipRegion (clip);

    const auto light = tint.isTransparent() ? juce::Colours::white : tint.interpolatedWith (juce::Colours::white, 0.72f);
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    // Eases the travel so that it is quick at both ends and slow in the middle, where the rate
    // falls from 1.58 to 0.42: p = 0.25 already gives about 0.34.
    const float q = juce::jlimit (0.0f, 1.0f, p + 0.58f * std::sin (twoPi * p) / twoPi);
    const float B = 0.1f + 0.8f * q;
    const float s = juce::jlimit (5.0f, 9.0f, 0.075f * W);
    // D is the unit direction of travel, 60 degrees from the x axis, and N the perpendicular along
    // the streaks. N is long enough for their ends to lie outside the card, so only the clip cuts
    // them.
    const juce::Point<float> D { 0.5f, 0.866f };
    const juce::Point<float> N = juce::Point<float> (0.866f, -0.5f) * (1.35f * std::max (W, H));
    // T is the distance from the card's centre along D. With W = 200 and H = 100, s is 9 and T
    // runs from about -142 to 142, as B goes from 0.1 to 0.9. F bows the path sideways, most of
    // all halfway.
    const float T = (W + H + 6.0f * s) * (B - 0.5f);
    const float F = std::sin (juce::MathConstants<float>::pi * B) * juce::jlimit (3.0f, 6.0f, 0.055f * W);
    const juce::Point<float> M { ax + W / 2 + 0.5f * T + 0.866f * F, ay + H / 2 + 0.866f * T - 0.5f * F };

    struct Streak { float offset, halfThickness, alpha; bool core; };
    // Painted in this order: three broad faint bands first, then three narrow brighter ones over
    // them, at the same offsets.
    const Streak streaks[] = {
        { -2 * s, 1.85f * 1.15f * s, 0.18f, false }, { 0, 1.85f * s, 0.31f, false },
        { 2 * s, 1.85f * 1.15f * s, 0.16f, false },  { -2 * s, 0.62f * 1.15f * s, 0.37f, false },
        { 0, 0.72f * s, 0.64f, true },               { 2 * s, 0.56f * 1.15f * s, 0.32f, false },
    };
    for (const auto& streak : streaks)
    {
        const float a = strength * streak.alpha * e;
        const auto P = M + D * streak.offset;
        const auto E = D * streak.halfThickness;
        juce::Path band;
        band.startNewSubPath (P - N - E);
        band.lineTo (P + N - E);
        band.lineTo (P + N + E);
        band.lineTo (P - N + E);
        band.closeSubPath();

        // The gradient runs across the band's thickness, from one long edge to the other. Both
        // ends are transparent and the peak is at 0.5, so the edges of the band stay invisible.
        juce::ColourGradient gradient (juce::Colours::transparentBlack, P - E, juce::Colours::transparentBlack, P + E, false);
        gradient.addColour (0.36, light.withAlpha (0.46f * a));
        gradient.addColour (0.5, light.withAlpha (a));
        gradient.addColour (0.64, light.withAlpha (0.46f * a));
        g.setGradientFill (gradient);
        g.fillPath (band);

        if (streak.core)
        {
            const auto P2 = P + D * (0.1f * streak.halfThickness);
            juce::Path line;
            line.startNewSubPath (P2 - N * 0.78f);
            line.lineTo (P2 + N * 0.78f);
            g.setColour (juce::Colours::white.withAlpha (0.7f * a));
            strokeRounded (g, line, 0.62f);
        }
    }
}

void paintCardStateOverlay (juce::Graphics& g, juce::Rectangle<int> r, const CardStateFlags& state, juce::Colour accent)
{
    if (r.getWidth() < 1 || r.getHeight() < 1)
        return;
    const juce::Rectangle<float> F { (float) r.getX() + 1.25f, (float) r.getY() + 1.25f,
                                     std::max ((float) r.getWidth() - 2.5f, 0.0f),
                                     std::max ((float) r.getHeight() - 2.5f, 0.0f) };
    const auto base = accent.isTransparent() ? juce::Colour (selectionBlue) : accent;
    // A sweep under way goes on after the pointer has left. A hovered card without one passes a
    // negative progress, which paintCardSheen rejects at once.
    if (state.hovered || state.sheenProgress >= 0.0f)
        paintCardSheen (g, r, base, state.sheenProgress, 0.16f);
    if (state.hovered)
    {
        g.setColour (CreateStyle::accent().withAlpha (0.28f * 0.78f));
        g.drawRoundedRectangle (F.expanded (0.8f), 5.6f, 1.45f);
        g.setColour (CreateStyle::chromeHoverOutline().withAlpha (0.72f * 0.74f));
        g.drawRoundedRectangle (F, 5.0f, 0.85f);
    }
}

void paintSelectedCardMark (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour)
{
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;
    const juce::Colour blue (selectionBlue);
    const float w = std::max ((float) r.getWidth() - 2.7f, 0.0f), h = std::max ((float) r.getHeight() - 2.7f, 0.0f);
    const juce::Rectangle<float> outer { (float) r.getX() + 2.55f, (float) r.getY() + 2.55f, std::max (w - 2.4f, 0.0f),
                                         std::max (h - 2.4f, 0.0f) };
    g.setColour (blue.withAlpha (0.07f));
    g.fillRoundedRectangle (outer, 4.4f);
    g.setColour (blue.withAlpha (0.3f));
    strokeOpenCardOutline (g, outer, 4.4f, 0.72f);

    const juce::Rectangle<float> inner { (float) r.getX() + 4.35f, (float) r.getY() + 4.35f, std::max (w - 6.0f, 0.0f),
                                         std::max (h - 6.0f, 0.0f) };
    g.setColour (blue.withAlpha (0.62f));
    strokeOpenCardOutline (g, inner, 3.4f, 0.58f);

    const int bw = std::max (r.getWidth() - 10, 0), bh = std::max (r.getHeight() - 10, 0);
    // Aligned to the right, 5 px in from the edge: a 100 px card has bw = 90, so the badge runs
    // from 81 to 95. On tiny cards it shrinks with bw and bh.
    const juce::Rectangle<float> badge { (float) (r.getX() + 5 + bw - std::min (bw, 14)), (float) (r.getY() + 5),
                                         (float) std::min (bw, 14), (float) std::min (bh, 14) };
    g.setColour (juce::Colours::black.withAlpha (0.76f));
    // A dark plate 1 px larger on each side sets the badge off from the art beneath it.
    g.fillRoundedRectangle (badge.expanded (1.0f), 4.0f);
    g.setColour (blue.withAlpha (0.95f));
    g.fillRoundedRectangle (badge, 3.5f);

    const float cx = badge.getCentreX(), cy = badge.getCentreY();
    juce::Path tick;
    tick.startNewSubPath (cx - 3.4f, cy - 0.2f);
    tick.lineTo (cx - 0.8f, cy + 2.6f);
    tick.lineTo (cx + 4.0f, cy - 3.0f);
    g.setColour (CreateStyle::textPrimary().withAlpha (0.96f));
    strokeRounded (g, tick, 1.35f);
}

juce::Colour colourFamilyAccent (const ChorusCoreInfo& core)
{
    // The match ignores case and accepts the word anywhere in the name. The first hit wins, so a
    // name with both "green" and "blue" gets the green; a name with no hit gets the secondary text
    // colour.
    const auto profile = juce::String (core.profileName).toLowerCase();
    if (profile.contains ("green"))  return juce::Colour (0xff6bdc78);
    if (profile.contains ("blue"))   return juce::Colour (selectionBlue);
    if (profile.contains ("red"))    return juce::Colour (0xffff7067);
    if (profile.contains ("purple")) return CreateStyle::accent();
    if (profile.contains ("black"))  return juce::Colour (0xffaaaaaa);
    return CreateStyle::textSecondary();
}

juce::Colour stageKindAccent (int kind, juce::Colour fallback)
{
    static const uint32_t colours[] = { 0xff7fb8ff, 0xff80ef80, 0xffff8d8b, 0xffd7bd74, 0xffd4d4d4 };
    // The bound must match the length of the table; a negative kind or one from 5 up never indexes
    // it.
    return kind >= 0 && kind < 5 ? juce::Colour (colours[kind]) : fallback;
}
} // namespace marivolute::create
