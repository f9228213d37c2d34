/*
 * Checks the engine profile's layout, description text and painting. The layout is compared as
 * exact rectangles: getProfileLayout splits the bounds into rows, and the group card and chip
 * bounds are then derived from that result. Painting is checked by drawing the same item twice
 * with one input changed and comparing the images, so "shows" means the pictures differ and
 * "ignores" means they are equal. Equality checks are therefore paired with a difference check,
 * which stops a painter that draws nothing from passing.
 */
#include "Create/Workspace/EngineProfilePainting.h"
#include "WorkspacePaintTestKit.h"

#include <gtest/gtest.h>

using namespace marivolute::create;
using R = juce::Rectangle<int>;
using workspacepaint::countDrawn;
using workspacepaint::paint;
using workspacepaint::sameImage;

namespace
{
// Looks a group up by its exact title. An unknown title falls back to the first group without
// failing, so a misspelt title would quietly test the wrong card.
const marivolute::AssetRoleGroup& group (const char* title)
{
    for (const auto& g : marivolute::assetRoleGroups)
        if (juce::String (g.title) == title)
            return g;
    return marivolute::assetRoleGroups[0];
}

// Builds a link to a user asset with a fixed height of 64. The width is part of the id, so userRef
// ("rate_knob", 300) becomes "missing-rate_knob300" and two widths of one role count as different
// assets.
marivolute::EngineAssetRef userRef (const char* role, int width)
{
    marivolute::EngineAssetRef ref;
    ref.role = role;
    ref.source = "user";
    ref.id = juce::String ("missing-") + role + juce::String (width);
    ref.path = "nowhere.png";
    ref.width = width;
    ref.height = 64;
    return ref;
}

juce::Image card (int w, int h, const char* title, const std::vector<marivolute::EngineAssetRef>& refs, bool notUsed)
{
    return paint (w, h, [&] (juce::Graphics& g) { paintProfileGroupCard (g, { 0, 0, w, h }, group (title), refs, notUsed); },
                  juce::Colour (0xff101114u));
}
} // namespace

