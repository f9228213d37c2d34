/*
 * Checks the library's cards, icons and nav buttons by painting them off screen and examining the
 * pixels. Whole images are compared to see whether an input matters, mean colours show a card's
 * tone, and drawn pixels are counted inside and outside a rectangle to catch empty or spilling
 * art. Where words matter, the painted glyphs are recorded and read back instead. Geometry helpers
 * such as fitGroupIconBox are checked with exact rectangles first, and a later test uses that one
 * to find the icon it measures.
 */
#include "Create/Workspace/AssetCategoryIcon.h"
#include "Create/Workspace/CardUtilities.h"
#include "Create/Workspace/LibraryCards.h"
#include "UI/DrawnGlyphs.h"
#include "WorkspacePaintTestKit.h"

#include <gtest/gtest.h>

using namespace marivolute::create;
using R = juce::Rectangle<int>;
using workspacepaint::countDrawn;
using workspacepaint::sameImage;

namespace
{
// An unknown title gives the first group and no failure, so titles in these tests must match
// exactly, including case.
const marivolute::AssetRoleGroup& roleGroup (const char* title)
{
    for (const auto& g : marivolute::assetRoleGroups)
        if (juce::String (g.title) == title)
            return g;
    return marivolute::assetRoleGroups[0];
}

// Paints one engine card on an image that reaches 10 px past its right and bottom edges, so that
// strokes leaving the card land on pixels a test can count. The default sheen of -1 stands for a
// card at rest.
juce::Image engineCard (R r, const CreateEngineListItem& engine, bool selected = false, bool hovered = false, float sheen = -1.0f)
{
    return workspacepaint::paint (r.getRight() + 10, r.getBottom() + 10,
                                  [&] (juce::Graphics& g) { paintEngineCard (g, r, engine, selected, hovered, sheen); });
}
} // namespace

TEST (LibraryCards, GroupIconBoxByGroup)
{
    // The box keeps the group's proportions and is centred, with an odd pixel left over on the
    // right or bottom. For Panels, 39 x 28 in 50 x 40 gives x = (50 - 39) / 2 = 5 and y = (40 -
    // 28) / 2 = 6. The one-pixel Thumbnails box is centred too: y = 10 + (30 - 1) / 2 = 24.
    const std::tuple<const char*, R, R> cases[] = {
        { "Panels", { 0, 0, 50, 40 }, { 5, 6, 39, 28 } },
        { "Slider Thumb", { 0, 0, 50, 40 }, { 11, 0, 27, 40 } },
        { "Knobs", { 0, 0, 50, 40 }, { 5, 0, 40, 40 } },
        { "Thumbnails", { 10, 10, 1, 30 }, { 10, 24, 1, 1 } }, // under 2 px: a 1 px box
    };
    for (const auto& [title, area, expected] : cases)
        EXPECT_EQ (fitGroupIconBox (area, roleGroup (title)), expected) << title;
}

TEST (LibraryCards, OpaqueContentBounds)
{
    // An invalid image has no pixels to fall back on, so the result is empty, unlike the clear
    // image below.
    EXPECT_TRUE (getOpaqueContentBounds ({}).isEmpty());

    juce::Image clear (juce::Image::ARGB, 10, 8, true);
    EXPECT_EQ (getOpaqueContentBounds (clear), R (0, 0, 10, 8)) << "nothing visible: the whole image";

    juce::Image dot (juce::Image::ARGB, 100, 100, true);
    dot.setPixelAt (40, 50, juce::Colours::white);
    dot.setPixelAt (90, 90, juce::Colours::white.withAlpha ((juce::uint8) 12)); // too faint to count
    // 3.5 % of 100 is 3.5, rounded to 4. The single pixel at (40, 50) grows by 4 on each side to x
    // 36, y 46 and a size of 1 + 8 = 9. The faint pixel at (90, 90) would have stretched the box
    // far beyond that.
    EXPECT_EQ (getOpaqueContentBounds (dot), R (36, 46, 9, 9)) << "grown by 3.5 % of the shorter side, rounded";

    dot.setPixelAt (0, 99, juce::Colours::white);
    // The two white pixels span (0, 50, 41, 50). Growing by 4 gives (-4, 46, 49, 58), and clipping
    // to the image leaves 45 x 54.
    EXPECT_EQ (getOpaqueContentBounds (dot), R (0, 46, 45, 54)) << "the margin stops at the edges";
}

