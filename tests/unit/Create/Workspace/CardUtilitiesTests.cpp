/*
 * Checks the helpers that lay out, describe and paint asset cards. The layout and format tests are
 * tables of inputs with exact rectangles or captions, so a changed rounding or limit shows up at
 * once. Grid cards are placed in two stages: computeGridCardLayout picks the size class and the
 * art area, then getGridCardArtBounds trims that area for the picture. The painting tests draw
 * into small off-screen images, then compare whole images, read single pixels or count the drawn
 * ones.
 */
#include "Create/Workspace/CardUtilities.h"
#include "WorkspacePaintTestKit.h"

#include <gtest/gtest.h>

using namespace marivolute::create;
using R = juce::Rectangle<int>;

TEST (CardUtilities, GridCardLayoutBySize)
{
    // side and top are the insets passed in; the fields after them are the expected result.
    struct Case { R card; int side, top; bool roomy, large; int artHeight; R artArea; };
    // 86 by 82 is already roomy but not large; 96 by 94 is both. A compact card's art height is
    // its own height less top and 6 more: 200 - 7 - 6 = 187, and 10 - 6 - 6 = -2. artHeight
    // reports that -2 as it is, while artArea stops at 0.
    const Case cases[] = {
        // 85 wide is compact: the art takes the height less both insets.
        { { 0, 0, 85, 200 }, 7, 7, false, false, 200 - 13, { 12, 7, 61, 187 } },
        { { 10, 20, 120, 100 }, 7, 6, true, true, 52, { 25, 27, 90, 52 } },
        { { 0, 0, 200, 150 }, 7, 6, true, true, 64, { 25, 7, 150, 64 } }, // the 64 px cap
        { { 0, 0, 86, 82 }, 7, 6, true, false, 52, { 10, 7, 66, 52 } },
        { { 0, 0, 96, 94 }, 7, 6, true, true, 52, { 12, 7, 72, 52 } },
        { { 0, 0, 20, 10 }, 7, 6, false, false, -2, { 7, 6, 6, 0 } }, // negative art height: empty
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.card.toString());
        const auto L = computeGridCardLayout (c.card, c.side, c.top);
        EXPECT_EQ (L.roomy, c.roomy);
        EXPECT_EQ (L.compact, ! c.roomy);
        EXPECT_EQ (L.large, c.large);
        EXPECT_EQ (L.artHeight, c.artHeight);
        EXPECT_EQ (L.artArea, c.artArea);
    }

    // The art rectangle: narrowed, capped and centred, moved down by top.
    const auto roomy = computeGridCardLayout ({ 0, 0, 200, 150 }, 7, 6);
    // The art area is (25, 7, 150, 64). Taking 2 px off each side leaves 146, the cap cuts that to
    // 94, and centring gives x = 27 + 26 = 53. The height loses 1 at the top and 4 at the bottom:
    // 59.
    EXPECT_EQ (getGridCardArtBounds (roomy, 2, 1, 4), R (53, 8, 94, 59)); // cap 64 + 30
    const auto compact = computeGridCardLayout ({ 0, 0, 80, 60 }, 7, 6);
    EXPECT_EQ (compact.artArea, R (11, 6, 58, 48));
    EXPECT_EQ (getGridCardArtBounds (compact, 2, 1, 4), R (13, 7, 54, 43)); // cap 48 + 12 > 54: kept
}

TEST (CardUtilities, FitAspectRect)
{
    // A 4 px inset comes off each side first. For the tall case that leaves 100 by 200; a width of
    // 100 would need a height of 238, so the height stays 200, the width becomes 200 * 0.42 = 84,
    // and centring puts x at 4 + 8 = 12. A box smaller than its insets ends at size 0, never
    // below.
    const std::tuple<R, float, R> cases[] = {
        { { 10, 20, 108, 60 }, 1.92f, { 14, 24, 100, 52 } },
        { { 0, 0, 108, 208 }, 0.42f, { 12, 4, 84, 200 } }, // too tall: the height decides
        { { 0, 0, 60, 60 }, 1.0f, { 4, 4, 52, 52 } },
        { { 0, 0, 3, 3 }, 1.0f, { 4, 4, 0, 0 } },
        { { 0, 0, 60, 60 }, 0.0f, { 4, 4, 52, 52 } },            // no aspect: square
        { { 0, 0, 60, 60 }, std::nanf (""), { 4, 4, 52, 52 } },
    };
    for (const auto& [r, aspect, expected] : cases)
        EXPECT_EQ (fitAspectRect (r, aspect), expected) << r.toString() << " at " << aspect;
}

