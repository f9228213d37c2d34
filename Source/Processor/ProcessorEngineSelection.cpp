#include "PluginProcessor.h"

#include "Presets/DefaultsPersistence.h"
#include "Diagnostics/SessionLog.h"
#include "../DSP/ChorusDspEngine.h"
#include "../Engines/CustomEngineManager.h"

#include <cmath>
#include <cstring>

namespace
{
// Log texts of an engine change, prepared so the non-message-thread path
// needs no string building.
constexpr const char* engineLogTexts[10] = { "Green NQ", "Green HQ", "Blue NQ", "Blue HQ", "Red NQ",
                                             "Red HQ",   "Purple NQ", "Purple HQ", "Black NQ", "Black HQ" };

// Profiles that an earlier build wrote for every engine at once; a document
// holding exactly these is replaced by the factory profiles.
//                                            valid  rate   depth  offset  width  mix   color
constexpr EngineParamProfile knownBadProfiles[5] = { { true, 10.0f, 1.0f,  180.0f, 2.0f,  1.0f, 0.99f },
                                                     { true, 2.26f, 0.56f, 55.0f,  1.13f, 0.5f, 0.0f },
                                                     { true, 10.0f, 1.0f,  180.0f, 2.0f,  1.0f, 0.44f },
                                                     { true, 10.0f, 1.0f,  180.0f, 2.0f,  0.5f, 1.0f },
                                                     { true, 10.0f, 1.0f,  180.0f, 2.0f,  0.5f, 1.0f } };

/** Bit of a parameter in the per-parameter masks. */
constexpr uint32_t bitOf (HostParam p) noexcept { return 1u << indexOf (p); }
} // namespace

//==============================================================================
float MarivoluteAudioProcessor::getCurrentParameterValue (const char* id) const noexcept
{
    const auto* row = findHostParam (id);
    return row == nullptr ? 0.0f : getCurrentParameterValue (row->param);
}

float MarivoluteAudioProcessor::getCurrentParameterValue (HostParam param) const noexcept
{
    // Read from the parameter object rather than the tree's raw value: an
    // engine switch off the message thread writes the parameter objects
    // first and lets the message thread announce them later.
    if (auto* p = getParameter (param))
        return p->convertFrom0to1 (p->getValue());
    return 0.0f;
}

void MarivoluteAudioProcessor::logEvent (int type, const char* text)
{
    // Only the holder of the control logs; the audio thread never does.
    if (sessionLog != nullptr)
        sessionLog->log ((SessionLog::EventType) type, juce::String (text));
}

//==============================================================================
void MarivoluteAudioProcessor::enterControl()
{
    controlMutex.lock();
    adoptControl();
}

void MarivoluteAudioProcessor::adoptControl()
{
    if (controlDepth++ == 0)
    {
        const auto self = juce::Thread::getCurrentThreadId();
        controlOwner.store (self);
        controlThreads.add (self);
    }
}

void MarivoluteAudioProcessor::leaveControl()
{
    // The outermost scope settles what other threads recorded meanwhile.
    if (controlDepth == 1)
        settleRequests();

    if (--controlDepth > 0)
    {
        controlMutex.unlock();
        return;
    }
    controlOwner.store (nullptr);
    controlMutex.unlock();

    // A thread that recorded a request while this one held the control found
    // it taken; settle that now unless another thread took the control over.
    for (int attempt = 0; attempt < 3 && anyRequestPending() && ! isBusy() && controlMutex.try_lock(); ++attempt)
    {
        controlDepth = 1;
        controlOwner.store (juce::Thread::getCurrentThreadId());
        settleRequests();
        controlDepth = 0;
        controlOwner.store (nullptr);
        controlMutex.unlock();
    }
}

bool MarivoluteAudioProcessor::ownsControl() const noexcept
{
    return controlOwner.load() == juce::Thread::getCurrentThreadId();
}

bool MarivoluteAudioProcessor::isKnownMessageThread() const noexcept
{
    return knownMessageThread.load() == juce::Thread::getCurrentThreadId();
}

