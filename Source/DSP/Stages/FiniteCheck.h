#pragma once

#include "../Cores/LoopWidth.h"

#include <juce_dsp/juce_dsp.h>

/** Whether samples are all finite. Every block in and out of a core is
    checked, so this runs eight lanes at a time where the processor has
    AVX2, four where the target has SSE2 (part of every x86-64), with the
    one-sample loop as the portable form. */
namespace finitecheck
{
bool allFinite (const float* x, int n) noexcept;
/** The form of the given width (the baseline where the processor lacks it). */
bool allFinite (const float* x, int n, coresupport::LoopWidth width) noexcept;
bool allFinite (const juce::dsp::AudioBlock<float>& block) noexcept;

/** The one-sample loop, the portable form; also what the vector form is checked against. */
bool allFinitePortable (const float* x, int n) noexcept;
} // namespace finitecheck
