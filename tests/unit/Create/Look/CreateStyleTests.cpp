/*
 * Paints CreateStyle's shapes into small in-memory images and compares chosen pixels with expected
 * colours. Those mostly come from compose, which takes a base colour and then the layers from the
 * bottom up, so the canvas colour and that base have to match. Other checks look for pixels
 * changed outside the given rectangle, or compare brightness where edges are blended. The label
 * and motion tests call CreateStyle directly, without an image. Reduced motion is a shared flag,
 * which is why the last test switches it through a guard object that puts the old value back.
 */
#include "Create/Look/CreateStyle.h"
#include "CreatePixelProbe.h"
#include "UI/UiFonts.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <string>

using createprobe::compose;
using createprobe::pixelIs;

namespace
{
// Canvas of paintOnBlack and base of the colours expected on it. It has the same value as
// styleBlack but another role: styleBlack stands for shadow layers, which must not follow a change
// of canvas.
const juce::Colour styleBackground (0xff000000u);
const juce::Colour styleAccent (0xffc7cbd2u);
const juce::Colour styleWhite (0xffffffffu);
const juce::Colour styleBlack (0xff000000u);

// Passes the background explicitly, so the canvas is the same colour that the tests hand to
// compose and changedOutside.
juce::Image paintOnBlack (int w, int h, const std::function<void (juce::Graphics&)>& painter)
{
    return createprobe::paint (w, h, painter, styleBackground);
}

//==============================================================================
TEST (CreateStylePalette, EveryGetterGivesItsColour)
{
    // The getters are held as plain function pointers, so an entry has to be a function without
    // arguments. The name goes only into the failure message, where two ARGB numbers alone would
    // not tell which colour is off.
    struct Entry
    {
        const char* name;
        juce::Colour (*getter)();
        juce::uint32 argb;
    };
    const Entry palette[] = {
        { "accent", CreateStyle::accent, 0xffc7cbd2 },
        { "accentWash", CreateStyle::accentWash, 0x2ec7cbd2 },
        { "accentStrong", CreateStyle::accentStrong, 0xb8c7cbd2 },
        { "shadowSoft", CreateStyle::shadowSoft, 0x3d000000 },
        { "textPrimary", CreateStyle::textPrimary, 0xfff1f3f7 },
        { "textBright", CreateStyle::textBright, 0xfff0f0f2 },
        { "textSecondary", CreateStyle::textSecondary, 0xffb8bbc2 },
        { "textMuted", CreateStyle::textMuted, 0xff6a6a70 },
        { "panelBase", CreateStyle::panelBase, 0xff151619 },
        { "surfaceDeep", CreateStyle::surfaceDeep, 0xff1a1a1c },
        { "surfaceTop", CreateStyle::surfaceTop, 0xff252728 },
        { "surfaceBottom", CreateStyle::surfaceBottom, 0xff101111 },
        { "nearBlack", CreateStyle::nearBlack, 0xff050606 },
        { "cardFill", CreateStyle::cardFill, 0xff27292e },
        { "cardFillDark", CreateStyle::cardFillDark, 0xff24262b },
        { "chromeHoverOutline", CreateStyle::chromeHoverOutline, 0xff33333a },
        { "borderMuted", CreateStyle::borderMuted, 0x94454851 },
        { "borderStrong", CreateStyle::borderStrong, 0xff3a3a40 },
        { "danger", CreateStyle::danger, 0xffb35a58 },
        { "success", CreateStyle::success, 0xff6e9a6e },
        { "warning", CreateStyle::warning, 0xffb39256 },
    };
    // Compares the packed 32-bit value, so alpha counts as much as the colour: accent and
    // accentWash share c7cbd2 and differ only in the top byte, ff against 2e.
    for (const auto& entry : palette)
        EXPECT_EQ (entry.getter().getARGB(), entry.argb) << entry.name;

    // The derived entries are the accent and styleBlack re-alphaed, not multiplied.
    EXPECT_EQ (CreateStyle::accentWash(), styleAccent.withAlpha (0.18f));
    // withAlpha replaces the alpha byte. 0.72 of 255 gives 184, the 0xb8 in the table, and 0.58
    // for borderMuted gives 148, or 0x94. A change to a fraction here needs the matching change in
    // the table.
    EXPECT_EQ (CreateStyle::accentStrong(), styleAccent.withAlpha (0.72f));
    EXPECT_EQ (CreateStyle::shadowSoft(), styleBlack.withAlpha (0.24f));
    EXPECT_EQ (CreateStyle::borderMuted(), juce::Colour (0xff454851u).withAlpha (0.58f));
}

//==============================================================================
TEST (CreateStyleBands, HeaderBandFillsAndLightsItsTopRowOnly)
{
    // The band covers columns 5 to 44 and rows 4 to 23, which leaves bare canvas on all four sides
    // for the changedOutside check.
    const auto image = paintOnBlack (60, 30, [] (juce::Graphics& g) { CreateStyle::fillHeaderBand (g, { 5, 4, 40, 20 }); });
    const juce::Rectangle<float> band (5, 4, 40, 20);
    const juce::Colour fill (0xff18191du);

    EXPECT_TRUE (pixelIs (image, 20, 14, fill, band));
    // Row 4 is the band's first row and has white at 0.035 over the fill. Row 5 must be the bare
    // fill again, which limits the highlight to one pixel in height.
    EXPECT_TRUE (pixelIs (image, 20, 4, compose (fill, { styleWhite.withAlpha (0.035f) })));
    EXPECT_TRUE (pixelIs (image, 20, 5, fill));
    EXPECT_EQ (createprobe::changedOutside (image, { 5, 4, 40, 20 }, styleBackground), 0);
}

TEST (CreateStyleBands, EtchedSeparatorIsALightRowOverADarkRow)
{
    // Both rows can show on a grey base. On black the dark row would be black over black, and its
    // check would pass even if the row were not drawn.
    const juce::Colour base (0xff404040u);
    const auto image = createprobe::paint (40, 20, [] (juce::Graphics& g) { CreateStyle::drawEtchedSeparator (g, { 4, 6, 30, 10 }); },
                                           base);
    EXPECT_TRUE (pixelIs (image, 15, 6, compose (base, { styleWhite.withAlpha (0.1f) })));
    EXPECT_TRUE (pixelIs (image, 15, 7, compose (base, { styleBlack.withAlpha (0.64f) })));
    // The height is not used: nothing below the two rows, nothing beside them.
    EXPECT_EQ (createprobe::changedOutside (image, { 4, 6, 30, 2 }, base), 0);
}

TEST (CreateStyleBands, PanelBackgroundRunsItsGradientAndFramesOnlyTheEdge)
{
    // The area fills the whole image, so the frame falls on the image's own border pixels.
    const juce::Rectangle<int> area (0, 0, 40, 200);
    // Two renders that differ only in the frame flag. Comparing them pixel by pixel separates the
    // frame from the gradient, whose colour changes down the panel.
    const auto plain = paintOnBlack (40, 200, [&] (juce::Graphics& g) { CreateStyle::paintPanelBackground (g, area, false); });
    const auto framed = paintOnBlack (40, 200, [&] (juce::Graphics& g) { CreateStyle::paintPanelBackground (g, area, true); });
    const auto shape = area.toFloat();

    // The samples sit close to the gradient's stops: row 2 near the top, row 197 near the bottom,
    // and row 64 because 0.32 x 200 = 64. Rows further from a stop would need interpolated
    // colours.
    EXPECT_TRUE (pixelIs (plain, 20, 2, juce::Colour (0xff1a1b1fu), shape));
    EXPECT_TRUE (pixelIs (plain, 20, 64, juce::Colour (0xff17181cu), shape)); // the stop at 0.32
    EXPECT_TRUE (pixelIs (plain, 20, 197, juce::Colour (0xff151619u), shape));

    // The frame changes the outer ring of pixels and nothing inside it.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const bool ring = x == 0 || y == 0 || x == 39 || y == 199;
            const bool same = plain.getPixelAt (x, y) == framed.getPixelAt (x, y);
            // Ring pixels use EXPECT, so every gap in the frame is listed. Inside, ASSERT ends the
            // test at the first difference, since a changed fill could otherwise report 38 x 198 =
            // 7524 pixels.
            if (ring)
                EXPECT_FALSE (same) << x << ", " << y;
            else
                ASSERT_TRUE (same) << x << ", " << y;
        }
}

