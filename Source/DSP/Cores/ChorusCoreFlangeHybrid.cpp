#include "ChorusCoreFlangeHybrid.h"
#include "FacelessTuning.h"
#include "../FastMath.h"

#include <cmath>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define MARIVOLUTE_FLANGE_STRETCHES 1
#else
 #define MARIVOLUTE_FLANGE_STRETCHES 0
#endif

namespace
{
constexpr double twoPiDouble = juce::MathConstants<double>::twoPi;
/** Samples whose sines are worked out in one pass ahead of the loop. */
constexpr int runLength = 256;

/** The first channel sweeps in sine, every other one a quarter turn on. */
double phaseOffset (int channel) noexcept { return channel == 0 ? 0.0 : juce::MathConstants<double>::halfPi; }

/** The phases of len samples from phi (offset added), phi stepped past them
    and wrapped as the exact form does it, one sample at a time. */
void stepPhases (double& phi, double offset, double increment, int len, double* out) noexcept
{
    for (int i = 0; i < len; ++i)
    {
        out[i] = offset + phi;
        phi += increment;
        if (phi >= twoPiDouble)
            phi -= twoPiDouble;
    }
}
} // namespace

ChorusCoreFlangeHybrid::ChorusCoreFlangeHybrid() = default;

float ChorusCoreFlangeHybrid::loopCoefficient (float cutoffHz, double sampleRate) noexcept
{
    if (! (sampleRate > 0.0))
        return 0.5f;
    return 1.0f - std::exp (-juce::MathConstants<float>::twoPi * std::max (cutoffHz, 20.0f) / (float) sampleRate);
}

void ChorusCoreFlangeHybrid::prepare (const juce::dsp::ProcessSpec& newSpec, const TuningView&)
{
    spec = newSpec;
    capacity = computeChorusCoreCapacity (spec.sampleRate);
    line.setMaximumDelayInSamples (capacity);
    line.prepare (spec);
    loopStates.assign ((size_t) spec.numChannels, 0.0f);
    phases.assign ((size_t) spec.numChannels, 0.0);
    coefficient = spec.sampleRate > 0.0 ? 1.0f - std::exp (-juce::MathConstants<float>::twoPi * 4200.0f / (float) spec.sampleRate)
                                        : 0.5f;
}

void ChorusCoreFlangeHybrid::reset()
{
    line.reset();
    std::fill (loopStates.begin(), loopStates.end(), 0.0f);
    std::fill (phases.begin(), phases.end(), 0.0);
}

void ChorusCoreFlangeHybrid::process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int numSamples = (int) block.getNumSamples();
    const int numChannels = (int) block.getNumChannels();
    if (numSamples <= 0 || numChannels <= 0 || capacity <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    using F = EngineInternals;
    const float minDelay = getMinDelaySamples();
    const float maxDelay = getMaxDelaySamples();
    const float b = faceless::readColour (context, numSamples, 0.5f);

    const float cutoffMax = faceless::read (context, F::facelessFlangeLpCutoffMax);
    const float cutoffMin = faceless::read (context, F::facelessFlangeLpCutoffMin);
    coefficient = loopCoefficient (cutoffMax + (cutoffMin - cutoffMax) * b, spec.sampleRate);
    const float a = coefficient;

    const float fbBase = faceless::read (context, F::facelessFlangeFeedbackBase);
    const float fbMax = faceless::read (context, F::facelessFlangeFeedbackMax);
    const float feedback = fbBase + (fbMax - fbBase) * b;

    const double sr = spec.sampleRate;
    const faceless::CentreDelay centres (context, numSamples, sr, centreDelayMs);
    const float depth = coresupport::msToSamples ((float) sr, faceless::read (context, F::facelessFlangeModDepthMs));
    const double increment = (double) faceless::read (context, F::facelessFlangeRateHz) * twoPiDouble / sr;

    const int active = std::min (numChannels, (int) loopStates.size());
    const bool exact = fastmath::useExactForms();
    const Loop loop { feedback, a, depth, minDelay, maxDelay, increment };
#if MARIVOLUTE_FLANGE_STRETCHES
    if (! exact)
    {
        // The channels two at a time, a lone last one by itself.
        for (int first = 0; first < active; first += 2)
            processStretches (loop, centres, block, numSamples, first, std::min (2, active - first));
        return;
    }
#else
    juce::ignoreUnused (loop);
#endif
    for (int ch = 0; ch < active; ++ch)
    {
        float y = loopStates[(size_t) ch];
        double phi = phases[(size_t) ch];
        const double offset = phaseOffset (ch);
        float* data = block.getChannelPointer ((size_t) ch);

        if (exact)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                line.pushSample (ch, std::tanh (y * feedback + data[i]));
                const float d = dspmath::limit ((float) std::sin (offset + phi) * depth + centres.at (i), minDelay, maxDelay);
                const float out = line.popSample (ch, d, true);
                data[i] = out;
                y += (out - y) * a;
                phi += increment;
                if (phi >= twoPiDouble)
                    phi -= twoPiDouble;
            }
        }
        else
        {
            // Without vector registers: the sines of the phases (stepped in
            // double as above) in one pass, a tanh without a library call.
            double runPhases[runLength];
            float sines[runLength];
            for (int start = 0; start < numSamples; start += runLength)
            {
                const int len = std::min (runLength, numSamples - start);
                stepPhases (phi, offset, increment, len, runPhases);
                fastmath::sinOfPhases (runPhases, sines, len);

                float* run = data + start;
                for (int i = 0; i < len; ++i)
                {
                    line.pushSample (ch, fastmath::tanh (y * feedback + run[i]));
                    const float d = dspmath::limit (sines[i] * depth + centres.at (start + i), minDelay, maxDelay);
                    const float out = line.popSample (ch, d, true);
                    run[i] = out;
                    y += (out - y) * a;
                }
            }
        }

        loopStates[(size_t) ch] = y;
        phases[(size_t) ch] = phi;
    }
}

