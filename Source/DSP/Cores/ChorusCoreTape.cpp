#include "ChorusCoreTape.h"

#include "../FastMath.h"

#include <cmath>

using namespace coresupport;
using dspmath::limit;

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr int chunkSize = 128;
} // namespace

ChorusCoreTape::ChorusCoreTape() = default;

void ChorusCoreTape::prepare (const juce::dsp::ProcessSpec& newSpec, const TuningView&)
{
    spec = newSpec;
    capacity = (int) std::ceil ((float) spec.sampleRate * 100.0f / 1000.0f) + 16;

    const auto numChannels = (size_t) spec.numChannels;
    rings.prepare (numChannels, ringSizeFor (capacity + 8));
    transports.assign (numChannels, Transport {});
    tones.assign (numChannels, Tone {});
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
    for (auto& t : tones)
        t.stage1 = t.stage2 = 0.0f;
    smoothedBaseDelay = -1.0f;
    smoothedToneCorner = 14000.0f;
    smoothedDepth = 0.0f;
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

    const float fs = (float) spec.sampleRate;
    const float dmin = getMinDelaySamples();
    const float dmax = getMaxDelaySamples();

    // 1. Base delay, shared by every channel.
    {
        const float a = std::exp (-1.0f / (std::max (tuning (context, EngineInternals::tapeDelaySmoothingMs), 0.001f) * 0.001f * fs));
        const float scale = tuning (context, EngineInternals::tapeCentreScale);
        const float baseMs = tuning (context, EngineInternals::tapeCentreBaseMs);
        const float* centreBuffer = context.centreBuffer (n);
        float smoothed = smoothedBaseDelay;
        for (int j = 0; j < n; ++j)
        {
            const float c = centreAt (centreBuffer, j, centreDelayMs);
            const float target = limit (((c - 8.0f) * scale + baseMs) * fs / 1000.0f, dmin, dmax);
            smoothed = smoothed < 0.0f ? target : smoothed * a + (1.0f - a) * target;
            base[j] = smoothed;
        }
        smoothedBaseDelay = smoothed;
    }

    // 2. Constants of the sub-block.
    const float depthTarget = juce::jlimit (0.0f, 1.0f, context.smoothedDepth);
    const float depthCoeff = std::exp (-1.0f / (fs * 0.005f));
    const float toneA = tuning (context, EngineInternals::tapeToneMinHz);
    const float toneB = tuning (context, EngineInternals::tapeToneMaxHz);
    const float lo = std::min (toneA, toneB);
    const float hi = std::max (toneA, toneB);
    // The tone smoothing value is a time in milliseconds despite its name.
    const float toneCoeff = std::exp (-1.0f / (std::max (tuning (context, EngineInternals::tapeToneSmoothingCoeff), 0.01f) * 0.001f * fs));
    const float damping = std::pow (juce::jlimit (0.0f, 1.0f, tuning (context, EngineInternals::tapePhaseDampingPerSec)), 1.0f / fs);
    float ratioMin = tuning (context, EngineInternals::tapeRatioMin);
    float ratioMax = tuning (context, EngineInternals::tapeRatioMax);
    if (ratioMin > ratioMax)
        std::swap (ratioMin, ratioMax);
    const float driveScale = tuning (context, EngineInternals::tapeDriveScale);
    const float lfoRatioScale = tuning (context, EngineInternals::tapeLfoRatioScale);
    const float lfoModCoeff = tuning (context, EngineInternals::tapeLfoModSmoothingCoeff);
    const float ratioCoeff = tuning (context, EngineInternals::tapeRatioSmoothingCoeff);
    // Held to the range the internals derivation gives it, so a raw value
    // can never blow the interpolator up.
    const float tension = juce::jlimit (0.0f, 1.0f, tuning (context, EngineInternals::tapeHermiteTension));
    const float wowFreqBase = tuning (context, EngineInternals::tapeWowFreqBase);
    const float wowFreqSpread = tuning (context, EngineInternals::tapeWowFreqSpread);
    const float flutterFreqBase = tuning (context, EngineInternals::tapeFlutterFreqBase);
    const float flutterFreqSpread = tuning (context, EngineInternals::tapeFlutterFreqSpread);
    const float wowDepthBase = tuning (context, EngineInternals::tapeWowDepthBase);
    const float wowDepthSpread = tuning (context, EngineInternals::tapeWowDepthSpread);
    const float flutterDepthBase = tuning (context, EngineInternals::tapeFlutterDepthBase);
    const float flutterDepthSpread = tuning (context, EngineInternals::tapeFlutterDepthSpread);

    const float* colourBuffer = context.colourBuffer (n);
    const float subBlockColour = context.subBlockColour;
    const bool mono = block.getNumChannels() < 2;
    const float toneCornerMax = 0.49f * fs;
    const int ringMask = rings.mask;
    const float ringSize = (float) rings.size;
    // Longest chunk whose samples can all go onto the tape before its reads.
    const int chunkLength = std::max (1, std::min (chunkSize, rings.size - capacity));

    // 3. Per channel.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& osc = oscillators[(size_t) ch];
        auto& transport = transports[(size_t) ch];
        auto& tone = tones[(size_t) ch];
        float* ring = rings.rings[(size_t) ch].data();
        int wp = rings.writePositions[(size_t) ch];
        float* samples = block.getChannelPointer ((size_t) ch);
        const float* lfo = context.lfoFor (ch, mono ? 1 : 2);

        const float fi = (float) ch;
        osc.wowRate = wowFreqBase + fi * wowFreqSpread;
        osc.flutterRate = flutterFreqBase + fi * flutterFreqSpread;
        osc.wowDepth = wowDepthBase + fi * wowDepthSpread;
        osc.flutterDepth = flutterDepthBase + fi * flutterDepthSpread;
        const float wowStep = osc.wowRate / fs;
        const float flutterStep = osc.flutterRate / fs;
        // Phases below a turn advanced by less than a turn wrap with one
        // subtraction; any other step takes the general wrap.
        const bool simpleWrap = wowStep >= 0.0f && wowStep < 1.0f && flutterStep >= 0.0f && flutterStep < 1.0f
                                && osc.wowPhase >= 0.0f && osc.wowPhase < 1.0f && osc.flutterPhase >= 0.0f && osc.flutterPhase < 1.0f;

        for (int start = 0; start < n; start += chunkLength)
        {
            const int len = std::min (chunkLength, n - start);
            float* x = samples + start;

            // Colour, and what goes onto the tape: independent per sample.
            float colour[chunkSize], written[chunkSize];
            if (colourBuffer != nullptr)
                for (int j = 0; j < len; ++j)
                    colour[j] = juce::jlimit (0.0f, 1.0f, colourBuffer[start + j]);
            else
                std::fill (colour, colour + len, juce::jlimit (0.0f, 1.0f, subBlockColour));
            for (int j = 0; j < len; ++j)
            {
                const float drive = 1.0f + colour[j] * driveScale;
                const float driven = fastmath::tanh (x[j] * drive) / drive;
                written[j] = drive > 1.0f ? driven : x[j];
            }

            // Wow and flutter sines (before the depth, which is smoothed below).
            float wowSine[chunkSize], flutterSine[chunkSize];
            float wowPhase = osc.wowPhase, flutterPhase = osc.flutterPhase;
            if (simpleWrap)
            {
                for (int j = 0; j < len; ++j)
                {
                    wowPhase += wowStep;
                    wowPhase = wowPhase >= 1.0f ? wowPhase - 1.0f : wowPhase;
                    flutterPhase += flutterStep;
                    flutterPhase = flutterPhase >= 1.0f ? flutterPhase - 1.0f : flutterPhase;
                    wowSine[j] = wowPhase;
                    flutterSine[j] = flutterPhase;
                }
            }
            else
            {
                for (int j = 0; j < len; ++j)
                {
                    wowPhase = dspmath::wrapPhase (wowPhase + wowStep, 1.0f);
                    flutterPhase = dspmath::wrapPhase (flutterPhase + flutterStep, 1.0f);
                    wowSine[j] = wowPhase;
                    flutterSine[j] = flutterPhase;
                }
            }
            osc.wowPhase = wowPhase;
            osc.flutterPhase = flutterPhase;
            for (int j = 0; j < len; ++j)
            {
                float sn, cs;
                fastmath::sinCos (twoPi * wowSine[j], sn, cs);
                wowSine[j] = sn * osc.wowDepth;
                fastmath::sinCos (twoPi * flutterSine[j], sn, cs);
                flutterSine[j] = sn * osc.flutterDepth;
            }

            // The running state in locals: the stores into the ring and the
            // block cannot then force it back to memory at every sample.
            float toneCorner = smoothedToneCorner, depth = smoothedDepth;
            float lfoMod = transport.lfoMod, ratio = transport.ratio, offset = transport.offset;
            float toneQ = tone.coeff, designedCorner = tone.corner, stage1 = tone.stage1, stage2 = tone.stage2;
            const float* lfoChunk = lfo + start;
            const float* baseChunk = base + start;

            // Transport: the delay of every sample and the tone corner it asks for.
            float delays[chunkSize], corners[chunkSize];
            for (int j = 0; j < len; ++j)
            {
                const float k = colour[j];
                toneCorner += (lo + k * (hi - lo) - toneCorner) * (1.0f - toneCoeff);
                depth = depthCoeff * depth + (1.0f - depthCoeff) * depthTarget;
                if (! std::isfinite (depth))
                    depth = 0.0f;

                const float wow = wowSine[j] * depth;
                const float flutter = flutterSine[j] * depth;

                lfoMod += (lfoChunk[j] * lfoRatioScale - lfoMod) * lfoModCoeff;
                if (! std::isfinite (lfoMod))
                    lfoMod = 0.0f;
                ratio += (limit (1.0f + lfoMod + wow + flutter, ratioMin, ratioMax) - ratio) * ratioCoeff;
                if (! std::isfinite (ratio))
                    ratio = 1.0f;

                const float baseDelay = baseChunk[j];
                offset = (offset + 1.0f - ratio) * damping;
                const float delay = limit (baseDelay + offset, dmin, dmax);
                offset = delay - baseDelay;
                delays[j] = delay;
                corners[j] = toneCorner < 20.0f ? 20.0f : std::min (toneCornerMax, toneCorner);
            }

            // The chunk goes onto the tape before its reads: a read never
            // reaches the two newest samples, and the chunk is short enough
            // never to overwrite a sample a read still needs, so every read
            // sees what it would see sample by sample.
            const int firstWrite = wp;
            for (int j = 0; j < len; ++j)
                ring[(firstWrite + j) & ringMask] = written[j];
            wp = (firstWrite + len) & ringMask;

            float* y = delays;
            for (int j = 0; j < len; ++j)
            {
                // The read position wrapped into the ring as wrapRingPosition
                // does for a position less than a ring behind (the delay is
                // held below the ring), without its branches; it is never
                // negative, so truncation is its floor.
                const float behind = (float) ((firstWrite + j) & ringMask) - delays[j];
                float p = behind + (behind < 0.0f ? ringSize : 0.0f);
                p = p < ringSize ? p : 0.0f;
                const int i0 = (int) p;
                const float i0f = (float) i0;
                const float f = p - i0f;
                const float xm1 = ring[(i0 - 1) & ringMask];
                const float x0 = ring[i0 & ringMask];
                const float x1 = ring[(i0 + 1) & ringMask];
                const float x2 = ring[(i0 + 2) & ringMask];
                const float m0 = tension * (x1 - xm1);
                const float m1 = tension * (x2 - x0);
                y[j] = (((2.0f * x0 - 2.0f * x1 + m0 + m1) * f + (3.0f * x1 - 3.0f * x0 - 2.0f * m0 - m1)) * f + m0) * f + x0;
            }

            // Tone: the colour-controlled darkening of the read.
            for (int j = 0; j < len; ++j)
            {
                const float corner = corners[j];
                if (std::abs (corner - designedCorner) > 5.0f || designedCorner < 0.0f)
                {
                    toneQ = std::exp (-twoPi * corner / fs);
                    designedCorner = corner;
                }
                const float q = toneQ;
                stage1 = q * stage1 + (1.0f - q) * y[j];
                stage2 = (1.0f - q) * stage1 + q * stage2;
                x[j] = y[j] + colour[j] * (stage2 - y[j]);
            }

            smoothedToneCorner = toneCorner;
            smoothedDepth = depth;
            transport.lfoMod = lfoMod;
            transport.ratio = ratio;
            transport.offset = offset;
            tone.coeff = toneQ;
            tone.corner = designedCorner;
            tone.stage1 = stage1;
            tone.stage2 = stage2;
        }

        rings.writePositions[(size_t) ch] = wp;
    }
}
