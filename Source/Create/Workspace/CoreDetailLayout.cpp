/*
 * Turns a rectangle into the places of a core detail's parts, and from those derives the stage
 * cards, the tuning cards and the duplicate tab. computeCoreDetailLayout is the base: it cuts rows
 * from the top down, and the duplicate tab and tuning cards call it again with the same bounds
 * instead of keeping a result, so they follow any change to it. The functions share no state and
 * can be called in any order. The design height and scroll range repeat the layout's fixed sizes
 * as plain sums, so a changed row, gap or margin has to be changed there too.
 */
#include "CoreDetailLayout.h"

#include "PaintingKit.h"

#include <cmath>

namespace marivolute::create
{
CoreDetailLayout computeCoreDetailLayout (juce::Rectangle<int> bounds)
{
    const int w = bounds.getWidth(), h = bounds.getHeight();
    const int margin = w < 360 ? 8 : w < 620 ? 10 : 14;
    const int bottomPad = w < 620 ? 8 : 12;

    const int avail = juce::jmax (w - 2 * margin, 0);
    // The width is kept at 1 or more, so bounds narrower than their two margins still give a
    // usable column. Above 1280 px the spare width is split evenly by cx on the next line.
    const int cw = juce::jmin (juce::jmax (avail, 1), 1280);
    const int cx = bounds.getX() + margin + (avail - cw) / 2;
    const int cy = bounds.getY() + margin;
    const int ch = juce::jmax (juce::jmax (h - margin, 0) - bottomPad, 0);

    CoreDetailLayout L;
    L.content = { cx, cy, cw, ch };

    // Gaps follow the content width, while margins followed the full width. Bounds 630 px wide get
    // 14 px margins but a 602 px content, and so the medium gaps.
    const bool small = cw < 360, medium = cw < 620;
    int y = cy;
    int remaining = ch;
    // Cuts the next row and moves y past it. A size larger than what remains is cut to fit, so
    // once the height runs out the later rows get height 0 at the bottom edge rather than running
    // past the content. Calls with an ignored result are gaps, which makes the order of the calls
    // the order on screen.
    const auto take = [&] (int size)
    {
        const int got = juce::jlimit (0, juce::jmax (remaining, 0), size);
        const juce::Rectangle<int> row (cx, y, cw, got);
        y += got;
        remaining -= got;
        return row;
    };

    // The header card puts its 34 px action row (the page's Back, More and
    // Swap) under its text: below 68 px the eyebrow and the name have no
    // room left above that row and are drawn over each other and the row.
    L.header = take (coreDetailHeaderHeight);
    take (small ? 6 : medium ? 8 : 12);
    L.stageStrip = take (34);
    take (small ? 6 : medium ? 8 : 10);
    L.stageBanner = take (22);
    take (6);

    // What the picture and the controls share, after the gap, caption row
    // and gap between and under them.
    const int shared = remaining - 22;
    const int vmin = cw < 360 ? 90 : cw < 520 ? 108 : 112;
    const int cmin = cw < 360 ? 76 : cw < 520 ? 88 : 90;
    // The picture's preferred height grows with the width: a 680 px content gives 200 + 20 = 220,
    // held between vmin and 280.
    const int design = juce::jlimit (vmin, 280, juce::roundToInt ((double) cw / 3.4) + 20);

    int picture = 0, controls = 0;
    if (shared < vmin + cmin)
    {
        L.compactHeight = true;
        // Too low for both minimums, so the picture gets five ninths and the controls the rest. In
        // a 300 px wide content with 150 px to share that is 83 and 67. The floors of 1 cover a
        // negative share; take still cuts both to what remains.
        picture = juce::jmax (juce::jmin (shared * 5 / 9, vmin), 1);
        controls = juce::jmax (shared - picture, 1);
    }
    else
    {
        // The picture takes its preferred height, or more when the controls would otherwise pass
        // 156, but leaves them cmin. With a 680 px content, 400 px to share gives 244 and 156; 260
        // px gives 170 and 90; 500 px gives 280 and 156, and the last 64 px stay unused.
        picture = juce::jmin (shared - cmin, juce::jmin (juce::jmax (design, shared - 156), 280));
        controls = shared - picture >= cmin ? juce::jmin (shared - picture, 156) : cmin;
    }

    L.visual = take (picture);
    take (4);
    L.captionRow = take (12);
    take (6);
    L.controls = take (controls);

    const int bottom = juce::jmax (L.captionRow.getBottom(), L.controls.getBottom());
    // The frame ends 10 px under the lowest row, not at the bottom of the content, so unused
    // height stays outside the card.
    L.frame = { cx, cy, cw, juce::jmax (juce::jmin (bottom + 10, L.content.getBottom()) - cy, 1) };
    return L;
}

juce::Rectangle<int> getStageCardBounds (juce::Rectangle<int> strip, int index)
{
    if (index < 0 || index > 4)
        return {};
    const int w = strip.getWidth();
    const int cap = w >= 1000 ? 232 : w >= 700 ? 132 : 116;
    // The 16 is the four 4 px gaps between five slots. A 620 px strip would allow 120 px per slot
    // and is capped at 116.
    const int f = juce::jlimit (1, cap, (w - 16) / 5);
    // Centres the five slots, then insets each card 1 px on both sides. In a 620 px strip the
    // slots fill 596 px: card 0 starts at 13 and is 114 px wide, and card 4 ends at 607, leaving
    // 13 px on the right as well.
    const int x = strip.getX() + w / 2 - (5 * f + 16) / 2 + 1 + index * (f + 4);
    return { x, strip.getY(), juce::jmax (f - 2, 0), juce::jlimit (0, 34, strip.getHeight()) };
}

juce::Rectangle<int> getTuningControlAreaBounds (juce::Rectangle<int> r)
{
    if (r.getWidth() <= 23 || r.getHeight() < 48)
        return {};
    const bool tall = r.getHeight() > 109;
    const int dx = tall ? 13 : 8, dy = tall ? 10 : 4;
    // The width floor matters for tall areas: one 24 px wide passes the check above, but two 13 px
    // insets would leave it at -2.
    return { r.getX() + dx, r.getY() + dy, juce::jmax (r.getWidth() - 2 * dx, 0), juce::jmax (r.getHeight() - 2 * dy, 0) };
}

juce::Rectangle<int> getFactoryCoreDuplicateTabBounds (juce::Rectangle<int> detailBounds)
{
    if (isCompactWidth (detailBounds))
        return {};
    const auto header = computeCoreDetailLayout (detailBounds).header;
    const auto S = computeSectionCardLayout (header, 44, true, true);
    auto slot = S.wideAction;
    if (! S.hasWideAction && S.actionsBelow)
    {
        // A header narrower than the wide slot's 560 px still has its action
        // row left of Back and More, clear of the core's art: the tab goes
        // there, so the detail always offers the copy its hint points at.
        int right = S.actions.getX();
        // Starts at the row's left action and moves to 8 px before the leftmost action in use,
        // whatever order they are listed in.
        for (const auto& used : { S.endAction, S.badge, S.smallAction })
            if (! used.isEmpty())
                right = juce::jmin (right, used.getX() - 8);
        // The tab grows leftwards from right, up to 126 px, and stops 44 px into the header. With
        // less than duplicateTabMinimumWidth of room the slot stays empty and no tab is offered.
        const int width = juce::jmin (126, right - (header.getX() + 44));
        slot = width >= duplicateTabMinimumWidth
                   ? juce::Rectangle<int> (right - width, S.actions.getY(), width, S.actions.getHeight())
                   : juce::Rectangle<int>();
    }
    if (slot.isEmpty())
        return {};
    return { slot.getX(), slot.getY() + 3, juce::jmax (slot.getWidth(), 0), juce::jmax (slot.getHeight() - 6, 0) };
}

bool isCompactWidth (juce::Rectangle<int> r)
{
    return r.getWidth() < 220;
}

// The keys come from the catalogue, not from the values stored in the recipe, so their order is
// the same for each recipe using that module. getTuningControlBounds counts this list, so a key
// filtered out here also loses its card.
std::vector<juce::String> getEditableTuningKeys (const UserCoreEntry& core, int stage)
{
    std::vector<juce::String> keys;
    if (stage < 0 || stage >= (int) core.recipe.components.size())
        return keys;
    const auto* module = findSoundModule (core.recipe.components[(size_t) stage].component);
    if (module == nullptr || module->id == macroLfoModuleId)
        return keys;
    for (const auto& group : module->tuningGroups)
        for (const auto& param : group.params)
            if (! param.key.startsWith ("lfoPoint") && ! param.key.startsWith ("lfoNode"))
                keys.push_back (param.key);
    return keys;
}

std::vector<juce::Rectangle<int>> getTuningControlBounds (juce::Rectangle<int> bounds, const UserCoreEntry& core, int stage)
{
    std::vector<juce::Rectangle<int>> cards;
    const auto controls = computeCoreDetailLayout (bounds).controls;
    // Keys beyond the fifth get no card; card i stands for key i of getEditableTuningKeys.
    const int count = juce::jmin ((int) getEditableTuningKeys (core, stage).size(), 5);
    if (controls.isEmpty() || count == 0)
        return cards;

    const bool oneColumn = controls.getWidth() < 520 || count < 2;
    const int columns = oneColumn ? 1 : 2;
    // Four stacked 26 px cards with their 5 px gaps and the 16 px band need 135 px. At 36 px they
    // would need 175, more than the 156 px the layout gives the controls at most.
    const int height = oneColumn ? (count >= 4 ? 26 : 36) : 42;
    const int band = juce::jmin (controls.getHeight(), 16);
    const int rowWidth = juce::jmin (controls.getWidth(), 620);
    const int x0 = controls.getX() + (controls.getWidth() - rowWidth) / 2;
    // Takes the 6 px gaps between columns off before dividing: a 620 px row gives two cards of 307
    // px, or one of 620.
    const int width = juce::jmax ((rowWidth - 6 * columns + 6) / columns, 1);

    // Fills row by row. With two columns, card 3 is in the second column and second row: 313 px
    // right of x0 and 47 px below the band.
    for (int i = 0; i < count; ++i)
        cards.emplace_back (x0 + (i % columns) * (width + 6), controls.getY() + band + (i / columns) * (height + 5), width,
                            height);
    return cards;
}

int coreDetailDesignHeight (int insetWidth)
{
    // Twice the side margin computeCoreDetailLayout picks for the same width; both sets of
    // thresholds have to change together.
    const int margins = insetWidth >= 620 ? 28 : insetWidth < 360 ? 16 : 20;
    const int width = juce::jlimit (1, 1280, insetWidth - margins);
    // The fixed rows and margins of each width class with its smallest
    // picture and controls; the header is the same 68 px in every class.
    return width < 360 ? 346 : width < 520 ? 382 : width < 620 ? 388 : 402;
}

// For example, insets of 340 x 300 need 346 px: 16 of margins, 142 of rows and gaps down to the
// picture, 22 around the caption, and 90 + 76 for picture and controls. The range is then 46.
int coreDetailScrollRange (juce::Rectangle<int> insetBounds)
{
    // The same limit as isCompactWidth, under which there is no full detail to scroll.
    if (insetBounds.getWidth() < 220)
        return 0;
    return juce::jmax (0, coreDetailDesignHeight (insetBounds.getWidth()) - insetBounds.getHeight());
}
} // namespace marivolute::create
