#include "PluginProcessor.h"

#include "DefaultsPersistence.h"
#include "SessionLog.h"
#include "../DSP/ChorusDspEngine.h"
#include "../Engines/CustomEngineManager.h"

#include <cmath>

namespace
{
constexpr const char* profileParameterIds[6] = { "rate", "depth", "offset", "width", "mix", "color" };

// Log texts of an engine change, prepared so the non-message-thread path
// needs no string building.
constexpr const char* engineLogTexts[10] = { "Green NQ", "Green HQ", "Blue NQ", "Blue HQ", "Red NQ",
                                             "Red HQ",   "Purple NQ", "Purple HQ", "Black NQ", "Black HQ" };

struct KnownBadRow
{
    float rate, depth, offset, width, mix, color;
};

// Profiles that an earlier build wrote for every engine at once; a document
// holding exactly these is replaced by the factory profiles.
constexpr KnownBadRow knownBadProfiles[5] = {
    { 10.0f, 1.0f, 180.0f, 2.0f, 1.0f, 0.99f },
    { 2.26f, 0.56f, 55.0f, 1.13f, 0.5f, 0.0f },
    { 10.0f, 1.0f, 180.0f, 2.0f, 1.0f, 0.44f },
    { 10.0f, 1.0f, 180.0f, 2.0f, 0.5f, 1.0f },
    { 10.0f, 1.0f, 180.0f, 2.0f, 0.5f, 1.0f },
};

float* profileField (EngineParamProfile& p, int i) noexcept
{
    float* fields[6] = { &p.rate, &p.depth, &p.offset, &p.width, &p.mix, &p.color };
    return fields[i];
}
} // namespace

//==============================================================================
float MarivoluteAudioProcessor::getCurrentParameterValue (const char* id) const noexcept
{
    // Read from the parameter object rather than the tree's raw value: an
    // engine switch off the message thread writes the parameter objects
    // first and lets the message thread announce them later.
    if (auto* p = findParameter (id))
        return p->convertFrom0to1 (p->getValue());
    return 0.0f;
}

void MarivoluteAudioProcessor::logEvent (int type, const char* text)
{
    if (sessionLog == nullptr)
        return;
    const auto eventType = (SessionLog::EventType) type;
    if (isOnMessageThread())
        sessionLog->log (eventType, juce::String (text));
    else
        sessionLog->tryLog (eventType, text);
}

void MarivoluteAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    const bool busy = applyingSnapshot.load() || restoringState.load() || switchingEngine.load();

    if (parameterID == "engineColor")
    {
        const int e = clampEngineIndex ((int) newValue);
        logEvent ((int) SessionLog::EventType::ENGINE, engineLogTexts[2 * e + (isHqEnabled() ? 1 : 0)]);

        if (busy)
        {
            lastEngineIndex = e;
            return;
        }

        switchingEngine.store (true);
        struct ClearOnExit
        {
            std::atomic<bool>& flag;
            ~ClearOnExit() { flag.store (false); }
        } clearOnExit { switchingEngine };

        // A user-driven engine change settles a custom engine the host state
        // named but this machine lacks: from now on another engine is chosen.
        unresolvedCustomEngineId.clear();

        syncEngineInternals();
        storeActiveEngineProfile (lastEngineIndex);
        lastEngineIndex = e;
        applyActiveEngineProfile (e);
        selectInternals (e, isHqEnabled());
        publishInternals();
        publishParameterSnapshot();
        return;
    }

    if (parameterID == "hq")
    {
        logEvent ((int) SessionLog::EventType::HQ_TOGGLE, newValue >= 0.5f ? "HQ on" : "HQ off");
        if (busy)
            return;
        syncEngineInternals();
        selectInternals (getActiveEngineIndex(), newValue >= 0.5f);
        publishInternals();
        publishParameterSnapshot();
        return;
    }

    if (busy)
        return;

    for (auto* id : { "rate", "depth", "offset", "width", "color", "mix", "outputTrim" })
    {
        if (parameterID == id)
        {
            storeActiveEngineProfile (getActiveEngineIndex());
            publishParameterSnapshot();
            return;
        }
    }
}

//==============================================================================
void MarivoluteAudioProcessor::storeActiveEngineProfile (int engineIndex)
{
    if (engineIndex < 0 || engineIndex > 4)
        return;
    auto& profile = engineParamProfiles[(size_t) engineIndex];
    for (int i = 0; i < 6; ++i)
        if (findParameter (profileParameterIds[i]) != nullptr)
            *profileField (profile, i) = getCurrentParameterValue (profileParameterIds[i]);
    profile.valid = true;
}

void MarivoluteAudioProcessor::applyStartupEngineProfile (int engineIndex)
{
    if (engineIndex < 0 || engineIndex > 4)
        return;

    // Nobody listens yet (the host attaches after construction), so the
    // values are written at once whatever the thread, and nothing is left
    // to announce later: a later announcement would reach the host as an
    // edit of values it may have set or restored meanwhile.
    auto profile = activeOrFactoryProfile (engineIndex);
    for (int i = 0; i < 6; ++i)
        if (auto* param = findParameter (profileParameterIds[i]))
            param->setValueNotifyingHost (param->convertTo0to1 (*profileField (profile, i)));
}

