/*
 * Checks how a stage's tuning values become a small picture: which kind of graph a parameter gets,
 * which icon a stage uses, where the drag marker lands and what the limiter meter reads. The
 * picture tests build a core with one stage, paint it off screen and compare pixels, mostly by
 * walking the whole module catalogue so that a newly added module is covered too. Where two
 * pictures are compared and the painter may read the time, the clock is fixed first. The pure
 * functions for marker positions, meter levels and captions are tested directly with numbers.
 */
#include "StagePaintTestKit.h"

#include "Create/Model/LaneRecipe.h"
#include "Create/Stages/CoreStageGraphs.h"
#include "Create/Stages/StagePictureKit.h"
#include "Create/Workspace/PaintingClock.h"

#include <limits>
#include <set>

using namespace marivolute::create;

namespace
{
const juce::Colour accent (0xffe0a060u);

/** A user core of one stage: the module with its default tuning. */
UserCoreEntry coreOf (const SoundModule& module)
{
    // The same component serves as the core's stored stage and as the component handed to the
    // painter, so the two agree on id and values. One test below breaks that link by renaming the
    // id.
    UserCoreEntry core;
    core.name = "One Stage";
    LaneComponent c;
    c.id = "nq.stage";
    c.component = module.id;
    c.stage = module.stage;
    c.tuning = moduleDefaultTuning (module.id);
    core.recipe.components.push_back (c);
    return core;
}

TuningParam param (const char* key, const char* label, const char* unit, float value = 0.5f, float lo = 0.0f,
                   float hi = 1.0f)
{
    return { key, label, unit, value, lo, hi, {} };
}
} // namespace

TEST (TuningGraphKind, FirstMatchingWordDecides)
{
    struct Case
    {
        TuningParam p;
        int kind;
    };
    // The order is frequency, blend, dynamics, time, then plain. Key, label and unit all count:
    // "x" labelled "Mix Level" is a blend despite its dB unit, and "thresholdMs" stays dynamics
    // although ms alone would make it time. "depth" shows the last step, being time with the unit
    // ms and plain without it. The word "rate" decides nothing by itself, as the "hz" row shows.
    const Case cases[] = {
        { param ("delayFreqMs", "Delay", "ms"), tuningGraphFrequency }, // "freq" before the unit ms
        { param ("rate", "Rate", "Hz"), tuningGraphFrequency },
        { param ("rate", "Rate", "hz"), tuningGraphPlain }, // the unit must be exactly "Hz"
        { param ("preEmphasisGain", "Gain", ""), tuningGraphFrequency },
        { param ("wetLevel", "Level", "ms"), tuningGraphBlend },
        { param ("x", "Mix Level", "dB"), tuningGraphBlend },
        { param ("thresholdMs", "Threshold", "ms"), tuningGraphDynamics },
        { param ("limit", "Ceiling", "dB"), tuningGraphDynamics },
        { param ("attack", "Attack", ""), tuningGraphTime },
        { param ("smoothing", "Rate Slew", ""), tuningGraphTime },
        { param ("depth", "Depth", "ms"), tuningGraphTime },
        { param ("depth", "Depth", ""), tuningGraphPlain },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tuningKeyGraphKind (c.p), c.kind) << c.p.key << " / " << c.p.label << " / " << c.p.unit;
}

