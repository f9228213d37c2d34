#include "ChorusCoreLagrange5th.h"

namespace
{
/** The six weights of a read at fraction f: the basis polynomials on the
    nodes -2..3, products of (f - x_j) over j != k divided by the fixed node
    products. */
struct Weights
{
    float l0, l1, l2, l3, l4, l5;

    Weights (float w0, float w1, float w2, float w3, float w4, float w5) noexcept : l0 (w0), l1 (w1), l2 (w2), l3 (w3), l4 (w4), l5 (w5) {}

    explicit Weights (float f) noexcept
    {
        const float a0 = f + 2.0f, a1 = f + 1.0f, a2 = f, a3 = f - 1.0f, a4 = f - 2.0f, a5 = f - 3.0f;
        const float p01 = a0 * a1, p012 = p01 * a2, p0123 = p012 * a3;
        const float s45 = a4 * a5, s345 = a3 * s45, s2345 = a2 * s345;
        l0 = (a1 * s2345) * (-1.0f / 120.0f);
        l1 = (a0 * s2345) * (1.0f / 24.0f);
        l2 = (p01 * s345) * (-1.0f / 12.0f);
        l3 = (p012 * s45) * (1.0f / 12.0f);
        l4 = (p0123 * a5) * (-1.0f / 24.0f);
        l5 = (p0123 * a4) * (1.0f / 120.0f);
    }
};

forcedinline float readAt (const float* ring, int mask, int idx, const Weights& l) noexcept
{
    return ring[(idx - 2) & mask] * l.l0 + ring[(idx - 1) & mask] * l.l1 + ring[idx & mask] * l.l2
           + ring[(idx + 1) & mask] * l.l3 + ring[(idx + 2) & mask] * l.l4 + ring[(idx + 3) & mask] * l.l5;
}
} // namespace

void ChorusCoreLagrange5th::process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    // The weights of a whole chunk first, in a loop that vectorises, then
    // the reads.
    const auto readAll = [] (const float* ring, int mask, const float* positions, float* out, int len) noexcept
    {
        int index[tapChunk];
        float l0[tapChunk], l1[tapChunk], l2[tapChunk], l3[tapChunk], l4[tapChunk], l5[tapChunk];
        for (int i = 0; i < len; ++i)
        {
            index[i] = (int) positions[i];
            const Weights w (positions[i] - (float) index[i]);
            l0[i] = w.l0;
            l1[i] = w.l1;
            l2[i] = w.l2;
            l3[i] = w.l3;
            l4[i] = w.l4;
            l5[i] = w.l5;
        }
        for (int i = 0; i < len; ++i)
            out[i] = readAt (ring, mask, index[i], { l0[i], l1[i], l2[i], l3[i], l4[i], l5[i] });
    };
    processTap (context, block, centreDelayMs, readAll,
                [] (const float* ring, int mask, int idx, float f) noexcept { return readAt (ring, mask, idx, Weights (f)); });
}
