/*
 * Checks the data behind the asset and engine lists without any user interface.
 * validateAssetLayout normalises a frame grid in place and returns an empty string, or a message
 * when the grid does not fit the image. AssetListBuilder gathers uses of stored assets into rows,
 * which sortAssetListItems puts in order. makeEngineListItem turns an engine definition into a
 * list row. The AssetList tests import a real PNG first, since a row also tells whether its file
 * exists.
 */
#include "Create/Model/CreateLibraryItems.h"

#include "Assets/AssetLibraryModel.h"
#include "Assets/UserAssetStore.h"
#include "ImageFixtures.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <limits>

using namespace marivolute::create;
using marivolute::EngineAssetRef;

namespace
{
constexpr int intMax = std::numeric_limits<int>::max();

// A frame size left at 0 asks validateAssetLayout to work it out from the image, the grid, the
// padding and the margin.
EngineAssetRef grid (const char* layout, int columns, int rows, int padding, int margin, int frameW = 0, int frameH = 0)
{
    EngineAssetRef a;
    a.layout = layout;
    a.columns = columns;
    a.rows = rows;
    a.padding = padding;
    a.margin = margin;
    a.frame_width = frameW;
    a.frame_height = frameH;
    return a;
}

juce::Image image (int w, int h) { return juce::Image (juce::Image::ARGB, w, h, true); }
} // namespace

TEST (AssetLayout, FittingGridsAreNormalised)
{
    struct Case
    {
        const char* name;
        EngineAssetRef in;
        int w, h;
        const char* layout;
        int columns, rows, frames, frameW, frameH, padding, margin;
    };
    // With padding and margin the frame is what remains, rounded down: (100 - 2 x 1 - 2 x 2) / 3 =
    // 31 wide and (60 - 2 x 1 - 2) / 2 = 28 high. A horizontal strip forces one row, so 10 columns
    // and 7 rows still make 10 frames, and a vertical strip forces one column.
    const Case cases[] = {
        { "filmstrip_h of ten", grid ("filmstrip_h", 10, 7, 0, 0), 1000, 100, "filmstrip_h", 10, 1, 10, 100, 100, 0, 0 },
        { "filmstrip_v", grid ("filmstrip_v", 9, 4, 0, 0), 100, 400, "filmstrip_v", 1, 4, 4, 100, 100, 0, 0 },
        { "single ignores the grid", grid ("single", 5, 5, 9, 9, 3, 3), 640, 480, "single", 1, 1, 1, 640, 480, 0, 0 },
        { "unknown layout is a sheet", grid ("grid", 0, 0, 0, 0), 64, 32, "spritesheet", 1, 1, 1, 64, 32, 0, 0 },
        { "negatives become zero", grid ("spritesheet", 2, 2, -4, -1), 100, 100, "spritesheet", 2, 2, 4, 50, 50, 0, 0 },
        { "padding and margin", grid ("spritesheet", 3, 2, 2, 1), 100, 60, "spritesheet", 3, 2, 6, 31, 28, 2, 1 },
        { "given frame size", grid ("filmstrip_h", 4, 1, 0, 0, 20, 30), 100, 40, "filmstrip_h", 4, 1, 4, 20, 30, 0, 0 },
    };
    for (const auto& c : cases)
    {
        // Works on a copy, as the call rewrites the reference it is given and the table is const.
        auto a = c.in;
        EXPECT_EQ (validateAssetLayout (a, image (c.w, c.h)), "") << c.name;
        EXPECT_EQ (a.width, c.w) << c.name;
        EXPECT_EQ (a.height, c.h) << c.name;
        EXPECT_EQ (a.layout, c.layout) << c.name;
        EXPECT_EQ (a.columns, c.columns) << c.name;
        EXPECT_EQ (a.rows, c.rows) << c.name;
        EXPECT_EQ (a.frames, c.frames) << c.name;
        EXPECT_EQ (a.frame_width, c.frameW) << c.name;
        EXPECT_EQ (a.frame_height, c.frameH) << c.name;
        EXPECT_EQ (a.padding, c.padding) << c.name;
        EXPECT_EQ (a.margin, c.margin) << c.name;
        EXPECT_EQ (a.role, "library_asset") << c.name;
    }

    // Without a layout the frame count decides: 4 frames become a spritesheet, 1 frame becomes a
    // single image. A role that is already set is kept, while the empty ones above became
    // library_asset.
    EngineAssetRef noLayout;
    noLayout.layout = "";
    noLayout.frames = 4;
    noLayout.role = "mix_knob";
    EXPECT_EQ (validateAssetLayout (noLayout, image (10, 10)), "");
    EXPECT_EQ (noLayout.layout, "spritesheet");
    EXPECT_EQ (noLayout.role, "mix_knob");

    EngineAssetRef oneFrame;
    oneFrame.layout = "";
    oneFrame.frames = 1;
    validateAssetLayout (oneFrame, image (10, 10));
    EXPECT_EQ (oneFrame.layout, "single");
}

