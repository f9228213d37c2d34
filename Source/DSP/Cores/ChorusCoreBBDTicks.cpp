#include "ChorusCoreBBDLanes.h"

#if MARIVOLUTE_BBD_WIDE_CHUNKS
 #include <immintrin.h>

namespace bbdstages
{
namespace
{
// The wide chunks' target, and popcnt (every processor with AVX-512 has it).
#define MARIVOLUTE_BBD_TICKS_TARGET __attribute__ ((target ("avx512f,avx512vl,avx2,fma,popcnt"), optimize ("fp-contract=off")))

const bool wideTicks = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("avx2")
           && __builtin_cpu_supports ("fma") && __builtin_cpu_supports ("popcnt");
}();

/** The first `count` (0 to 8) lanes of eight. */
MARIVOLUTE_BBD_TICKS_TARGET inline __mmask8 firstOf8 (int count) noexcept
{
    return (__mmask8) (count <= 0 ? 0u : (count >= 8 ? 0xffu : (1u << count) - 1u));
}

MARIVOLUTE_BBD_TICKS_TARGET inline __mmask16 firstOf16 (int count) noexcept
{
    return (__mmask16) (count <= 0 ? 0u : (count >= 16 ? 0xffffu : (1u << count) - 1u));
}
} // namespace

bool hasWideTicks() noexcept { return wideTicks; }

