#pragma once

#include "Cores/LoopWidth.h"

#include <cstdint>
#include <vector>

/** Fast in-place real FFT of a fixed power-of-two size, for the audio thread.

    The N real samples are packed as N/2 complex values, transformed by an
    iterative radix-2 complex FFT of N/2 points and then separated into the
    spectrum of the real signal (and the reverse for the inverse). Twiddles and
    the bit-reversal swaps are computed once in prepare; the transforms
    neither allocate nor lock and are const, so one object can serve several
    channels.

    Layout and scaling match juce::dsp::FFT's real-only transforms for the
    bins it shares with them:
    - forward: data[0 .. N) real input; out come bins 0 .. N/2 as interleaved
      (re, im) pairs in data[0 .. N + 2). Nothing past N + 2 is touched (JUCE
      also writes the mirrored negative frequencies there).
    - inverse: bins 0 .. N/2 interleaved in data[0 .. N + 2) in; out comes the
      real signal in data[0 .. N), scaled by 1/N so a round trip is the
      identity. The imaginary parts of bins 0 and N/2 are ignored, as a real
      signal cannot have them.
    The buffer must hold at least N + 2 floats. */
class RealFft
{
public:
    RealFft() = default;
    explicit RealFft (int order) { prepare (order); }

    /** Builds the tables for N = 2^order points (order 1 .. 20). Allocates. */
    void prepare (int order);

    int getSize() const noexcept { return size; }

    /** The build the butterflies run in (AVX2 only where the processor has
        it); both give the same bits. */
    void setLoopWidth (coresupport::LoopWidth width) noexcept { loopWidth = coresupport::usableWidth (width); }

    void forward (float* data) const noexcept;
    void inverse (float* data) const noexcept;

private:
    template <bool isInverse>
    void complexTransform (float* data) const noexcept;

    coresupport::LoopWidth loopWidth = coresupport::widestLoops();
    int size = 0;     // N real points
    int halfSize = 0; // N/2 complex points

    // Radix-2 stages of span 2 * h for h = 4, 8, .., N/4, each h twiddles
    // exp(-i pi j / h), stored one stage after another.
    std::vector<float> stageCos, stageSin;
    // The same, each twiddle twice, as (wr, wr) and (-wi, wi) pairs.
    std::vector<float> pairCos, pairSin;
    // exp(-2 pi i k / N) for k = 0 .. N/4: splitting the packed spectrum.
    std::vector<float> splitCos, splitSin;
    // Index pairs (i < j) swapped by the bit-reversal permutation.
    std::vector<std::uint32_t> swaps;
};