TEST (AssetLayout, GridsThatDoNotFitAreRefusedWithoutWrapping)
{
    // Given when the computed frame is zero or less: a margin of 60 leaves 100 - 2 x 60 = -20 px,
    // and 1000 px over intMax columns rounds down to 0.
    const char* const positive = "Frame width and height must be positive for spritesheets and filmstrips.";
    struct Case { const char* name; EngineAssetRef in; int w, h; juce::String message; };
    // Grid width is columns x frame + (columns - 1) x padding + 2 x margin. The padded strip needs
    // 10 x 100 + 9 x 5 = 1045. In 32 bits 65536 x 65536 would wrap to 0, the padding case to 28
    // and the margin case to 8, and all three would seem to fit. The largest case still fits in a
    // signed 64-bit integer.
    const Case cases[] = {
        { "padded strip", grid ("filmstrip_h", 10, 1, 5, 0, 100), 1000, 100,
          "The frame grid is larger than the image: 1045 x 100 grid over 1000 x 100 image." },
        { "margin eats the image", grid ("spritesheet", 2, 2, 0, 60), 100, 100, positive },
        { "more columns than pixels", grid ("filmstrip_h", intMax, 1, 0, 0), 1000, 100, positive },
        // In 32 bits each of these sums wraps to a size that fits the image.
        { "columns x frame width", grid ("filmstrip_h", 65536, 1, 0, 0, 65536, 100), 1000, 100,
          "The frame grid is larger than the image: 4294967296 x 100 grid over 1000 x 100 image." },
        { "padding", grid ("filmstrip_h", 3, 1, 2147483647, 0, 10, 10), 1000, 100,
          "The frame grid is larger than the image: 4294967324 x 10 grid over 1000 x 100 image." },
        { "margin", grid ("spritesheet", 1, 1, 0, intMax, 10, 10), 1000, 100,
          "The frame grid is larger than the image: 4294967304 x 4294967304 grid over 1000 x 100 image." },
        { "everything at its largest", grid ("spritesheet", intMax, intMax, intMax, intMax, intMax, intMax), 8192, 8192,
          "The frame grid is larger than the image: 9223372030412324865 x 9223372030412324865 grid over 8192 x 8192 image." },
    };
    for (const auto& c : cases)
    {
        auto a = c.in;
        EXPECT_EQ (validateAssetLayout (a, image (c.w, c.h)), c.message) << c.name;
    }

    // 65536 x 65536 is 2^32 frames, which would wrap to 0 in an int. The count stops at intMax
    // instead, and it is written even though the grid is refused.
    auto huge = grid ("spritesheet", 65536, 65536, 0, 0, 1, 1);
    EXPECT_NE (validateAssetLayout (huge, image (16, 16)), "");
    EXPECT_EQ (huge.frames, intMax);
}

namespace
{
class AssetList : public ::testing::Test
{
protected:
    testsupport::ScopedUserFolders folders;

