/*
 * Checks how an engine role becomes a picture: a frame is cut from a sheet, user art is preferred,
 * related roles stand in for missing ones, and factory art from the asset pack comes last. The
 * fixture writes pictures to a temporary store and points the shared repository at a pack, and
 * tests then compare pixels of the resolved image with a known colour, frame number or file. The
 * non-blocking lookup is held against the blocking one, with decode workers paused in between. The
 * remaining tests cover the placing and painting of roles on a faceplate, read back from
 * transparent canvases.
 */
#include "Assets/EngineArtwork.h"
#include "Assets/FactoryArt.h"
#include "Assets/UserAssetStore.h"
#include "HeldDecodeWorkers.h"
#include "PackFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace marivolute;
using namespace testsupport;
namespace fa = marivolute::factoryart;

namespace
{
/** A sheet whose frame k is filled with a colour that names k. */
juce::Image numberedSheet (int columns, int frames, int frameSize, int padding, int width, int height)
{
    // The sheet starts transparent, so gaps and cells past the last frame stay at alpha 0 and read
    // as frame -1 in frameNumberOf.
    juce::Image sheet (juce::Image::ARGB, width, height, true);
    // Cells run left to right, then down, with padding before each one. The red channel stores k +
    // 1 in 8 bits, so numbers are distinct up to k = 254; at 10 columns, size 300 and padding 12,
    // frame 50 starts at (12, 12 + 5 * 312) = (12, 1572).
    for (int k = 0; k < frames; ++k)
        sheet.clear ({ padding + (k % columns) * (frameSize + padding), padding + (k / columns) * (frameSize + padding), frameSize, frameSize },
                     juce::Colour ((juce::uint8) (k + 1), 0x40, 0x80, (juce::uint8) 0xff));
    return sheet;
}

// Reads back the number numberedSheet stored, from the centre pixel, so a cut that is a few pixels
// off still gives the right frame. Returns -1 for an invalid picture and also for a transparent
// centre.
int frameNumberOf (const juce::Image& picture)
{
    if (! picture.isValid())
        return -1;
    return picture.getPixelAt (picture.getWidth() / 2, picture.getHeight() / 2).getRed() - 1;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Two invalid images count as different, so a comparison cannot pass just because both sides
    // failed to load.
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;
    // Samples every seventh pixel in both directions to keep large sheets quick; a difference that
    // falls between the samples goes unnoticed.
    for (int y = 0; y < a.getHeight(); y += 7)
        for (int x = 0; x < a.getWidth(); x += 7)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** User art in a temporary asset store, with the repository pointed at a
    pack (the generated one unless a test gives another). */
struct ArtworkTest : ::testing::Test
{
    // Declared before packDir and so destroyed after it: the temporary folders outlive the pack
    // scope that may point inside them.
    ScopedUserFolders folders;
#ifdef MARIVOLUTE_GENERATED_ASSET_PACK_DIR
    juce::File pack { MARIVOLUTE_GENERATED_ASSET_PACK_DIR };
#else
    juce::File pack;
#endif
    std::unique_ptr<ScopedPackDir> packDir;

    void SetUp() override { usePack (pack); }
    // The repository is a singleton, so state loaded for one test would carry over into the next.
    // This runs while packDir is still alive, since fixture members are destroyed after TearDown.
    void TearDown() override { AssetRepository::getInstance().resetForTests(); }

    void usePack (const juce::File& dir)
    {
        // The old scope must end before the new one starts. Assignment alone would construct the
        // new ScopedPackDir first and destroy the old one afterwards, letting the old destructor
        // run last.
        packDir.reset();
        packDir = std::make_unique<ScopedPackDir> (dir);
        // Reset comes after the directory switch, so that the next lookup starts afresh on the new
        // pack.
        AssetRepository::getInstance().resetForTests();
    }

    // Writes the image as a PNG, imports it into the user store and returns a ref to it. The
    // defaults of 0 frames and 0 size describe a plain picture rather than a sheet.
    EngineAssetRef userArt (const juce::String& role, const juce::Image& image, int frames = 0, int frameSize = 0, int padding = 0)
    {
        // The counter is static, so file names differ between calls and also between tests run in
        // the same process.
        static int counter = 0;
        const auto file = folders.tmp().getChildFile ("art" + juce::String (++counter) + ".png");
        const auto png = pngOf (image);
        file.replaceWithData (png.getData(), png.getSize());
        EngineAssetRef ref;
        ref.role = role;
        // EXPECT is needed here because the fatal ASSERT macros return void and do not compile in
        // a function that returns a value. After a failed import the test goes on with the ref as
        // it stands.
        EXPECT_TRUE (importUserAsset (file, ref).wasOk());
        // Role and grid fields are set after the import, so they hold the caller's values whatever
        // the import put into the ref.
        ref.role = role;
        ref.frames = frames;
        ref.frame_width = ref.frame_height = frameSize;
        ref.padding = padding;
        return ref;
    }
};

// A single-colour picture: a test can tell which source was chosen from any one pixel inside it.
juce::Image flat (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), c);
    return image;
}
} // namespace

