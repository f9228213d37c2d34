/*
 * Checks the path from a theme index or a custom look to a filled pack of skin slots: which
 * picture is named, how it is decoded and shared through the process-wide art store, and what a
 * look-and-feel then shows. A test that loads art puts a ScopedSkinImages in scope first, because
 * that swaps the loader, zeroes the call count and empties the store; later counts depend on that
 * clean start. Comparing two juce::Image objects with EXPECT_EQ tests whether they share one set
 * of pixels, so it tells a shared decode from a second one. Tests that care about contents read a
 * number encoded in a pixel instead.
 */
#include "UI/CustomLookAndFeel.h"
#include "Assets/ArtStore.h"
#include "Assets/FactoryArt.h"
#include "Assets/UserAssetStore.h"
#include "SkinFixture.h"
#include "TestSupport.h"
#include "UiTestKit.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <condition_variable>
#include <thread>

using namespace marivolute::ui;
using uitest::ScopedSkinImages;

namespace
{
// Factory art for tests that care about identity more than looks. Each call makes a separate image
// with tag 1, the value the user art tests below read as "factory art".
juce::Image freshImage (const juce::String&)
{
    return ScopedSkinImages::tagged (1);
}

// Engine order here is green, blue, red, purple, black. Indices outside 0 to 4 are clamped, so -3
// gives the green paths and 7 the black ones.
TEST (SkinPacks, FactoryPackPathsPerEngine)
{
    const auto green = factoryThemePackPaths (0);
    EXPECT_EQ (green[rateOffSlot], "green/rate/green_1_off.png");
    EXPECT_EQ (green[depthOnSlot], "green/depth/green_2_on.png");
    EXPECT_EQ (green[offsetOffSlot], "green/offset/green_3_off.png");
    EXPECT_EQ (green[widthOnSlot], "green/width/green_4_on.png");
    EXPECT_EQ (green[sliderThumbSlot], "green/green_slider_thumb.png");
    EXPECT_EQ (green[mixSheetSlot], "green/green_mix_knob_spritesheet.png");

    // The black thumb has two underscores in its name where green has one, so its path can't be
    // formed from the same pattern as the others.
    const auto black = factoryThemePackPaths (4);
    EXPECT_EQ (black[sliderThumbSlot], "black/black__slider_thumb.png");
    EXPECT_EQ (black[mixSheetSlot], "black/black_mix_knob_spritesheet.png");

    EXPECT_EQ (factoryThemePackPaths (1)[rateOnSlot], "blue/rate/blue_1_on.png");
    EXPECT_EQ (factoryThemePackPaths (2)[rateOnSlot], "red/rate/red_1_on.png");
    EXPECT_EQ (factoryThemePackPaths (3)[rateOnSlot], "purple/rate/purple_1_on.png");
    EXPECT_EQ (factoryThemePackPaths (-3), green);
    EXPECT_EQ (factoryThemePackPaths (7), black);

    // Factory packs have no picture for these slots. Their paths are empty, and the loading test
    // below sees no request for them.
    for (int slot : { 0, 1, 2, 3, 5 })
        EXPECT_TRUE (green[(size_t) slot].isEmpty()) << slot;
}

// Art indices order the families green, red, blue, purple, black, white, so red and blue trade
// places compared with the engine indices of the previous test. Mixing up the two orders would
// show the wrong colour for 1 and 2.
TEST (SkinPacks, CustomLookArtIndicesNameFamiliesInArtOrder)
{
    struct KnobCase
    {
        int index;
        const char* off;
        const char* on;
    };
    // A knob index is family times 4 plus knob, with the knobs in the order rate, depth, offset,
    // width. So 9 = 2 * 4 + 1 is blue depth and 18 = 4 * 4 + 2 is black offset. From 20 on, each
    // index here gives the one white sheet for both states, and a negative index falls back to 0.
    const KnobCase knobs[] = {
        { 0, "green/rate/green_1_off.png", "green/rate/green_1_on.png" },
        { 5, "red/depth/red_2_off.png", "red/depth/red_2_on.png" },
        { 9, "blue/depth/blue_2_off.png", "blue/depth/blue_2_on.png" },
        { 15, "purple/width/purple_4_off.png", "purple/width/purple_4_on.png" },
        { 18, "black/offset/black_3_off.png", "black/offset/black_3_on.png" },
        { 20, "MIX/white_main_knob_spritesheet.png", "MIX/white_main_knob_spritesheet.png" },
        { 23, "MIX/white_main_knob_spritesheet.png", "MIX/white_main_knob_spritesheet.png" },
        { 99, "MIX/white_main_knob_spritesheet.png", "MIX/white_main_knob_spritesheet.png" },
        { -2, "green/rate/green_1_off.png", "green/rate/green_1_on.png" },
    };
    for (const auto& k : knobs)
    {
        const auto [off, on] = getFactoryKnobArtPaths (k.index);
        EXPECT_EQ (off, k.off) << k.index;
        EXPECT_EQ (on, k.on) << k.index;
    }

    // Mix indices name the family directly, with white as a sixth choice at 5. Larger values stay
    // on white and negative ones give green.
    const std::pair<int, const char*> mixes[] = {
        { -1, "green/green_mix_knob_spritesheet.png" }, { 1, "red/red_mix_knob_spritesheet.png" },
        { 2, "blue/blue_mix_knob_spritesheet.png" },    { 4, "black/black_mix_knob_spritesheet.png" },
        { 5, "MIX/white_mix_knob_spritesheet.png" },    { 12, "MIX/white_mix_knob_spritesheet.png" },
    };
    for (const auto& [index, path] : mixes)
        EXPECT_EQ (getFactoryMixArtPath (index), path) << index;

    // There is no white thumb, so the range ends at 4 and an index of 9 gives black, where the
    // same index for a mix would give white.
    const std::pair<int, const char*> thumbs[] = {
        { -4, "green/green_slider_thumb.png" },   { 1, "red/red_slider_thumb.png" },
        { 3, "purple/purple_slider_thumb.png" }, { 4, "black/black__slider_thumb.png" },
        { 9, "black/black__slider_thumb.png" },
    };
    for (const auto& [index, path] : thumbs)
        EXPECT_EQ (getFactoryThumbArtPath (index), path) << index;
}

// A picture that fails to load leaves its own slot empty and does not stop the rest of the pack.
TEST (SkinPacks, FactoryPackLoadsItsTenPicturesAndKeepsWhatFails)
{
    // Depth art is missing from this pack; everything else loads.
    ScopedSkinImages images ([] (const juce::String& path)
                             { return path.contains ("/depth/") ? juce::Image() : ScopedSkinImages::tagged (2); });

    const auto pack = buildFactoryThemePack (3, {});
    // Side by side on workers: each picture once, in no set order.
    std::vector<juce::String> expected = {
        "purple/purple_slider_thumb.png",   "purple/rate/purple_1_off.png",  "purple/depth/purple_2_off.png",
        "purple/offset/purple_3_off.png",   "purple/width/purple_4_off.png", "purple/rate/purple_1_on.png",
        "purple/depth/purple_2_on.png",     "purple/offset/purple_3_on.png", "purple/width/purple_4_on.png",
        "purple/purple_mix_knob_spritesheet.png",
    };
    // Both lists are sorted rather than turned into sets, so a picture requested twice would still
    // make them differ.
    auto requested = ScopedSkinImages::requested();
    std::sort (requested.begin(), requested.end());
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (requested, expected);

    for (int slot = 0; slot < numSkinSlots; ++slot)
    {
        // The slots left out are the two depth states, whose art is missing here, and those that
        // have no factory path at all.
        const bool filled = slot == sliderThumbSlot || slot == mixSheetSlot || slot == rateOffSlot || slot == rateOnSlot
                            || slot == offsetOffSlot || slot == offsetOnSlot || slot == widthOffSlot
                            || slot == widthOnSlot;
        EXPECT_EQ (pack[slot].isValid(), filled) << slot;
    }
}

// Builds a mostly clear sheet with three marked pixels: one at the probe point (192, 192) with the
// given alpha, one half transparent and one opaque. Together they show what a repair does to each
// kind of pixel.
juce::Image sheetWithProbeAlpha (juce::uint8 probeAlpha)
{
    juce::Image sheet (juce::Image::ARGB, 200, 200, true, juce::SoftwareImageType());
    sheet.setPixelAt (192, 192, juce::Colour ((juce::uint8) 200, (juce::uint8) 100, (juce::uint8) 50, probeAlpha));
    sheet.setPixelAt (10, 10, juce::Colour (0x80402010));
    sheet.setPixelAt (11, 10, juce::Colour (0xff112233));
    return sheet;
}

// A half-transparent probe pixel makes loadKnobSkinImage return an opaque version of the sheet.
// Factory packs skip that step, while custom looks go through it for knob and mix sheets.
TEST (SkinPacks, HalfTransparentKnobSheetsAreMadeOpaqueForCustomLooksOnly)
{
    ScopedSkinImages images ([] (const juce::String&) { return sheetWithProbeAlpha (128); });

    const auto repaired = loadKnobSkinImage ("green/rate/green_1_off.png");
    ASSERT_TRUE (repaired.isValid());
    // A different image from the one served: the repair works on a copy, since the loaded picture
    // may be shared with users that need it as it is.
    EXPECT_NE (repaired, ScopedSkinImages::servedFor ("green/rate/green_1_off.png"));
    // JUCE keeps ARGB pixels premultiplied, so red 200 at alpha 128 is stored as about 100.
    // Dividing the alpha back out can miss the first value slightly, hence the tolerance.
    EXPECT_TRUE (uitest::closeTo (repaired.getPixelAt (192, 192), juce::Colour (200, 100, 50), 2));
    EXPECT_TRUE (uitest::closeTo (repaired.getPixelAt (10, 10), juce::Colour (0xff402010), 2));
    // Opaque pixels come through exactly, and fully clear ones stay clear, so the area around the
    // knob does not turn into a solid block.
    EXPECT_EQ (repaired.getPixelAt (11, 10), juce::Colour (0xff112233));
    EXPECT_EQ (repaired.getPixelAt (0, 0).getAlpha(), 0);

    // The pixel loaded was not changed in place.
    EXPECT_EQ (ScopedSkinImages::servedFor ("green/rate/green_1_off.png").getPixelAt (192, 192).getAlpha(), 128);

    // A factory pack uses its sheets as they are.
    const auto pack = buildFactoryThemePack (0, {});
    // Compared by identity: the factory slot holds the served image itself, with its
    // half-transparent pixels.
    EXPECT_EQ (pack[rateOffSlot], ScopedSkinImages::servedFor ("green/rate/green_1_off.png"));

    // A custom look repairs its knob and mix sheets.
    marivolute::CustomEngineVisual visual;
    const auto custom = buildCustomVisualPack (visual);
    EXPECT_EQ (custom[rateOffSlot].getPixelAt (192, 192).getAlpha(), 255);
    EXPECT_EQ (custom[mixSheetSlot].getPixelAt (192, 192).getAlpha(), 255);
}

// With a probe alpha of 0 or 255 the sheet is returned as loaded, without a copy.
TEST (SkinPacks, KnobSheetsWithAnOpaqueOrClearProbeAreKept)
{
    for (juce::uint8 alpha : { (juce::uint8) 0, (juce::uint8) 255 })
    {
        // Made anew for each alpha. Its destructor and constructor empty the art store, so the
        // second pass can't be answered with the first pass's sheet for the same path.
        ScopedSkinImages images ([alpha] (const juce::String&) { return sheetWithProbeAlpha (alpha); });
        const auto loaded = loadKnobSkinImage ("red/rate/red_1_on.png");
        // The sheet also has a half-transparent pixel at (10, 10) and is still returned unchanged:
        // the probe pixel alone decides for the whole sheet.
        EXPECT_EQ (loaded, ScopedSkinImages::servedFor ("red/rate/red_1_on.png")) << (int) alpha;
    }

    // A sheet smaller than the probe point is probed at its last pixel.
    ScopedSkinImages images ([] (const juce::String&)
                             {
                                 // On a 4 x 3 image the probe point (192, 192) is clamped to (3,
                                 // 2). The alpha there is 0x40, neither clear nor opaque, so the
                                 // sheet is repaired.
                                 juce::Image small (juce::Image::ARGB, 4, 3, true, juce::SoftwareImageType());
                                 small.setPixelAt (3, 2, juce::Colour (0x40ffffff));
                                 return small;
                             });
    EXPECT_EQ (loadKnobSkinImage ("x.png").getPixelAt (3, 2).getAlpha(), 255);
    // The loader above answers any path with a valid image, so the null result comes from the
    // empty path and not from missing art.
    EXPECT_FALSE (loadKnobSkinImage ({}).isValid());
}

TEST (SkinPacks, CustomLookTakesFactoryArtByIndex)
{
    // These 8 x 8 images are clear at their last pixel, where the probe lands, so the knob repair
    // leaves them alone and the identity checks below can hold.
    ScopedSkinImages images (&freshImage);
    marivolute::CustomEngineVisual visual;
    // Any knob may borrow another knob's art: 9 = 2 * 4 + 1 puts blue depth art on the rate knob.
    // 23 is in the white range, mix 5 is white and thumb 2 is blue.
    visual.rate_knob_sprite = 9;
    visual.depth_knob_sprite = 23;
    visual.mix_knob_sprite = 5;
    visual.slider_thumb_sprite = 2;

    const auto pack = buildCustomVisualPack (visual);
    EXPECT_EQ (pack[rateOffSlot], ScopedSkinImages::servedFor ("blue/depth/blue_2_off.png"));
    EXPECT_EQ (pack[rateOnSlot], ScopedSkinImages::servedFor ("blue/depth/blue_2_on.png"));
    // The white family has one sheet for both states.
    const auto requested = ScopedSkinImages::requested();
    EXPECT_EQ (std::count (requested.begin(), requested.end(), "MIX/white_main_knob_spritesheet.png"), 2);
    // The sheet was loaded once per state, and servedFor keeps just the last image for a path.
    // That one belongs to the on state, so the off state can be checked only for being there.
    EXPECT_TRUE (pack[depthOffSlot].isValid());
    EXPECT_EQ (pack[depthOnSlot], ScopedSkinImages::servedFor ("MIX/white_main_knob_spritesheet.png"));
    EXPECT_EQ (pack[mixSheetSlot], ScopedSkinImages::servedFor ("MIX/white_mix_knob_spritesheet.png"));
    EXPECT_EQ (pack[sliderThumbSlot], ScopedSkinImages::servedFor ("blue/blue_slider_thumb.png"));
}

//==============================================================================
class UserArtTest : public ::testing::Test
{
protected:
    // Declared before the images so that it is destroyed after them: the decode workers are joined
    // before this object's destructor runs.
    testsupport::ScopedUserFolders folders;
    ScopedSkinImages images { &freshImage };

