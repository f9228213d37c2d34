/*
 * Supplies processTap with two forms of the same spline read: one fills a run of outputs from an
 * array of positions, the other returns a single value.
 */
#include "ChorusCoreCubic.h"

void ChorusCoreCubic::process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    processTap (context, block, centreDelayMs,
                [] (const float* ring, int mask, const float* positions, float* out, int len) noexcept
                { coresupport::catmullRomReads (ring, mask, positions, out, len, coresupport::widestLoops()); },
                [] (const float* ring, int mask, int idx, float h) noexcept { return coresupport::catmullRom (ring, mask, idx, h); });
}
