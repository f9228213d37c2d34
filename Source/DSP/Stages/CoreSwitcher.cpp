/*
 * Runs the hand-over between chorus cores as a state machine counted in samples. request picks a
 * core through findCore, resets it and starts a silent pre-roll; endSubBlock counts that down,
 * promotes the core, then counts down the crossfade whose weights beginSubBlock fills. Sub-blocks
 * may not run past samplesToNextChange, and what takeWaitingRequest returns goes back into
 * request. Ready flags, set with release and read with acquire, carry newly prepared modular cores
 * over to the audio thread. settle and jumpTo end a switch under way and make the recorded
 * selection audible at once.
 */
#include "CoreSwitcher.h"
#include "../Cores/FacelessTuning.h"

#include <algorithm>
#include <cmath>

CoreSwitcher::CoreSwitcher()
{
    for (int s = 0; s < numSlots; ++s)
        defaultCores[(size_t) s] = createChorusCore ((uint8_t) s);
    // Laid out slot by slot with numCoreIds entries each, so core id c of slot s sits at s *
    // numCoreIds + c: index 40 is slot 2, id 6.
    for (int i = 0; i < numSlots * numCoreIds; ++i)
        modularCores[(size_t) i] = createChorusCore ((uint8_t) (i % numCoreIds));

    uint8_t id = 0;
    activeCore = findCore ({}, &id);
    activeCoreId = pendingCoreId = previousCoreId = id;
}

CoreSwitcher::~CoreSwitcher() = default;

// Leaves the switch state and the latencies as they were; a reset afterwards works the latencies
// out again for the new sample rate.
void CoreSwitcher::prepare (const juce::dsp::ProcessSpec& spec, const TuningView& tuning)
{
    sampleRate = spec.sampleRate;
    preparedSpec = spec;
    // Random cores prepared later are seeded as if prepared now (tests).
    testSeedAtPrepare = faceless::getProcessWideTestSeed();
    for (auto& c : defaultCores)
        if (c != nullptr)
            c->prepare (spec, tuning);
    for (int i = 0; i < numSlots * numCoreIds; ++i)
    {
        const bool assigned = coreAssignments[(size_t) (i / numCoreIds)] == i % numCoreIds;
        auto& core = modularCores[(size_t) i];
        // A core prepared earlier but no longer assigned is prepared again too: its flag is still
        // set, and its buffers would otherwise stay sized for the old spec.
        if (core == nullptr || ! (assigned || modularReady[(size_t) i].load()))
            continue;
        // The flag is down while the buffers change, so findCore falls back to the default core
        // instead of handing this one out.
        modularReady[(size_t) i].store (false);
        core->prepare (spec, tuning);
        modularReady[(size_t) i].store (true, std::memory_order_release);
    }

    // computeCrossfadeWeights writes here without a bounds check, so no sub-block may be longer
    // than maximumBlockSize.
    newWeights.assign ((size_t) spec.maximumBlockSize, 0.0f);
    oldWeights.assign ((size_t) spec.maximumBlockSize, 0.0f);
}

void CoreSwitcher::reset() noexcept
{
    for (auto& c : defaultCores)
        if (c != nullptr)
            c->reset();
    for (int i = 0; i < numSlots * numCoreIds; ++i)
        if (modularCores[(size_t) i] != nullptr && modularReady[(size_t) i].load (std::memory_order_acquire))
            modularCores[(size_t) i]->reset();
    settle();
}

void CoreSwitcher::resetAudible() noexcept
{
    // Every other core is reset when it is switched in (request, jumpTo), so
    // clearing the idle cores' rings here, each sized by the sample rate,
    // would only cost time in the block where playback starts.
    uint8_t id = 0;
    if (auto* c = findCore (getSelection(), &id))
        c->reset();
    settle();
}

