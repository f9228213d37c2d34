/*
 * Checks the view model that turns an engine draft into two lanes of modules with named, grouped
 * and formatted parameters. Expected values come mostly from the module catalogue itself, so these
 * tests follow catalogue edits and fail when the builder copies a field wrongly. The recipe
 * supplies a component's own values, the catalogue fills in names, ranges and defaults, and the
 * faceplate selection only decides which modules or lane are marked. buildSoundChainModel is used
 * for whole drafts, buildSoundChainLane where one recipe is enough.
 */
#include "Create/Model/EngineDraft.h"
#include "Create/Model/SoundChainModel.h"

#include <gtest/gtest.h>

using marivolute::create::CreateElementKind;
using marivolute::create::CreateSelectedTarget;

namespace
{
// The id repeats the parameter name, so the cases vary only in kind and parameter.
CreateSelectedTarget selectedParameter (CreateElementKind kind, const juce::String& parameter)
{
    CreateSelectedTarget target;
    target.kind = kind;
    target.id = parameter;
    target.parameter = parameter;
    return target;
}

// Returns the first module of that stage, or null. The pointer leads into the lane, which has to
// outlive it, so callers keep the lane in a variable.
const SoundChainModule* moduleOfStage (const SoundChainLane& lane, const juce::String& stage)
{
    for (const auto& module : lane.modules)
        if (module.stageName == stage)
            return &module;
    return nullptr;
}

// Stops at the first match, so a repeated key yields the earlier entry. The pointer is valid only
// as long as the module.
const SoundChainParam* paramWithKey (const SoundChainModule& module, const juce::String& key)
{
    for (const auto& param : module.params)
        if (param.key == key)
            return &param;
    return nullptr;
}
} // namespace

TEST (SoundChainValueText, FormatsByUnitAndBranch)
{
    struct Case { const char* unit; float value; const char* text; };
    // Hertz switch to kHz from a magnitude of 1000, and otherwise show two decimals below 10 and
    // whole numbers from there on. The test against 10 uses the signed value, so -20 counts as
    // below it. 9.999 ms is also below 10 and keeps two decimals, which then round to 10.00.
    const Case cases[] = {
        { "Hz", 1500.0f, "1.5 kHz" },
        { "Hz", -1500.0f, "-1.5 kHz" },   // the kHz branch looks at the magnitude
        { "Hz", 1000.0f, "1.0 kHz" },
        { "Hz", 8.5f, "8.50 Hz" },
        { "Hz", -20.0f, "-20.00 Hz" },    // below 10 keeps two decimals
        { "Hz", 300.0f, "300 Hz" },
        { "Hz", 523.47f, "523 Hz" },      // whole hertz, never the general form
        { "Hz", 10.0f, "10 Hz" },
        { "ms", 12.5f, "12.5 ms" },
        { "ms", 9.999f, "10.00 ms" },     // the branch is chosen before rounding
        { "ms", 2.0f, "2.00 ms" },
        { "dB", -3.0f, "-3.0 dB" },
        { "dB", 4.8f, "4.8 dB" },
        { "x", 0.5f, "0.50x" },
        { "", 0.25f, "0.25" },
        { "%", 3.0f, "3.00" },            // an unknown unit is not written
        { "hz", 1500.0f, "1500.00" },     // units compare exactly
    };

    for (const auto& c : cases)
    {
        // Formatting needs only the unit and the value, so the other fields stay at their
        // defaults.
        SoundChainParam param;
        param.unit = c.unit;
        param.value = c.value;
        EXPECT_EQ (formatSoundChainValue (param), juce::String (c.text)) << c.unit << " " << c.value;
    }
}