bool MarivoluteAudioProcessor::isMessageThreadNow() noexcept
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    const bool isMessageThread = mm != nullptr && mm->isThisTheMessageThread();
    // The message thread may move (a host's editor run loop takes it over):
    // remember the current one for the lock-free check.
    if (isMessageThread)
        knownMessageThread.store (juce::Thread::getCurrentThreadId());
    return isMessageThread;
}

bool MarivoluteAudioProcessor::anyRequestPending() const noexcept
{
    return ledger.isEngineChangePending() || hqRequested.load() || profileStoreRequested.load();
}

//==============================================================================
void MarivoluteAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    const auto* row = findHostParam (parameterID.toRawUTF8());
    if (row == nullptr)
        return;
    // A value this plug-in announced before the last restore, handed back by
    // the host's own thread after it (never with its audio, and never from
    // this plug-in's message thread, where the faceplate's edits come from):
    // the restored value stands, and the host hears it again.
    if (const auto restored = echoes.takeEcho (indexOf (row->param), newValue);
        restored.has_value() && ! ownsControl() && ! isKnownMessageThread()
        && audioThread.load() != juce::Thread::getCurrentThreadId())
    {
        auto& param = *getParameter (row->param);
        param.setValue (*restored);
        hostValueEdits.fetch_add (1);
        announcements.addNow (announceBitOf (param));
        requestFollowUp();
        return;
    }
    // A Rate other than the one its synced division gave ends the sync (lock-free).
    if (row->param == HostParam::rate && rateSyncBeats.load() > 0.0 && std::abs (newValue - rateSyncValue.load()) > 1.0e-5f)
        rateSyncBeats.store (0.0);
    // A value a program carries, moved by anyone but a restore, a program or
    // a preset (busy) or an announcement of one of their silent writes.
    if (row->stateKey != nullptr && ! isBusy() && ! (ownsControl() && announcing))
        stateManager.noteValueMoved();

    if (ownsControl())
    {
        onOwnChange (*row, newValue);
        return;
    }

    // Any other thread may be the audio thread: record the change lock-free
    // first, so that whoever holds the control settles it.
    recordRequest (*row, newValue);
    settleNowIfThisThreadMay();
}

void MarivoluteAudioProcessor::settleNowIfThisThreadMay()
{
    // The message thread, and a host thread that held the control before
    // and is not the one processing audio, settle at once when the control
    // is free: an engine's profile is then written at the change itself, and
    // the host's next values land after it. Any other thread leaves the
    // change to the next holder (the timer within one tick); the ledger's
    // stamps keep the order either way.
    const auto self = juce::Thread::getCurrentThreadId();
    const bool may = isKnownMessageThread() || (controlThreads.contains (self) && audioThread.load() != self);
    if (may && controlMutex.try_lock())
        const ControlScope adopted (*this, std::adopt_lock);
}

void MarivoluteAudioProcessor::recordRequest (const HostParamRow& row, float newValue) noexcept
{
    switch (row.kind)
    {
        case HostParamKind::engineChoice:
            ledger.noteEngineChange (numHostParams, [this] (int i) { return getCurrentParameterValue ((HostParam) i); });
            return;

        case HostParamKind::toggle:
            hqRequested.store (true);
            return;

        case HostParamKind::value:
            ledger.noteHostValue (indexOf (row.param), newValue);
            hostValueEdits.fetch_add (1);
            // The host has set this value itself: announcing an earlier
            // silent write of it would only echo an older value back.
            announcements.cancel (bitOf (row.param));
            profileStoreRequested.store (true);
            return;
    }
}

