#pragma once

#include "HostParameterTable.h"

#include <juce_data_structures/juce_data_structures.h>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace juce
{
class AudioProcessorValueTreeState;
}

/** Everything a stored state, a factory program or a user preset sets,
    decoded and checked: the one value the processor's restore applies. Every
    form decodes into it: the current tree form (a host's state, a user
    preset), the JSON snapshot and "VALUETREE" forms of earlier versions, and
    a factory program. Values are in the parameters' own units. */
struct StateSnapshot : HostValues
{
    /** Where the values came from: it decides how the host hears of them and
        what else the restore sets. */
    enum class Source : uint8_t
    {
        tree,        ///< the current form: its tree, the values it holds (the output trim too), the engine profiles and the program it names
        earlierForm, ///< JSON or "VALUETREE": eight values (not the output trim); clears the preset selection
        program      ///< a factory program: eight values, which the host hears of as changes; it becomes the current program
    };
    Source source = Source::earlierForm;

    /** What each parameter is set to (the engine and HQ as numbers); none
        leaves it as it is. Filled from the host values by carryHostValues for
        the forms other than the tree. */
    std::array<std::optional<float>, numHostParams> values {};

    /** The tree form: the parameters' tree as stored, which the processor's
        parameter state takes over (so that whatever else it holds travels
        on into the next state), and its engine profiles object (void when it
        has none). */
    juce::ValueTree tree;
    juce::var profiles;
    /** The program the state names; none keeps the current one. */
    std::optional<int> program;
    /** The tree form's Rate synced to the tempo: quarter notes per LFO cycle (0: none). */
    double rateSyncBeats = 0.0;

    int32_t version = 1;
    std::string customEngineId;
    std::string customEngineDisplayName;
    int32_t customEngineAccentColorIndex = 0;
    int32_t customEngineKnobStyleIndex = 0;
    int32_t customEngineBackgroundTextureIndex = 0;

    /** values from the host values: the eight a state, program or preset
        carries (not the output trim). */
    void carryHostValues() noexcept;
};

/** Every form a host's state may take, decoded with the checks each has had:
    the current tree (whose root is named as the parameters' tree is; values
    that are no finite number keep the parameter's present value, values out
    of range are limited to it, a program is kept only below numPrograms),
    then the JSON and "VALUETREE" forms. Nothing for bytes that are none. */
std::optional<StateSnapshot> decodeState (const void* data, int sizeInBytes,
                                          const juce::AudioProcessorValueTreeState& parameters, int numPrograms);

bool validateStateSnapshot (const StateSnapshot& snapshot);
std::optional<StateSnapshot> decodeHostStateJson (const juce::String& text);
/** The factory preset of the factory defaults document as a snapshot. */
std::optional<StateSnapshot> makeFactoryPresetSnapshot (int factoryPresetIndex);

/** Reads a core-assignment object into ten slots (first reset to 0..9);
    true when at least one slot was read. */
bool parseCoreAssignments (const juce::var& value, std::array<uint8_t, 10>& slots);
/** One slot's core-id text to a registry index, or -1. */
int parseCoreAssignmentSlot (const juce::String& text);
/** Ten slots as the object a state and the defaults document hold. */
juce::var coreAssignmentsToVar (const std::array<uint8_t, 10>& ids);