MARIVOLUTE_BBD_TICKS_TARGET
void wideTickChunk (BucketRing::Run& run, int c, const float* quads, const double* pairTicks, const float* pairInverses, const double* pairPhases,
                    bool usual, int count, int stages, int half, float* reads) noexcept
{
    if (count <= 0)
        return;
    auto& s = run.s;
    constexpr int maxChunk = BucketRing::maxChunk;
    if (! usual || count > maxChunk || s.writeIndex >= stages || half <= maxChunk || stages - half <= maxChunk)
    {
        for (int k = 0; k < count; ++k)
            reads[k] = run.tickByInverse (quads[4 * k + c], pairTicks[2 * k + c], pairInverses[2 * k + c], stages, half);
        return;
    }

    // Lane picks: channel c of eight pairs of doubles, of sixteen pairs of
    // floats, of eight groups of four floats; then two halves of eight
    // joined into sixteen.
    const __m512i ofPairsPd = _mm512_setr_epi64 (c, 2 + c, 4 + c, 6 + c, 8 + c, 10 + c, 12 + c, 14 + c);
    const __m512i ofPairsPs = _mm512_setr_epi32 (c, 2 + c, 4 + c, 6 + c, 8 + c, 10 + c, 12 + c, 14 + c, 16 + c, 18 + c, 20 + c, 22 + c, 24 + c,
                                                 26 + c, 28 + c, 30 + c);
    const __m512i ofQuads = _mm512_setr_epi32 (c, 4 + c, 8 + c, 12 + c, 16 + c, 20 + c, 24 + c, 28 + c, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m512i joined = _mm512_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
    const __m512d oneD = _mm512_set1_pd (1.0);
    const __m512 zero = _mm512_setzero_ps(), one = _mm512_set1_ps (1.0f);

    // Sixteen of channel c's doubles from pairs of them (n pairs there).
    auto doubles = [&ofPairsPd] (const double* pairs, int n, __m512d& low, __m512d& high) noexcept
    {
        low = _mm512_permutex2var_pd (_mm512_maskz_loadu_pd (firstOf8 (2 * n), pairs), ofPairsPd, _mm512_maskz_loadu_pd (firstOf8 (2 * n - 8), pairs + 8));
        high = _mm512_permutex2var_pd (_mm512_maskz_loadu_pd (firstOf8 (2 * n - 16), pairs + 16), ofPairsPd,
                                       _mm512_maskz_loadu_pd (firstOf8 (2 * n - 24), pairs + 24));
    };
    auto narrowed = [&joined] (__m512d low, __m512d high) noexcept
    {
        return _mm512_permutex2var_ps (_mm512_castps256_ps512 (_mm512_cvtpd_ps (low)), joined, _mm512_castps256_ps512 (_mm512_cvtpd_ps (high)));
    };

    // The values the ticked samples write, packed in order, each half's.
    __m512 packed[2] { zero, zero };
    __mmask16 ticked[2] { 0, 0 };
    __m512 fractions[2] { zero, zero };
    int ticks = 0;
    float before = s.lastInput, lastValue = 0.0f;
    for (int h = 0; h * 16 < count; ++h)
    {
        const int k0 = 16 * h, n = std::min (16, count - k0);
        const __mmask16 valid = firstOf16 (n);
        __m512d gLow, gHigh, fLow, fHigh, aLow, aHigh;
        doubles (pairTicks + 2 * k0, n, gLow, gHigh);
        doubles (pairPhases + 2 * k0, n, fLow, fHigh);       // the phase before each sample
        doubles (pairPhases + 2 + 2 * k0, n, aLow, aHigh);   // and after it
        const __mmask16 tick = (__mmask16) ((_mm512_cmp_pd_mask (_mm512_add_pd (fLow, gLow), oneD, _CMP_GE_OQ)
                                             | (_mm512_cmp_pd_mask (_mm512_add_pd (fHigh, gHigh), oneD, _CMP_GE_OQ) << 8))
                                            & valid);

        const __m512 inverse = _mm512_permutex2var_ps (_mm512_maskz_loadu_ps (firstOf16 (2 * n), pairInverses + 2 * k0), ofPairsPs,
                                                       _mm512_maskz_loadu_ps (firstOf16 (2 * n - 16), pairInverses + 2 * k0 + 16));
        // max (0, w) then min (1, w) with the operands of tick()'s selects.
        __m512 w = _mm512_mul_ps (narrowed (_mm512_sub_pd (oneD, fLow), _mm512_sub_pd (oneD, fHigh)), inverse);
        w = _mm512_min_ps (one, _mm512_max_ps (zero, w));

        const float* q = quads + 4 * k0;
        const __m512 eLow = _mm512_permutex2var_ps (_mm512_maskz_loadu_ps (firstOf16 (4 * n), q), ofQuads, _mm512_maskz_loadu_ps (firstOf16 (4 * n - 16), q + 16));
        const __m512 eHigh = _mm512_permutex2var_ps (_mm512_maskz_loadu_ps (firstOf16 (4 * n - 32), q + 32), ofQuads,
                                                     _mm512_maskz_loadu_ps (firstOf16 (4 * n - 48), q + 48));
        const __m512 e = _mm512_permutex2var_ps (eLow, joined, eHigh);
        const __m512 ePrevious = _mm512_castsi512_ps (_mm512_alignr_epi32 (_mm512_castps_si512 (e), _mm512_castps_si512 (_mm512_set1_ps (before)), 15));
        const __m512 value = _mm512_add_ps (_mm512_mul_ps (_mm512_sub_ps (one, w), ePrevious), _mm512_mul_ps (w, e));

        packed[h] = _mm512_maskz_compress_ps (tick, value);
        ticks += _mm_popcnt_u32 (tick);
        const __m512i lastLane = _mm512_set1_epi32 (n - 1);
        before = _mm512_cvtss_f32 (_mm512_permutexvar_ps (lastLane, e));
        lastValue = _mm512_cvtss_f32 (_mm512_permutexvar_ps (lastLane, value));
        ticked[h] = tick;
        fractions[h] = narrowed (aLow, aHigh);
    }

    const int last = count - 1, w0 = s.writeIndex;
    const int firstHalf = _mm_popcnt_u32 (ticked[0]);
    const bool lastTicked = ((ticked[last / 16] >> (last % 16)) & 1) != 0;
    // The j-th tick reads j buckets on from where the first reads (none of
    // the buckets this chunk writes).
    int from = w0 + 1 - half;
    from = from < 0 ? from + stages : from;

    // Each sample interpolates between the last two reads up to it: the
    // reads table[0] and table[1] (the two the chunk starts from), then
    // table[2 + j] for the j-th tick; of sixteen samples starting `ticks`
    // ticks in, which index the two registers low and high from `offset`.
    const __m512i upTo = _mm512_setr_epi32 (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const __m512i none = _mm512_setzero_si512();
    auto interpolate = [&] (int h, __m512 low, __m512 high, int offset, int ticksBefore) noexcept
    {
        const int k0 = 16 * h, n = std::min (16, count - k0);
        // Ticks up to each sample: the count at every tick, carried on.
        __m512i since = _mm512_maskz_expand_epi32 (ticked[h], upTo);
        since = _mm512_max_epi32 (since, _mm512_alignr_epi32 (since, none, 15));
        since = _mm512_max_epi32 (since, _mm512_alignr_epi32 (since, none, 14));
        since = _mm512_max_epi32 (since, _mm512_alignr_epi32 (since, none, 12));
        since = _mm512_max_epi32 (since, _mm512_alignr_epi32 (since, none, 8));
        since = _mm512_add_epi32 (since, _mm512_set1_epi32 (ticksBefore - offset));
        const __m512 previous = _mm512_permutex2var_ps (low, since, high);
        const __m512 newest = _mm512_permutex2var_ps (low, _mm512_add_epi32 (since, _mm512_set1_epi32 (1)), high);
        _mm512_mask_storeu_ps (reads + k0, firstOf16 (n), _mm512_add_ps (_mm512_mul_ps (_mm512_sub_ps (newest, previous), fractions[h]), previous));
    };

    if (w0 + ticks + 1 <= stages && from + ticks <= stages)
    {
        // Neither the writes nor the reads wrap: both straight to and from
        // the ring, in registers. A last sample without a tick leaves its
        // value in the bucket the next tick takes.
        _mm512_mask_storeu_ps (run.ring + w0, firstOf16 (firstHalf), packed[0]);
        if (count > 16)
            _mm512_mask_storeu_ps (run.ring + w0 + firstHalf, firstOf16 (ticks - firstHalf), packed[1]);
        if (! lastTicked)
            run.ring[w0 + ticks] = lastValue;

        const float* r = run.ring + from;
        const __m512 start = _mm512_castsi512_ps (_mm512_alignr_epi32 (_mm512_castps_si512 (_mm512_maskz_loadu_ps (firstOf16 (ticks), r)),
                                                                       _mm512_castps_si512 (_mm512_setr_ps (0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, s.previousRead, s.newestRead)), 14));
        const __m512 next = _mm512_castsi512_ps (_mm512_alignr_epi32 (_mm512_castps_si512 (_mm512_maskz_loadu_ps (firstOf16 (ticks - 16), r + 16)),
                                                                      _mm512_castps_si512 (_mm512_maskz_loadu_ps (firstOf16 (ticks), r)), 14));
        interpolate (0, start, next, 0, 0);
        if (count > 16)
        {
            if (firstHalf < 2)
                interpolate (1, start, next, 0, firstHalf);
            else
                interpolate (1, _mm512_maskz_loadu_ps (firstOf16 (ticks - firstHalf + 2), r + firstHalf - 2),
                             _mm512_maskz_loadu_ps (firstOf16 (ticks - firstHalf - 14), r + firstHalf + 14), firstHalf, firstHalf);
        }
        if (ticks >= 2)
            s.previousRead = r[ticks - 2];
        else if (ticks == 1)
            s.previousRead = s.newestRead;
        if (ticks >= 1)
            s.newestRead = r[ticks - 1];
    }
    else
    {
        // Once a turn of the ring: through a buffer, wrapping.
        alignas (64) float written[maxChunk + 16 + 1];
        _mm512_storeu_ps (written, packed[0]);
        _mm512_storeu_ps (written + firstHalf, packed[1]);
        int toWrite = ticks;
        if (! lastTicked)
            written[toWrite++] = lastValue;
        for (int j = 0; j < toWrite; ++j)
            run.ring[w0 + j >= stages ? w0 + j - stages : w0 + j] = written[j];

        alignas (64) float table[2 + maxChunk + 32] {};
        table[0] = s.previousRead;
        table[1] = s.newestRead;
        for (int j = 0; j < ticks; ++j)
            table[2 + j] = run.ring[from + j >= stages ? from + j - stages : from + j];
        interpolate (0, _mm512_load_ps (table), _mm512_load_ps (table + 16), 0, 0);
        if (count > 16)
            interpolate (1, _mm512_loadu_ps (table + firstHalf), _mm512_loadu_ps (table + firstHalf + 16), firstHalf, firstHalf);
        s.previousRead = table[ticks];
        s.newestRead = table[ticks + 1];
    }

    const int moved = w0 + ticks;
    s.writeIndex = moved >= stages ? moved - stages : moved;
    s.phase = pairPhases[2 + 2 * last + c];
    s.lastInput = before;
}
} // namespace bbdstages
#else
namespace bbdstages
{
bool hasWideTicks() noexcept { return false; }
} // namespace bbdstages
#endif
