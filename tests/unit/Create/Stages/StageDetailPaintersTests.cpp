/*
 * Checks the painters and layouts that show one sound stage in detail, for user recipes and for
 * factory modules. Small builders make the parameters, a factory-based recipe core and a module
 * with a chosen number of parameters; the painters then draw into an image, and the tests count
 * changed pixels in a rectangle or compare two pictures. Layout rules are tested on returned
 * rectangles, without painting. Many cases come in pairs one pixel apart, so a changed limit in
 * the layout or painter code shows up here first.
 */
#include "StagePaintTestKit.h"

#include "Create/Model/LaneRecipe.h"
#include "Create/Stages/StageDetailPainters.h"
#include "Create/Workspace/CoreDetailLayout.h"

#include <limits>

using namespace marivolute::create;

namespace
{
const juce::Colour painterAccent (0xff9ad0ffu);

// The key fills both leading text fields, and the numbers follow in the order value, min, max. The
// range is passed on unchecked, which lets the tests build reversed, empty and NaN ranges.
TuningParam param (const char* key, const char* unit, float value, float lo, float hi)
{
    return { key, key, unit, value, lo, hi, {} };
}

/** Factory core 0 as a user recipe; stage 1 is its voice module. */
UserCoreEntry voiceCore()
{
    auto core = UserCoreLibrary::makeRecipeFromFactoryCore (0);
    core.name = "Voice Test";
    return core;
}

// Puts all parameters, p0, p1 and so on, into a single group, each at the middle of its range. A
// count of 0 still leaves one empty group, unlike the bare modules below, which have no group at
// all.
SoundModule moduleWithParams (int count)
{
    std::vector<TuningParam> params;
    // The temporary string behind toRawUTF8() lives until the end of the push_back statement; by
    // then param() has copied the text into the key.
    for (int i = 0; i < count; ++i)
        params.push_back (param (("p" + juce::String (i)).toRawUTF8(), "", 0.5f, 0.0f, 1.0f));
    return SoundModule ("test.module", "Test Module", SoundStage::voice, "role", "What it does.",
                        StageVisualizer::delayVoice, { "Rate", "Depth" },
                        { TuningGroup ("g", "Group", "", params) }, true);
}
} // namespace

