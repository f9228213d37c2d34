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

HeaderFaceplateLayout layoutHeaderFaceplate (int F, int H, bool selectorAttached) noexcept
{
    const float s = headerSectionScale (H);
    HeaderFaceplateLayout out;

    const int ctrlH = juce::jlimit (28, 34, rnd (32 * s));
    const int topY = juce::jmax ((H - ctrlH) / 2, 0);
    const int pad = juce::jmax (rnd (14 * s), 8);
    const int gapSmall = juce::jmax (rnd (4 * s), 2);
    const int gapTrim = juce::jmax (rnd (8 * s), 4);
    const int gapBox = juce::jmax (F < rnd (520 * s) ? rnd (10 * s) : rnd (16 * s), 8);
    int leftX = rnd (60 * s) + gapSmall + pad;

    out.presetButtonsShown = F >= rnd (600 * s);
    out.trimShown = F >= rnd (390 * s);
    out.selectorShown = selectorAttached && F >= rnd (320 * s);

    int presetW = rnd (136 * s);
    int trimW = out.trimShown ? rnd (128 * s) : 0;
    int selectorW = out.selectorShown ? rnd (112 * s) : 0;
    const int wordmarkReserve = F >= rnd (560 * s) ? rnd (128 * s) : F >= rnd (480 * s) ? rnd (72 * s) : 0;
    const int buttonsW = out.presetButtonsShown ? 2 * (gapSmall + ctrlH) : 0;

    const int rightLimit = F - pad - (out.trimShown ? gapTrim + trimW : 0) - (out.selectorShown ? gapBox + selectorW : 0);
    int overflow = leftX + buttonsW + presetW + gapBox + wordmarkReserve - rightLimit;

    const auto shrink = [&overflow] (int& value, int floor)
    {
        const int take = juce::jlimit (0, juce::jmax (value - floor, 0), overflow);
        value -= take;
        overflow -= take;
    };
    if (overflow > 0)
        shrink (presetW, rnd (78 * s));
    if (overflow > 0 && out.trimShown)
        shrink (trimW, rnd (84 * s));
    if (overflow > 0 && out.selectorShown)
        shrink (selectorW, rnd (72 * s));

    if (out.presetButtonsShown)
    {
        out.deleteButton = { leftX, topY, ctrlH, ctrlH };
        out.saveButton = { leftX + ctrlH + gapSmall, topY, ctrlH, ctrlH };
        leftX += buttonsW;
    }

    out.presetBox = { leftX, topY, presetW, ctrlH };
    leftX += presetW + gapBox;

    int right = F - pad;
    if (out.trimShown)
    {
        out.trim = { right - trimW, topY - rnd (s), trimW, ctrlH + rnd (3 * s) };
        right -= trimW + gapTrim;
    }
    if (out.selectorShown)
    {
        out.selector = { right - selectorW, topY, selectorW, ctrlH };
        right -= selectorW + gapBox;
    }
    out.wordmark = { leftX, 0, juce::jmax (juce::jmax (leftX, right) - leftX, 0), H };
    out.wordmarkShown = out.wordmark.getWidth() >= rnd ((float) minWordmarkWidth * s);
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
    f.libraryShown = f.tabsShown && ! in.draftOpen && cw >= rnd (196 * s);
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
    st.slots = 1 + (f.saveShown ? 1 : 0) + (f.homeRoom ? 1 : 0) + 2 + (f.lookRoom && in.draftOpen ? 1 : 0)
               + (f.soundRoom ? 1 : 0);

    const float v = (cw / s - 48.0f) / (float) st.slots - 4.0f;
    st.slotW = v < 28.0f ? 28.0f : juce::jmin (v, cw / s >= 700.0f ? 58.0f : 38.0f);
    st.collapsedW = ((f.saveShown ? 2.0f : 1.0f) * (st.slotW + 4.0f) + 48.0f) * s;
    st.stripW = ((float) st.slots * (st.slotW + 4.0f) + 48.0f) * s;
    st.stripX = (float) in.width + 0.5f * s - st.collapsedW - (st.stripW - st.collapsedW) * st.ease;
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
            out.libraryTabs[2] = { juce::jmin (x0 + 2 * (w + gap), x0 + r), y, juce::jmax (r - 2 * (w + gap), 0), h };
            out.libraryTabsFit = true;
        }
    }

    out.toolsToggle = { rnd (st.stripX), rnd (13 * s), rnd (40 * s), rnd (28 * s) };

    out.toolsInteractive = in.toolsOpen && in.toolsAnim > 0.92f;
    out.toolShown = { f.homeRoom && f.toolsShown, f.lookRoom && f.toolsShown && in.draftOpen,
                      f.soundRoom && f.toolsShown && in.draftOpen, f.toolsShown, f.toolsShown };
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
        const float from = st.slotCentre (k), to = st.slotCentre (i + k);
        return centredTab (st.stripX + from + (to - from) * st.ease, st.centreY, st.slotPx, st.tabH);
    };
    if (f.saveShown)
        out.saveTab = movingSlot (0);
    out.closeTab = movingSlot (f.saveShown ? 1 : 0);
    return out;
}
} // namespace marivolute::ui
