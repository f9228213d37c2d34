/*
 * Turns an engine draft into the two lanes of display data that the sound chain shows. Each lane
 * walks its components, looks up their modules in the catalogue, copies texts and flags, and lays
 * the component's stored values over the catalogue defaults. The faceplate selection marks the
 * modules of one stage as fed, except for the core switch, which marks the second lane instead.
 * Values stay numbers in the model and are turned into text by a separate formatter.
 */
#include "SoundChainModel.h"

#include "EngineDraft.h"

#include <cmath>

namespace
{
/** The stage a faceplate parameter drives; nothing selected points at the
    Character stage, where the colour of the sound is made. */
SoundStage stageFedBy (const marivolute::create::CreateSelectedTarget& selected)
{
    // An element that drives no parameter is treated like no selection.
    if (selected.kind == marivolute::create::CreateElementKind::none || selected.parameter.isEmpty())
        return SoundStage::character;
    if (selected.parameter == "color")
        return SoundStage::character;
    if (selected.parameter == "mix")
        return SoundStage::output;
    return SoundStage::movement; // rate, depth, offset, width and anything else
}

juce::String joined (const std::vector<juce::String>& parts)
{
    juce::String text;
    for (const auto& part : parts)
    {
        if (text.isNotEmpty())
            text << " / ";
        text << part;
    }
    return text;
}

// Finds the component's id in the default lane and compares the module there. An id that the
// default lane lacks counts as default, so an added component is not reported as swapped.
bool carriesCoreDefaultModule (const LaneRecipe& defaultLane, const LaneComponent& component)
{
    for (const auto& own : defaultLane.components)
        if (own.id == component.id)
            return own.component == component.component;
    return true;
}
} // namespace

void appendSoundChainParams (juce::String& groupNames, std::vector<SoundChainParam>& params,
                             const TuningGroup& group, const LaneComponent& component)
{
    if (groupNames.isNotEmpty())
        groupNames << " / ";
    groupNames << group.name;

    for (const auto& tuning : group.params)
    {
        SoundChainParam param;
        param.key = tuning.key;
        param.name = tuning.label;
        param.unit = tuning.unit;
        param.groupId = group.id;
        param.groupName = group.name;
        param.groupSummary = group.summary;
        param.macro = tuning.macro;
        param.minimum = tuning.min;
        param.maximum = tuning.max;
        // The catalogue default, which stays when the component stores nothing under this key.
        param.value = tuning.value;

        for (const auto& own : component.tuning)
        {
            if (own.key == tuning.key)
            {
                // The first stored entry with the key wins. It is taken as it is, without a clamp
                // to minimum and maximum.
                param.value = own.value;
                break;
            }
        }

        params.push_back (std::move (param));
    }
}

SoundChainLane buildSoundChainLane (const juce::String& name, int laneIndex, const LaneRecipe& recipe,
                                    uint8_t coreId, const marivolute::create::CreateSelectedTarget& selected)
{
    SoundChainLane lane;
    lane.name = name;
    lane.coreId = coreId;
    const bool coreSwitchSelected = selected.parameter == "hq";
    // The switch concerns the second lane as a whole, so while it is selected the fed mark of the
    // single modules stays off in both lanes.
    lane.drivenBySelection = coreSwitchSelected && laneIndex == 1;

    // Needed even when the recipe has components, because the check for the default module
    // compares against it. It must also live as long as the loop, since components may refer into
    // it.
    const auto defaultLane = makeDefaultLane (coreId, laneIndex == 1);
    const auto& components = recipe.components.empty() ? defaultLane.components : recipe.components;
    const auto fedStage = stageFedBy (selected);

    for (const auto& component : components)
    {
        // Points into the static catalogue and is not owned here.
        const auto* catalogued = findSoundModule (component.component);
        if (catalogued == nullptr)
            continue;

        SoundChainModule module;
        module.componentId = component.id;
        module.moduleId = component.component;
        module.moduleName = catalogued->name;
        module.stageName = stageDisplayName (component.stage);
        module.role = catalogued->role;
        module.detail = catalogued->detail;
        module.visualizerKey = stageVisualizerKey (catalogued->visualizer);
        module.macroLinksText = catalogued->macroLinks.empty() ? juce::String ("internal")
                                                               : joined (catalogued->macroLinks);
        module.swappable = catalogued->swappable;
        module.valuesAreFactory = component.factoryDefault;
        module.moduleIsCoreDefault = carriesCoreDefaultModule (defaultLane, component);
        module.fedBySelection = ! coreSwitchSelected && component.stage == fedStage;

        for (const auto& group : catalogued->tuningGroups)
        {
            appendSoundChainParams (module.tuningGroupNames, module.params, group, component);
            module.tuningGroupCount += 1;
            module.parameterCount += (int) group.params.size();
        }

        // The lane totals grow after the catalogue check, so a component that was skipped adds
        // nothing to them.
        lane.tuningGroupCount += module.tuningGroupCount;
        lane.parameterCount += module.parameterCount;
        lane.modules.push_back (std::move (module));
    }

    return lane;
}

std::vector<SoundChainLane> buildSoundChainModel (const EngineDraft& draft,
                                                  const marivolute::create::CreateSelectedTarget& selected)
{
    std::vector<SoundChainLane> lanes;
    lanes.reserve (2);
    // The lane index must match the draft slot, because index 1 selects the second core's defaults
    // and the switch mark.
    lanes.push_back (buildSoundChainLane ("Core 1", 0, draft.lanes[0], draft.nqCore, selected));
    lanes.push_back (buildSoundChainLane ("Core 2", 1, draft.lanes[1], draft.hqCore, selected));
    return lanes;
}

juce::String formatSoundChainValue (const SoundChainParam& param)
{
    const float v = param.value;
    // Values that are not finite leave early, as llround has no defined result for them.
    if (! std::isfinite (v))
        return juce::String (v);

    if (param.unit == "Hz")
    {
        // The unit is chosen before rounding: 1500 gives "1.5 kHz", while 999.6 is still below the
        // limit and gives "1000 Hz".
        if (std::abs (v) >= 1000.0f)
            return juce::String (v / 1000.0f, 1) + " kHz";
        if (v < 10.0f)
            return juce::String (v, 2) + " Hz";
        // juce::String with 0 decimals falls back to the general form, so
        // whole hertz are written as a rounded integer.
        return juce::String ((long long) std::llround ((double) v)) + " Hz";
    }
    if (param.unit == "ms")
        return juce::String (v, v < 10.0f ? 2 : 1) + " ms";
    if (param.unit == "dB")
        return juce::String (v, 1) + " dB";
    if (param.unit == "x")
        return juce::String (v, 2) + "x";
    // Also used for units without a rule above, such as "ct" and "g/s"; the text is then the
    // number alone.
    return juce::String (v, 2);
}
