/*
 * Checks how core artwork is prepared and how the core cards are painted, by working on small
 * images and looking at their pixels. The clean-up tests build images from letters, run the
 * function and compare the result as text. The painting tests keep no reference pictures: they
 * paint twice with one input changed and ask whether the two images are the same, so a changed
 * name that leaves the image unchanged means the name was not drawn at that size. Calls whose
 * result is thrown away need just to return on degenerate sizes or indices.
 */
#include "Create/Look/CreateStyle.h"
#include "Create/Workspace/AssetCategoryIcon.h"
#include "Create/Workspace/CoreArtwork.h"
#include "Create/Workspace/CoreCards.h"
#include "Create/Workspace/PaintingKit.h"
#include "WorkspacePaintTestKit.h"

#include <gtest/gtest.h>

using namespace marivolute::create;
using R = juce::Rectangle<int>;
using workspacepaint::countDrawn;
using workspacepaint::meanColour;
using workspacepaint::paint;
using workspacepaint::sameImage;

namespace
{
/** A small image from rows of letters: W white (255), w just white enough
    (246), n not quite (245 in one channel), D dark, T transparent white,
    S white at half alpha. */
juce::Image fixture (std::initializer_list<const char*> rows)
{
    // The first row sets the width for all of them, so the list must not be empty and no later row
    // may be shorter, or the loop below reads past the end of its string.
    const int h = (int) rows.size(), w = (int) std::strlen (*rows.begin());
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    int y = 0;
    for (const char* row : rows)
    {
        for (int x = 0; x < w; ++x)
        {
            juce::Colour c;
            switch (row[x])
            {
                case 'W': c = juce::Colours::white; break;
                case 'w': c = juce::Colour (246, 246, 246); break;
                case 'n': c = juce::Colour (246, 245, 246); break;
                case 'D': c = juce::Colour (40, 50, 60); break;
                case 'S': c = juce::Colours::white.withAlpha ((juce::uint8) 128); break;
                // Any letter without a case of its own lands here too, so a mistyped letter
                // becomes a transparent pixel.
                default: c = juce::Colours::white.withAlpha ((juce::uint8) 0); break;
            }
            image.setPixelAt (x, y, c);
        }
        ++y;
    }
    return image;
}

/** The rows of an image as letters: '.' transparent, 'o' anything else. */
std::string shape (const juce::Image& image)
{
    std::string s;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
            s += image.getPixelAt (x, y).getAlpha() == 0 ? '.' : 'o';
        s += '/';
    }
    return s;
}

// Copies the first registry row field by field and then replaces the three values that the tests
// vary. Two rows made with the same index therefore differ in their texts alone, and a difference
// between their cards must come from a text. An index of 17 gives a row without a picture.
ChorusCoreInfo rowWith (uint64_t index, const char* displayName, const char* macrosLabel)
{
    ChorusCoreInfo info { chorusCoreRegistry[0].index, chorusCoreRegistry[0].id, chorusCoreRegistry[0].displayName,
                          chorusCoreRegistry[0].macrosLabel, chorusCoreRegistry[0].profileName,
                          chorusCoreRegistry[0].description, chorusCoreRegistry[0].traits,
                          chorusCoreRegistry[0].fadeClass, chorusCoreRegistry[0].wetLatencySamples,
                          chorusCoreRegistry[0].tuningFamily, chorusCoreRegistry[0].create };
    info.index = index;
    info.displayName = displayName;
    info.macrosLabel = macrosLabel;
    return info;
}

// Paints on an opaque dark background, so translucent parts of a card blend with a known colour
// and two paintings of the same card can be compared.
juce::Image drawn (int w, int h, const std::function<void (juce::Graphics&)>& painter)
{
    return paint (w, h, painter, juce::Colour (0xff202226u));
}
} // namespace