TEST (CardUtilities, DescribeAssetFormat)
{
    // Lets each table row give a reference on one line; the numbers are image size, frame count,
    // frame size, columns and rows, padding, margin.
    auto ref = [] (const char* layout, const char* kind, int w, int h, int frames, int fw, int fh, int cols, int rows,
                   int pad, int margin)
    {
        marivolute::EngineAssetRef r;
        r.layout = layout;
        r.kind = kind;
        r.width = w;
        r.height = h;
        r.frames = frames;
        r.frame_width = fw;
        r.frame_height = fh;
        r.columns = cols;
        r.rows = rows;
        r.padding = pad;
        r.margin = margin;
        return r;
    };
    // The bool asks for the compact wording. Layout names are trimmed and matched without regard
    // to case, and a size of 0 is left out. In the long form, padding and margin appear together
    // as soon as one of them is not 0, as in "pad 0 / margin 3". Missing columns or rows count as
    // 1.
    const std::tuple<marivolute::EngineAssetRef, bool, const char*> cases[] = {
        { ref ("single", "image/png", 1400, 725, 0, 0, 0, 0, 0, 0, 0), false, "PNG single image 1400x725" },
        { ref ("single", "image/png", 1400, 725, 0, 0, 0, 0, 0, 0, 0), true, "PNG single 1400x725" },
        { ref (" Single ", "image/jpeg", 0, 0, 0, 0, 0, 0, 0, 0, 0), false, "JPG single image" },
        // No file type: the word is not repeated.
        { ref ("single", "", 5, 5, 0, 0, 0, 0, 0, 0, 0), true, "Single 5x5" },
        { ref ("single", "", 0, 0, 1, 0, 0, 0, 0, 0, 0), false, "Single image" },
        { ref ("spritesheet", "image/png", 3132, 3132, 100, 300, 300, 10, 10, 12, 0), false,
          "Spritesheet 10x10 / 300x300 / pad 12 / margin 0" },
        { ref ("spritesheet", "image/png", 3132, 3132, 100, 300, 300, 10, 10, 12, 0), true, "Sheet 10x10 / 300x300" },
        { ref ("filmstrip_h", "", 0, 0, 24, 512, 512, 0, 0, 0, 0), true, "Film H 24fr / 512x512" },
        { ref ("filmstrip_v", "", 0, 0, 24, 0, 0, 0, 0, 0, 3), false, "Filmstrip V 24 frames / pad 0 / margin 3" },
        { ref ("filmstrip_h", "", 0, 0, 1, 0, 0, 0, 0, 0, 0), false, "Filmstrip H 1 frame" },
        { ref ("filmstrip_h", "", 0, 0, 1, 0, 0, 0, 0, 0, 0), true, "Film H 1fr" },
        { ref ("filmstrip_h", "", 0, 0, 0, 0, 0, 4, 0, 0, 0), false, "Filmstrip H 4 frames" }, // frames from the grid
        // An empty layout: a sprite sheet from 2 frames on, else a single image.
        { ref ("", "image/png", 0, 0, 100, 0, 0, 0, 0, 0, 0), false, "Spritesheet 1x1" },
        { ref ("", "image/png", 0, 0, 1, 0, 0, 0, 0, 0, 0), false, "PNG single image" },
    };
    for (const auto& [r, compact, expected] : cases)
        EXPECT_EQ (describeAssetFormat (r, compact), expected);
}

