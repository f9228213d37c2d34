/*
 * Gives the exchange code a narrow view of one processor: engine library, parameters, tuned-value
 * conversion and engine switching all forward straight to it, and nothing is cached here.
 */
#pragma once

#include "PluginProcessor.h"
#include "../Exchange/ExchangeHost.h"

/** The processor as the signed export and import see it. */
class ProcessorExchangeHost final : public marivolute::ExchangeHost
{
public:
    explicit ProcessorExchangeHost (MarivoluteAudioProcessor& p) : processor (p) {}

    CustomEngineManager* getEngineLibrary() override { return processor.getCustomEngineManager(); }

    juce::RangedAudioParameter* getParameter (const juce::String& id) override
    {
        /* The returned pointer still belongs to the processor's parameters; an id they do not know
           gives null. */
        return processor.getParameters().getParameter (id);
    }

    float mapToTunedValue (const juce::String& id, float value) const override
    {
        return processor.mapToTunedValue (id, value);
    }

    float mapFromTunedValue (const juce::String& id, float tunedValue) const override
    {
        return processor.mapFromTunedValue (id, tunedValue);
    }

    bool isHqEnabled() const override { return processor.isHqEnabled(); }
    void activateCustomEngine (const juce::Uuid& id) override { processor.activateCustomEngine (id); }

private:
    /* Held by reference, so the processor must outlive this object. */
    MarivoluteAudioProcessor& processor;
};
