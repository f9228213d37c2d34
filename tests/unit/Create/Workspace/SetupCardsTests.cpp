/*
 * Paints the setup cards into off-screen images and judges them by their pixels, so the tests need
 * no window and no stored pictures. A lambda hands a paint call to workspacepaint::paint, and the
 * image that comes back is counted, averaged or compared with a second one. Several size limits
 * are pinned from both sides, one pixel below and exactly at the limit. The caption and status
 * colour checks call their functions directly and paint nothing.
 */
#include "Create/Look/CreateStyle.h"
#include "Create/Workspace/SetupCards.h"
#include "WorkspacePaintTestKit.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace marivolute::create;
using R = juce::Rectangle<int>;
using workspacepaint::countDrawn;

namespace
{
/** Pixels that are clearly blue (the two-core picture's colour). */
int countBlue (const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // Blue must beat red by more than 60, so greys, whose channels are equal, don't count.
            // Blue 200 with red 140 fails and with red 139 passes; green plays no part.
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() > 0 && c.getBlue() > c.getRed() + 60)
                ++n;
        }
    return n;
}
} // namespace

TEST (SetupCards, IntroTakesWhatItDrawsPlusAGap)
{
    struct Case { int height; int leftTop, leftHeight; };
    // The block is 44 px high and its gap 10. From a height of 100 that moves the top from 10 to
    // 64 and leaves 46. At 50 the gap no longer fits whole, so the area ends empty at its old
    // bottom, 10 + 50 = 60, and not with a negative height.
    const Case cases[] = { { 30, 40, 0 }, { 44, 54, 0 }, { 50, 60, 0 }, { 100, 64, 46 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        // Captured by reference, since paintSetupIntro cuts the space it used off the top of area;
        // the expectations below read what is left.
        R area { 0, 10, 300, c.height };
        const auto image = workspacepaint::paint (300, 120, [&] (juce::Graphics& g) { paintSetupIntro (g, area, "One sound or two?", "Text"); });
        EXPECT_EQ (area.getY(), c.leftTop);
        EXPECT_EQ (area.getHeight(), c.leftHeight);
        EXPECT_GT (countDrawn (image, { 0, 10, 300, std::min (c.height, 44) }), 0);
        EXPECT_EQ (countDrawn (image, { 0, 10, 300, std::min (c.height, 44) }, false), 0) << "nothing below the block";
    }
}

TEST (SetupCards, EveryCardDrawsInsideItsRectangleWhateverTheSize)
{
    const auto* standard = getCanvasProfile (0);
    const auto* custom = getCanvasProfile (customCanvasProfileIndex);
    // The canvas painters below dereference both pointers, so a missing profile has to end the
    // test here.
    ASSERT_TRUE (standard != nullptr && custom != nullptr);
    struct Painter { const char* name; std::function<void (juce::Graphics&, R)> paint; };
    const Painter painters[] = {
        { "size row", [] (auto& g, R r) { paintSizeInfoRow (g, r, "Selected", "Two-panel switch state / 1400 x 725", 0); } },
        { "one core card", [] (auto& g, R r) { paintCoreCountCard (g, r, "One Core", "One chorus sound, always active", false, true); } },
        { "two core card, selected", [] (auto& g, R r) { paintCoreCountCard (g, r, "Two Cores", "Switch", true, false); } },
        { "slot card", [] (auto& g, R r) { paintCoreSlotCard (g, r, "Core 1", "Lagrange", "Macros", true, false); } },
        { "canvas card", [standard] (auto& g, R r) { paintCanvasProfileCard (g, r, *standard, false, true); } },
        { "custom canvas card", [custom] (auto& g, R r) { paintCanvasProfileCard (g, r, *custom, true, false); } },
        { "import card", [] (auto& g, R r) { paintPanelImportCard (g, r, "Core 1 Panel", "PNG or JPEG panel, 1400 x 725 or fitted to it.", "Factory base", 1, true, true); } },
        { "import card, custom", [] (auto& g, R r) { paintPanelImportCard (g, r, "Core Panel", "d", "Custom PNG", 0, false, true); } },
    };
    // Hidden controls have empty bounds: their cards draw nothing at all.
    // Other cards stay inside their rectangle but for the hover ring.
    const R sizes[] = { { 20, 20, 0, 0 }, { 20, 20, 0, 50 }, { 20, 20, 104, 117 }, { 20, 20, 105, 118 }, { 20, 20, 219, 149 },
                        { 20, 20, 230, 140 }, { 20, 20, 399, 200 }, { 20, 20, 520, 200 }, { 20, 20, 86, 60 } };
    for (const auto& p : painters)
        for (const auto& r : sizes)
        {
            SCOPED_TRACE (juce::String (p.name) + " " + r.toString());
            // The rectangle starts at 20, 20 and the image ends 40 px past it, which leaves room
            // on all four sides for stray pixels to show up.
            const auto image = workspacepaint::paint (r.getRight() + 40, r.getBottom() + 40, [&] (juce::Graphics& g) { p.paint (g, r); });
            // The false flag counts what lies outside the rectangle. For empty bounds that is R(),
            // so the whole image must be blank; a 104 x 117 card at 20, 20 may draw within 18, 18,
            // 108 x 121.
            EXPECT_EQ (countDrawn (image, r.isEmpty() ? R() : r.expanded (2), false), 0);
            if (r.getWidth() >= 80 && r.getHeight() >= 60)
            {
                EXPECT_GT (countDrawn (image, r), r.getWidth() * r.getHeight() / 2) << "the card body fills its rectangle";
            }
        }
}

TEST (SetupCards, TwoCoreCardShowsItsPictureFrom105By118)
{
    struct Case { int w, h; bool picture; };
    // Both limits have to hold: 104 x 160 is one pixel too narrow and 160 x 117 one pixel too low,
    // though the other side has room to spare.
    const Case cases[] = { { 104, 160, false }, { 160, 117, false }, { 105, 118, true }, { 500, 180, true }, { 300, 300, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        const auto image = workspacepaint::paint (c.w, c.h, [&] (juce::Graphics& g)
                                                  { paintCoreCountCard (g, { 0, 0, c.w, c.h }, "Two Cores", "Switch", false, false); });
        // The A / B picture is blue; the small layout's topology icon is grey.
        if (c.picture)
            EXPECT_GT (countBlue (image), 20);
        else
            EXPECT_EQ (countBlue (image), 0);
    }
}

TEST (SetupCards, PictureBelowItsInnerMinimumIsOnlyTheChip)
{
    const auto chipOnly = [] (R r)
    { return workspacepaint::paint (200, 100, [r] (juce::Graphics& g) { CreateStyle::paintToggleChip (g, r, true); }); };
    const auto picture = [] (R r, bool two)
    {
        return workspacepaint::paint (200, 100, [r, two] (juce::Graphics& g)
                                      { paintCoreCountPicture (g, r, two, juce::Colours::green, true); });
    };
    // Inner width = w - 18, inner height = h - 14.
    EXPECT_TRUE (workspacepaint::sameImage (picture ({ 0, 0, 65, 60 }, false), chipOnly ({ 0, 0, 65, 60 })));
    // Width and height are tested apart, with the other side well clear of its limit. 65 - 18 = 47
    // is too narrow and 66 - 18 = 48 is enough; 41 - 14 = 27 is too low and 42 - 14 = 28 is
    // enough.
    EXPECT_TRUE (workspacepaint::sameImage (picture ({ 0, 0, 120, 41 }, true), chipOnly ({ 0, 0, 120, 41 })));
    EXPECT_FALSE (workspacepaint::sameImage (picture ({ 0, 0, 66, 60 }, false), chipOnly ({ 0, 0, 66, 60 })));
    EXPECT_FALSE (workspacepaint::sameImage (picture ({ 0, 0, 120, 42 }, true), chipOnly ({ 0, 0, 120, 42 })));
}

TEST (SetupCards, FlowArrowNeedsFourPixels)
{
    const auto arrow = [] (float length)
    {
        return countDrawn (workspacepaint::paint (40, 40, [length] (juce::Graphics& g)
                                                  { drawFlowArrow (g, { 10.0f, 20.0f }, { 10.0f + length, 20.0f }, juce::Colours::white); }),
                           { 0, 0, 40, 40 });
    };
    EXPECT_EQ (arrow (0.0f), 0);
    EXPECT_EQ (arrow (3.9f), 0);
    EXPECT_GT (arrow (4.0f), 0);
    EXPECT_GT (arrow (20.0f), arrow (4.0f));
    // A NaN end makes the length NaN, and a comparison such as length < 4 is then false. The arrow
    // must still be left out.
    EXPECT_EQ (countDrawn (workspacepaint::paint (40, 40, [] (juce::Graphics& g)
                                                  { drawFlowArrow (g, { 1.0f, 1.0f }, { std::nanf (""), 5.0f }, juce::Colours::white); }),
                           { 0, 0, 40, 40 }),
               0);
}

TEST (SetupCards, SlotCardShowsNameAndDetailFrom78Pixels)
{
    // Tells whether the name and detail reach the image by painting the card with and without
    // them. The last argument differs too, so under 78 px it must not change a pixel either.
    const auto textBlock = [] (int h)
    {
        const auto image = workspacepaint::paint (300, 100, [h] (juce::Graphics& g)
                                                  { paintCoreSlotCard (g, { 0, 0, 300, h }, "Core 2", "Lagrange 5th", "Macros", true, true); });
        const auto plain = workspacepaint::paint (300, 100, [h] (juce::Graphics& g)
                                                  { paintCoreSlotCard (g, { 0, 0, 300, h }, "Core 2", "", "", true, false); });
        return ! workspacepaint::sameImage (image, plain);
    };
    EXPECT_FALSE (textBlock (77));
    EXPECT_TRUE (textBlock (78));
}

TEST (SetupCards, TinyCanvasCardsShortenThreeLabels)
{
    juce::StringArray shortLabels;
    // Filled in index order, so a profile's index also finds its short label.
    for (int i = 0; i < canvasProfileCount; ++i)
        shortLabels.add (canvasProfileShortLabel (*getCanvasProfile (i)));
    EXPECT_EQ (shortLabels[0], "Standard");
    EXPECT_TRUE (shortLabels.contains ("16:9") && shortLabels.contains ("4:3"));
    EXPECT_EQ (shortLabels[customCanvasProfileIndex], getCanvasProfile (customCanvasProfileIndex)->label);

    // 85 px shows the short label, 86 px the profile's own: the two differ.
    const auto* standard = getCanvasProfile (0);
    const auto at = [standard] (int w)
    {
        return workspacepaint::paint (w, 70, [standard, w] (juce::Graphics& g)
                                      { paintCanvasProfileCard (g, { 0, 0, w, 70 }, *standard, true, false); });
    };
    // Cuts x 5 to 79 and y 53 to 65 out of the 70 px high card. The right border moves with the
    // card's width and lies outside the cut, so it cannot make the images differ.
    const auto labelRow = [] (const juce::Image& image) { return image.getClippedImage ({ 5, 53, 75, 13 }); };
    EXPECT_FALSE (workspacepaint::sameImage (labelRow (at (85)), labelRow (at (86))));
}

TEST (SetupCards, ImportButtonCaptionFollowsArtAndSize)
{
    // Existing art decides first: with it the chosen size makes no difference. Without art a size
    // has to be chosen before Import is offered.
    EXPECT_EQ (panelImportButtonCaption (true, true), "Replace");
    EXPECT_EQ (panelImportButtonCaption (true, false), "Replace");
    EXPECT_EQ (panelImportButtonCaption (false, true), "Import");
    EXPECT_EQ (panelImportButtonCaption (false, false), "Choose Size");

    // A two-core draft's preview carries a second slider line.
    const auto card = [] (bool second)
    {
        return workspacepaint::paint (500, 220, [second] (juce::Graphics& g)
                                      { paintPanelImportCard (g, { 0, 0, 500, 220 }, "t", "d", "Factory base", 1, second, true); });
    };
    EXPECT_FALSE (workspacepaint::sameImage (card (true), card (false)));

    // Before a size is chosen the outline is the neutral border, not the state's amber.
    const auto edge = [] (bool sizeChosen)
    {
        const auto image = workspacepaint::paint (300, 160, [sizeChosen] (juce::Graphics& g)
                                                  { paintPanelImportCard (g, { 0, 0, 300, 160 }, "t", "d", "Choose size first", 1, false, sizeChosen); });
        // Averages the leftmost pixel column from y 40 to 119, the part of the left outline away
        // from the corners of the 160 px high card.
        return workspacepaint::meanColour (image, { 0, 40, 1, 80 });
    };
    const auto neutral = edge (false), amber = edge (true);
    // Red minus blue measures warmth: near 0 for a grey, large for amber. The channels are
    // promoted to int, so a bluish neutral gives a plain negative number.
    EXPECT_GT (amber.getRed() - amber.getBlue(), neutral.getRed() - neutral.getBlue() + 10);
}

TEST (SetupCards, PanelCardsPreviewThePanelArtAndFallBackToTheSliderLines)
{
    // Each layout of the card: large wide, large narrow, medium, small.
    for (const auto r : { R (0, 0, 500, 220), R (0, 0, 300, 160), R (0, 0, 200, 200), R (0, 0, 300, 100) })
    {
        SCOPED_TRACE (r.toString());
        int askedSide = 0;
        // 140 x 72 has about the shape of a 1400 x 725 panel, and pure red shifts the card's mean
        // colour measurably even where the preview is small.
        juce::Image red (juce::Image::ARGB, 140, 72, true);
        red.clear (red.getBounds(), juce::Colours::red);
        const auto card = [r] (const PanelArtSource& art)
        {
            return workspacepaint::paint (r.getWidth(), r.getHeight(), [r, &art] (juce::Graphics& g)
                                          { paintPanelImportCard (g, r, "t", "d", "Factory base", 1, true, true, art); });
        };
        const auto withArt = card ([&] (int side) { askedSide = side; return red; });
        // An empty source gives the slider lines, the reference for both the red art and the art
        // that isn't ready.
        const auto lines = card ({});
        EXPECT_GT (askedSide, 0);
        const auto a = workspacepaint::meanColour (withArt, r), b = workspacepaint::meanColour (lines, r);
        EXPECT_GT ((int) a.getRed() - (int) a.getBlue(), (int) b.getRed() - (int) b.getBlue() + 8);
        // Art still being made: the lines stand in.
        EXPECT_TRUE (workspacepaint::sameImage (card ([] (int) { return juce::Image(); }), lines));
    }
}

TEST (SetupCards, APanelImportStatusLineStandsOutFromItsCard)
{
    // WCAG's contrast ratio of two opaque colours.
    const auto luminance = [] (juce::Colour c)
    {
        // Undoes the sRGB curve for one channel. Dark values use the straight part: 10 / 255 =
        // 0.0392 is divided by 12.92, while 11 / 255 = 0.0431 takes the power.
        const auto lin = [] (juce::uint8 v)
        {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin (c.getRed()) + 0.7152 * lin (c.getGreen()) + 0.0722 * lin (c.getBlue());
    };
    const auto contrast = [&] (juce::Colour a, juce::Colour b)
    {
        const double la = luminance (a), lb = luminance (b);
        // The lighter colour goes on top, so the order of the arguments doesn't matter. White and
        // black give 1.05 / 0.05 = 21, equal colours 1.
        return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
    };

    // "Required / Choose size first" included: no state is drawn in a grey
    // of the card's own (the quiet outline's colour reads 1.3 : 1).
    const juce::Colour cards[] = { CreateStyle::cardFill(), juce::Colour (0xff2c2e35u) };
    for (int state = 0; state < 3; ++state)
        for (bool customPng : { false, true })
            for (bool sizeChosen : { false, true })
                for (const auto card : cards)
                {
                    const auto colour = panelImportStatusColour (state, customPng, sizeChosen);
                    // The ratio is defined for opaque colours, so any transparency is taken off
                    // first.
                    EXPECT_GE (contrast (colour.withAlpha (1.0f), card), 2.0)
                        << "state " << state << " custom " << customPng << " size " << sizeChosen;
                }
    EXPECT_LT (contrast (CreateStyle::borderStrong(), CreateStyle::cardFill()), 2.0) << "the colour it replaces";
}
