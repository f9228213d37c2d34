#include "ChorusCoreCubic.h"

void ChorusCoreCubic::process (ChorusDspEngine& engine, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    processTap (engine, block, centreDelayMs, [] (const float* ring, int mask, int idx, float h) noexcept
                { return coresupport::catmullRom (ring, mask, idx, h); });
}
