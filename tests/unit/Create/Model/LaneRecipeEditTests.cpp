/*
 * Checks how a lane recipe is built, edited and exchanged with an EngineInternals tuning block.
 * Default lanes come from a core number and a lane flag; edits address a component by its id and a
 * value by its key, and report success as a bool. The edit table runs each case on a fresh lane
 * and compares refused edits with a copy taken beforehand. The tuning block tests then write lanes
 * into a block and read them back, covering keys that two components share, keys without a field
 * and values that are not finite.
 */
#include "Create/Model/LaneRecipe.h"
#include "Create/Model/TuningBlockNames.h"
#include "DSP/EngineInternals.h"
#include "LaneTestKit.h"

#include <gtest/gtest.h>
#include <functional>
#include <limits>

using lanetest::expectSameLane;

TEST (LaneRecipeDefaults, EveryCoreOnBothLanes)
{
    for (int core = 0; core < 17; ++core)
    {
        for (bool lane : { false, true })
        {
            SCOPED_TRACE (juce::String (core) + (lane ? " hq" : " nq"));
            const auto recipe = makeDefaultLane ((uint8_t) core, lane);
            EXPECT_EQ (recipe.core, core);
            EXPECT_EQ (recipe.lane, lane);
            EXPECT_EQ (recipe.recipeVersion, 1);

            const auto chain = defaultModuleChain ((uint8_t) core);
            // The loop below indexes both lists by the same position, so their sizes must agree
            // before it starts.
            ASSERT_EQ (recipe.components.size(), chain.size());
            for (size_t i = 0; i < chain.size(); ++i)
            {
                const auto& c = recipe.components[i];
                const auto* module = findSoundModule (chain[i]);
                ASSERT_NE (module, nullptr);
                EXPECT_EQ (c.component, chain[i]);
                EXPECT_EQ (c.id, componentInstanceId (lane, *module));
                EXPECT_TRUE (c.id.startsWith (lane ? "hq." : "nq."));
                // A component's place in the chain is also its stage number, so the chain order
                // and the order of the SoundStage values must change together.
                EXPECT_EQ (c.stage, (SoundStage) i);
                EXPECT_TRUE (c.factoryDefault);
                EXPECT_EQ (c.tuning.size(), moduleDefaultTuning (chain[i]).size());
            }
        }
    }

    const auto core0 = makeDefaultLane (0, false);
    const char* ids[] = { "nq.movement.macro_lfo", "nq.voice.lagrange3", "nq.character.bloom", "nq.tone.common", "nq.blend_output.common" };
    // An id is built from the lane prefix, the stage name and the module id after its first dot.
    // The output stage is written "blend_output", so "output.common" becomes
    // "nq.blend_output.common".
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (core0.components[i].id, ids[i]);

    const auto tape = makeDefaultLane (5, true);
    const char* tapeModules[] = { "motion.tape_transport", "voice.tape", "character.drive", "tone.vintage", "output.common" };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (tape.components[i].component, tapeModules[i]);
    EXPECT_EQ (tape.components[4].id, "hq.blend_output.common");

    // A core id past the registry keeps its id but gets core 0's chain.
    const auto beyond = makeDefaultLane (200, false);
    // The core number is stored as given, even though the chain had to fall back. A reader of
    // recipe.core therefore cannot assume it lies in the registry.
    EXPECT_EQ (beyond.core, 200);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (beyond.components[i].component, core0.components[i].component);
}

