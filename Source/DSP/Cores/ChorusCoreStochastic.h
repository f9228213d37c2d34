#pragma once

#include "../ChorusCore.h"
#include "TapDelayLine.h"

#include <cstdint>
#include <vector>

/** Instead of a periodic LFO each channel's delay wanders between random
    targets: a segment glides from one random value in [-1, 1) to the next
    along a half-cosine, and each new segment gets a random length between a
    minimum and a maximum time that the colour control shortens or lengthens.
    The path is continuous and flat at every segment boundary. */
class ChorusCoreStochastic final : public ChorusCore
{
public:
    struct Segment
    {
        float start = 0.0f;
        float end = 0.0f;
        float progress = 0.0f;
        int length = 0;
        int position = 0;
    };

    ChorusCoreStochastic();

    void prepare (const juce::dsp::ProcessSpec& spec, const TuningView& view) override;
    void reset() override;
    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;

    float getMinDelaySamples() const override { return 2.0f; }
    float getMaxDelaySamples() const override { return (float) capacity - 2.0f; }

    /** Makes the random sequence repeatable (tests only). */
    void setRandomSeedForTesting (uint64_t seed) noexcept
    {
        playbackSeed = (juce::int64) seed;
        random.setSeed (playbackSeed);
    }

    int getCapacity() const noexcept { return capacity; }
    const Segment& getSegment (int channel) const noexcept { return segments[(size_t) channel]; }

private:
    using Line = coresupport::TapDelayLine<juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>;
    Line line { 0 };
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    std::vector<Segment> segments;
    juce::Random random;
    /** Each instance draws its own sequence, and every reset starts it
        again: a bounce from the start plays what was heard from there. */
    juce::int64 playbackSeed = juce::Random::getSystemRandom().nextInt64();
};
