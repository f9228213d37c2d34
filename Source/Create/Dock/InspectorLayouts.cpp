/*
 * Computes the rectangles of the three inspector panels by stacking rows down a column that is
 * clipped to the height left. Each layout function sets aside margins and title, places the
 * preview card beside or above the controls, then takes rows and gaps from a Column in screen
 * order. Reordering those calls therefore moves the controls, and when height runs out the later
 * rows shrink to 0 instead of overlapping. The Appearance and Behavior layouts get their cards
 * from the same public preview functions that other callers can use, so both see the same card.
 */
#include "InspectorLayouts.h"

#include <cmath>

namespace marivolute::create::inspectors
{
namespace
{
using juce::jlimit;
using juce::jmax;
using juce::jmin;
using Rect = juce::Rectangle<int>;

/** A column filled from the top: each take hands out min(what is left,
    amount) rows and moves the top below them. */
struct Column
{
    // h is the room still left, not the starting height, and must start at 0 or more. take moves y
    // and h by the same amount, so bottom() stays put unless a caller changes h itself, as
    // layoutValueText does.
    int x = 0, y = 0, w = 0, h = 0;

    int take (int amount)
    {
        // A negative amount counts as 0, so the column never moves back up. With h at 20, take
        // (34) returns 20 and leaves nothing.
        const int got = jmin (h, jmax (amount, 0));
        y += got;
        h -= got;
        return got;
    }

    /** A full-width row of take (amount), as a rectangle. */
    Rect row (int amount)
    {
        // The top has to be read before take moves y.
        const int top = y;
        const int got = take (amount);
        return { x, top, w, got };
    }

