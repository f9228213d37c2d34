#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <type_traits>
#include <vector>

namespace coresupport
{
/** A drop-in for juce::dsp::DelayLine<float, Interpolation> (Linear or
    Lagrange3rd) as the cores use it: the same ring length, positions, delay
    split and interpolation arithmetic, so every sample read is bit for bit
    the one the JUCE line gives, without its integer divisions. JUCE's line
    wraps each position with % on every push and pop (and on reads near the
    end of the ring); here each wrap is a comparison, since no position ever
    runs a whole ring past the end. A delay that is not a number reads at
    delay 0 (JUCE's line would index outside its buffer). */
template <typename Interpolation>
class TapDelayLine
{
    static_assert (std::is_same_v<Interpolation, juce::dsp::DelayLineInterpolationTypes::Linear>
                       || std::is_same_v<Interpolation, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>,
                   "only the linear and third-order Lagrange reads are provided");
    static constexpr bool lagrange = std::is_same_v<Interpolation, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd>;

public:
    explicit TapDelayLine (int maximumDelayInSamples = 0) { setMaximumDelayInSamples (maximumDelayInSamples); }

    /** Allocates; resets the line. */
    void setMaximumDelayInSamples (int maxDelayInSamples)
    {
        totalSize = std::max (4, maxDelayInSamples + 1);
        for (auto& channel : buffers)
            channel.assign ((size_t) totalSize, 0.0f);
        reset();
    }

    int getMaximumDelayInSamples() const noexcept { return totalSize - 1; }

    /** Allocates one ring per channel the ProcessSpec names; resets the line. */
    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        buffers.assign ((size_t) spec.numChannels, std::vector<float> ((size_t) totalSize, 0.0f));
        writePos.assign ((size_t) spec.numChannels, 0);
        readPos.assign ((size_t) spec.numChannels, 0);
        reset();
    }

    void reset() noexcept
    {
        std::fill (writePos.begin(), writePos.end(), 0);
        std::fill (readPos.begin(), readPos.end(), 0);
        for (auto& channel : buffers)
            std::fill (channel.begin(), channel.end(), 0.0f);
    }

    void pushSample (int channel, float sample) noexcept
    {
        int& w = writePos[(size_t) channel];
        buffers[(size_t) channel][(size_t) w] = sample;
        w = w == 0 ? totalSize - 1 : w - 1;
    }

    /** The sample delayInSamples (held to 0 .. the maximum) behind the read
        position, which then moves one sample on when updateReadPointer is set. */
    float popSample (int channel, float delayInSamples, bool updateReadPointer = true) noexcept
    {
        const float upper = (float) (totalSize - 1);
        const float delay = delayInSamples == delayInSamples ? juce::jlimit (0.0f, upper, delayInSamples) : 0.0f;
        int delayInt = (int) delay; // delay >= 0, so truncation is the floor
        float delayFrac = delay - (float) delayInt;

        int& r = readPos[(size_t) channel];
        const float* samples = buffers[(size_t) channel].data();
        float result;
        if constexpr (lagrange)
        {
            if (delayInt >= 1)
            {
                delayFrac++;
                delayInt--;
            }
            // r + delayInt + 3 is at most 2 totalSize: wrapping each index
            // once (twice at that one end) is the remainder.
            const int index1 = wrap (r + delayInt);
            const int index2 = wrap (index1 + 1);
            const int index3 = wrap (index2 + 1);
            const int index4 = wrap (index3 + 1);
            const float value1 = samples[index1], value2 = samples[index2], value3 = samples[index3], value4 = samples[index4];

            const float d1 = delayFrac - 1.f;
            const float d2 = delayFrac - 2.f;
            const float d3 = delayFrac - 3.f;
            const float c1 = -d1 * d2 * d3 / 6.f;
            const float c2 = d2 * d3 * 0.5f;
            const float c3 = -d1 * d3 * 0.5f;
            const float c4 = d1 * d2 / 6.f;
            result = value1 * c1 + delayFrac * (value2 * c2 + value3 * c3 + value4 * c4);
        }
        else
        {
            const int index1 = wrap (r + delayInt);
            const int index2 = wrap (index1 + 1);
            const float value1 = samples[index1], value2 = samples[index2];
            result = value1 + delayFrac * (value2 - value1);
        }

        if (updateReadPointer)
            r = r == 0 ? totalSize - 1 : r - 1;
        return result;
    }

private:
    int wrap (int index) const noexcept { return index >= totalSize ? index - totalSize : index; }

    std::vector<std::vector<float>> buffers;
    std::vector<int> writePos, readPos;
    int totalSize = 4;
};
} // namespace coresupport
