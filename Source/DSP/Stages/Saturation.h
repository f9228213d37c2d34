#pragma once

#include "../Cores/LoopWidth.h"

/** x[i] += a (tanh ((1 + a drive) x[i]) - x[i]) over n samples in place, a
    the colour: colour[i] held to [0, 1] per sample, or fixedColour
    throughout when colour is null. Every width gives the bits of
    fastmath::tanh taken one sample at a time (the engine runs the widest;
    tests pick each). */
void saturateSamples (coresupport::LoopWidth width, float* x, const float* colour, float fixedColour, float drive, int n) noexcept;