TEST (LibraryCards, CategoryIconsByTitleInAnyCase)
{
    for (const auto& g : marivolute::assetRoleGroups)
        for (const auto& title : { juce::String (g.title), juce::String (g.title).toUpperCase() })
        {
            bool drawn = false;
            // The return value and the pixels are checked separately, so an icon reported as drawn
            // but left blank would fail.
            const auto image = workspacepaint::paint (80, 80, [&] (juce::Graphics& gr) { drawn = drawAssetCategoryIcon (gr, { 8, 8, 64, 64 }, title); });
            EXPECT_TRUE (drawn) << title;
            EXPECT_GT (countDrawn (image, { 8, 8, 64, 64 }), 0) << title;
            // With false as the last argument the count covers the pixels outside the rectangle; 0
            // means that the icon stayed in its box.
            EXPECT_EQ (countDrawn (image, { 8, 8, 64, 64 }, false), 0) << title;
        }

    // An unknown title, a zero width and a negative size must each return false and leave the
    // image untouched, which the count over the whole image confirms.
    const auto image = workspacepaint::paint (80, 80, [] (juce::Graphics& g)
    {
        EXPECT_FALSE (drawAssetCategoryIcon (g, { 8, 8, 64, 64 }, "Stickers"));
        EXPECT_FALSE (drawAssetCategoryIcon (g, { 8, 8, 0, 64 }, "Knobs"));
        EXPECT_FALSE (drawAssetCategoryIcon (g, { 8, 8, -4, -4 }, "Knobs"));
    });
    EXPECT_EQ (countDrawn (image, image.getBounds()), 0);
    // A null name is valid input here and gives an invalid image, as an unknown resource name
    // does.
    EXPECT_FALSE (getAssetIconImage (nullptr).isValid());
    EXPECT_FALSE (getAssetIconImage ("no_such_resource_png").isValid());
}

TEST (LibraryCards, EngineCardTextBySizeClass)
{
    CreateEngineListItem a, b;
    a.name = "Alpha";
    b.name = "Beta Engine";
    // Copied from a, so that the core count is the sole difference between the two.
    CreateEngineListItem one = a;
    one.oneCore = true;

    // Compact (85 wide): art only. 86 x 82: the name. 96 x 94: the core count too.
    EXPECT_TRUE (sameImage (engineCard ({ 5, 5, 85, 110 }, a), engineCard ({ 5, 5, 85, 110 }, b)));
    // One pixel more width than the compact card above is enough for the differing names to show.
    EXPECT_FALSE (sameImage (engineCard ({ 5, 5, 86, 82 }, a), engineCard ({ 5, 5, 86, 82 }, b)));
    // The name fits at this size but the core count does not yet, so one core and two look the
    // same.
    EXPECT_TRUE (sameImage (engineCard ({ 5, 5, 86, 82 }, a), engineCard ({ 5, 5, 86, 82 }, one)));
    EXPECT_FALSE (sameImage (engineCard ({ 5, 5, 96, 94 }, a), engineCard ({ 5, 5, 96, 94 }, one)));
}

TEST (LibraryCards, SelectedEngineCardIsBlueAndIgnoresThePointer)
{
    CreateEngineListItem engine;
    engine.name = "Selected";
    const R r { 5, 5, 120, 120 };
    const auto selected = engineCard (r, engine, true);
    // Selection wins over hover and sheen: switching both on must not change a single pixel.
    EXPECT_TRUE (sameImage (selected, engineCard (r, engine, true, true, 0.5f)));
    // Samples one point near the card's top right corner: x = 125 - 5 - 12 = 108, y = 5 + 5 + 2 =
    // 12. Blue has to exceed red by more than 60, which leaves room for changes of shade.
    const auto badge = selected.getPixelAt (r.getRight() - 5 - 12, r.getY() + 5 + 2);
    EXPECT_GT ((int) badge.getBlue(), (int) badge.getRed() + 60);

    // Unselected, hover and sheen each change the card.
    const auto plain = engineCard (r, engine);
    EXPECT_FALSE (sameImage (plain, engineCard (r, engine, false, true)));
    EXPECT_FALSE (sameImage (plain, engineCard (r, engine, false, false, 0.5f)));
    // The hover frame's stroke may reach into the pixel around the card, no further.
    EXPECT_EQ (countDrawn (engineCard (r, engine, false, true, 0.5f), r.expanded (1), false), 0);
}

