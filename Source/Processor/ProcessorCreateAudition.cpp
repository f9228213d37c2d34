#include "PluginProcessor.h"
#include "../DSP/ChorusDspEngine.h"

void MarivoluteAudioProcessor::beginCreateAudition (int engineIndex)
{
    const ControlScope control (*this);
    const int e = clampEngineIndex (engineIndex);
    if (isCreateAuditioning (e))
        return;

    if (! isCreateAuditionActive())
    {
        auditionSavedCores = coreAssignments;
        auditionSavedModular = modularCoresEnabled;
    }

    // Live edits belong to the record that played them; the pair starts from
    // that record as it is now. Records are made once and never freed, so a
    // pointer that getEngineInternals handed out stays valid.
    syncEngineInternals();
    const bool oneCore = playsOneCore (e);
    for (int q = 0; q < 2; ++q)
    {
        auto& record = auditionInternals[(size_t) (2 * e + q)];
        if (record == nullptr)
            record = std::make_unique<EngineInternals>();
        liveSourceRecord (e, q != 0)->copyToAtomic (*record);
    }
    if (oneCore)
        auditionOneCoreSlots |= 1u << e;
    else
        auditionOneCoreSlots &= ~(1u << e);
    auditionSlots.fetch_or (1u << e);
}

void MarivoluteAudioProcessor::setCreateAuditionOneCore (int engineIndex, bool oneCore)
{
    const ControlScope control (*this);
    const int e = clampEngineIndex (engineIndex);
    if (! isCreateAuditioning (e))
        return;
    const auto bit = 1u << e;
    const auto next = oneCore ? (auditionOneCoreSlots | bit) : (auditionOneCoreSlots & ~bit);
    if (next == auditionOneCoreSlots)
        return;
    auditionOneCoreSlots = next;

    // The HQ state may now select another core on the slot that plays.
    if (liveInternalsEngine == e && ! isBusy() && playsCore2 (e, isHqEnabled()) != liveInternalsHq)
    {
        syncEngineInternals();
        selectInternals (e, isHqEnabled());
        publishInternals();
        publishParameterSnapshot();
    }
}

void MarivoluteAudioProcessor::endCreateAudition()
{
    const ControlScope control (*this);
    if (! isCreateAuditionActive())
        return;

    const bool playedAudition = isCreateAuditioning (liveInternalsEngine);
    auditionSlots.store (0);
    auditionOneCoreSlots = 0;
    dspEngine->prepareAssignedCores (auditionSavedCores.data());
    coreAssignments = auditionSavedCores;
    modularCoresEnabled = auditionSavedModular;

    // The engine's live tuning must stop holding auditioned values at once,
    // even inside a load: a later sync would otherwise write them into the
    // record that plays now.
    // The slot's own engine decides again what its HQ state plays.
    if (playedAudition)
        selectInternals (liveInternalsEngine, isHqEnabled());
    if (! isBusy())
    {
        publishInternals();
        publishParameterSnapshot();
    }
}