TEST (CoreIcons, IdsWithoutAnImageDrawNothingAndMissesStayCached)
{
    // Stage indexes 0 to 4 map to icon ids 1 to 5, and other indexes give 0, an id without an
    // image.
    EXPECT_EQ (stageIconId (0), 1);
    EXPECT_EQ (stageIconId (4), 5);
    EXPECT_EQ (stageIconId (5), 0);
    EXPECT_EQ (stageIconId (-1), 0);

    // The valid ids run from 1 to 26, so these are one below, one above and a negative one.
    for (const int id : { 0, 27, -3 })
    {
        // Kept as a reference because the next check compares addresses: a second request for a
        // missing icon must return the very same object, not another empty image.
        const auto& first = getCoreIconImage (id);
        EXPECT_FALSE (first.isValid()) << id;
        EXPECT_EQ (&getCoreIconImage (id), &first) << id; // cached, never looked up again
        const auto image = stagetest::paint (40, 40, [id] (juce::Graphics& g) {
            EXPECT_FALSE (drawCoreIcon (g, id, { 2, 2, 30, 30 }, 1.0f));
        });
        EXPECT_EQ (stagetest::changedIn (image, image.getBounds()), 0);
    }

    for (int id = 1; id <= 26; ++id)
        EXPECT_TRUE (getCoreIconImage (id).isValid()) << coreIconResourceName (id);

    const auto drawn = stagetest::paint (40, 40, [] (juce::Graphics& g) {
        // Only this call may leave pixels. The two after it have a zero and a NaN width and must
        // report false, so all that is measured below comes from the first box.
        EXPECT_TRUE (drawCoreIcon (g, 1, { 2, 2, 18, 18 }, 0.9f));
        EXPECT_FALSE (drawCoreIcon (g, 1, { 2, 2, 0, 18 }, 0.9f));
        EXPECT_FALSE (drawCoreIcon (g, 1, { 2, 2, std::numeric_limits<float>::quiet_NaN(), 18 }, 0.9f));
    });
    EXPECT_GT (stagetest::changedIn (drawn, { 2, 2, 18, 18 }), 0);
    // The box covers columns 2 to 19. The check starts at 21, which leaves one column of slack for
    // soft edges.
    EXPECT_EQ (stagetest::changedIn (drawn, { 21, 0, 19, 40 }), 0); // never beyond its box
}

TEST (CoreStagePicture, ModulesWithoutFamilyAndTheMacroLfoGetNoPicture)
{
    int withoutFamily = 0;
    for (const auto& module : getSoundModuleCatalogue())
    {
        const auto core = coreOf (module);
        // Starts as true so that the no-picture branch can pass only when the painter has reported
        // false.
        bool drew = true;
        const auto image = stagetest::paint (360, 200, [&] (juce::Graphics& g) {
            drew = paintCoreStageVisual (g, { 0, 0, 360, 200 }, core, core.recipe.components[0], module, accent, false,
                                         {}, nullptr);
        });
        // The macro LFO is excluded by id because it has a visual family yet is drawn by its own
        // editor. For it and for family 0 the painter must return false and also leave the image
        // untouched, so a caller can rely on the result.
        if (module.visualFamily == 0 || module.id == "motion.macro_lfo")
        {
            ++withoutFamily;
            EXPECT_FALSE (drew) << module.id;
            EXPECT_EQ (stagetest::changedIn (image, image.getBounds()), 0) << module.id;
        }
        else if (module.visualFamily >= 2)
        {
            EXPECT_TRUE (drew) << module.id;
        }
    }
    // Guards against a loop that never reached the first branch; the macro LFO alone is enough to
    // satisfy it.
    EXPECT_GE (withoutFamily, 1);
}

