#pragma once

#include <juce_dsp/juce_dsp.h>
#include <vector>

/** Delays each channel by a whole number of samples, one chunk at a time:
    a channel's history and its newest chunk sit side by side, so the delayed
    chunk is read straight from the buffer. */
class ChunkDelay
{
public:
    void prepare (int numChannels, int delaySamples, int maxChunk);
    void reset() noexcept;

    /** Takes n (at most the prepared chunk) samples of a channel and returns
        that channel delayed, n samples long, valid until the channel's next
        call. `in` may be where the caller then writes. */
    const float* process (int channel, const float* in, int n) noexcept;

    int getDelaySamples() const noexcept { return delay; }

private:
    struct Line
    {
        std::vector<float> buffer;
        int lastChunk = 0;
    };
    std::vector<Line> lines;
    int delay = 0;
};

/** Look-ahead peak limiter with a ceiling the output never passes.

    The gain each sample needs (ceiling / peak of the louder channel, or 1)
    goes through a running minimum over the look-ahead plus a hold, then a
    release towards unity, then a moving average over the look-ahead. The
    audio is delayed by the look-ahead, so every gain that reaches a sample
    is an average of gains no larger than the one that sample needs: the
    ceiling holds by construction, and the gain moves in ramps at least as
    long as the look-ahead, which keeps the limiting free of clicks. Below
    the ceiling and at rest it is an exact delay, and a chunk that stays
    there skips the gain computer.

    All of it is per sample with its state carried across calls, so the
    output does not depend on how the host cuts its blocks. */
class Limiter
{
public:
    static constexpr float ceilingDb = -0.2f;  // 0.1 dB inside the promise of -0.1 dBFS
    static constexpr double lookaheadMs = 1.5;
    static constexpr double holdMs = 20.0;     // a whole period of 50 Hz: no gain ripple at the note's rate
    static constexpr double releaseMs = 150.0; // time constant of the return to unity

    /** The look-ahead in samples at a sample rate: the latency the limiter adds. */
    static int lookaheadSamplesFor (double sampleRate) noexcept;

    void prepare (double sampleRate, int numChannels);
    /** Clears the look-ahead and returns the gain to unity. */
    void reset() noexcept;
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

    int getLatencySamples() const noexcept { return audioDelay.getDelaySamples(); }
    /** The gain applied to the last sample processed. */
    float getCurrentGain() const noexcept { return lastGain; }
    /** The limiter is at rest: unity gain with nothing over the ceiling ahead. */
    bool isIdle() const noexcept;

    /** Turns the shortcut for chunks below the ceiling off, to compare it with the full path. */
    void setFastPathEnabled (bool enabled) noexcept { fastPathEnabled = enabled; }

private:
    static constexpr int chunk = 64;

    void processChunk (float* const* channels, int numChannels, int n) noexcept;
    float nextGain (float needed) noexcept;

    ChunkDelay audioDelay;
    std::vector<float*> channelPointers;
    float ceiling = 1.0f;

    // Running minimum of the needed gain over the window (monotonic queue).
    struct Entry
    {
        float gain;
        int64_t time;
    };
    std::vector<Entry> queue;
    int queueMask = 0, queueFront = 0, queueCount = 0;
    int64_t now = 0;
    int window = 1;

    // Release and the moving average of the released gain.
    double released = 1.0, releaseCoeff = 0.0;
    std::vector<float> average;
    int averagePos = 0, belowUnity = 0;
    double averageSum = 0.0, averageScale = 1.0;
    float lastGain = 1.0f;
    bool fastPathEnabled = true;
};