    /** Stores a PNG whose pixel (0, 0) carries the tag and returns its ref. */
    marivolute::EngineAssetRef storeUserArt (const juce::String& role, int tag)
    {
        juce::MemoryOutputStream png;
        // Tags must stay below 1000 for tagOf to recover them, and the sum must fit in the 16 bits
        // that a tagged pixel holds.
        const int value = tag + 1000 * ++counter; // a new file (and cache entry) each time
        juce::PNGImageFormat().writeImageToStream (ScopedSkinImages::tagged (value), png);
        // The name has the form of a SHA-256 in hex, 64 digits, but is made from the value: 1011
        // becomes 3f3 with zeros in front. Distinct values therefore give distinct files without
        // any hashing.
        const auto hash = juce::String::toHexString (value).paddedLeft ('0', 64);
        marivolute::getUserAssetsFolder().getChildFile (hash + ".png").replaceWithData (png.getData(), png.getDataSize());

        marivolute::EngineAssetRef ref;
        ref.role = role;
        ref.source = "user";
        ref.id = "sha256:" + hash;
        ref.path = "assets/" + hash + ".png";
        return ref;
    }

    // Undoes storeUserArt's encoding. Tag 11 stored first becomes 1011, held as red 243 and green
    // 3; 243 + 3 * 256 = 1011, and the remainder by 1000 is 11 again. The pixel is opaque, so no
    // precision is lost to premultiplying.
    static int tagOf (const juce::Image& image)
    {
        // No stored tag is negative, so an empty slot can't pass for an expected picture.
        if (! image.isValid())
            return -1;
        const auto pixel = image.getPixelAt (0, 0);
        return ((int) pixel.getRed() | ((int) pixel.getGreen() << 8)) % 1000;
    }

