#include "Limiter.h"

#include <algorithm>
#include <cmath>

void Limiter::prepare (double sr, int numChannels)
{
    peakEnvelope = 0.0f;
    followers.assign ((size_t) std::max (0, numChannels), Follower {});
    for (auto& f : followers)
    {
        f.envelope = 0.0f;
        f.attack = std::exp (-1.0f / ((float) sr * 0.001f));
        f.release = std::exp (-1.0f / ((float) sr * 0.1f));
    }
}

void Limiter::reset() noexcept
{
    for (auto& f : followers)
        f.envelope = 0.0f;
}


float Limiter::gainReductionDb (float envelope) noexcept
{
    if (! (envelope > 0.63095734f))
        return 0.0f;
    const float e = envelope > 1.0e-10f ? 20.0f * std::log10 (envelope) : -200.0f;
    if (e > 0.0f)
        return (e + 2.0f) * 0.5f;
    if (e > -4.0f)
        return (e + 4.0f) * (e + 4.0f) / 16.0f;
    return 0.0f;
}

void Limiter::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int n = (int) block.getNumSamples();
    const int numChannels = std::min ((int) block.getNumChannels(), (int) followers.size());

    // 10^(-r/20) as 2^(-r log2(10) / 20): exp2f is within an ulp or two,
    // about 2e-7 relative for the reductions the knee can give.
    constexpr float dbToLog2 = -0.16609640474436813f; // -log2(10) / 20
    const auto gainFor = [] (float env) noexcept
    {
        const float r = gainReductionDb (env);
        return r > 0.0f ? std::exp2 (r * dbToLog2) : 1.0f;
    };

    // The followers of two channels run side by side so their recursions
    // overlap; both candidate updates are formed and the comparison only
    // selects, which keeps the select off the dependency chain. The meter
    // is kept only where the gain is reduced.
    float peak = peakEnvelope;
    int ch = 0;
    for (; ch + 1 < numChannels; ch += 2)
    {
        auto& fa = followers[(size_t) ch];
        auto& fb = followers[(size_t) ch + 1];
        float* xa = block.getChannelPointer ((size_t) ch);
        float* xb = block.getChannelPointer ((size_t) ch + 1);
        const float attA = fa.attack, relA = fa.release, attB = fb.attack, relB = fb.release;
        float envA = fa.envelope, envB = fb.envelope;
        for (int i = 0; i < n; ++i)
        {
            const float a = std::abs (xa[i]), b = std::abs (xb[i]);
            const float upA = (1.0f - attA) * a + attA * envA, downA = (1.0f - relA) * a + relA * envA;
            const float upB = (1.0f - attB) * b + attB * envB, downB = (1.0f - relB) * b + relB * envB;
            envA = a > envA ? upA : downA;
            envB = b > envB ? upB : downB;
            if (envA > 0.63095734f)
            {
                xa[i] *= gainFor (envA);
                peak = std::max (peak, envA);
            }
            if (envB > 0.63095734f)
            {
                xb[i] *= gainFor (envB);
                peak = std::max (peak, envB);
            }
        }
        // A non-finite envelope would never compare above the knee again.
        fa.envelope = std::isfinite (envA) ? envA : 0.0f;
        fb.envelope = std::isfinite (envB) ? envB : 0.0f;
    }
    for (; ch < numChannels; ++ch)
    {
        auto& f = followers[(size_t) ch];
        float* x = block.getChannelPointer ((size_t) ch);
        const float att = f.attack, rel = f.release;
        float env = f.envelope;
        for (int i = 0; i < n; ++i)
        {
            const float a = std::abs (x[i]);
            const float up = (1.0f - att) * a + att * env, down = (1.0f - rel) * a + rel * env;
            env = a > env ? up : down;
            if (env > 0.63095734f)
            {
                x[i] *= gainFor (env);
                peak = std::max (peak, env);
            }
        }
        f.envelope = std::isfinite (env) ? env : 0.0f;
    }
    peakEnvelope = std::isfinite (peak) ? peak : 0.0f;
}