TEST (SoundChainModel, AnEmptyRecipeShowsTheCoresDefaultLaneWithCatalogueValues)
{
    EngineDraft draft;
    // Two different cores, so a lane built from the wrong core id would show.
    draft.nqCore = 0;
    draft.hqCore = 4;
    // Without components the builder has only the core id to go by and must fall back to that
    // core's default chain.
    draft.lanes[0].components.clear();
    draft.lanes[1].components.clear();

    const auto lanes = buildSoundChainModel (draft, {});
    ASSERT_EQ (lanes.size(), 2u);
    EXPECT_EQ (lanes[0].name, "Core 1");
    EXPECT_EQ (lanes[1].name, "Core 2");
    EXPECT_EQ (lanes[0].coreId, 0);
    EXPECT_EQ (lanes[1].coreId, 4);

    for (int l = 0; l < 2; ++l)
    {
        const auto& lane = lanes[(size_t) l];
        // The expected chain is looked up, not written out, so the test holds when a core's
        // default modules change.
        const auto chain = defaultModuleChain (lane.coreId);
        ASSERT_EQ (lane.modules.size(), chain.size());

        int groups = 0, params = 0;
        for (size_t i = 0; i < lane.modules.size(); ++i)
        {
            const auto& module = lane.modules[i];
            const auto* catalogued = findSoundModule (chain[i]);
            // Has to be an ASSERT, since the checks after it read through this pointer.
            ASSERT_NE (catalogued, nullptr);
            EXPECT_EQ (module.moduleId, chain[i]);
            // The prefix belongs to the lane, not the core: lane 0 uses nq. and lane 1 uses hq.,
            // whichever core they play.
            EXPECT_TRUE (module.componentId.startsWith (l == 0 ? "nq." : "hq.")) << module.componentId;
            EXPECT_EQ (module.moduleName, catalogued->name);
            EXPECT_EQ (module.stageName, juce::String (stageDisplayName (catalogued->stage)));
            EXPECT_EQ (module.visualizerKey, juce::String (stageVisualizerKey (catalogued->visualizer)));
            EXPECT_TRUE (module.moduleIsCoreDefault);
            EXPECT_TRUE (module.valuesAreFactory);
            EXPECT_EQ (module.swappable, catalogued->swappable);
            EXPECT_EQ (module.parameterCount, (int) module.params.size());
            EXPECT_EQ (module.tuningGroupCount, (int) catalogued->tuningGroups.size());

            // Params group by group, catalogue defaults, group fields copied.
            size_t k = 0;
            // The catalogue nests params in groups while the module holds one flat list, so k runs
            // on across the groups and the order must match too.
            for (const auto& group : catalogued->tuningGroups)
                for (const auto& tuning : group.params)
                {
                    // Stops the test before a list that is too short is read past its end.
                    ASSERT_LT (k, module.params.size());
                    const auto& p = module.params[k++];
                    EXPECT_EQ (p.key, tuning.key);
                    EXPECT_EQ (p.name, tuning.label);
                    EXPECT_EQ (p.groupId, group.id);
                    EXPECT_EQ (p.groupName, group.name);
                    EXPECT_EQ (p.groupSummary, group.summary);
                    EXPECT_EQ (p.macro, tuning.macro);
                    EXPECT_EQ (p.minimum, tuning.min);
                    EXPECT_EQ (p.maximum, tuning.max);
                    EXPECT_EQ (p.value, tuning.value);
                }
            // Catches the opposite case, extra params after the last one in the catalogue.
            EXPECT_EQ (k, module.params.size());
            groups += module.tuningGroupCount;
            params += module.parameterCount;
        }
        // The lane's totals must be the sums over its modules, which were added up separately
        // above.
        EXPECT_EQ (lane.tuningGroupCount, groups);
        EXPECT_EQ (lane.parameterCount, params);
    }
}

TEST (SoundChainModel, JoinsMacroLinksAndGroupNames)
{
    const auto lane = buildSoundChainLane ("Core 1", 0, makeDefaultLane (0, false), 0, {});
    const auto* movement = moduleOfStage (lane, "Movement");
    ASSERT_NE (movement, nullptr);
    EXPECT_EQ (movement->moduleId, "motion.macro_lfo");
    // The macro links are joined into one line of text, as are the group names below.
    EXPECT_EQ (movement->macroLinksText, "Rate / Depth / Offset / Width");
    EXPECT_EQ (movement->tuningGroupNames, "Motion Guard / LFO Shape");
    EXPECT_EQ (movement->tuningGroupCount, 2);

    // A module without tuning groups still shows, with nothing to tune.
    LaneRecipe formant = makeDefaultLane (11, false);
    // Core 11's Voice module has no tuning groups. It must stay in the lane all the same, unlike a
    // module the catalogue does not know.
    const auto formantLane = buildSoundChainLane ("Core 1", 0, formant, 11, {});
    const auto* voice = moduleOfStage (formantLane, "Voice");
    ASSERT_NE (voice, nullptr);
    EXPECT_EQ (voice->moduleId, "voice.formant_psola");
    EXPECT_TRUE (voice->params.empty());
    EXPECT_EQ (voice->tuningGroupNames, "");
}

