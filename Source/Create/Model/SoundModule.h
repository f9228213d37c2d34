#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>
#include <vector>

/** The built-in catalogue of sound modules a Create lane is made of. Each
    module fills one stage of a lane and carries its tuning groups with the
    safe range of every tuning value. The catalogue is built once, on first
    use, and is read-only afterwards (safe to read from any thread). */

enum class SoundStage : int32_t
{
    movement = 0,
    voice = 1,
    character = 2,
    tone = 3,
    output = 4
};

enum class StageVisualizer : int32_t
{
    none = 0,
    motionCurve = 1,
    delayVoice = 2,
    transferCurve = 3,
    spectrum = 4,
    blendMeter = 5
};

/** The key lane documents store ("blend_output" for the output stage); any
    value outside the table gives "movement". */
const char* soundStageKey (SoundStage stage);
/** "Movement", "Voice", "Character", "Tone", "Output"; outside gives "Movement". */
const char* stageDisplayName (SoundStage stage);
/** "none", "motion_curve", "delay_voice", "transfer_curve", "spectrum",
    "blend_meter"; outside gives "none". */
const char* stageVisualizerKey (StageVisualizer visualizer);

/** Exact, case-sensitive parsers of the keys above; on failure they return
    false and leave out unchanged. */
bool parseSoundStage (const juce::String& key, SoundStage& out);
bool parseStageVisualizer (const juce::String& key, StageVisualizer& out);

/** One tuning value: a catalogue entry (value = default) or the current
    value inside a lane. The key names a field of the engine's tuning block,
    except for the macro LFO shape's own keys. */
struct TuningParam
{
    juce::String key;
    juce::String label;
    juce::String unit;
    float value = 0.0f;
    float min = 0.0f;
    float max = 0.0f;
    /** Front-panel macro followed: "Rate", "Depth", "Offset", "Width",
        "Color", "Mix" or empty. */
    juce::String macro;
};

struct TuningGroup
{
    TuningGroup (juce::String id, juce::String name, juce::String summary, std::vector<TuningParam> params);

    juce::String id;
    juce::String name;
    juce::String summary;
    std::vector<TuningParam> params;
};

struct SoundModule
{
    /** A classic module; the visual family follows from the id. */
    SoundModule (juce::String id, juce::String name, SoundStage stage, juce::String role, juce::String detail,
                 StageVisualizer visualizer, std::vector<juce::String> macroLinks,
                 std::vector<TuningGroup> tuningGroups, bool swappable);

    /** A module of one of the specialist cores: always swappable, with the
        specialist family rule. */
    static SoundModule makeSpecialist (juce::String id, juce::String name, SoundStage stage, juce::String role,
                                       juce::String detail, StageVisualizer visualizer,
                                       std::vector<juce::String> macroLinks, std::vector<TuningGroup> tuningGroups);

    juce::String id;
    juce::String name;
    SoundStage stage = SoundStage::movement;
    juce::String role;
    juce::String detail;
    StageVisualizer visualizer = StageVisualizer::none;
    /** Picture family of the stage visuals: 1 motion, 2 voice, 3 filter
        window, 4 shaper, 5 output, 6 phase, 0 none. */
    int visualFamily = 0;
    std::vector<juce::String> macroLinks;
    std::vector<TuningGroup> tuningGroups;
    bool swappable = true;
};

/** The 42 modules in catalogue order. */
const std::vector<SoundModule>& getSoundModuleCatalogue();

/** The first module whose id equals the text exactly, or null. */
const SoundModule* findSoundModule (const juce::String& id);

/** The five module ids of a core's default lane in stage order; core ids
    above 16 give core 0's chain. */
std::vector<juce::String> defaultModuleChain (uint8_t coreId);
