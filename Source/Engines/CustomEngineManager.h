#pragma once

#include "../Processor/EngineInternals.h"
#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

// Interim engine library: the fields and lookups the processor reads.
struct CustomEngineDefinition
{
    juce::Uuid id;
    juce::String name;
    uint8_t nqCore = 0;
    uint8_t hqCore = 1;
    std::unique_ptr<EngineInternals> nqTuning = std::make_unique<EngineInternals>();
    std::unique_ptr<EngineInternals> hqTuning = std::make_unique<EngineInternals>();
    bool hasDefaults = false;
    float defaultRate = 0.65f, defaultDepth = 0.5f, defaultOffset = 90.0f, defaultWidth = 1.0f, defaultColor = 0.5f, defaultMix = 0.5f;
    bool defaultHq = false;
};

class CustomEngineManager
{
public:
    explicit CustomEngineManager (const juce::String& rootFolder) : root (rootFolder) {}
    void reload() {}
    CustomEngineDefinition* findEngine (const juce::Uuid& id)
    {
        for (auto& e : engines)
            if (e->id == id)
                return e.get();
        return nullptr;
    }
    std::vector<std::unique_ptr<CustomEngineDefinition>> engines;
private:
    juce::String root;
};