TEST (LaneRecipeDefaults, ModuleTuningAndInstanceIds)
{
    const auto lfo = moduleDefaultTuning ("motion.macro_lfo");
    // The entries are read by position below, so the size is asserted first. Positions count from
    // lfoShapeIndex at 4: point 5 is at 4 + 1 + 5 = 10 and node 2 X at 4 + 18 + 4 = 26. Inserting
    // an entry earlier in the list shifts them all.
    ASSERT_EQ (lfo.size(), 38u);
    EXPECT_EQ (lfo[0].key, "rateSmoothingMs");
    EXPECT_EQ (lfo[4].key, "lfoShapeIndex");
    EXPECT_FLOAT_EQ (lfo[4 + 1 + 5].value, 0.75f); // point 5
    EXPECT_FLOAT_EQ (lfo[4 + 18 + 4].value, 0.5f); // node 2 X

    // An unknown or empty id gives an empty list rather than an error, so an empty result alone
    // does not prove that the module exists.
    for (const char* id : { "voice.formant_psola", "character.multi_rate_spread", "voice.flange_delay",
                            "character.stochastic_depth", "motion.phase_vocoder_blur", "voice.phase_vocoder_shift",
                            "no.such_module", "" })
        EXPECT_TRUE (moduleDefaultTuning (id).empty()) << id;

    struct Row { const char* id; SoundStage stage; bool lane; const char* expected; };
    // Only the part up to the first dot is dropped, so "a.b.c" leaves "b.c". An id without a dot
    // leaves nothing, and the result ends in a bare dot.
    const Row rows[] = {
        { "motion.macro_lfo", SoundStage::movement, false, "nq.movement.macro_lfo" },
        { "output.common", SoundStage::output, true, "hq.blend_output.common" },
        { "character.barber_resonance", SoundStage::character, true, "hq.character.barber_resonance" },
        { "a.b.c", SoundStage::tone, false, "nq.tone.b.c" },
        { "nodot", SoundStage::voice, false, "nq.voice." },
    };
    for (const auto& r : rows)
    {
        // The module is built here instead of looked up, which allows ids that no registry entry
        // needs to have.
        const SoundModule m (r.id, "n", r.stage, "", "", StageVisualizer::none, {}, {}, true);
        EXPECT_EQ (componentInstanceId (r.lane, m), r.expected);
    }
}

//==============================================================================
namespace
{
// This id exists only in lanes that start from core 0's normal-quality chain; core 4 has
// "nq.voice.bbd" instead. The output id below is valid for both.
const juce::String voiceId = "nq.voice.lagrange3";
const juce::String outputId = "nq.blend_output.common";

// One row of the edit table. The start function builds a new lane for each row, so no edit can
// leak into the next one. Rows that expect false leave check empty, and calling an empty
// std::function would throw, so the loop calls it only when result is true.
struct EditCase
{
    const char* what;
    std::function<LaneRecipe()> start;
    std::function<bool (LaneRecipe&)> edit;
    bool result;
    /** Checks the lane after a successful edit; failed edits must leave the
        lane exactly as it was. */
    std::function<void (const LaneRecipe&)> check;
};

LaneRecipe core0() { return makeDefaultLane (0, false); }
LaneRecipe core4() { return makeDefaultLane (4, false); }

/** A lane whose components are not all built-in: an unknown voice, an
    unknown output, and two components under one id. */
LaneRecipe oddLane()
{
    // The finished lane has seven components: the five of core 0, then "old-out" at position 5 and
    // the twin at position 6. The voice at position 1 is renamed, so looking up voiceId in this
    // lane finds nothing.
    auto lane = makeDefaultLane (0, false);
    lane.components[1].component = "legacy.voice";
    lane.components[1].id = "old-voice";
    lane.components[1].tuning.clear();

    LaneComponent unknownOutput;
    unknownOutput.id = "old-out";
    unknownOutput.component = "legacy.out";
    unknownOutput.stage = SoundStage::output;
    lane.components.push_back (unknownOutput);

    // The copy keeps the id "nq.tone.common" while its module and tuning become those of
    // "tone.vintage". The two components can then be told apart by their keys: hpfCutoffHz is
    // found on the first, tapeToneMinHz only on the second.
    auto twin = makeDefaultLane (0, false).components[3];
    twin.component = "tone.vintage";
    twin.tuning = moduleDefaultTuning ("tone.vintage");
    lane.components.push_back (twin); // same id as the tone component
    return lane;
}

const LaneComponent& component (const LaneRecipe& lane, const juce::String& id)
{
    // Returns the first match, as the recipe's own lookup does. The reference points into the lane
    // passed in, so it must not be kept beyond that lane or past a change to its components.
    for (const auto& c : lane.components)
        if (c.id == id)
            return c;
    throw std::runtime_error ("no component " + id.toStdString());
}

float valueOf (const LaneRecipe& lane, const juce::String& id, const char* key)
{
    // NaN is the fallback because it compares unequal to everything, itself included. A missing
    // component or key therefore fails any equality check instead of passing by chance.
    return lane.getTuningValue (id, key, std::numeric_limits<float>::quiet_NaN());
}

const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();
} // namespace

