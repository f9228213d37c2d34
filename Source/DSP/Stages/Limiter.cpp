#include "Limiter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

//==============================================================================
void ChunkDelay::prepare (int numChannels, int delaySamples, int maxChunk)
{
    delay = std::max (0, delaySamples);
    lines.assign ((size_t) std::max (0, numChannels), Line {});
    for (auto& line : lines)
        line.buffer.assign ((size_t) (delay + std::max (1, maxChunk)), 0.0f);
}

void ChunkDelay::reset() noexcept
{
    for (auto& line : lines)
    {
        std::fill (line.buffer.begin(), line.buffer.end(), 0.0f);
        line.lastChunk = 0;
    }
}

const float* ChunkDelay::process (int channel, const float* in, int n) noexcept
{
    auto& line = lines[(size_t) channel];
    float* buffer = line.buffer.data();
    n = std::clamp (n, 0, (int) line.buffer.size() - delay);
    // The history is the tail of the previous chunk.
    if (line.lastChunk > 0 && delay > 0)
        std::memmove (buffer, buffer + line.lastChunk, (size_t) delay * sizeof (float));
    std::memcpy (buffer + delay, in, (size_t) n * sizeof (float));
    line.lastChunk = n;
    return buffer;
}

//==============================================================================
int Limiter::lookaheadSamplesFor (double sampleRate) noexcept
{
    return std::max (1, (int) std::lround (sampleRate * lookaheadMs * 0.001));
}

void Limiter::prepare (double sampleRate, int numChannels)
{
    const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    const int lookahead = lookaheadSamplesFor (sr);
    audioDelay.prepare (numChannels, lookahead, chunk);
    channelPointers.assign ((size_t) std::max (0, numChannels), nullptr);
    ceiling = std::pow (10.0f, ceilingDb / 20.0f);

    // A sample's gain is averaged over lookahead + 1 released gains; each of
    // those saw that sample in its running minimum as long as the window
    // spans at least lookahead + 1 samples.
    window = lookahead + 1 + (int) std::lround (sr * holdMs * 0.001);
    int capacity = 1;
    while (capacity < window + 1)
        capacity *= 2;
    queue.assign ((size_t) capacity, Entry { 1.0f, 0 });
    queueMask = capacity - 1;
    average.assign ((size_t) lookahead + 1, 1.0f);
    averageScale = 1.0 / (double) average.size();
    releaseCoeff = std::exp (-1.0 / (sr * releaseMs * 0.001));
    reset();
}

void Limiter::reset() noexcept
{
    audioDelay.reset();
    now = 0;
    queueFront = 0;
    queueCount = 1;
    if (! queue.empty())
        queue[0] = Entry { 1.0f, -1 };
    released = 1.0;
    std::fill (average.begin(), average.end(), 1.0f);
    averagePos = 0;
    belowUnity = 0;
    averageSum = (double) average.size();
    lastGain = 1.0f;
}

bool Limiter::isIdle() const noexcept
{
    return ! queue.empty() && released == 1.0 && belowUnity == 0 && queueCount == 1 && queue[(size_t) queueFront].gain == 1.0f;
}

float Limiter::nextGain (float needed) noexcept
{
    // Running minimum over the window: the queue's gains rise from front to back.
    while (queueCount > 0 && queue[(size_t) ((queueFront + queueCount - 1) & queueMask)].gain >= needed)
        --queueCount;
    queue[(size_t) ((queueFront + queueCount) & queueMask)] = Entry { needed, now };
    ++queueCount;
    if (queue[(size_t) queueFront].time <= now - window)
    {
        queueFront = (queueFront + 1) & queueMask;
        --queueCount;
    }
    ++now;
    const float held = queue[(size_t) queueFront].gain;

    // Release towards unity; within -100 dB of it the gain is unity, which
    // lets the limiter come to rest.
    released = 1.0 - (1.0 - released) * releaseCoeff;
    if (1.0 - released < 1.0e-5)
        released = 1.0;
    if ((double) held < released)
        released = held;

    const float r = (float) released;
    const float old = average[(size_t) averagePos];
    average[(size_t) averagePos] = r;
    if (++averagePos == (int) average.size())
        averagePos = 0;
    belowUnity += (r < 1.0f ? 1 : 0) - (old < 1.0f ? 1 : 0);
    if (belowUnity == 0)
    {
        averageSum = (double) average.size(); // exact again whenever at rest
        return 1.0f;
    }
    averageSum += (double) r - (double) old;
    return (float) (averageSum * averageScale);
}

void Limiter::processChunk (float* const* channels, int numChannels, int n) noexcept
{
    if (fastPathEnabled && isIdle())
    {
        float peak = 0.0f;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (channels[ch], n);
            peak = std::max ({ peak, -range.getStart(), range.getEnd() });
        }
        if (peak <= ceiling)
        {
            // Every needed gain is 1: the full path would only delay, and
            // would leave its state as this leaves it.
            for (int ch = 0; ch < numChannels; ++ch)
                std::memcpy (channels[ch], audioDelay.process (ch, channels[ch], n), (size_t) n * sizeof (float));
            queue[(size_t) queueFront] = Entry { 1.0f, now + n - 1 };
            now += n;
            averagePos = (averagePos + n) % (int) average.size();
            lastGain = 1.0f;
            return;
        }
    }

    float gains[chunk];
    for (int i = 0; i < n; ++i)
    {
        float peak = 0.0f;
        for (int ch = 0; ch < numChannels; ++ch)
            peak = std::max (peak, std::abs (channels[ch][i]));
        gains[i] = nextGain (peak > ceiling ? ceiling / peak : 1.0f);
    }
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float* delayed = audioDelay.process (ch, channels[ch], n);
        float* out = channels[ch];
        // The clamp only catches the last rounding of the averaged gain.
        for (int i = 0; i < n; ++i)
            out[i] = std::clamp (delayed[i] * gains[i], -ceiling, ceiling);
    }
    lastGain = gains[n - 1];
}

void Limiter::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int total = (int) block.getNumSamples();
    const int numChannels = std::min ((int) block.getNumChannels(), (int) channelPointers.size());
    if (total <= 0 || numChannels <= 0)
        return;
    for (int start = 0; start < total; start += chunk)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            channelPointers[(size_t) ch] = block.getChannelPointer ((size_t) ch) + start;
        processChunk (channelPointers.data(), numChannels, std::min (chunk, total - start));
    }
}
