/*
 * Checks which pictures, colours and font a faceplate takes from an engine's visual, and when it
 * falls back to the factory's. The fixture writes flat-coloured PNGs, imports them into a
 * temporary asset store and collects the references in one visual, which the tests hand to the
 * resolving functions. User art is a single colour, so its corner pixel tells which source won.
 * Within a test the art piles up step by step unless the list is cleared, so later checks depend
 * on the earlier additions.
 */
#include "Editor/FaceplateSkin.h"
#include "Editor/FaceplateMarkings.h"
#include "Assets/FactoryArt.h"
#include "Assets/PackFixture.h"
#include "Assets/UserAssetStore.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace marivolute;
using namespace marivolute::skin;

namespace
{
juce::Image solid (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), c);
    return image;
}

/** User art in a temporary asset store. */
struct FaceplateSkinUserArt : ::testing::Test
{
    testsupport::ScopedUserFolders folders;
    CustomEngineVisual visual;

    // The assertions return from this helper only: after a failed write or import the test goes on
    // with no new entry in visual.assets.
    void addUserArt (const juce::String& role, int w, int h, juce::Colour c)
    {
        // Static, so the number keeps rising across calls and fixtures and no two source pictures
        // share a file name, even when one test adds several for the same role.
        static int counter = 0;
        const auto file = folders.tmp().getChildFile ("art" + juce::String (++counter) + ".png");
        const auto png = testsupport::pngOf (solid (w, h, c));
        ASSERT_TRUE (file.replaceWithData (png.getData(), png.getSize()));
        EngineAssetRef ref;
        ref.role = role;
        ASSERT_TRUE (importUserAsset (file, ref).wasOk());
        // Set again after the import, so the stored reference carries the wanted role whatever the
        // import wrote into ref.
        ref.role = role;
        visual.assets.push_back (ref);
    }

    // Only the role is filled in and nothing is imported, so the reference names no picture in the
    // user's store.
    void addFactoryRef (const juce::String& role)
    {
        EngineAssetRef ref;
        ref.role = role;
        visual.assets.push_back (ref);
    }
};

const BackpanelPair factoryPair { solid (8, 4, juce::Colours::darkgrey), solid (8, 4, juce::Colours::lightgrey) };

// An absent picture reads as transparent black, which none of the test colours equals, so a
// missing image fails as a plain colour mismatch.
juce::Colour colourOf (const juce::Image& image)
{
    return image.isValid() ? image.getPixelAt (0, 0) : juce::Colours::transparentBlack;
}
} // namespace

TEST (FaceplateSkin, AccentColoursByEngine)
{
    const juce::uint32 expected[] = { 0xff80ef80, 0xff7fb8ff, 0xffff8d8b, 0xffb88dd8, 0xffffffff, 0xffffffff, 0xffffffff };
    // Paired with the colours above by position: 0 to 3 have their own accent, while 4, -1 and 5
    // all give white.
    const int indices[] = { 0, 1, 2, 3, 4, -1, 5 };
    for (size_t i = 0; i < std::size (indices); ++i)
        EXPECT_EQ (engineAccentColour (indices[i]).getARGB(), expected[i]) << indices[i];
}

TEST_F (FaceplateSkinUserArt, BackgroundsPreferUserArtInTheirOrder)
{
    const auto none = resolveBackgrounds (visual, factoryPair);
    // Comparing juce::Image objects asks whether they share the same pixel data, not whether they
    // look alike, so this proves the factory image itself is handed through.
    EXPECT_TRUE (none.first == factoryPair.first);
    EXPECT_TRUE (none.second == factoryPair.second);

    // A factory-source reference is not user art.
    addFactoryRef ("background");
    EXPECT_TRUE (resolveBackgrounds (visual, factoryPair).first == factoryPair.first);

    // Only "background": it serves both states.
    visual.assets.clear();
    addUserArt ("background", 8, 4, juce::Colours::red);
    auto pair = resolveBackgrounds (visual, factoryPair);
    EXPECT_EQ (colourOf (pair.first), juce::Colours::red);
    EXPECT_EQ (colourOf (pair.second), juce::Colours::red);

    // "background_off" wins for off and, without an "on", for on too.
    addUserArt ("background_off", 8, 4, juce::Colours::green);
    pair = resolveBackgrounds (visual, factoryPair);
    EXPECT_EQ (colourOf (pair.first), juce::Colours::green);
    EXPECT_EQ (colourOf (pair.second), juce::Colours::green);

    // All three roles are present now: each state takes its own picture and the red "background"
    // shows in neither.
    addUserArt ("background_on", 8, 4, juce::Colours::blue);
    pair = resolveBackgrounds (visual, factoryPair);
    EXPECT_EQ (colourOf (pair.first), juce::Colours::green);
    EXPECT_EQ (colourOf (pair.second), juce::Colours::blue);
}

