#pragma once

#include "CustomEngineDefinition.h"
#include <juce_core/juce_core.h>

/** The engine document "<id>.json" (version 2 written, version 1 read) and
    the readers and writers of its parts. Everything read here comes from
    disk or an import and is treated as untrusted: conversions follow
    juce::var, but a number that is not finite never replaces a value. */
namespace marivolute
{
constexpr int engineDocumentVersion = 2;

/** Reads a "visual" object into an existing faceplate (a non-object changes
    nothing; the asset list is never touched). */
void readEngineVisual (const juce::var& object, CustomEngineVisual& visual);
/** Reads the faceplate of a signed engine into an existing one: a key of
    the wrong JSON kind is ignored, every value is clamped, knob art 8..11
    is the old per-family pick, and a control's value colour sets its flag.
    The canvas size is taken as it stands (the importer checks it first). */
void readSignedEngineVisual (const juce::var& object, CustomEngineVisual& visual);
/** Sets the 105 faceplate keys. */
void writeEngineVisual (juce::DynamicObject& target, const CustomEngineVisual& visual);

/** The canvas size rule: clamps to 800..2400 x 560..1800 and brings the
    aspect ratio into 0.75..2 (both as 32-bit float divisions). */
void normaliseCanvasSize (int& width, int& height);

/** Reads a tuning object into an existing block; keys that are missing or
    not finite leave their values; field 89 always mirrors field 90. */
void readEngineTuning (const juce::var& object, EngineInternals& tuning);
void engineTuningFromVar (const juce::var& object, EngineInternals& tuning);
/** Sets the 133 tuning keys (the mirror field 89 has none). */
void writeEngineTuning (juce::DynamicObject& target, const EngineInternals& tuning);
juce::var engineTuningToVar (const EngineInternals& tuning);

void readDefaultPreset (const juce::var& object, CustomEngineDefaultPreset& preset);
void writeDefaultPreset (juce::DynamicObject& target, const CustomEngineDefaultPreset& preset);

/** The registry id text of a core index ("lagrange3" for 17 or more). */
juce::String coreIdTextForIndex (int coreIndex);
/** The core index whose id matches (ASCII case-insensitive), or -1. */
int coreIndexForIdText (const juce::String& text);

/** The whole document of a record, keys in document order; the asset list
    written is the completed one. */
juce::var engineDocumentToVar (const CustomEngineDefinition& record);
/** Fills a record (holding defaults) from a parsed document, everything but
    the id. Returns false only when the document is not an object. */
bool readEngineDocument (const juce::var& document, CustomEngineDefinition& record);
/** JUCE's multi-line JSON text of a value, as the library writes files. */
juce::String engineJsonToText (const juce::var& value);
} // namespace marivolute
