#include "InputStage.h"
#include "FiniteCheck.h"

#include <cmath>
#include <utility>

void InputStage::prepare (double sampleRate, BiquadCoefficients::Ptr highPass, int numChannels)
{
    inputHighPass.prepare (sampleRate, highPass, numChannels, false);
}

void InputStage::process (const juce::dsp::AudioBlock<float>& block, DryDelayLine& bypass, const DryTap& tap) noexcept
{
    // A non-finite sample would stay in every filter and delay line it
    // reaches; it is played as silence instead.
    scrub (block);
    bypass.process (block, tap);
    inputHighPass.process (block);
}

void InputStage::scrub (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int n = (int) block.getNumSamples();
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        float* x = block.getChannelPointer (ch);
        if (finitecheck::allFinite (x, n))
            continue;
        for (int i = 0; i < n; ++i)
        {
            if (std::isnan (x[i]))
                met.nan = true;
            else if (std::isinf (x[i]))
                met.inf = true;
            else
                continue;
            x[i] = 0.0f;
        }
    }
}

InputStage::NonFinite InputStage::takeNonFinite() noexcept
{
    return std::exchange (met, NonFinite {});
}