TEST (TuningCardPosition, RangeLogAxisAndBadRanges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        TuningParam p;
        float expected;
    };
    // Linear keys give (value - min) / (max - min), held to 0..1, and a range or value that cannot
    // be used gives 0. The cutoff key works on logarithms: log10 (200 / 20) / log10 (20000 / 20) =
    // 1 / 3. Its minimum of 0 is lifted to 1 Hz, as zero has no logarithm, so 10 Hz of 100 sits at
    // log10 (10) / log10 (100) = 0.5.
    const Case cases[] = {
        { param ("depth", "", 0.25f, 0.0f, 1.0f), 0.25f },
        { param ("depth", "", 2.0f, 0.0f, 1.0f), 1.0f },
        { param ("depth", "", 3.0f, 5.0f, 5.0f), 0.0f },  // min = max
        { param ("depth", "", 3.0f, 6.0f, 2.0f), 0.0f },  // min > max
        { param ("depth", "", nan, 0.0f, 1.0f), 0.0f },
        { param ("depth", "", 0.5f, nan, 1.0f), 0.0f },
        { param ("lpfCutoffHz", "Hz", 200.0f, 20.0f, 20000.0f), 1.0f / 3.0f }, // log10 decades
        { param ("lpfCutoffHz", "Hz", 0.5f, 0.0f, 100.0f), 0.0f },           // below the 1 Hz floor
        { param ("lpfCutoffHz", "Hz", 10.0f, 0.0f, 100.0f), 0.5f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (tuningCardPosition (c.p), c.expected, 1e-5f) << c.p.key << " " << c.p.value;
}

TEST (TuningCards, EveryFormStaysInsideItsCard)
{
    // The last parameter has min = max, so a card must still draw something when its range has no
    // width.
    const TuningParam params[] = { param ("rateSmoothingMs", "ms", 20.0f, 0.0f, 200.0f),
                                   param ("wetBlend", "", 0.4f, 0.0f, 1.0f),
                                   param ("lpfCutoffHz", "Hz", 4000.0f, 20.0f, 20000.0f),
                                   param ("ceiling", "dB", -3.0f, -24.0f, 0.0f),
                                   param ("broken", "", 1.0f, 3.0f, 3.0f) };
    // The sizes step down in height, from 42 to 20 px. Each card starts at (10, 10) in a 300 x 80
    // image, which leaves a margin on all sides where spilled pixels would be counted.
    for (const juce::Rectangle<int> card : { juce::Rectangle<int> (10, 10, 240, 42), juce::Rectangle<int> (10, 10, 140, 36),
                                             juce::Rectangle<int> (10, 10, 140, 28), juce::Rectangle<int> (10, 10, 100, 20) })
        for (const auto& p : params)
        {
            const auto image = stagetest::paint (300, 80, [&] (juce::Graphics& g) { paintTuningControlCards (g, card, p, painterAccent); });
            const int inside = stagetest::changedIn (image, card);
            EXPECT_GT (inside, 0) << card.toString() << " " << p.key;
            EXPECT_EQ (stagetest::changedIn (image, image.getBounds()), inside) << card.toString() << " " << p.key;
        }
}

// Values 1 and 9 of 0..10 lie far apart on either axis: 0.1 and 0.9 on a linear one, 0 and about
// 0.95 on the logarithmic cutoff axis with its 1 Hz floor.
TEST (TuningCards, KnobAndBarsMoveWithTheValue)
{
    for (const char* key : { "rateSmoothingMs", "wetBlend", "lpfCutoffHz", "ceiling" })
        for (const juce::Rectangle<int> card : { juce::Rectangle<int> (0, 0, 240, 42), juce::Rectangle<int> (0, 0, 140, 20) })
            EXPECT_FALSE (stagetest::samePicture (
                250, 50, [&] (juce::Graphics& g) { paintTuningControlCards (g, card, param (key, "", 1.0f, 0.0f, 10.0f), painterAccent); },
                [&] (juce::Graphics& g) { paintTuningControlCards (g, card, param (key, "", 9.0f, 0.0f, 10.0f), painterAccent); }))
                << key << " " << card.toString();
}

TEST (UserStageTuning, TheLastOfTwinKeysIsShownAndMissingOnesLeaveTheirSlotEmpty)
{
    const juce::Rectangle<int> bounds (0, 0, 400, 440);
    auto core = voiceCore();
    // Keys and card rectangles run in parallel: cards[i] is the slot of keys[i]. The checks on
    // slots 0 and 1 below rest on this.
    const auto keys = getEditableTuningKeys (core, 1);
    const auto cards = getTuningControlBounds (bounds, core, 1);
    ASSERT_GE (keys.size(), 2u);
    ASSERT_GE (cards.size(), 2u);
    const auto* module = findSoundModule (core.recipe.components[1].component);
    ASSERT_NE (module, nullptr);

    const auto paintCore = [&] (const UserCoreEntry& c) {
        // The returned painter holds the core by reference, so the core must outlive it; module
        // and bounds are copied.
        return [&c, module, bounds] (juce::Graphics& g) {
            paintUserStageTuning (g, bounds, c, c.recipe.components[1], *module, painterAccent);
        };
    };

    // Twin keys: the card shows the last.
    auto twins = core;
    auto& stage = twins.recipe.components[1];
    // Taken as a copy, not a reference: the push_back below may move the vector's storage and
    // leave a reference dangling.
    auto twin = *std::find_if (stage.tuning.begin(), stage.tuning.end(), [&] (auto& p) { return p.key == keys[0]; });
    // Only the appended twin goes to max while the earlier entry keeps its value, so the picture
    // tells which of the two was read.
    twin.value = twin.max;
    stage.tuning.push_back (twin);
    auto single = core;
    for (auto& p : single.recipe.components[1].tuning)
        if (p.key == keys[0])
            p.value = twin.max;
    EXPECT_TRUE (stagetest::samePicture (400, 440, paintCore (twins), paintCore (single)));

    // A key with no stored value: its card slot stays empty, the others are drawn.
    auto missing = core;
    auto& tuning = missing.recipe.components[1].tuning;
    tuning.erase (std::remove_if (tuning.begin(), tuning.end(), [&] (auto& p) { return p.key == keys[1]; }), tuning.end());
    const auto image = stagetest::paint (400, 440, paintCore (missing));
    // The rectangles come from the complete core. If the painter closed the gap and moved later
    // cards up, one of them would land in this slot and be counted.
    EXPECT_EQ (stagetest::changedIn (image, cards[1]), 0);
    EXPECT_GT (stagetest::changedIn (image, cards[0]), 0);

    // A stage that is not in the recipe, or the macro LFO: nothing.
    auto stranger = core.recipe.components[1];
    // Everything but the id stays equal to the real stage, so the painter has to find the stage in
    // the recipe by its id.
    stranger.id = "elsewhere";
    EXPECT_EQ (stagetest::changedIn (stagetest::paint (400, 440, [&] (juce::Graphics& g) {
                                         paintUserStageTuning (g, bounds, core, stranger, *module, painterAccent);
                                     }),
                                     bounds),
               0);
    EXPECT_EQ (stagetest::changedIn (stagetest::paint (400, 440, [&] (juce::Graphics& g) {
                                         paintUserStageTuning (g, bounds, core, core.recipe.components[0],
                                                               *findSoundModule ("motion.macro_lfo"), painterAccent);
                                     }),
                                     bounds),
               0);
}

TEST (UserStageBannerAndHeader, NothingWithoutAModuleOrRoom)
{
    const auto* module = findSoundModule ("voice.bbd");
    ASSERT_NE (module, nullptr);
    struct Case
    {
        const SoundModule* module;
        juce::Rectangle<int> r;
        bool header;
        bool draws;
    };
    // The banner needs a module and a non-empty area. The header also needs height: 41 px draws
    // nothing, 42 px does.
    for (const auto& c : { Case { nullptr, { 0, 0, 300, 22 }, false, false }, Case { module, { 0, 0, 0, 0 }, false, false },
                           Case { module, { 0, 0, 300, 22 }, false, true }, Case { nullptr, { 0, 0, 300, 80 }, true, false },
                           Case { module, { 0, 0, 300, 41 }, true, false }, Case { module, { 0, 0, 300, 42 }, true, true } })
    {
        const auto image = stagetest::paint (320, 100, [&] (juce::Graphics& g) {
            if (c.header)
                paintUserStageHeader (g, c.r, c.module, painterAccent);
            else
                paintUserStageBanner (g, c.r, c.module, painterAccent);
        });
        EXPECT_EQ (stagetest::changedIn (image, image.getBounds()) > 0, c.draws) << c.r.toString() << c.header;
    }
}

// The graph goes beside the text from 540 px of width and 180 px of room. The fixed parts take 87
// px, so a height of 267 leaves exactly 180 and passes, while 266 leaves 179 and puts the graph
// above.
TEST (FactoryStageDetail, GraphSitsBesideOnlyWhenWideAndTallEnough)
{
    const auto module = moduleWithParams (3);
    struct Case
    {
        juce::Rectangle<int> area;
        bool beside;
    };
    // Room below the tile and text line: h - 8 - 42 - 8 - 29.
    for (const auto& c : { Case { { 0, 0, 600, 400 }, true }, Case { { 0, 0, 539, 400 }, false },
                           Case { { 0, 0, 540, 400 }, true }, Case { { 0, 0, 900, 266 }, false },
                           Case { { 0, 0, 900, 267 }, true } })
    {
        const auto L = layoutFactoryStageDetail (c.area, module);
        EXPECT_EQ (L.graphBeside, c.beside) << c.area.toString();
        EXPECT_TRUE (c.area.contains (L.graph)) << c.area.toString();
        EXPECT_FALSE (L.graph.intersects (L.text)) << c.area.toString();
    }
    // Above the text: J = D - 96 with tuning groups, D - 56 without, at least 72.
    const auto above = layoutFactoryStageDetail ({ 0, 0, 400, 400 }, module);
    // D is the room after the fixed 87 px, here 313, so the graph gets 217 px with tuning groups
    // and 257 px without. At a height of 180, D is 93 and 93 - 96 would be negative, so the
    // minimum of 72 applies.
    EXPECT_EQ (above.graph.getHeight(), 400 - 87 - 96);
    const SoundModule bare ("test.bare", "Bare", SoundStage::voice, "", "", StageVisualizer::none, {}, {}, true);
    EXPECT_EQ (layoutFactoryStageDetail ({ 0, 0, 400, 400 }, bare).graph.getHeight(), 400 - 87 - 56);
    EXPECT_EQ (layoutFactoryStageDetail ({ 0, 0, 400, 180 }, module).graph.getHeight(), 72);
}

TEST (FactoryStageDetail, TooSmallOrNoModuleDrawsNothing)
{
    const auto* module = findSoundModule ("voice.bbd");
    // The cast on nullptr gives all three pairs one type, which the braced list needs. The first
    // two areas are one pixel short of the smallest that draws, 24 x 28, painted below.
    for (const auto& c : { std::make_pair (juce::Rectangle<int> (0, 0, 23, 300), module),
                           std::make_pair (juce::Rectangle<int> (0, 0, 300, 27), module),
                           std::make_pair (juce::Rectangle<int> (0, 0, 300, 300), (const SoundModule*) nullptr) })
    {
        const auto image = stagetest::paint (320, 320, [&] (juce::Graphics& g) { paintFactoryStageDetail (g, c.first, c.second, painterAccent); });
        EXPECT_EQ (stagetest::changedIn (image, image.getBounds()), 0) << c.first.toString();
    }
    const auto image = stagetest::paint (320, 320, [&] (juce::Graphics& g) {
        paintFactoryStageDetail (g, { 0, 0, 24, 28 }, module, painterAccent);
    });
    EXPECT_GT (stagetest::changedIn (image, image.getBounds()), 0);
}

TEST (FactoryTuningCards, AtMostFourCardsOfTheFirstGroup)
{
    const auto six = moduleWithParams (6);
    const auto image = stagetest::paint (300, 200, [&] (juce::Graphics& g) { paintFactoryTuningCards (g, { 0, 0, 300, 200 }, six, painterAccent); });
    // Label row 12 + 3, then two rows of 36 px cards with 6 px gaps.
    EXPECT_GT (stagetest::changedIn (image, { 0, 15, 147, 36 }), 0);
    // This is the fourth card: (300 - 6) / 2 = 147 px wide, so the second column starts at 153,
    // and the second row at 15 + 36 + 6 = 57. It ends at 93, below which a fifth card would show.
    EXPECT_GT (stagetest::changedIn (image, { 153, 57, 147, 36 }), 0);
    EXPECT_EQ (stagetest::changedIn (image, { 0, 93, 300, 107 }), 0);

    const SoundModule bare ("test.bare", "Bare", SoundStage::voice, "", "", StageVisualizer::none, {}, {}, true);
    const auto none = stagetest::paint (300, 200, [&] (juce::Graphics& g) { paintFactoryTuningCards (g, { 0, 0, 300, 200 }, bare, painterAccent); });
    EXPECT_EQ (stagetest::changedIn (none, none.getBounds()), 0);
    // 15 px is just the label row and its gap; with no room for a card, the label is left out too.
    const auto low = stagetest::paint (300, 200, [&] (juce::Graphics& g) { paintFactoryTuningCards (g, { 0, 0, 300, 15 }, six, painterAccent); });
    EXPECT_EQ (stagetest::changedIn (low, low.getBounds()), 0);
}

TEST (StageDetailText, MacroLinksAndModuleParameters)
{
    EXPECT_EQ (joinMacroLinks (*findSoundModule ("motion.macro_lfo")), "Rate / Depth / Offset / Width");
    const auto six = moduleWithParams (6);
    // Unlike the cards, which stop at four, the collected list holds all six parameters in their
    // order.
    const auto params = collectModuleTuningParams (six);
    ASSERT_EQ (params.size(), 6u);
    EXPECT_EQ (params[5].key, "p5");
}
