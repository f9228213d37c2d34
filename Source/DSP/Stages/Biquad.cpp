#include "Biquad.h"

#include "../DspMath.h"

#include <cmath>

namespace
{
inline void snapToZero (float& v) noexcept
{
    if (! (v < -1.0e-8f || v > 1.0e-8f))
        v = 0.0f;
}
} // namespace

void BiquadBank::prepare (BiquadCoefficients::Ptr coefs, int numChannels)
{
    coefficients = coefs;
    state.assign ((size_t) std::max (0, numChannels), std::array<float, 2> { 0.0f, 0.0f });
}

void BiquadBank::reset() noexcept
{
    for (auto& s : state)
        s = { 0.0f, 0.0f };
}

void BiquadBank::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (coefficients == nullptr || coefficients->coefficients.size() < 5)
        return;
    const float* c = coefficients->coefficients.getRawDataPointer();
    // Away from z = 1 (1 + a1 + a2 is the denominator at DC) rounding
    // differences are not amplified much by the recursion, and the shorter
    // form stays within about 3e-6 of the direct one (checked up to Q 50).
    if (allowShortChain && 1.0f + c[3] + c[4] >= 0.1f)
        processShortChain (block, c);
    else
        processDirect (block, c);
}

void BiquadBank::processDirect (const juce::dsp::AudioBlock<float>& block, const float* c) noexcept
{
    const float b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
    const int n = (int) block.getNumSamples();
    const int numCh = std::min ((int) block.getNumChannels(), (int) state.size());

    int ch = 0;
    for (; ch + 1 < numCh; ch += 2)
    {
        float* xa = block.getChannelPointer ((size_t) ch);
        float* xb = block.getChannelPointer ((size_t) ch + 1);
        float s1a = state[(size_t) ch][0], s2a = state[(size_t) ch][1];
        float s1b = state[(size_t) ch + 1][0], s2b = state[(size_t) ch + 1][1];
        for (int i = 0; i < n; ++i)
        {
            const float ia = xa[i], ib = xb[i];
            const float oa = ia * b0 + s1a;
            const float ob = ib * b0 + s1b;
            s1a = (ia * b1) - (oa * a1) + s2a;
            s1b = (ib * b1) - (ob * a1) + s2b;
            s2a = (ia * b2) - (oa * a2);
            s2b = (ib * b2) - (ob * a2);
            xa[i] = oa;
            xb[i] = ob;
        }
        snapToZero (s1a); snapToZero (s2a); snapToZero (s1b); snapToZero (s2b);
        state[(size_t) ch] = { s1a, s2a };
        state[(size_t) ch + 1] = { s1b, s2b };
    }
    for (; ch < numCh; ++ch)
    {
        float* x = block.getChannelPointer ((size_t) ch);
        float s1 = state[(size_t) ch][0], s2 = state[(size_t) ch][1];
        for (int i = 0; i < n; ++i)
        {
            const float in = x[i];
            const float out = in * b0 + s1;
            s1 = (in * b1) - (out * a1) + s2;
            s2 = (in * b2) - (out * a2);
            x[i] = out;
        }
        snapToZero (s1); snapToZero (s2);
        state[(size_t) ch] = { s1, s2 };
    }
}

void BiquadBank::processShortChain (const juce::dsp::AudioBlock<float>& block, const float* c) noexcept
{
    // The same recursion with the output substituted into the state update,
    // so each state depends on the previous states through one multiply and
    // one add instead of four dependent operations:
    //   y = b0 x + s1,  s1' = (c1 x + s2) - a1 s1,  s2' = c2 x - a2 s1,
    // with c1 = b1 - b0 a1 and c2 = b2 - b0 a2 formed in double (they cancel).
    const float b0 = c[0], a1 = c[3], a2 = c[4];
    const float c1 = (float) ((double) c[1] - (double) b0 * a1);
    const float c2 = (float) ((double) c[2] - (double) b0 * a2);
    const int n = (int) block.getNumSamples();
    const int numCh = std::min ((int) block.getNumChannels(), (int) state.size());

    int ch = 0;
    for (; ch + 1 < numCh; ch += 2)
    {
        float* xa = block.getChannelPointer ((size_t) ch);
        float* xb = block.getChannelPointer ((size_t) ch + 1);
        float s1a = state[(size_t) ch][0], s2a = state[(size_t) ch][1];
        float s1b = state[(size_t) ch + 1][0], s2b = state[(size_t) ch + 1][1];
        for (int i = 0; i < n; ++i)
        {
            const float ia = xa[i], ib = xb[i];
            xa[i] = ia * b0 + s1a;
            xb[i] = ib * b0 + s1b;
            const float t1a = (ia * c1 + s2a) - s1a * a1;
            const float t1b = (ib * c1 + s2b) - s1b * a1;
            s2a = ia * c2 - s1a * a2;
            s2b = ib * c2 - s1b * a2;
            s1a = t1a;
            s1b = t1b;
        }
        snapToZero (s1a); snapToZero (s2a); snapToZero (s1b); snapToZero (s2b);
        state[(size_t) ch] = { s1a, s2a };
        state[(size_t) ch + 1] = { s1b, s2b };
    }
    for (; ch < numCh; ++ch)
    {
        float* x = block.getChannelPointer ((size_t) ch);
        float s1 = state[(size_t) ch][0], s2 = state[(size_t) ch][1];
        for (int i = 0; i < n; ++i)
        {
            const float in = x[i];
            x[i] = in * b0 + s1;
            const float t1 = (in * c1 + s2) - s1 * a1;
            s2 = in * c2 - s1 * a2;
            s1 = t1;
        }
        snapToZero (s1); snapToZero (s2);
        state[(size_t) ch] = { s1, s2 };
    }
}