void MarivoluteAudioProcessor::onOwnChange (const HostParamRow& row, float newValue)
{
    // Values that this thread announces for earlier silent writes are not changes.
    if (announcing)
        return;

    const bool busy = isBusy();
    switch (row.kind)
    {
        case HostParamKind::engineChoice:
        {
            const int e = clampEngineIndex ((int) newValue);
            logEvent ((int) SessionLog::EventType::ENGINE, engineLogTexts[2 * e + (isHqEnabled() ? 1 : 0)]);
            // The processor's own bulk writes publish once at their end.
            if (busy)
                lastEngineIndex = e;
            else if (e != lastEngineIndex)
            {
                // A change another thread recorded before this one is
                // settled by it: this change's profile goes to every value
                // written until now.
                const SettleUnderWay settling (settlesUnderWay);
                auto change = ledger.takeEngineChange();
                change.at = ledger.now();
                switchEngine (e, change, faceplateChoice);
            }
            return;
        }

        case HostParamKind::toggle:
            logEvent ((int) SessionLog::EventType::HQ_TOGGLE, newValue >= 0.5f ? "HQ on" : "HQ off");
            if (busy)
                return;
            // A one-core engine plays on as it is: nothing to switch.
            if (playsCore2 (lastEngineIndex, newValue >= 0.5f) == liveInternalsHq && liveInternalsEngine == clampEngineIndex (lastEngineIndex))
                return;
            syncEngineInternals();
            selectInternals (lastEngineIndex, newValue >= 0.5f);
            publishInternals();
            publishParameterSnapshot();
            return;

        case HostParamKind::value:
            // Stamped also inside the processor's own bulk writes: a change
            // recorded before a restore never reaches the values it wrote.
            ledger.noteWrite (indexOf (row.param));
            if (busy)
                return;
            // After an engine change another thread asked for, this value
            // belongs to the incoming engine: the settle keeps it.
            if (ledger.isEngineChangePending() && getActiveEngineIndex() != lastEngineIndex)
                settleRequests();
            else
                storeActiveEngineProfile (lastEngineIndex);
            publishParameterSnapshot();
            return;
    }
}

void MarivoluteAudioProcessor::settleRequests()
{
    if (isBusy())
        return;

    const SettleUnderWay settling (settlesUnderWay);
    const auto change = ledger.takeEngineChange();
    const bool engineAsked = change.at != 0;
    const bool hqAsked = hqRequested.exchange (false);
    const bool storeAsked = profileStoreRequested.exchange (false);
    const int e = getActiveEngineIndex();
    const bool hq = isHqEnabled();

    if (engineAsked)
        logEvent ((int) SessionLog::EventType::ENGINE, engineLogTexts[2 * e + (hq ? 1 : 0)]);
    if (hqAsked)
        logEvent ((int) SessionLog::EventType::HQ_TOGGLE, hq ? "HQ on" : "HQ off");

    // Compared, not replayed: whatever the requests were, the parameters say
    // where the processor must be now.
    if (e != lastEngineIndex)
    {
        // Recorded on another thread: the host's change, or a faceplate
        // choice written silently off the message thread.
        switchEngine (e, change, faceplateChoice);
        return;
    }

    // A value recorded just now may have been stored before the last
    // profile write and recorded after it; one repeated by the host's
    // wrapper may have reached the parameter without being recorded.
    bool publish = false;
    {
        const StateManager::Busy switching (stateManager, StateManager::Mode::switchingEngine);
        publish = restoreHostValuesUnderProfile();
    }
    if (playsCore2 (e, hq) != liveInternalsHq)
    {
        syncEngineInternals();
        selectInternals (e, hq);
        publishInternals();
        publish = true;
    }
    if (storeAsked)
    {
        storeActiveEngineProfile (e);
        publish = true;
    }
    if (publish)
        publishParameterSnapshot();
}

