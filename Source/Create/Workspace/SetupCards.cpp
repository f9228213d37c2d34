/*
 * Paints the cards of the setup steps: an intro block, size rows, core count cards with a small
 * signal picture, core slot cards, canvas shape cards and panel import cards. The painters keep no
 * state; each one gets a rectangle and flags, picks a layout from the width and height, and cuts
 * strips off the rectangle for picture, text and button. Strips are limited to the space that is
 * left, so a small card loses its last rows first. Backgrounds come first and selection or hover
 * marks last, because later drawing covers earlier drawing.
 */
#include "SetupCards.h"

#include "CardUtilities.h"
#include "PaintingKit.h"
#include "SetupFlow.h"
#include "Assets/EngineArtwork.h"
#include "Create/Look/CreateIcons.h"
#include "Create/Look/CreateStyle.h"
#include "UI/UiFonts.h"

#include <algorithm>
#include <cmath>

namespace marivolute::create
{
using marivolute::ui::makeUiCondensedBoldFont;
using marivolute::ui::makeUiFont;

namespace
{

// Does nothing for an empty text or rectangle, so callers can pass whatever is left of a strip
// without testing it. With the default minScale JUCE may squeeze the glyphs to 70 % of their width
// before it shortens the text.
void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r, juce::Justification j,
               const juce::Font& font, juce::Colour colour, int lines = 1, float minScale = 0.7f)
{
    if (r.getWidth() <= 0 || r.getHeight() <= 0 || text.isEmpty())
        return;
    g.setColour (colour);
    g.setFont (font);
    g.drawFittedText (text, r, j, lines, minScale);
}

// Sets only the hover flag and the sheen value. The callers use it for cards that are not
// selected, since a selected core count card has its own mark and a selected canvas card its own
// background.
void hoverOverlay (juce::Graphics& g, juce::Rectangle<int> r)
{
    CardStateFlags flags;
    flags.hovered = true;
    flags.sheenProgress = -1.0f;
    paintCardStateOverlay (g, r, flags, CreateStyle::accent());
}

void outline (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour colour, float corner, float thickness)
{
    g.setColour (colour);
    g.drawRoundedRectangle (halfPixel (r), corner, thickness);
}

/** Bullet rows: a dot column and the text beside it. */
struct BulletStyle
{
    // rowHeightCap is the tallest a row may be, not a fixed height; column is the width kept for
    // the dot, and the text begins right after it.
    int rowHeightCap, dot, column;
    float font;
};

// Takes area by value, so the caller's rectangle is unchanged. With 19 pixels and a cap of 11 the
// rows are 11 and 8 high.
void paintBullets (juce::Graphics& g, juce::Rectangle<int> area, const juce::String (&bullets)[2], const BulletStyle& s,
                   juce::Colour dotColour)
{
    for (const auto& text : bullets)
    {
        const int rowH = std::min (area.getHeight(), s.rowHeightCap);
        // Once the height is used up, the remaining bullets are dropped rather than drawn over
        // each other.
        if (rowH <= 0)
            return;
        auto row = area.removeFromTop (rowH);
        const auto column = row.removeFromLeft (std::min (row.getWidth(), s.column));
        g.setColour (dotColour);
        g.fillEllipse (column.toFloat().withSizeKeepingCentre ((float) s.dot, (float) s.dot));
        drawText (g, text, row, juce::Justification::centredLeft, makeUiFont (s.font, false),
                  CreateStyle::textSecondary().withAlpha (0.84f));
    }
}
} // namespace

//==============================================================================
void paintSetupIntro (juce::Graphics& g, juce::Rectangle<int>& area, const juce::String& title, const juce::String& text,
                      int titleRightReserve)
{
    // Takes up to 44 pixels, 22 for the title and 22 for the text, and later a gap of 10. As area
    // is a reference, the caller goes on with the rest: a height of 200 comes back as 146.
    auto top = area.removeFromTop (std::min (area.getHeight(), 44));
    auto titleRow = top.removeFromTop (std::min (top.getHeight(), 22));
    // Keeps the right end of the title row free for something else. The clamp makes a negative
    // reserve harmless and stops one wider than the row at its width; the text below still uses
    // the full width.
    titleRow.removeFromRight (std::clamp (titleRightReserve, 0, titleRow.getWidth()));
    drawText (g, title, titleRow, juce::Justification::centredLeft, makeUiCondensedBoldFont (17.0f),
              CreateStyle::textBright());
    drawText (g, text, top, juce::Justification::centredLeft, makeUiFont (12.0f, false),
              CreateStyle::textSecondary().withAlpha (0.82f), 2);
    area.removeFromTop (std::min (area.getHeight(), 10));
}