TEST (LibraryCards, CategoryCardToneFollowsItsCounts)
{
    const R r { 5, 5, 130, 120 };
    // Varies the user's uploads and the missing ones; the factory count stays at 72, so it cannot
    // cause a difference.
    auto card = [&r] (int yours, int missing, bool hovered = false)
    {
        return workspacepaint::paint (150, 140, [=] (juce::Graphics& g)
                                      { paintAssetCategoryCard (g, r, roleGroup ("Knobs"), yours, missing, 72, hovered, -1.0f); });
    };
    // The card's fill, beside the art well.
    const R edge { r.getX() + 3, r.getY() + 30, 5, 40 };
    const auto ok = workspacepaint::meanColour (card (2, 0), edge);
    // Two uploads with one missing: the missing one decides the tone, although the uploads alone
    // would make the card green.
    const auto lost = workspacepaint::meanColour (card (2, 1), edge);
    const auto muted = workspacepaint::meanColour (card (0, 0), edge);
    // Red minus green. Both tones are compared with the muted card and not with fixed values, so
    // the palette may shift as long as the order green, muted, red holds.
    auto redness = [] (juce::Colour c) { return (int) c.getRed() - (int) c.getGreen(); };
    EXPECT_LT (redness (ok), redness (muted)) << "some uploads and none missing: green";
    EXPECT_GT (redness (lost), redness (muted)) << "any missing upload: red";
    EXPECT_FALSE (sameImage (card (0, 0), card (0, 0, true))) << "a muted card still shows the pointer";

    // Uploads, a missing asset, hover and sheen are all switched on, so the cards carry their
    // extra marks at each size. They must draw something and keep within one pixel of their
    // bounds.
    for (const R size : { R (5, 5, 80, 70), R (5, 5, 130, 90), R (5, 5, 110, 90), R (5, 5, 130, 80) })
    {
        const auto image = workspacepaint::paint (150, 140, [&] (juce::Graphics& g)
                                                  { paintAssetCategoryCard (g, size, roleGroup ("Panels"), 1, 1, 18, true, 0.3f); });
        EXPECT_GT (countDrawn (image, size), 0) << size.toString();
        EXPECT_EQ (countDrawn (image, size.expanded (1), false), 0) << size.toString();
    }
}

TEST (LibraryCards, ARoomyCategoryCardInRedSaysWhy)
{
    // The red of a missing upload comes with its reason in words; the card
    // the docked Assets page draws at its default size.
    const R r { 5, 5, 91, 97 };
    auto text = [&r] (int yours, int missing)
    {
        // A component is needed because the glyph recorder paints one. A local class cannot use
        // the enclosing function's variables, so the values are copied into its fields before
        // painting.
        struct Card : juce::Component
        {
            int yours = 0, missing = 0;
            R r;
            void paint (juce::Graphics& g) override
            {
                paintAssetCategoryCard (g, r, roleGroup ("Mix Knob"), yours, missing, 6, false, -1.0f);
            }
        } card;
        card.yours = yours;
        card.missing = missing;
        card.r = r;
        // The component must contain the whole card, whose far corner lies at (96, 102), or text
        // near the edge could be clipped.
        card.setSize (110, 110);
        return uitest::paintAndRecordGlyphs (card);
    };
    const auto lost = text (1, 1);
    EXPECT_TRUE (uitest::glyphsSpell (lost, "1 missing")) << "red counts without a reason";
    const auto fine = text (1, 0);
    EXPECT_TRUE (uitest::glyphsSpell (fine, "1 Yours / 6 Factory"));
    // The warning has to disappear along with its cause; the upload count alone is checked in full
    // above.
    EXPECT_FALSE (uitest::glyphsSpell (fine, "missing"));
}

