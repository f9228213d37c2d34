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

    const auto settings = Settings::fromTuning (context, (float) spec.sampleRate, getMinDelaySamples(), getMaxDelaySamples(), coefficients);
    baseDelay.process (context, context.centreBuffer (n), centreDelayMs, settings, n, base);

    const float* colourBuffer = context.colourBuffer (n);
    // The drive's fused form where the processor has it (the exact forms
    // only when a test asks for them).
    const VectorPath stagePath = fastPathFor (path);
    const bool mono = block.getNumChannels() < 2;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& osc = oscillators[(size_t) ch];
        osc.tune (ch, settings);
        if (seek.pending)
        {
            // Wow and flutter turn at their own rates from the timeline's start.
            osc.wowPhase = (float) MotionSeek::fraction ((double) osc.wowRate * seek.seconds);
            osc.flutterPhase = (float) MotionSeek::fraction ((double) osc.flutterRate * seek.seconds);
        }
    }
    // Where the transport first plays on the timeline (playback starts or
    // jumps, or the core comes in), it stands as if it had always played:
    // the tape's offset sums the speed for good, so a transport that
    // started anywhere else would keep that start in it.
    // Later steps steer it back where the motion moved meanwhile.
    if (seek.pending && context.stepOffset == 0)
    {
        const bool first = ! transports[0].onTimeline;
        if (first)
            shared.depth = settings.depthTarget;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto& osc = oscillators[(size_t) ch];
            Transport::SteadyMotion motion;
            motion.lfoAmplitude = context.lfoAmplitude;
            motion.lfoRate = context.rate;
            motion.lfoTurns = seek.lfoTurns + (ch == 0 || mono ? 0.0 : (double) context.lfoOffsetDeg / 360.0);
            motion.wowRate = osc.wowRate;
            motion.wowDepth = osc.wowDepth;
            motion.wowPhase = osc.wowPhase;
            motion.flutterRate = osc.flutterRate;
            motion.flutterDepth = osc.flutterDepth;
            motion.flutterPhase = osc.flutterPhase;
            motion.depth = settings.depthTarget;
            if (first)
                transports[(size_t) ch].settle (motion, settings);
            else
                transports[(size_t) ch].steer (motion, settings, baseDelay.smoothed, context.stepLength);
        }
    }
    else if (context.stepOffset == 0)
    {
        // A core that is not the audible one gets no steps' positions.
        for (auto& t : transports)
            t.drift = 0.0;
    }

    // Every channel steps the shared glides over the same samples from the
    // same start, so where a call ends never changes how far they moved.
    const SharedGlides glidesAtStart = shared;
    // Longest chunk whose samples can all go onto the tape before its reads.
    const int chunkLength = std::max (1, std::min (chunkSize, rings.size - capacity));

    // The channels go through each chunk together, so the transports of a
    // pair run side by side.
    SharedGlides glides = glidesAtStart;
    for (int start = 0; start < n; start += chunkLength)
    {
        const int len = std::min (chunkLength, n - start);
        float colour[chunkSize];
        colours (colourBuffer != nullptr ? colourBuffer + start : nullptr, context.subBlockColour, len, colour);

        for (int first = 0; first < numChannels; first += 2)
        {
            const int count = std::min (2, numChannels - first);
            float written[2][chunkSize], wow[2][chunkSize], flutter[2][chunkSize], delays[2][chunkSize], corners[chunkSize];
            for (int c = 0; c < count; ++c)
            {
                const int ch = first + c;
                drives[(size_t) ch].run (block.getChannelPointer ((size_t) ch) + start, colour, settings.driveScale, len, written[c], stagePath);
            }
            if (count == 2)
                Oscillators::runTwo (oscillators[(size_t) first], oscillators[(size_t) first + 1], len, settings.fs,
                                     wow[0], flutter[0], wow[1], flutter[1], stagePath);
            else
                oscillators[(size_t) first].run (len, settings.fs, wow[0], flutter[0], stagePath);

            SharedGlides stepped = glides;
            if (count == 2)
                Transport::runTwo (transports[(size_t) first], transports[(size_t) first + 1], stepped, settings, colour,
                                   wow[0], flutter[0], context.lfoFor (first, mono ? 1 : 2) + start,
                                   wow[1], flutter[1], context.lfoFor (first + 1, mono ? 1 : 2) + start,
                                   base + start, len, delays[0], delays[1], corners);
            else
                transports[(size_t) first].run (stepped, settings, colour, wow[0], flutter[0], context.lfoFor (first, mono ? 1 : 2) + start,
                                                base + start, len, delays[0], corners);
            if (first + count >= numChannels)
                shared = stepped;

            for (int c = 0; c < count; ++c)
            {
                const int ch = first + c;
                float* d = delays[c];
                // What goes onto the tape left the drive's filters later by
                // their latency: the head reads that much nearer.
                for (int j = 0; j < len; ++j)
                    d[j] = std::max (d[j] - (float) OversampledDrive::latency, settings.minDelay);

                // The chunk goes onto the tape before its reads: a read never
                // reaches the two newest samples, and the chunk is short enough
                // never to overwrite a sample a read still needs, so every read
                // sees what it would see sample by sample.
                Head head { rings.rings[(size_t) ch].data(), rings.mask, rings.writePositions[(size_t) ch] };
                const int firstWrite = head.write (written[c], len);
                head.read (firstWrite, d, settings.tension, len, d, stagePath);
                rings.writePositions[(size_t) ch] = head.writePosition;
            }
            if (count == 2)
                Tone::runTwo (tones[(size_t) first], tones[(size_t) first + 1], corners, delays[0], delays[1], colour, settings.fs, len,
                              block.getChannelPointer ((size_t) first) + start, block.getChannelPointer ((size_t) first + 1) + start,
                              stagePath);
            else
                tones[(size_t) first].run (corners, delays[0], colour, settings.fs, len, block.getChannelPointer ((size_t) first) + start,
                                           stagePath);
        }
        glides = shared;
    }
    seek.pending = false;
}
