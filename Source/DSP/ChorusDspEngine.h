#pragma once

#include "ChorusCore.h"
#include "InternalsSnapshot.h"
#include "../Processor/EngineInternals.h"
#include "../Processor/SnapshotMailbox.h"

#include <juce_dsp/juce_dsp.h>
#include <array>
#include <memory>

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
    static float clampCutoff (double sampleRate, float hz) noexcept;

    // Core selection
    int getActiveCoreId() const noexcept { return activeCoreId; }
    int getWetLatencySamples() const noexcept { return wetLatency; }

    //==============================================================================
    // Services to the cores and the wet path (valid during process()).
    double getSampleRate() const noexcept { return spec.sampleRate; }
    const juce::dsp::ProcessSpec& getSpec() const noexcept { return spec; }
    /** Per-sample centre delays (ms) of the current sub-block, or null when
        the buffer is missing or shorter than n. */
    const float* getCentreDelayBuffer (int n) const noexcept;
    /** Per-sample colour 0..1 of the current sub-block, same rule. */
    const float* getColorBuffer (int n) const noexcept;
    /** LFO values (0.5 x effective depth x sine) of the current sub-block:
        channel 0 reads the left buffer, every other channel the right one,
        and a one-channel block uses the left one. */
    const float* getLfoBufferForChannel (int channel, int numChannels) const noexcept;
    const float* getLeftLfoBuffer() const noexcept;
    const float* getRightLfoBuffer() const noexcept;
    /** One-channel scratch buffer of sub-block length reserved for the tape core. */
    float* getTapeScratchBuffer() noexcept;
    /** The derived (clamped) internals fields 0..102 the audio thread runs with. */
    float getDerived (int field) const noexcept { return derived[(size_t) field]; }
    const std::array<float, InternalsSnapshot::numValues>& getDerivedInternals() const noexcept { return derived; }
    float computeCentreDelayMs (float x) const noexcept;
    float applySaturation (float x, float amount) const noexcept;

    // Raw targets as the setters stored them, and current smoothed values.
    float getRateTarget() const noexcept { return rateTarget; }
    float getDepthTarget() const noexcept { return depthTarget; }
    float getOffsetTarget() const noexcept { return offsetTarget; }
    float getWidthTarget() const noexcept { return widthTarget; }
    float getColorTarget() const noexcept { return colorTarget; }
    float getMixTarget() const noexcept { return mixTarget; }
    float getCurrentRate() const noexcept { return rateSmoothed.getCurrentValue(); }
    float getCurrentColor() const noexcept { return colorSmoothed.getCurrentValue(); }
    float getCurrentCentreDelayMs() const noexcept { return centreDelaySmoothed.getCurrentValue(); }
    float getCurrentOffset() const noexcept { return offsetSmoothed.getCurrentValue(); }
    float getSmoothedDepth() const noexcept { return smoothedDepth; }
    float getRateLimitedDepth() const noexcept { return rateLimitedDepth; }
    float getDepthSmoothingCoeff() const noexcept { return depthCoeff; }

private:
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int subBlockSize = 2048;

    std::array<std::unique_ptr<ChorusCore>, numSlots> defaultCores;
    std::array<std::unique_ptr<ChorusCore>, numSlots * numCoreIds> modularCores;

    int engineIndex = 0;
    bool hqEnabled = false;
    bool modularEnabled = false;
    std::array<uint8_t, numSlots> coreAssignments { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    int activeCoreId = 0;
    int wetLatency = 0;

    float rateTarget = 0.5f, depthTarget = 0.5f, offsetTarget = 90.0f, widthTarget = 1.0f, colorTarget = 0.5f, mixTarget = 0.5f;
    juce::SmoothedValue<float> rateSmoothed, centreDelaySmoothed, colorSmoothed, widthSmoothed, offsetSmoothed, mixSmoothed, trimSmoothed;
    float smoothedDepth = 0.5f, rateLimitedDepth = 0.5f, depthCoeff = 0.0f;

    juce::AudioBuffer<float> leftLfo, rightLfo, tapeScratch, centreDelayBuffer, colorBuffer;
    const float* centreDelayPtr = nullptr;
    const float* colorPtr = nullptr;

    EngineInternals liveInternals;
    std::array<float, InternalsSnapshot::numValues> derived {};
    SnapshotMailbox<InternalsSnapshot> internalsMailbox;
};