TEST (LibraryCards, NavButtonCaptions)
{
    // The default rectangle leaves a margin in the 70 x 34 image; a caller may pass another one,
    // as the zero-width check does.
    auto nav = [] (const char* caption, R r = { 5, 5, 58, 22 })
    {
        return workspacepaint::paint (70, 34, [=] (juce::Graphics& g) { paintNavButton (g, r, caption); });
    };
    EXPECT_TRUE (sameImage (nav ("back"), nav ("BACK")));
    EXPECT_TRUE (sameImage (nav ("Cancel"), nav ("CANCEL")));
    // Case is ignored for "back" and "cancel" but not in general: these two captions must stay
    // distinct.
    EXPECT_FALSE (sameImage (nav ("SELECT"), nav ("Select")));
    // A button without width draws nothing at all, not even a frame line.
    EXPECT_EQ (countDrawn (nav ("BACK", { 5, 5, 0, 22 }), { 0, 0, 70, 34 }), 0);
    EXPECT_EQ (assetRoleDisplayName ("hq_switch_on"), "Switch HQ");
}
TEST (LibraryCards, StripIconIsDrawnAtFullOpacityWhateverTheCardLeftBehind)
{
    // A muted or red card ends its fill with a faint colour; the strip's
    // roleGroup picture must not inherit that alpha.
    auto strip = [] (int yours, int missing)
    {
        return workspacepaint::paint (150, 100, [=] (juce::Graphics& g)
                                      { paintAssetCategoryCard (g, { 5, 5, 130, 90 }, roleGroup ("Mix Knob"), yours, missing, 6, false, -1.0f); });
    };
    // Finds the picture with the same helper tested above, so that the measurement covers its box
    // and leaves out the rest of the card.
    const R icon = fitGroupIconBox ({ 14, 12, 62, 76 }, roleGroup ("Mix Knob"));
    const auto ok = workspacepaint::meanColour (strip (1, 0), icon);
    const auto lost = workspacepaint::meanColour (strip (1, 1), icon);
    // Brightness is compared, within 0.05, because the fills differ in hue between the two cards.
    // A picture drawn with a leftover faint alpha would miss that by far.
    EXPECT_NEAR (ok.getBrightness(), lost.getBrightness(), 0.05f);
}

TEST (LibraryCards, OddNamesRolesAndEmptyAssetsDrawWithoutFailing)
{
    // The non-ASCII name goes through CharPointer_UTF8 because juce::String's plain const char*
    // constructor expects ASCII. The path-like name is just text to draw here.
    const juce::String names[] = {
        {},
        juce::String::repeatedString ("Very long engine name ", 40),
        juce::String (juce::CharPointer_UTF8 ("\xe3\x82\xb3\xe3\x83\xbc\xe3\x83\xa9\xe3\x82\xb9 \xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a \xf0\x9f\x8e\xb8")),
        "../../etc/passwd",
    };
    for (const auto& name : names)
    {
        CreateEngineListItem engine;
        engine.name = name;
        engine.artFamily = 99; // past every factory family
        // The link has the form of a stored user asset, so the card goes through its lookup and
        // must cope with finding no image.
        marivolute::EngineAssetRef ghost;
        ghost.source = "user";
        ghost.role = "engine_thumbnail";
        ghost.id = "sha256:" + juce::String::repeatedString ("0", 64); // no such file in the store
        engine.assets.push_back (ghost);
        const R r { 5, 5, 150, 150 };
        const auto image = engineCard (r, engine, false, true, 0.5f);
        // Text and art must stay inside the card even for the name repeated 40 times; one extra
        // pixel is allowed for the hover stroke.
        EXPECT_EQ (countDrawn (image, r.expanded (1), false), 0) << name;
    }

    // Unknown roles: the badge falls back to the generic icon; framed art of
    // a role without any art leaves its well empty.
    const auto image = workspacepaint::paint (200, 100, [] (juce::Graphics& g)
    {
        paintRoleBadge (g, { 0, 0, 40, 40 }, "no_such_role");
        paintFramedArtwork (g, { 50, 0, 100, 80 }, "no_such_role", -7, {});
        // Drawn over the same rectangle with an empty role and a huge width, so anything it
        // painted would show up in the count below.
        paintRoleArtwork (g, { 50, 0, 100, 80 }, "", 1000000, {});
    });
    EXPECT_GT (countDrawn (image, { 6, 6, 12, 12 }), 0) << "the badge's icon";
    // The area is the frame inset by 6 px: (50 + 6, 0 + 6) with 100 - 12 = 88 by 80 - 12 = 68. An
    // empty well must hold as many drawn pixels as a frame painted alone, since the frame itself
    // also marks this area.
    EXPECT_EQ (countDrawn (image, { 56, 6, 88, 68 }), countDrawn (workspacepaint::paint (200, 100, [] (juce::Graphics& g)
                                                                  { paintArtworkFrame (g, { 50, 0, 100, 80 }, 5.0f, 0.18f); }), { 56, 6, 88, 68 }))
        << "only the frame";
}