    EngineAssetRef storedAsset (const char* role)
    {
        const auto src = imagefixtures::write (folders.home().getChildFile ("Glow.png"), imagefixtures::png (40, 30));
        EngineAssetRef ref;
        ref.role = role;
        EXPECT_TRUE (marivolute::importUserAsset (src, ref).wasOk());
        // Size and frame count are set after the import, so the row details show these numbers
        // whatever the import wrote. The picture itself is one 40 x 30 image.
        ref.width = 40;
        ref.height = 30;
        ref.frames = 3;
        return ref;
    }
};
} // namespace

TEST_F (AssetList, OneRowPerAssetAndRoleCountsItsOwners)
{
    const auto stored = storedAsset ("rate_knob_off");

    AssetListBuilder builder;
    // A reference, so the rows added below show up in it. A copy taken here would stay empty.
    const auto& rows = builder.getRows();
    builder.add (stored, "current draft");
    builder.add (stored, "Warm Chorus");
    builder.add (stored, "Tape Wide");
    builder.add (stored, "Warm Chorus"); // counted again, named once

    // An asset without a stored source adds no row, even with the same role as the stored one.
    EngineAssetRef factory;
    factory.role = "rate_knob_off";
    builder.add (factory, "current draft");

    auto otherRole = stored;
    otherRole.role = "engine_thumbnail";
    builder.add (otherRole, "");

    // Stops the test before rows are indexed that may not exist.
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].roleLabel, "Rate NQ");
    // Four uses but three names, as Warm Chorus was added twice.
    EXPECT_EQ (rows[0].useCount, 4);
    EXPECT_EQ (rows[0].detail, "40 x 30 / 3 frames / current draft / Warm Chorus / Tape Wide");
    EXPECT_FALSE (rows[0].missing);
    EXPECT_EQ (rows[1].roleLabel, "Thumbnail");
    // An empty owner lists the asset without counting a use.
    EXPECT_EQ (rows[1].useCount, 0);
    EXPECT_EQ (rows[1].detail, "40 x 30 / 3 frames");
}

TEST_F (AssetList, RowKeysDetailsAndMissingFiles)
{
    auto stored = storedAsset ("library_asset");
    // With no size, frame count or owner to show, the detail falls back to "Stored PNG".
    stored.width = stored.height = stored.frames = 0;

    AssetListBuilder builder;
    const auto& rows = builder.getRows();
    builder.add (stored, "");
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_EQ (rows[0].detail, "Stored PNG");

    // Without an id the path keys the row, without both the name.
    auto byPath = stored;
    byPath.id = "";
    builder.add (byPath, "draft");
    builder.add (byPath, "Tape Wide");
    auto byName = byPath;
    byName.path = "";
    builder.add (byName, "");
    ASSERT_EQ (rows.size(), 3u);
    // Both uses without an id share a row through their path. That row is separate from rows[0],
    // which has the same path but is keyed by its id.
    EXPECT_EQ (rows[1].useCount, 2);
    EXPECT_EQ (rows[1].detail, "draft / Tape Wide");
    EXPECT_TRUE (rows[2].missing); // no id or path: no stored file
    EXPECT_EQ (rows[2].detail, "missing file");

    // Once a use finds the file gone, the row stays missing.
    const auto png = marivolute::getUserAssetFile (stored);
    const auto saved = folders.root().getChildFile ("saved.png");
    // Moves the file aside and later back, so the same row is added to while the file is gone and
    // again once it has returned.
    ASSERT_TRUE (png.moveFileTo (saved));
    builder.add (stored, "");
    EXPECT_TRUE (rows[0].missing);
    ASSERT_TRUE (saved.moveFileTo (png));
    builder.add (stored, "");
    EXPECT_TRUE (rows[0].missing);

    // A new builder, because the row in the old one is already marked missing and would prove
    // nothing about a first use.
    AssetListBuilder goneBuilder;
    const auto& gone = goneBuilder.getRows();
    ASSERT_TRUE (png.deleteFile());
    goneBuilder.add (stored, "current draft");
    EXPECT_TRUE (gone[0].missing);
    EXPECT_EQ (gone[0].detail, "current draft / missing file");
}

