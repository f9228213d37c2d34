#pragma once

#include "DryDelayLine.h"
#include "ModulationSource.h"
#include "../ChorusCore.h"
#include "../InternalsSnapshot.h"
#include "../SnapshotMailbox.h"

#include <juce_dsp/juce_dsp.h>
#include <array>
#include <atomic>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

/** The engine, quality and modular mode the host asks for. */
struct CoreSelection
{
    int engine = 0;
    bool hq = false;
    bool modular = false;
};

/** Which core is audible and how a new one takes over. A requested core
    first runs silently (pre-roll) beside the audible one, which keeps the
    modulation and tuning it had at the request; then it is promoted and the
    two crossfade, the dry signal moving to the new core's latency over the
    same crossfade. A request made during a crossfade waits for its end; only
    the newest one survives. The driver asks at the start of a control step
    and cuts its sub-blocks where the pre-roll and the crossfade end, so a
    switch plays the same samples wherever the host's blocks fall.

    All 180 core instances (ten default slots, and every core id for each
    slot in modular mode) exist from construction: a switch only moves
    pointers, so the audio thread never builds or frees a core. Only the
    cores a slot can play get their buffers: the ten default cores and each
    slot's assigned core; another modular core is prepared (off the audio
    thread) when an assignment names it, and until then a selection of it
    plays the slot's default core. */
class CoreSwitcher
{
public:
    static constexpr int numEngines = 5;
    static constexpr int numQualities = 2;
    static constexpr int numCoreIds = 17;
    static constexpr int numSlots = numEngines * numQualities;

    CoreSwitcher();
    ~CoreSwitcher();

    CoreSwitcher (const CoreSwitcher&) = delete;
    CoreSwitcher& operator= (const CoreSwitcher&) = delete;

    /** Prepares the default cores, the assigned modular cores and any core
        prepared before, with the tuning as it stands, and sizes the weights. */
    void prepare (const juce::dsp::ProcessSpec& spec, const TuningView& tuning);
    /** Resets every prepared core; the selection becomes the audible core at once. */
    void reset() noexcept;
    /** As reset, but only the core that becomes audible is reset: the others
        are reset when they are switched in. */
    void resetAudible() noexcept;

    /** True when every modular core these ten assignments name is prepared
        (or nothing is prepared yet). Allocates nothing. */
    bool areAssignedCoresPrepared (const uint8_t* tenCoreIds) const noexcept;
    /** Prepares the modular cores these assignments name that are not
        prepared yet. Never on the audio thread: it allocates. Those cores are
        idle, so the audio thread may run meanwhile. Nothing happens before
        the first prepare. */
    void prepareAssignedCores (const uint8_t* tenCoreIds, const TuningView& tuning);
    bool isModularCorePrepared (int engine, int quality, int coreId) const noexcept;

    //==============================================================================
    /** What the audible core holds on to while another takes over: its
        modulation and its derived tuning at the moment of the request. */
    struct Moment
    {
        HeldModulation modulation;
        const float* tuning; // InternalsSnapshot::numValues derived fields
    };

    /** Asks for the core of a selection. Returns true when a core starts
        pre-rolling (stages that keep memory per core slot clear the pending
        one); the fade times come from the newest snapshot in fadeTimes. */
    bool request (const CoreSelection& selection, const Moment& now, SnapshotMailbox<InternalsSnapshot>& fadeTimes) noexcept;

    /** The selection the host asked for last. */
    CoreSelection getSelection() const noexcept { return { engineIndex, hqEnabled, modularEnabled }; }
    void setCoreAssignments (const uint8_t* tenCoreIds) noexcept;

    /** A request that waited for a crossfade to end, once it may run. */
    std::optional<CoreSelection> takeWaitingRequest() noexcept;
    /** Samples until the pre-roll or the crossfade ends (a sub-block ends
        there); INT_MAX while no switch runs. */
    int samplesToNextChange() const noexcept;
    /** Start of a sub-block of n samples: fills the crossfade weights. */
    void beginSubBlock (int n) noexcept;
    /** End of a sub-block of n samples: counts down the pre-roll and the
        crossfade. Returns true when the pending core was promoted (stages
        that keep memory per core slot rotate their slots). */
    bool endSubBlock (int n) noexcept;

    /** Playback starts somewhere else: a switch under way ends at once, and a
        selection other than the audible one plays at once, reset, without
        a pre-roll or a crossfade. Returns true when the audible core changed
        (stages that keep memory per core slot start it afresh). */
    bool jumpTo (const CoreSelection& selection) noexcept;