TEST (CreateStyleBands, InsetCardFillsItsRoundedBody)
{
    const auto image = paintOnBlack (60, 30, [] (juce::Graphics& g) { CreateStyle::paintInsetCard (g, { 0, 0, 60, 30 }); });
    // The shape is the 60 x 30 card taken in by half a pixel on each side, which leaves 59 x 29.
    // The sample is at its middle, far from the corners and the sheen.
    EXPECT_TRUE (pixelIs (image, 30, 15, juce::Colour (0xff222329u), { 0.5f, 0.5f, 59, 29 }));
    // The sheen along the top lights row 1 in the middle, not beyond 8 px in.
    EXPECT_GT (image.getPixelAt (30, 1).getBrightness(), image.getPixelAt (30, 15).getBrightness());
    // Column 6 lies within the first 8 px, so row 1 must have the plain body colour of row 15
    // there.
    EXPECT_EQ (image.getPixelAt (6, 1), image.getPixelAt (6, 15));
}

//==============================================================================
// Chips, tabs, pills and cards: the interior of each state, layer by layer.
struct FaceCase
{
    const char* name;
    // std::function fixes the argument types, so the generic lambdas in the table receive a
    // juce::Rectangle<int> as r.
    std::function<void (juce::Graphics&, juce::Rectangle<int>)> paint;
    // Bottom layer first. An initializer_list does not own its colours: the braces in the cases
    // array keep them alive as long as that array, so a FaceCase must not be copied to somewhere
    // that outlives it.
    std::initializer_list<juce::Colour> interiorLayers;
};