TEST (CoreStagePicture, DragMarkerShowsOnEveryFamilysPicture)
{
    marivolute::create::ScopedPaintingClock clock ([] { return 1000.0; });
    std::set<int> families;
    for (const auto& module : getSoundModuleCatalogue())
    {
        if (module.visualFamily == 0 || module.id == "motion.macro_lfo")
            continue;
        const auto core = coreOf (module);
        const auto params = collectStageTuningParams (module, core.recipe.components[0]);
        if (params.empty())
            continue;
        // The key is taken from the stage's own collected parameters, so it is one the marker can
        // find. A stage with no parameters has nothing to drag and is skipped above.
        const auto key = params.front().key;
        // active and dragKey are copied into the returned lambda because they are parameters of
        // this one, which has returned before the painting starts.
        const auto paintWith = [&] (bool active, const juce::String& dragKey) {
            return [&, active, dragKey] (juce::Graphics& g) {
                paintCoreStageVisual (g, { 0, 0, 360, 200 }, core, core.recipe.components[0], module, accent, active,
                                      dragKey, nullptr);
            };
        };
        EXPECT_FALSE (stagetest::samePicture (360, 200, paintWith (false, key), paintWith (true, key)))
            << module.id << " " << key;
        // A key the stage does not have, or no drag: no marker.
        EXPECT_TRUE (stagetest::samePicture (360, 200, paintWith (false, key), paintWith (true, "noSuchKey"))) << module.id;
        EXPECT_TRUE (stagetest::samePicture (360, 200, paintWith (false, key), paintWith (true, {}))) << module.id;
        // Recorded after the checks, so the final loop proves that each family from 2 to 6 had at
        // least one module go through them.
        families.insert (module.visualFamily);
    }
    for (const int f : { 2, 3, 4, 5, 6 })
        EXPECT_EQ (families.count (f), 1u) << "family " << f;
}

TEST (CoreStagePicture, MarkerLabelMovesLeftNearTheRightEdge)
{
    // A changed copy of a catalogue entry: family 1 has no special axis, so the marker is placed
    // by the parameter's own range.
    SoundModule plain = *findSoundModule ("motion.macro_lfo");
    plain.visualFamily = 1;
    const juce::Rectangle<float> r (0, 0, 200, 60);
    const auto atValue = [&] (float v) {
        return stagetest::paint (200, 60, [&, v] (juce::Graphics& g) {
            paintActiveTuningMarker (g, r, { param ("k", "Name", "", v, 0.0f, 10.0f) }, plain, accent, true, "k");
        });
    };
    // Over the range 0 to 10 these put the marker at x = 0 and x = 200. The label then falls in
    // columns 20 to 69 for the first and in 120 to 179 for the second, where it has turned to the
    // left to stay inside the picture.
    const auto left = atValue (0.0f), right = atValue (10.0f);
    EXPECT_GT (stagetest::changedIn (left, { 20, 22, 50, 8 }), 0);
    EXPECT_EQ (stagetest::changedIn (left, { 120, 22, 60, 8 }), 0);
    EXPECT_GT (stagetest::changedIn (right, { 120, 22, 60, 8 }), 0);
    EXPECT_EQ (stagetest::changedIn (right, { 20, 22, 50, 8 }), 0);

    // The bubble sits under the readout strip, never on the picture's caption.
    for (const float x : { 0.0f, 60.0f, 150.0f, 200.0f })
        EXPECT_FALSE (tuningDragBubbleBounds (r, x).intersects (graphReadoutStrip (r))) << x;
    EXPECT_EQ (stagetest::changedIn (left, { 20, 3, 170, 12 }), 0) << "the caption's strip is left alone";

    // Positions: frequency axis on family 3, -60..0 dB thresholds on family 5, else the range.
    SoundModule tone = plain, output = plain;
    tone.visualFamily = 3;
    output.visualFamily = 5;
    // The range given here ends at 100, yet 24000 Hz lands on the right edge: on family 3 the
    // frequency axis replaces the parameter's range.
    EXPECT_FLOAT_EQ (activeTuningMarkerX (r, param ("f", "F", "Hz", 24000.0f, 0, 100), tone), 200.0f);
    // -30 lies halfway along -60..0, hence 100 of 200 pixels. Its own range of -60 to 60 would
    // have put it at 50.
    EXPECT_FLOAT_EQ (activeTuningMarkerX (r, param ("compressorThresholdDb", "T", "dB", -30.0f, -60, 60), output), 100.0f);
    // A range of zero width and a NaN value both go to the left edge, so no division by zero or
    // NaN coordinate reaches the drawing.
    EXPECT_FLOAT_EQ (activeTuningMarkerX (r, param ("x", "X", "", 5.0f, 5.0f, 5.0f), plain), 0.0f);
    EXPECT_FLOAT_EQ (activeTuningMarkerX (r, param ("x", "X", "", std::numeric_limits<float>::quiet_NaN(), 0, 1), plain), 0.0f);
}

