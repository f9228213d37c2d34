#include "ChorusCoreFlangeHybrid.h"
#include "FacelessTuning.h"
#include "../FastMath.h"

#include <cmath>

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
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    const double increment = (double) faceless::read (context, F::facelessFlangeRateHz) * twoPi / sr;

    const int active = std::min (numChannels, (int) loopStates.size());
    const bool exact = fastmath::useExactForms();
    for (int ch = 0; ch < active; ++ch)
    {
        float y = loopStates[(size_t) ch];
        double phi = phases[(size_t) ch];
        const double offset = ch == 0 ? 0.0 : juce::MathConstants<double>::halfPi;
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
                if (phi >= twoPi)
                    phi -= twoPi;
            }
        }
        else
        {
            // The phases step in double exactly as above, a run at a time;
            // their sines then go in one vectorised pass, and the loop keeps
            // only the feedback recursion with a tanh that needs no library call.
            constexpr int runLength = 256;
            double runPhases[runLength];
            float sines[runLength];
            for (int start = 0; start < numSamples; start += runLength)
            {
                const int len = std::min (runLength, numSamples - start);
                for (int i = 0; i < len; ++i)
                {
                    runPhases[i] = offset + phi;
                    phi += increment;
                    if (phi >= twoPi)
                        phi -= twoPi;
                }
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