//==============================================================================
// Frames of sheets

TEST (SheetFrames, AFrameIsAViewOfItsCellOrNullOutsideTheSheet)
{
    const auto sheet = numberedSheet (10, 100, 300, 12, 3132, 3132);
    // The arguments after the sheet are columns, frame width, frame height, padding, stride and
    // frame index. Stride is the step between cells, here 300 + 12 = 312.
    const auto f = extractSheetFrame (sheet, 10, 300, 300, 12, 312, 50);
    ASSERT_TRUE (f.isValid());
    EXPECT_EQ (f.getBounds(), juce::Rectangle<int> (0, 0, 300, 300));
    EXPECT_EQ (frameNumberOf (f), 50);
    // A view, not a copy: a change to the sheet at (12, 1572) shows in the frame.
    juce::Image shared (sheet);
    // The sheet is const, so the write goes through a second juce::Image handle, which shares the
    // same pixel data instead of copying it.
    shared.setPixelAt (12, 1572, juce::Colours::white);
    EXPECT_EQ (f.getPixelAt (0, 0), juce::Colours::white);

    // Frame 99 is the last that fits: column 9, row 9 starts at 12 + 9 * 312 = 2820 and ends at
    // 3120. Frame 100 would start on row 10 at y = 3132, exactly the sheet's height.
    EXPECT_EQ (frameNumberOf (extractSheetFrame (sheet, 10, 300, 300, 12, 312, 99)), 99);
    EXPECT_FALSE (extractSheetFrame (sheet, 10, 300, 300, 12, 312, 100).isValid());
    // With padding 50 the same frame ends at 50 + 2808 + 300 = 3158, past the edge of 3132, so a
    // partly covered cell is refused rather than clipped.
    EXPECT_FALSE (extractSheetFrame (sheet, 10, 300, 300, 50, 312, 99).isValid());
    EXPECT_FALSE (extractSheetFrame ({}, 10, 300, 300, 12, 312, 0).isValid());
    // Zero columns must be turned away before the index is split into row and column, which would
    // divide by zero.
    EXPECT_FALSE (extractSheetFrame (sheet, 0, 300, 300, 12, 312, 0).isValid());
    EXPECT_FALSE (extractSheetFrame (sheet, 10, 300, 300, 12, 312, -1).isValid());
}

//==============================================================================
// User art

