/*
 * Divides the sound page into title, tabs, an optional core row and content, then divides such an
 * area further for cards, module, tuning or picture views. JUCE's removeFrom calls cut a strip off
 * the rectangle they are called on, so their order is the order on screen, and a strip is clipped
 * once the space runs out. soundChainViewArea repeats the page layout and takes off the heading
 * band, which gives the area below it. All results are returned by value and nothing is shared.
 */
#include "SoundChainLayout.h"

#include <algorithm>

namespace marivolute::create
{
namespace
{
constexpr int tabGap = 6;
constexpr int tabHeight = 34;
constexpr int tabRowPitch = 38;
constexpr int cardGap = 6;
constexpr int maxInspectorWidth = 1060;
} // namespace

int soundChainHeadingBand (int contentHeight, int panelWidth) noexcept
{
    return std::max (0, std::min (contentHeight, panelWidth < soundChainWideFrom ? 28 : 44));
}

SoundChainLayout computeSoundChainLayout (juce::Rectangle<int> bounds, bool withCoreRow) noexcept
{
    SoundChainLayout layout;
    const int w = bounds.getWidth();
    layout.compact = w < 500;

    auto r = bounds.reduced (layout.compact ? 10 : 14, bounds.getHeight() < 340 ? 8 : 12);

    if (w < 760)
    {
        layout.title = r.removeFromTop (24);
        r.removeFromTop (8);
        // 72 px holds two rows of tabs: one pitch of 38 plus a height of 34.
        layout.tabs = r.removeFromTop (w < 420 ? 72 : 34);
    }
    else
    {
        auto row = r.removeFromTop (36);
        layout.title = row.removeFromLeft (132);
        row.removeFromLeft (16);
        layout.tabs = row;
    }

    const int columns = w < 420 ? 3 : 5;
    // At w 400 the tab strip is 380 wide, so three columns get (380 - 12) / 3 = 122 px each.
    const int tabWidth = std::max (0, (layout.tabs.getWidth() - tabGap * (columns - 1)) / columns);
    for (int i = 0; i < numSoundChainViews; ++i)
        layout.tabRects[(size_t) i] = { layout.tabs.getX() + (i % columns) * (tabWidth + tabGap),
                                        layout.tabs.getY() + (i / columns) * tabRowPitch,
                                        tabWidth, tabHeight };

    r.removeFromTop (16);

    if (withCoreRow)
    {
        layout.coreRow = r.removeFromTop (34);
        r.removeFromTop (8);
    }

    layout.content = r.withHeight (std::max (0, r.getHeight() - 4));
    return layout;
}

juce::Rectangle<int> soundChainViewArea (juce::Rectangle<int> bounds, bool withCoreRow) noexcept
{
    auto content = computeSoundChainLayout (bounds, withCoreRow).content;
    // The band is chosen by the full panel width, not by the narrower content.
    content.removeFromTop (soundChainHeadingBand (content.getHeight(), bounds.getWidth()));
    return content;
}

ChainCardGrid computeChainCardGrid (juce::Rectangle<int> area, int moduleCount) noexcept
{
    ChainCardGrid result;
    // Capped at the size of the cards array, which the loop below fills by index.
    const int count = std::clamp (moduleCount, 0, ChainCardGrid::maxCards);
    if (count == 0 || area.isEmpty())
        return result;

    int columns = count, rows = 1, gridHeight = 0;
    if (area.getWidth() < 360 && count > 3)
    {
        columns = 3;
        // Rounds up: 5 cards need (5 + 2) / 3 = 2 rows.
        rows = (count + 2) / 3;
        gridHeight = std::clamp (area.getHeight() / 2, 104, 132);
    }
    else if (area.getWidth() < soundChainWideFrom || area.getHeight() < 300)
    {
        gridHeight = std::clamp (area.getHeight() / 5, 64, 78);
    }
    else
    {
        gridHeight = std::clamp (area.getHeight() / 5, 92, 108);
    }

    gridHeight = std::min (gridHeight, area.getHeight());
    result.grid = area.withHeight (gridHeight);

    // A grid 120 high with two rows gives (120 - 6) / 2 = 57 px a card. The floor of 1 keeps cards
    // from vanishing in a tiny area.
    const int cardHeight = std::max (1, (gridHeight - cardGap * (rows - 1)) / rows);
    const int cardWidth = std::max (1, (area.getWidth() - cardGap * (columns - 1)) / columns);

    int placed = 0;
    for (int row = 0; placed < count; ++row)
    {
        const int inRow = std::min (columns, count - placed);
        // Each row is centred by its own number of cards, so 5 cards in 3 columns put the last 2
        // under the middle of the first row.
        int x = area.getX() + area.getWidth() / 2 - ((cardWidth + cardGap) * inRow - cardGap) / 2;
        const int y = area.getY() + row * (cardHeight + cardGap);
        for (int k = 0; k < inRow; ++k, x += cardWidth + cardGap)
            result.cards[(size_t) placed++] = { x, y, cardWidth, cardHeight };
    }

    result.count = count;
    return result;
}

ModuleLayout computeModuleViewLayout (juce::Rectangle<int> area) noexcept
{
    ModuleLayout layout;
    juce::Rectangle<int> r (area.getX() + 8, area.getY() + 7,
                            std::max (0, area.getWidth() - 16), std::max (0, area.getHeight() - 14));
    // The side is cut first and is at least 220 wide, so in a narrow area the body is what
    // shrinks, down to 0.
    const int sideWidth = std::clamp (juce::roundToInt (0.28f * (float) r.getWidth()), 220, 300);
    layout.side = r.removeFromRight (sideWidth);
    r.removeFromRight (12);
    layout.body = r;
    return layout;
}

ModuleLayout computeModuleTuneLayout (juce::Rectangle<int> area) noexcept
{
    if (area.getWidth() >= soundChainWideModuleFrom)
        return computeModuleViewLayout (area);

    ModuleLayout layout;
    auto r = area.reduced (12);
    layout.head = r.removeFromTop (30);
    // Here side is a 96 px piece at the right end of the head, not a full-height column.
    layout.side = layout.head.removeFromRight (96);
    r.removeFromTop (10);
    layout.body = r;
    layout.narrow = true;
    return layout;
}

TuneViewLayout computeTuneViewLayout (juce::Rectangle<int> rect, int paramCount, bool showVisual, bool narrow) noexcept
{
    TuneViewLayout layout;
    const int n = std::clamp (paramCount, 0, 4);
    layout.header = rect.removeFromTop (narrow ? 44 : 52);
    // Narrow params take 56 px each, less 8 after the last, so 3 need 160. Zero is handled apart,
    // as the formula would give -8.
    layout.paramBlock = rect.removeFromTop (n == 0 ? 0 : (narrow ? 56 * n - 8 : 202));

    // Room for the label row and a picture whose plot keeps 60 px between
    // its insets (a 150 px picture); a shorter picture squashed its axis labels
    // on top of each other.
    const int minHeight = (narrow ? 4 : 12) + 24 + 150;
    const int minWidth = narrow ? 120 : 300;
    // That is 186 px in the wide form and 178 in the narrow one. Otherwise labelRow and visual
    // stay empty.
    if (showVisual && rect.getHeight() >= minHeight && rect.getWidth() >= minWidth)
    {
        rect.removeFromTop (narrow ? 4 : 12);
        layout.labelRow = rect.removeFromTop (24);
        layout.visual = rect;
    }
    return layout;
}

VisualViewLayout computeVisualViewLayout (juce::Rectangle<int> rect, bool enabled, int minimumVisualHeight) noexcept
{
    VisualViewLayout layout;
    const auto whole = rect;
    if (! enabled)
    {
        layout.info = rect;
        return layout;
    }

    if (rect.getWidth() >= soundChainWideFrom && rect.getHeight() >= 190)
    {
        // The 18 px is the title strip removed below, so this tests the height the picture would
        // really get.
        if (rect.getHeight() - 18 < minimumVisualHeight)
        {
            layout.info = whole;
            return layout;
        }
        layout.side = true;
        layout.info = rect.removeFromRight (std::clamp (rect.getWidth() * 31 / 100, 210, 260));
        rect.removeFromRight (8);
        layout.title = rect.removeFromTop (18);
        layout.visual = rect;
        return layout;
    }

    const int width = rect.getWidth();
    layout.title = rect.removeFromTop (18);
    const int h = rect.getHeight();
    const int infoHeight = h < 180 ? std::min (h / 3, 48) : std::clamp (h / 4, 64, 94);
    const int fitted = std::clamp (juce::roundToInt ((double) width / 1.7), 120, 320);
    // Takes the smallest of the room left, the height fitted to the width and h. A 400 x 300 area
    // has h at 282 and infoHeight at 70, so 204 is left; fitted is 235, and the picture gets 204.
    const int visualHeight = std::min ({ std::max (0, h - infoHeight - 8), fitted, h });
    if (visualHeight < minimumVisualHeight)
    {
        // A picture squeezed below what it needs shows only its caption.
        layout = {};
        // whole is used because rect has already lost its title strip.
        layout.info = whole;
        return layout;
    }
    layout.visual = rect.removeFromTop (visualHeight);
    rect.removeFromTop (8);
    layout.info = rect.removeFromTop (infoHeight);
    return layout;
}

juce::Rectangle<int> soundChainInspectorArea (juce::Rectangle<int> viewArea, SoundChainView view) noexcept
{
    auto a = viewArea;
    if (a.getWidth() > maxInspectorWidth)
        a = a.withX (a.getX() + (a.getWidth() - maxInspectorWidth) / 2).withWidth (maxInspectorWidth);
    // The limit depends on the width after the cap above, and only the module view has one.
    if (view == SoundChainView::module)
        a = a.withHeight (std::min (a.getHeight(), a.getWidth() < soundChainWideModuleFrom ? 520 : 420));
    return a;
}

} // namespace marivolute::create
