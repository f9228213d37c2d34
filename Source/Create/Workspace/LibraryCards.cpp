/*
 * Paints the cards and small button faces of the library into a rectangle the caller supplies. The
 * engine card and the group card take the same path: choose a tone from the state, paint the card,
 * lay out an art well, draw the picture in it, put text in the height that is left and finish with
 * the hover overlay. Sizes are worked out afresh from the rectangle on each call, so paint order
 * matters: later layers cover earlier ones, and an opacity must be set after the fills before it.
 */
#include "LibraryCards.h"

#include "AssetCategoryIcon.h"
#include "CardUtilities.h"
#include "PaintingKit.h"
#include "Assets/EngineArtwork.h"
#include "Create/Look/CreateIcons.h"
#include "Create/Look/CreateStyle.h"
#include "UI/UiFonts.h"

#include <cmath>

namespace marivolute::create
{
using marivolute::ui::makeUiFont;

namespace
{
void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification j)
{
    // Callers hand the last line whatever height remains, which can be zero; such a line is
    // skipped.
    if (area.getWidth() > 0 && area.getHeight() > 0)
        g.drawFittedText (text, area, j, 1);
}

juce::Rectangle<int> centredSquare (juce::Rectangle<int> well, int s)
{
    // The halves are whole pixels: a square of 53 in a well 80 wide starts 13 in and leaves 14 on
    // the right. A square larger than the well overhangs it.
    return { well.getX() + (well.getWidth() - s) / 2, well.getY() + (well.getHeight() - s) / 2, s, s };
}

/** The group's picture in the box; without one, the first factory image of
    its first role with that role's badge. */
void paintGroupIcon (juce::Graphics& g, juce::Rectangle<int> box, const marivolute::AssetRoleGroup& group)
{
    if (drawAssetCategoryIcon (g, box.toFloat(), group.title))
        return;
    // Needs a group with at least one role. The badge goes on the rectangle paintFittedArtwork
    // returns, not on the box.
    const juce::String role (group.roles[0]);
    const auto f = paintFittedArtwork (g, box, marivolute::getFactoryRoleImage (role, 0),
                                       marivolute::getAssetGroupAspectRatio (group), 4.0f);
    paintRoleBadge (g, f, role);
}

void paintHover (juce::Graphics& g, juce::Rectangle<int> r, bool hovered, float sheen, juce::Colour tone)
{
    // A sweep with progress 0 or more is painted even when hovered is false.
    if (hovered || sheen >= 0.0f)
    {
        CardStateFlags flags;
        flags.hovered = hovered;
        flags.sheenProgress = sheen;
        paintCardStateOverlay (g, r, flags, tone);
    }
}

int textTop (juce::Rectangle<int> r, juce::Rectangle<int> well)
{
    // Text starts 5 below the well but never outside r, so r.getBottom() - top can't go negative.
    // With r from 0 to 100, a well ending at 78 gives 83 and 17 pixels of text; one ending at 98
    // gives 100 and none.
    return std::max (std::min (r.getBottom(), well.getBottom() + 5), r.getY());
}
} // namespace

void paintNavButton (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& caption)
{
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;
    // Inset by half a pixel, so the thin outline runs along pixel centres and stays inside r.
    const juce::Rectangle<float> b { (float) r.getX() + 0.5f, (float) r.getY() + 0.5f, (float) std::max (r.getWidth() - 1, 0),
                                     (float) std::max (r.getHeight() - 1, 0) };
    g.setColour (juce::Colours::black.withAlpha (0.56f));
    // The shadow reaches one pixel past the face at each side and two below, which is slightly
    // outside r.
    g.fillRoundedRectangle (b.getX() - 1.0f, b.getY(), b.getWidth() + 2.0f, b.getHeight() + 2.0f, 4.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff38363f), 0.0f, b.getY(), juce::Colour (0xff101012), 0.0f,
                                             b.getBottom(), false));
    g.fillRoundedRectangle (b, 4.0f);
    g.setColour (CreateStyle::accent().withAlpha (0.84f));
    g.drawRoundedRectangle (b, 4.0f, 0.9f);

    // Only these two captions are recased, whatever case they arrive in; others are drawn as
    // given.
    const auto text = caption.equalsIgnoreCase ("BACK") ? juce::String ("Back")
                    : caption.equalsIgnoreCase ("CANCEL") ? juce::String ("Cancel")
                                                          : caption;
    const auto box = b.toNearestInt();
    g.setColour (CreateStyle::textBright().withAlpha (0.95f));
    g.setFont (makeUiFont (10.0f, true));
    drawLine (g, text, { box.getX() + 3, box.getY(), std::max (box.getWidth() - 6, 0), box.getHeight() },
              juce::Justification::centred);
}