// Each case pairs a letter image with the shape expected after the clean-up. In the second one the
// white enters at the top of the middle column, runs down to row 2 and turns right there, so (3,
// 2) is cleared as well. In the fourth, the white at (1, 2) lies directly below a transparent
// pixel at (1, 1), which joins it to the cleared corner; it stays because the fill does not pass
// through transparency.
TEST (CoreArtwork, FloodFillClearsOnlyTheWhiteThatTouchesTheBorder)
{
    struct Case { const char* name; juce::Image image; std::string expected; };
    const Case cases[] = {
        { "white frame round a dark ring holding a white highlight",
          fixture ({ "WWWWW", "WDDDW", "WDWDW", "WDDDW", "WWWWW" }), "...../.ooo./.ooo./.ooo./...../" },
        { "a white channel reaches the middle from the border",
          fixture ({ "DDWDD", "DDWDD", "DDWWD", "DDDDD", "DDDDD" }), "oo.oo/oo.oo/oo..o/ooooo/ooooo/" },
        { "246 is backdrop, 245 in any channel is not",
          fixture ({ "wwnww", "wDDDw", "wDDDw", "wDDDw", "wwwww" }), "..o../.ooo./.ooo./.ooo./...../" },
        { "fully transparent pixels stop the fill; half-transparent white is backdrop",
          fixture ({ "SSTDD", "TTTDD", "DWWWD", "DWDWD", "DDDDD" }), "...oo/...oo/ooooo/ooooo/ooooo/" },
        { "all white", fixture ({ "WWW", "WWW" }), ".../.../" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Copying a juce::Image shares its pixels rather than duplicating them, and the clean-up
        // takes this copy by reference, so the table entry itself can stay const.
        auto image = c.image;
        removeEdgeConnectedWhite (image);
        EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
        EXPECT_EQ (shape (image), c.expected);
    }

    // The enclosed highlight keeps its colour; the caller's shared copy of
    // the pixels is left alone.
    auto original = fixture ({ "WWWWW", "WDDDW", "WDWDW", "WDDDW", "WWWWW" });
    // Both names refer to the same pixels until the clean-up runs. It must give its argument
    // pixels of its own before clearing any, or the corner of the original would turn transparent
    // too.
    auto cleaned = original;
    removeEdgeConnectedWhite (cleaned);
    EXPECT_EQ (cleaned.getPixelAt (2, 2), juce::Colours::white);
    EXPECT_EQ (original.getPixelAt (0, 0), juce::Colours::white);

    // A null image stays null; an RGB image comes back ARGB.
    juce::Image none;
    removeEdgeConnectedWhite (none);
    EXPECT_FALSE (none.isValid());
    // An RGB image has no alpha channel, so cleared pixels could not be stored in it; the caller's
    // variable has to end up holding an image of another format.
    juce::Image rgb (juce::Image::RGB, 4, 4, true);
    rgb.clear (rgb.getBounds(), juce::Colours::white);
    removeEdgeConnectedWhite (rgb);
    EXPECT_EQ (rgb.getFormat(), juce::Image::ARGB);
    EXPECT_EQ (shape (rgb), "..../..../..../..../");
}

// The bounds enclose the pixels with an alpha of 13 or more, grow by a margin and are then clipped
// to the image.
TEST (CoreArtwork, ContentBoundsGrowByAMarginAndFallBackToTheWholeImage)
{
    // The two pixels that count span x 10 to 30 and y 20 to 25, a box of 21 x 6. Four more pixels
    // on each side make it 29 x 14 at (6, 16). If the faint pixel at (90, 90) counted, the box
    // would reach almost to the lower right corner.
    juce::Image dot (juce::Image::ARGB, 100, 100, true);
    dot.setPixelAt (10, 20, juce::Colours::red);
    dot.setPixelAt (30, 25, juce::Colours::red.withAlpha ((juce::uint8) 13));
    dot.setPixelAt (90, 90, juce::Colours::red.withAlpha ((juce::uint8) 12)); // too faint to count
    // Margin round(100 x 0.035) = 4 (3.5 rounds to even).
    EXPECT_EQ (getOpaqueContentBounds (dot), juce::Rectangle<int> (6, 16, 29, 14));

    // Here 3.5 percent of either side rounds to 1. The single pixel grows to 3 x 3 at (18, 38),
    // and clipping at the right and bottom edges leaves 2 x 2.
    juce::Image corner (juce::Image::ARGB, 20, 40, true);
    corner.setPixelAt (19, 39, juce::Colours::white);
    EXPECT_EQ (getOpaqueContentBounds (corner), juce::Rectangle<int> (18, 38, 2, 2)) << "margin at least 1, clipped";

    // With no pixel to enclose, the answer is the whole image, so a caller does not get an empty
    // source area from a valid picture.
    EXPECT_EQ (getOpaqueContentBounds (juce::Image (juce::Image::ARGB, 7, 5, true)), juce::Rectangle<int> (0, 0, 7, 5));
    EXPECT_TRUE (getOpaqueContentBounds (juce::Image()).isEmpty());
}

// The lookup returns a reference, so comparing addresses shows whether a second call reached the
// same cached entry. Equal pixels would not prove that.
TEST (CoreArtwork, EmbeddedArtIsCachedCleanedAndNamedByTheTables)
{
    EXPECT_FALSE (getEmbeddedArtImage (nullptr).isValid());
    const auto& missing = getEmbeddedArtImage ("no_such_art_png");
    EXPECT_FALSE (missing.isValid());
    EXPECT_EQ (&getEmbeddedArtImage ("no_such_art_png"), &missing) << "a miss is cached";

    const auto& art = getEmbeddedArtImage ("family_density_png");
    ASSERT_TRUE (art.isValid());
    EXPECT_EQ (&getEmbeddedArtImage ("family_density_png"), &art);
    EXPECT_EQ (art.getFormat(), juce::Image::ARGB);

    struct Family { const char* name; const char* resource; };
    // Family names match in any mix of upper and lower case. EXPECT_STREQ accepts two null
    // pointers as equal but tells null from an empty string, so the last three names must give
    // null itself.
    for (const auto& f : { Family { "CLEAN WIDTH", "family_clean_width_png" }, Family { "vintage memory", "family_vintage_memory_png" },
                           Family { "Motion Field", "family_motion_field_png" }, Family { "density", "family_density_png" },
                           Family { "spectral / chaos", "family_spectral_chaos_png" }, Family { "Your Cores", nullptr },
                           Family { "BLOOM", nullptr }, Family { "", nullptr } })
        EXPECT_STREQ (familyArtResourceName (f.name), f.resource) << f.name;

    // Every family and core the tables name has a picture in this build.
    for (int id = 0; id < 17; ++id)
        EXPECT_TRUE (getEmbeddedArtImage (coreArtResourceName (id)).isValid()) << id;
    // Valid ids run from 0 to 16; one step outside at either end gives null instead of a
    // neighbour's name.
    EXPECT_EQ (coreArtResourceName (17), nullptr);
    EXPECT_EQ (coreArtResourceName (-1), nullptr);
    EXPECT_STREQ (coreArtResourceName (13), "barber_pole_png");
    EXPECT_TRUE (getEmbeddedArtImage (yourCoresArtResourceName).isValid());
}

TEST (CoreArtwork, FittedArtScalesByTheNarrowSideAndCentres)
{
    // A tall narrow area: the art fills its width and sits in the middle.
    const auto image = paint (41, 201, [] (juce::Graphics& g) { EXPECT_TRUE (drawCoreArtImage (g, { 0, 0, 41, 201 }, 0)); });
    // The area is 41 wide and 201 high, so the width limits the scale. Art stretched to the area
    // would be about 200 high and fail the height check, and art placed at the top would have its
    // centre far from y = 100.
    const auto box = createprobe::changedBounds (image);
    EXPECT_GE (box.getWidth(), 36);
    EXPECT_LE (box.getWidth(), 41);
    EXPECT_LT (box.getHeight(), 60);
    EXPECT_NEAR (box.getCentreY(), 100, 3);

    // The result says whether there was a picture to use, not whether pixels changed: a zero-size
    // area with a known core still returns true, while a missing picture or an area of absurd
    // width returns false.
    struct Call { const char* name; std::function<bool (juce::Graphics&)> draw; bool expected; };
    const Call calls[] = {
        { "lower-case family", [] (juce::Graphics& g) { return drawFamilyArtImage (g, { 0, 0, 60, 40 }, "clean width"); }, true },
        { "Your Cores as a family name", [] (juce::Graphics& g) { return drawFamilyArtImage (g, { 0, 0, 60, 40 }, "Your Cores"); }, false },
        { "Your Cores", [] (juce::Graphics& g) { return drawYourCoresArtImage (g, { 0, 0, 60, 40 }); }, true },
        { "core 17", [] (juce::Graphics& g) { return drawCoreArtImage (g, { 0, 0, 60, 40 }, 17); }, false },
        { "unknown resource", [] (juce::Graphics& g) { return drawArtImageFitted (g, { 0, 0, 60, 40 }, "no_such_art_png"); }, false },
        { "zero-size area", [] (juce::Graphics& g) { return drawCoreArtImage (g, { 5, 5, 0, 0 }, 3); }, true },
        { "absurd area", [] (juce::Graphics& g) { return drawCoreArtImage (g, { 0, 0, 1.0e12f, 40 }, 3); }, false },
    };
    for (const auto& c : calls)
    {
        // Starts as the opposite of the expected value, so the check fails if the painter is never
        // run.
        bool result = ! c.expected;
        const auto out = paint (60, 40, [&] (juce::Graphics& g) { result = c.draw (g); });
        EXPECT_EQ (result, c.expected) << c.name;
        // A refusal must leave the canvas untouched, so that whatever a caller paints in its place
        // starts from a clean background.
        if (! c.expected)
            EXPECT_EQ (countDrawn (out, out.getBounds()), 0) << c.name;
    }
}

TEST (CoreArtwork, VisualizerGlyphKindsDifferAndOnlyTheMotionCurveMoves)
{
    const auto glyph = [] (int kind, int phase)
    { return paint (48, 32, [=] (juce::Graphics& g) { paintVisualizerGlyph (g, { 2, 2, 44, 28 }, kind, juce::Colours::orange, phase); }); };

    // All six kinds are painted at the same phase, so a difference between two of them comes from
    // the kind.
    std::vector<juce::Image> kinds;
    for (int kind = 0; kind <= 5; ++kind)
        kinds.push_back (glyph (kind, 0));
    for (size_t a = 0; a < kinds.size(); ++a)
        for (size_t b = a + 1; b < kinds.size(); ++b)
            EXPECT_FALSE (sameImage (kinds[a], kinds[b])) << a << " and " << b;

    // An unknown kind draws the faint midline alone.
    EXPECT_TRUE (sameImage (glyph (9, 0), glyph (-1, 3)));
    // Two blank images would also be equal, so the midline has to be seen for the comparison above
    // to mean anything.
    EXPECT_GT (countDrawn (glyph (9, 0), { 0, 0, 48, 32 }), 0);
    EXPECT_FALSE (sameImage (glyph (9, 0), kinds[0]));

    EXPECT_FALSE (sameImage (glyph (1, 0), glyph (1, 3)));
    // These kinds ignore the phase. A kind that starts to move has to leave this list.
    for (int kind : { 0, 2, 3, 4, 5 })
        EXPECT_TRUE (sameImage (glyph (kind, 0), glyph (kind, 4))) << kind;

    // A box too small for bars draws without trouble.
    paint (8, 8, [] (juce::Graphics& g) { paintVisualizerGlyph (g, { 0, 0, 3, 3 }, 4, juce::Colours::white, 0); });
}

// Each size is painted three times: as it is, with another name and with another number of stages.
// The sizes sit on both sides of the limits: at 95 x 93 the name shows but not the lines or the
// badge, and one pixel more each way brings both.
TEST (CoreArtwork, UserCoreCardShowsTextAndBadgeBySize)
{
    UserCoreEntry a;
    a.name = "First Recipe";
    a.baseCore = 4;
    a.recipe.components.resize (5);
    UserCoreEntry renamed = a, restaged = a;
    renamed.name = "Another Name";
    restaged.recipe.components.resize (3);

    const auto card = [] (const UserCoreEntry& core, int w, int h)
    { return drawn (w, h, [&core, w, h] (juce::Graphics& g) { paintUserCoreCard (g, { 0, 0, w, h }, core, false, false, -1.0f); }); };

    struct Size { int w, h; bool name, lines, badge; };
    for (const auto& s : { Size { 85, 120, false, false, false }, Size { 95, 93, true, false, false },
                           Size { 96, 94, true, true, true }, Size { 150, 140, true, true, true } })
    {
        SCOPED_TRACE (juce::String (s.w) + " x " + juce::String (s.h));
        const auto base = card (a, s.w, s.h);
        EXPECT_EQ (! sameImage (base, card (renamed, s.w, s.h)), s.name);
        EXPECT_EQ (! sameImage (base, card (restaged, s.w, s.h)), s.lines);

        // The badge darkens its corner of the card (black at 0.5).
        // Probed in its top right corner, clear of the art tile and of "MINE".
        const auto probe = juce::Rectangle<int> (s.w - 13, 6, 4, 2);
        // The same card background without any content, in the accent of core 4, which is the base
        // core of the entry; another accent would shift the brightness being compared.
        const auto plain = drawn (s.w, s.h, [&s] (juce::Graphics& g)
                                  { CreateStyle::paintSelectionCard (g, { 0, 0, s.w, s.h }, false, colourFamilyAccent (getChorusCoreInfo (4)), 0.0f); });
        const auto lum = [] (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); };
        // Half-transparent black roughly halves the channel sum, so three quarters lies between a
        // corner with the badge and one without. A plain sum of 120 gives a limit of 90, and the
        // badge would bring it to about 60.
        const bool darker = lum (meanColour (base, probe)) < lum (meanColour (plain, probe)) * 3 / 4;
        EXPECT_EQ (darker, s.badge);
    }

    // A base core above 16 paints like core 0's family; nothing breaks.
    UserCoreEntry odd = a;
    odd.baseCore = 200;
    EXPECT_GT (countDrawn (card (odd, 120, 120), { 0, 0, 120, 120 }), 0);
    card (a, 0, 40);
    card (a, 12, 12);
}

