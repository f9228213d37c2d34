/*
 * Computes rectangles for the dock and its scrolled body from sizes and visibility flags, keeping
 * no state between calls. computeFrame splits the dock between the viewport and the tour card, or
 * leaves just one button when compact. computeBody returns early for the engine panel and the
 * all-controls page; other views get a header first, whose height y0 decides where the inspector
 * or the sound page begins. A rectangle that no branch sets stays empty.
 */
#include "DockLayout.h"

#include "TourCardLayout.h"

namespace marivolute::create::docklayout
{
namespace
{
// The reserve is the body height the tour card may not take; the gap separates the card from the
// viewport above it.
constexpr int tourCardReserve = 132, tourCardGap = 6;
constexpr int allControlsColumn = 92, narrowHeaderWidth = 560;
constexpr int tabGap = 7, tabHeight = 30, tabRow = 40;
} // namespace

bool isCompact (int width, int height) noexcept
{
    return width < compactWidth || height < compactHeight;
}

Frame computeFrame (int w, int h, bool tourActive) noexcept
{
    Frame f;
    if (isCompact (w, h))
    {
        f.compact = true;
        f.engineBuilderButton = { (w - 150) / 2, (h - 28) / 2 + 46, 150, 28 };
        return f;
    }

    const int bx = 8, by = 10, bw = juce::jmax (w - 16, 0);
    int bh = juce::jmax (h - 20, 0);
    f.overlay = { 0, 0, w, h };

    if (tourActive)
    {
        // With h 400 the body is 380 high, so the card may take up to 248. If the width's limit is
        // 200, the card spans y 190 to 390 and the viewport, less the gap, y 10 to 184.
        const int cardH = juce::jmin (juce::jmax (bh - tourCardReserve, 0), tourcard::cardHeightLimit (w));
        if (cardH > 0)
        {
            f.card = { bx, by + bh - cardH, bw, cardH };
            bh -= cardH;
            if (bh > tourCardGap)
                bh -= tourCardGap;
        }
    }
    f.viewport = { bx, by, bw, bh };
    return f;
}

Body computeBody (const BodyInput& in)
{
    Body b;
    const auto& vis = in.visibility;
    const int viewW = juce::jmax (in.viewWidth, 0), viewH = juce::jmax (in.viewHeight, 0);
    // Content is at least 520 high, so a view 400 high scrolls, and the bar takes 12 px from the
    // content's width.
    const int contentH = juce::jmax (viewH, minContentHeight);
    const bool tallContent = contentH > viewH;

    // Tested before the view, so a visible engine panel wins over whatever vis.view says.
    if (vis.enginePanel)
    {
        b.verticalScrollBar = tallContent;
        const int contentW = juce::jmax (viewW - (tallContent ? scrollBarThickness : 0), 0);
        b.enginePanel = { 0, 0, contentW, contentH };
        b.contentSize = { contentW, contentH };
        return b;
    }

    // The inspector, the all-controls page and the sound page.
    b.verticalScrollBar = tallContent;
    const int contentW = juce::jmax (viewW - (tallContent ? scrollBarThickness : 0), 0);

    if (vis.view == DockView::allControls)
    {
        b.topologyPanel = { 0, 0, contentW, contentH };
        b.contentSize = { contentW, contentH };
        return b;
    }

    // Header: the selection's name, kind and parameter, and "All Controls".
    int y0 = 0;
    if (vis.allControlsButton)
    {
        const int bw = juce::jmin (contentW, allControlsColumn);
        b.allControlsButton = { 2, 2, juce::jmax (bw - 4, 0), 32 };
        int rest = contentW - bw;
        const int gap = juce::jmin (rest, 8);
        const int x = bw + gap;
        rest -= gap;

        if (contentW < narrowHeaderWidth)
        {
            b.targetLabel = { x, 2, juce::jmax (rest, 0), 32 };
            b.targetDetailLabel = { 2, 38, juce::jmax (contentW - 4, 0), 20 };
            y0 = 64;
        }
        else
        {
            // Two fifths of the rest, held between 120 and 200. At contentW 560 the rest is 460,
            // so the name gets 184 and the detail 266 from x 294, ending at the right edge.
            const int lw = juce::jmin (rest, juce::jmin (juce::jmax (2 * rest / 5, 120), 200));
            b.targetLabel = { x, 2, juce::jmax (lw, 0), 32 };
            rest -= lw;
            const int gap2 = juce::jmin (rest, 10);
            b.targetDetailLabel = { x + lw + gap2, 2, juce::jmax (rest - gap2, 0), 32 };
            y0 = 44;
        }
    }
    else
    {
        b.targetLabel = { 2, 0, juce::jmax (contentW - 4, 0), 28 };
    }
    // Cleared after the header is laid out, so y0 keeps its value and the content below does not
    // shift when the detail is hidden.
    if (! vis.targetDetailLabel)
        b.targetDetailLabel = {};

    if (vis.view == DockView::inspector)
    {
        int n = 0;
        for (const bool shown : vis.tabButtons)
            n += shown ? 1 : 0;

        int y = y0;
        if (n > 0)
        {
            // Hidden tabs take neither width nor gap. Three tabs in 588 px get 191 each, and the
            // pixel lost by the division stays free at the right.
            const int tw = (contentW - tabGap * (n - 1)) / n;
            int x = 0, rest = contentW;
            for (int i = 0; i < numInspectorTabs; ++i)
            {
                if (! vis.tabButtons[(size_t) i])
                    continue;
                const int t = juce::jmin (rest, tw);
                b.tabButtons[(size_t) i] = { x + 1, y0 + 1, juce::jmax (t - 2, 0), tabHeight };
                const int g = juce::jmin (rest - t, tabGap);
                x += t + g;
                rest -= t + g;
            }
            y = y0 + tabRow;
        }

        int ix = 0, iw = contentW;
        if (vis.topologyPanel)
        {
            const int topW = juce::jmin (juce::jmax (contentW * 34 / 100, 300), 360);
            // An unset callback counts as 0, and the map then fills the height left below y.
            const int wanted = in.topologyPreferredHeight != nullptr ? in.topologyPreferredHeight (topW) : 0;
            b.topologyPanel = { 0, y, topW, juce::jmax (wanted, contentH - y) };
            ix = topW + 10;
            iw = juce::jmax (contentW - topW - 10, 220);
        }
        // Every shown panel gets the same rectangle, as they share one place.
        for (int i = 0; i < numInspectorTabs; ++i)
            if (vis.inspectorPanels[(size_t) i])
                b.inspectorPanels[(size_t) i] = { ix, y, iw, juce::jmax (contentH - y, 0) };
        b.contentSize = { contentW, contentH };
        return b;
    }

    if (vis.view == DockView::sound)
    {
        const int y = y0;
        const int available = contentW - scrollBarThickness;
        const int chainH = juce::jmax (available < 420 ? 640 : 580, contentH - y);
        const int bottom = y + chainH;
        // Decided anew, since the chain has its own minimum height. In a view 600 high with y 44,
        // a chain of 580 ends at 624 and needs the bar, although 600 exceeds minContentHeight.
        b.verticalScrollBar = bottom > viewH;
        const int sb = b.verticalScrollBar ? scrollBarThickness : 0;
        b.soundChainPanel = { 0, y, juce::jmax (viewW - sb, 0), chainH };
        b.contentSize = { b.soundChainPanel.getWidth(), bottom };
        return b;
    }

    b.contentSize = { contentW, contentH };
    return b;
}
} // namespace marivolute::create::docklayout
