#pragma once

#include "CreateSelection.h"
#include "LaneRecipe.h"

#include <cstdint>
#include <vector>

struct EngineDraft;

/** One tunable value of a sound-chain module as the sound chain and the
    stage pictures show it. */
struct SoundChainParam
{
    /** Tuning key of the catalogue parameter ("greenBloomExponent"). */
    juce::String key;
    juce::String name;
    /** "Hz", "ms", "dB", "x" or empty. */
    juce::String unit;
    juce::String groupId;
    juce::String groupName;
    juce::String groupSummary;
    /** Front-panel macro driving the value ("Rate", "Depth" ...), empty when none. */
    juce::String macro;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float value = 0.0f;
};

/** One stage of a lane as the sound chain shows it. */
struct SoundChainModule
{
    /** The lane component's instance id ("nq.character.bloom"). */
    juce::String componentId;
    /** The catalogue module id ("character.bloom"). */
    juce::String moduleId;
    juce::String moduleName;
    /** "Movement", "Voice", "Character", "Tone" or "Output". */
    juce::String stageName;
    juce::String role;
    juce::String detail;
    /** "motion_curve", "delay_voice", "transfer_curve", "spectrum",
        "blend_meter" or "none". */
    juce::String visualizerKey;
    /** The module's macro links joined with " / ", or "internal". */
    juce::String macroLinksText;
    /** Names of the module's tuning groups joined with " / ". */
    juce::String tuningGroupNames;
    /** Every parameter of every tuning group, group by group in catalogue order. */
    std::vector<SoundChainParam> params;
    int tuningGroupCount = 0;
    int parameterCount = 0;
    /** The control selected on the faceplate drives this module's stage. */
    bool fedBySelection = false;
    bool swappable = false;
    /** The component's factory default flag. */
    bool valuesAreFactory = true;
    /** The component still carries the module the core's default lane gives it. */
    bool moduleIsCoreDefault = true;
};

/** One core lane as the sound chain shows it. */
struct SoundChainLane
{
    /** "Core 1" or "Core 2". */
    juce::String name;
    uint8_t coreId = 0;
    /** True for the Core 2 lane while the selected element drives "hq". */
    bool drivenBySelection = false;
    int tuningGroupCount = 0;
    int parameterCount = 0;
    std::vector<SoundChainModule> modules;
};

/** Exactly two lanes: Core 1 (lane 0, nqCore) and Core 2 (lane 1, hqCore). */
std::vector<SoundChainLane> buildSoundChainModel (const EngineDraft& draft,
                                                  const marivolute::create::CreateSelectedTarget& selected);

/** One lane: the recipe's components, or the core's default lane when the
    recipe has none; components whose module is not in the catalogue are
    left out. */
SoundChainLane buildSoundChainLane (const juce::String& name, int laneIndex, const LaneRecipe& recipe,
                                    uint8_t coreId, const marivolute::create::CreateSelectedTarget& selected);

/** Appends one tuning group's parameters, each with the component's own
    value when it has one, and the group's name to groupNames. */
void appendSoundChainParams (juce::String& groupNames, std::vector<SoundChainParam>& params,
                             const TuningGroup& group, const LaneComponent& component);

/** The value text of a parameter by its unit ("1.5 kHz", "8.50 Hz",
    "12.5 ms", "-3.0 dB", "0.50x", "0.25"). */
juce::String formatSoundChainValue (const SoundChainParam& param);