    // GoogleTest makes a new fixture object for each test, so this restarts at 0. It is raised
    // before use, which puts the first stored value at 1000 plus its tag.
    int counter = 0;
};

TEST_F (UserArtTest, UserKnobArtReplacesTheStatesItCovers)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, int>> art; // role, tag
        int expectedOff, expectedOn;                   // tag, or 1 = factory art
    };
    // An off picture also serves the on state, but an on picture does not serve off. The base role
    // counts only when neither state has its own picture: with base 13 and on 12, the off state
    // goes back to factory art (1), not to 13.
    const Case cases[] = {
        { "off only serves both states", { { "rate_knob_off", 11 } }, 11, 11 },
        { "on only keeps the factory off", { { "rate_knob_on", 12 } }, 1, 12 },
        { "both", { { "rate_knob_off", 11 }, { "rate_knob_on", 12 } }, 11, 12 },
        { "base role fills both", { { "rate_knob", 13 } }, 13, 13 },
        { "states win over the base", { { "rate_knob", 13 }, { "rate_knob_on", 12 } }, 1, 12 },
        { "factory ref changes nothing", {}, 1, 1 },
    };

    for (const auto& c : cases)
    {
        marivolute::CustomEngineVisual visual;
        for (const auto& [role, tag] : c.art)
            visual.assets.push_back (storeUserArt (role, tag));

        // A ref with a role but no user source, id or path. It must leave the depth knob on the
        // factory art chosen by its index.
        marivolute::EngineAssetRef factoryRef;
        factoryRef.role = "depth_knob";
        visual.assets.push_back (factoryRef);

        const auto pack = buildCustomVisualPack (visual);
        EXPECT_EQ (tagOf (pack[rateOffSlot]), c.expectedOff) << c.what;
        EXPECT_EQ (tagOf (pack[rateOnSlot]), c.expectedOn) << c.what;
        EXPECT_EQ (tagOf (pack[depthOffSlot]), 1) << c.what;
    }
}

