#pragma once

#include "LoopWidth.h"

/** The AVX2 build of an element-wise loop, run sixteen floats a register
    where the processor has AVX-512. Loops whose lanes are long chains (a
    sine inside a sine inside a sine) wait on those chains, not on the
    arithmetic: twice the lanes a chain halves the wait per sample.

    The same bits as the other builds: the compiler may contract nothing
    into a fused multiply-add here (AVX-512 brings FMA with it), so every
    lane still takes the scalar operations in their order. */

// GCC only: it can switch contraction off for a whole function, lambdas
// inlined into it included; elsewhere the AVX2 build runs as it is.
#if MARIVOLUTE_AVX2_LOOPS && defined (__GNUC__) && ! defined (__clang__)
 #define MARIVOLUTE_WIDE_LOOPS 1
 #define MARIVOLUTE_WIDE_TARGET \
     __attribute__ ((target ("avx512f,avx2,prefer-vector-width=512"), optimize ("fp-contract=off")))
#else
 #define MARIVOLUTE_WIDE_LOOPS 0
#endif

namespace coresupport
{
#if MARIVOLUTE_WIDE_LOOPS
/** Whether the processor has AVX-512, asked once when the library loads, so
    no loop on the audio thread ever waits on a first-use guard. */
inline const bool hasAvx512Loops = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx2");
}();

template <typename Loop>
MARIVOLUTE_WIDE_TARGET void runWide (const Loop& loop) noexcept
{
    loop();
}
#endif

/** atWidth, with the AVX2 build run sixteen wide where the processor can. */
template <typename Loop>
inline void atWidestWidth (LoopWidth width, const Loop& loop) noexcept
{
#if MARIVOLUTE_WIDE_LOOPS
    if (width == LoopWidth::avx2 && hasAvx512Loops)
    {
        runWide (loop);
        return;
    }
#endif
    atWidth (width, loop);
}
} // namespace coresupport