void paintSizeInfoRow (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& label, const juce::String& value,
                       int state)
{
    if (r.isEmpty())
        return;
    // State 0 is the one that gets the selected background; the orb shows the state by colour in
    // every case.
    CreateStyle::paintSelectionCard (g, r, state == 0, juce::Colours::transparentBlack, 0.0f);
    // Centres the orb of 6 pixels vertically: in a row 24 high its top is 1 + 11 - 3 = 9 pixels
    // down, leaving 9 below.
    const float orbY = (float) (r.getY() + 1 + std::max (r.getHeight() - 2, 0) / 2) - 3.0f;
    CreateStyle::paintColourOrb (g, { (float) r.getX() + 7.5f, orbY, 6.0f, 6.0f }, reviewStateColour (state), true);

    // The text starts 22 pixels in to clear the orb, and the same 22 are left free on the right.
    auto column = box (r.getX() + 22, r.getY() + 4, r.getWidth() - 44, r.getHeight() - 8);
    // From 24 pixels up the label sits above the value: the column is then 16 high, 9 for the
    // label and 7 for the value. Lower rows join both into one line.
    if (r.getHeight() > 23)
    {
        drawText (g, label, column.removeFromTop (std::min (column.getHeight(), 9)), juce::Justification::centredLeft,
                  makeUiFont (7.2f, true), CreateStyle::textSecondary().withAlpha (0.76f));
        drawText (g, value, column, juce::Justification::centredLeft, makeUiFont (8.8f, true),
                  CreateStyle::textPrimary().withAlpha (0.9f));
    }
    else
    {
        drawText (g, label + ": " + value, column, juce::Justification::centredLeft, makeUiFont (8.4f, true),
                  CreateStyle::textPrimary().withAlpha (0.9f));
    }
}

//==============================================================================
void paintCoreCountCard (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& title,
                         const juce::String& description, bool selected, bool hovered)
{
    if (r.isEmpty())
        return;
    // Hovering also brings the selected background, but the bright text and the card mark remain
    // for a real selection.
    CreateStyle::paintSelectionCard (g, r, selected || hovered, juce::Colours::transparentBlack, 0.0f);
    // The title's first word decides between the one-core and two-core versions of icon, picture,
    // colour and bullets. A reworded or translated title would silently switch a two-core card to
    // the one-core version.
    const bool two = title.startsWith ("Two");
    const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    const auto titleColour = selected ? CreateStyle::textBright() : CreateStyle::textPrimary().withAlpha (0.92f);

    // Too low or too narrow for a picture: the card becomes a chip with an icon, with the title
    // and description beside it and no bullets.
    if (h < 118 || w < 105)
    {
        // The chip follows the card's height between 42 and a limit that depends on the width. A
        // card 200 by 70 gets a chip of 50 in a slot of 64, placed 14 pixels from the left and 10
        // from the top.
        const int c = std::clamp (h - 20, 42, w < 240 ? 54 : 64);
        const int slot = c + (w < 240 ? 14 : 18);
        const juce::Rectangle<int> chip { x + 7 + (std::min (std::max (w - 14, 0), slot) - c) / 2,
                                          y + 7 + (std::max (h - 14, 0) - c) / 2, c, c };
        CreateStyle::paintToggleChip (g, chip, selected);
        CreateIcons::drawIcon (g, two ? 6 : 5,
                               { (float) chip.getX() + 8.0f, (float) chip.getY() + 12.0f, (float) std::max (c - 16, 0),
                                 (float) std::max (c - 24, 0) },
                               selected ? CreateStyle::textBright().withAlpha (0.9f)
                                        : CreateStyle::textPrimary().withAlpha (0.66f),
                               1.0f);
        if (selected)
            paintSelectedCardMark (g, r);
        else if (hovered)
            hoverOverlay (g, r);

        // The text block is centred on the card: at a height of 84, 68 pixels are available and
        // the block takes 42, so it starts 8 + 13 = 21 pixels down. It ends 4 pixels before the
        // right edge.
        const int a = std::max (h - 16, 0);
        const int block = std::min (a, h >= 84 ? 42 : 34);
        auto text = box (x + slot + 18, y + 8 + (a - block) / 2, std::max (w - slot - 14, 0) - 8, block);
        drawText (g, title, text.removeFromTop (std::min (text.getHeight(), 15)), juce::Justification::centredLeft,
                  makeUiFont (10.8f, true), titleColour);
        drawText (g, description, text, juce::Justification::centredLeft, makeUiFont (8.4f, false),
                  CreateStyle::textSecondary().withAlpha (0.78f), 2);
        return;
    }

    const juce::String bullets[2] { two ? "Choose each sound separately" : "A simple place to start",
                                    two ? "Artwork can change with the sound" : "One panel for your controls" };
    const auto pc = (two ? juce::Colour (0xff5aa7ff) : CreateStyle::success()).withAlpha (selected ? 1.0f : 0.9f);
    // The bullets take the picture's colour only on a selected card and stay grey otherwise.
    const auto dotColour = selected ? pc.withAlpha (0.8f) : CreateStyle::textSecondary().withAlpha (0.48f);
    const auto bigTitleColour = selected ? CreateStyle::textBright() : CreateStyle::textPrimary().withAlpha (0.96f);

    // Wide cards put the picture on the left and the text beside it. At 500 pixels the width
    // inside the margins is 456, which leaves 456 - 170 - 20 = 266 for the text.
    if (w >= 500 && h >= 180)
    {
        const int tw = std::max (w - 44, 0), pw = std::min (tw, 170);
        const juce::Rectangle<int> picture { x + 22 + (pw - 170) / 2, y + 18 + (std::max (h - 36, 0) - 112) / 2, 170, 112 };
        paintCoreCountPicture (g, picture, two, pc, selected);
        const int gap = std::min (tw - pw, 20);
        const int tx = x + 22 + pw + gap, textW = tw - pw - gap;
        drawText (g, title, box (tx, picture.getY(), textW, 24), juce::Justification::centredLeft,
                  makeUiCondensedBoldFont (16.0f), bigTitleColour);
        drawText (g, description, box (tx, picture.getY() + 24, textW, 30), juce::Justification::topLeft,
                  makeUiFont (12.0f, false), CreateStyle::textSecondary().withAlpha (0.84f), 2);
        // The column ends level with the picture: 24 for the title, 30 for the description, a gap
        // of 6 and 52 for the bullets make its height of 112.
        paintBullets (g, box (tx, picture.getY() + 60, textW, 52), bullets, { 18, 6, std::min (textW, 14), 11.5f }, dotColour);
    }
    else
    {
        // Three flags steer the stacked layout. isShort is tested before the others below, so mid
        // in effect means 150 to 199 pixels, and a card both short and narrow gets the short
        // sizes.
        const bool isShort = h < 150, mid = h < 200, narrow = w < 150;
        const int side = isShort ? 5 : narrow ? 9 : 16;
        const int topBottom = isShort ? 5 : mid ? 9 : 14;
        auto inner = box (x + side, y + topBottom, w - 2 * side, h - 2 * topBottom);

        // On tall cards the picture takes two fifths of the inner height, within 84 to 112: a card
        // 300 high has 272 inside and gives 108. The next line limits it to the space there is.
        int ph = isShort ? 46 : mid ? 58 : std::clamp (inner.getHeight() * 2 / 5, 84, 112);
        ph = std::min (ph, inner.getHeight());
        const int pw = narrow ? inner.getWidth() : std::min (inner.getWidth(), 160);
        auto pictureRow = inner.removeFromTop (ph);
        paintCoreCountPicture (g, pictureRow.withSizeKeepingCentre (pw, ph).withY (pictureRow.getY()), two, pc, selected);
        inner.removeFromTop (std::min (inner.getHeight(), isShort ? 4 : mid ? 6 : 12));

        // short / narrow / any other card
        const int k = isShort ? 0 : narrow ? 1 : 2;
        // These tables are indexed by k, so their entries must stay in the order short, narrow,
        // other.
        const float titleFont[3] { 10.5f, 13.0f, 16.0f };
        const int titleH[3] { 16, 20, 23 };
        const float descFont[3] { 7.2f, 8.3f, 12.0f };
        const int descH[3] { 23, 30, 28 };
        drawText (g, title, inner.removeFromTop (std::min (inner.getHeight(), titleH[k])), juce::Justification::centredLeft,
                  makeUiCondensedBoldFont (titleFont[k]), bigTitleColour);
        drawText (g, description, inner.removeFromTop (std::min (inner.getHeight(), descH[k])), juce::Justification::topLeft,
                  makeUiFont (descFont[k], false), CreateStyle::textSecondary().withAlpha (0.84f), 2);

        const int rowCap = isShort ? 11 : narrow ? 14 : 18;
        const int dot[3] { 4, 5, 6 }, column[3] { 8, 10, 14 };
        const float bulletFont[3] { 6.2f, 7.1f, 11.5f };
        // The bullets get what is left. At a height of 118 the inner 108 lose 46, 4, 16 and 23,
        // and the remaining 19 hold rows of 11 and 8.
        paintBullets (g, inner, bullets, { rowCap, dot[k], std::min (inner.getWidth(), column[k]), bulletFont[k] }, dotColour);
    }

    if (selected)
        paintSelectedCardMark (g, r);
    else if (hovered)
        hoverOverlay (g, r);
}

