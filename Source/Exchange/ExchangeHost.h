#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class CustomEngineManager;

namespace marivolute
{
/** What export and import use of the plug-in's processor: its engine
    library, its parameters and their tuning, and the selection of a custom
    engine. The processor side provides it (the exchange sits below the
    processor and never includes it). Message thread only. */
class ExchangeHost
{
public:
    virtual ~ExchangeHost() = default;

    /** Null when the processor has no engine library. */
    virtual CustomEngineManager* getEngineLibrary() = 0;
    /** The parameter of an id, or null. */
    virtual juce::RangedAudioParameter* getParameter (const juce::String& id) = 0;
    virtual float mapToTunedValue (const juce::String& id, float value) const = 0;
    virtual float mapFromTunedValue (const juce::String& id, float tunedValue) const = 0;
    virtual bool isHqEnabled() const = 0;
    virtual void activateCustomEngine (const juce::Uuid& id) = 0;
};
} // namespace marivolute