TEST (LaneRecipeEdits, TableOfEdits)
{
    // Each row reads as name, starting lane, edit, expected result and check. Where an edit makes
    // several calls, only the last one's result is returned; the earlier calls prepare the lane.
    const std::vector<EditCase> cases = {
        // Swaps
        { "output is not swappable", core0, [] (LaneRecipe& l) { return l.replaceComponentModule (outputId, "tone.common"); }, false, {} },
        { "output onto output", core0, [] (LaneRecipe& l) { return l.replaceComponentModule (outputId, "output.common"); }, false, {} },
        { "stage must match", core0, [] (LaneRecipe& l) { return l.replaceComponentModule (voiceId, "character.bloom"); }, false, {} },
        { "same module", core0, [] (LaneRecipe& l) { return l.replaceComponentModule (voiceId, "voice.lagrange3"); }, false, {} },
        { "unknown module", core0, [] (LaneRecipe& l) { return l.replaceComponentModule (voiceId, "voice.nothing"); }, false, {} },
        { "unknown component", core0, [] (LaneRecipe& l) { return l.replaceComponentModule ("nq.voice.cubic", "voice.cubic"); }, false, {} },
        { "module id is exact", core0, [] (LaneRecipe& l) { return l.replaceComponentModule (voiceId, "Voice.Cubic"); }, false, {} },
        { "swap within the stage", core0, [] (LaneRecipe& l) { return l.replaceComponentModule (voiceId, "voice.bbd"); }, true,
          [] (const LaneRecipe& l)
          {
              // A swap changes the module and replaces the tuning but keeps the id. Afterwards
              // "nq.voice.lagrange3" holds "voice.bbd", so the id is a stable handle and does not
              // tell which module is in use.
              const auto& c = l.components[1];
              EXPECT_EQ (c.id, voiceId);
              EXPECT_EQ (c.component, "voice.bbd");
              EXPECT_EQ (c.stage, SoundStage::voice);
              EXPECT_FALSE (c.factoryDefault);
              // Guards the access to entry 3 below. Inside a lambda an ASSERT only leaves the
              // lambda, so the remaining rows still run.
              ASSERT_EQ (c.tuning.size(), 4u);
              EXPECT_EQ (c.tuning[3].key, "bbdStages");
              EXPECT_TRUE (l.components[0].factoryDefault);
          } },
        { "specialist module into a classic lane", core0, [] (LaneRecipe& l) { return l.replaceComponentModule ("nq.character.bloom", "character.flange_feedback"); }, true,
          [] (const LaneRecipe& l) { EXPECT_EQ (l.components[2].tuning.size(), 4u); } },
        { "an unknown current module does not block", oddLane, [] (LaneRecipe& l) { return l.replaceComponentModule ("old-voice", "voice.cubic"); }, true,
          [] (const LaneRecipe& l) { EXPECT_EQ (component (l, "old-voice").tuning.size(), 3u); } },
        { "an unswappable new module blocks", oddLane, [] (LaneRecipe& l) { return l.replaceComponentModule ("old-out", "output.common"); }, false, {} },

        // Reset and revert
        { "reset after a swap keeps factory default false", core0,
          [] (LaneRecipe& l) { l.replaceComponentModule (voiceId, "voice.tape"); l.setTuningValue (voiceId, "tapeRatioMin", 0.9f); return l.resetComponentTuning (voiceId); }, true,
          [] (const LaneRecipe& l)
          {
              // The reset goes to the defaults of the module now in place, giving tapeRatioMin
              // 0.96, not back to the core's own voice. The flag stays false because "voice.tape"
              // is not core 0's default module; only a revert restores that.
              const auto& c = l.components[1];
              EXPECT_EQ (c.component, "voice.tape");
              EXPECT_FLOAT_EQ (valueOf (l, voiceId, "tapeRatioMin"), 0.96f);
              EXPECT_FALSE (c.factoryDefault);
          } },
        { "reset of a default component restores factory default", core0,
          [] (LaneRecipe& l) { l.setTuningValue (voiceId, "centreDelayBaseMs", 30.0f); return l.resetComponentTuning (voiceId); }, true,
          [] (const LaneRecipe& l) { expectSameLane (l, core0()); } },
        { "reset of an unknown module empties its tuning", oddLane, [] (LaneRecipe& l) { return l.resetComponentTuning ("old-out"); }, true,
          [] (const LaneRecipe& l) { EXPECT_FALSE (component (l, "old-out").factoryDefault); } },
        { "reset of an unknown component", core0, [] (LaneRecipe& l) { return l.resetComponentTuning ("nq.voice"); }, false, {} },
        { "revert after a swap", core0,
          [] (LaneRecipe& l) { l.replaceComponentModule (voiceId, "voice.thiran"); l.setTuningValue (voiceId, "centreDelayScale", 1.0f); return l.revertComponentToCoreDefault (voiceId); }, true,
          [] (const LaneRecipe& l) { expectSameLane (l, core0()); } },
        { "revert of an id the default lane lacks", oddLane, [] (LaneRecipe& l) { return l.revertComponentToCoreDefault ("old-voice"); }, false, {} },
        { "revert follows the lane's own flag", [] { auto l = makeDefaultLane (0, true); l.components[1].id = voiceId; return l; },
          [] (LaneRecipe& l) { return l.revertComponentToCoreDefault (voiceId); }, false, {} },

        // Values
        { "clamped at the top", core0, [] (LaneRecipe& l) { return l.setTuningValue (voiceId, "centreDelayBaseMs", 500.0f); }, true,
          [] (const LaneRecipe& l) { EXPECT_EQ (valueOf (l, voiceId, "centreDelayBaseMs"), 80.0f); EXPECT_FALSE (l.components[1].factoryDefault); } },
        { "clamped at the bottom", core0, [] (LaneRecipe& l) { return l.setTuningValue (voiceId, "centreDelayBaseMs", -1.0f); }, true,
          [] (const LaneRecipe& l) { EXPECT_EQ (valueOf (l, voiceId, "centreDelayBaseMs"), 0.1f); } },
        { "inside the range", core0, [] (LaneRecipe& l) { return l.setTuningValue (outputId, "compressorThresholdDb", -18.5f); }, true,
          [] (const LaneRecipe& l) { EXPECT_EQ (valueOf (l, outputId, "compressorThresholdDb"), -18.5f); } },
        { "an LFO point", core0, [] (LaneRecipe& l) { return l.setTuningValue ("nq.movement.macro_lfo", "lfoPoint03", 4.0f); }, true,
          [] (const LaneRecipe& l) { EXPECT_EQ (valueOf (l, "nq.movement.macro_lfo", "lfoPoint03"), 1.0f); } },
        { "a key the component lacks", core0, [] (LaneRecipe& l) { return l.setTuningValue (voiceId, "hpfCutoffHz", 40.0f); }, false, {} },
        { "keys are exact", core0, [] (LaneRecipe& l) { return l.setTuningValue (voiceId, "CentreDelayBaseMs", 40.0f); }, false, {} },
        { "an unknown component", core0, [] (LaneRecipe& l) { return l.setTuningValue ("voice", "centreDelayBaseMs", 40.0f); }, false, {} },
        { "NaN is refused", core0, [] (LaneRecipe& l) { return l.setTuningValue (voiceId, "centreDelayBaseMs", notANumber); }, false, {} },
        { "infinity is refused", core0, [] (LaneRecipe& l) { return l.setTuningValue (voiceId, "centreDelayBaseMs", infinity); }, false, {} },
        { "minus infinity is refused", core0, [] (LaneRecipe& l) { return l.setTuningValue (voiceId, "centreDelayBaseMs", -infinity); }, false, {} },

        // Two components under one id: only the first is searched.
        { "duplicate ids: the first one", oddLane, [] (LaneRecipe& l) { return l.setTuningValue ("nq.tone.common", "hpfCutoffHz", 55.0f); }, true,
          [] (const LaneRecipe& l)
          {
              // Setting and reading both stop at the first component with the id, so they agree
              // with each other even when ids repeat.
              EXPECT_EQ (l.components[3].tuning[0].value, 55.0f);
              EXPECT_FLOAT_EQ (valueOf (l, "nq.tone.common", "hpfCutoffHz"), 55.0f);
          } },
        { "duplicate ids: the second one is not searched", oddLane, [] (LaneRecipe& l) { return l.setTuningValue ("nq.tone.common", "tapeToneMinHz", 2000.0f); }, false, {} },
        { "duplicate keys in one lane stay separate", core4,
          [] (LaneRecipe& l) { return l.setTuningValue ("nq.character.drive", "saturationDriveScale", 9.0f); }, true,
          [] (const LaneRecipe& l)
          {
              // Core 4 carries this key in both its drive and its output component. An edit is
              // addressed by id and key together, so the output keeps its default of 3.
              EXPECT_EQ (valueOf (l, "nq.character.drive", "saturationDriveScale"), 9.0f);
              EXPECT_EQ (valueOf (l, outputId, "saturationDriveScale"), 3.0f);
          } },
    };

    for (const auto& c : cases)
    {
        // All rows fail at the same source lines, so the row's name is needed to tell which one
        // went wrong.
        SCOPED_TRACE (c.what);
        auto lane = c.start();
        // The copy must be taken before the edit runs; it is what shows that a refused edit
        // changed nothing.
        const auto before = lane;
        // A wrong result ends the whole test, because the branch below would otherwise apply a
        // check that does not fit the outcome, or call an empty one.
        ASSERT_EQ (c.edit (lane), c.result);
        if (c.result)
            c.check (lane);
        else
            expectSameLane (lane, before);
    }
}