// Draws the signal path from IN to OUT through one circle, or through two circles side by side in
// the path, A above B. The callers choose the colour, and selected changes only the chip behind
// it.
void paintCoreCountPicture (juce::Graphics& g, juce::Rectangle<int> r, bool two, juce::Colour colour, bool selected)
{
    if (r.isEmpty())
        return;
    CreateStyle::paintToggleChip (g, r, selected);
    const float x0 = (float) r.getX() + 9.0f, y0 = (float) r.getY() + 7.0f;
    const float w = (float) std::max (r.getWidth() - 18, 0), h = (float) std::max (r.getHeight() - 14, 0);
    // Below this size the circles and captions would collide, so only the chip is shown.
    if (w < 48.0f || h < 28.0f)
        return;
    // The path runs 2 pixels below the middle, which gives the IN and OUT captions more room above
    // it.
    const float midY = y0 + h / 2.0f + 2.0f;

    g.setColour (colour.withAlpha (0.92f));
    g.setFont (makeUiFont (w < 120.0f ? 5.8f : 7.0f, true));
    g.drawFittedText ("IN", juce::Rectangle<float> (x0, y0, 22.0f, 10.0f).toNearestInt(), juce::Justification::centredLeft, 1);
    g.drawFittedText ("OUT", juce::Rectangle<float> (x0 + w - 28.0f, y0, 28.0f, 10.0f).toNearestInt(),
                      juce::Justification::centredRight, 1);

    // Faint fill, then the ring, then the label, so that the label stays readable. The ring is
    // drawn on a slightly smaller ellipse to keep its stroke near the filled area.
    auto circle = [&g, colour] (juce::Rectangle<float> b, float inset, float fillAlpha, float stroke, const juce::String& label,
                                float fontHeight)
    {
        g.setColour (colour.withAlpha (fillAlpha));
        g.fillEllipse (b);
        g.setColour (colour.withAlpha (0.94f));
        g.drawEllipse (b.reduced (inset), stroke);
        g.setFont (makeUiFont (fontHeight, true));
        g.drawFittedText (label, b.toNearestInt(), juce::Justification::centred, 1);
    };

    if (! two)
    {
        // In a picture of 170 by 112 the inner size is 152 by 98, so the diameter is min(33.4,
        // 60.8) = 33.4 and the larger label font is used.
        const float s = juce::jlimit (22.0f, 42.0f, std::min (0.22f * w, 0.62f * h));
        const juce::Rectangle<float> b { x0 + w / 2.0f - s / 2.0f, midY - s / 2.0f, s, s };
        // The arrows stop 8 pixels short of the circle. At the minimum inner width of 48 both have
        // length 0, and drawFlowArrow leaves them out.
        drawFlowArrow (g, { x0 + 5.0f, midY }, { b.getX() - 8.0f, midY }, colour);
        drawFlowArrow (g, { b.getX() + s + 8.0f, midY }, { x0 + w - 5.0f, midY }, colour);
        circle (b, 0.6f, 0.1f, 1.15f, "CORE", s < 30.0f ? 5.2f : 6.4f);
        return;
    }

    const float s = juce::jlimit (20.0f, 32.0f, std::min (0.16f * w, 0.42f * h));
    // The centres lie 0.86 diameters apart, so the circles overlap a little and B, painted later,
    // covers the lower edge of A.
    const float d = 0.43f * s;
    const float cx = x0 + w / 2.0f, left = cx - s / 2.0f;
    drawFlowArrow (g, { x0 + 5.0f, midY }, { left - 9.0f, midY }, colour);
    g.setColour (colour.withAlpha (0.86f));
    // The path splits 9 pixels before the circles, meets each one's left edge at the height of its
    // centre, and joins again 9 pixels after them. The arrows use the same two points, so a change
    // of the 9 must be made in all of them.
    g.drawLine (left - 9.0f, midY, left, midY - d, 1.05f);
    g.drawLine (left - 9.0f, midY, left, midY + d, 1.05f);
    g.drawLine (left + s, midY - d, left + s + 9.0f, midY, 1.05f);
    g.drawLine (left + s, midY + d, left + s + 9.0f, midY, 1.05f);
    drawFlowArrow (g, { left + s + 9.0f, midY }, { x0 + w - 5.0f, midY }, colour);
    const float font = s < 26.0f ? 6.0f : 7.0f;
    circle ({ left, midY - d - s / 2.0f, s, s }, 0.5f, 0.09f, 1.05f, "A", font);
    circle ({ left, midY + d - s / 2.0f, s, s }, 0.5f, 0.09f, 1.05f, "B", font);
}