TEST (EngineProfile, LayoutAtTheReferenceSizes)
{
    struct Case { const char* name; R bounds; R title, band, caption, groups; R card0, card5; R chipLeft, chipRight; };
    // Worked through for 700 x 400: margins of 11 and 9 leave 678 px of width, and the groups row
    // ends at 391. Three columns of 222 with 6 px gaps fill the width, and two rows of 109 fit the
    // 225 px height, so card 5 starts at x 11 + 2 * 228 = 467 and y 166 + 115 = 281. The compact
    // cases use two columns and three rows. The chips are 7 px apart, and the right one takes the
    // odd pixel: 335 + 7 + 336 = 678.
    const Case cases[] = {
        { "700 x 400", { 0, 0, 700, 400 }, { 11, 9, 678, 68 }, { 11, 85, 678, 50 }, { 11, 143, 678, 18 }, { 11, 166, 678, 225 },
          { 11, 166, 222, 109 }, { 467, 281, 222, 109 }, { 11, 85, 335, 50 }, { 353, 85, 336, 50 } },
        // Every width keeps a 68 px header: the card's action row leaves the
        // eyebrow and the name their own lines.
        { "400 x 260, compact", { 0, 0, 400, 260 }, { 11, 9, 378, 68 }, { 11, 83, 378, 40 }, { 11, 129, 378, 16 }, { 11, 148, 378, 103 },
          { 11, 148, 186, 30 }, { 203, 220, 186, 30 }, { 11, 83, 185, 40 }, { 203, 83, 186, 40 } },
        { "360 x 200", { 0, 0, 360, 200 }, { 11, 9, 338, 68 }, { 11, 83, 338, 40 }, { 11, 129, 338, 16 }, { 11, 148, 338, 43 },
          { 11, 148, 166, 10 }, { 183, 180, 166, 10 }, { 11, 83, 165, 40 }, { 183, 83, 166, 40 } },
        { "offset", { 100, 50, 700, 400 }, { 111, 59, 678, 68 }, { 111, 135, 678, 50 }, { 111, 193, 678, 18 }, { 111, 216, 678, 225 },
          { 111, 216, 222, 109 }, { 567, 331, 222, 109 }, { 111, 135, 335, 50 }, { 453, 135, 336, 50 } },
        // Rows run out from the top: what has no height left is empty.
        { "tiny", { 0, 0, 30, 60 }, { 11, 9, 8, 42 }, { 11, 51, 8, 0 }, { 11, 51, 8, 0 }, { 11, 51, 8, 0 },
          {}, {}, { 11, 51, 0, 0 }, { 18, 51, 1, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto L = getProfileLayout (c.bounds);
        EXPECT_EQ (L.title, c.title);
        EXPECT_EQ (L.band, c.band);
        EXPECT_EQ (L.caption, c.caption);
        EXPECT_EQ (L.groups, c.groups);
        // The tiny case has no height left for cards, so its {} entries are fillers and are not
        // compared.
        if (c.groups.getHeight() > 0)
        {
            EXPECT_EQ (getProfileGroupCardBounds (L, 0), c.card0);
            EXPECT_EQ (getProfileGroupCardBounds (L, 5), c.card5);
        }
        EXPECT_EQ (getProfileActionBounds (L, false), c.chipLeft);
        EXPECT_EQ (getProfileActionBounds (L, true), c.chipRight);
        // Positions outside 0 to 5 give a rectangle at the origin with no size, even when the
        // layout itself is offset.
        EXPECT_EQ (getProfileGroupCardBounds (L, 6), R());
        EXPECT_EQ (getProfileGroupCardBounds (L, -1), R());
    }

    // Positions read Panels, Knobs, Switches, Slider Thumb, Mix Knob, Thumbnails.
    const char* order[] = { "Panels", "Knobs", "Switches", "Slider Thumb", "Mix Knob", "Thumbnails" };
    // A card's position is not the group's index in assetRoleGroups; getProfileGroupAt maps one to
    // the other.
    for (int p = 0; p < 6; ++p)
        EXPECT_STREQ (marivolute::assetRoleGroups[(size_t) getProfileGroupAt (p)].title, order[p]);
    // Past the last position the result is -1, which a caller must test before casting it to
    // size_t as an index.
    EXPECT_EQ (getProfileGroupAt (6), -1);
}

TEST (EngineProfile, DescriptionFallsBackToASentenceWithTheAssetCount)
{
    CreateEngineListItem engine;
    EXPECT_EQ (describeEngineProfile (engine), "Local custom engine profile from your Create library.");
    // Nine copies of one link count as nine: the sentence uses the length of the list, not the
    // number of distinct assets.
    engine.assets.assign (9, userRef ("rate_knob", 10));
    EXPECT_EQ (describeEngineProfile (engine), "Local custom engine profile from your Create library. Links 9 visual assets.");
    engine.isFactory = true;
    engine.assets.clear();
    EXPECT_EQ (describeEngineProfile (engine), "Factory engine profile with built-in visual assets.");
    // The engine is still a factory one here, so this shows that its own description wins over the
    // generated sentence.
    engine.description = "Mine.";
    EXPECT_EQ (describeEngineProfile (engine), "Mine.");
}

TEST (EngineProfile, GroupCardsShowLinksFormatAndTheUnusedSwitch)
{
    // A one-core engine's Switches card looks unused even with switch art linked.
    const std::vector<marivolute::EngineAssetRef> switches { userRef ("hq_switch_off", 100) };
    // With notUsed set, linked art must leave no trace on the card. The next line repeats the
    // comparison with the flag off, where the link has to show.
    EXPECT_TRUE (sameImage (card (200, 100, "Switches", switches, true), card (200, 100, "Switches", {}, true)));
    EXPECT_FALSE (sameImage (card (200, 100, "Switches", switches, false), card (200, 100, "Switches", {}, false)));

    // The first linked asset's format line shows only on cards that are not
    // compact (at least 140 x 64); the link count shows on every card.
    const std::vector<marivolute::EngineAssetRef> narrow { userRef ("rate_knob", 100), userRef ("depth_knob", 100) };
    // Differs from narrow in its first link alone, with the same count of two, so a changed
    // picture comes from the format line. The list of three keeps narrow's first link and changes
    // the count instead.
    const std::vector<marivolute::EngineAssetRef> wide { userRef ("rate_knob", 300), userRef ("depth_knob", 100) };
    const std::vector<marivolute::EngineAssetRef> three { userRef ("rate_knob", 100), userRef ("depth_knob", 100),
                                                          userRef ("width_knob", 100) };
    struct Size { int w, h; bool format; };
    // The sizes sit on both sides of the limit: 139 is one pixel too narrow, 63 one pixel too low,
    // and 140 x 64 meets both limits exactly.
    for (const auto& s : { Size { 139, 100, false }, Size { 200, 63, false }, Size { 140, 64, true }, Size { 260, 120, true } })
    {
        SCOPED_TRACE (juce::String (s.w) + " x " + juce::String (s.h));
        const auto base = card (s.w, s.h, "Knobs", narrow, false);
        // Compares "the pictures differ" with the expected flag, so at 139 x 100 the cards must be
        // identical and at 140 x 64 they must not.
        EXPECT_EQ (! sameImage (base, card (s.w, s.h, "Knobs", wide, false)), s.format);
        EXPECT_FALSE (sameImage (base, card (s.w, s.h, "Knobs", three, false)));
    }

    // Every group draws its own glyph.
    std::vector<juce::Image> glyphs;
    // Same size and colour for each group, which leaves the shape as the only thing that can tell
    // two glyphs apart.
    for (const auto& g : marivolute::assetRoleGroups)
        glyphs.push_back (paint (40, 40, [&g] (juce::Graphics& gr) { paintAssetGroupGlyph (gr, { 2, 2, 36, 36 }, g, juce::Colours::white); }));
    // Starting b at a + 1 compares each pair once and keeps a glyph from being compared with
    // itself.
    for (size_t a = 0; a < glyphs.size(); ++a)
        for (size_t b = a + 1; b < glyphs.size(); ++b)
            EXPECT_FALSE (sameImage (glyphs[a], glyphs[b])) << a << " and " << b;
}

TEST (EngineProfile, CoreChipsAndTheWholeCard)
{
    const auto chip = [] (uint8_t id)
    { return paint (200, 50, [id] (juce::Graphics& g) { paintProfileCoreChip (g, { 0, 0, 200, 50 }, "C1", id); }); };
    EXPECT_TRUE (sameImage (chip (200), chip (0))) << "a core id above 16 draws the first core";
    // Proves that the id affects the drawing at all; without this, the equality above would also
    // hold for a chip that ignores its id.
    EXPECT_FALSE (sameImage (chip (4), chip (0)));

    CreateEngineListItem twoCores;
    twoCores.name = "Two";
    twoCores.core1 = 3;
    twoCores.core2 = 9;
    auto oneCore = twoCores;
    // The copy keeps core2 at 9, so the flag alone has to change the picture.
    oneCore.oneCore = true;
    const auto profile = [] (const CreateEngineListItem& e, int w, int h)
    { return paint (w, h, [&e, w, h] (juce::Graphics& g) { paintEngineProfileCard (g, { 0, 0, w, h }, e); }); };
    const auto two = profile (twoCores, 700, 400), one = profile (oneCore, 700, 400);
    EXPECT_FALSE (sameImage (two, one));
    // More than half of the 280000 pixels must be drawn, which rules out a card that paints just a
    // few details.
    EXPECT_GT (countDrawn (two, { 0, 0, 700, 400 }), 700 * 400 / 2);

    // Small, empty and absurd bounds finish.
    profile (twoCores, 30, 20);
    paint (10, 10, [&twoCores] (juce::Graphics& g) { paintEngineProfileCard (g, { 0, 0, 0, 0 }, twoCores); });
    paint (10, 10, [&twoCores] (juce::Graphics& g) { paintEngineProfileCard (g, { 0, 0, 1 << 30, 400 }, twoCores); });
}