#if MARIVOLUTE_FLANGE_STRETCHES
void ChorusCoreFlangeHybrid::processStretches (const Loop& loop, const faceless::CentreDelay& centres,
                                               const juce::dsp::AudioBlock<float>& block, int numSamples, int first,
                                               int count) noexcept
{
    jassert (count == 1 || count == 2);
    float y[2] {};
    double phi[2] {};
    float* data[2] {};
    for (int c = 0; c < count; ++c)
    {
        y[c] = loopStates[(size_t) (first + c)];
        phi[c] = phases[(size_t) (first + c)];
        data[c] = block.getChannelPointer ((size_t) (first + c));
    }
    const float feedback = loop.feedback, a = loop.coefficient;

    double runPhases[runLength];
    float delays[2][runLength], reads[2][runLength];
    // What goes into the lines before its tanh, padded to whole registers.
    alignas (16) float pushed[2][runLength + 4] {};
    for (int start = 0; start < numSamples; start += runLength)
    {
        const int len = std::min (runLength, numSamples - start);
        float shortest = loop.maxDelay;
        for (int c = 0; c < count; ++c)
        {
            stepPhases (phi[c], phaseOffset (first + c), loop.increment, len, runPhases);
            fastmath::sinOfPhases (runPhases, delays[c], len);
            for (int i = 0; i < len; ++i)
            {
                const float d = dspmath::limit (delays[c][i] * loop.depth + centres.at (start + i), loop.minDelay, loop.maxDelay);
                delays[c][i] = d;
                shortest = std::min (shortest, d);
            }
        }

        // The read of sample j takes nothing newer than what sample
        // j - (int) d + 1 put into the line (d >= 3 being its delay), so
        // every read of a stretch of (int) shortest - 2 samples finds all it
        // needs there before the stretch puts anything in. A stretch's reads
        // go first, four at a time, then the loop filters' recursions, the
        // channels side by side, then the tanh four at a time, then the
        // pushes: each value is the one the sample-by-sample loop gives.
        const int stretch = std::max (1, (int) shortest - 2);
        for (int s = 0; s < len; s += stretch)
        {
            const int m = std::min (stretch, len - s);
            for (int c = 0; c < count; ++c)
                line.popSamples (first + c, delays[c] + s, reads[c], m);

            if (count == 2)
            {
                float* x0 = data[0] + start + s;
                float* x1 = data[1] + start + s;
                float y0 = y[0], y1 = y[1];
                for (int i = 0; i < m; ++i)
                {
                    pushed[0][i] = y0 * feedback + x0[i];
                    pushed[1][i] = y1 * feedback + x1[i];
                    const float out0 = reads[0][i], out1 = reads[1][i];
                    x0[i] = out0;
                    x1[i] = out1;
                    y0 += (out0 - y0) * a;
                    y1 += (out1 - y1) * a;
                }
                y[0] = y0;
                y[1] = y1;
            }
            else
            {
                float* x0 = data[0] + start + s;
                float y0 = y[0];
                for (int i = 0; i < m; ++i)
                {
                    pushed[0][i] = y0 * feedback + x0[i];
                    const float out0 = reads[0][i];
                    x0[i] = out0;
                    y0 += (out0 - y0) * a;
                }
                y[0] = y0;
            }

            for (int c = 0; c < count; ++c)
            {
                for (int i = 0; i < m; i += 4)
                    _mm_store_ps (pushed[c] + i, fastmath::tanh4 (_mm_load_ps (pushed[c] + i)));
                line.pushSamples (first + c, pushed[c], m);
            }
        }
    }

    for (int c = 0; c < count; ++c)
    {
        loopStates[(size_t) (first + c)] = y[c];
        phases[(size_t) (first + c)] = phi[c];
    }
}
#endif