TEST (LaneRecipeEdits, ReadingValues)
{
    // A lookup that fails returns the caller's fallback. The fallbacks are negative numbers that
    // differ from the stored values, so a hit cannot be mistaken for a miss.
    const auto lane = oddLane();
    EXPECT_EQ (lane.getTuningValue (voiceId, "centreDelayBaseMs", -1.0f), -1.0f); // renamed
    EXPECT_EQ (lane.getTuningValue ("nq.character.bloom", "greenBloomWetBlend", -1.0f), 0.48f);
    EXPECT_EQ (lane.getTuningValue ("nq.character.bloom", "nothing", -1.0f), -1.0f);
    EXPECT_EQ (lane.getTuningValue ("nq.tone.common", "tapeToneMinHz", -2.0f), -2.0f); // only the first twin
}

//==============================================================================
TEST (LaneRecipeTuningBlock, LaterComponentWinsAKeyCarriedTwice)
{
    auto lane = makeDefaultLane (4, false);
    // Both edits must succeed, or the final 7 would not prove which component won. Components are
    // applied in lane order: the drive writes 5, then the output, later in the chain, overwrites
    // the same field with 7.
    ASSERT_TRUE (lane.setTuningValue ("nq.character.drive", "saturationDriveScale", 5.0f));
    ASSERT_TRUE (lane.setTuningValue (outputId, "saturationDriveScale", 7.0f));

    EngineInternals block;
    lane.applyToTuningBlock (block);
    EXPECT_EQ (block.get (EngineInternals::saturationDriveScale), 7.0f);
}