TEST (CoreStagePicture, FilterMarkersDoNotDependOnThePreviousColour)
{
    const auto& module = *findSoundModule ("tone.common");
    const auto core = coreOf (module);
    const auto after = [&] (juce::Colour previous) {
        return [&, previous] (juce::Graphics& g) {
            // Leaves a colour behind as an earlier painter would. If the graph drew anything
            // before setting its own colour, the red and lime runs would differ.
            g.setColour (previous);
            paintFilterWindowGraph (g, { 10, 10, 300, 150 }, core, core.recipe.components[0], module, accent);
        };
    };
    EXPECT_TRUE (stagetest::samePicture (320, 170, after (juce::Colours::red), after (juce::Colours::lime)));
}

TEST (CoreStagePicture, MissingStageValuesAndBadNumbersUseTheFallbacks)
{
    marivolute::create::ScopedPaintingClock clock ([] { return 2000.0; });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const char* id : { "voice.bbd", "tone.common", "character.focus", "character.drive", "character.phase",
                            "output.common" })
    {
        const auto* module = findSoundModule (id);
        if (module == nullptr)
            continue;
        // Three kinds of missing data are built for each module: a stage without tuning, a stage
        // whose values are all NaN, and a core that does not contain the stage's id.
        auto empty = coreOf (*module);
        empty.recipe.components[0].tuning.clear();
        auto broken = coreOf (*module);
        for (auto& p : broken.recipe.components[0].tuning)
            p.value = nan;
        const auto missingStage = [&] {
            auto c = coreOf (*module);
            c.recipe.components[0].id = "elsewhere";
            return c;
        }();
        // The first picture pairs the core lacking the stage with a component that has no tuning,
        // so it can show nothing but fallbacks. The empty and the NaN versions must match it
        // exactly, which means a NaN has to be treated as absent and not as zero or a range end.
        for (const auto* core : { &empty, &broken })
            EXPECT_TRUE (stagetest::samePicture (
                300, 180,
                [&] (juce::Graphics& g) {
                    paintCoreStageVisual (g, { 0, 0, 300, 180 }, missingStage, empty.recipe.components[0], *module,
                                          accent, false, {}, nullptr);
                },
                [&] (juce::Graphics& g) {
                    paintCoreStageVisual (g, { 0, 0, 300, 180 }, *core, core->recipe.components[0], *module, accent,
                                          false, {}, nullptr);
                }))
                << id;
    }
}

TEST (CoreStagePicture, TinyAndHugeAreasDrawNothing)
{
    const auto& module = *findSoundModule ("voice.bbd");
    const auto core = coreOf (module);
    // 23 wide and 47 high are too small, while 1.0e7 and infinity are refused at the other end. A
    // drag is active with a real key, so the marker has to be skipped along with the picture.
    for (const juce::Rectangle<float> area : { juce::Rectangle<float> (0, 0, 23, 200), juce::Rectangle<float> (0, 0, 200, 47),
                                               juce::Rectangle<float> (0, 0, 1.0e7f, 1.0e7f),
                                               juce::Rectangle<float> (0, 0, std::numeric_limits<float>::infinity(), 50) })
    {
        const auto image = stagetest::paint (100, 100, [&] (juce::Graphics& g) {
            EXPECT_FALSE (paintCoreStageVisual (g, area, core, core.recipe.components[0], module, accent, true,
                                                "bbdDelayMinMs", nullptr));
        });
        EXPECT_EQ (stagetest::changedIn (image, image.getBounds()), 0);
    }
}