TEST (AssetListOrder, SortedByRoleLabelThenNameIgnoringCase)
{
    std::vector<CreateAssetListItem> rows;
    for (auto [label, name] : { std::pair { "Rate NQ", "b" }, std::pair { "mix knob", "z" }, std::pair { "Rate NQ", "A" },
                                std::pair { "Library asset", "c" } })
    {
        CreateAssetListItem row;
        row.roleLabel = label;
        row.asset.name = name;
        rows.push_back (row);
    }
    // With case respected, "mix knob" would come last, since capitals sort before small letters.
    // Ignoring case puts it between "Library asset" and "Rate NQ".
    sortAssetListItems (rows);
    juce::StringArray order;
    for (const auto& r : rows)
        order.add (r.roleLabel + "/" + r.asset.name);
    EXPECT_EQ (order.joinIntoString (","), "Library asset/c,mix knob/z,Rate NQ/A,Rate NQ/b");
}

TEST (EngineList, RowOfAFactoryAndOfAUserEngine)
{
    const auto factory = marivolute::makeFactoryEngine (2);
    const auto f = makeEngineListItem (factory, true);
    EXPECT_EQ (f.id, factory.id);
    EXPECT_TRUE (f.isFactory);
    EXPECT_TRUE (f.isCurrent);
    EXPECT_EQ (f.factoryIndex, 2);
    EXPECT_EQ (f.artFamily, 2);
    EXPECT_EQ (f.core1, factory.nqCore);
    EXPECT_EQ (f.core2, factory.hqCore);
    EXPECT_FALSE (f.assets.empty());
    // Its pack's switch and thumbnail belong to it as much as its knobs: the
    // profile lists every group linked.
    for (const auto& group : marivolute::assetRoleGroups)
        EXPECT_GT (group.countRefs (f.assets), 0) << group.title;

    CustomEngineDefinition user;
    user.name = "Tape Wide";
    user.description = "wide";
    // Tags are trimmed, empty ones dropped and the tab turned into a space. "Warm" repeats "warm"
    // when case is ignored, so the first one stays and two tags are left.
    user.tags = { " warm ", "Warm", "", "tape\tdelay" };
    user.nqCore = 7;
    user.hqCore = 12;
    user.visual.background_set = 4;
    user.visual.mix_knob_sprite = 3;
    user.visual.hq_control_hidden = true;
    const auto u = makeEngineListItem (user, false);
    EXPECT_FALSE (u.isFactory || u.isCurrent);
    EXPECT_EQ (u.factoryIndex, -1);
    EXPECT_EQ (u.artFamily, 4);
    EXPECT_EQ (u.core1, 7);
    EXPECT_EQ (u.core2, 12);
    EXPECT_TRUE (u.oneCore);
    EXPECT_EQ (u.tags, (std::vector<juce::String> { "warm", "tape delay" }));
    // ASSERT, because the next lines index into the list.
    ASSERT_EQ (u.assets.size(), 7u); // the factory art of the visual's indices
    EXPECT_EQ (u.assets[4].role, "mix_knob");
    EXPECT_EQ (u.assets[4].index, 3);

    EngineAssetRef art;
    art.role = "engine_thumbnail";
    art.source = "user";
    // One asset of the engine's own replaces the whole list of seven taken from the visual's
    // indices; the two are not merged.
    user.visual.assets = { art };
    EXPECT_EQ (makeEngineListItem (user, false).assets.size(), 1u);
}

TEST (AssetImportFiles, SupportedImageExtensions)
{
    for (const char* ok : { "a.png", "a.PNG", "b.jpg", "c.JpEg" })
        EXPECT_TRUE (isSupportedImageFile (juce::File ("/tmp/" + juce::String (ok)))) << ok;
    // Only the last extension counts, so "a.png.txt" is refused, and "png" without a dot has no
    // extension at all.
    for (const char* no : { "a.gif", "a.png.txt", "png", "a.webp" })
        EXPECT_FALSE (isSupportedImageFile (juce::File ("/tmp/" + juce::String (no)))) << no;
}