TEST_F (ArtworkTest, UserSheetsShowTheirMiddleFrameOnAGridGuessedFromTheFrameCount)
{
    // 100 frames of 30 with padding 2: a 10 x 10 grid 322 pixels square.
    const auto sheet = numberedSheet (10, 100, 30, 2, 322, 322);
    // The ref carries no column count, only frames, size and padding. The middle frame is frames /
    // 2, here 50, found at column 0, row 5.
    const std::vector<EngineAssetRef> refs { userArt ("rate_knob", sheet, 100, 30, 2) };
    EXPECT_EQ (frameNumberOf (resolveRoleImage ("rate_knob", 0, refs)), 50);

    // Two frames in one column: frame 1 on the second row.
    const auto pair = numberedSheet (1, 2, 30, 0, 30, 60);
    EXPECT_EQ (frameNumberOf (resolveRoleImage ("mix_knob", 0, { userArt ("mix_knob", pair, 2, 30, 0) })), 1);

    // One frame, or no frame size: the whole image.
    const auto still = flat (40, 20, juce::Colours::orange);
    // The first ref has one frame and the second has twelve but no size to cut by. The 40 x 20
    // result shows that neither was cropped to a square cell.
    for (const auto& ref : { userArt ("slider_thumb", still, 1, 40, 0), userArt ("slider_thumb", still, 12, 0, 0) })
    {
        const auto got = resolveRoleImage ("slider_thumb", 0, { ref });
        EXPECT_EQ (got.getWidth(), 40);
        EXPECT_EQ (got.getHeight(), 20);
    }
}

TEST_F (ArtworkTest, AUserSheetWhoseMiddleFrameFallsOutsideShowsTheFactoryArt)
{
    // 100 frames laid out in one row: the guessed 10-column grid puts frame 50
    // on row 5, below the strip.
    const auto strip = numberedSheet (100, 100, 30, 0, 3000, 30);
    // Frame 50 on the guessed grid would start at y = 5 * 30 = 150, while the strip is 30 pixels
    // high. The cut fails, and the lookup moves on to factory art instead of returning an empty
    // image.
    const std::vector<EngineAssetRef> refs { userArt ("depth_knob", strip, 100, 30, 0) };
    const auto got = resolveRoleImage ("depth_knob", 5, refs);
    const auto factory = getFactoryRoleImage ("depth_knob", 5);
    ASSERT_TRUE (factory.isValid());
    EXPECT_TRUE (samePixels (got, factory));
}

TEST_F (ArtworkTest, MissingRolesFallBackToTheirRelatedRole)
{
    const auto switchArt = flat (64, 64, juce::Colours::green);
    const auto panelArt = flat (192, 100, juce::Colours::red);
    const auto knobArt = flat (48, 48, juce::Colours::blue);
    // Yellow is there to be passed over: "background_on" must reach the pair's red and not its
    // sibling "background_off".
    const std::vector<EngineAssetRef> refs { userArt ("hq_switch_on", switchArt), userArt ("background", panelArt),
                                             userArt ("background_off", flat (192, 100, juce::Colours::yellow)),
                                             userArt ("width_knob", knobArt) };

    struct Case
    {
        const char* role;
        juce::Colour expected;
    };
    const std::vector<Case> cases = {
        { "hq_switch", juce::Colours::green },     // pair -> its light-on state
        { "background", juce::Colours::red },      // its own ref first
        { "background_on", juce::Colours::red },   // state -> pair
        { "width_knob_off", juce::Colours::blue }, // state -> pair
        { "width_knob_on", juce::Colours::blue },
    };
    for (const auto& c : cases)
        EXPECT_EQ (resolveRoleImage (c.role, 0, refs).getPixelAt (3, 3), c.expected) << c.role;

    // "hq_switch_off" has no fallback to the light-on state: factory art.
    EXPECT_TRUE (samePixels (resolveRoleImage ("hq_switch_off", 0, refs), getFactoryRoleImage ("hq_switch_off", 0)));
    // A user ref whose file is gone counts as no art.
    auto gone = userArt ("rate_knob", flat (48, 48, juce::Colours::purple));
    // The ref itself stays intact and still names the role; only its file is removed after a
    // successful import.
    getUserAssetFile (gone).deleteFile();
    EXPECT_TRUE (samePixels (resolveRoleImage ("rate_knob", 4, { gone }), getFactoryRoleImage ("rate_knob", 4)));
}

