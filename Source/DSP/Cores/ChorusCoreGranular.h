#pragma once

#include "../ChorusCore.h"

#include <array>
#include <cstdint>
#include <vector>

/** Granular chorus: every channel is recorded into a long ring and up to 32
    overlapping Hann-windowed grains play from it, spawned at a
    colour-dependent density. Each grain starts a random time behind the
    spawn point, plays at a random pitch ratio per side and is panned with a
    random equal-power gain pair; the first two channels receive the left and
    right grain sums. */
class ChorusCoreGranular final : public ChorusCore
{
public:
    static constexpr int maxGrains = 32;

    struct Grain
    {
        float leftPosition = 0.0f, rightPosition = 0.0f;
        float leftIncrement = 1.0f, rightIncrement = 1.0f;
        float leftGain = 0.7f, rightGain = 0.7f;
        int remaining = 0;
        int length = 0;
        bool active = false;
        /** cos and sin of the window phase 2 pi (length - remaining) / length
            and of its per-sample step: the Hann window is advanced by a
            rotation instead of a cosine per grain and sample. */
        double windowCos = 1.0, windowSin = 0.0, stepCos = 1.0, stepSin = 0.0;
    };

    ChorusCoreGranular();

    void prepare (const juce::dsp::ProcessSpec& spec, const TuningView& view) override;
    void reset() override;
    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;

    float getMinDelaySamples() const override { return 1.0f; }
    float getMaxDelaySamples() const override { return (float) capacity - 1.0f; }

    /** Claims a grain slot (the first free one from the cursor on, else the
        one at the cursor) and starts a grain that ends at most lengthSamples
        behind spawnPosition. */
    void spawnGrain (int spawnPosition, float lengthSamples, float timeScatterSamples,
                     float pitchScatterCents, float stereoSpread, int numChannels) noexcept;

    /** Makes the random sequence repeatable (tests only). */
    void setRandomSeedForTesting (uint64_t seed) noexcept
    {
        playbackSeed = (juce::int64) seed;
        random.setSeed (playbackSeed);
    }

    int getRingSize() const noexcept { return ringSize; }
    int getCapacity() const noexcept { return capacity; }
    int getActiveGrainCount() const noexcept;
    const Grain& getGrain (int slot) const noexcept { return grains[(size_t) slot]; }

private:
    float readRing (int channel, float position) const noexcept;

    std::array<Grain, maxGrains> grains {};
    std::vector<std::vector<float>> rings;
    std::vector<int> writeIndices;
    int ringSize = 0;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    juce::Random random;
    /** Each instance draws its own sequence, and every reset starts it
        again: a bounce from the start plays what was heard from there. */
    juce::int64 playbackSeed = juce::Random::getSystemRandom().nextInt64();
    int spawnCounter = 0;
    int slotCursor = 0;
};
