#pragma once

#include "ChorusCore.h"
#include "ChorusCoreRegistry.h"
#include "InternalsSnapshot.h"
#include "Stages/Biquad.h"
#include "Stages/ColourStages.h"
#include "Stages/DryWetMixer.h"
#include "Stages/ModulationSource.h"
#include "Stages/OutputStage.h"
#include "Stages/PreEmphasis.h"
#include "EngineInternals.h"
#include "SnapshotMailbox.h"

#include <juce_dsp/juce_dsp.h>
#include <array>
#include <memory>
#include <vector>

/** The chorus engine the processor owns. All 180 core instances exist from
    construction; process() and the setters run on the audio thread only and
    never allocate or lock. */
class ChorusDspEngine
{
public:
    static constexpr int numEngines = 5;
    static constexpr int numQualities = 2;
    static constexpr int numCoreIds = 17;
    static constexpr int numSlots = numEngines * numQualities;

    ChorusDspEngine();
    ~ChorusDspEngine();

    ChorusDspEngine (const ChorusDspEngine&) = delete;
    ChorusDspEngine& operator= (const ChorusDspEngine&) = delete;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();
    void process (const juce::dsp::AudioBlock<float>& block);
    void process (float* const* channels, int numChannels, int startSample, int numSamples);

    /** Which kinds of non-finite input samples process() met (and played as
        silence) since the last call. Audio thread. */
    struct NonFiniteInput
    {
        bool nan = false, inf = false;
    };
    NonFiniteInput takeNonFiniteInput() noexcept;

    // Setters (audio thread; each clamps its value)
    void setRate (float hz);
    void setDepth (float depth);
    void setOffset (float degrees);
    void setWidth (float width);
    void setColor (float color);
    void setMix (float mix);
    void setOutputTrimDb (float dB);
    void setCoreAssignments (const uint8_t* tenCoreIds);
    void setModularCoresEnabled (bool enabled);
    void setHqEnabled (bool enabled);
    void setEngineIndex (int engineIndex);

    // Internals
    InternalsSnapshot makeInternalsSnapshot();
    void applyInternalsSnapshot (const InternalsSnapshot& snapshot);
    void deriveInternals();
    SnapshotMailbox<InternalsSnapshot>& getInternalsMailbox() noexcept { return internalsMailbox; }
    EngineInternals& getLiveInternals() noexcept { return liveInternals; }
    const EngineInternals& getLiveInternals() const noexcept { return liveInternals; }

    // Core selection
    /** The core instance for a selection; reports the chosen id through
        coreId when given. Out-of-range engines clamp, assignments above 16
        fall back to the slot's default core. */
    ChorusCore* findCore (int engine, bool hq, bool modular, uint8_t* coreId = nullptr) noexcept;
    void switchCore (int engine, bool hq, bool modular) noexcept;
    float scaleDepthForCore (float x) const noexcept;
    int getPendingCoreId() const noexcept { return pendingCoreId; }
    bool hasPendingCore() const noexcept { return pendingCore != nullptr; }
    bool isCrossfadeActive() const noexcept { return crossfadeActive; }
    bool hasDeferredRequest() const noexcept { return deferredRequest; }
    int getPreRollLength() const noexcept { return preRollLength; }
    int getPreRollRemaining() const noexcept { return preRollRemaining; }
    int getCrossfadeSamples() const noexcept { return crossfadeSamples; }
    int getEngineIndex() const noexcept { return engineIndex; }
    bool isHqEnabled() const noexcept { return hqEnabled; }
    /** Latency of the dry signal right now: the active core's wet latency,
        moving to a new core's latency over the crossfade that promotes it. */
    int getDryLatencySamples() const noexcept { return dryLatency; }
    /** Core instance of a table entry (for tests and tools). */
    ChorusCore* getDefaultCore (int slot) const noexcept;
    ChorusCore* getModularCore (int engine, int quality, int coreId) const noexcept;
    ChorusCore* getActiveCore() const noexcept { return activeCore; }

    // Colour, LFO and bypass state (read-only, for tests)
    float getBypassAmount() const noexcept { return output.getBypassAmount(); }
    float getDepthRateLimitPerSecond() const noexcept { return modulation.getDepthRateLimit(); }
    /** Samples left in the input high-pass and output low-pass coefficient ramps. */
    int getHighPassRampRemaining() const noexcept { return inputHighPass.getRampRemaining(); }
    int getLowPassRampRemaining() const noexcept { return output.getLowPassRampRemaining(); }
    int getActiveCoreId() const noexcept;
    int getWetLatencySamples() const noexcept { return wetLatency; }

    double getSampleRate() const noexcept { return spec.sampleRate; }
    /** The LFO buffers of the last sub-block (left, and right shifted by the offset). */
    const float* getLeftLfoBuffer() const noexcept { return modulation.getLeftLfo(); }
    const float* getRightLfoBuffer() const noexcept { return modulation.getRightLfo(); }
    /** The derived (clamped) internals fields 0..102 the audio thread runs with. */
    float getDerived (int field) const noexcept { return derived[(size_t) field]; }