void MarivoluteAudioProcessor::switchEngine (int engineIndex, const ChangeLedger::EngineChange& change, bool recallProfile)
{
    const int e = clampEngineIndex (engineIndex);
    const StateManager::Busy switching (stateManager, StateManager::Mode::switchingEngine);

    // A change of engine settles a custom engine the host state named but
    // this machine lacks: from now on another engine is chosen.
    unresolvedCustomEngineId.clear();

    syncEngineInternals();

    // The outgoing engine keeps the values it had when the change was asked
    // for; values written after that belong to the incoming engine.
    if (change.hasOutgoing)
    {
        auto& outgoing = engineParamProfiles[(size_t) clampEngineIndex (lastEngineIndex)];
        for (const auto& row : hostParamTable)
            if (row.profileValue != nullptr)
                outgoing.*row.profileValue = change.outgoing[(size_t) indexOf (row.param)];
        outgoing.valid = true;
    }
    else
    {
        storeActiveEngineProfile (lastEngineIndex);
    }

    lastEngineIndex = e;
    for (auto& written : profileWrites)
        written = {};

    if (recallProfile)
    {
        // The musician chose the engine: its profile goes to every value not
        // written since the choice, as one gesture the host can record.
        const auto since = change.at != 0 ? change.at : ledger.now();
        const auto profile = activeOrFactoryProfile (e);
        bool kept = false;
        for (const auto& row : hostParamTable)
        {
            if (row.profileValue == nullptr)
                continue;
            if (ledger.writtenAfter (indexOf (row.param), since))
                kept = true;
            else if (auto* param = getParameter (row.param))
            {
                writeAnnouncedValue (*param, param->convertTo0to1 (profile.*row.profileValue), true);
                profileWrites[(size_t) indexOf (row.param)] = { since, param->getValue() };
            }
        }
        // The ledger's answer and the write are two steps: a host value that
        // came in between goes back now (or at the settle its record asks for).
        restoreHostValuesUnderProfile();
        if (kept)
            storeActiveEngineProfile (e);
    }
    else
    {
        // The host's change (automation, a generic editor): every value it
        // has set or sends stays, and the incoming engine remembers them.
        storeActiveEngineProfile (e);
    }

    selectInternals (e, isHqEnabled());
    publishInternals();
    publishParameterSnapshot();
}

bool MarivoluteAudioProcessor::restoreHostValuesUnderProfile()
{
    bool restored = false;
    for (const auto& row : hostParamTable)
    {
        auto& written = profileWrites[(size_t) indexOf (row.param)];
        auto* param = getParameter (row.param);
        if (written.since == 0 || param == nullptr)
            continue;
        if (param->getValue() != written.normalised)
        {
            // Written since by anyone (the host, the user, a restore): the
            // profile's value is gone and the newer one stands.
            written.since = 0;
            continue;
        }
        // Only a value the host set after the change, and not voided by a
        // restore since, goes over the profile.
        const auto host = ledger.hostValueOf (indexOf (row.param));
        if (host.at <= written.since || host.at <= ledger.lastRestore())
            continue;
        // The host heard the profile: it hears its own value again.
        writeAnnouncedValue (*param, param->convertTo0to1 (host.value));
        written.since = 0;
        restored = true;
    }
    if (restored)
        storeActiveEngineProfile (lastEngineIndex);
    return restored;
}

void MarivoluteAudioProcessor::writeAnnouncedValue (juce::RangedAudioParameter& param, float normalised, bool asGesture)
{
    if (isMessageThreadNow())
    {
        if (asGesture)
            param.beginChangeGesture();
        param.setValueNotifyingHost (normalised);
        if (asGesture)
            param.endChangeGesture();
        return;
    }

    // From a host thread an announcement would reach the host only with the
    // next processed block, after values it may set meanwhile: the message
    // thread announces it instead, at once.
    param.setValue (normalised);
    announcements.addNow (announceBitOf (param));
    requestFollowUp();
}

uint32_t MarivoluteAudioProcessor::announceBitOf (const juce::RangedAudioParameter& param) const noexcept
{
    for (size_t i = 0; i < parameterTable.size(); ++i)
        if (parameterTable[i] == &param)
            return 1u << i;
    return 0;
}

void MarivoluteAudioProcessor::followUpOnMessageThread()
{
    isMessageThreadNow();
    announcements.noteMessageLoopAnswered();
    const ControlScope control (*this);
    announcePendingValues();
}