// Paints the frame alone, a core with a picture and a core without one, and compares them in
// pairs. The fallback has to differ from both: from the frame because it draws something inside,
// and from the picture because it must not borrow another core's art.
TEST (CoreCards, CoreArtFallsBackToADarkChipAndFamiliesToTheFirstCore)
{
    const juce::Rectangle<float> r { 0, 0, 64, 64 };
    const auto frameOnly = drawn (64, 64, [&r] (juce::Graphics& g) { paintCoreChipFrame (g, r); });
    const auto withArt = drawn (64, 64, [&r] (juce::Graphics& g) { paintCoreArt (g, r, chorusCoreRegistry[0]); });
    const auto fallback = drawn (64, 64, [&r] (juce::Graphics& g) { paintCoreArt (g, r, rowWith (17, "None", "None Macros")); });
    EXPECT_FALSE (sameImage (frameOnly, fallback)) << "the fallback draws its chip";
    EXPECT_FALSE (sameImage (withArt, fallback));

    // The art rectangle sits inside the frame.
    juce::Rectangle<float> art;
    // The painter returns the rectangle left for the art, which is what is wanted here; the image
    // is dropped.
    drawn (64, 64, [&] (juce::Graphics& g) { art = paintCoreChipFrame (g, r); });
    EXPECT_TRUE (r.contains (art));
    EXPECT_GT (art.getWidth(), 25.0f);

    const auto unknownFamily = drawn (64, 64, [&r] (juce::Graphics& g) { paintFamilyArt (g, r, "NO SUCH FAMILY"); });
    EXPECT_TRUE (sameImage (unknownFamily, withArt));
    const auto family = drawn (64, 64, [&r] (juce::Graphics& g) { paintFamilyArt (g, r, "DENSITY"); });
    EXPECT_FALSE (sameImage (family, withArt));

    // Empty and absurd rectangles paint nothing harmful.
    drawn (8, 8, [] (juce::Graphics& g) { paintCoreArt (g, { 0, 0, 0, 0 }, chorusCoreRegistry[3]); });
    // A width of 1.0e12 does not fit in an int, so the painter has to turn it away before it
    // converts the rectangle to pixels.
    drawn (8, 8, [] (juce::Graphics& g) { paintCoreArt (g, { 0, 0, 1.0e12f, 5 }, chorusCoreRegistry[3]); });
}