TEST_F (FaceplateSkinUserArt, UserArtWhoseFileIsGoneCountsAsAbsent)
{
    addUserArt ("background_on", 8, 4, juce::Colours::blue);
    // The reference stays in the visual; only its file goes. The resolver therefore has to look at
    // the picture, not just at the role.
    ASSERT_TRUE (getUserAssetFile (visual.assets.back()).deleteFile());
    const auto pair = resolveBackgrounds (visual, factoryPair);
    EXPECT_TRUE (pair.second == factoryPair.second);
}

TEST_F (FaceplateSkinUserArt, HqSwitchArtPicksSheetStillsOrTheFactorySheet)
{
    // Records each path the chooser asks the factory for, which shows both the sheet picked and,
    // further down, that none was asked for.
    std::vector<juce::String> asked;
    const FactoryImageLoader factory = [&asked] (const juce::String& path)
    {
        asked.push_back (path);
        return solid (2, 2, juce::Colours::yellow);
    };

    // No user art: the factory sheet of the panel set.
    auto art = chooseHqSwitchArt (visual, factory);
    EXPECT_EQ (colourOf (art.sheet), juce::Colours::yellow);
    EXPECT_FALSE (art.off.isValid());
    visual.background_set = 5;
    chooseHqSwitchArt (visual, factory);
    visual.background_set = 2;
    chooseHqSwitchArt (visual, factory);
    EXPECT_EQ (asked, (std::vector<juce::String> { "green/green_switch_spritesheet.png", "switch_a_spritesheet.png",
                                                   "red/red_switch_spritesheet.png" }));

    // A small "hq_switch" picture serves as both stills.
    addUserArt ("hq_switch", 64, 64, juce::Colours::red);
    art = chooseHqSwitchArt (visual, factory);
    EXPECT_FALSE (art.sheet.isValid());
    EXPECT_EQ (colourOf (art.off), juce::Colours::red);
    EXPECT_EQ (colourOf (art.on), juce::Colours::red);

    // An "_on" still takes the on state only.
    addUserArt ("hq_switch_on", 64, 64, juce::Colours::blue);
    art = chooseHqSwitchArt (visual, factory);
    EXPECT_EQ (colourOf (art.off), juce::Colours::red);
    EXPECT_EQ (colourOf (art.on), juce::Colours::blue);
    // Still the three requests from before: with user art present the factory loader is not
    // called.
    EXPECT_EQ (asked.size(), 3u);
}

TEST_F (FaceplateSkinUserArt, AUserHqPictureOfAtLeast1024IsTheSheet)
{
    addUserArt ("hq_switch_off", 1024, 1024, juce::Colours::green);
    // The loader returns an invalid image, so a valid sheet here can only be the user's picture.
    const auto art = chooseHqSwitchArt (visual, [] (const juce::String&) { return juce::Image(); });
    EXPECT_EQ (colourOf (art.sheet), juce::Colours::green);
    EXPECT_FALSE (art.off.isValid());
    EXPECT_FALSE (art.on.isValid());

    // Wide but not tall enough: a still.
    visual.assets.clear();
    // 2048 passes the 1024 limit but 1000 does not: both sides must reach it.
    addUserArt ("hq_switch", 2048, 1000, juce::Colours::red);
    const auto stills = chooseHqSwitchArt (visual, [] (const juce::String&) { return juce::Image(); });
    EXPECT_FALSE (stills.sheet.isValid());
    EXPECT_EQ (colourOf (stills.off), juce::Colours::red);
}