EngineParamProfile MarivoluteAudioProcessor::activeOrFactoryProfile (int engineIndex) const
{
    const auto& stored = engineParamProfiles[(size_t) clampEngineIndex (engineIndex)];
    return stored.valid ? stored : factoryProfileCache[(size_t) clampEngineIndex (engineIndex)];
}

void MarivoluteAudioProcessor::applyActiveEngineProfile (int engineIndex)
{
    if (engineIndex < 0 || engineIndex > 4)
        return;

    auto profile = activeOrFactoryProfile (engineIndex);

    const bool onMessageThread = isOnMessageThread();

    for (int i = 0; i < 6; ++i)
    {
        auto* param = findParameter (profileParameterIds[i]);
        if (param == nullptr)
            continue;
        const float normalised = param->convertTo0to1 (*profileField (profile, i));
        if (onMessageThread)
        {
            param->setValueNotifyingHost (normalised);
        }
        else
        {
            // Off the message thread (host automation on the audio thread)
            // the value is stored without notifying: notification takes
            // JUCE's listener locks. The message thread announces it.
            param->setValue (normalised);
            pendingParameterAnnounce.store (true);
        }
    }

    if (wrapperType == juce::AudioProcessor::wrapperType_VST3)
        reannounceParameters.store (true);
}

void MarivoluteAudioProcessor::flushPendingParameterAnnounce()
{
    if (! pendingParameterAnnounce.exchange (false))
        return;
    const bool wasSwitching = switchingEngine.exchange (true);
    for (auto* id : profileParameterIds)
        if (auto* p = findParameter (id))
            p->sendValueChangedMessageToListeners (p->getValue());
    switchingEngine.store (wasSwitching);
}

EngineParamProfile MarivoluteAudioProcessor::getFactoryEngineProfile (int engineIndex) const
{
    EngineParamProfile p;
    float tuned[6] = { 1.0f, 0.5f, 90.0f, 1.0f, 0.5f, 0.5f }; // rate, depth, offset, width, mix, color

    const auto stored = DefaultsPersistence::loadFactoryEngineProfileRecord (clampEngineIndex (engineIndex));
    if (stored.found)
    {
        // The document's own "valid" entry is not consulted.
        p.valid = true;
        const float values[6] = { stored.rate, stored.depth, stored.offset, stored.width, stored.mix, stored.color };
        for (int i = 0; i < 6; ++i)
            if (std::isfinite (values[i]))
                tuned[i] = values[i];
    }

    for (int i = 0; i < 6; ++i)
        *profileField (p, i) = mapFromTunedValue (profileParameterIds[i], tuned[i]);
    return p;
}

void MarivoluteAudioProcessor::refreshFactoryProfileCache()
{
    for (int e = 0; e < 5; ++e)
        factoryProfileCache[(size_t) e] = getFactoryEngineProfile (e);
}

bool MarivoluteAudioProcessor::replaceKnownBadProfiles()
{
    for (int e = 0; e < 5; ++e)
    {
        auto& p = engineParamProfiles[(size_t) e];
        const auto& bad = knownBadProfiles[e];
        const float badValues[6] = { bad.rate, bad.depth, bad.offset, bad.width, bad.mix, bad.color };
        if (! p.valid)
            return false;
        for (int i = 0; i < 6; ++i)
            if (! (std::abs (*profileField (p, i) - badValues[i]) <= 0.0005f))
                return false;
    }

    for (int e = 0; e < 5; ++e)
        engineParamProfiles[(size_t) e] = getFactoryEngineProfile (e);
    return true;
}

//==============================================================================
EngineInternals* MarivoluteAudioProcessor::liveSourceRecord (int engineIndex, bool hq) noexcept
{
    if (! customEngineId.isNull())
        return hq ? customInternals[1].get() : customInternals[0].get();
    return engineInternals[(size_t) (2 * clampEngineIndex (engineIndex) + (hq ? 1 : 0))].get();
}

void MarivoluteAudioProcessor::selectInternals (int engineIndex, bool hq)
{
    if (dspEngine == nullptr)
        return;
    const int c = clampEngineIndex (engineIndex);
    liveSourceRecord (c, hq)->copyToAtomic (dspEngine->getLiveInternals());
    liveInternalsHq = hq;
    liveInternalsEngine = c;
}

void MarivoluteAudioProcessor::syncEngineInternals()
{
    if (dspEngine == nullptr)
        return;
    dspEngine->getLiveInternals().copyToAtomic (*liveSourceRecord (liveInternalsEngine, liveInternalsHq));
}

void MarivoluteAudioProcessor::publishInternals()
{
    if (dspEngine != nullptr)
        dspEngine->getInternalsMailbox().publish (dspEngine->makeInternalsSnapshot());
}

void MarivoluteAudioProcessor::refreshEngineInternals()
{
    if (dspEngine == nullptr)
        return;
    selectInternals (getActiveEngineIndex(), isHqEnabled());
    publishInternals();
}