// Works from the recorded selection, so a request still pre-rolling or waiting plays at once. It
// resets no core itself; its callers do that first.
void CoreSwitcher::settle() noexcept
{
    kept = {};
    crossfadeActive = false;
    deferredRequest = false;
    crossfadeRemaining = crossfadeLength = crossfadeSamples = 0;
    preRollRemaining = preRollLength = 0;
    previousCore = nullptr;
    pendingCore = nullptr;

    uint8_t id = 0;
    activeCore = findCore (getSelection(), &id);
    activeCoreId = pendingCoreId = previousCoreId = id;
    pendingEngineIndex = engineIndex;
    pendingHq = hqEnabled;
    pendingModular = modularEnabled;

    wetLatency = dryLatency = dryLatencyOld = coreWetLatencySamples (activeCoreId, sampleRate);
    dryTapCrossfade = false;
}

bool CoreSwitcher::areAssignedCoresPrepared (const uint8_t* tenCoreIds) const noexcept
{
    if (tenCoreIds == nullptr || preparedSpec.sampleRate <= 0.0)
        return true;
    // Ids of 17 or more name no core and are skipped, because findCore replaces them with the
    // slot's own number.
    for (int s = 0; s < numSlots; ++s)
        if (tenCoreIds[s] < numCoreIds
            && ! modularReady[(size_t) (s * numCoreIds + tenCoreIds[s])].load (std::memory_order_acquire))
            return false;
    return true;
}

void CoreSwitcher::prepareAssignedCores (const uint8_t* tenCoreIds, const TuningView& tuning)
{
    if (tenCoreIds == nullptr || preparedSpec.sampleRate <= 0.0)
        return;
    // The seed is process-wide, so it is swapped in just for these prepares and put back at the
    // end.
    const auto seedNow = faceless::getProcessWideTestSeed();
    if (testSeedAtPrepare != 0)
        faceless::setProcessWideTestSeed (testSeedAtPrepare);
    for (int s = 0; s < numSlots; ++s)
    {
        if (tenCoreIds[s] >= numCoreIds)
            continue;
        const auto i = (size_t) (s * numCoreIds + tenCoreIds[s]);
        // Skipping ready cores is what lets this run beside the audio thread: a ready core may be
        // playing.
        if (modularCores[i] == nullptr || modularReady[i].load (std::memory_order_acquire))
            continue;
        modularCores[i]->prepare (preparedSpec, tuning);
        modularCores[i]->reset();
        // Set last, so that the acquire in findCore sees the finished buffers and the reset.
        // Nothing switches by itself: the core is picked up at the next request, jumpTo or settle.
        modularReady[i].store (true, std::memory_order_release);
    }
    if (testSeedAtPrepare != 0)
        faceless::setProcessWideTestSeed (seedNow);
}

bool CoreSwitcher::isModularCorePrepared (int engine, int quality, int coreId) const noexcept
{
    if (! juce::isPositiveAndBelow (engine, numEngines) || ! juce::isPositiveAndBelow (quality, numQualities)
        || ! juce::isPositiveAndBelow (coreId, numCoreIds))
        return false;
    return modularReady[(size_t) ((engine * numQualities + quality) * numCoreIds + coreId)].load (std::memory_order_acquire);
}

//==============================================================================
ChorusCore* CoreSwitcher::findCore (const CoreSelection& selection, uint8_t* coreId) const noexcept
{
    const int e = juce::jlimit (0, numEngines - 1, selection.engine);
    // Each engine has two slots, hq being the odd one: engine 3 with hq is slot 7, and core id 12
    // there is modular index 7 * 17 + 12 = 131.
    const int s = 2 * e + (selection.hq ? 1 : 0);
    if (selection.modular)
    {
        int id = coreAssignments[(size_t) s];
        if (id >= numCoreIds)
            id = s;
        // A core whose buffers are not ready yet is never run: the slot's
        // default core plays until it is.
        const auto i = (size_t) (s * numCoreIds + id);
        // Before the first prepare no flag is set, so an existing core is returned regardless.
        if (auto* core = modularCores[i].get(); core != nullptr
            && (preparedSpec.sampleRate <= 0.0 || modularReady[i].load (std::memory_order_acquire)))
        {
            if (coreId != nullptr)
                *coreId = (uint8_t) id;
            return core;
        }
    }
    // A fallback reports the slot number, not the assigned id, so the latency and fade class
    // looked up from it match the core that really plays.
    if (coreId != nullptr)
        *coreId = (uint8_t) s;
    return defaultCores[(size_t) s].get();
}

