#include "PluginProcessor.h"

#include "StateSnapshot.h"
#include "Presets/PresetManager.h"
#include "../Util/JsonText.h"
#include "../Engines/CustomEngineManager.h"

#include <cmath>

namespace
{
juce::var makeProfilesObject (const std::array<EngineParamProfile, 5>& profiles)
{
    auto* root = new juce::DynamicObject();
    for (int e = 0; e < 5; ++e)
    {
        const auto& p = profiles[(size_t) e];
        auto* o = new juce::DynamicObject();
        o->setProperty ("valid", p.valid);
        for (const auto& row : hostParamTable)
            if (row.profileValue != nullptr)
                o->setProperty (row.id, p.*row.profileValue);
        root->setProperty (MarivoluteAudioProcessor::engineKeys[e], juce::var (o));
    }
    return juce::var (root);
}
} // namespace

//==============================================================================
void MarivoluteAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    writeStateInformation (destData);
    // A host compares the state with its own copy of the values, which it
    // reads right after: values a settle wrote here off the message thread
    // reach it first.
    awaitAnnouncements();
}

void MarivoluteAudioProcessor::writeStateInformation (juce::MemoryBlock& destData)
{
    const double t0 = juce::Time::getMillisecondCounterHiRes();
    const ControlScope control (*this);
    // The host hands back what it held before it reads a state: nothing of
    // an earlier announcement is left to come.
    echoes.endWatch();
    // A change another thread asked for is settled first, so that the state
    // holds what plays from now on.
    settleRequests();
    storeActiveEngineProfile (lastEngineIndex);

    auto state = parameters.copyState();
    // The parameter objects hold what plays; the tree learns a value only
    // once its change has been announced. Reading the state takes the values
    // from the objects and announces nothing: an announcement from here would
    // reach the host later as an edit and overwrite what it set meanwhile.
    for (auto child : state)
        if (child.hasType ("PARAM"))
            if (auto* param = findParameter (child.getProperty ("id").toString().toRawUTF8()))
            {
                // A host may automate a parameter to anything; a state never
                // carries a value that would be refused when read back.
                const auto v = param->convertFrom0to1 (param->getValue());
                child.setProperty ("value", std::isfinite (v) ? v : param->convertFrom0to1 (param->getDefaultValue()), nullptr);
            }
    state.setProperty ("currentProgram", stateManager.getProgram(), nullptr);
    state.setProperty ("modularCoresEnabled", modularCoresEnabled, nullptr);
    state.setProperty ("coreAssignmentsJson", marivolute::jsontext::toText (coreAssignmentsToVar (coreAssignments), marivolute::jsontext::Layout::linesCrLf, 15), nullptr);
    if (! customEngineId.isNull())
        state.setProperty ("customEngineId", customEngineId.toString(), nullptr);
    else if (unresolvedCustomEngineId.isNotEmpty())
        state.setProperty ("customEngineId", unresolvedCustomEngineId, nullptr);
    else
        state.removeProperty ("customEngineId", nullptr);
    state.setProperty ("engineParamProfilesJson", marivolute::jsontext::toText (makeProfilesObject (engineParamProfiles), marivolute::jsontext::Layout::linesCrLf, 15), nullptr);
    if (const double sync = rateSyncBeats.load(); sync > 0.0)
        state.setProperty ("rateSyncBeats", sync, nullptr);
    else
        state.removeProperty ("rateSyncBeats", nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);

    appendLoadTrace ("processor_get_state_information_ms", juce::Time::getMillisecondCounterHiRes() - t0,
                     "bytes=" + juce::String ((juce::int64) destData.getSize()));
}

void MarivoluteAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const double t0 = juce::Time::getMillisecondCounterHiRes();
    bool applied = false;
    {
        const ControlScope control (*this);
        if (const auto snapshot = decodeState (data, sizeInBytes, parameters, getNumPrograms()))
            applied = applyState (*snapshot);
    }
    appendLoadTrace ("processor_set_state_information_ms", juce::Time::getMillisecondCounterHiRes() - t0,
                     "bytes=" + juce::String (sizeInBytes) + ",applied=" + (applied ? "1" : "0"));
    if (applied)
        appendLoadTrace ("processor_post_state_params", 0.0, formatStartupParams ("source=host_state"));
}

bool MarivoluteAudioProcessor::findInstalledEngine (const juce::Uuid& id)
{
    if (customEngineManager == nullptr)
        return false;
    if (customEngineManager->findEngine (id) != nullptr)
        return true;
    // The library is the process's, read when its first instance loaded: an
    // engine installed since is on disk but not yet in it. One look at the
    // folder's stamp, and only what changed is read.
    customEngineManager->refreshFromDisk();
    return customEngineManager->findEngine (id) != nullptr;
}

bool MarivoluteAudioProcessor::applyState (const StateSnapshot& s)
{
    using Source = StateSnapshot::Source;
    const ControlScope control (*this);
    {
        const StateManager::Busy restoring (stateManager, StateManager::Mode::restoring);
        // What other threads recorded before the restore is void: a settle
        // that runs after it never writes older values over the restored ones.
        ledger.supersede();
        endCreateAudition();
        // The running custom engine goes first: leaving it resets the core
        // assignments, which then come from the state.
        if (! customEngineId.isNull())
            clearCustomEngine();

        // The tree form's tree becomes the parameters' state, and each value
        // goes to its parameter object, which the audio path reads. A host
        // restores a state knowing its values; a program moves values the
        // host must hear of.
        if (s.source == Source::tree)
            parameters.replaceState (s.tree);
        for (const auto& row : hostParamTable)
            if (auto* p = getParameter (row.param); p != nullptr && s.values[(size_t) indexOf (row.param)].has_value())
            {
                const auto normalised = juce::jlimit (0.0f, 1.0f, p->convertTo0to1 (*s.values[(size_t) indexOf (row.param)]));
                if (s.source == Source::program)
                    writeAnnouncedValue (*p, normalised);
                else
                    p->setValueNotifyingHost (normalised);
            }
        if (s.profiles.isObject())
            applyEngineParamProfiles (s.profiles);
        setModularCoresEnabled (s.modularCoresEnabled);
        setCoreAssignments (s.coreAssignments);

        unresolvedCustomEngineId.clear();
        if (const juce::Uuid id (juce::String (s.customEngineId).trim()); ! id.isNull())
        {
            if (findInstalledEngine (id))
                activateCustomEngine (id);
            else
                unresolvedCustomEngineId = id.toString(); // kept for the next save
        }
        // A synced Rate plays on from the restored Rate (setRateSync refuses
        // what is no division); a state of another form carries none.
        if (s.source != Source::program)
            setRateSync (s.rateSyncBeats);
        if (s.source == Source::earlierForm && presetManager != nullptr)
            presetManager->clearCurrentPreset();
        // What this plug-in announced before may still wait in the host, to
        // come back over the values written here.
        echoes.watch (numHostParams, [this] (int i) { return parameterTable[(size_t) i]->getValue(); });
    }

    // A state names its program, or keeps the current one, whatever values
    // it holds: the host reads that program back, and writing it back must
    // change nothing.
    stateManager.chooseProgram (s.program.value_or (stateManager.getProgram()));
    lastEngineIndex = getActiveEngineIndex();
    storeActiveEngineProfile (lastEngineIndex);
    selectInternals (lastEngineIndex, isHqEnabled());
    publishInternals();
    publishParameterSnapshot();
    return true;
}
