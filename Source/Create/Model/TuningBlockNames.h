#pragma once

#include "DSP/EngineInternals.h"

/** Names of the 88 tuning block fields that Create lanes read and write. A
    name is compared exactly (case-sensitive, whole text). */

constexpr int numTuningBlockNames = 88;

/** The field index a name addresses, or -1 when the name is not one of the 88. */
int tuningBlockFieldIndex (const juce::String& name);
/** Entry 0..87 of the name table in field order (empty outside). */
juce::String tuningBlockName (int entry);

/** The named field's value, or the fallback for a name outside the table. */
float getTuningBlockValue (const EngineInternals& block, const juce::String& name, float fallback);

/** Stores the value unclamped into the named field. Returns false and leaves
    the block as it was for a name outside the table or a value that is not
    finite (a NaN or an infinity must never reach the engine's tuning). */
bool setTuningBlockValue (EngineInternals& block, const juce::String& name, float value);