TEST_F (ArtworkTest, TheWhiteThumbnailIsTheEnginesLightOffPanel)
{
    const auto panel = flat (192, 100, juce::Colours::magenta);
    // For indexes 5 and 7 the thumbnail is taken from the user's panel, whether that is stored as
    // the pair or as the light-off state. With no refs, index 5 gives the light-off panel file
    // while index 4 has a thumbnail file of its own.
    EXPECT_EQ (resolveRoleImage ("engine_thumbnail", 5, { userArt ("background", panel) }).getPixelAt (1, 1), juce::Colours::magenta);
    EXPECT_EQ (resolveRoleImage ("engine_thumbnail", 7, { userArt ("background_off", panel) }).getPixelAt (1, 1), juce::Colours::magenta);
    EXPECT_TRUE (samePixels (resolveRoleImage ("engine_thumbnail", 5, {}), loadRepositoryImage ("MIX/white_light_off_backpanel.png")));
    EXPECT_TRUE (samePixels (resolveRoleImage ("engine_thumbnail", 4, {}), loadRepositoryImage ("engine_thumbnails/black_thumbnail.png")));
    // A user thumbnail wins.
    EXPECT_EQ (resolveRoleImage ("engine_thumbnail", 5, { userArt ("engine_thumbnail", flat (50, 50, juce::Colours::cyan)) })
                   .getPixelAt (1, 1),
               juce::Colours::cyan);
}

TEST_F (ArtworkTest, TheShownFormPaintsAnEmptyWellWhileUserArtIsMadeThenWhatTheWaitingFormGives)
{
    auto& previews = PreviewFrames::getInstance();
    // The preview cache is shared by the whole process. Pictures left from another test would be
    // shown at once and hide the waiting state checked below.
    previews.clear();
    auto gone = userArt ("rate_knob", flat (48, 48, juce::Colours::purple));
    ASSERT_TRUE (getUserAssetFile (gone).deleteFile());

    struct Case
    {
        const char* role;
        int index;
        std::vector<EngineAssetRef> refs;
        /** The factory art the role falls back to, made ready beforehand. */
        const char* factoryRole;
        /** The user's picture is read (else the factory art is shown at once). */
        bool userFile;
    };
    const std::vector<Case> cases {
        { "rate_knob", 0, { userArt ("rate_knob", numberedSheet (10, 100, 30, 2, 322, 322), 100, 30, 2) }, "rate_knob", true },
        { "mix_knob", 0, { userArt ("mix_knob", numberedSheet (1, 2, 30, 0, 30, 60), 2, 30, 0) }, "mix_knob", true },
        { "slider_thumb", 0, { userArt ("slider_thumb", flat (40, 20, juce::Colours::orange), 12, 0, 0) }, "slider_thumb", true },
        { "hq_switch", 0, { userArt ("hq_switch_on", flat (64, 64, juce::Colours::green)) }, "hq_switch", true },
        { "engine_thumbnail", 5, { userArt ("background", flat (192, 100, juce::Colours::magenta)) }, "background_off", true },
        // The middle frame of a one-row strip lies below it: the factory art.
        { "depth_knob", 5, { userArt ("depth_knob", numberedSheet (100, 100, 30, 0, 3000, 30), 100, 30, 0) }, "depth_knob", true },
        { "rate_knob", 4, { gone }, "rate_knob", false },
    };
    for (const auto& c : cases)
        ASSERT_TRUE (previews.get (*factoryPreviewRequest (c.factoryRole, c.index, 0)).isValid()) << c.role;

    {
        // With the workers held, no decode can finish, so the first paint is seen in its waiting
        // state without relying on timing. The ref whose file is gone has nothing to wait for and
        // shows factory art immediately.
        testsupport::DecodeWorkers workers (AssetRepository::getInstance(), testsupport::DecodeWorkers::Mode::hold);
        for (const auto& c : cases)
        {
            const auto shown = resolveShownRoleImage (c.role, c.index, c.refs, 0);
            if (c.userFile)
                EXPECT_FALSE (shown.isValid()) << c.role << ": an empty well, not the factory art it may replace";
            else
                EXPECT_TRUE (samePixels (shown, getFactoryRoleImage (c.role, c.index))) << c.role;
        }
        // Workers are released before being joined; joining held workers would wait on threads
        // that cannot proceed.
        workers.release();
        workers.join();
    }

    for (const auto& c : cases)
    {
        // A user picture that gives nothing hands over to the factory art,
        // asked for by the next paint.
        juce::Image shown;
        // One paint asks for the user's picture, a second may find that it gave nothing and turn
        // to factory art, and a third can show that. The bound makes a picture that does not
        // arrive fail the comparison below instead of looping forever.
        for (int paint = 0; paint < 3 && ! shown.isValid(); ++paint)
        {
            shown = resolveShownRoleImage (c.role, c.index, c.refs, 0);
            previews.waitUntilIdle (60000);
        }
        EXPECT_TRUE (samePixels (shown, resolveRoleImage (c.role, c.index, c.refs))) << c.role << " " << c.index;
    }
    // The loop above compares the two lookups with each other and would pass if both chose the
    // same wrong frame; this ties the result to frame 50 of the user's sheet.
    EXPECT_EQ (frameNumberOf (resolveShownRoleImage ("rate_knob", 0, cases[0].refs, 0)), 50);
    previews.clear();
}