TEST (CreateStyleFaces, InteriorOfEveryStateComposesItsLayersInOrder)
{
    // Opaque, so the alpha of the tint depends on the emphasis alone. Emphasis 1 gives 0.08 and
    // 0.5 gives 0.04, while 5 is clamped to 1 and gives 0.08 again. A highlight with alpha 0.5 at
    // emphasis 1 also ends at 0.5 x 0.08 = 0.04. With -1, NaN or infinity the card keeps its plain
    // fill.
    const juce::Colour red (0xffff0000u);
    const FaceCase cases[] = {
        { "chip on", [] (auto& g, auto r) { CreateStyle::paintToggleChip (g, r, true); },
          { juce::Colour (0xff2b2d34u), styleAccent.withAlpha (0.10f) } },
        { "chip off", [] (auto& g, auto r) { CreateStyle::paintToggleChip (g, r, false); }, { juce::Colour (0xff101114u) } },
        { "tab active", [] (auto& g, auto r) { CreateStyle::paintTabButton (g, r, true); },
          { juce::Colour (0xff30313au), styleAccent.withAlpha (0.14f) } },
        { "tab inactive", [] (auto& g, auto r) { CreateStyle::paintTabButton (g, r, false); }, { juce::Colour (0xff27292eu) } },
        { "pill on", [] (auto& g, auto r) { CreateStyle::paintPillButton (g, r, true); }, { juce::Colour (0xff41444eu) } },
        { "pill off", [] (auto& g, auto r) { CreateStyle::paintPillButton (g, r, false); }, { juce::Colour (0xff27292eu) } },
        { "card", [] (auto& g, auto r) { CreateStyle::paintSelectionCard (g, r, false, {}, 0.0f); }, { juce::Colour (0xff27292eu) } },
        { "card selected", [] (auto& g, auto r) { CreateStyle::paintSelectionCard (g, r, true, {}, 0.0f); },
          { juce::Colour (0xff2c2e35u) } },
        { "card tinted", [=] (auto& g, auto r) { CreateStyle::paintSelectionCard (g, r, false, red, 0.5f); },
          { juce::Colour (0xff27292eu), red.withMultipliedAlpha (0.04f) } },
        { "card emphasis 5 acts as 1", [=] (auto& g, auto r) { CreateStyle::paintSelectionCard (g, r, true, red, 5.0f); },
          { juce::Colour (0xff2c2e35u), red.withMultipliedAlpha (0.08f) } },
        { "card half-transparent highlight multiplies its alpha",
          [=] (auto& g, auto r) { CreateStyle::paintSelectionCard (g, r, false, red.withAlpha (0.5f), 1.0f); },
          { juce::Colour (0xff27292eu), red.withAlpha (0.04f) } },
        { "card emphasis -1 acts as 0", [=] (auto& g, auto r) { CreateStyle::paintSelectionCard (g, r, false, red, -1.0f); },
          { juce::Colour (0xff27292eu) } },
        { "card emphasis NaN acts as 0",
          [=] (auto& g, auto r) { CreateStyle::paintSelectionCard (g, r, false, red, std::numeric_limits<float>::quiet_NaN()); },
          { juce::Colour (0xff27292eu) } },
        { "card emphasis infinite acts as 0",
          [=] (auto& g, auto r) { CreateStyle::paintSelectionCard (g, r, false, red, std::numeric_limits<float>::infinity()); },
          { juce::Colour (0xff27292eu) } },
        { "card with a transparent highlight is not tinted",
          [=] (auto& g, auto r) { CreateStyle::paintSelectionCard (g, r, false, red.withAlpha (0.0f), 1.0f); },
          { juce::Colour (0xff27292eu) } },
    };

    // Leaves 10 px of canvas on each side of the 100 x 60 image, so a shadow or outline that
    // spills over an edge lands on pixels that are checked.
    const juce::Rectangle<int> area (10, 10, 80, 40);
    for (const auto& c : cases)
    {
        const auto image = paintOnBlack (100, 60, [&] (juce::Graphics& g) { c.paint (g, area); });
        // For "chip on" the expected colour is 0xff2b2d34 over the canvas, then the accent at 0.10
        // over that. Swapping the two layers would give another colour. The shape is taken in by 2
        // px to leave the border out.
        EXPECT_TRUE (pixelIs (image, 50, 25, compose (styleBackground, c.interiorLayers), area.toFloat().reduced (2.0f)))
            << c.name;
        EXPECT_EQ (createprobe::changedOutside (image, area, styleBackground), 0) << c.name;
    }
}