void MarivoluteAudioProcessor::announcePendingValues()
{
    announcements.inFlight.store (true);
    if (const auto bits = announcements.take(); bits != 0)
    {
        const juce::ScopedValueSetter<bool> quiet (announcing, true);
        for (size_t i = 0; i < parameterTable.size(); ++i)
            if ((bits & (1u << i)) != 0 && parameterTable[i] != nullptr)
            {
                parameterTable[i]->sendValueChangedMessageToListeners (parameterTable[i]->getValue());
                echoes.noteAnnounced ((int) i, getCurrentParameterValue ((HostParam) i));
            }
    }
    announcements.inFlight.store (false);
}

void MarivoluteAudioProcessor::awaitAnnouncements()
{
    // A host thread waits only while a message thread is there to announce
    // (the timer runs, or the loop has answered: a host may choose a program
    // and read the state before it ever prepares audio), never with the
    // control held (the announcement needs it), and never longer than a
    // bound: a host that keeps the message thread busy gets its state a
    // little later, not never.
    auto waiting = [this] { return announcements.any() || announcements.inFlight.load(); };
    if (! waiting() || ownsControl())
        return;
    if (isMessageThreadNow())
    {
        // The host reads its own copy of the values right after: it must
        // hear now what the state it was given holds. A value it sets later
        // still wins: it reaches the processor after this.
        const ControlScope control (*this);
        announcePendingValues();
        return;
    }
    if (! timerRuns.load() && ! announcements.messageLoopAnswers())
        return;
    requestFollowUp();
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) announcementWaitMs;
    while (waiting() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (1);
    if (waiting())
        announcements.noteMessageLoopSilent();
}

juce::String MarivoluteAudioProcessor::getUnresolvedCustomEngineId() const
{
    const ControlScope control (*this);
    return unresolvedCustomEngineId;
}

//==============================================================================
void MarivoluteAudioProcessor::storeActiveEngineProfile (int engineIndex)
{
    if (engineIndex < 0 || engineIndex > 4)
        return;
    const ControlScope control (*this);
    auto& profile = engineParamProfiles[(size_t) engineIndex];
    for (const auto& row : hostParamTable)
        if (row.profileValue != nullptr && getParameter (row.param) != nullptr)
            profile.*row.profileValue = getCurrentParameterValue (row.param);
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
    const auto profile = activeOrFactoryProfile (engineIndex);
    for (const auto& row : hostParamTable)
        if (row.profileValue != nullptr)
            if (auto* param = getParameter (row.param))
                param->setValueNotifyingHost (param->convertTo0to1 (profile.*row.profileValue));
}

EngineParamProfile MarivoluteAudioProcessor::activeOrFactoryProfile (int engineIndex) const
{
    const auto& stored = engineParamProfiles[(size_t) clampEngineIndex (engineIndex)];
    return stored.valid ? stored : factoryProfileCache[(size_t) clampEngineIndex (engineIndex)];
}

EngineParamProfile MarivoluteAudioProcessor::getFactoryEngineProfile (int engineIndex) const
{
    // Without a document profile: the tuned defaults (the snapshot's).
    const HostValues tunedDefaults;
    const auto stored = DefaultsPersistence::loadFactoryEngineProfileRecord (clampEngineIndex (engineIndex));

    EngineParamProfile p;
    p.valid = stored.found; // the document's own "valid" entry is not consulted
    for (const auto& row : hostParamTable)
    {
        if (row.profileValue == nullptr)
            continue;
        const float value = stored.*row.profileValue;
        const float tuned = stored.found && std::isfinite (value) ? value : tunedDefaults.*row.value;
        p.*row.profileValue = mapFromTunedValue (row.param, tuned);
    }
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
        const auto& p = engineParamProfiles[(size_t) e];
        if (! p.valid)
            return false;
        for (const auto& row : hostParamTable)
            if (row.profileValue != nullptr && ! (std::abs (p.*row.profileValue - knownBadProfiles[e].*row.profileValue) <= 0.0005f))
                return false;
    }

    for (int e = 0; e < 5; ++e)
        engineParamProfiles[(size_t) e] = getFactoryEngineProfile (e);
    return true;
}

