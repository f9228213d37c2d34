#include "ChorusCoreCubic.h"

void ChorusCoreCubic::process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    processTap (context, block, centreDelayMs, coresupport::catmullRomReads,
                [] (const float* ring, int mask, int idx, float h) noexcept { return coresupport::catmullRom (ring, mask, idx, h); });
}