TEST (CreateStyleFaces, ChipAndItsReferenceFormDrawTheSamePixels)
{
    for (const bool on : { false, true })
    {
        // An odd size puts the centre on a half pixel (3 + 18.5 = 21.5 across), where a difference
        // in rounding between the two forms would show.
        const juce::Rectangle<int> area (3, 2, 37, 19);
        const auto a = paintOnBlack (50, 30, [&] (juce::Graphics& g) { CreateStyle::paintToggleChip (g, area, on); });
        const auto b = paintOnBlack (50, 30, [&] (juce::Graphics& g) { CreateStyle::paintToggleChipF (g, area, on); });
        // Walks the whole image, canvas included, so a stray pixel outside the chip counts as a
        // difference too.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 50; ++x)
                ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << on << " at " << x << ", " << y;
    }
}

TEST (CreateStyleFaces, ActiveTabDrawsAnUnderlineInsetFromBothEnds)
{
    const auto active = paintOnBlack (80, 30, [] (juce::Graphics& g) { CreateStyle::paintTabButton (g, { 0, 0, 80, 30 }, true); });
    // Reference from the middle of the same tab, so the bar is judged against the active fill and
    // not against a fixed brightness.
    const auto interior = active.getPixelAt (40, 15);
    // The bar's bottom row sits on R's bottom edge (29.5): row 28 is fully
    // under it, from x = 8.5 to 71.5.
    const auto bar = [&] (int x) { return active.getPixelAt (x, 28).getBrightness(); };
    EXPECT_GT (bar (40), interior.getBrightness() + 0.3f);
    // Pixel 10 is wholly under the bar and pixel 7 wholly outside it, as the bar starts at 8.5. On
    // the right, 69 and 72 do the same around 71.5. Pixels 8 and 71 are only half covered and are
    // left out.
    EXPECT_GT (bar (10), bar (7) + 0.2f);
    EXPECT_GT (bar (69), bar (72) + 0.2f);
}