TEST (SoundChainModel, ReadsTheComponentsOwnValuesAndFlags)
{
    LaneRecipe recipe = makeDefaultLane (0, false);
    const auto bloomId = recipe.components[2].id;
    // The test works by slot number, so a changed default chain stops it here and not at a
    // puzzling value further down.
    ASSERT_EQ (recipe.components[2].component, "character.bloom");
    ASSERT_TRUE (recipe.setTuningValue (bloomId, "greenBloomWetBlend", 0.9f));
    // A second entry with the same key is not the one shown.
    recipe.components[2].tuning.push_back ({ "greenBloomWetBlend", "Wet Blend", "", 0.1f, 0.0f, 1.0f, "Mix" });

    // Swap the Voice module: the slot no longer carries the core's module.
    const auto voiceId = recipe.components[1].id;
    ASSERT_TRUE (recipe.replaceComponentModule (voiceId, "voice.cubic"));

    const auto lane = buildSoundChainLane ("Core 1", 0, recipe, 0, {});
    ASSERT_EQ (lane.modules.size(), recipe.components.size());

    const auto& bloom = lane.modules[2];
    // The two flags are independent: changed values clear valuesAreFactory, while the module is
    // still the one the core has in this slot.
    EXPECT_FALSE (bloom.valuesAreFactory);
    EXPECT_TRUE (bloom.moduleIsCoreDefault);
    ASSERT_NE (paramWithKey (bloom, "greenBloomWetBlend"), nullptr);
    EXPECT_FLOAT_EQ (paramWithKey (bloom, "greenBloomWetBlend")->value, 0.9f);
    EXPECT_FLOAT_EQ (paramWithKey (bloom, "greenBloomExponent")->value, 1.6f); // catalogue default

    const auto& voice = lane.modules[1];
    EXPECT_EQ (voice.moduleId, "voice.cubic");
    // The swap kept the component's slot, so its module can be compared with the core's own, and
    // voice.cubic differs from it.
    EXPECT_FALSE (voice.moduleIsCoreDefault);

    // Components whose id the default lane does not know count as core default.
    LaneRecipe renamed = makeDefaultLane (0, false);
    renamed.components[1].id = "nq.voice.elsewhere";
    renamed.components[1].component = "voice.cubic";
    // The same voice.cubic gave false above. Here the new id leaves no default component to
    // compare it with, and the flag falls back to true.
    EXPECT_TRUE (buildSoundChainLane ("Core 1", 0, renamed, 0, {}).modules[1].moduleIsCoreDefault);
}

TEST (SoundChainModel, LeavesOutModulesTheCatalogueDoesNotKnow)
{
    LaneRecipe recipe = makeDefaultLane (2, true);
    const auto before = recipe.components.size();
    // One slot holds a name the catalogue lacks and the other an empty one; both must disappear
    // without disturbing their neighbours.
    recipe.components[0].component = "motion.unknown";
    recipe.components[3].component = "";

    const auto lane = buildSoundChainLane ("Core 2", 1, recipe, 2, {});
    ASSERT_EQ (lane.modules.size(), before - 2);
    for (const auto& module : lane.modules)
        EXPECT_NE (findSoundModule (module.moduleId), nullptr);

    int params = 0;
    for (const auto& module : lane.modules)
        params += module.parameterCount;
    // The total covers only the modules shown, so a dropped module must not leave its parameters
    // in the count.
    EXPECT_EQ (lane.parameterCount, params);

    // A core id beyond the registry builds core 0's chain for an empty recipe.
    EXPECT_EQ (buildSoundChainLane ("Core 1", 0, LaneRecipe {}, 200, {}).modules.size(),
               defaultModuleChain (0).size());
}

TEST (SoundChainModel, MarksTheStageTheFaceplateSelectionFeeds)
{
    struct Case { CreateElementKind kind; const char* parameter; const char* fedStage; bool core2Driven; };
    // No usable selection falls back to Character, while a control with an unfamiliar parameter
    // falls back to Movement. An empty fedStage means that no module may be marked.
    const Case cases[] = {
        { CreateElementKind::none, "", "Character", false },
        { CreateElementKind::none, "mix", "Character", false },      // kind None wins over a parameter
        { CreateElementKind::background, "", "Character", false },   // no parameter
        { CreateElementKind::rotaryControl, "rate", "Movement", false },
        { CreateElementKind::rotaryControl, "depth", "Movement", false },
        { CreateElementKind::rotaryControl, "offset", "Movement", false },
        { CreateElementKind::linearControl, "width", "Movement", false },
        { CreateElementKind::rotaryControl, "color", "Character", false },
        { CreateElementKind::rotaryControl, "mix", "Output", false },
        { CreateElementKind::valueLabel, "somethingElse", "Movement", false },
        { CreateElementKind::toggleControl, "hq", "", true },          // the core switch feeds no module
    };

    EngineDraft draft;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter);
        const auto lanes = buildSoundChainModel (draft, selectedParameter (c.kind, c.parameter));
        // The hq toggle concerns Core 2 alone, so the first lane stays unmarked in all these
        // cases.
        EXPECT_FALSE (lanes[0].drivenBySelection);
        EXPECT_EQ (lanes[1].drivenBySelection, c.core2Driven);

        // Checks the unmarked modules as well as the marked ones, in both lanes, so marking one
        // stage too many fails just like missing one.
        for (const auto& lane : lanes)
            for (const auto& module : lane.modules)
                EXPECT_EQ (module.fedBySelection, module.stageName == c.fedStage) << module.componentId;
    }
}
