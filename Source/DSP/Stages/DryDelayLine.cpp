#include "DryDelayLine.h"

#include <algorithm>

void DryDelayLine::prepare (int numChannels, int maxDelay, int maxBlock)
{
    const int size = (int) juce::nextPowerOfTwo (maxDelay + maxBlock + 1);
    rings.assign ((size_t) std::max (0, numChannels), std::vector<float> ((size_t) size, 0.0f));
    mask = size - 1;
    writePos = 0;
    output.setSize (numChannels, maxBlock);
    output.clear();
    reads.assign ((size_t) std::max (0, numChannels), nullptr);
    pointReadsAtOutput();
}

void DryDelayLine::pointReadsAtOutput() noexcept
{
    for (size_t ch = 0; ch < reads.size(); ++ch)
        reads[ch] = output.getReadPointer ((int) ch);
}

void DryDelayLine::reset() noexcept
{
    for (auto& r : rings)
        std::fill (r.begin(), r.end(), 0.0f);
    writePos = 0;
    // What was read last is gone with the ring's contents.
    output.clear();
    pointReadsAtOutput();
}

void DryDelayLine::process (const juce::dsp::AudioBlock<float>& src, const DryTap& tap) noexcept
{
    const int numChannels = std::min ({ (int) src.getNumChannels(), (int) rings.size(), output.getNumChannels() });
    const int n = std::min ((int) src.getNumSamples(), output.getNumSamples());
    // The ring holds more than the longest delay plus a block, so writing the
    // whole block before reading it back gives what a sample-by-sample
    // write-then-read gives. A read in one piece of the ring is not copied:
    // the ring is not written again before the next call.
    const int size = mask + 1;
    const auto readOut = [&] (int ch, const float* ring, int from, float* out)
    {
        from &= mask;
        const int first = std::min (n, size - from);
        if (first == n)
        {
            reads[(size_t) ch] = ring + from;
            return;
        }
        std::copy (ring + from, ring + from + first, out);
        std::copy (ring, ring + (n - first), out + first);
        reads[(size_t) ch] = out;
    };
    for (int ch = 0; ch < numChannels; ++ch)
    {
        float* ring = rings[(size_t) ch].data();
        const float* in = src.getChannelPointer ((size_t) ch);
        float* out = output.getWritePointer (ch);
        const int first = std::min (n, size - writePos);
        std::copy (in, in + first, ring + writePos);
        std::copy (in + first, in + n, ring);

        if (tap.newWeights == nullptr)
        {
            readOut (ch, ring, writePos - tap.delay, out);
            continue;
        }
        reads[(size_t) ch] = out;
        for (int i = 0; i < n; ++i)
        {
            const int w = writePos + i;
            out[i] = tap.newWeights[i] * ring[(w - tap.delay) & mask] + tap.oldWeights[i] * ring[(w - tap.delayOld) & mask];
        }
    }
    writePos = (writePos + n) & mask;
}
