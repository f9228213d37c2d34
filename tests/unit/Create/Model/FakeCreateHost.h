#pragma once

#include "DSP/EngineInternals.h"
#include "Engines/CustomEngineManager.h"
#include "Processor/Analyzer/Analyzer.h"
#include "Processor/CreateHost.h"

#include <array>
#include <memory>
#include <vector>

/** A plug-in as small as the designer's model needs: a real engine library
    (in the user folders a test points elsewhere), no parameters, tuning
    records of its own, an analyzer picture the test sets, no session log.
    It plays what it is told and writes down, in order, every call that
    changes what would be heard, so a test reads what the model asked for
    and in which order. */
class FakeCreateHost final : public marivolute::CreateHost
{
public:
    /** Build it only after the test's user folders are in place. */
    FakeCreateHost() : library (juce::String()) {}

    CustomEngineManager library;
    std::vector<juce::String> calls;
    int activeEngine = 0;
    juce::Uuid customEngine = juce::Uuid::null();
    bool hq = false;
    std::array<EngineInternals, 10> records;
    std::array<bool, 4> views {};
    /** What the analyzer shows; invalid until a test fills it. */
    std::unique_ptr<AnalyzerSnapshot> picture = std::make_unique<AnalyzerSnapshot>();

    CustomEngineManager* getEngineLibrary() override { return &library; }
    juce::RangedAudioParameter* getParameter (const juce::String&) override { return nullptr; }
    float mapToTunedValue (const juce::String&, float value) const override { return value; }
    float mapFromTunedValue (const juce::String&, float tunedValue) const override { return tunedValue; }
    bool isHqEnabled() const override { return hq; }

    void activateCustomEngine (const juce::Uuid& id) override
    {
        calls.push_back ("custom " + id.toDashedString());
        customEngine = id;
    }

    int getActiveEngineIndex() const override { return activeEngine; }
    juce::Uuid getCustomEngineId() const override { return customEngine; }

    void setActiveEngine (int engineIndex) override
    {
        calls.push_back ("engine " + juce::String (engineIndex));
        activeEngine = engineIndex;
        customEngine = juce::Uuid::null();
    }

    std::optional<float> getRawParameterValue (const juce::String&) const override { return std::nullopt; }

    void beginCreateAudition (int engineIndex) override { calls.push_back ("begin " + juce::String (engineIndex)); }

    void setCreateAuditionOneCore (int engineIndex, bool oneCore) override
    {
        calls.push_back ((oneCore ? "one-core " : "two-core ") + juce::String (engineIndex));
    }

    void endCreateAudition() override { calls.push_back ("end"); }
    void setModularCoresEnabled (bool enabled) override { calls.push_back (enabled ? "modular on" : "modular off"); }

    bool setCoreAssignment (int engineIndex, bool core2, int coreId) override
    {
        calls.push_back ("assign " + juce::String (engineIndex) + (core2 ? " core 2 " : " core 1 ") + juce::String (coreId));
        return true;
    }

    void refreshEngineInternals() override { calls.push_back ("publish"); }

    EngineInternals* getEngineInternals (int engineIndex, int quality) override
    {
        return &records[(size_t) (2 * juce::jlimit (0, 4, engineIndex) + (quality != 0 ? 1 : 0))];
    }

    void setAnalyzerViewsVisible (bool modulation, bool spectrum, bool transfer, bool levels) override
    {
        views = { modulation, spectrum, transfer, levels };
    }

    bool copyAnalyzerSnapshot (AnalyzerSnapshot& destination) const override
    {
        destination = *picture;
        return destination.valid;
    }

    SessionLog* getSessionLog() override { return nullptr; }
};