ChorusCore* CoreSwitcher::getDefaultCore (int slot) const noexcept
{
    return juce::isPositiveAndBelow (slot, numSlots) ? defaultCores[(size_t) slot].get() : nullptr;
}

ChorusCore* CoreSwitcher::getModularCore (int engine, int quality, int coreId) const noexcept
{
    if (! juce::isPositiveAndBelow (engine, numEngines) || ! juce::isPositiveAndBelow (quality, numQualities)
        || ! juce::isPositiveAndBelow (coreId, numCoreIds))
        return nullptr;
    return modularCores[(size_t) ((engine * numQualities + quality) * numCoreIds + coreId)].get();
}

int CoreSwitcher::getActiveCoreId() const noexcept
{
    if (activeCore != nullptr)
        return activeCoreId;
    const int e = juce::jlimit (0, numEngines - 1, engineIndex);
    const int s = 2 * e + (hqEnabled ? 1 : 0);
    return modularEnabled ? (int) coreAssignments[(size_t) s] : s;
}

// Reads numSlots ids and only stores them; they take effect at the next findCore. If a named core
// is not prepared by then, the slot's default core plays.
void CoreSwitcher::setCoreAssignments (const uint8_t* tenCoreIds) noexcept
{
    if (tenCoreIds != nullptr)
        std::copy (tenCoreIds, tenCoreIds + numSlots, coreAssignments.begin());
}

//==============================================================================
bool CoreSwitcher::request (const CoreSelection& selection, const Moment& now, SnapshotMailbox<InternalsSnapshot>& fadeTimes) noexcept
{
    // Recorded before any early return, so getSelection follows the host even when the request has
    // to wait.
    const int e = juce::jlimit (0, numEngines - 1, selection.engine);
    engineIndex = e;
    hqEnabled = selection.hq;
    modularEnabled = selection.modular;

    uint8_t t = 0;
    auto* target = findCore (selection, &t);
    if (target == nullptr)
        return false;

    deferredRequest = false;

    // A target equal to activeCore falls through: it is already the core fading in, so nothing has
    // to wait.
    if (crossfadeActive && target != activeCore)
    {
        // Only the newest request made during a crossfade survives.
        deferredRequest = true;
        deferred = { e, selection.hq, selection.modular };
        return false;
    }

    // The latency the host is told follows the latest request; the dry
    // signal itself follows the audible core and moves at promotion.
    wetLatency = coreWetLatencySamples (t, sampleRate);

    // Going back to the audible core cancels a pre-roll. During a crossfade the core fading out
    // still needs the kept modulation, so it is released only when none runs.
    if (target == activeCore)
    {
        activeCoreId = pendingCoreId = t;
        pendingEngineIndex = e;
        pendingHq = selection.hq;
        pendingModular = selection.modular;
        pendingCore = nullptr;
        preRollRemaining = preRollLength = crossfadeSamples = 0;
        if (! crossfadeActive)
            kept.saved = false;
        return false;
    }

    // The same core again, perhaps through another selection: the pre-roll goes on undisturbed,
    // and only what promotion will record changes.
    if (target == pendingCore)
    {
        pendingCoreId = t;
        pendingEngineIndex = e;
        pendingHq = selection.hq;
        pendingModular = selection.modular;
        return false;
    }

    // A request that replaces a pending core leaves the kept values alone: the audible core is
    // already held at those of the first request, and new ones would make it jump.
    if (pendingCore == nullptr)
    {
        kept = now.modulation;
        std::copy (now.tuning, now.tuning + keptTuning.size(), keptTuning.begin());
    }

    pendingCore = target;
    pendingCoreId = t;
    pendingEngineIndex = e;
    pendingHq = selection.hq;
    pendingModular = selection.modular;

    // No crossfade can be running here, so the target is neither audible nor fading out and may
    // lose its memory.
    target->reset();

    if (sampleRate > 0.0)
    {
        const auto snapshot = fadeTimes.copyNewest();
        // The higher fade class of the two cores sets the time, whichever direction the switch
        // takes.
        const int fadeClass = std::max (coreSwitchFadeClass (activeCoreId), coreSwitchFadeClass (t));
        float ms = snapshot.getCoreSwitchFadeMs (fadeClass);
        if (! std::isfinite (ms) || ms < 0.0f)
            ms = InternalsSnapshot().getCoreSwitchFadeMs (fadeClass);
        ms = std::min (ms, 10000.0f);
        const double milli = (double) 0.001f;
        // Pre-roll takes 60 % of the time and the crossfade 40 %: 50 ms at 48000 gives 1440 and
        // 960 samples. Each is at least one sample, so a time of 0 still passes through
        // endSubBlock and promotes.
        preRollLength = preRollRemaining = (int) std::max<long long> (1, std::llround ((double) (ms * 0.6f) * sampleRate * milli));
        crossfadeSamples = (int) std::max<long long> (1, std::llround ((double) (ms * 0.4f) * sampleRate * milli));
        // The dry line keeps the audible core's alignment; promotion
        // crossfades it when the latency changes.
    }
    else
    {
        // Without a sample rate no time can be turned into samples, so the core takes over
        // immediately.
        activeCore = target;
        activeCoreId = t;
        pendingCore = nullptr;
        previousCore = nullptr;
        crossfadeRemaining = crossfadeLength = crossfadeSamples = 0;
        preRollRemaining = preRollLength = 0;
        crossfadeActive = false;
        kept.saved = false;
        dryLatency = dryLatencyOld = coreWetLatencySamples (t, sampleRate);
        dryTapCrossfade = false;
    }
    return true;
}

