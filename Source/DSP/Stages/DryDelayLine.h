#pragma once

#include <juce_dsp/juce_dsp.h>
#include <vector>

/** Where the dry signal is read: one delay, or a crossfade from an old delay
    to a new one with per-sample weights (while a core of another latency
    fades in). */
struct DryTap
{
    int delay = 0;
    int delayOld = 0;
    const float* newWeights = nullptr;
    const float* oldWeights = nullptr;
};

/** Per-channel integer delay line (read after write, delay 0 = this
    sample). A block read through one delay that lies in one piece of the
    ring is read where it lies; a wrapped or crossfaded one is put together
    in the line's own output buffer. Either stays valid until the next
    process() or reset(). */
class DryDelayLine
{
public:
    void prepare (int numChannels, int maxDelay, int maxBlock);
    void reset() noexcept;

    /** Writes the block and reads it back into the output buffer through the tap. */
    void process (const juce::dsp::AudioBlock<float>& src, const DryTap& tap) noexcept;

    const float* getChannel (int channel) const noexcept { return reads[(size_t) channel]; }
    float getSample (int channel, int i) const noexcept { return reads[(size_t) channel][i]; }

private:
    void pointReadsAtOutput() noexcept;

    std::vector<std::vector<float>> rings;
    juce::AudioBuffer<float> output;
    /** Where each channel's last block is read: in its ring or in output. */
    std::vector<const float*> reads;
    int mask = 0, writePos = 0;
};