void drawFlowArrow (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, juce::Colour colour)
{
    const float length = from.getDistanceFrom (to);
    // Skips arrows that are too short and, through the negated test, a NaN length. It also keeps
    // the division below from dividing by zero.
    if (! (length >= 4.0f))
        return;
    const auto u = (to - from) / length;
    // The direction turned by a right angle; it spreads the head to both sides whatever way the
    // arrow points.
    const juce::Point<float> n { -u.y, u.x };
    // The shaft ends 5 pixels before the tip. From (0, 0) to (20, 0) it stops at (15, 0), and the
    // open head runs through (15, 3), (20, 0) and (15, -3).
    const auto end = to - u * 5.0f;
    g.setColour (colour);
    g.drawLine ({ from, end }, 1.15f);
    juce::Path head;
    head.startNewSubPath (end + n * 3.0f);
    head.lineTo (to);
    head.lineTo (end - n * 3.0f);
    g.strokePath (head, juce::PathStrokeType (1.15f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
CoreSlotCardText coreSlotCardTextBounds (juce::Rectangle<int> r)
{
    CoreSlotCardText t;
    if (r.isEmpty())
        return t;
    // The label column is at most 62 wide and ends 71 pixels in, 5 before the name column. Its
    // height is cut to 20, two lines of 10.
    const auto left = box (r.getX() + 9, r.getY() + 6, std::min (std::max (r.getWidth() - 18, 0), 62), r.getHeight() - 12);
    t.labels = left.withHeight (std::min (left.getHeight(), 20));
    // Lower cards leave nameAndDetail empty, and paintCoreSlotCard takes that as the sign to draw
    // only the label and the state.
    if (r.getHeight() >= 78)
        t.nameAndDetail = box (r.getX() + 76, r.getY() + 5, r.getWidth() - 86, std::min (std::max (r.getHeight() - 10, 0), 20));
    return t;
}

void paintCoreSlotCard (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& label, const juce::String& name,
                        const juce::String& detail, bool chosen, bool sameRecipe)
{
    if (r.isEmpty())
        return;
    CreateStyle::paintSelectionCard (g, r, chosen, juce::Colours::transparentBlack, 0.0f);
    if (chosen)
        outline (g, r, CreateStyle::accent().withAlpha (0.62f), 5.0f, 0.8f);
    else
        outline (g, r, CreateStyle::borderStrong().withAlpha (0.36f), 5.0f, 0.55f);

    // The positions come from coreSlotCardTextBounds alone; moving text here without changing that
    // function would make the two disagree.
    const auto where = coreSlotCardTextBounds (r);
    auto left = where.labels;
    drawText (g, label, left.removeFromTop (std::min (left.getHeight(), 10)), juce::Justification::centredLeft,
              makeUiFont (8.0f, true), chosen ? CreateStyle::textBright() : CreateStyle::textSecondary().withAlpha (0.82f));
    // The state is always written out as a word and not only shown by colour.
    drawText (g, chosen ? "SELECTED" : "CHOOSE", left.removeFromTop (std::min (left.getHeight(), 10)),
              juce::Justification::centredLeft, makeUiFont (7.0f, true),
              chosen ? CreateStyle::success() : CreateStyle::warning());

    if (where.nameAndDetail.isEmpty())
        return;
    auto text = where.nameAndDetail;
    drawText (g, name, text.removeFromTop (std::min (text.getHeight(), 10)), juce::Justification::centredLeft,
              makeUiFont (9.0f, true), CreateStyle::textPrimary().withAlpha (0.92f));
    // When both states use the same recipe, this sentence replaces the detail text the caller
    // passed.
    drawText (g, sameRecipe ? juce::String ("Same recipe on both states") : detail, text, juce::Justification::centredLeft,
              makeUiFont (7.4f, false), CreateStyle::textSecondary().withAlpha (0.72f));
}

//==============================================================================
juce::String canvasProfileShortLabel (const CanvasProfile& profile)
{
    // The ids are compared exactly, and an id not listed here falls back to the profile's full
    // label. The smallest canvas cards use the result.
    const juce::String id (profile.id);
    if (id == "marivolute_standard")
        return "Standard";
    if (id == "wide_16_9")
        return "16:9";
    if (id == "classic_4_3")
        return "4:3";
    return profile.label;
}

void paintCanvasProfileCard (juce::Graphics& g, juce::Rectangle<int> r, const CanvasProfile& profile, bool selected,
                             bool hovered)
{
    if (r.isEmpty())
        return;
    CreateStyle::paintSelectionCard (g, r, selected, juce::Colours::transparentBlack, 0.0f);
    const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // On a selected card the alpha is ignored and everything is drawn in the bright text colour;
    // the callers' values apply only to unselected cards.
    const auto labelColour = [selected] (float alpha)
    { return selected ? CreateStyle::textBright() : CreateStyle::textPrimary().withAlpha (alpha); };

    // Tall cards put the shape above two centred lines of text. The height decides first, so a
    // card that is tall but narrow also comes here.
    if (h >= 88)
    {
        auto inner = box (x + 10, y + 9, w - 20, h - 18);
        const int band = std::min (inner.getHeight(), 42);
        auto textBand = inner.withTrimmedTop (inner.getHeight() - band);
        // The shape gets what the text band leaves: on a card 140 by 100 the inner area is 120 by
        // 82, and 112 by 34 remain for the shape.
        const auto art = box (x + 14, y + 12, inner.getWidth() - 8, inner.getHeight() - band - 6);
        const auto glyph = art.withSizeKeepingCentre (std::min (art.getWidth(), 116), std::min (art.getHeight(), 64));
        paintCanvasShapeGlyph (g, glyph.toFloat(), profile, labelColour (0.78f));
        drawText (g, profile.label, textBand.removeFromTop (std::min (band, 19)), juce::Justification::centred,
                  makeUiFont (12.0f, true), labelColour (0.94f));
        drawText (g, profile.sizeText, textBand, juce::Justification::centred, makeUiFont (11.5f, false),
                  CreateStyle::textSecondary().withAlpha (0.84f));
    }
    else if (w >= 112)
    {
        // The shape ends at most 48 pixels in and the text starts at 57, so labels line up on
        // cards of equal layout whatever the shape.
        paintCanvasShapeGlyph (g, box (x + 6, y + 5, std::min (std::max (w - 12, 0), 42), h - 10).toFloat(), profile,
                               labelColour (0.74f));
        auto text = box (x + 57, y + 5, w - 62, h - 10);
        drawText (g, profile.label, text.removeFromTop (std::min (text.getHeight(), 14)), juce::Justification::centredLeft,
                  makeUiFont (10.2f, true), labelColour (0.9f));
        drawText (g, profile.sizeText, text, juce::Justification::centredLeft, makeUiFont (8.8f, false),
                  CreateStyle::textSecondary().withAlpha (0.78f));
    }
    else
    {
        auto inner = box (x + 5, y + 4, w - 10, h - 8);
        const int line = std::min (inner.getHeight(), 13);
        // The label row is cut from the bottom first, so on a very small card the shape shrinks to
        // nothing before the name does.
        const auto labelRow = inner.removeFromBottom (line);
        const auto glyph = inner.withSizeKeepingCentre (std::min (inner.getWidth(), 34), std::min (inner.getHeight(), 28));
        paintCanvasShapeGlyph (g, glyph.toFloat(), profile, labelColour (0.74f));
        // Below 86 pixels the full label would be squeezed too far, so the short one is used. The
        // size text has no room in this layout.
        drawText (g, w < 86 ? canvasProfileShortLabel (profile) : juce::String (profile.label), labelRow,
                  juce::Justification::centred, makeUiFont (8.4f, true), labelColour (0.9f), 1, 0.72f);
    }

    if (! selected && hovered)
        hoverOverlay (g, r);
}

// Draws the canvas shape as large as the rectangle allows, less 3 pixels on each side, with the
// profile's own proportions.
void paintCanvasShapeGlyph (juce::Graphics& g, juce::Rectangle<float> r, const CanvasProfile& profile, juce::Colour colour)
{
    if (r.isEmpty())
        return;
    const float e = std::max (r.getWidth() - 6.0f, 0.0f), f = std::max (r.getHeight() - 6.0f, 0.0f);
    // A width or height below 2 counts as 1, which keeps the division that follows from meeting 0
    // or a negative side.
    const float pw = profile.width < 2 ? 1.0f : (float) profile.width;
    const float ph = profile.height < 2 ? 1.0f : (float) profile.height;
    const float aspect = pw / ph;
    float sw = e, sh = e / aspect;
    // The shape is first fitted to the width and, if too high, to the height. In 116 by 64 the
    // space is 110 by 58: a profile of 1600 by 900 would need a height of 61.9, so it becomes
    // 103.1 by 58.
    if (sh > f)
    {
        sh = f;
        sw = f * aspect;
    }
    const juce::Point<float> centre { r.getX() + 3.0f + e / 2.0f, r.getY() + 3.0f + f / 2.0f };
    const auto shape = juce::Rectangle<float> (sw, sh).withCentre (centre);
    // Portrait is tested first, so a custom profile that is higher than wide gets the rounder
    // corner as well.
    const float corner = profile.width < profile.height ? 5.0f : profile.custom ? 1.5f : 3.0f;

    g.setColour (colour.withAlpha (0.14f));
    g.fillRoundedRectangle (shape, corner);
    g.setColour (colour.withAlpha (0.82f));
    g.drawRoundedRectangle (shape.reduced (0.4f), corner, 0.75f);

    g.setColour (colour.withAlpha (0.62f));
    if (profile.custom)
    {
        // A custom size is marked by two diagonals; the other profiles get a dot and a line
        // through the middle.
        const auto c = shape.reduced (3.0f);
        g.drawLine ({ c.getTopLeft(), c.getBottomRight() }, 0.65f);
        g.drawLine ({ c.getTopRight(), c.getBottomLeft() }, 0.65f);
        return;
    }
    // The dot follows the shorter side within limits: 30 pixels give a radius of 1.65, and from 40
    // on it stays at 2.2.
    const float radius = juce::jlimit (1.3f, 2.2f, 0.055f * std::min (sw, sh));
    g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
    g.drawLine (shape.getX() + 0.22f * sw, centre.y, shape.getX() + 0.78f * sw, centre.y, 0.55f);
}

//==============================================================================
juce::String panelImportButtonCaption (bool customPng, bool sizeChosen)
{
    // An imported picture wins over the size question, so the caption is Replace even while no
    // size is chosen.
    return customPng ? "Replace" : sizeChosen ? "Import" : "Choose Size";
}

// Before a size is chosen the colour is a warning whatever the state. After that an imported
// picture counts as state 0, so its own state no longer affects the colour.
juce::Colour panelImportStatusColour (int state, bool customPng, bool sizeChosen)
{
    // The card's quiet outline colour is too dark for text on the card.
    return sizeChosen ? reviewStateColour (customPng ? 0 : state) : CreateStyle::warning();
}

// Once a picture is in place the button steps back to a grey outline and dimmer text; before that
// the accent outline makes it the card's main action.
void paintPanelImportButton (juce::Graphics& g, juce::Rectangle<int> r, bool customPng, bool sizeChosen)
{
    if (r.isEmpty())
        return;
    g.setColour (juce::Colours::black.withAlpha (customPng ? 0.3f : 0.22f));
    g.fillRoundedRectangle (r.toFloat(), 4.0f);
    if (customPng)
        outline (g, r, CreateStyle::borderStrong().withAlpha (0.62f), 4.0f, 0.65f);
    else
        outline (g, r, CreateStyle::accent().withAlpha (0.82f), 4.0f, 0.8f);
    drawText (g, panelImportButtonCaption (customPng, sizeChosen), r, juce::Justification::centred,
              makeUiFont (11.5f, true), customPng ? CreateStyle::textPrimary().withAlpha (0.88f) : CreateStyle::textBright());
}

// Picks one of four layouts, which only set the preview, text and button rectangles with their
// fonts and line sizes; everything after that is drawn by the same code. A new layout must
// therefore fill in all three rectangles.
void paintPanelImportCard (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& title,
                           const juce::String& description, const juce::String& statusLabel, int state, bool secondPanel,
                           bool sizeChosen, const PanelArtSource& panelArt)
{
    if (r.isEmpty())
        return;
    // The small layout's preview and button have fixed sizes; on a card
    // smaller than they are they stay inside it.
    const juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (r);
    // The label text itself says whether a picture was imported, and it must match exactly. It
    // decides the background, outline, placeholder strength and button caption.
    const bool customPng = statusLabel == "Custom PNG";
    const auto tone = sizeChosen ? reviewStateColour (customPng ? 0 : state) : CreateStyle::borderStrong();
    CreateStyle::paintSelectionCard (g, r, customPng, juce::Colours::transparentBlack, 0.0f);
    outline (g, r, tone.withAlpha (customPng ? 0.7f : 0.56f), 7.0f, customPng ? 1.05f : 0.78f);
    // Joins two facts, for example Required / Custom PNG while the size is still missing. It is
    // built before the layout because the wide layout measures it.
    const juce::String status = (sizeChosen ? reviewStateName (state) : juce::String ("Required")) + " / " + statusLabel;

    const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // spacing is the distance between the two placeholder lines, and inset is how far they stay
    // from the frame's sides.
    struct Lines { int spacing, inset; float width; int dot; };
    struct Fonts { juce::Font title; int titleH; juce::Font description; int descriptionH; juce::Justification descriptionJ; juce::Font status; int statusH; };
    juce::Rectangle<int> preview, text, button;
    float corner = 6.0f;
    Lines lines { 16, 18, 1.2f, 8 };
    // A status height of 1 << 20 means the whole rest of the text block, because it is later
    // limited to the height that remains.
    Fonts fonts { makeUiCondensedBoldFont (16.0f), 22, makeUiFont (12.0f, false), 34, juce::Justification::topLeft,
                  makeUiFont (11.5f, true), 1 << 20 };
    bool small = false;

    // From 220 by 130 up the preview stands beside the text, with larger sizes from a width of
    // 400. Otherwise a height of 150 stacks the parts, and what is left uses the small row. The
    // stacked case therefore always has a width below 220.
    if (w >= 220 && h >= 130)
    {
        if (w >= 400)
        {
            const auto inner = box (x + 18, y + 16, w - 36, h - 32);
            // The preview takes 44 % of the inner width within limits: a card 600 wide has 564
            // inside, which gives 248 by 128. At 400 wide the share would be 160, so the minimum
            // of 180 applies.
            const int pw = std::clamp (inner.getWidth() * 44 / 100, 180, 420);
            const int ph = std::min ((int) std::lround (pw / 1.93), 180);
            const int px = inner.getX() + std::min (0, (inner.getWidth() - pw) / 2);
            preview = box (px, inner.getY() + (inner.getHeight() - ph) / 2, pw, ph);
            const int rest = std::max (inner.getWidth() - pw, 0);
            const int gap = std::min (rest, 18);
            const int textX = inner.getX() + pw + gap, textW = rest - gap;
            const int bw = std::min (textW, 112);
            // Beside the button the text keeps what is left of the column;
            // where that would cut the title or the status, the button goes
            // under the text, which then has the column's whole width.
            const int besideW = textW - bw - std::min (textW - bw, 18);
            // Rounded up so that a fraction of a pixel cannot cut the last letter. The 150 keeps
            // the description from a very thin column when title and status are short. A card 600
            // wide has 298 - 112 - 18 = 168 pixels beside the button.
            const int needed = (int) std::ceil (std::max ({ fonts.title.getStringWidthFloat (title),
                                                             fonts.status.getStringWidthFloat (status), 150.0f }));
            if (besideW >= needed)
            {
                const int blockH = std::min (inner.getHeight(), 104);
                const int blockY = inner.getY() + (inner.getHeight() - blockH) / 2;
                button = box (textX + textW - bw, blockY + (blockH - 34) / 2, bw, 34);
                text = box (textX, blockY, besideW, blockH);
            }
            else
            {
                // The extra 42 are the button's 34 and a gap of 8 above it. Text and button are
                // centred as one block, so on a low card the text loses height and the button
                // keeps its own.
                const int blockH = std::min (inner.getHeight(), 104 + 42);
                const int blockY = inner.getY() + (inner.getHeight() - blockH) / 2;
                button = box (textX + textW - bw, blockY + blockH - 34, bw, 34);
                text = box (textX, blockY, textW, blockH - 42);
            }
        }
        else
        {
            const auto inner = r.reduced (9);
            const int pw = std::clamp (inner.getWidth() * 44 / 100, 92, 112);
            const int ph = std::min (inner.getHeight(), 66);
            preview = box (inner.getX(), inner.getY() + (inner.getHeight() - ph) / 2, pw, ph);
            corner = 5.0f;
            const int rest = std::max (inner.getWidth() - pw, 0);
            const int gap = std::min (rest, 8);
            const int textX = inner.getX() + pw + gap, textW = rest - gap;
            const int bw = std::min (textW, 96), bh = std::min (inner.getHeight(), 30);
            button = box (textX + textW - bw, inner.getBottom() - bh, bw, bh);
            // What remains over the button after a gap of 5. On a card 130 high the inner height
            // is 112 and the button 30, which leaves 77 for the text.
            const int above = std::max (button.getY() - 5 - inner.getY(), 0);
            const int blockH = std::min (above, 82);
            text = box (textX, inner.getY() + (above - blockH) / 2, textW, blockH);
            lines = { 10, 10, 0.95f, 6 };
            fonts = { makeUiCondensedBoldFont (12.0f), 18, makeUiFont (8.0f, false), 28, juce::Justification::topLeft,
                      makeUiFont (7.4f, true), 1 << 20 };
        }
    }
    else if (h >= 150)
    {
        const auto inner = box (x + 18, y + 16, w - 36, h - 32);
        const int bw = std::min (inner.getWidth(), 112), bh = std::min (inner.getHeight(), 34);
        button = box (inner.getRight() - bw, inner.getBottom() - bh, bw, bh);
        // Built from the bottom up: the button, a gap of 12, up to 68 pixels of text, and the
        // preview in what is left. A height of 250 has 218 inside, so 172 lie above the gap and
        // the preview gets 172 - 68 - 8 = 96.
        const int aboveGap = std::max (button.getY() - 12 - inner.getY(), 0);
        const int blockH = std::min (aboveGap, 68);
        text = box (inner.getX(), inner.getY() + aboveGap - blockH, inner.getWidth(), blockH);
        const auto space = box (inner.getX() + 6, inner.getY() + 4, inner.getWidth() - 6, aboveGap - blockH - 4);
        const int pw = std::min (std::max (inner.getWidth() - 12, 0), 360);
        const int ph = std::min (std::max (aboveGap - blockH - 8, 0), 112);
        preview = space.withSizeKeepingCentre (pw, ph);
        // The block of 68 is split into 22 for the title and 30 for the description, so 16 are
        // left for the status line.
        fonts.descriptionH = 30;
    }
    else
    {
        small = true;
        const auto inner = r.reduced (10);
        const int column = std::min (inner.getWidth(), 84);
        preview = box (inner.getX(), inner.getY(), column, inner.getHeight()).withSizeKeepingCentre (78, 58);
        corner = 5.0f;
        const int textW = std::max (inner.getWidth() - column, 0);
        const int rightColumn = std::min (textW, 78);
        button = box (inner.getRight() - rightColumn, inner.getY(), rightColumn, inner.getHeight()).withSizeKeepingCentre (76, 30);
        // The middle column lies between the preview's 84 and the button's 78, with 4 pixels free
        // on either side: a card 300 wide leaves 280 - 84 - 78 - 8 = 110 for the text.
        text = box (inner.getX() + column + 4, inner.getY() + 1, textW - rightColumn - 8, inner.getHeight() - 2);
        lines = { 10, 9, 0.95f, 6 };
        fonts = { makeUiFont (12.0f, true), 17, makeUiFont (8.8f, false), 24, juce::Justification::centredLeft,
                  makeUiFont (9.0f, true), 13 };
    }

    const auto p = paintArtworkFrame (g, preview, corner, customPng ? 0.3f : 0.22f);
    // The source may be null, and the frame may have no room inside; either gives a null image and
    // leads to the placeholder lines. The source is asked only after both tests pass.
    const auto art = panelArt != nullptr && ! p.isEmpty() ? panelArt (marivolute::shownPreviewSide (g, p)) : juce::Image();
    if (art.isValid())
        drawImageFitted (g, p, art, (float) art.getWidth() / (float) art.getHeight());
    // Without art: one slider line per panel state.
    const float lineAlpha = ! sizeChosen ? 0.3f : small ? (customPng ? 0.7f : 0.44f) : (customPng ? 0.72f : 0.5f);
    const auto lineColour = (customPng ? CreateStyle::textBright() : CreateStyle::textSecondary()).withAlpha (lineAlpha);
    const int count = secondPanel ? 2 : 1;
    // The loop condition carries three tests: the line count, no art, and a frame wide enough that
    // the line does not turn round between its insets.
    for (int i = 0; i < count && ! art.isValid() && p.getWidth() > 2 * lines.inset; ++i)
    {
        // Spreads the lines evenly about the centre: two lines with a spacing of 16 lie 8 above
        // and 8 below, and a single one lies on the centre.
        const float cy = (float) p.getCentreY() + ((float) i - (float) (count - 1) / 2.0f) * (float) lines.spacing;
        g.setColour (lineColour);
        g.drawLine ((float) (p.getX() + lines.inset), cy, (float) (p.getRight() - lines.inset), cy, lines.width);
        g.fillEllipse (juce::Rectangle<float> ((float) lines.dot, (float) lines.dot).withCentre ({ (float) p.getCentreX(), cy }));
    }

    // Each row is cut from what the previous one left, so in a low block the title survives
    // longest and the status goes first.
    drawText (g, title, text.removeFromTop (std::min (text.getHeight(), fonts.titleH)), juce::Justification::centredLeft,
              fonts.title, CreateStyle::textPrimary());
    drawText (g, description, text.removeFromTop (std::min (text.getHeight(), fonts.descriptionH)), fonts.descriptionJ,
              fonts.description, CreateStyle::textSecondary().withAlpha (small ? 0.82f : 0.86f), 2);
    // The colour comes from panelImportStatusColour and not from tone, because the two differ
    // while no size is chosen.
    drawText (g, status, text.removeFromTop (std::min (text.getHeight(), fonts.statusH)), juce::Justification::centredLeft,
              fonts.status, panelImportStatusColour (state, customPng, sizeChosen).withAlpha (small ? 0.92f : 0.94f));

    // Uses the same flags as the card, so the caption and the status text cannot contradict each
    // other.
    paintPanelImportButton (g, button, customPng, sizeChosen);
}
} // namespace marivolute::create
