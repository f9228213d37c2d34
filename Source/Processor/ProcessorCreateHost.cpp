/*
 * Forwards the engine designer's, export's and import's calls to the processor and keeps no state
 * beyond that reference. An audition starts with beginCreateAudition; core assignments and the
 * modular switch changed during it last only until endCreateAudition puts back those saved at its
 * start.
 */
#include "ProcessorCreateHost.h"

#include "PluginProcessor.h"

CustomEngineManager* ProcessorCreateHost::getEngineLibrary()
{
    return processor.getCustomEngineManager();
}

juce::RangedAudioParameter* ProcessorCreateHost::getParameter (const juce::String& id)
{
    return processor.getParameters().getParameter (id);
}

float ProcessorCreateHost::mapToTunedValue (const juce::String& id, float value) const
{
    return processor.mapToTunedValue (id, value);
}

float ProcessorCreateHost::mapFromTunedValue (const juce::String& id, float tunedValue) const
{
    return processor.mapFromTunedValue (id, tunedValue);
}

bool ProcessorCreateHost::isHqEnabled() const
{
    return processor.isHqEnabled();
}

void ProcessorCreateHost::activateCustomEngine (const juce::Uuid& id)
{
    processor.activateCustomEngine (id);
}

int ProcessorCreateHost::getActiveEngineIndex() const
{
    return processor.getActiveEngineIndex();
}

juce::Uuid ProcessorCreateHost::getCustomEngineId() const
{
    return processor.getCustomEngineId();
}

void ProcessorCreateHost::setActiveEngine (int engineIndex)
{
    processor.setActiveEngine (engineIndex);
}

std::optional<float> ProcessorCreateHost::getRawParameterValue (const juce::String& id) const
{
    // An unknown id gives a null pointer, returned as an empty optional so it can't pass for a
    // real 0.
    if (const auto* raw = processor.getParameters().getRawParameterValue (id))
        return raw->load();
    return std::nullopt;
}

void ProcessorCreateHost::beginCreateAudition (int engineIndex)
{
    processor.beginCreateAudition (engineIndex);
}

void ProcessorCreateHost::setCreateAuditionOneCore (int engineIndex, bool oneCore)
{
    // Does nothing unless this engine is already being auditioned.
    processor.setCreateAuditionOneCore (engineIndex, oneCore);
}

void ProcessorCreateHost::endCreateAudition()
{
    processor.endCreateAudition();
}

void ProcessorCreateHost::setModularCoresEnabled (bool enabled)
{
    processor.setModularCoresEnabled (enabled);
}

bool ProcessorCreateHost::setCoreAssignment (int engineIndex, bool hq, int coreId)
{
    // True means another slot already holds the same core, not that the call succeeded; an id
    // outside 0 to 16 keeps the slot's present core.
    return processor.setCoreAssignment (engineIndex, hq, coreId);
}

void ProcessorCreateHost::refreshEngineInternals()
{
    // Copies the playing slot's record over the live tuning, so edits must be in the record first.
    processor.refreshEngineInternals();
}

EngineInternals* ProcessorCreateHost::getEngineInternals (int engineIndex, int quality)
{
    // During an audition of this engine the pointer is to its audition record; any nonzero quality
    // means HQ.
    return processor.getEngineInternals (engineIndex, quality);
}

void ProcessorCreateHost::setAnalyzerViewsVisible (bool modulation, bool spectrum, bool transfer, bool levels)
{
    auto& analyzer = processor.getAnalyzer();
    analyzer.setAnalyzerViewsVisible (modulation, spectrum, transfer, levels);
    // One visible view is enough to request live data; hiding all four withdraws the request.
    analyzer.setLiveViewsRequested (modulation || spectrum || transfer || levels);
}

bool ProcessorCreateHost::copyAnalyzerSnapshot (AnalyzerSnapshot& destination) const
{
    return processor.getAnalyzer().copyAnalyzerSnapshot (destination);
}

SessionLog* ProcessorCreateHost::getSessionLog()
{
    return processor.getSessionLog();
}
