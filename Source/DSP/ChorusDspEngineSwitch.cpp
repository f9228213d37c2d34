/*
 * Finds the core for a selection and sets up the move to it. switchCore parks the request while a
 * crossfade runs, settles on the core already audible, relabels one already pre-rolling, or starts
 * a new pre-roll. It only sets state and lengths; wetPath then counts the pre-roll down, and
 * promote makes the pending core audible. Without a sample rate the target becomes active at once.
 */
#include "ChorusDspEngine.h"

#include <cmath>

ChorusCore* ChorusDspEngine::findCore (int engine, bool hq, bool modular, uint8_t* coreId) noexcept
{
    // Each engine has two slots, the second for HQ: engine 3 with HQ is slot 7. The modular table
    // holds numCoreIds entries per slot, so the same core id in two slots means two separate
    // instances.
    const int e = juce::jlimit (0, numEngines - 1, engine);
    const int s = 2 * e + (hq ? 1 : 0);
    if (modular)
    {
        int id = coreAssignments[(size_t) s];
        if (id >= numCoreIds)
            id = s;
        // A modular core that has not been made falls through to the slot's default core, and the
        // id reported is then the slot number.
        if (auto* core = modularCores[(size_t) (s * numCoreIds + id)].get())
        {
            if (coreId != nullptr)
                *coreId = (uint8_t) id;
            return core;
        }
    }
    if (coreId != nullptr)
        *coreId = (uint8_t) s;
    return defaultCores[(size_t) s].get();
}

int ChorusDspEngine::getActiveCoreId() const noexcept
{
    if (activeCore != nullptr)
        return activeCoreId;
    // With no active core the id comes from the selection. An assignment is returned as stored,
    // without a range check, which is why scaleDepthForCore tests the id before using it.
    const int e = juce::jlimit (0, numEngines - 1, engineIndex);
    const int s = 2 * e + (hqEnabled ? 1 : 0);
    return modularEnabled ? (int) coreAssignments[(size_t) s] : s;
}

float ChorusDspEngine::scaleDepthForCore (float x) const noexcept
{
    const int id = getActiveCoreId();
    return (id >= 0 && id < numCoreIds && chorusCoreRegistry[(size_t) id].has (scaledDepth)) ? x * 0.45f : x;
}

void ChorusDspEngine::switchCore (int engine, bool hq, bool modular) noexcept
{
    uint8_t t = 0;
    auto* target = findCore (engine, hq, modular, &t);
    if (target == nullptr)
        return;
    const int e = juce::jlimit (0, numEngines - 1, engine);

    deferredRequest = false;

    if (crossfadeActive && target != activeCore)
    {
        // Only the newest request made during a crossfade survives.
        deferredRequest = true;
        deferredEngine = e;
        deferredHq = hq;
        deferredModular = modular;
        return;
    }

    // The latency the host is told follows the latest request; the dry
    // signal itself follows the audible core and moves at promotion.
    wetLatency = latencyFor (t);

    // Going back to the audible core cancels any pre-roll. The held modulation is dropped only
    // outside a crossfade, because the fading core still reads it.
    if (target == activeCore)
    {
        engineIndex = e;
        hqEnabled = hq;
        modularEnabled = modular;
        activeCoreId = pendingCoreId = t;
        pendingEngineIndex = e;
        pendingHq = hq;
        pendingModular = modular;
        pendingCore = nullptr;
        preRollRemaining = preRollLength = crossfadeSamples = 0;
        if (! crossfadeActive)
            savedContext.saved = false;
        return;
    }

    // The pre-roll under way goes on without a reset or a new count; only the selection it stands
    // for changes.
    if (target == pendingCore)
    {
        pendingCoreId = t;
        pendingEngineIndex = e;
        pendingHq = hq;
        pendingModular = modular;
        return;
    }

    // Held only at the first request of a pre-roll. The audible core already plays with these
    // values, so taking them again when the target changes would make it jump.
    if (pendingCore == nullptr)
    {
        savedContext = modulation.hold();
        savedDerived = derived;
    }

    pendingCore = target;
    pendingCoreId = t;
    pendingEngineIndex = e;
    pendingHq = hq;
    pendingModular = modular;

    // The target starts from a cleared state, which the pre-roll then fills before it is heard.
    target->reset();
    preEmphasis.startPending();
    colourStages.startPending();

    if (spec.sampleRate > 0.0)
    {
        const auto snapshot = internalsMailbox.copyNewest();
        const int fadeClass = std::max (coreSwitchFadeClass (activeCoreId), coreSwitchFadeClass (t));
        float ms = snapshot.getCoreSwitchFadeMs (fadeClass);
        if (! std::isfinite (ms) || ms < 0.0f)
            ms = InternalsSnapshot().getCoreSwitchFadeMs (fadeClass);
        ms = std::min (ms, 10000.0f);
        const double sr = spec.sampleRate;
        const double milli = (double) 0.001f;
        // The fade time is split 60 to 40 between silent pre-roll and crossfade: 100 ms at 48000
        // Hz gives 2880 and 1920 samples. Each is at least one sample, even for a time of 0.
        preRollLength = preRollRemaining = (int) std::max<long long> (1, std::llround ((double) (ms * 0.6f) * sr * milli));
        crossfadeSamples = (int) std::max<long long> (1, std::llround ((double) (ms * 0.4f) * sr * milli));
        // The dry line is not cleared here: it keeps the audible core's
        // alignment, and promotion crossfades it when the latency changes.
        if (newCoreBuffer.getNumSamples() > 0)
            newCoreBuffer.clear();
        if (oldCoreBuffer.getNumSamples() > 0)
            oldCoreBuffer.clear();
    }
    else
    {
        activeCore = target;
        activeCoreId = t;
        engineIndex = e;
        hqEnabled = hq;
        modularEnabled = modular;
        pendingCore = nullptr;
        previousCore = nullptr;
        crossfadeRemaining = crossfadeLength = crossfadeSamples = 0;
        preRollRemaining = preRollLength = 0;
        crossfadeActive = false;
        savedContext.saved = false;
        dryLatency = dryLatencyOld = latencyFor (t);
        dryTapCrossfade = false;
    }
}