//==============================================================================
// Factory art

#ifdef MARIVOLUTE_GENERATED_ASSET_PACK_DIR
TEST_F (ArtworkTest, FactoryArtIsTheRolesFrameOfTheNamedFile)
{
    struct Case
    {
        const char* role;
        int index;
        juce::String path;
        fa::SheetGeometry geo;
        int frame; // -1: the whole image
    };
    // On sheets the knobs show frame 50 of 100. The switch shows frame 0 when lit and 17 when off,
    // and the pair role "hq_switch" takes the off frame. Index -1 gives the same green set as
    // index 0.
    const std::vector<Case> cases = {
        { "offset_knob_off", 22, "MIX/white_main_knob_spritesheet.png", fa::knobSheet, 50 },
        { "rate_knob_on", 99, "MIX/white_main_knob_spritesheet.png", fa::knobSheet, 50 },
        { "rate_knob_on", -1, "green/rate/green_1_on.png", fa::knobSheet, 50 },
        { "rate_knob", 0, "green/rate/green_1_off.png", fa::knobSheet, 50 },
        { "mix_knob", 3, "purple/purple_mix_knob_spritesheet.png", fa::mixSheet, 50 },
        { "hq_switch_on", 1, "blue/blue_switch_spritesheet.png", fa::switchSheet, 0 },
        { "hq_switch", 1, "blue/blue_switch_spritesheet.png", fa::switchSheet, 17 },
        { "hq_switch_off", 7, "switch_a_spritesheet.png", fa::switchSheet, 17 },
        { "slider_thumb", 9, "black/black__slider_thumb.png", {}, -1 },
        { "background_on", 2, "MIX/red_light_on_backpanel.png", {}, -1 },
        { "background", 2, "MIX/red_light_off_backpanel.png", {}, -1 },
    };
    for (const auto& c : cases)
    {
        const auto file = loadRepositoryImage (c.path);
        ASSERT_TRUE (file.isValid()) << c.path;
        // The expected picture is cut by hand from the named file, so the test covers both the
        // choice of file and the choice of frame.
        const auto expected = c.frame < 0 ? file
                                          : extractSheetFrame (file, c.geo.columns, c.geo.frameWidth, c.geo.frameHeight,
                                                               c.geo.padding, c.geo.stride, c.frame);
        EXPECT_TRUE (samePixels (getFactoryRoleImage (c.role, c.index), expected)) << c.role << " " << c.index;
    }
    // This role has no factory art, so with no refs the full lookup also ends in an invalid image.
    EXPECT_FALSE (getFactoryRoleImage ("library_asset", 0).isValid());
    EXPECT_FALSE (resolveRoleImage ("library_asset", 0, {}).isValid());
}
#endif

