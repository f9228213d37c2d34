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
    The importer refuses a canvas outside the supported sizes before this
    runs; the canvas read is still brought into them, so no caller can end
    with a faceplate no window may have. */
void readSignedEngineVisual (const juce::var& object, CustomEngineVisual& visual);
/** Sets the 105 faceplate keys. */
void writeEngineVisual (juce::DynamicObject& target, const CustomEngineVisual& visual);

/** The canvas sizes a faceplate may have: 800..2400 x 560..1800 with an
    aspect ratio (width / height) of 0.75..2. */
constexpr int minCanvasWidth = 800, maxCanvasWidth = 2400;
constexpr int minCanvasHeight = 560, maxCanvasHeight = 1800;
constexpr float minCanvasAspect = 0.75f, maxCanvasAspect = 2.0f;

/** The canvas size rule: clamps to 800..2400 x 560..1800 and brings the
    aspect ratio into 0.75..2 (both as 32-bit float divisions). */
void normaliseCanvasSize (int& width, int& height);

/** True when a canvas is one of the sizes above (the aspect as a 32-bit
    float division of max(w, 1) by max(h, 1)): what a signed engine must
    have, and what normaliseCanvasSize always gives. */
bool isSupportedCanvasSize (int width, int height);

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
