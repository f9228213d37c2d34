/*
 * Checks the icon lookup from both ends: which id a caption, asset role or stage kind maps to, and
 * which embedded SVG an id stands for, how it is cached and how it lands on the canvas. Ids run
 * from 1 to 47, and 0 is what the mappings return for no icon. The table and shutdown tests go
 * through the shared cache behind getIconDrawable, while the failure test builds its own IconCache
 * on a fake lookup function so that it can count requests. Drawing tests paint into a small image
 * and probe its pixels, so they depend on where the ink falls and not on the shape of a particular
 * icon.
 */
#include "Create/Look/CreateIcons.h"
#include "CreatePixelProbe.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>
#include <limits>
#include <set>
#include <cstring>
#include <string>
#include <vector>

namespace
{
//==============================================================================
TEST (CreateIconTable, EveryIdNamesAnEmbeddedDrawingThatParses)
{
    // The table as data: id -> resource.
    const std::pair<int, const char*> table[] = {
        { 1, "create_core_stage_core_svg" },          { 2, "create_core_stage_assets_svg" },
        { 3, "create_core_stage_profile_svg" },       { 4, "create_core_stage_review_svg" },
        { 5, "create_core_topology_one_svg" },        { 6, "create_core_topology_two_svg" },
        { 7, "create_core_stage_movement_svg" },      { 8, "create_core_stage_voice_svg" },
        { 9, "create_core_stage_character_svg" },     { 10, "create_core_stage_tone_svg" },
        { 11, "create_core_stage_output_svg" },       { 12, "create_core_action_preview_svg" },
        { 13, "create_core_action_inspect_svg" },     { 14, "create_core_action_modify_svg" },
        { 15, "create_core_action_return_svg" },      { 16, "create_core_action_dropdown_svg" },
        { 17, "create_core_action_overflow_svg" },    { 18, "create_core_action_clone_svg" },
        { 19, "create_core_action_locked_svg" },      { 20, "create_core_action_selected_svg" },
        { 21, "create_core_action_live_audition_svg" }, { 22, "header_icon_plus_small_svg" },
        { 23, "header_icon_received_inbox_svg" },     { 24, "header_icon_square_pencil_svg" },
        { 25, "header_icon_swatches_svg" },           { 26, "header_icon_sent_inbox_svg" },
        { 27, "header_icon_image_svg" },              { 28, "header_icon_minus_small_svg" },
        { 29, "header_icon_check_svg" },              { 30, "header_icon_close_svg" },
        { 31, "create_core_role_panel_svg" },         { 32, "create_core_role_knob_svg" },
        { 33, "create_core_role_switch_svg" },        { 34, "create_core_role_slider_svg" },
        { 35, "create_core_role_mix_knob_svg" },      { 36, "create_core_role_thumbnail_svg" },
        { 37, "header_icon_home_svg" },               { 38, "header_icon_flask_svg" },
        { 39, "header_icon_swatch_svg" },             { 40, "header_icon_square_pencil_svg" },
        { 41, "header_icon_waves_svg" },              { 42, "header_icon_question_svg" },
        { 43, "header_icon_settings_svg" },           { 44, "header_icon_diskette_svg" },
        { 45, "header_icon_close_svg" },              { 46, "header_icon_received_inbox_svg" },
        { 47, "header_icon_sent_inbox_svg" },
    };
    // With the row count equal to the highest id, a new icon cannot be added without a row here.
    // The rows are numbered 1 to 47 without gaps, so the loop below covers the whole valid range.
    ASSERT_EQ (std::size (table), (size_t) CreateIcons::lastIconId);

    // Collects resource names, not drawables, so that drawings used under two ids count once.
    std::set<std::string> distinct;
    for (const auto& [id, resource] : table)
    {
        // A null name has to stop the test here, because the string comparison and the later
        // messages are only useful for an id that has a resource.
        const auto* name = CreateIcons::resourceNameForIcon (id);
        ASSERT_NE (name, nullptr) << id;
        EXPECT_STREQ (name, resource) << id;
        distinct.insert (resource);

        // Starts at 0 so that a lookup that leaves the size untouched fails the check below, even
        // if it returns a pointer.
        int size = 0;
        EXPECT_NE (BinaryData::getNamedResource (resource, size), nullptr) << resource;
        EXPECT_GT (size, 0) << resource;
        EXPECT_NE (CreateIcons::getIconDrawable (id), nullptr) << id;
    }
    // Four drawings serve two ids each (23/46, 24/40, 26/47 and 30/45), so 47 rows give 47 - 4 =
    // 43 names. Giving one of those ids its own drawing changes this number.
    EXPECT_EQ (distinct.size(), 43u);

    // 0 and 48 are the direct neighbours of the valid range, which catches an off-by-one at either
    // end. The int extremes catch index arithmetic that overflows before the range is checked.
    for (const int id : { 0, -1, 48, 1000, INT_MIN, INT_MAX })
    {
        EXPECT_EQ (CreateIcons::resourceNameForIcon (id), nullptr) << id;
        EXPECT_EQ (CreateIcons::getIconDrawable (id), nullptr) << id;
    }
}

// Callers get a plain pointer to a cached drawable, so identity is what counts here: the same id
// must return the same object, and two ids on one SVG must return two objects with equal bounds.
TEST (CreateIconCache, EachIdIsBuiltOnceAndSharedDrawingsKeepTheirOwnEntries)
{
    const auto* first = CreateIcons::getIconDrawable (7);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (CreateIcons::getIconDrawable (7), first);

    for (const auto& [a, b] : { std::pair { 23, 46 }, std::pair { 24, 40 }, std::pair { 26, 47 }, std::pair { 30, 45 } })
    {
        const auto* one = CreateIcons::getIconDrawable (a);
        const auto* other = CreateIcons::getIconDrawable (b);
        ASSERT_NE (one, nullptr);
        ASSERT_NE (other, nullptr);
        // Entries are keyed by id and not by resource name. If they were merged by name, the two
        // pointers would be equal.
        EXPECT_NE (one, other) << a << "/" << b;
        EXPECT_EQ (one->getDrawableBounds(), other->getDrawableBounds()) << a << "/" << b;
    }
}

// The shared cache goes with JUCE's shutdown objects (a host that unloads the
// plug-in ends the message manager) and comes back if icons are asked for
// again. Run in a child process: deleting every shutdown object ends the
// test program's own JUCE singletons too.
struct DeletionWatch : juce::ComponentListener
{
    // Set from the component's destructor by way of the listener, so it proves that the drawable
    // itself was destroyed. Comparing pointers before and after could not show this, since a
    // rebuilt drawable may get the old address.
    bool deleted = false;
    void componentBeingDeleted (juce::Component&) override { deleted = true; }
};

TEST (CreateIconCache, SharedCacheIsDeletedAtShutdownAndBuiltAgainAfterwards)
{
    // The threadsafe style starts the test program afresh for the child and runs it up to this
    // statement, instead of continuing in a forked copy of a process that may already have
    // threads.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The child reports through its exit code: 0 needs an icon that was built, its deletion seen
    // by the listener, and a second build after deleteAll. std::_Exit skips static destructors and
    // exit handlers, which would otherwise run in a process whose JUCE singletons are already
    // gone. The const_cast is there because adding a listener needs a non-const component.
    EXPECT_EXIT (
        {
            auto* icon = const_cast<juce::Drawable*> (CreateIcons::getIconDrawable (5));
            DeletionWatch watch;
            if (icon != nullptr)
                icon->addComponentListener (&watch);
            juce::DeletedAtShutdown::deleteAll();
            const bool rebuilt = CreateIcons::getIconDrawable (5) != nullptr;
            std::_Exit (icon != nullptr && watch.deleted && rebuilt ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
}

// A resource table under the test's control, counting what is asked.
struct FakeResources
{
    // Static because the cache takes a plain function pointer, which has no object to keep a log
    // in. The log therefore outlives a test and has to be cleared before use.
    static inline std::vector<std::string> asked;
    static inline const char* brokenSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" <<< not xml";
    static inline const char* goodSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 18 18\">"
                                        "<circle cx=\"9\" cy=\"9\" r=\"6\" fill=\"#000\"/></svg>";

    // Stands in for the embedded resource lookup with the same contract: it returns the bytes, or
    // null, and writes their size. Each call is logged before the name is examined, so failed
    // lookups are counted as well.
    static const char* lookup (const char* name, int& size)
    {
        asked.emplace_back (name);
        const std::string key (name);
        // Names outside these three give null, which is how id 3, the profile drawing, becomes the
        // missing resource of the test below.
        const char* data = key == "create_core_stage_core_svg"     ? goodSvg
                           : key == "create_core_stage_assets_svg" ? brokenSvg
                           : key == "create_core_stage_review_svg" ? goodSvg
                                                                   : nullptr;
        size = data != nullptr ? (int) std::strlen (data) : 0;
        // The review drawing claims a size of 0: no data to parse.
        if (key == "create_core_stage_review_svg")
            size = 0;
        return data;
    }
};

// Failures must be remembered like successes. Otherwise an icon that cannot be built would be
// looked up and parsed again at every repaint.
TEST (CreateIconCache, MissingBrokenOrOutOfRangeIconsAreKeptAsNullAndNeverLookedUpAgain)
{
    FakeResources::asked.clear();
    // A cache of its own starts empty, so the lookup counts do not depend on which icons other
    // tests have already asked for.
    CreateIcons::IconCache cache (&FakeResources::lookup);

    struct Case
    {
        int id;
        bool drawable;
        // Ids without a resource name must be turned away before the lookup function is called,
        // hence 0 for them.
        int lookups; // resource lookups the first request makes
    };
    const Case cases[] = {
        { 1, true, 1 },   // parses
        { 2, false, 1 },  // bytes that are not SVG
        { 3, false, 1 },  // no such resource
        { 4, false, 1 },  // size 0
        { 48, false, 0 }, // no resource name at all
        { 0, false, 0 },
    };

    for (const auto& c : cases)
    {
        // The log grows over all cases, so each case counts from its own starting point. The
        // second count uses the same start: for id 2 it is 1 after the first request and must
        // still be 1 after the second.
        const auto before = FakeResources::asked.size();
        const auto* drawable = cache.get (c.id);
        EXPECT_EQ (drawable != nullptr, c.drawable) << c.id;
        EXPECT_EQ ((int) (FakeResources::asked.size() - before), c.lookups) << c.id;

        // Asked again: the same answer, from the cache.
        EXPECT_EQ (cache.get (c.id), drawable) << c.id;
        EXPECT_EQ ((int) (FakeResources::asked.size() - before), c.lookups) << c.id;
    }
    // Null results take up entries too, including those for ids 48 and 0, so the six cases leave
    // six entries.
    EXPECT_EQ (cache.size(), std::size (cases));
}

//==============================================================================
TEST (CreateIconMapping, CaptionsMatchWholeAfterTrimmingAndUpperCasing)
{
    // The whole caption has to match after its ends are trimmed and its case is raised: "  new
    // engine \t" becomes "NEW ENGINE" and gives 22, while "new engines" gives 0. Spaces inside are
    // kept, so "USE  CORE" with two spaces fails. The dots count as well: "import png..." is known
    // but "IMPORT PNG" is not.
    const std::pair<const char*, int> cases[] = {
        { "NEW", 22 },          { "  new engine \t", 22 },  { "New Core", 22 },    { "new engines", 0 },
        { "LOAD", 23 },         { "load engine", 23 },      { "EDIT", 24 },        { "Edit Engine", 24 },
        { "Import", 27 },       { "import png...", 27 },    { "IMPORT ASSET...", 27 }, { "import asset", 27 },
        { "IMPORT PNG", 0 },    { "EXPORT", 26 },           { "export engine", 26 }, { "delete", 28 },
        { "DEL", 28 },          { "Delete Asset...", 28 },  { "DELETE ASSET", 0 }, { "select", 29 },
        { "select asset", 29 }, { "save", 29 },             { "cancel", 30 },      { "preview", 12 },
        { "inspect", 13 },      { "modify", 14 },           { "advanced", 14 },    { "back", 15 },
        { "return", 15 },       { "...", 17 },              { "more", 17 },        { "..", 0 },
        { "clone", 18 },        { "copy", 25 },             { "duplicate", 25 },   { "Duplicate to Edit", 25 },
        { "locked", 19 },       { "use core", 20 },         { "USE  CORE", 0 },    { "assets", 2 },
        { "cores", 1 },         { "panel", 31 },            { "profile", 3 },      { "review", 4 },
        { "", 0 },              { "   ", 0 },               { "NEWS", 0 },         { "save draft", 0 },
    };
    for (const auto& [caption, id] : cases)
        EXPECT_EQ (CreateIcons::iconForCaption (caption), id) << "\"" << caption << "\"";
}

TEST (CreateIconMapping, AssetRolesFollowTheRulesInOrder)
{
    // Exact names come before the general knob rule: "mix_knob" gives 35, but "MIX_KNOB", "
    // mix_knob" and "mix_knob_off" miss the exact name and fall through to 32, because they still
    // contain "knob" in some case. Roles are not trimmed, and a role that no rule takes gets 2,
    // not 0, so an asset always has an icon.
    const std::pair<const char*, int> cases[] = {
        { "mix_knob", 35 },          { "MIX_KNOB", 32 },         { "mix_knob_off", 32 },
        { "background", 31 },        { "background_off", 31 },   { "background_on", 31 },
        { "Background", 2 },         { "engine_background", 2 }, { "hq_switch", 33 },
        { "hq_switch_off", 33 },     { "hq_switch_on", 33 },     { "hq_switch_mid", 2 },
        { "slider_thumb", 34 },      { "engine_thumbnail", 36 }, { "library_asset", 36 },
        { "rate_knob", 32 },         { "rate_knob_off", 32 },    { "depth_knob_on", 32 },
        { "KnobCap", 32 },           { "", 2 },                  { "slider", 2 },
        { " mix_knob", 32 },         { "kno", 2 },
    };
    for (const auto& [role, id] : cases)
        EXPECT_EQ (CreateIcons::iconForAssetRole (role), id) << "\"" << role << "\"";
}

TEST (CreateIconMapping, StageKindsGiveTheirIconsAndNothingElseDoes)
{
    // Kinds 0 to 4 map to ids 7 to 11, that is kind + 7. The neighbours 5 and -1 must give 0,
    // since an unchecked sum would return 12 or 6, both of them valid icons of another meaning.
    const std::pair<int, int> cases[] = { { 0, 7 }, { 1, 8 }, { 2, 9 }, { 3, 10 }, { 4, 11 },
                                          { 5, 0 }, { -1, 0 }, { INT_MIN, 0 }, { INT_MAX, 0 } };
    for (const auto& [kind, id] : cases)
        EXPECT_EQ (CreateIcons::iconForStage (kind), id) << kind;
}

//==============================================================================
juce::Image drawn (int id, juce::Rectangle<float> area, juce::Colour tint, float opacity, bool* result = nullptr)
{
    // The image keeps the alpha of what was drawn, which the tint test reads. The return value of
    // drawIcon is passed on only if the caller asks for it.
    return createprobe::paint (60, 60, [&] (juce::Graphics& g) {
        const bool r = CreateIcons::drawIcon (g, id, area, tint, opacity);
        if (result != nullptr)
            *result = r;
    });
}

TEST (CreateIconDrawing, IconsLandCentredAtTheirNaturalSizeOrShrunk)
{
    struct Case
    {
        int id;
        juce::Rectangle<float> area;
        juce::Rectangle<int> box; // where the icon is placed
    };
    // An 18-unit icon in a 40 px square leaves (40 - 18) / 2 = 11 px on each side. In the 12 x 20
    // area it shrinks to 12 px and moves down by (20 - 12) / 2 = 4, from y 5 to 9.
    const Case cases[] = {
        { 7, { 0, 0, 40, 40 }, { 11, 11, 18, 18 } },   // 18 units stay 18 px
        { 7, { 10, 5, 12, 20 }, { 10, 9, 12, 12 } },   // shrunk, centred vertically
        { 17, { 0, 0, 18, 18 }, { 0, 0, 18, 18 } },
        { 22, { 20, 20, 24, 24 }, { 20, 20, 24, 24 } }, // a header drawing fits its area
    };
    for (const auto& c : cases)
    {
        bool result = false;
        const auto image = drawn (c.id, c.area, juce::Colours::white, 1.0f, &result);
        EXPECT_TRUE (result) << c.id;
        const auto ink = createprobe::changedBounds (image);
        // An empty rectangle would make the position checks below meaningless, so a blank image
        // ends the test here.
        ASSERT_FALSE (ink.isEmpty()) << c.id;
        // One pixel of slack allows for antialiased edges.
        EXPECT_TRUE (c.box.expanded (1).contains (ink)) << c.id << " drew at " << ink.toString();
        // The drawing spans a good part of its box (a stroke icon leaves a margin).
        EXPECT_GE (juce::jmax (ink.getWidth(), ink.getHeight()), c.box.getWidth() / 2) << c.id;
        EXPECT_NEAR (ink.toFloat().getCentreX(), c.box.toFloat().getCentreX(), 1.5f) << c.id;
        EXPECT_NEAR (ink.toFloat().getCentreY(), c.box.toFloat().getCentreY(), 1.5f) << c.id;
    }
}

TEST (CreateIconDrawing, BlackIsDrawnInTheTintAtTheTintsAlphaTimesOpacity)
{
    // The settings drawing (600 units) in 60 px: its filled centre disc has
    // a radius of 3 px, so pixels there are wholly covered.
    const juce::Colour tint (0xff40c080u);
    // Alpha 0.5 times opacity 0.8 is 0.4, and 0.4 x 255 = 102. The colour channels get a tolerance
    // because the image stores them multiplied by alpha, and dividing them back out at so low an
    // alpha loses precision.
    const auto image = drawn (43, { 0, 0, 60, 60 }, tint.withAlpha (0.5f), 0.8f);

    // A default colour is fully transparent, so the first pixel with any ink replaces it. The
    // search ends on a pixel that is wholly covered and therefore free of edge blending.
    juce::Colour strongest;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (image.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                strongest = image.getPixelAt (x, y);

    EXPECT_NEAR (strongest.getAlpha(), 102, 3); // 0.5 x 0.8
    EXPECT_NEAR (strongest.getRed(), tint.getRed(), 4);
    EXPECT_NEAR (strongest.getGreen(), tint.getGreen(), 4);
    EXPECT_NEAR (strongest.getBlue(), tint.getBlue(), 4);
}

TEST (CreateIconDrawing, NoIconDrawsNothingAndSaysSo)
{
    struct Case
    {
        const char* name;
        int id;
        juce::Rectangle<float> area;
        juce::Colour tint;
        float opacity;
        bool result;
    };
    // The result tells whether the id has an icon, not whether pixels changed: an empty area or an
    // invisible tint still returns true. NaN needs its own row because a test such as opacity <= 0
    // is false for it and would let it through.
    const Case cases[] = {
        { "id 0", 0, { 0, 0, 20, 20 }, juce::Colours::white, 1.0f, false },
        { "id 48", 48, { 0, 0, 20, 20 }, juce::Colours::white, 1.0f, false },
        { "unknown stage", CreateIcons::iconForStage (5), { 0, 0, 20, 20 }, juce::Colours::white, 1.0f, false },
        { "zero width", 7, { 0, 0, 0, 10 }, juce::Colours::white, 1.0f, true },
        { "negative height", 7, { 0, 0, 10, -10 }, juce::Colours::white, 1.0f, true },
        { "transparent tint", 7, { 0, 0, 20, 20 }, juce::Colours::white.withAlpha (0.0f), 1.0f, true },
        { "zero opacity", 7, { 0, 0, 20, 20 }, juce::Colours::white, 0.0f, true },
        { "NaN opacity", 7, { 0, 0, 20, 20 }, juce::Colours::white, std::numeric_limits<float>::quiet_NaN(), true },
    };
    for (const auto& c : cases)
    {
        // Starts as the opposite of the expected value, so the check fails if drawIcon's answer is
        // not stored.
        bool result = ! c.result;
        const auto image = drawn (c.id, c.area, c.tint, c.opacity, &result);
        EXPECT_EQ (result, c.result) << c.name;
        EXPECT_EQ (createprobe::changedPixels (image), 0) << c.name;
    }
}
} // namespace