TEST_F (ArtworkTest, MixSheetsOfAnotherSizeAreCutOnTheLargeGrid)
{
    // Frame 78 of the large layout: column 0, row 6, at (64, 3520).
    const auto fixtureDir = folders.root().getChildFile ("pack");
    // Frame 78 in column 0 of row 6 means 13 columns, and with cells of 512 and gaps of 64 its top
    // is 64 + 6 * 576 = 3520. The image is just tall enough for it, 3520 + 512 = 4032, and
    // everything else stays transparent.
    juce::Image large (juce::Image::ARGB, 640, 4032, true);
    large.clear ({ 64, 3520, 512, 512 }, juce::Colours::green);
    const auto small = numberedSheet (10, 100, 150, 12, 1632, 1632);
    // The pack holds two mix sheets and nothing else, which is why the rate knob lookup at the end
    // finds no file. It is complete on disk before usePack resets the repository.
    PackFixture (fixtureDir).add (fa::mixKnobArtPath (0), pngOf (large)).add (fa::mixKnobArtPath (1), pngOf (small)).writeManifest();
    usePack (fixtureDir);

    const auto big = getFactoryRoleImage ("mix_knob", 0);
    EXPECT_EQ (big.getWidth(), 512);
    EXPECT_EQ (big.getPixelAt (256, 256), juce::Colours::green);
    EXPECT_EQ (frameNumberOf (getFactoryRoleImage ("mix_knob", 1)), 50);
    // Without a pack nothing is found, and nothing is drawn.
    EXPECT_FALSE (getFactoryRoleImage ("rate_knob", 0).isValid());
}

//==============================================================================
// Geometry and painting

