#include "ChorusCoreTape.h"

#include <cmath>

using namespace coresupport;
using dspmath::limit;

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
} // namespace

ChorusCoreTape::ChorusCoreTape() = default;

void ChorusCoreTape::prepare (const juce::dsp::ProcessSpec& newSpec, ChorusDspEngine*)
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

void ChorusCoreTape::process (ChorusDspEngine& engine, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int n = (int) block.getNumSamples();
    const int numChannels = std::min ((int) block.getNumChannels(), (int) rings.rings.size());
    if (n <= 0 || numChannels <= 0 || rings.size <= 0 || spec.sampleRate <= 0.0)
        return;

    // The base delay goes through the engine's scratch buffer of one prepared
    // block; longer blocks are taken in pieces.
    if (coresupport::processInPreparedPieces (*this, engine, block, centreDelayMs, n, (int) spec.maximumBlockSize))
        return;

    float* base = engine.getTapeScratchBuffer();
    if (base == nullptr)
        return;

    const float fs = (float) spec.sampleRate;
    const float dmin = getMinDelaySamples();
    const float dmax = getMaxDelaySamples();

    // 1. Base delay, shared by every channel.
    {
        const float a = std::exp (-1.0f / (std::max (tuning (engine, EngineInternals::tapeDelaySmoothingMs), 0.001f) * 0.001f * fs));
        const float scale = tuning (engine, EngineInternals::tapeCentreScale);
        const float baseMs = tuning (engine, EngineInternals::tapeCentreBaseMs);
        const float* centreBuffer = engine.getCentreDelayBuffer (n);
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
    const float depthTarget = juce::jlimit (0.0f, 1.0f, engine.getSmoothedDepth());
    const float depthCoeff = std::exp (-1.0f / (fs * 0.005f));
    const float toneA = tuning (engine, EngineInternals::tapeToneMinHz);
    const float toneB = tuning (engine, EngineInternals::tapeToneMaxHz);
    const float lo = std::min (toneA, toneB);
    const float hi = std::max (toneA, toneB);
    // The tone smoothing value is a time in milliseconds despite its name.
    const float toneCoeff = std::exp (-1.0f / (std::max (tuning (engine, EngineInternals::tapeToneSmoothingCoeff), 0.01f) * 0.001f * fs));
    const float damping = std::pow (juce::jlimit (0.0f, 1.0f, tuning (engine, EngineInternals::tapePhaseDampingPerSec)), 1.0f / fs);
    float ratioMin = tuning (engine, EngineInternals::tapeRatioMin);
    float ratioMax = tuning (engine, EngineInternals::tapeRatioMax);
    if (ratioMin > ratioMax)
        std::swap (ratioMin, ratioMax);
    const float driveScale = tuning (engine, EngineInternals::tapeDriveScale);
    const float lfoRatioScale = tuning (engine, EngineInternals::tapeLfoRatioScale);
    const float lfoModCoeff = tuning (engine, EngineInternals::tapeLfoModSmoothingCoeff);
    const float ratioCoeff = tuning (engine, EngineInternals::tapeRatioSmoothingCoeff);
    // Held to the range the internals derivation gives it, so a raw value
    // can never blow the interpolator up.
    const float tension = juce::jlimit (0.0f, 1.0f, tuning (engine, EngineInternals::tapeHermiteTension));
    const float wowFreqBase = tuning (engine, EngineInternals::tapeWowFreqBase);
    const float wowFreqSpread = tuning (engine, EngineInternals::tapeWowFreqSpread);
    const float flutterFreqBase = tuning (engine, EngineInternals::tapeFlutterFreqBase);
    const float flutterFreqSpread = tuning (engine, EngineInternals::tapeFlutterFreqSpread);
    const float wowDepthBase = tuning (engine, EngineInternals::tapeWowDepthBase);
    const float wowDepthSpread = tuning (engine, EngineInternals::tapeWowDepthSpread);
    const float flutterDepthBase = tuning (engine, EngineInternals::tapeFlutterDepthBase);
    const float flutterDepthSpread = tuning (engine, EngineInternals::tapeFlutterDepthSpread);

    const float* colourBuffer = engine.getColorBuffer (n);
    const float subBlockColour = engine.getSubBlockColour();
    const bool mono = block.getNumChannels() < 2;
    const float toneCornerMax = 0.49f * fs;
    const int ringMask = rings.mask;

    // 3. Per channel.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& osc = oscillators[(size_t) ch];
        auto& transport = transports[(size_t) ch];
        auto& tone = tones[(size_t) ch];
        float* ring = rings.rings[(size_t) ch].data();
        int wp = rings.writePositions[(size_t) ch];
        float* samples = block.getChannelPointer ((size_t) ch);
        const float* lfo = engine.getLfoBufferForChannel (ch, mono ? 1 : 2);

        const float fi = (float) ch;
        osc.wowRate = wowFreqBase + fi * wowFreqSpread;
        osc.flutterRate = flutterFreqBase + fi * flutterFreqSpread;
        osc.wowDepth = wowDepthBase + fi * wowDepthSpread;
        osc.flutterDepth = flutterDepthBase + fi * flutterDepthSpread;
        const float wowStep = osc.wowRate / fs;
        const float flutterStep = osc.flutterRate / fs;

        for (int j = 0; j < n; ++j)
        {
            const float k = juce::jlimit (0.0f, 1.0f, colourBuffer != nullptr ? colourBuffer[j] : subBlockColour);

            smoothedToneCorner += (lo + k * (hi - lo) - smoothedToneCorner) * (1.0f - toneCoeff);
            smoothedDepth = depthCoeff * smoothedDepth + (1.0f - depthCoeff) * depthTarget;
            if (! std::isfinite (smoothedDepth))
                smoothedDepth = 0.0f;

            const float drive = 1.0f + k * driveScale;
            const float x = samples[j];

            osc.wowPhase = dspmath::wrapPhase (osc.wowPhase + wowStep, 1.0f);
            osc.flutterPhase = dspmath::wrapPhase (osc.flutterPhase + flutterStep, 1.0f);
            const float wow = std::sin (twoPi * osc.wowPhase) * osc.wowDepth * smoothedDepth;
            const float flutter = std::sin (twoPi * osc.flutterPhase) * osc.flutterDepth * smoothedDepth;

            transport.lfoMod += (lfo[j] * lfoRatioScale - transport.lfoMod) * lfoModCoeff;
            if (! std::isfinite (transport.lfoMod))
                transport.lfoMod = 0.0f;
            transport.ratio += (limit (1.0f + transport.lfoMod + wow + flutter, ratioMin, ratioMax) - transport.ratio) * ratioCoeff;
            if (! std::isfinite (transport.ratio))
                transport.ratio = 1.0f;

            const float baseDelay = base[j];
            transport.offset = (transport.offset + 1.0f - transport.ratio) * damping;
            const float delay = limit (baseDelay + transport.offset, dmin, dmax);
            transport.offset = delay - baseDelay;

            float p = dspmath::wrapRingPosition ((float) wp - delay, (float) rings.size);
            const float i0f = std::floor (p);
            const int i0 = (int) i0f;
            const float f = p - i0f;
            const float xm1 = ring[(i0 - 1) & ringMask];
            const float x0 = ring[i0 & ringMask];
            const float x1 = ring[(i0 + 1) & ringMask];
            const float x2 = ring[(i0 + 2) & ringMask];
            const float m0 = tension * (x1 - xm1);
            const float m1 = tension * (x2 - x0);
            const float y = (((2.0f * x0 - 2.0f * x1 + m0 + m1) * f + (3.0f * x1 - 3.0f * x0 - 2.0f * m0 - m1)) * f + m0) * f + x0;

            const float corner = smoothedToneCorner < 20.0f ? 20.0f : std::min (toneCornerMax, smoothedToneCorner);
            if (std::abs (corner - tone.corner) > 5.0f || tone.corner < 0.0f)
            {
                tone.coeff = std::exp (-twoPi * corner / fs);
                tone.corner = corner;
            }
            const float q = tone.coeff;
            tone.stage1 = q * tone.stage1 + (1.0f - q) * y;
            tone.stage2 = (1.0f - q) * tone.stage1 + q * tone.stage2;

            samples[j] = y + k * (tone.stage2 - y);

            ring[wp] = drive > 1.0f ? std::tanh (x * drive) / drive : x;
            wp = (wp + 1) & ringMask;
        }

        rings.writePositions[(size_t) ch] = wp;
    }
}
