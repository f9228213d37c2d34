#pragma once

/** Two builds of a core's element-wise loops: one for the x86-64 baseline
    (four floats a register where the compiler vectorises, plain code on other
    targets) and one for AVX2 (eight floats a register), picked at run time.

    Every lane of either build takes the same scalar operations in the same
    order, so both give the same bits. That rests on one rule: the AVX2 build
    never enables fused multiply-adds ("fma" stays out of the target list),
    since a fused a * b + c rounds once where the baseline rounds twice. */

#if (defined (__GNUC__) || defined (__clang__)) && (defined (__x86_64__) || defined (__i386__))
 #define MARIVOLUTE_AVX2_LOOPS 1
 #define MARIVOLUTE_AVX2_TARGET __attribute__ ((target ("avx2")))
 #include <immintrin.h>
#else
 #define MARIVOLUTE_AVX2_LOOPS 0
 #define MARIVOLUTE_AVX2_TARGET
#endif

/** Marks a loop's lambda for atWidth: it must be inlined into each build so
    the compiler vectorises it for that build's registers. */
#if defined (__GNUC__) || defined (__clang__)
 #define MARIVOLUTE_LOOP __attribute__ ((always_inline))
#else
 #define MARIVOLUTE_LOOP
#endif

namespace coresupport
{
enum class LoopWidth
{
    baseline,   // SSE2 on x86-64, plain code elsewhere
    avx2        // eight floats a register; only where the processor has AVX2
};

/** AVX2 where this build and processor have it, the baseline otherwise. */
inline LoopWidth widestLoops() noexcept
{
#if MARIVOLUTE_AVX2_LOOPS
    static const LoopWidth widest = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") ? LoopWidth::avx2 : LoopWidth::baseline;
    }();
    return widest;
#else
    return LoopWidth::baseline;
#endif
}

/** True when this build and processor can run the AVX2 loops. */
inline bool hasAvx2Loops() noexcept
{
    return widestLoops() == LoopWidth::avx2;
}

/** width where this processor runs it, the baseline otherwise. */
inline LoopWidth usableWidth (LoopWidth width) noexcept
{
    return width == LoopWidth::avx2 && ! hasAvx2Loops() ? LoopWidth::baseline : width;
}

#if MARIVOLUTE_AVX2_LOOPS
template <typename Loop>
MARIVOLUTE_AVX2_TARGET void runAvx2 (const Loop& loop) noexcept
{
    loop();
}
#endif

/** Runs loop (a lambda marked MARIVOLUTE_LOOP) in the build of the given
    width; AVX2 falls back to the baseline where the build lacks it. */
template <typename Loop>
inline void atWidth (LoopWidth width, const Loop& loop) noexcept
{
#if MARIVOLUTE_AVX2_LOOPS
    if (width == LoopWidth::avx2)
    {
        runAvx2 (loop);
        return;
    }
#else
    (void) width;
#endif
    loop();
}
} // namespace coresupport