//==============================================================================
std::optional<CoreSelection> CoreSwitcher::takeWaitingRequest() noexcept
{
    // The flag stays set until request, jumpTo or settle clears it, so a caller that does not pass
    // the result to request gets it again.
    if (deferredRequest && ! crossfadeActive)
        return deferred;
    return std::nullopt;
}

int CoreSwitcher::samplesToNextChange() const noexcept
{
    // Crossfade and pre-roll never overlap, since request defers during a crossfade. The minimum
    // of 1 keeps a caller's sub-block from being empty.
    if (isCrossfading())
        return std::max (crossfadeRemaining, 1);
    if (pendingCore != nullptr)
        return std::max (preRollRemaining, 1);
    return INT_MAX;
}

void CoreSwitcher::beginSubBlock (int n) noexcept
{
    if (isCrossfading())
        computeCrossfadeWeights (n);
}

bool CoreSwitcher::jumpTo (const CoreSelection& selection) noexcept
{
    engineIndex = juce::jlimit (0, numEngines - 1, selection.engine);
    hqEnabled = selection.hq;
    modularEnabled = selection.modular;
    deferredRequest = false;

    uint8_t t = 0;
    auto* target = findCore (getSelection(), &t);
    // A core that is already audible keeps its memory; one that was pre-rolling or fading out is
    // reset and starts afresh.
    const bool changed = target != nullptr && target != activeCore;
    if (changed)
    {
        target->reset();
        activeCore = target;
    }
    if (target != nullptr)
        activeCoreId = t;
    pendingCoreId = previousCoreId = activeCoreId;
    pendingEngineIndex = engineIndex;
    pendingHq = hqEnabled;
    pendingModular = modularEnabled;
    pendingCore = previousCore = nullptr;
    crossfadeActive = false;
    crossfadeRemaining = crossfadeLength = crossfadeSamples = 0;
    preRollRemaining = preRollLength = 0;
    kept.saved = false;
    wetLatency = dryLatency = dryLatencyOld = coreWetLatencySamples (activeCoreId, sampleRate);
    dryTapCrossfade = false;
    return changed;
}