    //==============================================================================
    /** A core that runs this sub-block and its id. */
    struct RunningCore
    {
        ChorusCore* core = nullptr;
        int id = 0;
    };
    RunningCore getActive() const noexcept { return { activeCore, activeCoreId }; }
    /** The pre-rolling core (core is null when there is none). */
    RunningCore getPending() const noexcept { return { pendingCore, pendingCoreId }; }
    /** The selection the pre-rolling core came from. */
    CoreSelection getPendingSelection() const noexcept { return { pendingEngineIndex, pendingHq, pendingModular }; }
    /** The core fading out (core is null when there is none). */
    RunningCore getPrevious() const noexcept { return { previousCore, previousCoreId }; }

    bool isCrossfading() const noexcept { return crossfadeActive && previousCore != nullptr; }
    /** The crossfade weights of this sub-block's samples (new core, old core). */
    const float* getNewWeights() const noexcept { return newWeights.data(); }
    const float* getOldWeights() const noexcept { return oldWeights.data(); }

    /** The modulation the audible core kept at the request; its LFO runs on
        while it is used. Not saved when no request kept one. */
    HeldModulation& getKeptModulation() noexcept { return kept; }
    /** The derived tuning the audible core kept at the request. */
    const float* getKeptTuning() const noexcept { return keptTuning.data(); }

    /** Where the dry signal is read this sub-block: crossfaded between the
        two latencies while a core of another latency fades in. */
    DryTap dryTap() const noexcept;

    //==============================================================================
    /** The core instance for a selection; reports the chosen id through
        coreId when given. Out-of-range engines clamp, assignments above 16
        fall back to the slot's default core. */
    ChorusCore* findCore (const CoreSelection& selection, uint8_t* coreId = nullptr) const noexcept;
    /** Core instance of a table entry. */
    ChorusCore* getDefaultCore (int slot) const noexcept;
    ChorusCore* getModularCore (int engine, int quality, int coreId) const noexcept;

    int getActiveCoreId() const noexcept;
    ChorusCore* getActiveCore() const noexcept { return activeCore; }
    int getPendingCoreId() const noexcept { return pendingCoreId; }
    bool hasPendingCore() const noexcept { return pendingCore != nullptr; }
    bool isCrossfadeActive() const noexcept { return crossfadeActive; }
    bool hasDeferredRequest() const noexcept { return deferredRequest; }
    int getPreRollLength() const noexcept { return preRollLength; }
    int getPreRollRemaining() const noexcept { return preRollRemaining; }
    int getCrossfadeSamples() const noexcept { return crossfadeSamples; }
    int getCrossfadeRemaining() const noexcept { return crossfadeRemaining; }
    /** Latency the host is told: the latest request's core's wet latency. */
    int getWetLatencySamples() const noexcept { return wetLatency; }
    /** The sample rate of the last prepare (0 before any). */
    double getPreparedSampleRate() const noexcept { return sampleRate; }
    /** Latency of the dry signal right now: the active core's wet latency,
        moving to a new core's latency over the crossfade that promotes it. */
    int getDryLatencySamples() const noexcept { return dryLatency; }

private:
    void settle() noexcept; // no crossfade, nothing pending: the selection plays
    void promote() noexcept;
    void endCrossfade() noexcept;
    void computeCrossfadeWeights (int n) noexcept;

    double sampleRate = 0.0;

    std::array<std::unique_ptr<ChorusCore>, numSlots> defaultCores;
    std::array<std::unique_ptr<ChorusCore>, numSlots * numCoreIds> modularCores;
    /** Set (release) once a modular core's buffers are ready for the prepared
        sample rate, block size and channel count. */
    std::array<std::atomic<bool>, numSlots * numCoreIds> modularReady {};
    juce::dsp::ProcessSpec preparedSpec { 0.0, 0, 0 };
    uint64_t testSeedAtPrepare = 0;
    std::array<uint8_t, numSlots> coreAssignments { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };

    ChorusCore* activeCore = nullptr;
    ChorusCore* previousCore = nullptr;
    ChorusCore* pendingCore = nullptr;
    int activeCoreId = 0, pendingCoreId = 0, previousCoreId = 0;

    int engineIndex = 0;
    bool hqEnabled = false;
    bool modularEnabled = false;
    int pendingEngineIndex = 0;
    bool pendingHq = false, pendingModular = false;

    bool crossfadeActive = false;
    bool deferredRequest = false;
    CoreSelection deferred;
    int crossfadeRemaining = 0, crossfadeLength = 0, crossfadeSamples = 0;
    int preRollRemaining = 0, preRollLength = 0;
    std::vector<float> newWeights, oldWeights;

    HeldModulation kept;
    std::array<float, InternalsSnapshot::numValues> keptTuning {};

    int wetLatency = 0;
    int dryLatency = 0, dryLatencyOld = 0;
    bool dryTapCrossfade = false;
};