    int bottom() const noexcept { return y + h; }
};

// Needed for controls inset by 1 px on each side: a row clipped to height 0 would otherwise come
// out as -2.
Rect nonNegative (int x, int y, int w, int h) { return { x, y, jmax (w, 0), jmax (h, 0) }; }
} // namespace

//==============================================================================
namespace
{
/** The preview stands beside the controls when both fit. A faceplate in a
    96 px column beside them was a miniature nobody could judge, so the
    Background kind stacks its wide art above the controls below 400 px. */
bool appearancePreviewBeside (int width, int height, CreateElementKind kind)
{
    // Both sizes are what remains after margins and title. For a single control the card moves
    // beside the controls from a panel of 252 x 244 on, since 252 - 32 = 220 and 244 - 28 - 46 =
    // 170.
    return width >= (kind == CreateElementKind::background ? 400 : 220) && height >= 170;
}
} // namespace

bool appearancePreviewShowsFaceplate (int previewWidth, CreateElementKind kind)
{
    return kind == CreateElementKind::background || previewWidth >= appearanceFaceplatePreviewWidth;
}

int appearancePreviewHeight (int previewWidth, CreateElementKind kind)
{
    const int w = jmax (previewWidth, 0);
    if (! appearancePreviewShowsFaceplate (w, kind))
        return w + 28; // square art between the card's insets, over the plate strip
    // The miniature faceplate (1.92 : 1, 2 px inside the art area) between
    // 18 px insets, over the 28 px plate strip.
    const int face = (int) std::ceil ((double) jmax (w - 40, 0) / 1.92) + 4;
    // At a width of 240, 200 / 1.92 rounds up to 105, so face is 109 and the card is 173 high, or
    // 145 for the background, which has no plate strip.
    return face + 36 + (kind == CreateElementKind::background ? 0 : 28);
}

Rect appearancePreviewArea (Rect bounds, CreateElementKind kind)
{
    // These margins and the 46 px kept for the title are repeated in appearanceControlsColumn.
    // Both must change together, or the card and the controls start at different heights.
    const int d = jmax (bounds.getWidth() - 32, 0);
    int e = jmax (bounds.getHeight() - 28, 0);
    const int m = jmin (e, 46);
    const int top = bounds.getY() + 14 + m;
    e -= m;

    if (appearancePreviewBeside (d, e, kind))
    {
        int g = 0;
        if (d < 400)
        {
            // A d of 220 gives 92, raised to 96; a d of 300 gives 126, cut to 108.
            g = jlimit (96, 108, d * 42 / 100);
        }
        else
        {
            const int q = d * 46 / 100;
            // A d of 400 gives 184, raised to 190. A d of 800 gives 368, which the background
            // keeps and other kinds cut to 340.
            g = q < 190 ? 190 : jmin (q, kind == CreateElementKind::background ? 390 : 340);
        }
        // As high as what it shows: a card reaching the panel's bottom put
        // its art out of view, far below the tabs.
        const int pw = jmin (d, g);
        return { bounds.getX() + 16, top, pw, jmin (e, appearancePreviewHeight (pw, kind)) };
    }

    // An e of 400 gives 184, while 200 gives 92, raised to 150. The jmin below then keeps the card
    // inside a panel with less than that left.
    const int h = jlimit (150, 230, e * 46 / 100);
    return { bounds.getX() + 16, top, d, jmin (e, h) };
}

ControlsColumn appearanceControlsColumn (int width, int height, CreateElementKind kind)
{
    int x = 16, w = jmax (width - 32, 0), h = jmax (height - 28, 0);
    const int m = jmin (h, 46);
    int y = 14 + m;
    h -= m;

    const auto preview = appearancePreviewArea ({ 0, 0, width, height }, kind);
    if (appearancePreviewBeside (w, h, kind))
    {
        // For a single control in a 332 x 400 panel, w is 300 and the preview 108, so s is 116 and
        // the column starts at x 132 with a width of 184.
        const int s = jmin (w, preview.getWidth() + (w < 400 ? 8 : 16));
        x += s;
        w -= s;
    }
    else
    {
        const int s = jmin (h, preview.getHeight() + 12);
        y += s;
        h -= s;
    }
    // Judged after the preview has taken its share, so a stacked preview can make the column
    // compact through its height alone.
    return { { x, y, w, h }, w < 180 || h < 260 };
}

AppearanceLayout layoutAppearance (int width, int height, CreateElementKind kind, bool showsCoreButtons)
{
    AppearanceLayout out;
    out.title = { 16, 12, jmax (width - 32, 0), jmin (jmax (height - 24, 0), 34) };
    out.preview = appearancePreviewArea ({ 0, 0, width, height }, kind);
    out.column = appearanceControlsColumn (width, height, kind);

    const bool compact = out.column.compact;
    const auto& a = out.column.area;
    Column c { a.getX(), a.getY(), a.getWidth(), a.getHeight() };
    const int t = compact ? 26 : 34;
    const int u = compact ? 3 : 8;
    const int x = c.x, w = c.w;

    {
        const int rowY = c.y;
        const int rowH = c.take (compact ? 14 : 22);
        if (showsCoreButtons)
        {
            // The state label sits against the right edge and takes half the row, between 50 and
            // 96 px. At w 184 it gets 92, the gap 6 and the asset label 86. Capping the gap at
            // rest keeps the asset label from going negative.
            const int stateW = jmin (w, jlimit (50, 96, w / 2));
            const int rest = w - stateW;
            const int gap = jmin (rest, compact ? 3 : 6);
            out.visualStateLabel = { x + rest, rowY, stateW, rowH };
            out.assetLabel = { x, rowY, rest - gap, rowH };
        }
        else
        {
            out.assetLabel = { x, rowY, w, rowH };
        }
    }

    if (showsCoreButtons)
    {
        const auto row = c.row (t);
        // The buttons are equal, so an odd pixel stays unused: w 185 with a gap of 8 gives 88 and
        // 88.
        const int bw = jmin (w, jmax ((w - u) / 2, 1));
        const int gap = jmin (w - bw, u);
        out.core1 = { x, row.getY(), bw, row.getHeight() };
        out.core2 = { x + bw + gap, row.getY(), jmin (w - bw - gap, bw), row.getHeight() };
        c.take (compact ? 3 : 10);
    }

    out.variantBox = c.row (t);
    c.take (compact ? 3 : 12);

    {
        const auto row = c.row (t);
        out.replace = nonNegative (x, row.getY() + 1, jmin (w, 132), row.getHeight() - 2);
    }

    c.take (u);
    {
        const auto row = c.row (t);
        const int g2 = compact ? 4 : 8;
        // Unlike the core buttons, the second button here takes all that is left: w 185 with a gap
        // of 8 gives 88 and 89.
        const int rw = jmin (w, jmax ((w - g2) / 2, 1));
        const int gap = jmin (w - rw, g2);
        out.reset = nonNegative (x, row.getY() + 1, rw, row.getHeight() - 2);
        out.applyAll = nonNegative (x + rw + gap, row.getY() + 1, w - rw - gap, row.getHeight() - 2);
    }

    c.take (compact ? 3 : 10);
    out.hint = c.row (compact ? 18 : 38);
    return out;
}

//==============================================================================
namespace
{
struct BehaviorColumn
{
    int x = 0, y = 0, colW = 0, room = 0;
};

// Used by both behaviorPreviewArea and layoutBehavior, so the card and the controls start from the
// same corner and share the same room.
BehaviorColumn behaviorColumn (Rect bounds)
{
    const int c = jmax (bounds.getWidth() - 32, 0);
    int e = jmax (bounds.getHeight() - 24, 0);
    const int m = jmin (e, 42);
    BehaviorColumn col;
    col.x = bounds.getX() + 16;
    col.y = bounds.getY() + 12 + m;
    e -= m;

    if (c < 400)
    {
        col.colW = c;
        col.room = jmax (jmin (e, 430), 0);
    }
    else
    {
        col.colW = jmin (c, 720);
        // Centres the capped column: a panel 900 wide has c at 868 and colW at 720, so x is 16 +
        // 434 - 360 = 90, leaving 90 px on the right too.
        col.x += c / 2 - col.colW / 2;
        col.room = jmin (e, 320);
    }
    return col;
}
} // namespace

Rect behaviorPreviewArea (Rect bounds)
{
    const auto col = behaviorColumn (bounds);
    const int colW = col.colW, room = col.room;

    // Too narrow for two columns, so the card takes the full width on top: a room of 390 gives
    // 130, and 300 gives 100, raised to 104.
    if (colW < 220)
        return { col.x, col.y, colW, jmin (room, jlimit (104, 132, room / 3)) };

    const int k = colW >= 560 ? 180 : colW >= 400 ? 112 : jlimit (78, 96, colW * 34 / 100);
    // The card never exceeds a third of the column, whatever k allows. At 720 that is k's 180
    // rather than 240; at 220 it is 73, although k is 78.
    const int w = jmin (colW, jmin (colW / 3, k));
    // Below 400 px, a room of 430 gives 266, while 200 gives 124, raised to 136.
    const int h = colW >= 400 ? jmax (jmin (room, 220), 0) : jmax (jmin (room, jmax (136, room * 62 / 100)), 0);
    return { col.x, col.y, w, h };
}

BehaviorLayout layoutBehavior (int width, int height, BehaviorRows rows)
{
    BehaviorLayout out;
    const Rect bounds { 0, 0, width, height };
    out.title = { 16, 12, jmax (width - 32, 0), jmin (jmax (height - 24, 0), 24) };
    out.preview = behaviorPreviewArea (bounds);

    const auto col = behaviorColumn (bounds);
    Column c { col.x, col.y, col.colW, col.room };
    // This must be the same 220 px limit that behaviorPreviewArea uses; otherwise the controls
    // would be placed for a card on the other side and overlap it.
    if (col.colW < 220)
    {
        c.take (out.preview.getHeight());
        c.take (14);
    }
    else
    {
        const int pw = out.preview.getWidth();
        const int gap = jmin (c.w - pw, c.w < 400 ? 8 : 16);
        c.x += pw + gap;
        c.w -= pw + gap;
    }

    // The width tested is the whole panel's, but c.h is what a stacked preview has left.
    const bool compact = width < 400 || c.h < 260;
    out.compact = compact;
    const int x = c.x, w = c.w;

    if (rows.hasParameter)
    {
        const int blockY = c.y;
        const int block = c.take (compact ? 44 : 72);
        const int labelH = jmin (block, compact ? 16 : 24);
        out.defaultLabel = { x, blockY, w, labelH };
        // The label is served first when the block is clipped: a compact block of 20 px leaves the
        // control 4 px. Slider and toggle share this place, and only the one in use is set.
        const Rect control { x, blockY + labelH, w, jmin (block - labelH, compact ? 24 : 34) };
        (rows.isCoreSwitch ? out.defaultToggle : out.defaultSlider) = control;
        c.take (compact ? 6 : 12);
    }

    if (rows.hasFeel)
    {
        const int left = c.h;
        // Splits what is left after the heading, subtitle, gap and reset row between the sliders.
        // With c.h at 260 before the parameter block, left is 176, and three sliders get 94 / 3 =
        // 31 px each.
        const int rh = compact ? 24 : jlimit (28, 36, (left - 22 - 18 - 8 - 34) / (rows.hasResponse ? 3 : 2));
        out.feelLabel = c.row (compact ? 18 : 22);
        out.subtitle = c.row (compact ? 14 : 18);
        c.take (compact ? 4 : 8);

        const int lw = jmin (w, compact ? 42 : 50);
        // Each call takes the next row from c, so the order of the calls is the order on screen.
        auto feelRow = [&] (Rect& label, Rect& slider)
        {
            const auto row = c.row (rh);
            label = { x, row.getY(), lw, row.getHeight() };
            slider = { x + lw, row.getY(), w - lw, row.getHeight() };
        };
        feelRow (out.dragLabel, out.dragSlider);
        feelRow (out.wheelLabel, out.wheelSlider);
        if (rows.hasResponse)
            feelRow (out.responseLabel, out.responseSlider);

        const int bw = jmin (w, 86);
        const auto row = c.row (compact ? 28 : 34);
        out.reset = nonNegative (x + w - bw + 1, row.getY() + 1, bw - 2, row.getHeight() - 2);
    }
    return out;
}

//==============================================================================
ValueTextLayout layoutValueText (int width, int height)
{
    ValueTextLayout out;
    Column c { 16, 12, jmax (width - 32, 0), jmax (height - 24, 0) };
    out.title = c.row (24);
    c.take (14);
    // Taken after the title, so on a very short panel the title keeps its height and the footnote
    // loses out.
    c.h -= jmin (c.h, 34); // kept free at the bottom for the footnote

    const int w = c.w;
    const bool wide = w >= 220 && c.h >= 170;
    const bool compact = w < 400 || c.h < 250;
    out.wide = wide;
    out.compact = compact;

    Column controls;
    if (! wide)
    {
        const int top = c.y;
        // A w of 200 with 390 px left gives 130. take clips the result when less is left than the
        // lower limit.
        const int ph = c.take (w < 360 ? jlimit (116, 138, c.h / 3) : jlimit (150, 220, c.h * 44 / 100));
        out.preview = { 16, top, w, ph };
        c.take (w < 360 ? 12 : 14);
        // Copied only after the preview and its gap have been taken, so the controls start below
        // them.
        controls = c;
    }
    else
    {
        const int q = compact ? jlimit (84, 112, w * 38 / 100) : jlimit (150, 300, w * 38 / 100);
        const int pw = jmin (w, q);
        // The height follows the wished width q. At w 300, q is 114 cut to 112 and the card is 92
        // high; at w 800, q is 304 cut to 300 and 255 is cut to 240.
        const int wantedH = compact ? jlimit (76, 96, (int) std::lround (0.82 * q))
                                    : jlimit (160, 240, (int) std::lround (0.85 * q));
        const int ph = jmax (jmin (c.h, wantedH), 0);
        const int g = jmin (w - pw, compact ? 8 : 16);
        out.preview = { 16, c.y, pw, ph };
        controls = { 16 + pw + g, c.y, w - pw - g, c.h };
    }

    {
        const auto& p = out.preview;
        const int px = p.getX(), py = p.getY(), pw = p.getWidth(), ph = p.getHeight();
        // These branches repeat the conditions that sized the card above, so each card size gets
        // its own insets.
        if (compact)
            out.previewLabel = { px + 5, py + 8, jmax (pw - 10, 0), jmax (jmax (ph - 16, 0) - 8, 0) };
        else if (! wide && w < 360)
            out.previewLabel = { px + 12, py + 14, jmax (pw - 24, 0), jmax (jmax (ph - 28, 0) - 4, 0) };
        else
            out.previewLabel = { px + 16, py + 18, jmax (pw - 32, 0), jmax (jmax (ph - 36, 0) - 24, 0) };
    }

    const int x = controls.x, cw = controls.w;
    const int lw = jmin (cw, compact ? 36 : 54);
    const int r = compact ? 28 : 36;

    {
        const auto row = controls.row (r);
        out.fontLabel = { x, row.getY(), lw, row.getHeight() };
        out.fontBox = nonNegative (x + lw, row.getY() + 1, cw - lw, row.getHeight() - 2);
        controls.take (compact ? 5 : 12);
    }
    {
        const auto row = controls.row (r);
        out.sizeLabel = { x, row.getY(), lw, row.getHeight() };
        out.sizeSlider = { x + lw, row.getY(), cw - lw, row.getHeight() };
        controls.take (compact ? 6 : 14);
    }
    out.colourLabel = controls.row (compact ? 18 : 22);
    controls.take (compact ? 3 : 7);
    {
        const auto row = controls.row (compact ? 28 : 34);
        // Compact buttons split the row, larger ones keep a fixed width. At cw 150 in compact
        // form, both get 73 px around a 4 px gap, before the 1 px inset.
        const int bw0 = compact ? jmax ((cw - 4) / 2, 1) : 86;
        const int bw = jmin (cw, bw0);
        const int gb = jmin (cw - bw, compact ? 4 : 8);
        out.base = nonNegative (x + 1, row.getY() + 1, bw - 2, row.getHeight() - 2);
        out.pick = nonNegative (x + 1 + bw + gb, row.getY() + 1, jmin (cw - bw - gb, bw0) - 2, row.getHeight() - 2);
    }
    controls.take (compact ? 5 : 12);
    {
        // Last in the column, so this is the first button to lose height when the panel is short.
        const auto row = controls.row (compact ? 28 : 34);
        out.resetStyle = nonNegative (x + 1, row.getY() + 1, jmin (cw, 124) - 2, row.getHeight() - 2);
    }
    return out;
}
} // namespace marivolute::create::inspectors
