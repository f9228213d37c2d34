/*
 * Checks the lookup from an art index to a file path against the list of files in the pack,
 * without opening an image. Fixed tables first pin sample paths and the sheet sizes. The pack list
 * is then indexed by path, and what the lookups return, out-of-range indices included, is found in
 * it and measured against the rule for its role. A path or size changed on one side only fails
 * here.
 */
#include "Assets/AssetRoles.h"
#include "Assets/FactoryArt.h"

#include <gtest/gtest.h>
#include <map>

using namespace marivolute;
using namespace marivolute::factoryart;

TEST (FactoryArt, PathsFollowTheFamilyOrderOfEachKindOfArt)
{
    struct Case
    {
        juce::String got, expected;
    };
    // Coloured knobs run four to a family: index 9 is family 9 / 4 = 2, blue, and kind 9 % 4 = 1,
    // depth. From 20 on, one white sheet serves both light states. A knob index of -1 is held at
    // 0, while a switch index of -1 gets the same sheet as 5. Panels count blue before red, unlike
    // the knobs.
    const std::vector<Case> cases = {
        { knobArtPath (0, true), "green/rate/green_1_on.png" },
        { knobArtPath (5, false), "red/depth/red_2_off.png" },
        { knobArtPath (9, false), "blue/depth/blue_2_off.png" },
        { knobArtPath (10, false), "blue/offset/blue_3_off.png" },
        { knobArtPath (19, true), "black/width/black_4_on.png" },
        { knobArtPath (20, false), "MIX/white_main_knob_spritesheet.png" },
        { knobArtPath (23, true), "MIX/white_main_knob_spritesheet.png" },
        { knobArtPath (99, false), "MIX/white_main_knob_spritesheet.png" },
        { knobArtPath (-1, true), "green/rate/green_1_on.png" },
        { mixKnobArtPath (-4), "green/green_mix_knob_spritesheet.png" },
        { mixKnobArtPath (1), "red/red_mix_knob_spritesheet.png" },
        { mixKnobArtPath (4), "black/black_mix_knob_spritesheet.png" },
        { mixKnobArtPath (9), "MIX/white_mix_knob_spritesheet.png" },
        { sliderThumbArtPath (-1), "green/green_slider_thumb.png" },
        { sliderThumbArtPath (2), "blue/blue_slider_thumb.png" },
        { sliderThumbArtPath (9), "black/black__slider_thumb.png" },
        { backpanelArtPath (1, false), "MIX/blue_light_off_backpanel.png" },
        { backpanelArtPath (2, true), "MIX/red_light_on_backpanel.png" },
        { backpanelArtPath (7, false), "MIX/white_light_off_backpanel.png" },
        { backpanelArtPath (-2, true), "MIX/green_light_on_backpanel.png" },
        { thumbnailArtPath (4), "engine_thumbnails/black_thumbnail.png" },
        { thumbnailArtPath (5), "engine_thumbnails/white_thumbnail.png" },
        { switchArtPath (0), "green/green_switch_spritesheet.png" },
        { switchArtPath (3), "purple/purple_switch_spritesheet.png" },
        { switchArtPath (5), "switch_a_spritesheet.png" },
        { switchArtPath (-1), "switch_a_spritesheet.png" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.got, c.expected);
}

TEST (FactoryArt, SheetGeometriesSpanTheirSheets)
{
    // The expected sizes are literal numbers, so a change to a sheet's layout can't move both
    // sides of the comparison.
    EXPECT_EQ (knobSheet.sheetWidth(), 3132);
    EXPECT_EQ (knobSheet.sheetHeight(), 3132);
    EXPECT_EQ (mixSheet.sheetWidth(), 1632);
    EXPECT_EQ (switchSheet.sheetWidth(), 2560);
    EXPECT_EQ (switchSheet.sheetHeight(), 2560);
    EXPECT_EQ (largeMixSheet.sheetWidth(), 64 + 13 * 576);
}

TEST (FactoryArt, ThePackHoldsEveryPathTheReadersNameOnceAtItsRoleSize)
{
    const auto files = packFiles();
    std::map<juce::String, PackFile> byPath;
    // emplace returns false for a path already in the map and keeps the first entry, so duplicates
    // are reported here and not silently merged.
    for (const auto& f : files)
        EXPECT_TRUE (byPath.emplace (f.path, f).second) << "listed twice: " << f.path;

    // ASSERT_NE returns from this lambda only: a missing path skips its own size checks, and the
    // loops below carry on.
    auto expectSize = [&byPath] (const juce::String& path, const juce::String& role) {
        auto it = byPath.find (path);
        ASSERT_NE (it, byPath.end()) << path;
        const auto rule = getAssetRoleRequirement (role);
        if (rule.width > 0)
        {
            EXPECT_EQ (it->second.width, rule.width) << path;
            EXPECT_EQ (it->second.height, rule.height) << path;
        }
        if (rule.matchesCanvas)
        {
            EXPECT_EQ (it->second.width, 1400) << path;
            EXPECT_EQ (it->second.height, 725) << path;
        }
        if (rule.squareRequired)
        {
            EXPECT_EQ (it->second.width, it->second.height) << path;
        }
    };

    // Indices -1 and 20 to 24 lie outside the twenty coloured knobs, so the fallback paths must be
    // in the pack too.
    for (int i = -1; i < 25; ++i)
    {
        expectSize (knobArtPath (i, false), "rate_knob_off");
        expectSize (knobArtPath (i, true), "rate_knob_on");
    }
    // These loops prove that the pack has what the lookups name; the file count after them catches
    // a file added beyond that.
    for (int i = -1; i < 7; ++i)
    {
        expectSize (mixKnobArtPath (i), "mix_knob");
        expectSize (sliderThumbArtPath (i), "slider_thumb");
        expectSize (backpanelArtPath (i, false), "background_off");
        expectSize (backpanelArtPath (i, true), "background_on");
        expectSize (thumbnailArtPath (i), "engine_thumbnail");
        expectSize (switchArtPath (i), "hq_switch");
    }
    // 41 knob sheets, 6 mix sheets, 5 thumbs, 12 panels, 6 thumbnails, 6 switches.
    EXPECT_EQ (files.size(), 76u);

    // Light states are what their names say; the white main knob serves both.
    EXPECT_TRUE (byPath.at ("red/offset/red_3_on.png").lightOn);
    EXPECT_FALSE (byPath.at ("red/offset/red_3_off.png").lightOn);
    // The knob field counts from 0 and the file name from 1.
    EXPECT_EQ (byPath.at ("red/offset/red_3_on.png").knob, 2);
    EXPECT_TRUE (byPath.at ("MIX/white_main_knob_spritesheet.png").neutral);
    EXPECT_TRUE (byPath.at ("MIX/purple_light_on_backpanel.png").lightOn);
    EXPECT_EQ (byPath.at ("MIX/purple_light_on_backpanel.png").family, Family::purple);
}