//==============================================================================
EngineInternals* MarivoluteAudioProcessor::liveSourceRecord (int engineIndex, bool hq) noexcept
{
    if (isCreateAuditioning (engineIndex))
        return auditionInternals[(size_t) (2 * clampEngineIndex (engineIndex) + (hq ? 1 : 0))].get();
    if (! customEngineId.isNull())
        return hq ? customInternals[1].get() : customInternals[0].get();
    return engineInternals[(size_t) (2 * clampEngineIndex (engineIndex) + (hq ? 1 : 0))].get();
}

bool MarivoluteAudioProcessor::playsOneCore (int engineIndex) const noexcept
{
    const int e = clampEngineIndex (engineIndex);
    if (isCreateAuditioning (e))
        return (auditionOneCoreSlots & (1u << e)) != 0;
    return customOneCore && ! customEngineId.isNull();
}

void MarivoluteAudioProcessor::selectInternals (int engineIndex, bool hq)
{
    if (dspEngine == nullptr)
        return;
    const int c = clampEngineIndex (engineIndex);
    // The quality chosen here is the one the snapshot carries to the DSP
    // engine: the record and the core of one slot always go together.
    hq = playsCore2 (c, hq);
    liveSourceRecord (c, hq)->copyToAtomic (dspEngine->getTuning().getLive());
    liveInternalsHq = hq;
    liveInternalsEngine = c;
}

void MarivoluteAudioProcessor::syncEngineInternals()
{
    if (dspEngine == nullptr)
        return;
    dspEngine->getTuning().getLive().copyToAtomic (*liveSourceRecord (liveInternalsEngine, liveInternalsHq));
}

void MarivoluteAudioProcessor::publishInternals()
{
    if (dspEngine != nullptr)
        dspEngine->getTuning().getMailbox().publish (dspEngine->getTuning().makeSnapshot());
    publishSlotTunings();
}

void MarivoluteAudioProcessor::publishSlotTunings()
{
    if (dspEngine == nullptr || ! (dspEngine->getSwitcher().getPreparedSampleRate() > 0.0))
        return;
    // The slot that plays has its edits in the engine's live record; the
    // others in their own records, as selectInternals would pick them.
    auto& tuning = dspEngine->getTuning();
    auto table = std::make_unique<SlotTuningTable>();
    for (int e = 0; e < numEngines; ++e)
    {
        table->oneCore[(size_t) e] = playsOneCore (e);
        for (const bool hq : { false, true })
        {
            const bool live = e == liveInternalsEngine && hq == liveInternalsHq;
            table->slots[(size_t) (2 * e + (hq ? 1 : 0))] = live ? tuning.makeSnapshot() : tuning.makeSnapshotOf (*liveSourceRecord (e, hq));
        }
    }
    table->valid = true;
    hostSelection.publish (*table);
}

void MarivoluteAudioProcessor::refreshEngineInternals()
{
    if (dspEngine == nullptr)
        return;
    const ControlScope control (*this);
    selectInternals (getActiveEngineIndex(), isHqEnabled());
    publishInternals();
}

EngineInternals* MarivoluteAudioProcessor::getEngineInternals (int engineIndex, int quality) noexcept
{
    if (isCreateAuditioning (engineIndex))
        return auditionInternals[(size_t) (2 * clampEngineIndex (engineIndex) + (quality != 0 ? 1 : 0))].get();
    return engineInternals[(size_t) (2 * clampEngineIndex (engineIndex) + (quality != 0 ? 1 : 0))].get();
}

