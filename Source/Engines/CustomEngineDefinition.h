#pragma once

#include "CustomEngineVisual.h"
#include "../DSP/EngineInternals.h"
#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

/** Parameter values applied when a custom engine is selected (rate in Hz,
    offset in degrees, width 0..2, the others 0..1); used only when
    hasDefaults is set. */
struct CustomEngineDefaultPreset
{
    bool hasDefaults = false;
    float rate = 0.65f;
    float depth = 0.5f;
    float offset = 90.0f;
    float width = 1.0f;
    float color = 0.5f;
    float mix = 0.5f;
    bool hq = false;
};

/** One engine of the library. It owns its two tuning blocks alone, so it
    can be moved but not copied; moving transfers both blocks. */
struct CustomEngineDefinition
{
    CustomEngineDefinition() = default;
    CustomEngineDefinition (CustomEngineDefinition&&) noexcept = default;
    CustomEngineDefinition& operator= (CustomEngineDefinition&&) noexcept = default;
    CustomEngineDefinition (const CustomEngineDefinition&) = delete;
    CustomEngineDefinition& operator= (const CustomEngineDefinition&) = delete;

    juce::Uuid id; // a fresh random id; its 32-digit text names the document
    juce::String name;
    juce::String description;
    std::vector<juce::String> tags;
    uint8_t nqCore = 0;
    uint8_t hqCore = 1;
    int32_t knobTheme = 0;   // picks the legacy faceplate of documents without one
    int32_t accentTheme = 0; // kept and written back
    std::unique_ptr<EngineInternals> nqTuning = std::make_unique<EngineInternals>();
    std::unique_ptr<EngineInternals> hqTuning = std::make_unique<EngineInternals>();
    marivolute::CustomEngineVisual visual;
    CustomEngineDefaultPreset defaultPreset;
    juce::var lanes; // the lane recipes when an object, otherwise absent
    bool isFactory = false;
    int32_t factoryIndex = -1;
};

namespace marivolute
{
/** A deep copy: same id, own tuning blocks. */
CustomEngineDefinition copyEngineDefinition (const CustomEngineDefinition& source);

/** The factory engine of an index clamped to 0..4 (Green, Blue, Red,
    Purple, Black). */
CustomEngineDefinition makeFactoryEngine (int index);

/** The shared faceplate of a factory engine, index clamped to 0..4. */
const CustomEngineVisual& getFactoryEngineVisual (int index);

/** Overwrites a faceplate from the legacy theme row of a theme clamped to
    0..4; canvas and per-control value colours keep their values. */
void applyLegacyThemeVisual (CustomEngineVisual& visual, int theme);
} // namespace marivolute