float BiquadBank::processSample (int channel, float in) noexcept
{
    const float* c = coefficients->coefficients.getRawDataPointer();
    auto& s = state[(size_t) channel];
    const float out = in * c[0] + s[0];
    s[0] = (in * c[1]) - (out * c[3]) + s[1];
    s[1] = (in * c[2]) - (out * c[4]);
    snapToZero (s[0]);
    snapToZero (s[1]);
    return out;
}

void writeBiquadCoefficients (BiquadCoefficients& coefs, const std::array<float, 6>& a) noexcept
{
    for (auto v : a)
        if (! std::isfinite (v))
            return;
    if (dspmath::approximatelyEqual (a[3], 0.0f) || coefs.coefficients.size() < 5)
        return; // not a usable design: keep the running filter
    float* c = coefs.coefficients.getRawDataPointer();
    const float inv = 1.0f / a[3];
    c[0] = a[0] * inv;
    c[1] = a[1] * inv;
    c[2] = a[2] * inv;
    c[3] = a[4] * inv;
    c[4] = a[5] * inv;
}

//==============================================================================
void RampedBiquad::prepare (double newSampleRate, BiquadCoefficients::Ptr initial, int numChannels, bool allowShortChain)
{
    sampleRate = newSampleRate;
    bank.prepare (initial, numChannels);
    bank.allowShortChain = allowShortChain;
    counter = 0;
}

void RampedBiquad::setDesign (const std::array<float, 6>& design) noexcept
{
    if (bank.coefficients == nullptr)
        return;
    writeBiquadCoefficients (*bank.coefficients, design);
    counter = 0;
}

void RampedBiquad::rampTo (const std::array<float, 6>& a, bool firstTime) noexcept
{
    auto* coefs = bank.coefficients.get();
    if (coefs == nullptr || coefs->coefficients.size() < 5)
        return;
    for (auto v : a)
        if (! std::isfinite (v))
            return;
    if (dspmath::approximatelyEqual (a[3], 0.0f))
        return;

    if (firstTime)
    {
        writeBiquadCoefficients (*coefs, a);
        counter = 0;
        return;
    }

    const float inv = 1.0f / a[3];
    const std::array<float, 5> fresh { a[0] * inv, a[1] * inv, a[2] * inv, a[4] * inv, a[5] * inv };
    if (counter > 0 && fresh == target)
        return;

    const float* c = coefs->coefficients.getRawDataPointer();
    for (int k = 0; k < 5; ++k)
        start[(size_t) k] = c[k];
    target = fresh;
    counter = start != target ? std::max (1, (int) (sampleRate * 0.02)) : 0;
}

void RampedBiquad::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (bank.coefficients == nullptr)
        return;
    if (counter <= 0)
    {
        bank.process (block);
        return;
    }

    const int n = (int) block.getNumSamples();
    const int numChannels = std::min ((int) block.getNumChannels(), bank.numChannels());
    if (bank.coefficients->coefficients.size() < 5)
        return;
    const float rampLength = (float) std::max (1, (int) std::floor (sampleRate * 0.02));
    float* coefs = bank.coefficients->coefficients.getRawDataPointer();

    for (int i = 0; i < n; ++i)
    {
        if (counter > 0)
        {
            const float progress = 1.0f - (float) (counter - 1) / rampLength;
            for (int k = 0; k < 5; ++k)
                coefs[k] = start[(size_t) k] + (target[(size_t) k] - start[(size_t) k]) * progress;
            --counter;
        }
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = block.getChannelPointer ((size_t) ch);
            x[i] = bank.processSample (ch, x[i]);
        }
    }
}