    // Raw targets as the setters stored them, and current smoothed values.
    float getRateTarget() const noexcept { return modulation.getRateTarget(); }
    float getDepthTarget() const noexcept { return modulation.getDepthTarget(); }
    float getOffsetTarget() const noexcept { return modulation.getOffsetTarget(); }
    float getWidthTarget() const noexcept { return widthTarget; }
    float getMixTarget() const noexcept { return mixTarget; }
    float getCurrentRate() const noexcept { return modulation.getCurrentRate(); }
    float getCurrentColor() const noexcept { return modulation.getCurrentColour(); }
    float getCurrentCentreDelayMs() const noexcept { return modulation.getCurrentCentreDelayMs(); }
    float getSmoothedDepth() const noexcept { return modulation.getSmoothedDepth(); }
    float getRateLimitedDepth() const noexcept { return modulation.getRateLimitedDepth(); }

private:
    //==============================================================================
    // Block driver pieces
    void processSubBlock (const juce::dsp::AudioBlock<float>& block) noexcept;
    void computeCrossfadeWeights (int n) noexcept;
    /** The dry tap of this sub-block: crossfaded between the two latencies
        while a core of another latency fades in. */
    DryTap dryTap() const noexcept;

    // Wet path
    void wetPath (const juce::dsp::AudioBlock<float>& block) noexcept;
    float centreForIdentity (const ChorusCoreInfo& info, bool useFlags, int engine, float depth, float c0) const noexcept;
    float computeCentreDelayMs (float x) const noexcept;
    void runCoreChain (ChorusCore* core, const ChorusCoreInfo& info, CoreSlot slot, const CoreContext& context,
                       const juce::dsp::AudioBlock<float>& block, float centreMs) noexcept;
    /** The core's process; a core whose output is not finite is reset and
        its sub-block silenced, so a bad value never lingers in its state. */
    static void runCore (ChorusCore& core, const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreMs) noexcept;
    /** The context every core of this sub-block shares: centre delay,
        scratch, depth and faceless tuning. */
    CoreContext sharedContext (const float* centreBuffer, int n) noexcept;
    /** Replaces non-finite input samples by silence and remembers their kind. */
    void scrubNonFiniteInput (const juce::dsp::AudioBlock<float>& block) noexcept;
    void promote() noexcept;
    void endCrossfade() noexcept;

    // Internals
    void applyGroups (bool firstTime) noexcept;
    void retime (juce::SmoothedValue<float>& value, float ms) noexcept;
    /** The live tuning as it stands, one value per field. */
    std::array<float, EngineInternals::numFields> copyLiveTuning() const noexcept;

    int latencyFor (int coreId) const noexcept { return coreWetLatencySamples (coreId); }

    //==============================================================================
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int subBlockSize = 2048;
    int preparedChannels = 0;
    NonFiniteInput nonFiniteInput;

    ChorusCore* activeCore = nullptr;
    ChorusCore* previousCore = nullptr;
    ChorusCore* pendingCore = nullptr;

    std::array<std::unique_ptr<ChorusCore>, numSlots> defaultCores;
    std::array<std::unique_ptr<ChorusCore>, numSlots * numCoreIds> modularCores;

    int engineIndex = 0;
    bool hqEnabled = false;
    bool modularEnabled = false;
    int pendingEngineIndex = 0;
    bool pendingHq = false, pendingModular = false;
    std::array<uint8_t, numSlots> coreAssignments { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    int activeCoreId = 0, pendingCoreId = 0, previousCoreId = 0;

    // Switch state
    bool crossfadeActive = false;
    bool deferredRequest = false;
    int deferredEngine = 0;
    bool deferredHq = false, deferredModular = false;
    int crossfadeRemaining = 0, crossfadeLength = 0, crossfadeSamples = 0;
    int preRollRemaining = 0, preRollLength = 0;
    HeldModulation savedContext;

    // Dry alignment
    DryWetMixer mixer;
    int wetLatency = 0;
    int dryLatency = 0, dryLatencyOld = 0;
    bool dryTapCrossfade = false;

    // Work buffers
    juce::AudioBuffer<float> tapeScratch;
    juce::AudioBuffer<float> newCoreBuffer, oldCoreBuffer;
    std::vector<float> crossfadeNewWeights, crossfadeOldWeights;

    RampedBiquad inputHighPass;
    OutputStage output;
    PreEmphasis preEmphasis;
    ColourStages colourStages;

    ModulationSource modulation;
    juce::SmoothedValue<float> mixSmoothed;
    float widthTarget = 1.0f, mixTarget = 0.5f;



    EngineInternals liveInternals;
    std::array<float, InternalsSnapshot::numValues> derived {};
    /** The tuning the audible core keeps while a switch is under way. */
    std::array<float, InternalsSnapshot::numValues> savedDerived {};
    /** Faceless tuning as the last applied snapshot held it; every core reads this one. */
    std::array<float, numFacelessTuningFields> facelessTuning {};

    std::array<float, InternalsSnapshot::numValues> lastApplied {};
    bool internalsApplied = false;

    SnapshotMailbox<InternalsSnapshot> internalsMailbox;
};