//==============================================================================
// The marker bar of a selected card: column 1 against column 6 of the same row.
std::vector<int> markerRows (int cardHeight, juce::Colour highlight, float emphasis, juce::Image* out = nullptr)
{
    const auto image = paintOnBlack (60, cardHeight, [&] (juce::Graphics& g) {
        CreateStyle::paintSelectionCard (g, { 0, 0, 60, cardHeight }, true, highlight, emphasis);
    });
    // Rows are collected from the top down, so front() is the top of the bar and back() its
    // bottom. Both columns are read in the same row, which keeps shading that changes down the
    // card out of the comparison.
    std::vector<int> rows;
    for (int y = 0; y < cardHeight; ++y)
        if (image.getPixelAt (1, y).getBrightness() > image.getPixelAt (6, y).getBrightness() + 0.2f)
            rows.push_back (y);
    // juce::Image is a handle to shared pixel data, so this hands over the picture without copying
    // its pixels.
    if (out != nullptr)
        *out = image;
    return rows;
}

TEST (CreateStyleFaces, SelectedCardMarksItsLeftEdgeBetweenItsCorners)
{
    const auto rows = markerRows (40, {}, 0.0f);
    // front() and back() are undefined on an empty vector, so the test has to stop here if no bar
    // was found.
    ASSERT_FALSE (rows.empty());
    // For a 40 px card R is 39 px high and the bar 39 - 16 = 23 px, from 8.5 to 31.5. It can
    // therefore touch rows 8 to 31. The second pair of limits gives two rows of slack at each end
    // and keeps a much shorter bar from passing.
    EXPECT_GE (rows.front(), 8);
    EXPECT_LE (rows.back(), 31);
    EXPECT_LE (rows.front(), 10);
    EXPECT_GE (rows.back(), 29);

    // A card 17 px high keeps a bar one pixel tall (max(R.h - 16, 1)) from 8.5.
    const auto shortRows = markerRows (17, {}, 0.0f);
    ASSERT_FALSE (shortRows.empty());
    // R is 16 px high here, so 16 - 16 = 0 is raised to 1. The bar runs from 8.5 to 9.5 and half
    // covers rows 8 and 9, so either row may pass the threshold.
    EXPECT_GE (shortRows.front(), 8);
    EXPECT_LE (shortRows.back(), 9);
}

TEST (CreateStyleFaces, MarkerTakesTheHighlightOnlyWhenTheCardIsTinted)
{
    const juce::Colour red (0xffff2020u);
    struct Case
    {
        const char* name;
        juce::Colour highlight;
        float emphasis;
        // True when the marker should show the highlight, false when it should be a bright
        // near-grey.
        bool red;
    };
    const Case cases[] = {
        { "tinted", red, 1.0f, true },
        { "emphasis 0", red, 0.0f, false },
        { "transparent highlight", red.withAlpha (0.0f), 1.0f, false },
    };
    for (const auto& c : cases)
    {
        juce::Image image;
        // Only the picture is wanted, so the returned rows are dropped. Row 20 is the middle of
        // the bar, which runs from 8.5 to 31.5 at this height.
        markerRows (40, c.highlight, c.emphasis, &image);
        const auto marker = image.getPixelAt (1, 20);
        // The highlight has red 255 and green 32, which are 223 apart, so a margin of 100 leaves
        // room for blending with the card.
        if (c.red)
            EXPECT_GT ((int) marker.getRed(), (int) marker.getGreen() + 100) << c.name;
        else
        {
            // Red and green this close mean a neutral colour. A dark card without a marker would
            // pass that as well, so the brightness check has to go with it.
            EXPECT_LT (std::abs ((int) marker.getRed() - (int) marker.getGreen()), 12) << c.name;
            EXPECT_GT (marker.getBrightness(), 0.6f) << c.name;
        }
    }
}

