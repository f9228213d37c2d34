#pragma once

#include "BandLimitedRead.h"
#include "CoreSupport.h"

#include <array>
#include <cstdint>
#include <vector>

/** Five-tap chorus: a main tap at the smoothed modulated delay and four
    satellite taps at fixed offsets around it, each wobbled by its own slow
    two-sine motion, summed and softened by a gentle one-pole low-pass. Every
    tap is a band-limited (16-tap windowed sinc) read of the channel's ring,
    so the moving taps leave the top octave clean. */
class ChorusCoreThiran final : public ChorusCore
{
public:
    ChorusCoreThiran();

    void prepare (const juce::dsp::ProcessSpec& spec, const TuningView& view) override;
    void reset() override;
    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;
    void seekMotion (double seconds, double lfoTurns) noexcept override { seek.set (seconds, lfoTurns); }

    float getMinDelaySamples() const override { return (float) coresupport::SincRead::reach; }
    float getMaxDelaySamples() const override { return (float) capacity - getMinDelaySamples(); }

    int getRingSize() const noexcept { return rings.size; }
    int getCapacity() const noexcept { return capacity; }
    float getOutputLowPassCoefficient() const noexcept { return outputCoeff; }

    /** The build its element-wise loops run in (AVX2 only where the processor has it). */
    void setLoopWidth (coresupport::LoopWidth width) noexcept { loopWidth = coresupport::usableWidth (width); }
    /** Whether the AVX2 width may run as one sixteen-wide build where the
        processor has AVX-512 (the default); off, it runs as the AVX2 loops,
        whose bits the wide build must give. */
    void setWideBuild (bool allowed) noexcept { wideBuild = allowed; }

    static constexpr int numSatellites = 4;
    /** The output low-pass's fast form works out this many samples at once,
        in groups that start where the core's own clock is a multiple of it. */
    static constexpr int lowPassGroup = 8;
    /** The longest run of samples worked at once, and of a rotation. */
    static constexpr int rotationLength = 128;

private:
    MotionSeek seek;
    struct ChannelState
    {
        float smoothedDelay = 0.0f;
        bool initialised = false;
        float outputState = 0.0f;
        std::array<float, numSatellites> phases {};
        // The smoothed centre delay (samples) follows the engine's centre
        // buffer per channel.
        float centreState = 0.0f;
        bool centreInitialised = false;
        /** sin and cos of i step for the step of a satellite's latest even
            run of phases; a pure function of the step, so it is kept across
            resets and never depends on when it was made. */
        struct Rotation
        {
            float step = -1.0f;
            std::array<float, rotationLength> sines {}, cosines {};
        };
        std::array<Rotation, numSatellites> rotations {};
        /** Each satellite's current run of the core's grid (fast forms): its
            first phase and step, whether the phases run evenly through it,
            and the first phase's sine and cosine. */
        struct Run
        {
            float phase = 0.0f, step = 0.0f, rounded = 0.0f, sine = 0.0f, cosine = 1.0f;
            bool even = false;
        };
        std::array<Run, numSatellites> runs {};
        /** The output low-pass in groups of the core's grid (fast forms): the
            output before the current group and the group's inputs so far;
            valid once a group has been begun in that form. */
        float groupAnchor = 0.0f;
        std::array<float, lowPassGroup> groupInputs {};
        bool groupValid = false;
    };

    void prepareRotation (ChannelState& state, int satellite, float step) noexcept;
    /** The output low-pass of len samples from x into out, the first of them
        at place `place` of its group, in groups (see lowPassGroup). */
    void lowPassInGroups (ChannelState& state, const float* x, float* out, int len, int place) const noexcept;
    /** Whether this processor and the loop width allow the grouped low-pass. */
    bool groupedLowPass() const noexcept;

    void resetChannel (ChannelState& state, int channel) const noexcept;
    static float startPhase (int satellite, int channel) noexcept;

    struct BlockSettings;
    /** The block for lanes consecutive channels from firstChannel, their
        per-sample recursions run side by side so their latencies overlap. */
    template <int lanes, bool wide>
    void processLanes (const BlockSettings& settings, const juce::dsp::AudioBlock<float>& block, int firstChannel) noexcept;
    /** processLanes built for the processor's widest registers, or the baseline. */
    friend struct ThiranLanes;

    std::vector<ChannelState> channels;
    /** The core's own clock: runs of the satellites' rotation start where it
        is a whole number of runs, whatever blocks the host gives. */
    std::uint64_t samplesSinceReset = 0;
    coresupport::Rings rings;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    float outputCoeff = 0.0f;
    /** The grouped low-pass's weights: output q of a group is
        columns[0][q] x0 + ... + columns[q][q] xq + powers[q] (the output
        before the group), columns[m][q] = (1 - a) a^(q - m), powers[q] = a^(q + 1). */
    alignas (32) float lowPassColumns[lowPassGroup][lowPassGroup] {};
    alignas (32) float lowPassPowers[lowPassGroup] {};
    float delayCoeff = 0.0f;
    float centreCoeff = 0.0f;
    coresupport::LoopWidth loopWidth = coresupport::widestLoops();
    bool wideBuild = true;

    /** The satellites' offsets from the main tap and their stereo spread,
        in samples at 48 kHz; prepare() turns them into this rate's samples. */
    static constexpr std::array<float, numSatellites> tapOffsetsAt48k { 28.0f, -24.0f, 63.0f, -74.0f };
    static constexpr float stereoSpreadAt48k = 9.0f;
    std::array<float, numSatellites> tapOffsets = tapOffsetsAt48k;
    float stereoSpread = stereoSpreadAt48k;
    /** The satellites' own wobble, in fractions of the 20 ms span. The two
        fastest (1.09 and 1.61 times the rate) are kept shallow enough that,
        beside the main sweep, no tap bends a tone by more than an eighth of
        its pitch at Depth 50 %: at Rate 3 Hz a 15 kHz tone stays within
        2 kHz of itself. */
    const std::array<float, numSatellites> tapDepths { 0.07f, 0.065f, 0.055f, 0.04f };
    const float mainWeight = 0.5f;
    const std::array<float, numSatellites> tapWeights { 0.17f, 0.13f, 0.11f, 0.09f };
};