void paintEngineCard (juce::Graphics& g, juce::Rectangle<int> r, const CreateEngineListItem& engine, bool selected,
                      bool hovered, float sheen)
{
    const auto tone = selected ? juce::Colour (selectionBlue) : CreateStyle::accent();
    paintSelectionCardRect (g, r, selected || hovered, tone, selected ? 0.1f : 0.0f);

    const auto L = computeGridCardLayout (r, 7, 6);
    const auto well = getGridCardArtBounds (L, 2, 1, 4);
    const int m = std::min (r.getWidth(), r.getHeight());
    // A compact card sizes its picture by its shorter side, a larger one by the layout's art
    // height. A compact card with m = 60 gives 60 - 12 = 48, and s is 43 if the well is at least
    // 52 high. From m = 62 the larger margin of 16 applies, so 62 gives 46.
    const int base = L.compact ? juce::jlimit (28, 54, m - (m < 62 ? 12 : 16)) : juce::jlimit (58, 66, L.artHeight - 1);
    const int s = std::min (std::max (well.getHeight() - 9, 1), base - 5);
    const auto square = centredSquare (well, s);

    paintArtWell (g, well, tone, selected || hovered);
    {
        // The image takes its alpha from the current fill, so the opacity is set after the well
        // has been painted. The scope drops it again before the text.
        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (selected || hovered ? 0.88f : 0.8f);
        const auto image = marivolute::resolveShownRoleImage ("engine_thumbnail", engine.artFamily, engine.assets,
                                                              marivolute::shownPreviewSide (g, square));
        if (image.isValid() && s > 0)
        {
            const auto f = fitAspectRect (square, 1.0f);
            juce::Graphics::ScopedSaveState clip (g);
            g.reduceClipRegion (square);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            // A small picture is centred at its own size and never enlarged. An invalid image
            // leaves the well empty.
            g.drawImageWithin (image, f.getX(), f.getY(), f.getWidth(), f.getHeight(),
                               juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
        }
    }

    if (L.roomy)
    {
        const int top = textTop (r, well);
        // The name takes up to 17 of the height left and the core count gets the rest: 30 splits
        // into 17 and 13, while 12 leaves nothing for the count.
        const int a = r.getBottom() - top;
        const int nameHeight = std::min (a, 17);
        g.setColour (selected ? CreateStyle::textBright().withAlpha (0.98f) : CreateStyle::textPrimary().withAlpha (0.94f));
        g.setFont (makeUiFont (11.8f, false));
        drawLine (g, engine.name, { r.getX() + 6, top, std::max (r.getWidth() - 12, 0), nameHeight },
                  juce::Justification::centred);
        if (L.large)
        {
            g.setColour (CreateStyle::textSecondary().withAlpha (selected ? 0.95f : 0.91f));
            g.setFont (makeUiFont (10.5f, false));
            drawLine (g, engine.oneCore ? "1 Core" : "2 Cores",
                      { r.getX() + 6, top + nameHeight, std::max (r.getWidth() - 12, 0), a - nameHeight },
                      juce::Justification::centred);
        }
    }

    // A selected card gets its mark instead of the hover overlay, even while a sweep runs.
    if (selected)
        paintSelectedCardMark (g, r);
    else
        paintHover (g, r, hovered, sheen, tone);
}

juce::Rectangle<int> fitGroupIconBox (juce::Rectangle<int> r, const marivolute::AssetRoleGroup& group)
{
    // The shorter side sets the scale. Anything under 2, an empty r included, becomes 1, so the
    // box never has a negative size.
    int d = std::min (r.getWidth(), r.getHeight());
    if (d < 2)
        d = 1;
    const juce::String title (group.title);
    int w = d, h = d;
    // The shape hangs on the exact title; a renamed group falls back to a square. With d = 50,
    // panels get 49 by 35 and the slider thumb 34 by 50.
    if (title == "Panels")
    {
        w = juce::roundToInt (0.98 * d);
        h = juce::roundToInt (0.7 * d);
    }
    else if (title == "Slider Thumb")
    {
        w = juce::roundToInt (0.68 * d);
    }
    return { r.getX() + (r.getWidth() - w) / 2, r.getY() + (r.getHeight() - h) / 2, w, h };
}

void paintAssetCategoryCard (juce::Graphics& g, juce::Rectangle<int> r, const marivolute::AssetRoleGroup& group,
                             int yours, int missing, int factory, bool hovered, float sheen)
{
    // Missing files outrank everything: 3 present and 1 missing gives the danger tone. Success
    // needs at least one present and none missing; a group with neither is muted.
    const bool ok = yours > 0 && missing == 0;
    const auto tone = ok ? CreateStyle::success() : missing > 0 ? CreateStyle::danger() : CreateStyle::textMuted();
    paintSelectionCardRect (g, r, ok || hovered, tone, ok || missing > 0 ? 0.13f : 0.0f);

    const auto L = computeGridCardLayout (r, 8, 7);
    const int w = r.getWidth(), h = r.getHeight();
    // A wide, low card puts the icon beside its text instead of above it: 200 by 80 is a strip,
    // 200 by 96 is not.
    const bool strip = ! L.compact && w >= 120 && h < 96;
    const auto countsColour = (missing > 0 ? CreateStyle::danger().brighter (0.28f) : CreateStyle::textSecondary())
                                  .withAlpha (0.94f);

    // Shared by the compact and the tall form. The size arrives as a function because it depends
    // on the well's height, which is known only in here. The well is returned so that the tall
    // form can start its text under it.
    auto iconInWell = [&] (auto size)
    {
        const auto well = getGridCardArtBounds (L, 2, 1, 4);
        const auto box = fitGroupIconBox (centredSquare (well, size (well)), group);
        paintArtWell (g, well, tone, ok || hovered);
        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (ok || hovered ? 0.84f : 0.76f);
        paintGroupIcon (g, box, group);
        return well;
    };

    if (L.compact)
    {
        const int m = std::min (w, h);
        // With m = 60 this is 60 - 16 = 44, less 3 is 41, provided the well is at least 45 high;
        // the outer limit keeps it at 1 or more.
        iconInWell ([m] (juce::Rectangle<int> well)
                    { return std::max (1, std::min (well.getHeight() - 4, juce::jlimit (26, 50, m - (m < 62 ? 16 : 20)) - 3)); });
    }
    else if (strip)
    {
        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOpacity (1.0f); // the card's fill leaves a faint colour behind
            paintGroupIcon (g,
                            fitGroupIconBox ({ r.getX() + 9, r.getY() + 7, std::min (std::max (w - 18, 0), 62), std::max (h - 14, 0) },
                                             group),
                            group);
        }
        // The icon's area ends at most 71 from the left edge, so text at 74 clears it; the width
        // of w - 84 leaves 10 free on the right.
        const int x = r.getX() + 74, tw = std::max (w - 84, 0);
        // y and a move together: each line takes its share and the hint gets the rest. A card 50
        // high has 36 to give: 16 for the title, 12 for the counts and 8 for the hint.
        int y = r.getY() + 7, a = std::max (h - 14, 0);

        const int titleHeight = std::min (a, 16);
        g.setColour (CreateStyle::textPrimary().withAlpha (0.92f));
        g.setFont (makeUiFont (11.6f, false));
        drawLine (g, group.title, { x, y, tw, titleHeight }, juce::Justification::centredLeft);
        y += titleHeight;
        a -= titleHeight;

        juce::String counts;
        counts << yours << " uploads  /  " << factory << " factory";
        if (missing > 0)
            counts << "  /  " << missing << " missing";
        const int countsHeight = std::min (a, 12);
        g.setColour (countsColour);
        g.setFont (makeUiFont (10.4f, false));
        drawLine (g, counts, { x, y, tw, countsHeight }, juce::Justification::centredLeft);
        y += countsHeight;
        a -= countsHeight;

        g.setColour (CreateStyle::textSecondary().withAlpha (0.86f));
        g.setFont (makeUiFont (10.0f, false));
        drawLine (g, group.formatHint, { x, y, tw, a }, juce::Justification::centredLeft);
    }
    else
    {
        // 82 percent of the art height, held between 48 and 56: a height of 62 gives 51, and the
        // icon's square is then 48 unless the well is too low for it.
        const int art = juce::jlimit (48, 56, juce::roundToInt (L.artHeight * 0.82));
        const auto well = iconInWell ([art] (juce::Rectangle<int> wl) { return std::max (1, std::min (wl.getHeight() - 4, art - 3)); });

        const int top = textTop (r, well);
        const int a = r.getBottom() - top;
        const int titleHeight = std::min (a, 17);
        const int x = r.getX() + 6, tw = std::max (w - 12, 0);
        g.setColour (CreateStyle::textPrimary().withAlpha (0.94f));
        g.setFont (makeUiFont (11.8f, false));
        drawLine (g, group.title, { x, top, tw, titleHeight }, juce::Justification::centred);

        // The red needs its reason: the missing uploads take the factory
        // count's place on this one line.
        juce::String counts;
        counts << yours << " Yours / ";
        if (missing > 0)
            counts << missing << " missing";
        else
            counts << factory << " Factory";
        g.setColour (countsColour);
        g.setFont (makeUiFont (10.4f, false));
        drawLine (g, counts, { x, top + titleHeight, tw, a - titleHeight }, juce::Justification::centred);
    }

    // Last in all three forms, so the overlay lies over icon and text.
    paintHover (g, r, hovered, sheen, tone);
}

void paintRoleBadge (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& role)
{
    // Only r's corner is used, so the badge keeps its 18 pixels however small r is. The 12 pixel
    // icon starts at 6, which centres it in the plate that starts at 3.
    const float x = (float) r.getX(), y = (float) r.getY();
    g.setColour (juce::Colours::black.withAlpha (0.58f));
    g.fillRoundedRectangle (x + 3.0f, y + 3.0f, 18.0f, 18.0f, 4.0f);
    g.setColour (CreateStyle::borderStrong().withAlpha (0.42f));
    g.drawRoundedRectangle (x + 3.5f, y + 3.5f, 17.0f, 17.0f, 4.0f, 0.5f);
    CreateIcons::drawIcon (g, CreateIcons::iconForAssetRole (role), { x + 6.0f, y + 6.0f, 12.0f, 12.0f },
                           CreateStyle::textBright(), 0.92f);
}

juce::String assetRoleDisplayName (const juce::String& role)
{
    return marivolute::getAssetRoleDisplayName (role);
}
} // namespace marivolute::create
