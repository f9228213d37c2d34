#pragma once

#include "CreateHost.h"

class MarivoluteAudioProcessor;

/** The processor as the engine designer's model, the signed export and the
    import see it. Each call goes straight to the processor on the caller's
    thread; the processor owns one and hands it out. */
class ProcessorCreateHost final : public marivolute::CreateHost
{
public:
    explicit ProcessorCreateHost (MarivoluteAudioProcessor& p) noexcept : processor (p) {}

    // What export and import use
    CustomEngineManager* getEngineLibrary() override;
    juce::RangedAudioParameter* getParameter (const juce::String& id) override;
    float mapToTunedValue (const juce::String& id, float value) const override;
    float mapFromTunedValue (const juce::String& id, float tunedValue) const override;
    bool isHqEnabled() const override;
    void activateCustomEngine (const juce::Uuid& id) override;

    // What the designer's model uses besides
    int getActiveEngineIndex() const override;
    juce::Uuid getCustomEngineId() const override;
    void setActiveEngine (int engineIndex) override;
    std::optional<float> getRawParameterValue (const juce::String& id) const override;
    void beginCreateAudition (int engineIndex) override;
    void setCreateAuditionOneCore (int engineIndex, bool oneCore) override;
    void endCreateAudition() override;
    void setModularCoresEnabled (bool enabled) override;
    bool setCoreAssignment (int engineIndex, bool hq, int coreId) override;
    void refreshEngineInternals() override;
    EngineInternals* getEngineInternals (int engineIndex, int quality) override;
    void setAnalyzerViewsVisible (bool modulation, bool spectrum, bool transfer, bool levels) override;
    bool copyAnalyzerSnapshot (AnalyzerSnapshot& destination) const override;
    SessionLog* getSessionLog() override;

private:
    MarivoluteAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (ProcessorCreateHost)
};
