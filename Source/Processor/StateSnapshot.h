#pragma once

#include "HostParameterTable.h"

#include <juce_core/juce_core.h>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

/** The decoded form of a JSON or "VALUETREE" host state and of a factory
    preset: the host values in the parameters' own units (the output trim is
    not carried and stays at its default) plus the custom engine's texts. */
struct StateSnapshot : HostValues
{
    int32_t version = 1;
    std::string customEngineId;
    std::string customEngineDisplayName;
    int32_t customEngineAccentColorIndex = 0;
    int32_t customEngineKnobStyleIndex = 0;
    int32_t customEngineBackgroundTextureIndex = 0;
};

/** Where a snapshot comes from when it is applied. */
enum StateSnapshotSource
{
    stateSourceHostState = 0,   // clears the preset selection
    stateSourceProgramChange = 2 // keeps it
};

bool validateStateSnapshot (const StateSnapshot& snapshot);
std::optional<StateSnapshot> decodeHostStateJson (const juce::String& text);
std::optional<StateSnapshot> decodeHostState (const void* data, int sizeInBytes);
/** The factory preset of the factory defaults document as a snapshot. */
std::optional<StateSnapshot> makeFactoryPresetSnapshot (int factoryPresetIndex);

/** Reads a core-assignment object into ten slots (first reset to 0..9);
    true when at least one slot was read. */
bool parseCoreAssignments (const juce::var& value, std::array<uint8_t, 10>& slots);
/** One slot's core-id text to a registry index, or -1. */
int parseCoreAssignmentSlot (const juce::String& text);
