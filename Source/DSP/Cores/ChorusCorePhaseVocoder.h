#pragma once

#include "../ChorusCore.h"
#include "../RealFft.h"
#include "LoopWidth.h"

#include <array>
#include <vector>

/** Short-time Fourier pitch shifter: every hop (a quarter frame) the newest
    frame of input samples of a channel is analysed under a Hann window, two
    resynthesised spectra with their bins moved up and down by the same number
    of cents are averaged, transformed back and overlap-added. The frame is a
    time: the power of two nearest 23.2 ms, chosen at prepare (1024 samples at
    44.1 and 48 kHz, 2048 at 88.2 and 96, 4096 at 176.4 and 192). The output
    lags the input by exactly one frame; the engine reports that latency while
    this core runs. The centre delay, depth and LFO are not used. */
class ChorusCorePhaseVocoder final : public ChorusCore
{
public:
    static constexpr int minFftOrder = 8;
    static constexpr int maxFftOrder = 12;
    static constexpr int maxFrameSize = 1 << maxFftOrder; // 4096

    /** The analysis frame at a sample rate, in samples (the wet latency). */
    static int frameSizeFor (double sampleRate) noexcept;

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
        int outputReadIndex = 0;
        int outputRingSizeValue = 0;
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
    int getFrameSize() const noexcept { return frameSize; }
    int getHopSize() const noexcept { return hopSize; }
    const ChannelState& getChannelState (int channel) const noexcept { return channels[(size_t) channel]; }
    const std::vector<float>& getWindow() const noexcept { return window; }

private:
    void clearState (ChannelState& state) const noexcept;
    void updatePhaseSteps (int voice, float ratio) noexcept;

    // The frame chosen at prepare; the default matches 44.1 and 48 kHz.
    int fftOrder = 10;
    int frameSize = 1 << 10;
    int hopSize = frameSize / 4;
    int numBins = frameSize / 2 + 1;
    int inputRingSize = frameSize + 8;
    int outputRingSize = 4 * frameSize;

    // Per-frame scratch shared by the channels (frames run one at a time),
    // numBins each, sized at prepare. The bin loops take their pointers
    // __restrict so they vectorise.
    std::vector<float> trueBins;   // measured frequency of each bin, in bins
    std::vector<float> deviations; // its phase advance beyond the bin's own, wrapped
    std::vector<int> targets;      // bin each analysis bin moves to; 0 when dropped
    std::vector<float> steps;      // synthesis phase advance each analysis bin brings
    std::vector<float> stepAt;     // that advance, at the bin it lands on
    std::vector<float> real, imag;

    // ratio * k * pi/2 reduced to one turn, per voice: the large part of a
    // moved bin's phase advance, exact in double so the float sum stays
    // accurate to a few 1e-7 rad at any bin. Recomputed when the ratio moves.
    std::array<std::vector<float>, 2> binPhaseSteps;
    std::array<float, 2> binPhaseStepRatios {};

    RealFft fft { 10 };
    std::vector<float> window;
    std::vector<ChannelState> channels;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    coresupport::LoopWidth loopWidth = coresupport::widestLoops();

    /** processFrame's work, inlined into the build of each loop width. */
    inline void frameLoops (ChannelState& state, float raisedRatio, float loweredRatio) noexcept;
};
