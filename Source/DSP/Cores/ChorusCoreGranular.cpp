/*
 * Records the input into per-channel rings and replaces the first two channels of the block with a
 * sum of short windowed grains read back from them. For each sample, process stores the input,
 * starts a grain through spawnGrain when the spawn counter runs out, then sums the active grains
 * and moves them on. One grain pool, one spawn counter and the first ring's write index serve all
 * channels. prepare sizes the rings and has to run first, since process returns early while the
 * ring size is zero.
 */
#include "ChorusCoreGranular.h"
#include "FacelessTuning.h"

#include <cmath>

ChorusCoreGranular::ChorusCoreGranular()
{
    random.setSeed (playbackSeed);
}

void ChorusCoreGranular::prepare (const juce::dsp::ProcessSpec& newSpec, const TuningView& view)
{
    spec = newSpec;
    capacity = computeChorusCoreCapacity (spec.sampleRate);

    // The ring covers 400 ms of history plus the longest grain reach known
    // now; larger values set later simply read with wrap-around.
    float spanMs = 40.0f;
    if (! view.isEmpty())
        spanMs = std::max (faceless::read (view, EngineInternals::facelessGranularGrainSizeMs)
                               + faceless::read (view, EngineInternals::facelessGranularTimeScatterMs),
                           40.0f);

    // With an empty view at 48 kHz this is 19200 + 1920 + 8 = 21128 samples.
    ringSize = (int) (spec.sampleRate * 400.0 / 1000.0) + (int) ((double) spanMs * spec.sampleRate / 1000.0) + 8;

    const auto numChannels = (size_t) spec.numChannels;
    rings.assign (numChannels, std::vector<float> ((size_t) ringSize, 0.0f));
    writeIndices.assign (numChannels, 0);
    spawnCounter = 0;
    slotCursor = 0;
    grains.fill (Grain {});

    if (const auto seed = faceless::getProcessWideTestSeed())
        setRandomSeedForTesting (seed);
}

void ChorusCoreGranular::reset()
{
    // Restarting the seed makes the same grain draws follow each reset; the rings are only zeroed,
    // so their size from prepare stays.
    random.setSeed (playbackSeed);
    for (auto& ring : rings)
        std::fill (ring.begin(), ring.end(), 0.0f);
    std::fill (writeIndices.begin(), writeIndices.end(), 0);
    grains.fill (Grain {});
    spawnCounter = 0;
}

int ChorusCoreGranular::getActiveGrainCount() const noexcept
{
    int n = 0;
    for (const auto& g : grains)
        n += g.active ? 1 : 0;
    return n;
}

float ChorusCoreGranular::readRing (int channel, float position) const noexcept
{
    return coresupport::linearRead (rings[(size_t) channel].data(), ringSize, position);
}

void ChorusCoreGranular::spawnGrain (int p, float G, float T, float cents, float spread, int numChannels) noexcept
{
    // The search wraps past the last slot: with the cursor at 30 and slots 30 and 31 busy, a free
    // slot 0 is taken and the cursor moves to 1.
    int slot = -1;
    for (int k = 0; k < maxGrains; ++k)
    {
        const int s = (slotCursor + k) % maxGrains;
        if (! grains[(size_t) s].active)
        {
            slot = s;
            break;
        }
    }
    if (slot < 0)
        slot = slotCursor; // every grain busy: the one at the cursor is cut off
    slotCursor = (slot + 1) % maxGrains;

    auto& g = grains[(size_t) slot];

    // A positive jitter cancels against its own magnitude in start, so the grain begins at p - G;
    // a negative one counts twice. With T = 100, a jitter of 60 gives p - G and -60 gives p - G -
    // 120.
    const float jitter = T > 0.0f ? (2.0f * random.nextFloat() - 1.0f) * T : 0.0f;
    const float start = faceless::wrapInto ((float) p - G - std::abs (jitter), (float) ringSize);

    const float r1 = random.nextFloat();
    // Drawn for mono too, so the pan draw below keeps its place in the random sequence.
    const float r2 = random.nextFloat();
    g.leftIncrement = std::pow (2.0f, (2.0f * r1 - 1.0f) * cents / 1200.0f);
    g.rightIncrement = numChannels >= 2 ? std::pow (2.0f, (2.0f * r2 - 1.0f) * cents / 1200.0f)
                                        : g.leftIncrement;

    // start + jitter never lies ahead of p - G: the jitter only moves the
    // grain further into the past.
    g.leftPosition = g.rightPosition = start + jitter;

    const float s = juce::jlimit (0.0f, 1.0f, spread);
    const float r3 = random.nextFloat();
    // The angle range narrows round 45 degrees as s falls: s = 0 gives equal gains of about 0.707,
    // s = 0.5 gives 22.5 to 67.5 degrees, s = 1 the full quarter circle.
    const float angle = (r3 * s + 0.5f - 0.5f * s) * juce::MathConstants<float>::halfPi;
    g.leftGain = std::cos (angle);
    g.rightGain = std::sin (angle);

    // At least one sample, because the window step divides by the length.
    g.length = g.remaining = std::max (1, (int) G);
    g.active = true;
    const double step = juce::MathConstants<double>::twoPi / (double) g.length;
    g.windowCos = 1.0;
    g.windowSin = 0.0;
    g.stepCos = std::cos (step);
    g.stepSin = std::sin (step);
}