TEST (CardUtilities, ActionGlyphsFollowTheirRuleOrder)
{
    auto glyph = [] (const char* caption)
    {
        // Every caption is painted in the same colour and box on a fresh image, so two images
        // differ only by the shape chosen.
        return workspacepaint::paint (24, 24, [caption] (juce::Graphics& g)
                                      { paintActionGlyph (g, { 0.0f, 0.0f, 24.0f, 24.0f }, caption, juce::Colours::white); });
    };
    using workspacepaint::sameImage;

    // The copy rule comes before the edit rule; the others by their word.
    EXPECT_TRUE (sameImage (glyph ("Duplicate to edit"), glyph ("COPY")));
    EXPECT_FALSE (sameImage (glyph ("Duplicate to edit"), glyph ("EDIT")));
    EXPECT_TRUE (sameImage (glyph ("NEW CORE"), glyph ("+")));
    // The word is found inside a longer caption and in either case.
    EXPECT_TRUE (sameImage (glyph ("USE CORE"), glyph ("use")));
    EXPECT_TRUE (sameImage (glyph ("Import Asset..."), glyph ("IMPORT")));
    EXPECT_FALSE (sameImage (glyph ("IMPORT"), glyph ("EXPORT")));
    EXPECT_FALSE (sameImage (glyph ("Load"), glyph ("IMPORT")));
    // BACK has a glyph of its own and does not fall through to the dot.
    EXPECT_FALSE (sameImage (glyph ("BACK"), glyph ("more")));

    // Anything else is a 5 px dot at the centre.
    const auto dot = glyph ("more");
    EXPECT_EQ (dot.getPixelAt (12, 12).getAlpha(), 255);
    // With false, countDrawn looks outside the box. The dot spans 9.5 to 14.5, so its soft edges
    // still fit in the 6 px box from 9 to 15.
    EXPECT_EQ (workspacepaint::countDrawn (dot, { 9, 9, 6, 6 }, false), 0);
}

TEST (CardUtilities, InvalidImagesDrawNothingButStillPlaceTheirArt)
{
    const juce::Image none;
    R placed;
    const auto image = workspacepaint::paint (120, 80, [&] (juce::Graphics& g)
    {
        drawImageFitted (g, { 0, 0, 120, 80 }, none, 1.92f);
        placed = paintFittedArtwork (g, { 10, 10, 108, 60 }, none, 1.92f, 4.0f);
    });
    // The place is worked out from the box, the aspect and the 4 px inset alone, so a caller can
    // rely on it before the image has arrived: 10 + 4 = 14, 108 - 8 = 100, 60 - 8 = 52.
    EXPECT_EQ (placed, R (14, 14, 100, 52));
    EXPECT_EQ (workspacepaint::countDrawn (image, image.getBounds()), 0);

    // A valid image lands inside the fitted rectangle (its shadow one pixel around it).
    juce::Image red (juce::Image::ARGB, 40, 20, true);
    red.clear (red.getBounds(), juce::Colours::red);
    const auto drawn = workspacepaint::paint (120, 80, [&] (juce::Graphics& g) { paintFittedArtwork (g, { 10, 10, 108, 60 }, red, 1.92f, 4.0f); });
    // (64, 40) is the centre of the placed rectangle: 14 + 50 and 14 + 26.
    EXPECT_EQ (drawn.getPixelAt (64, 40), juce::Colours::red);
    // placed still holds the rectangle from the empty image above, so this also shows that a real
    // image lands in the same place.
    EXPECT_EQ (workspacepaint::countDrawn (drawn, placed.expanded (2), false), 0);

    const auto clipped = workspacepaint::paint (120, 80, [&] (juce::Graphics& g) { drawImageFitted (g, { 0, 0, 60, 40 }, red, 1.92f); });
    EXPECT_EQ (workspacepaint::countDrawn (clipped, { 0, 0, 60, 40 }, false), 0);
    // Without this, a helper that drew nothing at all would pass the check for stray pixels.
    EXPECT_GT (workspacepaint::countDrawn (clipped, { 0, 0, 60, 40 }), 0);
}
