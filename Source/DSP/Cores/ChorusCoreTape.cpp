#include "ChorusCoreTape.h"

#include <algorithm>
#include <cmath>

using namespace tapestages;

ChorusCoreTape::ChorusCoreTape() = default;

void ChorusCoreTape::prepare (const juce::dsp::ProcessSpec& newSpec, const TuningView&)
{
    spec = newSpec;
    capacity = (int) std::ceil ((float) spec.sampleRate * 100.0f / 1000.0f) + 16;

    const auto numChannels = (size_t) spec.numChannels;
    rings.prepare (numChannels, coresupport::ringSizeFor (capacity + 8));
    transports.assign (numChannels, Transport {});
    tones.assign (numChannels, Tone {});
    drives.assign (numChannels, OversampledDrive {});
    oscillators.assign (numChannels, Oscillators {});
    for (size_t i = 0; i < numChannels; ++i)
    {
        auto& o = oscillators[i];
        const float fi = (float) i;
        o.wowRate = 0.33f + 0.03f * fi;
        o.flutterRate = 5.8f + 0.2f * fi;
        o.wowDepth = 0.0022f + 0.0002f * fi;
        o.flutterDepth = 0.0011f + 0.0001f * fi;
    }
    reset();
}

void ChorusCoreTape::reset()
{
    rings.clear();
    std::fill (transports.begin(), transports.end(), Transport {});
    for (auto& o : oscillators)
        o.wowPhase = o.flutterPhase = 0.0f;
    std::fill (tones.begin(), tones.end(), Tone {});
    std::fill (drives.begin(), drives.end(), OversampledDrive {});
    baseDelay = {};
    shared = {};
    seek = {};
}

void ChorusCoreTape::process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int n = (int) block.getNumSamples();
    const int numChannels = std::min ((int) block.getNumChannels(), (int) rings.rings.size());
    if (n <= 0 || numChannels <= 0 || rings.size <= 0 || spec.sampleRate <= 0.0)
        return;

    // The base delay goes through the context's scratch buffer of one prepared
    // block; longer blocks are taken in pieces.
    if (coresupport::processInPreparedPieces (*this, context, block, centreDelayMs, n, (int) spec.maximumBlockSize))
        return;

    float* base = context.scratchLength >= n ? context.scratch : nullptr;
    if (base == nullptr)
        return;

    const auto settings = Settings::fromTuning (context, (float) spec.sampleRate, getMinDelaySamples(), getMaxDelaySamples());
    baseDelay.process (context, context.centreBuffer (n), centreDelayMs, settings, n, base);

    const float* colourBuffer = context.colourBuffer (n);
    const bool mono = block.getNumChannels() < 2;
    // Every channel steps the shared glides over the same samples from the
    // same start, so where a call ends never changes how far they moved.
    const SharedGlides glidesAtStart = shared;
    // Longest chunk whose samples can all go onto the tape before its reads.
    const int chunkLength = std::max (1, std::min (chunkSize, rings.size - capacity));

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& osc = oscillators[(size_t) ch];
        auto& transport = transports[(size_t) ch];
        auto& tone = tones[(size_t) ch];
        Head head { rings.rings[(size_t) ch].data(), rings.mask, rings.writePositions[(size_t) ch] };
        float* samples = block.getChannelPointer ((size_t) ch);
        const float* lfo = context.lfoFor (ch, mono ? 1 : 2);
        osc.tune (ch, settings);
        if (seek.pending)
        {
            // Wow and flutter turn at their own rates from the timeline's start.
            osc.wowPhase = (float) MotionSeek::fraction ((double) osc.wowRate * seek.seconds);
            osc.flutterPhase = (float) MotionSeek::fraction ((double) osc.flutterRate * seek.seconds);
        }
        shared = glidesAtStart;

        for (int start = 0; start < n; start += chunkLength)
        {
            const int len = std::min (chunkLength, n - start);
            float* x = samples + start;

            float colour[chunkSize], written[chunkSize];
            colours (colourBuffer != nullptr ? colourBuffer + start : nullptr, context.subBlockColour, len, colour);
            drives[(size_t) ch].run (x, colour, settings.driveScale, len, written, path);

            float wow[chunkSize], flutter[chunkSize];
            osc.run (len, settings.fs, wow, flutter, path);

            float delays[chunkSize], corners[chunkSize];
            transport.run (shared, settings, colour, wow, flutter, lfo + start, base + start, len, delays, corners);

            // What goes onto the tape left the drive's filters later by
            // their latency: the head reads that much nearer.
            for (int j = 0; j < len; ++j)
                delays[j] = std::max (delays[j] - (float) OversampledDrive::latency, settings.minDelay);

            // The chunk goes onto the tape before its reads: a read never
            // reaches the two newest samples, and the chunk is short enough
            // never to overwrite a sample a read still needs, so every read
            // sees what it would see sample by sample.
            const int firstWrite = head.write (written, len);
            float* y = delays;
            head.read (firstWrite, delays, settings.tension, len, y, path);
            tone.run (corners, y, colour, settings.fs, len, x);
        }

        rings.writePositions[(size_t) ch] = head.writePosition;
    }
    seek.pending = false;
}