TEST (ArtworkGeometry, FitRectToAspectCentresTheLargestRectangle)
{
    struct Case
    {
        juce::Rectangle<int> area;
        float ratio;
        juce::Rectangle<int> expected;
    };
    // The full width is tried first: 300 / 1.92 = 156.25 gives height 156, centred at y = (200 -
    // 156) / 2 = 22. If that is too tall, height rules: 100 * 0.42 = 42 wide, at x = 10 + 29 = 39.
    // An area with no width or a negative height gives an empty rectangle.
    const std::vector<Case> cases = {
        { { 0, 0, 300, 200 }, 1.92f, { 0, 22, 300, 156 } },
        { { 10, 20, 100, 100 }, 0.42f, { 39, 20, 42, 100 } },
        { { 0, 0, 3, 10 }, 2.0f, { 0, 4, 3, 2 } },   // 1.5 rounds to the even 2
        { { 0, 0, 5, 10 }, 2.0f, { 0, 4, 5, 2 } },   // 2.5 rounds to the even 2
        { { 0, 0, 100, 50 }, 0.0f, { 50, 0, 0, 50 } }, // ratio floored: as tall as allowed
        { { 5, 5, 0, 40 }, 1.0f, {} },
        { { 5, 5, 40, -1 }, 1.0f, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fitRectToAspect (c.area, c.ratio), c.expected) << c.area.toString() << " " << c.ratio;
}

TEST (ArtworkGeometry, RolesSitAtTheirFaceplatePlaces)
{
    const juce::Rectangle<int> face (0, 0, 192, 100);
    struct Case
    {
        const char* role;
        juce::Image image;
        juce::Rectangle<int> expected;
    };
    const juce::Image thumb (juce::Image::ARGB, 200, 400, true);
    const juce::Image wide (juce::Image::ARGB, 400, 100, true);
    // The thumb is 23 high and takes its width from the image: 23 * 200 / 400 = 11.5, rounded to
    // 12. The wide image would need 92, so the cap applies: 0.18 * 192 = 34.56, rounded to 35. The
    // generic box is 80 high and follows the role's aspect, 0.42 * 80 = 33.6, rounded to 34.
    const std::vector<Case> cases = {
        { "rate_knob_on", {}, { 19, 24, 24, 24 } },
        { "width_knob", {}, { 149, 24, 24, 24 } },
        { "mix_knob", {}, { 150, 68, 19, 19 } },
        { "hq_switch_off", {}, { 93, 48, 14, 14 } },
        { "slider_thumb", thumb, { 90, 62, 12, 23 } },
        { "slider_thumb", wide, { 79, 62, 35, 23 } },                // capped at 0.18 of the width
        { "slider_thumb", {}, { 79, 10, 34, 80 } },                  // no image: the generic box
        { "library_asset", {}, { 56, 10, 80, 80 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (getRoleRectInFaceplate (face, c.role, c.image), c.expected) << c.role;
}

TEST_F (ArtworkTest, TheSampleInsetSitsOppositeItsRoleAndOnlyOnLargeFaces)
{
    const auto art = flat (40, 40, juce::Colours::orange);

    // A 100 x 60 preview has a 96 x 50 face: too low for the inset.
    juce::Image small (juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g (small);
        // Called directly with the face and role rectangles that a 100 x 60 preview would have, so
        // that only the inset could leave marks on the canvas.
        drawRoleSampleInset (g, { 2, 5, 96, 50 }, art, "mix_knob", { 78, 39, 10, 10 });
    }
    for (int y = 0; y < 60; y += 3)
        for (int x = 0; x < 100; x += 3)
            ASSERT_EQ (small.getPixelAt (x, y).getAlpha(), 0);

    // 300 x 200: face (2, 23, 296, 154); the mix knob sits right of centre,
    // so the 58 x 46 box sits at the lower left, (10, 123).
    juce::Image large (juce::Image::ARGB, 300, 200, true);
    {
        juce::Graphics g (large);
        // The inner scope ends the Graphics before any pixel is read, so drawing is finished by
        // then.
        drawRoleImageInFaceplate (g, { 0, 0, 300, 200 }, "mix_knob", art, true);
    }
    // The box covers x 10 to 68 and y 123 to 169. This point is close to its left edge, outside
    // the sample, and so shows the dark body.
    const auto boxBody = large.getPixelAt (12, 160);
    EXPECT_LT (boxBody.getBrightness(), 0.25f);
    EXPECT_EQ (large.getPixelAt (40, 145), juce::Colours::orange); // the sample inside the box
#ifdef MARIVOLUTE_GENERATED_ASSET_PACK_DIR
    // Where the box would sit for a role left of centre: the white panel.
    EXPECT_GT (large.getPixelAt (285, 165).getBrightness(), 0.4f);
#endif
    // No box outside the face, no drawing outside the area.
    EXPECT_EQ (large.getPixelAt (150, 5).getAlpha(), 0);
}

TEST_F (ArtworkTest, PreviewsDrawNothingForMissingArt)
{
    juce::Image canvas (juce::Image::ARGB, 120, 80, true);
    {
        juce::Graphics g (canvas);
        // Three ways to have nothing to draw share one canvas: a role without art, an area of zero
        // width, and a pack folder that was not created. A mark left by one of them fails the scan
        // at the end.
        drawRolePreview (g, { 0, 0, 120, 80 }, "library_asset", 0, {}, true);
        drawRolePreview (g, { 0, 0, 0, 80 }, "rate_knob", 0, {}, false);
    }
    usePack (folders.root().getChildFile ("no-pack"));
    {
        juce::Graphics g (canvas);
        drawFactoryRolePreview (g, { 0, 0, 120, 80 }, "rate_knob", 0, true);
    }
    for (int y = 0; y < 80; y += 2)
        for (int x = 0; x < 120; x += 2)
            ASSERT_EQ (canvas.getPixelAt (x, y).getAlpha(), 0);
}

TEST_F (ArtworkTest, AloneTheImageFillsTheRolesAspect)
{
    juce::Image canvas (juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g (canvas);
        // The source is square but is stretched to the role's shape. Kept square it would be 42 x
        // 42 and leave the point (85, 5) transparent.
        drawRoleImageInFaceplate (g, { 0, 0, 200, 100 }, "slider_thumb", flat (10, 10, juce::Colours::red), false);
    }
    // Thumb aspect 0.42 in 200 x 100: 42 x 100 centred at x 79.
    EXPECT_EQ (canvas.getPixelAt (100, 50), juce::Colours::red);
    EXPECT_EQ (canvas.getPixelAt (85, 5), juce::Colours::red);
    // The picture spans x 79 to 121, so 76 and 124 lie just outside on either side and catch a
    // rectangle that is too wide or off centre.
    EXPECT_EQ (canvas.getPixelAt (76, 50).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (124, 50).getAlpha(), 0);
}