// All three rows share index 0 and so the same art, which leaves the name and the macros label as
// the only things that can change a card. At 90 x 90 there is room for the name but not yet for
// the label.
TEST (CoreCards, FactoryCoreCardShowsNameAndMacrosBySize)
{
    const auto base = rowWith (0, "Lagrange 3rd", "Bloom Macros");
    const auto renamed = rowWith (0, "Other Name", "Bloom Macros");
    const auto relabelled = rowWith (0, "Lagrange 3rd", "Drift Macros");
    const auto card = [] (const ChorusCoreInfo& core, int w, int h)
    { return drawn (w, h, [&core, w, h] (juce::Graphics& g) { paintFactoryCoreCard (g, { 0, 0, w, h }, core, false, false, -1.0f); }); };

    struct Size { int w, h; bool name, macros; };
    for (const auto& s : { Size { 80, 80, false, false }, Size { 90, 90, true, false }, Size { 110, 120, true, true } })
    {
        SCOPED_TRACE (juce::String (s.w) + " x " + juce::String (s.h));
        const auto plain = card (base, s.w, s.h);
        EXPECT_EQ (! sameImage (plain, card (renamed, s.w, s.h)), s.name);
        EXPECT_EQ (! sameImage (plain, card (relabelled, s.w, s.h)), s.macros);
    }

    // Selected, hovered and a running sheen each change the card.
    const auto plain = card (base, 110, 120);
    // A sheen of -1 means that none is running, and 0.5 is one in progress. Each entry changes one
    // of the three states, so a state that is ignored fails by itself.
    for (auto [selected, hovered, sheen] : { std::tuple { true, false, -1.0f }, std::tuple { false, true, -1.0f },
                                             std::tuple { false, false, 0.5f } })
    {
        // The names are captured again by value because C++17 does not let a lambda capture
        // structured bindings directly.
        const auto other = drawn (110, 120, [&, selected = selected, hovered = hovered, sheen = sheen] (juce::Graphics& g)
                                  { paintFactoryCoreCard (g, { 0, 0, 110, 120 }, base, selected, hovered, sheen); });
        EXPECT_FALSE (sameImage (plain, other)) << selected << hovered << sheen;
    }
}

