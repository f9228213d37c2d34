#pragma once

#include "LoopWidth.h"

/** Band-limited reads of a power-of-two ring at a fractional position: a
    16-tap windowed sinc (Kaiser, beta 9, cut at 0.9 of the Nyquist
    frequency, the window's pedestal removed so the outermost taps fade to
    nothing), its weights taken from a table of 128 fractions with a straight
    line between neighbours. A read whose position moves fast (a chorus
    sweep) leaves its top octave clean: a 15 kHz tone read under a 3 Hz,
    10 ms sweep at 48 kHz puts about -90 dB outside its own band, where a
    fifth-order Lagrange read puts -26 dB. The passband is flat to 0.1 dB up
    to 0.62 of the Nyquist frequency (15 kHz at 48 kHz), -1 dB at 0.75, -3 dB
    at 0.83.

    A read at index i and fraction f (0 <= f <= 1) lies between ring[i]
    (f = 0) and ring[i + 1] (f = 1) and weighs ring[i - 7] .. ring[i + 8];
    at f = 0 the weight of ring[i + 8] is exactly 0, so a read 8 slots behind
    the newest sample never depends on the slot after it.

    Every build (scalar, SSE, AVX2) takes the same operations in the same
    order, so all give the same bits; only the fused reads a core's fast
    forms may ask for (sincReads) round otherwise. */
namespace coresupport
{
struct SincRead
{
    static constexpr int taps = 16;
    /** Taps on either side: the shortest delay a read can honour exactly. */
    static constexpr int reach = taps / 2;
    static constexpr int fractions = 128;
};

/** The read at index and fraction (see above) of a power-of-two ring. */
float sincRead (const float* ring, int mask, int index, float fraction) noexcept;

/** n reads, out[k] = sincRead (ring, mask, index[k], fraction[k]), in the
    widest build the width allows. out may not alias the inputs. With fused,
    where the processor has AVX2 and fused multiply-adds, each weight and
    pair of products rounds once (sixteen reads at a time, one register a
    read, where it has AVX-512): a few float steps of each read's value from
    the other builds, for a core's fast forms only. A read's value never
    depends on its neighbours in the run. */
void sincReads (const float* ring, int mask, const int* index, const float* fraction, float* out, int n,
                LoopWidth width, bool fused = false) noexcept;

/** The whole and fractional parts of a read at the point `delay` slots
    before `position`: index = position - floor (delay), less one when the
    delay has a fraction, and the fraction in [0, 1]. Split from the delay
    itself, the fraction keeps the delay's full precision however far round
    the ring the position is. delay >= 0. */
inline void splitRead (int position, float delay, int mask, int& index, float& fraction) noexcept
{
    const int whole = (int) delay;
    const float part = delay - (float) whole;
    const bool onSample = part == 0.0f;
    index = (position - whole - (onSample ? 0 : 1)) & mask;
    fraction = onSample ? 0.0f : 1.0f - part;
}
/** n splitRead calls at the positions firstPosition, firstPosition + 1, ...
    (index[k] and fraction[k] for delay[k]), four at a time where the target
    has vectors, eight in the AVX2 build: the same results, bit for bit. */
void splitReads (int firstPosition, const float* delay, int mask, int* index, float* fraction, int n,
                 LoopWidth width = LoopWidth::baseline) noexcept;
} // namespace coresupport