// A user picture takes over its slot only if it can be loaded; otherwise the factory art chosen
// for that slot stays.
TEST_F (UserArtTest, UserMixAndThumbReplaceTheirSlotsWhenTheyLoad)
{
    marivolute::CustomEngineVisual visual;
    visual.assets.push_back (storeUserArt ("mix_knob", 21));
    visual.assets.push_back (storeUserArt ("slider_thumb", 22));

    auto missing = storeUserArt ("width_knob", 23);
    // Stored first and then deleted, so the ref is well formed and the file behind it is all that
    // is lacking.
    marivolute::getUserAssetFile (missing).deleteFile();
    visual.assets.push_back (missing);

    auto hostile = storeUserArt ("offset_knob", 24);
    // The id no longer holds a hash, while the ref's path still names the file just stored. The
    // slot staying on factory art shows that a malformed id is enough to turn the ref down.
    hostile.id = "sha256:../../../etc/passwd";
    visual.assets.push_back (hostile);

    const auto pack = buildCustomVisualPack (visual);
    EXPECT_EQ (tagOf (pack[mixSheetSlot]), 21);
    EXPECT_EQ (tagOf (pack[sliderThumbSlot]), 22);
    EXPECT_EQ (tagOf (pack[widthOffSlot]), 1);
    EXPECT_EQ (tagOf (pack[offsetOffSlot]), 1);
}