//==============================================================================
TEST (CreateStyleOrb, LayersStackHaloWellBodySheenAtTheGradientCentre)
{
    const juce::Colour colour (0xff3060e0u);
    for (const bool active : { true, false })
    {
        // With an orb 100 px across, fractions of the diameter d read directly as pixels.
        const auto image = paintOnBlack (100, 100, [&] (juce::Graphics& g) {
            CreateStyle::paintColourOrb (g, { 0, 0, 100, 100 }, colour, active);
        });
        // The body gradient starts at (0.3d, 0.25d) = (30, 25), inside the
        // sheen (16, 16, 44, 44).
        const auto expected = compose (styleBackground, { colour.withAlpha (active ? 0.18f : 0.08f), styleBlack.withAlpha (0.68f),
                                                     colour.withAlpha (active ? 0.92f : 0.45f),
                                                     styleWhite.withAlpha (active ? 0.20f : 0.08f) });
        // At its centre the body gradient has its pure start colour, so the expected value needs
        // no interpolation. The black well keeps its alpha of 0.68 in both states, while the halo,
        // body and sheen get weaker when the orb is inactive.
        EXPECT_TRUE (pixelIs (image, 30, 25, expected, { 22.0f, 22.0f, 32.0f, 32.0f })) << active;
    }
}

TEST (CreateStyleOrb, OrbIsCentredOnTheShorterSide)
{
    const auto image = createprobe::paint (60, 40, [] (juce::Graphics& g) {
        CreateStyle::paintColourOrb (g, { 10, 10, 40, 20 }, juce::Colours::orange, true);
    });
    // S = (20, 10, 20, 20); the halo reaches 2 px further on every side.
    const auto drawn = createprobe::changedBounds (image);
    // With the halo the drawing spans 18 to 42 across and 8 to 32 down. The limits allow one pixel
    // more or less for soft edges. getRight() and getBottom() are exclusive, one past the last
    // pixel drawn.
    EXPECT_GE (drawn.getX(), 17);
    EXPECT_LE (drawn.getX(), 19);
    EXPECT_GE (drawn.getRight(), 41);
    EXPECT_LE (drawn.getRight(), 43);
    EXPECT_GE (drawn.getY(), 7);
    EXPECT_LE (drawn.getBottom(), 33);
}

//==============================================================================
TEST (CreateStyleBadInput, EmptyNegativeAndHugeRectanglesDrawNothingOutsideThem)
{
    using Painter = std::function<void (juce::Graphics&, juce::Rectangle<int>)>;
    // The flags are passed as on and the card gets a full tint, so the frame, marker, underline
    // and tint layers are asked for as well as the plain fill. All painters take integer
    // rectangles to share one input list; only the orb converts.
    const std::pair<const char*, Painter> painters[] = {
        { "header band", [] (auto& g, auto r) { CreateStyle::fillHeaderBand (g, r); } },
        { "separator", [] (auto& g, auto r) { CreateStyle::drawEtchedSeparator (g, r); } },
        { "panel", [] (auto& g, auto r) { CreateStyle::paintPanelBackground (g, r, true); } },
        { "inset card", [] (auto& g, auto r) { CreateStyle::paintInsetCard (g, r); } },
        { "chip", [] (auto& g, auto r) { CreateStyle::paintToggleChip (g, r, true); } },
        { "chip ref", [] (auto& g, auto r) { CreateStyle::paintToggleChipF (g, r, true); } },
        { "card", [] (auto& g, auto r) { CreateStyle::paintSelectionCard (g, r, true, juce::Colours::red, 1.0f); } },
        { "tab", [] (auto& g, auto r) { CreateStyle::paintTabButton (g, r, true); } },
        { "pill", [] (auto& g, auto r) { CreateStyle::paintPillButton (g, r, true); } },
        { "orb", [] (auto& g, auto r) { CreateStyle::paintColourOrb (g, r.toFloat(), juce::Colours::red, true); } },
    };
    // Zero in both sizes, zero in one, negative in one, and negative in both. They start at (10,
    // 10), so a stray outline or glow would land inside the 30 x 30 image.
    const juce::Rectangle<int> nothing[] = { { 10, 10, 0, 0 }, { 10, 10, 0, 12 }, { 10, 10, 12, 0 },
                                             { 10, 10, -5, 8 }, { 10, 10, 8, -5 }, { 10, 10, -20, -20 } };

    for (const auto& [name, painter] : painters)
    {
        for (const auto& r : nothing)
        {
            // The separator ignores the height: only its width can make it empty.
            if (std::string (name) == "separator" && r.getWidth() > 0)
                continue;
            const auto image = createprobe::paint (30, 30, [&] (juce::Graphics& g) { painter (g, r); });
            EXPECT_EQ (createprobe::changedPixels (image), 0) << name << " " << r.toString();
        }

        // A rectangle larger than any panel draws nothing, and finishes.
        const juce::Rectangle<int> huge (-1'000'000'000, -1'000'000'000, 2'000'000'000, 2'000'000'000);
        // The right edge is -1,000,000,000 + 2,000,000,000 = 1,000,000,000, which still fits an
        // int. A painter that stepped through the rectangle row by row would need two billion
        // steps, so coming back from this call at all is part of the check.
        const auto image = createprobe::paint (30, 30, [&] (juce::Graphics& g) { painter (g, huge); });
        EXPECT_EQ (image.getWidth(), 30) << name;
    }
}