bool CoreSwitcher::endSubBlock (int n) noexcept
{
    if (pendingCore != nullptr && preRollRemaining > 0)
        preRollRemaining = std::max (0, preRollRemaining - n);

    if (isCrossfading())
    {
        crossfadeRemaining = std::max (crossfadeRemaining - n, 0);
        if (crossfadeRemaining <= 0)
            endCrossfade();
    }

    // Promotion comes after the crossfade countdown, so the new crossfade keeps its full length. A
    // pre-roll of 1440 samples with blocks of 512 ends after 512, 512 and 416, and the fade starts
    // with the next sub-block.
    if (! crossfadeActive && pendingCore != nullptr && preRollRemaining <= 0)
    {
        promote();
        return true;
    }
    return false;
}

void CoreSwitcher::computeCrossfadeWeights (int n) noexcept
{
    // The weights for each sample of this sub-block (the counters only
    // change at the end of a sub-block).
    const float L = (float) std::max (crossfadeLength, 1);
    int r = crossfadeRemaining;
    for (int i = 0; i < n; ++i)
    {
        // Rises from 0 towards 1: with L = 4 the samples get 0, 0.25, 0.5 and 0.75, and the
        // crossfade ends where 1 would follow.
        const float u = 1.0f - (float) std::max (r, 0) / L;
        // Sine and cosine of one angle keep the summed power constant, and the exponent holds the
        // new core back early on. Halfway, u = 0.5 gives about 0.44 and 0.90; the dip, deepest
        // there at 0.94, makes them 0.41 and 0.85.
        const float k = std::pow (u, 1.8f) * juce::MathConstants<float>::halfPi;
        const float s = std::sin (juce::MathConstants<float>::pi * u);
        const float dip = 1.0f - 0.06f * s * s;
        newWeights[(size_t) i] = std::sin (k) * dip;
        oldWeights[(size_t) i] = std::cos (k) * dip;
        r = std::max (r - 1, 0);
    }
}

DryTap CoreSwitcher::dryTap() const noexcept
{
    // Null weights make DryDelayLine read a single delay. Otherwise the pointers lead to this
    // sub-block's weights, which the next beginSubBlock overwrites.
    const bool tapFade = isCrossfading() && dryTapCrossfade;
    return { dryLatency, dryLatencyOld, tapFade ? newWeights.data() : nullptr, tapFade ? oldWeights.data() : nullptr };
}

void CoreSwitcher::promote() noexcept
{
    previousCore = activeCore;
    previousCoreId = activeCoreId;

    activeCore = pendingCore;
    activeCoreId = pendingCoreId;
    engineIndex = pendingEngineIndex;
    hqEnabled = pendingHq;
    modularEnabled = pendingModular;

    pendingCore = nullptr;
    preRollRemaining = preRollLength = 0;

    if (previousCore != nullptr && sampleRate > 0.0)
    {
        crossfadeActive = true;
        crossfadeRemaining = crossfadeLength = std::max (crossfadeSamples, 1);
        // The dry signal moves to the new core's latency over the same
        // crossfade, so each half of the wet crossfade meets its own dry.
        dryLatencyOld = dryLatency;
        dryLatency = coreWetLatencySamples (activeCoreId, sampleRate);
        // Equal latencies use a single read: the same dry signal taken twice would add up to about
        // 1.26 times its level halfway through the fade.
        dryTapCrossfade = dryLatencyOld != dryLatency;
    }
    else
    {
        previousCore = nullptr;
        crossfadeActive = false;
        crossfadeRemaining = crossfadeLength = crossfadeSamples = 0;
        kept.saved = false;
        dryLatency = dryLatencyOld = coreWetLatencySamples (activeCoreId, sampleRate);
        dryTapCrossfade = false;
    }
}

void CoreSwitcher::endCrossfade() noexcept
{
    // A waiting request stays flagged here; takeWaitingRequest hands it out from now on.
    crossfadeActive = false;
    previousCore = nullptr;
    crossfadeRemaining = crossfadeLength = 0;
    kept.saved = false;
    dryLatencyOld = dryLatency;
    dryTapCrossfade = false;
}