EngineInternals* MarivoluteAudioProcessor::getEngineInternals (int engineIndex, int quality) noexcept
{
    return engineInternals[(size_t) (2 * clampEngineIndex (engineIndex) + (quality != 0 ? 1 : 0))].get();
}

//==============================================================================
void MarivoluteAudioProcessor::activateCustomEngine (const juce::Uuid& id)
{
    auto* def = customEngineManager != nullptr ? customEngineManager->findEngine (id) : nullptr;
    if (def == nullptr)
        return;

    const bool loading = restoringState.load() || applyingSnapshot.load();
    if (! loading)
        syncEngineInternals();

    // Leaving another custom engine: its edited tuning goes back to the library.
    writeBackCustomInternals();

    customEngineId = id;
    unresolvedCustomEngineId.clear();
    // The tuning is copied here, on the message thread, so engine and
    // quality switches on any thread never read a library record.
    def->nqTuning->copyToAtomic (*customInternals[0]);
    def->hqTuning->copyToAtomic (*customInternals[1]);

    if (def->defaultPreset.hasDefaults && ! loading)
    {
        switchingEngine.store (true);
        if (auto* hq = findParameter ("hq"))
            hq->setValueNotifyingHost (def->defaultPreset.hq ? 1.0f : 0.0f);
        const float values[6] = { def->defaultPreset.rate, def->defaultPreset.depth, def->defaultPreset.offset,
                                  def->defaultPreset.width, def->defaultPreset.color, def->defaultPreset.mix };
        const char* ids[6] = { "rate", "depth", "offset", "width", "color", "mix" };
        for (int i = 0; i < 6; ++i)
            if (auto* p = findParameter (ids[i]))
                if (std::isfinite (values[i]))
                    p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, p->convertTo0to1 (mapFromTunedValue (ids[i], values[i]))));
        switchingEngine.store (false);
    }

    const int e = getActiveEngineIndex();
    if (! loading)
    {
        auto copy = coreAssignments;
        copy[(size_t) (2 * e)] = def->nqCore;
        copy[(size_t) (2 * e + 1)] = def->hqCore;
        setCoreAssignments (copy);
        if (! modularCoresEnabled)
            setModularCoresEnabled (true);
    }

    selectInternals (e, isHqEnabled());

    if (! loading)
    {
        publishInternals();
        publishParameterSnapshot();
    }
}

void MarivoluteAudioProcessor::writeBackCustomInternals()
{
    if (customEngineId.isNull() || customEngineManager == nullptr)
        return;
    if (auto* def = customEngineManager->findEngine (customEngineId))
    {
        customInternals[0]->copyToAtomic (*def->nqTuning);
        customInternals[1]->copyToAtomic (*def->hqTuning);
    }
}

void MarivoluteAudioProcessor::clearCustomEngine()
{
    if (customEngineId.isNull())
        return;
    syncEngineInternals();
    writeBackCustomInternals();
    customEngineId = juce::Uuid::null();
    for (int i = 0; i < 10; ++i)
        coreAssignments[(size_t) i] = (uint8_t) i;
    selectInternals (getActiveEngineIndex(), isHqEnabled());
    if (! (restoringState.load() || applyingSnapshot.load()))
    {
        publishInternals();
        publishParameterSnapshot();
    }
}

void MarivoluteAudioProcessor::setActiveEngine (int engineIndex)
{
    unresolvedCustomEngineId.clear();
    if (! customEngineId.isNull())
        clearCustomEngine();
    setEngineColorParameter (engineIndex);
}

void MarivoluteAudioProcessor::setEngineColorParameter (int engineIndex)
{
    if (auto* p = findParameter ("engineColor"))
        p->setValueNotifyingHost (p->convertTo0to1 ((float) clampEngineIndex (engineIndex)));
}

//==============================================================================
bool MarivoluteAudioProcessor::setCoreAssignment (int engineIndex, bool hq, int coreId)
{
    const int slot = 2 * clampEngineIndex (engineIndex) + (hq ? 1 : 0);
    if (coreId > 16 || coreId < 0)
        coreId = coreAssignments[(size_t) slot];

    bool shared = false;
    for (int i = 0; i < 10; ++i)
        if (i != slot && coreAssignments[(size_t) i] == coreId)
            shared = true;

    coreAssignments[(size_t) slot] = (uint8_t) coreId;
    publishParameterSnapshot();
    return shared;
}

void MarivoluteAudioProcessor::setCoreAssignments (const std::array<uint8_t, 10>& ids)
{
    if (ids == coreAssignments)
        return;
    coreAssignments = ids;
    if (! (restoringState.load() || applyingSnapshot.load()))
        publishParameterSnapshot();
}

void MarivoluteAudioProcessor::setModularCoresEnabled (bool enabled)
{
    if (enabled == modularCoresEnabled)
        return;
    modularCoresEnabled = enabled;
    if (! (restoringState.load() || applyingSnapshot.load()))
        publishParameterSnapshot();
}