void ChorusCoreGranular::process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int numSamples = (int) block.getNumSamples();
    const int N = (int) block.getNumChannels();
    if (numSamples <= 0 || N <= 0 || ringSize <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    using F = EngineInternals;
    const float c = faceless::readColour (context, numSamples, 0.45f);
    const float scatterBase = faceless::read (context, F::facelessGranularPitchScatterBase);
    const float scatterHigh = faceless::read (context, F::facelessGranularPitchScatterHigh);
    const float cents = scatterBase + (scatterHigh - scatterBase) * c;

    const double sr = spec.sampleRate;
    const float G = (float) sr * faceless::read (context, F::facelessGranularGrainSizeMs) / 1000.0f;
    const float T = (float) sr * faceless::read (context, F::facelessGranularTimeScatterMs) / 1000.0f;

    const float densityBase = faceless::read (context, F::facelessGranularDensityBase);
    const float densityHigh = faceless::read (context, F::facelessGranularDensityHigh);
    // The floor keeps the spawn interval finite; a density of 50 at 48 kHz gives a grain every 960
    // samples.
    const float density = std::max (densityBase + (densityHigh - densityBase) * c, 0.1f);
    const int spawnInterval = std::max (1, (int) (sr / density));

    const float o = (float) sr * faceless::sanitiseCentreMs (centreDelayMs) / 1000.0f;
    // density * G / sr is the mean number of overlapping grains, whose sum is scaled by the square
    // root as for uncorrelated signals. 50 grains per second of 4800 samples at 48 kHz overlap 5
    // deep, giving about 0.447; the lower bound of 1 stops sparse grains from being boosted.
    const float outputScale = 1.0f / std::sqrt (std::max (1.0f, density * G / (float) sr));
    const float spread = faceless::read (context, F::facelessGranularStereoSpread);

    const int numRings = (int) rings.size();
    const int recordChannels = std::min (N, numRings);
    const bool stereoRead = N >= 2 && numRings >= 2;
    const float size = (float) ringSize;

    float* out0 = block.getChannelPointer (0);
    float* out1 = N >= 2 ? block.getChannelPointer (1) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < recordChannels; ++ch)
        {
            auto& w = writeIndices[(size_t) ch];
            // The input must be stored before the outputs below are written, as they overwrite the
            // same block.
            rings[(size_t) ch][(size_t) w] = block.getChannelPointer ((size_t) ch)[i];
            w = (w + 1) % ringSize;
        }

        // The counter carries over between blocks, so grain spacing doesn't depend on the block
        // size.
        if (++spawnCounter >= spawnInterval)
        {
            spawnCounter = 0;
            // Measured back from the next write slot, this can be negative just after the ring
            // wraps; spawnGrain wraps the start it derives from it.
            const int p = numRings > 0 ? (int) ((float) writeIndices[0] - o) : 0;
            spawnGrain (p, G, T, cents, spread, N);
        }

        float L = 0.0f, R = 0.0f;
        if (numRings > 0)
        {
            for (auto& g : grains)
            {
                if (! g.active)
                    continue;

                // (1 - cos(2 pi (1 - remaining / length))) / 2
                const float window = (float) ((1.0 - g.windowCos) * 0.5);
                // Held in a temporary because the sine update still needs the old cosine.
                const double nextCos = g.windowCos * g.stepCos - g.windowSin * g.stepSin;
                g.windowSin = g.windowSin * g.stepCos + g.windowCos * g.stepSin;
                g.windowCos = nextCos;

                const float sL = readRing (0, g.leftPosition) * window;
                L += sL * g.leftGain;
                if (stereoRead)
                    R += readRing (1, g.rightPosition) * window * g.rightGain;
                else
                    R += sL * g.rightGain;

                g.leftPosition += g.leftIncrement;
                if (g.leftPosition >= size)
                    g.leftPosition -= size;
                g.rightPosition += g.rightIncrement;
                if (g.rightPosition >= size)
                    g.rightPosition -= size;

                if (--g.remaining <= 0)
                    g.active = false;
            }
        }

        out0[i] = outputScale * L;
        if (out1 != nullptr)
            out1[i] = outputScale * R;
    }
}
