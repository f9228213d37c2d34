#pragma once

#include "../ChorusCore.h"
#include "../RealFft.h"
#include "LoopWidth.h"

#include <array>
#include <vector>

/** Short-time Fourier pitch shifter: every 256 samples the newest 1024 input
    samples of a channel are analysed under a Hann window, two resynthesised
    spectra with their bins moved up and down by the same number of cents are
    averaged, transformed back and overlap-added. The output lags the input by
    exactly 1024 samples; the engine reports that latency while this core
    runs. The centre delay, depth and LFO are not used. */
class ChorusCorePhaseVocoder final : public ChorusCore
{
public:
    static constexpr int fftOrder = 10;
    static constexpr int frameSize = 1 << fftOrder; // 1024
    static constexpr int hopSize = 256;
    static constexpr int numBins = frameSize / 2 + 1; // 513
    static constexpr int inputRingSize = 1032;
    static constexpr int outputRingSize = 4096;
    static constexpr int latencySamples = 1024;

    struct VoiceState
    {
        std::vector<float> synthesisMagnitudes, synthesisPhases, previousSynthesisPhases;
    };

    struct ChannelState
    {
        std::vector<float> inputRing;
        int inputWriteIndex = 0;
        int hopCounter = 0;
        std::vector<float> transform;
        std::vector<float> magnitudes, phases, previousPhases;
        std::array<VoiceState, 2> voices; // raised, then lowered
        std::vector<float> synthesis;
        std::vector<float> outputRing;
        int outputWritePosition = 0;
        int outputReadIndex = outputRingSize - hopSize;
        int outputRingSizeValue = outputRingSize;
    };

    ChorusCorePhaseVocoder();

    void prepare (const juce::dsp::ProcessSpec& spec, const TuningView& view) override;
    void reset() override;
    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;

    float getMinDelaySamples() const override { return 1.0f; }
    float getMaxDelaySamples() const override { return (float) capacity - 1.0f; }
    float getOutputGain() const override { return 1.0f; }

    /** One analysis and resynthesis step of a channel. */
    void processFrame (ChannelState& state, float raisedRatio, float loweredRatio) noexcept;

    /** The build its element-wise loops run in (AVX2 only where the processor has it). */
    void setLoopWidth (coresupport::LoopWidth width) noexcept { loopWidth = coresupport::usableWidth (width); }

    int getCapacity() const noexcept { return capacity; }
    const ChannelState& getChannelState (int channel) const noexcept { return channels[(size_t) channel]; }
    const std::array<float, frameSize>& getWindow() const noexcept { return window; }

private:
    static void clearState (ChannelState& state) noexcept;
    void updatePhaseSteps (int voice, float ratio) noexcept;

    // Per-frame scratch shared by the channels (frames run one at a time).
    // Plain arrays of the core so the bin loops see no aliasing and vectorise.
    alignas (32) std::array<float, numBins> trueBins {};   // measured frequency of each bin, in bins
    alignas (32) std::array<float, numBins> deviations {}; // its phase advance beyond the bin's own, wrapped
    alignas (32) std::array<int, numBins> targets {};      // bin each analysis bin moves to; 0 when dropped
    alignas (32) std::array<float, numBins> steps {};      // synthesis phase advance each analysis bin brings
    alignas (32) std::array<float, numBins> stepAt {};     // that advance, at the bin it lands on
    alignas (32) std::array<float, numBins> real {}, imag {};

    // ratio * k * pi/2 reduced to one turn, per voice: the large part of a
    // moved bin's phase advance, exact in double so the float sum stays
    // accurate to a few 1e-7 rad at any bin. Recomputed when the ratio moves.
    alignas (32) std::array<std::array<float, numBins>, 2> binPhaseSteps {};
    std::array<float, 2> binPhaseStepRatios {};

    RealFft fft { fftOrder };
    std::array<float, frameSize> window {};
    std::vector<ChannelState> channels;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    coresupport::LoopWidth loopWidth = coresupport::widestLoops();

    /** processFrame's work, inlined into the build of each loop width. */
    inline void frameLoops (ChannelState& state, float raisedRatio, float loweredRatio) noexcept;
};