TEST (FaceplateSkin, ReadoutColoursFollowTheVisualUnlessTheLayoutForcesOne)
{
    CustomEngineVisual visual;
    visual.value_text_colour = juce::Colour (0xff112233);
    visual.has_custom_depth_value_colour = true;
    visual.depth_value_colour = juce::Colour (0xff445566);
    visual.mix_value_colour = juce::Colour (0xff778899); // not marked custom: ignored

    EditorLayout layout;
    // The last argument is the readout's index: 0 has no colour of its own here, 1 is the depth
    // and 5 the mix.
    EXPECT_EQ (readoutTextColour (visual, layout, 0), juce::Colour (0xff112233));
    EXPECT_EQ (readoutTextColour (visual, layout, 1), juce::Colour (0xff445566));
    EXPECT_EQ (readoutTextColour (visual, layout, 5), juce::Colour (0xff112233));

    layout[marivolute::editorlayout::findField ("valueTextAlphaPct")] = 50;
    // Half of 255 is 127.5, so the expected alpha goes through withMultipliedAlpha instead of
    // relying on a hand-rounded number.
    EXPECT_EQ (readoutTextColour (visual, layout, 1).getAlpha(), juce::Colour (0xff445566).withMultipliedAlpha (0.5f).getAlpha());

    // Percentages outside 0 to 100 are clamped: 250 gives 255 and -10 gives 0, with no wrap-around
    // in the 8-bit alpha.
    const struct { int pct; juce::uint8 alpha; } alphas[] = { { 250, 255 }, { -10, 0 } };
    for (const auto& a : alphas)
    {
        layout[marivolute::editorlayout::findField ("valueTextAlphaPct")] = a.pct;
        EXPECT_EQ (readoutTextColour (visual, layout, 0).getAlpha(), a.alpha) << a.pct;
    }

    // The loop above left the alpha at -10; full alpha is restored before whole colours are
    // compared.
    layout[marivolute::editorlayout::findField ("valueTextAlphaPct")] = 100;
    layout[marivolute::editorlayout::findField ("valueTextColourMode")] = 1;
    // Layout fields hold ints, so the ARGB value is stored as a negative number with the same
    // bits.
    layout[marivolute::editorlayout::findField ("valueTextColour")] = (int) 0xffabcdefu;
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ (readoutTextColour (visual, layout, c), juce::Colour (0xffabcdef)) << c;
}

TEST (FaceplateSkin, ValueFontFallsBackToTechnology)
{
    CustomEngineVisual visual;
    visual.value_text_font_id = "plex_mono";
    EXPECT_EQ (valueFontIdOf (visual), "plex_mono");
    visual.value_text_font_id = {};
    EXPECT_EQ (valueFontIdOf (visual), "technology");
}

TEST_F (FaceplateSkinUserArt, AnEngineWithoutTheSwitchShowsTheFactoryPanelWithoutItsRing)
{
    // Both factory panels engraved where the white panel has its switch ring.
    const auto& hq = faceplate::hqMarkingsOf (5);
    // Drawn at the factory panel's full size, because the ring's centre and radius are used
    // directly as pixel positions on it.
    auto engraved = [&hq] (juce::Colour metal)
    {
        auto image = solid (factoryart::panelWidth, factoryart::panelHeight, metal);
        juce::Graphics g (image);
        g.setColour (juce::Colours::black);
        g.drawEllipse (juce::Rectangle<float> (hq.ring.radius * 2.0f, hq.ring.radius * 2.0f).withCentre (hq.ring.centre), 4.0f);
        return image;
    };
    const BackpanelPair factory { engraved (juce::Colours::darkgrey), engraved (juce::Colours::lightgrey) };
    // The 4-pixel stroke is centred on the radius, so this point lies mid-stroke and stays on the
    // ring when toInt drops the fractions.
    const auto onRing = (hq.ring.centre + juce::Point<float> (hq.ring.radius, 0.0f)).toInt();
    // Must be the set whose markings were read above, or the ring would be engraved in one place
    // and looked for in another.
    visual.background_set = 5;

    // With the switch: the panels as they are.
    auto shown = resolveBackgrounds (visual, factory);
    EXPECT_TRUE (shown.first == factory.first);
    EXPECT_TRUE (shown.second == factory.second);

    // Without it: copies without the ring, the factory images untouched.
    visual.hq_control_hidden = true;
    shown = resolveBackgrounds (visual, factory);
    EXPECT_EQ (shown.first.getPixelAt (onRing.x, onRing.y), juce::Colours::darkgrey);
    EXPECT_EQ (shown.second.getPixelAt (onRing.x, onRing.y), juce::Colours::lightgrey);
    // Copies of a juce::Image share their pixels, so erasing the ring without first duplicating
    // the image would show up here.
    EXPECT_EQ (factory.first.getPixelAt (onRing.x, onRing.y), juce::Colours::black);

    // A panel of the user's own is never touched.
    addUserArt ("background_off", 8, 4, juce::Colours::red);
    shown = resolveBackgrounds (visual, factory);
    EXPECT_EQ (colourOf (shown.first), juce::Colours::red);
    // The switch is still hidden; the width of 8 shows the user's picture came through at its own
    // size, not as a panel-sized copy.
    EXPECT_EQ (shown.first.getWidth(), 8);
}