TEST (LaneRecipeTuningBlock, MacroLfoReachesOnlyItsMotionGuardFields)
{
    LaneRecipe lane;
    // With the macro LFO as the lane's only component, any field that changes in the block must
    // have come from it.
    lane.components.push_back (makeDefaultLane (0, false).components[0]);
    // Each value becomes the middle of its range plus 0.01, so a range of 0 to 1 gives 0.51.
    // Writing the member directly skips the clamping that setTuningValue applies.
    for (auto& p : lane.components[0].tuning)
        p.value = p.min + 0.5f * (p.max - p.min) + 0.01f; // differs from every default

    EngineInternals block;
    lane.applyToTuningBlock (block);

    const EngineInternals defaults;
    for (int i = 0; i < EngineInternals::numFields; ++i)
    {
        // These four are the only fields the component may change. Comparing "changed" with "is a
        // guard field" for every index catches both a missing write and a stray one.
        const bool guard = i == EngineInternals::rateSmoothingMs || i == EngineInternals::depthSmoothingMs
                        || i == EngineInternals::depthRateLimit || i == EngineInternals::widthSmoothingMs;
        EXPECT_EQ (block.get (i) != defaults.get (i), guard) << "field " << i;
    }
    EXPECT_EQ (block.get (EngineInternals::rateSmoothingMs), lane.components[0].tuning[0].value);
}

