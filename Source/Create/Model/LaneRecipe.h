#pragma once

#include "SoundModule.h"

#include <cstdint>
#include <vector>

class EngineInternals;

/** One stage of a lane: a catalogue module under an instance id, with the
    current values of the module's tuning parameters. */
struct LaneComponent
{
    juce::String id;
    /** The sound-module id. */
    juce::String component;
    SoundStage stage = SoundStage::movement;
    std::vector<TuningParam> tuning;
    /** True while the component is exactly what the core's default lane has. */
    bool factoryDefault = true;
};

/** A lane holds one component per stage: Create builds every lane from a
    core's default chain and only ever swaps a module within its stage. */
constexpr size_t maxLaneComponents = 5;

/** Why a lane object read from a user's file is refused, in words for the
    log; empty when it is accepted. A lane of more components than a lane
    holds is refused: nothing the product writes has one, and each extra
    stage costs every later audition and save of what is made from it. */
juce::String laneRecipeProblem (const juce::var& json);

/** The sound chain of one core lane in Create. Edits find a component by
    comparing ids exactly, act on the first match only, and return false and
    change nothing when the component, module or key is not found or a swap
    is not allowed. */
struct LaneRecipe
{
    uint8_t core = 0;
    /** false = lane 0 (NQ, "Core 1"), true = lane 1 (HQ, "Core 2"). */
    bool lane = false;
    int recipeVersion = 1;
    std::vector<LaneComponent> components;

    /** Swaps a component's module for another swappable module of its stage;
        the instance id stays, the tuning becomes the new module's defaults. */
    bool replaceComponentModule (const juce::String& componentId, const juce::String& moduleId);
    /** Restores the default tuning of the component's module. */
    bool resetComponentTuning (const juce::String& componentId);
    /** Puts back what the core's default lane has under that id. */
    bool revertComponentToCoreDefault (const juce::String& componentId);
    /** Sets one value, clamped to the parameter's range; a value that is not
        finite is refused. */
    bool setTuningValue (const juce::String& componentId, const juce::String& key, float value);
    float getTuningValue (const juce::String& componentId, const juce::String& key, float fallback) const;

    /** Writes every value whose key names a tuning block field, in lane order
        (a key carried twice ends with the later component's value). */
    void applyToTuningBlock (EngineInternals& block) const;
    /** Reads every value whose key names a tuning block field, unclamped;
        other values stay. */
    void readFromTuningBlock (const EngineInternals& block);

    /** Reads a "create-lane-recipe-v1" object over an existing lane. Only a
        value that is not an object gives false (and changes nothing); every
        malformed part falls back. */
    static bool readJson (const juce::var& json, LaneRecipe& lane);
};

/** The default lane of a core: its default chain with default tuning, every
    component a factory default. */
LaneRecipe makeDefaultLane (uint8_t core, bool lane);

/** All parameters of all groups of a module, in order; empty for an unknown id. */
std::vector<TuningParam> moduleDefaultTuning (const juce::String& moduleId);

/** "nq." or "hq.", the stage key, "." and the module id after its first dot
    ("nq.movement.macro_lfo"). */
juce::String componentInstanceId (bool lane, const SoundModule& module);

juce::var writeTuningParamJson (const TuningParam& param);
juce::var writeTuningGroupJson (const TuningGroup& group);
juce::var writeLaneComponentJson (const LaneComponent& component);
/** The "create-lane-recipe-v1" object. */
juce::var writeLaneRecipeJson (const LaneRecipe& lane);
/** The "create-lanes-v1" object with both lanes. */
juce::var writeLanesJson (const LaneRecipe& nq, const LaneRecipe& hq);
/** Reads "nq" and "hq" when present, each independently; true when at
    least one was read. False for a value that is not an object. */
bool readLanesJson (const juce::var& json, LaneRecipe& nq, LaneRecipe& hq);
