#pragma once

#include "LaneRecipe.h"

#include "Engines/CustomEngineDefinition.h"
#include "DSP/EngineInternals.h"

#include <array>
#include <memory>
#include <vector>

namespace marivolute
{
class CreateHost;
}

/** How a draft was started. */
enum class EngineDraftOrigin : int
{
    copyOfCurrent = 0,
    libraryEngine = 1,
    factoryEngine = 2,
    newEngine = 3
};

/** Default front-panel values of an engine, in front-panel units. */
struct EngineDefaultValues
{
    float rate = 0.65f;   // Hz
    float depth = 0.5f;   // 0..1
    float offset = 90.0f; // degrees
    float width = 1.0f;   // 0..2
    float color = 0.5f;   // 0..1
    float mix = 0.5f;     // 0..1
    bool hq = false;      // Core 2 selected by default
};

/** The engine being designed in Create: everything a library engine holds,
    plus where it came from. Lane 0 always belongs to nqCore ("Core 1") and
    lane 1 to hqCore ("Core 2"). Plain in-memory record, message thread only;
    copies are made with clone. */
struct EngineDraft
{
    EngineDraft();
    EngineDraft (const EngineDraft&) = delete;
    EngineDraft& operator= (const EngineDraft&) = delete;

    /** Overwrites this draft from a library record. */
    void loadFromLibraryRecord (const CustomEngineDefinition& record);
    /** A deep copy sharing the draft id. */
    std::unique_ptr<EngineDraft> clone() const;
    /** Writes the draft into an existing record; its id, factory flag,
        factory index and themes stay. */
    void writeToLibraryRecord (CustomEngineDefinition& record) const;
    /** Completes the asset list to the engine's whole role set and mirrors
        it into the visual. */
    void syncAssetRefs();

    juce::Uuid sourceEngineId = juce::Uuid::null();
    /** The library's revision of the source engine when this draft was
        opened from it: a later one means someone else saved it since. */
    juce::int64 sourceRevision = 0;
    juce::Uuid draftId;
    bool factoryDerived = false;
    bool unsaved = true;
    int factoryIndex = -1;
    EngineDraftOrigin origin = EngineDraftOrigin::newEngine;
    juce::String name { "New Engine" };
    juce::String description;
    std::vector<juce::String> tags;
    uint8_t nqCore = 0;
    uint8_t hqCore = 1;
    std::array<LaneRecipe, 2> lanes;
    marivolute::CustomEngineVisual visual;
    EngineDefaultValues defaults;
    std::vector<marivolute::EngineAssetRef> assets;
    std::unique_ptr<EngineInternals> nqTuning = std::make_unique<EngineInternals>();
    std::unique_ptr<EngineInternals> hqTuning = std::make_unique<EngineInternals>();
};

/** A draft of factory engine family 0..4 (Green .. Black); 5 or more gives
    the blank white template. Its defaults are what the processor shows now. */
std::unique_ptr<EngineDraft> makeDraftFromFactoryEngine (marivolute::CreateHost& host, int family);

std::unique_ptr<EngineDraft> makeDraftFromLibraryRecord (const CustomEngineDefinition& record);

/** The processor's current front-panel values. */
EngineDefaultValues captureProcessorDefaults (marivolute::CreateHost& host);