TEST (CreateStyleBadInput, OrbOfNonFiniteOrAbsurdSizeDrawsNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The value 1.0e30 is finite, so testing for finite numbers is not enough without a size
    // limit. NaN slips past a test such as width <= 0, because comparisons with it are false.
    const juce::Rectangle<float> cases[] = { { nan, 0, 10, 10 }, { 0, 0, nan, 10 }, { 0, 0, 10, inf },
                                             { 0, 0, 1.0e30f, 1.0e30f }, { -inf, 0, 10, 10 } };
    for (const auto& r : cases)
    {
        const auto image = createprobe::paint (30, 30, [&] (juce::Graphics& g) {
            CreateStyle::paintColourOrb (g, r, juce::Colours::red, true);
        });
        EXPECT_EQ (createprobe::changedPixels (image), 0) << r.toString();
    }
}

//==============================================================================
TEST (CreateStyleLabels, StylersSetFontColourAndJustification)
{
    using marivolute::ui::makeUiCondensedBoldFont;
    using marivolute::ui::makeUiFont;
    struct Case
    {
        const char* name;
        void (*styler) (juce::Label&, float);
        float height;
        // Made by the font factories, so the test follows a change of typeface there, while the
        // heights it expects are written out in the table.
        juce::Font expectedFont;
        juce::uint32 colour;
        juce::Justification justification; // centred when the styler leaves it alone
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Heights that are too small are raised: to 11.5 for captions and titles, to 13 for values.
    // Titles stop at 28, so 40 gives 28. NaN falls back to the caption's minimum and does not
    // reach the font.
    const Case cases[] = {
        { "caption 9", CreateStyle::styleCaptionLabel, 9.0f, makeUiFont (11.5f, false), 0xffb8bbc2, juce::Justification::topLeft },
        { "caption 16", CreateStyle::styleCaptionLabel, 16.0f, makeUiFont (16.0f, false), 0xffb8bbc2, juce::Justification::topLeft },
        { "caption NaN", CreateStyle::styleCaptionLabel, nan, makeUiFont (11.5f, false), 0xffb8bbc2, juce::Justification::topLeft },
        { "title 9", CreateStyle::styleTitleLabel, 9.0f, makeUiFont (11.5f, true), 0xfff1f3f7, juce::Justification::centred },
        { "title 40", CreateStyle::styleTitleLabel, 40.0f, makeUiFont (28.0f, true), 0xfff1f3f7, juce::Justification::centred },
        { "value 9", CreateStyle::styleValueLabel, 9.0f, makeUiCondensedBoldFont (13.0f), 0xfff1f3f7, juce::Justification::centred },
        { "value 20", CreateStyle::styleValueLabel, 20.0f, makeUiCondensedBoldFont (20.0f), 0xfff1f3f7, juce::Justification::centred },
    };
    for (const auto& c : cases)
    {
        juce::Label label;
        // A new juce::Label is centredLeft. Starting from centred tells a styler that sets topLeft
        // from one that does not touch the justification.
        label.setJustificationType (juce::Justification::centred);
        c.styler (label, c.height);
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.expectedFont.getHeight()) << c.name;
        EXPECT_EQ (label.getFont().getTypefaceName(), c.expectedFont.getTypefaceName()) << c.name;
        EXPECT_EQ (label.getFont().getTypefaceStyle(), c.expectedFont.getTypefaceStyle()) << c.name;
        EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), c.colour) << c.name;
        EXPECT_EQ (label.getJustificationType(), c.justification) << c.name;
    }

    // The value face is the condensed bold one, not the plain UI face.
    juce::Label value, title;
    CreateStyle::styleValueLabel (value, 14.0f);
    CreateStyle::styleTitleLabel (title, 14.0f);
    EXPECT_TRUE (value.getFont().getTypefaceName().containsIgnoreCase ("Condensed"));
}

