#pragma once

#include "../Processor/EngineInternals.h"
#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

// Interim engine library: the fields and lookups the processor reads.
struct CustomEngineDefaultPreset
{
    bool hasDefaults = false;
    float rate = 0.65f, depth = 0.5f, offset = 90.0f, width = 1.0f, color = 0.5f, mix = 0.5f;
    bool hq = false;
};

struct CustomEngineDefinition
{
    juce::Uuid id;
    juce::String name;
    uint8_t nqCore = 0;
    uint8_t hqCore = 1;
    std::unique_ptr<EngineInternals> nqTuning = std::make_unique<EngineInternals>();
    std::unique_ptr<EngineInternals> hqTuning = std::make_unique<EngineInternals>();
    CustomEngineDefaultPreset defaultPreset;
};

class CustomEngineManager
{
public:
    explicit CustomEngineManager (const juce::String& rootFolder) : root (rootFolder) {}
    void reload() {}
    CustomEngineDefinition* findEngine (const juce::Uuid& id)
    {
        for (auto& e : engines)
            if (e.id == id)
                return &e;
        return nullptr;
    }
    std::vector<CustomEngineDefinition> engines;
private:
    juce::String root;
};
