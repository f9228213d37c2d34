#include "ChorusCoreLagrange5th.h"

void ChorusCoreLagrange5th::process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    processTap (context, block, centreDelayMs, [] (const float* ring, int mask, int idx, float f) noexcept
    {
        const float t0 = ring[(idx - 2) & mask];
        const float t1 = ring[(idx - 1) & mask];
        const float t2 = ring[idx & mask];
        const float t3 = ring[(idx + 1) & mask];
        const float t4 = ring[(idx + 2) & mask];
        const float t5 = ring[(idx + 3) & mask];

        // Basis polynomials on the nodes -2..3: products of (f - x_j) over
        // j != k divided by the fixed node products.
        const float a0 = f + 2.0f, a1 = f + 1.0f, a2 = f, a3 = f - 1.0f, a4 = f - 2.0f, a5 = f - 3.0f;
        const float p01 = a0 * a1, p012 = p01 * a2, p0123 = p012 * a3;
        const float s45 = a4 * a5, s345 = a3 * s45, s2345 = a2 * s345;
        const float l0 = (a1 * s2345) * (-1.0f / 120.0f);
        const float l1 = (a0 * s2345) * (1.0f / 24.0f);
        const float l2 = (p01 * s345) * (-1.0f / 12.0f);
        const float l3 = (p012 * s45) * (1.0f / 12.0f);
        const float l4 = (p0123 * a5) * (-1.0f / 24.0f);
        const float l5 = (p0123 * a4) * (1.0f / 120.0f);

        return t0 * l0 + t1 * l1 + t2 * l2 + t3 * l3 + t4 * l4 + t5 * l5;
    });
}