//==============================================================================
class ReducedMotion
{
public:
    // The old value is read in the initialiser list, before the body overwrites it.
    explicit ReducedMotion (bool on) : before (CreateStyle::isReducedMotion()) { CreateStyle::setReducedMotion (on); }
    // Runs on every normal way out of the scope, including the early return of a failed ASSERT, so
    // the flag does not leak into later tests of the same process.
    ~ReducedMotion() { CreateStyle::setReducedMotion (before); }

private:
    bool before;
};

TEST (CreateStyleMotion, EaseAndDurationFollowTheCurveAndTheFlag)
{
    EXPECT_FALSE (CreateStyle::isReducedMotion()); // nothing in the plug-in sets it

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Ease
    {
        float t, eased;
    };
    // The curve is 1 - (1 - t)^3: 0.5 gives 1 - 0.125 = 0.875 and 0.25 gives 1 - 0.421875 =
    // 0.578125. Input outside 0 to 1 is clamped, so infinity gives 1. NaN gives 0, the start of
    // the curve.
    const Ease eases[] = { { 0.0f, 0.0f }, { 0.5f, 0.875f }, { 1.0f, 1.0f }, { 0.25f, 0.578125f },
                           { -3.0f, 0.0f }, { 7.0f, 1.0f },  { nan, 0.0f },  { inf, 1.0f }, { -inf, 0.0f } };
    struct Duration
    {
        float ms, result;
    };
    // Infinity gives 0 here, unlike in the easing table, as an animation of infinite length would
    // never end.
    const Duration durations[] = { { 180.0f, 180.0f }, { 0.0f, 0.0f }, { -40.0f, 0.0f }, { nan, 0.0f }, { inf, 0.0f } };

    for (const auto& e : eases)
        EXPECT_FLOAT_EQ (CreateStyle::easeOutCubic (e.t), e.eased) << e.t;
    for (const auto& d : durations)
        EXPECT_FLOAT_EQ (CreateStyle::motionDurationMs (d.ms), d.result) << d.ms;

    // Lives to the end of the test, so the checks below run with reduced motion. The loops above
    // need the flag off and must stay before it.
    const ReducedMotion reduced (true);
    EXPECT_TRUE (CreateStyle::isReducedMotion());
    // With the flag on, the eased column no longer applies: even 0, -3 and NaN give 1, which puts
    // an animation at its end at once.
    for (const auto& e : eases)
        EXPECT_FLOAT_EQ (CreateStyle::easeOutCubic (e.t), 1.0f) << e.t;
    for (const auto& d : durations)
        EXPECT_FLOAT_EQ (CreateStyle::motionDurationMs (d.ms), 0.0f) << d.ms;
}
} // namespace