//==============================================================================
void MarivoluteAudioProcessor::activateCustomEngine (const juce::Uuid& id)
{
    const ControlScope control (*this);
    auto* def = customEngineManager != nullptr ? customEngineManager->findEngine (id) : nullptr;
    if (def == nullptr)
        return;

    endCreateAudition();
    const bool loading = stateManager.isRestoring();
    if (! loading)
        syncEngineInternals();

    // Leaving another custom engine: its edited tuning goes back to the
    // library. Activating the running engine again takes its record as it
    // is now: it may have just been saved, and the running pair would
    // overwrite the saved tuning.
    if (customEngineId != id)
        writeBackCustomInternals();

    customEngineId = id;
    customOneCore = def->visual.hq_control_hidden;
    unresolvedCustomEngineId.clear();
    // The tuning is copied here, on the message thread, so engine and
    // quality switches on any thread never read a library record.
    def->nqTuning->copyToAtomic (*customInternals[0]);
    def->hqTuning->copyToAtomic (*customInternals[1]);

    if (def->defaultPreset.hasDefaults && ! loading)
    {
        const StateManager::Busy switching (stateManager, StateManager::Mode::switchingEngine);
        if (auto* hq = getParameter (HostParam::hq))
            writeAnnouncedValue (*hq, def->defaultPreset.hq ? 1.0f : 0.0f);
        // The definition keeps its values tuned.
        const auto& preset = def->defaultPreset;
        HostValues tuned;
        tuned.rate = preset.rate;
        tuned.depth = preset.depth;
        tuned.offset = preset.offset;
        tuned.width = preset.width;
        tuned.color = preset.color;
        tuned.mix = preset.mix;
        for (const auto& row : hostParamTable)
            if (row.tuned)
                if (auto* p = getParameter (row.param))
                    if (const float value = tuned.*row.value; std::isfinite (value))
                        writeAnnouncedValue (*p, juce::jlimit (0.0f, 1.0f, p->convertTo0to1 (mapFromTunedValue (row.param, value))));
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
    const ControlScope control (*this);
    endCreateAudition();
    if (customEngineId.isNull())
        return;
    syncEngineInternals();
    writeBackCustomInternals();
    customEngineId = juce::Uuid::null();
    customOneCore = false;
    for (int i = 0; i < 10; ++i)
        coreAssignments[(size_t) i] = (uint8_t) i;
    selectInternals (getActiveEngineIndex(), isHqEnabled());
    if (! stateManager.isRestoring())
    {
        publishInternals();
        publishParameterSnapshot();
    }
}

void MarivoluteAudioProcessor::setActiveEngine (int engineIndex)
{
    const ControlScope control (*this);
    endCreateAudition();
    unresolvedCustomEngineId.clear();
    if (! customEngineId.isNull())
        clearCustomEngine();
    // The musician's choice: the engine's profile comes back. Off the message
    // thread the write is silent, so it is settled here, still as the choice.
    const juce::ScopedValueSetter<bool> choosing (faceplateChoice, true);
    if (auto* p = getParameter (HostParam::engineColor))
        writeAnnouncedValue (*p, p->convertTo0to1 ((float) clampEngineIndex (engineIndex)), true);
    settleRequests();
}

//==============================================================================
bool MarivoluteAudioProcessor::setCoreAssignment (int engineIndex, bool hq, int coreId)
{
    const ControlScope control (*this);
    const int slot = 2 * clampEngineIndex (engineIndex) + (hq ? 1 : 0);
    if (coreId > 16 || coreId < 0)
        coreId = coreAssignments[(size_t) slot];

    bool shared = false;
    for (int i = 0; i < 10; ++i)
        if (i != slot && coreAssignments[(size_t) i] == coreId)
            shared = true;

    auto next = coreAssignments;
    next[(size_t) slot] = (uint8_t) coreId;
    // Ready before any snapshot can name it.
    dspEngine->prepareAssignedCores (next.data());
    coreAssignments[(size_t) slot] = (uint8_t) coreId;
    publishParameterSnapshot();
    return shared;
}

void MarivoluteAudioProcessor::setCoreAssignments (const std::array<uint8_t, 10>& ids)
{
    const ControlScope control (*this);
    if (ids == coreAssignments)
        return;
    // Ready before any snapshot can name them.
    dspEngine->prepareAssignedCores (ids.data());
    coreAssignments = ids;
    if (! stateManager.isRestoring())
        publishParameterSnapshot();
}

void MarivoluteAudioProcessor::setModularCoresEnabled (bool enabled)
{
    const ControlScope control (*this);
    if (enabled == modularCoresEnabled)
        return;
    modularCoresEnabled = enabled;
    if (! stateManager.isRestoring())
        publishParameterSnapshot();
}
