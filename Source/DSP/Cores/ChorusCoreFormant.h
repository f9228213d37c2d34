#pragma once

#include "../ChorusCore.h"
#include "LoopWidth.h"

#include <algorithm>
#include <utility>
#include <vector>

/** Formant-preserving detune: the input's pitch period is tracked by
    autocorrelation and each channel runs two voices, one raised and one
    lowered by the same number of cents. A voice cuts Hann-windowed grains one
    period long from a mono analysis ring, one period further on per grain,
    and overlap-adds them into its own accumulator; the voices differ only in
    how often they lay a grain down (every period / ratio samples). */
class ChorusCoreFormant final : public ChorusCore
{
public:
    struct Voice
    {
        float ratio = 1.0f;
        float grainCounter = 0.0f;
        float readPosition = 0.0f;
        std::vector<float> accumulator;
        std::vector<float> weights;
        int writePosition = 0;
        int outputIndex = 0;
        int accumulatorLength = 0;
        /** Fraction of a sample the write position still owes: grains are
            laid every period / ratio samples, a fractional spacing, and the
            write position must follow the output reader exactly on average. */
        float writeCarry = 0.0f;
    };

    static constexpr int hopSize = 256;
    static constexpr int analysisLength = 1024;

    void prepare (const juce::dsp::ProcessSpec& spec, const TuningView& view) override;
    void reset() override;
    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;

    float getMinDelaySamples() const override { return 2.0f; }
    float getMaxDelaySamples() const override { return (float) capacity - 2.0f; }

    /** Pitch period (samples, fractional) of the newest 1024 analysis
        samples; stored as the last detected period. Returns the last
        detected period unchanged when no pitch is found. */
    float estimatePitchPeriod() noexcept;

    /** The lag the estimator picks in the newest 1024 analysis samples (-1
        when no lag correlates above 0.35): by the full search over every lag,
        or by the coarse-to-fine search the product runs, which looks at the
        lags round the strongest peaks of a decimated search only. */
    int findBestLag (bool fullSearch) noexcept;

    /** The range of lags searched: sampleRate / 1000 .. min (sampleRate / 60, 512). */
    int lowestLag() const noexcept { return (int) (spec.sampleRate / 1000.0); }
    int highestLag() const noexcept { return (int) std::min (spec.sampleRate / 60.0, 512.0); }

    int getAnalysisRingSize() const noexcept { return analysisRingSize; }
    int getMaxPeriod() const noexcept { return maxPeriod; }
    int getCapacity() const noexcept { return capacity; }
    float getCurrentPeriod() const noexcept { return currentPeriod; }
    float getLastDetectedPeriod() const noexcept { return lastDetectedPeriod; }
    const Voice& getVoice (int channel, int voice) const noexcept
    {
        return voice == 0 ? voicePairs[(size_t) channel].first : voicePairs[(size_t) channel].second;
    }

    /** Writes samples into the analysis ring as process would (channel 0's
        input), without running the voices; for examining the estimator. */
    void feedAnalysisForTesting (const float* samples, int numSamples) noexcept;

    /** The build its element-wise loops run in (AVX2 only where the processor has it). */
    void setLoopWidth (coresupport::LoopWidth width) noexcept { loopWidth = coresupport::usableWidth (width); }

private:
    void resetVoice (Voice& v) const noexcept;
    void layGrain (Voice& v, float period, float spacing, float centreOffset) noexcept;
    static constexpr float minimumCorrelation = 0.35f;
    static constexpr int coarseFactor = 4;   // decimation of the coarse search
    static constexpr int maxCandidates = 6;  // coarse peaks refined at the full rate
    static constexpr int refineSpan = 8;     // lags round each (at least one group)
    static constexpr int maxRefineSpan = 8;

    void fillAnalysisWindow() noexcept;
    int fullLagSearch (int lo, int hi, float norm) const noexcept;
    int coarseToFineLagSearch (int lo, int hi, float norm) const noexcept;
    float autocorrelation (int lag) const noexcept;
    /** How many lags autocorrelationsOfGroup computes together: 8 in AVX2, 4 otherwise. */
    int autocorrelationGroup() const noexcept;
    /** autocorrelation() of the group of lags from lag on into out, bit for bit, computed together. */
    void autocorrelationsOfGroup (int lag, float* out) const noexcept;
    /** The same over any signal a of length samples. */
    static float correlation (const float* a, int length, int lag) noexcept;
    void correlationsOfGroup (const float* a, int length, int lag, float* out) const noexcept;
    /** correlation() of the lags from .. to into out[0 ..], in groups where they fit. */
    void correlationsOfRange (const float* a, int length, int from, int to, float* out) const noexcept;

    std::vector<std::pair<Voice, Voice>> voicePairs;
    std::vector<float> analysisRing;
    int analysisWriteIndex = 0;
    int analysisRingSize = 0;
    std::vector<float> analysisWindow;
    float currentPeriod = 480.0f;
    int hopCounter = 0;
    float lastDetectedPeriod = 480.0f;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    int maxPeriod = 0;
    std::vector<float> grainWindow;   // the Hann window of the last grain length
    int grainWindowLength = 0;
    coresupport::LoopWidth loopWidth = coresupport::widestLoops();
};