// Family 5 is Your Cores, the one here whose count comes from the recipes argument. Changing that
// argument alone shows where the count is drawn: at 180 x 150 but not at 80 x 80.
TEST (CoreCards, FamilyCardsCountTheirCoresOrRecipesWhenRoomy)
{
    const auto card = [] (int family, int recipes, int w, int h)
    { return drawn (w, h, [=] (juce::Graphics& g) { paintCoreFamilyCard (g, { 0, 0, w, h }, family, recipes, false, -1.0f); }); };

    // "Your Cores": "0 recipes" and "3 recipes" differ only where text shows.
    EXPECT_FALSE (sameImage (card (5, 0, 180, 150), card (5, 3, 180, 150)));
    EXPECT_TRUE (sameImage (card (5, 0, 80, 80), card (5, 3, 80, 80)));
    // A factory family ignores the recipe count; each family has its own art.
    EXPECT_TRUE (sameImage (card (2, 0, 180, 150), card (2, 7, 180, 150)));
    EXPECT_FALSE (sameImage (card (1, 0, 80, 80), card (3, 0, 80, 80)));

    // Tiny cards still draw an art square; out-of-range families draw as the
    // table's ends and finish.
    EXPECT_GT (countDrawn (card (0, 0, 20, 20), { 0, 0, 20, 20 }), 0);
    // Nothing is compared here; an index below or above the table must not read outside it.
    card (-4, 0, 100, 100);
    card (99, 0, 100, 100);
}

TEST (CoreCards, EmptyYourCoresCardStaysInItsPlace)
{
    const R area { 10, 20, 400, 300 };
    const auto image = paint (440, 340, [&area] (juce::Graphics& g) { paintEmptyYourCores (g, area); });
    const R card { 26, 32, 260, 104 };
    // The card starts 16 px right of and 12 px below the area's corner. More than half of its
    // 27,040 pixels must be drawn, while the second count, taken with false, covers the rest of
    // the image and must be zero.
    EXPECT_GT (countDrawn (image, card), card.getWidth() * card.getHeight() / 2);
    EXPECT_EQ (countDrawn (image, card, false), 0);

    // A card area too small for it draws nothing.
    const auto small = paint (40, 40, [] (juce::Graphics& g) { paintEmptyYourCores (g, { 0, 0, 30, 20 }); });
    EXPECT_EQ (countDrawn (small, { 0, 0, 40, 40 }), 0);
}