TEST (LaneRecipeTuningBlock, EveryCatalogueValueReachesItsField)
{
    for (int core = 0; core < 17; ++core)
    {
        auto lane = makeDefaultLane ((uint8_t) core, false);
        // Values run 1.5, 2.5, 3.5 and so on through the lane, so no two entries match and a value
        // sent to the wrong field is noticed. Halves are exact in a float, which permits exact
        // comparison later.
        float v = 0.5f;
        for (auto& c : lane.components)
            for (auto& p : c.tuning)
                p.value = (v += 1.0f);

        EngineInternals block;
        lane.applyToTuningBlock (block);

        // Reading starts from a fresh default lane, so a value equal to the edited one can only
        // have travelled through the block.
        auto back = makeDefaultLane ((uint8_t) core, false);
        back.readFromTuningBlock (block);

        for (size_t ci = 0; ci < lane.components.size(); ++ci)
        {
            for (size_t pi = 0; pi < lane.components[ci].tuning.size(); ++pi)
            {
                const auto& p = lane.components[ci].tuning[pi];
                // A negative index means the block has no field for this key. Such a value is lost
                // on the way, and the lane read back must still hold the module's default.
                const int field = tuningBlockFieldIndex (p.key);
                if (field < 0)
                    EXPECT_EQ (back.components[ci].tuning[pi].value, moduleDefaultTuning (lane.components[ci].component)[pi].value);
                else if (p.key != "saturationDriveScale") // carried twice by cores 4 and 5
                {
                    // The shared key is skipped above because one field cannot hold two different
                    // values: after writing, both components would read back the later one.
                    EXPECT_EQ (block.get (field), p.value) << core << " " << p.key;
                    EXPECT_EQ (back.components[ci].tuning[pi].value, p.value) << core << " " << p.key;
                }
            }
        }
    }
}

TEST (LaneRecipeTuningBlock, ReadingIsUnclampedButFinite)
{
    EngineInternals block;
    // Four kinds of input are mixed in one block: two finite values outside their ranges, which
    // must come through as they are, and two that are not finite, which must leave the lane's
    // value alone.
    block.set (EngineInternals::hpfCutoffHz, 1.0f);              // below the range
    block.set (EngineInternals::bbdStages, 9000.0f);              // above the range
    block.set (EngineInternals::lpfCutoffHz, std::numeric_limits<float>::quiet_NaN());
    block.set (EngineInternals::preEmphasisGain, std::numeric_limits<float>::infinity());

    auto lane = makeDefaultLane (4, false);
    lane.readFromTuningBlock (block);
    EXPECT_EQ (lane.getTuningValue ("nq.voice.bbd", "bbdStages", 0.0f), 9000.0f);
    // This field was not set above, so the lane must show whatever the new block holds by default.
    EXPECT_EQ (lane.getTuningValue ("nq.voice.bbd", "bbdClockMinHz", 0.0f), block.get (EngineInternals::bbdClockMinHz));

    // A second lane is read from the same block because core 0's tone component carries the three
    // filter and emphasis keys.
    auto tone = makeDefaultLane (0, false);
    tone.readFromTuningBlock (block);
    EXPECT_EQ (tone.getTuningValue ("nq.tone.common", "hpfCutoffHz", 0.0f), 1.0f);
    // The block was given NaN here, so the lane keeps its own 20000. Likewise the infinity below
    // leaves preEmphasisGain at 1.2, while the finite 1 above replaced the cutoff although it is
    // below the range.
    EXPECT_EQ (tone.getTuningValue ("nq.tone.common", "lpfCutoffHz", 0.0f), 20000.0f);
    EXPECT_FLOAT_EQ (tone.getTuningValue ("nq.tone.common", "preEmphasisGain", 0.0f), 1.2f);
    // The LFO shape has no field and keeps its lane value.
    EXPECT_FLOAT_EQ (tone.getTuningValue ("nq.movement.macro_lfo", "lfoPoint05", 0.0f), 0.75f);
}
