#pragma once

#include "../ChorusCore.h"

#include <array>
#include <vector>

/** Bucket-brigade delay: the input is band-limited by an anti-aliasing
    filter, sampled into a ring of buckets at a variable clock, read half a
    ring behind, interpolated between clock ticks and band-limited again by a
    reconstruction filter. A longer delay means a slower clock and a lower
    filter corner, so modulation moves both pitch and tone. */
class ChorusCoreBBD final : public ChorusCore
{
public:
    static constexpr int maxStages = 2048;
    static constexpr int minStages = 256;

    /** Fifth-order Butterworth low-pass: one first-order and two second-order
        sections, direct form I. */
    struct Butterworth5
    {
        // b0, b1, a1 of the first-order section; b0, b1, b2, a1, a2 of each biquad.
        std::array<float, 13> coeffs { 1.0f, 0, 0, 1.0f, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0 };
        // x1, y1 of the first-order section; x1, x2, y1, y2 of each biquad.
        std::array<float, 10> state {};

        void design (float cornerHz, float sampleRate) noexcept;
        float processSample (float x) noexcept;
        void clearState() noexcept { state.fill (0.0f); }
    };

    struct LinearRamp
    {
        float current = 0.0f, target = 0.0f;
        int remaining = 0;
        float step = 0.0f;
        int length = 0;

        void setTarget (float newTarget) noexcept;
        float next() noexcept;
        void hold (int newLength) noexcept;
    };

    struct Channel
    {
        std::vector<float> ring;
        int writeIndex = 0;
        double phase = 0.0;
        float newestRead = 0.0f, previousRead = 0.0f;
        float lastInput = 0.0f;
        Butterworth5 antiAliasing, reconstruction;
        LinearRamp delayMs;
        float smoothedClock = 5000.0f;
        float targetCorner = 4000.0f;
        float designedCorner = -1.0f;
        int cornerCounter = 0;
    };

    ChorusCoreBBD();

    void prepare (const juce::dsp::ProcessSpec& spec, const TuningView& view) override;
    void reset() override;
    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;

    float getMinDelaySamples() const override { return 1.0f; }
    float getMaxDelaySamples() const override { return (float) capacity - 1.0f; }

    /** Read-only views for tests and meters. */
    int getNumChannelRecords() const noexcept { return (int) channelRecords.size(); }
    const Channel& getChannel (int index) const noexcept { return channelRecords[(size_t) index]; }

    /** Clamp of a stage count as the core applies it (256..2048, truncated). */
    static int clampStages (float stages) noexcept;
    /** Corner the filters are designed at by prepare. */
    static float prepareCorner (int stages, float delayMaxSeconds, float sampleRate) noexcept;

private:
    std::vector<Channel> channelRecords;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    float lastDelaySmoothingMs = -1.0f;
};