TEST (LimiterMeter, AnimatesWithoutLiveDataAndLimitsPastTheThreshold)
{
    bool limited = false, safe = false;
    // 200 steps of 0.01 run the animation from 0 to 1.99. At a -30 dB threshold that span must
    // contain both limiting and non-limiting moments.
    for (int step = 0; step < 200; ++step)
    {
        const auto s = computeLimiterMeterState (-30.0f, 3.0f, step * 0.01, nullptr);
        EXPECT_FALSE (s.live);
        // limiting is no separate decision: it holds exactly when the reduction exceeds 0.035, so
        // small movements do not light it.
        EXPECT_EQ (s.limiting, s.reduction > 0.035f);
        (s.limiting ? limited : safe) = true;
    }
    EXPECT_TRUE (limited);
    EXPECT_TRUE (safe);
    // At the default -6 dB threshold the animation never reaches the limit.
    for (int step = 0; step < 200; ++step)
        EXPECT_FALSE (computeLimiterMeterState (-6.0f, 3.0f, step * 0.01, nullptr).limiting);
}

TEST (LimiterMeter, LiveLevelsNeedAValidSnapshotWithSignal)
{
    CreateLiveAnalysis live;
    live.valid = true;
    live.sequence = 3;
    live.inputLevelDb = -6.0f;
    live.wetLevelDb = -3.0f;
    live.outputLevelDb = -12.0f;
    const auto s = computeLimiterMeterState (-6.0f, 3.0f, 0.0, &live);
    EXPECT_TRUE (s.live);
    // Levels map -60..0 dB onto 0..1: -6 dB gives 54 / 60 = 0.9, -3 dB gives 0.95 and -12 dB gives
    // 0.8.
    EXPECT_FLOAT_EQ (s.in, 0.9f);
    EXPECT_FLOAT_EQ (s.wet, 0.95f);
    EXPECT_FLOAT_EQ (s.out, 0.8f);
    EXPECT_TRUE (s.limiting);

    // Each change breaks one condition alone: a sequence of 0, an invalid snapshot, or an output
    // of -100 dB. The plus sign turns each lambda into a plain function pointer, since a braced
    // list needs a single element type.
    for (auto change : { +[] (CreateLiveAnalysis& a) { a.sequence = 0; }, +[] (CreateLiveAnalysis& a) { a.valid = false; },
                         +[] (CreateLiveAnalysis& a) { a.outputLevelDb = -100.0f; } })
    {
        auto copy = live;
        change (copy);
        EXPECT_FALSE (computeLimiterMeterState (-6.0f, 3.0f, 0.0, &copy).live);
    }
}

TEST (CoreStagePicture, TheFilterCaptionWritesFrequenciesAsTheTuningCardsDo)
{
    // The caption and the cards beside the picture write one value one way:
    // "3.0kHz", never "3.0k Hz".
    struct Case { float hp, fe, lp; const char* caption; };
    // Values under 1000 stay in Hz, so 999 and 1000 sit on either side of the switch. A whole
    // number of kHz keeps its decimal at 3.0 but loses it at 12, while 10500 still shows 10.5.
    const Case cases[] = {
        { 300.0f, 3000.0f, 12000.0f, "HPF 300Hz / emphasis 3.0kHz / LPF 12kHz" },
        { 20.0f, 1500.0f, 20000.0f, "HPF 20Hz / emphasis 1.5kHz / LPF 20kHz" },
        { 999.0f, 1000.0f, 10500.0f, "HPF 999Hz / emphasis 1.0kHz / LPF 10.5kHz" },
    };
    for (const auto& c : cases)
    {
        const auto caption = filterWindowCaption (c.hp, c.fe, c.lp);
        EXPECT_EQ (caption, c.caption);
        EXPECT_FALSE (caption.contains ("k Hz"));
        for (float hz : { c.fe, c.lp })
            EXPECT_TRUE (caption.contains (stagekit::formatValueText (hz, "Hz"))) << hz;
    }
}