TEST_F (UserArtTest, AskersOfAUserPictureShareOneDecodeAndNewContentsUnderItsPathAreDecodedAgain)
{
    const auto file = marivolute::getUserAssetFile (storeUserArt ("slider_thumb", 31));
    auto& store = marivolute::ArtStore::getInstance();
    // The store's count runs on through the process, so the checks below use the difference from
    // this value.
    const int made = store.getMakeCount();

    // Sized before the threads start. Each thread writes its own element and the vector does not
    // grow, so no lock is needed, and the results are read after the joins.
    std::vector<juce::Image> got (6);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back ([&, i] { got[i] = loadUserPiece (file, SheetKind::still, {}); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (store.getMakeCount() - made, 1);
    // All six callers hold the same pixels, whether they made the picture, waited for it or found
    // it ready.
    for (const auto& image : got)
        EXPECT_EQ (image, got[0]);
    EXPECT_EQ (tagOf (got[0]), 31);

    // The file is stored anew under its name: its new contents are read,
    // and what was made of the old ones goes.
    const auto oldKey = userPieceKey (file, SheetKind::still, {});
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (ScopedSkinImages::tagged (32), png);
    file.replaceWithData (png.getData(), png.getDataSize());
    // The rewrite may come so soon after the first write that both get the same file time. Moving
    // the time on by 5 seconds makes the change visible whatever the file system's resolution.
    file.setLastModificationTime (file.getLastModificationTime() + juce::RelativeTime::seconds (5));
    EXPECT_EQ (tagOf (loadUserPiece (file, SheetKind::still, {})), 32);
    EXPECT_EQ (store.getMakeCount() - made, 2);
    // This key was taken before the rewrite. It must find nothing now, or each replaced picture
    // would stay in memory beside its successor.
    EXPECT_FALSE (store.isReady (oldKey));

    EXPECT_FALSE (loadUserPiece (file.getSiblingFile ("missing.png"), SheetKind::still, {}).isValid());
}

//==============================================================================
/** A knob sheet of the factory grid (10 x 10 frames of 300), each frame
    its own grey, so cells can be told apart. */
juce::Image factoryKnobSheet (const juce::String&)
{
    const auto& g = marivolute::factoryart::knobSheet;
    juce::Image sheet (juce::Image::ARGB, g.sheetWidth(), g.sheetHeight(), true, juce::SoftwareImageType());
    // Frames run row by row: with ten columns, frame 23 lies in column 3 of row 2 and gets grey
    // 0.23. The padding and gaps stay clear, so a cut at the wrong offset would change the pixels.
    for (int k = 0; k < g.frames; ++k)
        sheet.clear ({ g.padding + (k % g.columns) * g.stride, g.padding + (k / g.columns) * g.stride, g.frameWidth, g.frameHeight },
                     juce::Colour::greyLevel ((float) k / (float) g.frames));
    return sheet;
}

TEST (SkinArtStore, TwoThreadsBuildingOneEngineShareOneDecodeOfEachPicture)
{
    ScopedSkinImages images (&freshImage);

    // Hold both builders inside a decode until both are there: if the store
    // were locked while decoding, the second could never arrive.
    std::mutex m;
    std::condition_variable cv;
    int arrived = 0;
    bool bothArrived = false;
    ScopedSkinImages::setHook ([&] (const juce::String& path)
                               {
                                   // Only the thumb and the rate-off picture wait here. Each is
                                   // decoded once, so the count reaches 2 only while two different
                                   // pictures are being decoded at the same time.
                                   if (! path.endsWith ("slider_thumb.png") && ! path.endsWith ("1_off.png"))
                                       return;
                                   std::unique_lock<std::mutex> lock (m);
                                   ++arrived;
                                   cv.notify_all();
                                   // Waiting releases the mutex, which lets the second decode come
                                   // in. That one finds the count at 2 and goes straight on. The
                                   // time limit turns a store that blocks into a failed check
                                   // instead of a hung test.
                                   bothArrived = cv.wait_for (lock, std::chrono::seconds (10), [&] { return arrived >= 2; });
                               });

    ThemeAssetPack first, second;
    std::thread a ([&] { first = buildFactoryThemePack (2, {}); });
    std::thread b ([&] { second = buildFactoryThemePack (2, {}); });
    a.join();
    b.join();

    EXPECT_TRUE (bothArrived);
    EXPECT_EQ (ScopedSkinImages::calls(), 10) << "each picture decoded once, the other builder waits for it";
    // Both builders end up with the same images slot by slot; empty slots compare equal as null
    // images.
    for (int slot = 0; slot < numSkinSlots; ++slot)
        EXPECT_EQ (first[slot], second[slot]) << slot;
    EXPECT_TRUE (first[rateOffSlot].isValid());
}

TEST (SkinArtStore, ABuilderCancelledPartWayStopsAndTheNextDecodesOnlyWhatIsLeft)
{
    ScopedSkinImages images (&freshImage);
    // The editor closes while its builder is on the third picture.
    std::atomic<bool> cancel { false };
    ScopedSkinImages::setHook ([&] (const juce::String&)
                               {
                                   // The fixture raises the count before it calls the hook, so the
                                   // third load sees 3 and sets the flag from inside its own
                                   // decode.
                                   if (ScopedSkinImages::calls() >= 3)
                                       cancel.store (true);
                               });

    const auto cut = buildFactoryThemePack (1, {}, &cancel);
    EXPECT_FALSE (cut.complete);
    const int decoded = ScopedSkinImages::calls();
    // No exact number can be expected: pictures already being decoded on other workers may still
    // finish after the flag is set.
    EXPECT_LT (decoded, 10);
    // Looking a pack up does not build it, and a pack with pictures still to be decoded is not
    // reported as found.
    EXPECT_FALSE (findFactoryThemePack (1, {}).has_value());

    ScopedSkinImages::setHook (nullptr);
    const auto whole = buildFactoryThemePack (1, {});
    EXPECT_TRUE (whole.complete);
    // The count covers both builds. If the first got through 4 pictures, the second may decode
    // only the other 6.
    EXPECT_EQ (ScopedSkinImages::calls(), 10) << "what the first builder made is not made again";
    ASSERT_TRUE (findFactoryThemePack (1, {}).has_value());
    EXPECT_EQ ((*findFactoryThemePack (1, {}))[mixSheetSlot], whole[mixSheetSlot]);
}

TEST (SkinArtStore, APackNobodyShowsWaitsPackedAndComesBackWithTheSamePixels)
{
    ScopedSkinImages images (&factoryKnobSheet);
    auto& store = marivolute::ArtStore::getInstance();
    SkinArtSizes sizes;
    sizes.knob = 30;
    sizes.mix = 20;

    auto shown = buildFactoryThemePack (9, sizes); // clamped to Black
    EXPECT_TRUE (ScopedSkinImages::requested().front().startsWith ("black/"));
    ASSERT_EQ (marivolute::compactFrameSide (shown[rateOffSlot]), 30) << "kept at the size drawn";
    // The kept sheet has ten columns of 30 pixels with no padding between them, so it is 300 wide.
    EXPECT_EQ (shown[rateOffSlot].getWidth(), 10 * 30);
    // A deep copy. Copying the juce::Image alone would share its pixels and keep them held, and
    // the release below could not drop them.
    const auto before = shown[rateOffSlot].createCopy();

    parkFactoryThemePack (4, sizes);
    // Parked under index 4 although it was built as 9: both mean Black, so they reach the same
    // stored pieces. A parked pack still counts as ready.
    EXPECT_TRUE (isFactoryThemePackReady (4, sizes));
    // Has to come before releaseUnheld, which keeps the pixels of images that somebody still
    // holds.
    shown = {};
    store.releaseUnheld();
    // (The thumb and mix pictures, kept whole, are still held by the fixture
    // that served them.)
    const auto paths = factoryThemePackPaths (4);
    // Relies on the eight knob slots being numbered in one run from rateOffSlot to widthOnSlot.
    for (int slot = rateOffSlot; slot <= widthOnSlot; ++slot)
        EXPECT_FALSE (findSkinPiece (paths[(size_t) slot], SheetKind::knob, sizes).has_value()) << "no pixels kept for " << slot;
    EXPECT_EQ (store.getMemoryUse().expanded, 2);
    // Ready and found differ: a packed pack is ready, since it can return without decoding, but it
    // is not found until its pixels are unpacked.
    EXPECT_FALSE (findFactoryThemePack (4, sizes).has_value());

    const int unpacks = store.getUnpackCount();
    const auto again = buildFactoryThemePack (4, sizes);
    EXPECT_EQ (ScopedSkinImages::calls(), 10) << "nothing decoded again";
    // Four knobs with two states each make 8. The thumb and mix pictures kept their pixels, so
    // they need no unpacking.
    EXPECT_EQ (store.getUnpackCount() - unpacks, 8);
    EXPECT_EQ (marivolute::compactFrameSide (again[rateOffSlot]), 30) << "the tags travel with the pixels";
    // Every seventh pixel is enough: 7 and the frame size 30 have no common factor, so the samples
    // fall on different places within the frames.
    for (int y = 0; y < before.getHeight(); y += 7)
        for (int x = 0; x < before.getWidth(); x += 7)
            ASSERT_EQ (again[rateOffSlot].getPixelAt (x, y), before.getPixelAt (x, y)) << x << "," << y;
}

//==============================================================================
TEST (CustomLookAndFeelSkins, EngineIndicesAreClampedAndShowTheirPack)
{
    ScopedSkinImages images (&freshImage);
    CustomLookAndFeel lnf;
    // Before an engine is chosen the index is -1, and the accent is a default that differs from
    // engine 0's.
    EXPECT_EQ (lnf.getActiveEngine(), -1);
    EXPECT_EQ (lnf.getAccentColour(), juce::Colour (0xff80ef80));

    lnf.setActiveEngine (7);
    EXPECT_EQ (lnf.getActiveEngine(), 4);
    EXPECT_EQ (lnf.getAccentColour(), juce::Colour (0xffd4d4d4));
    // No pack requester is set, so setActiveEngine builds the pack before it returns and the image
    // can be read at once.
    EXPECT_EQ (lnf.getSkinImage (rateOffSlot), ScopedSkinImages::servedFor ("black/rate/black_1_off.png"));

    lnf.setActiveEngine (-3);
    EXPECT_EQ (lnf.getActiveEngine(), 0);
    EXPECT_EQ (lnf.getAccentColour(), juce::Colour (0xff9dbd78));
    EXPECT_EQ (lnf.getSkinImage (mixSheetSlot), ScopedSkinImages::servedFor ("green/green_mix_knob_spritesheet.png"));
}

TEST (CustomLookAndFeelSkins, AccentPanelAndSoftAccentFollowTheLook)
{
    // Without a maker every picture is missing. The colours must come out right all the same, as
    // they don't depend on art.
    ScopedSkinImages images;
    CustomLookAndFeel lnf;
    const juce::uint32 accents[] = { 0xff9dbd78, 0xff7fb8ff, 0xffff8d8b, 0xffb88dd8, 0xffd4d4d4 };

    for (int engine = 0; engine < 5; ++engine)
    {
        lnf.setActiveEngine (engine);
        const juce::Colour accent (accents[engine]);
        EXPECT_EQ (lnf.getAccentColour(), accent) << engine;
        // The panel is the dark base moved 12% towards the accent. For engine 0, red goes from 18
        // towards 157 and ends near 34.
        EXPECT_EQ (lnf.getPanelColour(), juce::Colour (0xff121417).interpolatedWith (accent, 0.12f)) << engine;
        EXPECT_EQ (lnf.getSoftAccentColour(), accent.withAlpha (0.82f)) << engine;
    }

    marivolute::CustomEngineVisual visual;
    visual.accent_colour = juce::Colour (0xff2040ff);
    lnf.applyCustomEngineSkin (visual);
    // A custom look belongs to no factory engine, so the index goes back to -1.
    EXPECT_EQ (lnf.getActiveEngine(), -1);
    EXPECT_EQ (lnf.getAccentColour(), juce::Colour (0xff2040ff));
}

TEST (CustomLookAndFeelSkins, SelectingTheShownEngineAgainChangesNothingUntilACustomLook)
{
    ScopedSkinImages images (&freshImage);
    CustomLookAndFeel lnf;
    lnf.setActiveEngine (2);
    const auto shown = lnf.getSkinImage (rateOffSlot);
    ASSERT_TRUE (shown.isValid());

    lnf.applyThemeAssetPack ({}); // stand-in for anything drawn over the skin
    // Engine 2 is already active, so this call returns without putting its pack back, and the
    // empty pack applied above stays.
    lnf.setActiveEngine (2);
    EXPECT_FALSE (lnf.getSkinImage (rateOffSlot).isValid());

    marivolute::CustomEngineVisual visual;
    // Resets the active index to -1, so choosing engine 2 afterwards counts as a change and its
    // pack is applied again.
    lnf.applyCustomEngineSkin (visual);
    // Counted after the custom look, which loads pictures of its own.
    const int callsAfterCustom = ScopedSkinImages::calls();
    lnf.setActiveEngine (2);
    EXPECT_EQ (lnf.getSkinImage (rateOffSlot), shown);
    EXPECT_EQ (ScopedSkinImages::calls(), callsAfterCustom); // its pack was at hand
}

TEST (CustomLookAndFeelSkins, AnInstalledPackShowsOnlyForTheActiveEngine)
{
    ScopedSkinImages images (&freshImage);
    CustomLookAndFeel lnf;
    lnf.setActiveEngine (1);
    const auto shown = lnf.getSkinImage (rateOffSlot);

    CustomLookAndFeel::ThemeAssetPack pack;
    pack[rateOffSlot] = ScopedSkinImages::tagged (77);

    // Installing a pack for an engine that is not active leaves the screen alone, so a pack that
    // arrives late, after the user has moved on, can't replace the current skin.
    lnf.installThemeAssetPack (3, pack);
    EXPECT_EQ (lnf.getSkinImage (rateOffSlot), shown) << "engine 3 is not shown";
    EXPECT_EQ (lnf.getShownEnginePack(), 1);

    lnf.installThemeAssetPack (1, pack);
    EXPECT_EQ (lnf.getSkinImage (rateOffSlot), pack[rateOffSlot]);

    // A pack its loader gave up on is never shown.
    auto cut = pack;
    // A new tag gives a new image, so the check can tell the cut pack from the one already shown.
    cut[rateOffSlot] = ScopedSkinImages::tagged (78);
    cut.complete = false;
    lnf.installThemeAssetPack (1, cut);
    EXPECT_EQ (lnf.getSkinImage (rateOffSlot), pack[rateOffSlot]);
}

TEST (CustomLookAndFeelSkins, WithARequesterTheArtShownStaysUntilTheNewPackArrives)
{
    ScopedSkinImages images (&freshImage);
    CustomLookAndFeel lnf;
    // Chosen before a requester is set, so green is built right here and there is art to keep on
    // show.
    lnf.setActiveEngine (0);
    const auto green = lnf.getSkinImage (rateOffSlot);
    ASSERT_TRUE (green.isValid());

    std::vector<int> asked;
    // Once set, this is called with the engine's index in place of a build on the calling thread.
    // Here it just records the index, which leaves the pack outstanding.
    lnf.setPackRequester ([&] (int engine) { asked.push_back (engine); });
    const int calls = ScopedSkinImages::calls();
    lnf.setActiveEngine (2);
    EXPECT_EQ (asked, std::vector<int> { 2 });
    EXPECT_EQ (ScopedSkinImages::calls(), calls) << "nothing decoded on this thread";
    EXPECT_EQ (lnf.getAccentColour(), juce::Colour (0xffff8d8b)) << "the accent follows at once";
    EXPECT_EQ (lnf.getSkinImage (rateOffSlot), green) << "no knob drawn without its picture meanwhile";

    CustomLookAndFeel::ThemeAssetPack red;
    red[rateOffSlot] = ScopedSkinImages::tagged (5);
    // Plays the part of a loader delivering the pack. Engine 2 is still active, so the pack
    // replaces the green art.
    lnf.installThemeAssetPack (2, red);
    EXPECT_EQ (lnf.getSkinImage (rateOffSlot), red[rateOffSlot]);
}

TEST (CustomLookAndFeelSkins, WithoutArtEverySlotIsEmptyAndNotLookedUpAgain)
{
    ScopedSkinImages images; // every path missing
    CustomLookAndFeel lnf;

    for (int engine = 0; engine < 5; ++engine)
    {
        lnf.setActiveEngine (engine);
        // The pack counts as shown even with every slot empty; missing art is a finished result
        // and not a pack still awaited.
        EXPECT_EQ (lnf.getShownEnginePack(), engine);
        for (int slot = 0; slot < numSkinSlots; ++slot)
            EXPECT_FALSE (lnf.getSkinImage (slot).isValid()) << engine << "/" << slot;
    }

    // Known to be missing: not looked up again.
    const int calls = ScopedSkinImages::calls();
    // A second look-and-feel has no memory of its own of what was missing. No new calls means the
    // misses are remembered outside the object that first met them.
    CustomLookAndFeel other;
    other.setActiveEngine (3);
    EXPECT_EQ (ScopedSkinImages::calls(), calls);
}
} // namespace
