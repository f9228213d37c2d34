/*
 * Turns the header's size and a few state flags into pixel rectangles and visibility flags;
 * nothing here draws or keeps state between calls. The faceplate half adds up the row at full
 * widths, then takes the overflow out of one width after another. The Create half runs in a fixed
 * order: the flags say what has room, the strip's slots are counted from those flags, and the tabs
 * are then placed in the slots.
 */
#include "TopHeaderBarGeometry.h"

#include <cmath>

namespace marivolute::ui
{
namespace
{
juce::Rectangle<int> centredTab (float cx, float cy, int w, int h) noexcept
{
    return { rnd (cx - (float) w / 2.0f), rnd (cy - (float) h / 2.0f), w, h };
}
} // namespace

int headerFaceplateWidth (int width, bool createOpen, bool detached, int createFaceplateWidth) noexcept
{
    if (detached)
        return 0;
    if (! createOpen)
        return width;
    const int w = createFaceplateWidth > 0 ? createFaceplateWidth : width;
    return juce::jlimit (1, juce::jmax (width, 1), w);
}

float headerSectionScale (int headerHeight) noexcept { return juce::jmax ((float) headerHeight / 56.0f, 0.25f); }

HeaderFaceplateLayout layoutHeaderFaceplate (int F, int H, bool selectorAttached, bool faceplateCovered,
                                             bool drawerOpen) noexcept
{
    const float s = headerSectionScale (H);
    HeaderFaceplateLayout out;

    const int ctrlH = juce::jlimit (28, 34, rnd (32 * s));
    const int topY = juce::jmax ((H - ctrlH) / 2, 0);
    const int pad = juce::jmax (rnd (14 * s), 8);
    const int gapSmall = juce::jmax (rnd (4 * s), 2);
    const int gapTrim = juce::jmax (rnd (8 * s), 4);
    const int gapBox = juce::jmax (F < rnd (520 * s) ? rnd (10 * s) : rnd (16 * s), 8);
    const int tightGap = juce::jmax (rnd (8 * s), 4);
    const int buttonsW = 2 * (gapSmall + ctrlH);
    // The open tool drawer covers the header up to here: the preset box
    // starts at or after it wherever the row has room, and while the
    // drawer is open so do the buttons.
    const int drawerEdge = rnd (150 * s);
    const int leftX = drawerOpen ? drawerEdge + gapSmall : rnd (60 * s) + gapSmall + pad;

    const int presetFloor = rnd (78 * s), trimFloor = rnd (84 * s);
    const int selectorFloor = selectorAttached ? rnd (72 * s) : 0;
    const int compactFloor = rnd (40 * s);
    // At height 56 the scale is 1 and the two buttons take 2 * (4 + 32) = 72. With the drawer
    // closed leftX is 78, so the box starts at 150; with it open leftX is 154 and the box starts
    // at 226.
    const int boxXWithButtons = juce::jmax (leftX + buttonsW, drawerEdge);

    // What the row needs with every control at its floor and no wordmark:
    // the box, one gap, the selector, the trim and the right margin.
    const auto needs = [&] (int boxX, bool trim, int gap, int margin)
    {
        const bool anyRight = selectorAttached || trim;
        return boxX + presetFloor + (anyRight ? gap : 0) + selectorFloor
               + (trim ? trimFloor + (selectorAttached ? gapTrim : 0) : 0) + margin;
    };

    // The buttons are judged with the gaps already closed up, the trim with full gaps. At scale 1
    // with a selector and the drawer closed, the row needs 150 + 78 + 8 + 72 + 8 = 316 for the
    // buttons and 416 for the trim as well.
    const bool buttonsFit = F >= needs (boxXWithButtons, false, tightGap, tightGap);
    const bool trimFitsWithButtons = buttonsFit && F >= needs (boxXWithButtons, true, gapBox, pad);
    const bool trimFitsAlone = F >= needs (leftX, true, gapBox, pad);
    // Beside the open drawer the row is shorter: where the buttons and the
    // trim do not both fit, the trim keeps its place and the buttons'
    // actions move into the preset menu.
    out.presetButtonsShown = buttonsFit && (trimFitsWithButtons || ! drawerOpen || ! trimFitsAlone);
    out.savePresetInMenu = ! out.presetButtonsShown;
    // With the drawer open at scale 1 and a selector attached, the buttons alone need 392, the
    // trim alone 420 and both 492. So at 450 the trim stays without the buttons, and at 400 the
    // buttons stay without the trim.
    out.trimShown = out.presetButtonsShown ? trimFitsWithButtons : drawerOpen && trimFitsAlone;
    out.selectorShown = selectorAttached;

    const int boxX = out.presetButtonsShown ? boxXWithButtons : leftX;
    int presetW = rnd (136 * s);
    int trimW = out.trimShown ? rnd (128 * s) : 0;
    int selectorW = selectorAttached ? rnd (112 * s) : 0;
    int wordmarkW = F >= rnd (560 * s) ? rnd (128 * s) : F >= rnd (480 * s) ? rnd (72 * s) : 0;
    const bool anyRight = selectorAttached || out.trimShown;
    int gapLeft = gapBox;                     // after the preset box
    int gapRight = anyRight ? gapBox : 0;     // before the selector (or the trim)
    int gapBetween = selectorAttached && out.trimShown ? gapTrim : 0;
    int margin = pad;

    // A negative result is spare room, which the wordmark receives below. At F = 638, scale 1,
    // drawer closed and a selector attached, the row wants 708, so overflow is 70: the preset box
    // gives 58 and stops at 78, the trim gives the last 12 and ends at 116.
    int overflow = boxX + presetW + gapLeft + wordmarkW + gapRight + selectorW + gapBetween + trimW + margin - F;
    const auto shrink = [&overflow] (int& value, int floor)
    {
        // Takes no more than the value has above its floor and no more than is still missing, so a
        // call after the overflow is gone changes nothing.
        const int take = juce::jlimit (0, juce::jmax (value - floor, 0), juce::jmax (overflow, 0));
        value -= take;
        overflow -= take;
    };

    // Short of room: the preset box, the trim and the selector give way to
    // their floors, then the wordmark goes, then the gaps close up.
    shrink (presetW, presetFloor);
    shrink (trimW, trimFloor);
    shrink (selectorW, selectorFloor);
    shrink (wordmarkW, 0);
    // With the wordmark gone, the gaps on both its sides meet; the right one may vanish because
    // the left one still parts the box from what follows.
    if (wordmarkW == 0 && anyRight)
        shrink (gapRight, 0);
    shrink (gapLeft, tightGap);
    shrink (margin, tightGap);
    // Narrower than any default faceplate (a narrow custom canvas at a small
    // scale): the box and the selector share what is left.
    while (overflow > 0 && (presetW > compactFloor || selectorW > compactFloor))
    {
        const int before = overflow;
        // Half of the shortage, rounded up so that a shortage of 1 still moves, comes from the
        // box, and the selector gives the rest. With 30 missing, 78 and 72 become 63 and 57.
        shrink (presetW, juce::jmax (compactFloor, presetW - (overflow + 1) / 2));
        shrink (selectorW, selectorAttached ? compactFloor : 0);
        if (overflow == before)
            break;
    }

    if (out.presetButtonsShown)
    {
        out.deleteButton = { leftX, topY, ctrlH, ctrlH };
        out.saveButton = { leftX + ctrlH + gapSmall, topY, ctrlH, ctrlH };
    }
    out.presetBox = { boxX, topY, presetW, ctrlH };

    int right = F - margin;
    if (out.trimShown)
    {
        out.trim = { right - trimW, topY - rnd (s), trimW, ctrlH + rnd (3 * s) };
        right -= trimW + gapBetween;
    }
    if (out.selectorShown)
    {
        out.selector = { right - selectorW, topY, selectorW, ctrlH };
        right -= selectorW;
    }
    right -= gapRight;

    const int wordmarkX = out.presetBox.getRight() + gapLeft;
    // The wordmark gets all the space between its neighbours, not just the width reserved for it:
    // at F = 800 in the example above, 128 + 92 = 220.
    out.wordmark = { wordmarkX, 0, juce::jmax (right - wordmarkX, 0), H };
    out.wordmarkShown = out.wordmark.getWidth() >= rnd ((float) minWordmarkWidth * s);

    if (faceplateCovered && (presetW < presetFloor || (selectorAttached && selectorW < selectorFloor)))
    {
        out.presetBoxShown = out.selectorShown = false;
        out.presetBox = out.selector = out.wordmark = {};
        out.wordmarkShown = false;
    }
    return out;
}

float headerFaceplateTextScale (int F, int H) noexcept
{
    // At 1.2 the readout's box ends 3 pixels above the header's bottom edge.
    const float s = headerSectionScale (H);
    return juce::jmin (((float) H / 56.0f + (float) F / 638.0f) / 2.0f, 1.2f * s);
}

juce::Rectangle<int> trimReadoutBounds (juce::Rectangle<float> slider, float c) noexcept
{
    const float ty = slider.getY() + juce::jmax (23.0f * c, 17.0f), th = juce::jmax (11.0f * c, 9.0f);
    return { rnd (slider.getX()), rnd (ty) - rnd (c), juce::jmax (rnd (slider.getWidth()), 0), juce::jmax (rnd (th) + 2 * rnd (c), 0) };
}

HeaderCreateFlags headerCreateFlags (const HeaderCreateInput& in) noexcept
{
    const float s = headerSectionScale (in.headerHeight);
    const int cw = in.width - in.faceplateWidth;
    HeaderCreateFlags f;
    f.tabsShown = in.createOpen && cw > rnd (120 * s);
    f.homeRoom = f.tabsShown && cw >= rnd (130 * s);
    f.lookRoom = f.tabsShown && cw >= rnd (158 * s);
    f.saveShown = f.tabsShown && in.draftOpen && in.draftUnsaved && cw >= rnd (158 * s);
    f.soundRoom = f.tabsShown && in.draftOpen && cw >= rnd (184 * s);
    f.toolsShown = f.tabsShown && in.toolsAnim > 0.035f;
    f.libraryShown = f.tabsShown && ! in.draftOpen && in.libraryOffered && cw >= rnd (196 * s);
    return f;
}

HeaderStrip headerStrip (const HeaderCreateInput& in, const HeaderCreateFlags& f) noexcept
{
    HeaderStrip st;
    const float s = headerSectionScale (in.headerHeight);
    const float cw = (float) (in.width - in.faceplateWidth);
    st.s = s;
    const float a = juce::jlimit (0.0f, 1.0f, in.toolsAnim);
    st.ease = 1.0f - std::pow (1.0f - a, 3.0f);
    // One slot for Close, two for the guide and options tabs, and one for each optional tab. The
    // conditions must match toolShown in layoutHeaderCreate, or the last tabs would miss the
    // strip's end.
    st.slots = 1 + (f.saveShown ? 1 : 0) + (f.homeRoom ? 1 : 0) + 2 + (f.lookRoom && in.draftOpen ? 1 : 0)
               + (f.soundRoom ? 1 : 0);

    // Each slot has 4 units of spacing, and 48 go to the ends, mostly the left one with the Tools
    // button. With 662 units and 7 slots, v is 83.7, the cap of 38 applies and the strip is 7 * 42
    // + 48 = 342 wide.
    const float v = (cw / s - 48.0f) / (float) st.slots - 4.0f;
    st.slotW = v < 28.0f ? 28.0f : juce::jmin (v, cw / s >= 700.0f ? 58.0f : 38.0f);
    st.collapsedW = ((f.saveShown ? 2.0f : 1.0f) * (st.slotW + 4.0f) + 48.0f) * s;
    st.stripW = ((float) st.slots * (st.slotW + 4.0f) + 48.0f) * s;
    // At ease 0 only collapsedW lies inside the header; as ease nears 1 the strip's left end moves
    // left until all of it shows.
    st.stripX = (float) in.width + 0.5f * s - st.collapsedW - (st.stripW - st.collapsedW) * st.ease;
    st.shownW = st.ease >= 1.0f ? st.stripW : juce::jmin (st.stripW, (float) in.width + 0.5f * s - st.stripX);
    st.stripY = 9.0f * s;
    st.slotPx = rnd (st.slotW * s);
    st.tabH = juce::jmax (rnd (22 * s), 20);
    st.centreY = st.stripY + 18.0f * s;
    return st;
}

HeaderCreateLayout layoutHeaderCreate (const HeaderCreateInput& in) noexcept
{
    HeaderCreateLayout out;
    out.flags = headerCreateFlags (in);
    if (! out.flags.tabsShown)
        return out;

    const auto& f = out.flags;
    out.strip = headerStrip (in, f);
    const auto& st = out.strip;
    const float s = st.s;

    if (f.libraryShown)
    {
        const float libX = (float) in.faceplateWidth + 22.0f * s;
        const float room = juce::jmin (st.stripX - 12.0f * s - libX, 178.0f * s);
        if (room >= 132.0f * s)
        {
            const int gap = juce::jmax (rnd (12 * s), 6), h = rnd (32 * s), y = rnd (12 * s);
            const int x0 = rnd (libX), r = rnd (room);
            const int w = juce::jmax ((r - 2 * gap) / 3, 0);
            out.libraryTabs[0] = { x0, y, w, h };
            out.libraryTabs[1] = { x0 + w + gap, y, w, h };
            // The last tab takes the pixels the division drops: for r = 178 and gap = 12 the
            // widths are 51, 51 and 52.
            out.libraryTabs[2] = { juce::jmin (x0 + 2 * (w + gap), x0 + r), y, juce::jmax (r - 2 * (w + gap), 0), h };
            out.libraryTabsFit = true;
        }
    }

    out.toolsToggle = { rnd (st.stripX), rnd (13 * s), rnd (40 * s), rnd (28 * s) };

    out.toolsInteractive = in.toolsOpen && in.toolsAnim > 0.92f;
    out.toolShown = { f.homeRoom && f.toolsShown, f.lookRoom && f.toolsShown && in.draftOpen,
                      f.soundRoom && f.toolsShown && in.draftOpen, f.toolsShown, f.toolsShown };
    // After this loop i is the number of tool tabs shown; movingSlot reads it by reference, so the
    // loop has to come first.
    int i = 0;
    for (size_t t = 0; t < out.toolTabs.size(); ++t)
    {
        if (! out.toolShown[t])
            continue;
        out.toolTabs[t] = centredTab (st.stripX + st.slotCentre (i), st.centreY, st.slotPx, st.tabH);
        ++i;
    }

    const auto movingSlot = [&] (int k)
    {
        // While the tool tabs are shown, the strip moves left by what this tab gains in slots, so
        // Save and Close hold their place on screen as the tools open up beside them. With slots
        // 42 apart and five tools, both shifts come to 210.
        const float from = st.slotCentre (k), to = st.slotCentre (i + k);
        return centredTab (st.stripX + from + (to - from) * st.ease, st.centreY, st.slotPx, st.tabH);
    };
    if (f.saveShown)
        out.saveTab = movingSlot (0);
    out.closeTab = movingSlot (f.saveShown ? 1 : 0);
    return out;
}
} // namespace marivolute::ui
