#include "ChorusCoreThiran.h"

#include "../FastMath.h"
#include "WideLoops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace coresupport;
using dspmath::limit;

namespace
{
using fastmath::twoPi;

/** A phase in radians brought into [0, 2 pi); a non-finite phase restarts at 0. */
float wrapRadians (float phase) noexcept
{
    return dspmath::wrapFiniteInto (phase, twoPi);
}

/** Keeps a smoothed state finite: a value that overflowed restarts at the target. */
float finiteOr (float v, float fallback) noexcept
{
    return std::isfinite (v) ? v : fallback;
}

constexpr float rateMultipliers[ChorusCoreThiran::numSatellites] { 0.71f, 1.09f, 0.47f, 1.61f };
constexpr float secondPhaseFactors[ChorusCoreThiran::numSatellites] { 1.0f, 1.0f, 2.0f, 2.0f };
constexpr int thiranChunk = ChorusCoreThiran::rotationLength;

/** sin and cos of the fixed phase offset (j + 1) 0.37 of satellite j's second sine. */
struct SecondOffsets
{
    float sines[ChorusCoreThiran::numSatellites], cosines[ChorusCoreThiran::numSatellites];
    SecondOffsets() noexcept
    {
        for (int j = 0; j < ChorusCoreThiran::numSatellites; ++j)
        {
            const double a = (double) ((float) (j + 1) * 0.37f);
            sines[j] = (float) std::sin (a);
            cosines[j] = (float) std::cos (a);
        }
    }
};
const SecondOffsets secondOffsets;
const float* const secondSin = secondOffsets.sines;
const float* const secondCos = secondOffsets.cosines;

/** Whether the phases of len samples from phase on (each the one before
    plus step, wrapped by one subtraction past 2 pi) run evenly: while the
    phase stays in one binade and short of the wrap, every rounded sum adds
    the same multiple `rounded` of the binade's float step (unless the step
    lies exactly half-way between two), so sample i's phase is
    phase + i rounded, every term exact. */
bool evenPhaseRun (float phase, float step, int len, float& rounded) noexcept
{
    if (! (std::isfinite (phase) && phase >= 0x1p-10f && step > 0.0f))
        return false;
    // The binade's top 2^e and float step 2^(e - 24), where phase = m 2^e
    // with m in [1/2, 1) (frexp's e), straight from the phase's exponent
    // bits: the phase is normal here, and both powers are normal doubles.
    std::uint32_t bits = 0;
    std::memcpy (&bits, &phase, sizeof (bits));
    const int exponent = (int) ((bits >> 23) & 0xffu) - 126;
    const auto powerOfTwo = [] (int e) noexcept
    {
        const std::uint64_t b = (std::uint64_t) (e + 1023) << 52;
        double d = 0.0;
        std::memcpy (&d, &b, sizeof (d));
        return d;
    };
    const double upper = powerOfTwo (exponent), ulp = powerOfTwo (exponent - 24);
    rounded = (phase + step) - phase; // exact: both lie within a factor of two
    const double p = phase, r = rounded;
    return std::abs ((double) step - r) != 0.5 * ulp && p + (len - 1) * r + (double) step < upper && p + len * r < (double) twoPi;
}

/** The phases of len samples from phase on, rounded exactly as the
    sample-by-sample recursion rounds them; returns the phase after the last.
    An even run needs no recursion. */
float stepPhases (float phase, float step, float* out, int len) noexcept
{
    float rounded = 0.0f;
    if (evenPhaseRun (phase, step, len, rounded))
    {
        for (int i = 0; i < len; ++i)
            out[i] = phase + (float) i * rounded;
        return phase + (float) len * rounded;
    }
    for (int i = 0; i < len; ++i)
    {
        out[i] = phase;
        const float next = phase + step;
        phase = next >= twoPi ? next - twoPi : next;
    }
    return phase;
}

/** A satellite's wobble 0.82 sin (phi) + 0.18 sin (a + m phi), m = 1 or 2,
    scaled by its depth, from sin and cos of phi: the second sine comes from
    the first by the angle-sum identities. */
template <bool doubled>
MARIVOLUTE_LOOP inline float wobble (float depth, float sn, float cs, float sinA, float cosA) noexcept
{
    if constexpr (doubled)
        return depth * (0.82f * sn + 0.18f * (sinA * (cs * cs - sn * sn) + cosA * (2.0f * sn * cs)));
    else
        return depth * (0.82f * sn + 0.18f * (sinA * cs + cosA * sn));
}

/** out[i] = the wobble at phase[i], by the polynomial sine and cosine. */
template <bool doubled>
MARIVOLUTE_LOOP inline void wobbleAtPhases (float* out, int len, float depth, float sinA, float cosA) noexcept
{
    for (int i = 0; i < len; ++i)
    {
        float sn, cs;
        fastmath::sinCos (out[i], sn, cs);
        out[i] = wobble<doubled> (depth, sn, cs, sinA, cosA);
    }
}

/** out[i] = the wobble along an even run, by rotating the sine s0 and cosine
    c0 of the run's first phase through the run's table of sin and cos
    (i step), from the chunk's place in the run on. Each run starts again
    from its first phase's own polynomial sine, so the rounding of the
    rotation never carries from one run to the next. */
template <bool doubled>
MARIVOLUTE_LOOP inline void wobbleByRotation (float* out, int len, float s0, float c0, const float* tableSin, const float* tableCos,
                                              float depth, float sinA, float cosA) noexcept
{
    for (int i = 0; i < len; ++i)
    {
        const float sn = s0 * tableCos[i] + c0 * tableSin[i];
        const float cs = c0 * tableCos[i] - s0 * tableSin[i];
        out[i] = wobble<doubled> (depth, sn, cs, sinA, cosA);
    }
}
} // namespace

#if MARIVOLUTE_WIDE_LOOPS
namespace
{
/** One channel's share of a chunk for smoothAndSplitWide. */
struct WideLane
{
    float* main;                 // the raw delays in, the smoothed ones out
    const float* wobble[ChorusCoreThiran::numSatellites];
    const float* own;
    const float* other;
    float spread, sign, smoothed;
    int firstPosition;
    int* index;                  // tap by tap, len apart
    float* fraction;
};

/** The taps' constants, the same for every channel. */
struct WideTaps
{
    float offsets[ChorusCoreThiran::numSatellites];
    float lfo0, lfo1, minDelay, maxDelay, k;
    int mask;
};

/** dspmath::limit lane by lane: min (hi, x), then lo where x is not at or above it (NaN too). */
MARIVOLUTE_WIDE_TARGET inline __m512 limitWide (__m512 x, __m512 lo, __m512 hi) noexcept
{
    return _mm512_mask_blend_ps (_mm512_cmp_ps_mask (x, lo, _CMP_GE_OQ), lo, _mm512_min_ps (x, hi));
}

/** splitRead lane by lane for sixteen samples from position on, the first
    `valid` of them stored. */
MARIVOLUTE_WIDE_TARGET inline void splitWide (__m512 delay, int position, int mask, __mmask16 valid, int* index, float* fraction) noexcept
{
    const __m512i whole = _mm512_cvttps_epi32 (delay);
    const __m512 part = _mm512_sub_ps (delay, _mm512_cvtepi32_ps (whole));
    const __mmask16 onSample = _mm512_cmp_ps_mask (part, _mm512_setzero_ps(), _CMP_EQ_OQ);
    const __m512i at = _mm512_sub_epi32 (_mm512_add_epi32 (_mm512_set1_epi32 (position), _mm512_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)),
                                         whole);
    const __m512i slot = _mm512_mask_sub_epi32 (at, (__mmask16) ~onSample, at, _mm512_set1_epi32 (1));
    _mm512_mask_storeu_epi32 (index, valid, _mm512_and_si512 (slot, _mm512_set1_epi32 (mask)));
    _mm512_mask_storeu_ps (fraction, valid, _mm512_maskz_sub_ps ((__mmask16) ~onSample, _mm512_set1_ps (1.0f), part));
}

/** The delay smoothers of a chunk and every tap's split read, the
    satellites' delays worked out on the way, sixteen samples a step: each
    step first runs the smoothers' serial recursion over the next sixteen
    samples, then the vector work of the sixteen before them, which needs
    none of it, so the one runs in the other's shadow. Every value takes
    the operations of the sample-by-sample loops in their order. */
template <int lanes>
MARIVOLUTE_WIDE_TARGET void smoothAndSplitWide (WideLane* lane, const WideTaps& taps, int len) noexcept
{
    constexpr int width = 16;
    const float k = taps.k, oneMinusK = 1.0f - k;
    float t[(size_t) lanes];
    for (int l = 0; l < lanes; ++l)
        t[l] = lane[l].smoothed;
    const auto smoothPiece = [&] (int from) noexcept
    {
        const int to = std::min (len, from + width);
        for (int i = from; i < to; ++i)
            for (int l = 0; l < lanes; ++l)
            {
                t[l] = oneMinusK * lane[l].main[i] + k * t[l];
                lane[l].main[i] = t[l];
            }
    };

    const __m512 lo = _mm512_set1_ps (taps.minDelay), hi = _mm512_set1_ps (taps.maxDelay);
    const __m512 off0 = _mm512_set1_ps (taps.offsets[0]), off1 = _mm512_set1_ps (taps.offsets[1]);
    const __m512 off2 = _mm512_set1_ps (taps.offsets[2]), off3 = _mm512_set1_ps (taps.offsets[3]);
    const __m512 lfo0 = _mm512_set1_ps (taps.lfo0), lfo1 = _mm512_set1_ps (taps.lfo1);
    smoothPiece (0);
    for (int i0 = 0; i0 < len; i0 += width)
    {
        if (i0 + width < len)
            smoothPiece (i0 + width);
        const __mmask16 valid = (__mmask16) (len - i0 >= width ? 0xffff : (1u << (len - i0)) - 1u);
        for (int l = 0; l < lanes; ++l)
        {
            const WideLane& w = lane[l];
            const int position = w.firstPosition + i0;
            const __m512 tc = _mm512_maskz_loadu_ps (valid, w.main + i0);
            splitWide (tc, position, taps.mask, valid, w.index + i0, w.fraction + i0);

            const __m512 own = _mm512_maskz_loadu_ps (valid, w.own + i0);
            const __m512 other = _mm512_maskz_loadu_ps (valid, w.other + i0);
            const __m512 spread = _mm512_set1_ps (w.spread);
            const __m512 d0 = _mm512_add_ps (_mm512_add_ps (_mm512_add_ps (tc, off0), _mm512_maskz_loadu_ps (valid, w.wobble[0] + i0)),
                                             _mm512_mul_ps (lfo0, own));
            const __m512 d1 = _mm512_sub_ps (_mm512_add_ps (_mm512_add_ps (tc, off1), _mm512_maskz_loadu_ps (valid, w.wobble[1] + i0)),
                                             _mm512_mul_ps (lfo1, _mm512_mul_ps (_mm512_set1_ps (w.sign), other)));
            const __m512 d2 = _mm512_add_ps (_mm512_add_ps (_mm512_add_ps (tc, off2), spread), _mm512_maskz_loadu_ps (valid, w.wobble[2] + i0));
            const __m512 d3 = _mm512_add_ps (_mm512_sub_ps (_mm512_add_ps (tc, off3), spread), _mm512_maskz_loadu_ps (valid, w.wobble[3] + i0));
            splitWide (limitWide (d0, lo, hi), position, taps.mask, valid, w.index + len + i0, w.fraction + len + i0);
            splitWide (limitWide (d1, lo, hi), position, taps.mask, valid, w.index + 2 * len + i0, w.fraction + 2 * len + i0);
            splitWide (limitWide (d2, lo, hi), position, taps.mask, valid, w.index + 3 * len + i0, w.fraction + 3 * len + i0);
            splitWide (limitWide (d3, lo, hi), position, taps.mask, valid, w.index + 4 * len + i0, w.fraction + 4 * len + i0);
        }
    }
    for (int l = 0; l < lanes; ++l)
        lane[l].smoothed = t[l];
}
} // namespace
#endif

ChorusCoreThiran::ChorusCoreThiran() = default;

void ChorusCoreThiran::resetChannel (ChannelState& state, int channel) const noexcept
{
    state.smoothedDelay = 0.0f;
    state.initialised = false;
    state.outputState = 0.0f;
    state.centreState = 0.0f;
    state.centreInitialised = false;
    for (int j = 0; j < numSatellites; ++j)
        state.phases[(size_t) j] = startPhase (j, channel);
    state.runs = {};
    state.groupAnchor = 0.0f;
    state.groupInputs = {};
    state.groupValid = false;
}

float ChorusCoreThiran::startPhase (int satellite, int channel) noexcept
{
    const float fj = (float) satellite;
    return wrapRadians (0.61f * fj + 0.43f * (float) channel + 0.29f * fj * fj);
}

void ChorusCoreThiran::prepare (const juce::dsp::ProcessSpec& newSpec, const TuningView&)
{
    spec = newSpec;
    capacity = computeChorusCoreCapacity (spec.sampleRate);
    samplesSinceReset = 0;

    const auto numChannels = (size_t) spec.numChannels;
    rings.prepare (numChannels, ringSizeFor (capacity + 2 * SincRead::reach));
    channels.assign (numChannels, ChannelState {});
    for (size_t ch = 0; ch < numChannels; ++ch)
        resetChannel (channels[ch], (int) ch);

    const float sr = (float) spec.sampleRate;
    const float samplesPer48k = sr > 0.0f ? sr / 48000.0f : 1.0f;
    for (int j = 0; j < numSatellites; ++j)
        tapOffsets[(size_t) j] = tapOffsetsAt48k[(size_t) j] * samplesPer48k;
    stereoSpread = stereoSpreadAt48k * samplesPer48k;
    if (sr > 0.0f)
    {
        centreCoeff = 1.0f - std::exp (-1.0f / (sr * 0.003f));
        delayCoeff = std::exp (-1.0f / (sr * 0.006f));
        outputCoeff = std::exp (-51522.12f / sr);
    }
    else
    {
        centreCoeff = 1.0f;
        delayCoeff = 0.0f;
        outputCoeff = 0.0f;
    }
    const double a = (double) outputCoeff;
    for (int q = 0; q < lowPassGroup; ++q)
    {
        lowPassPowers[q] = (float) std::pow (a, q + 1);
        for (int m = 0; m < lowPassGroup; ++m)
            lowPassColumns[m][q] = m <= q ? (float) ((1.0 - a) * std::pow (a, q - m)) : 0.0f;
    }
}

void ChorusCoreThiran::reset()
{
    rings.clear();
    for (size_t ch = 0; ch < channels.size(); ++ch)
        resetChannel (channels[ch], (int) ch);
    seek = {};
    samplesSinceReset = 0;
}

struct ChorusCoreThiran::BlockSettings
{
    int n;
    float minDelay, maxDelay, sr, span, baseStep, centreDelayMs;
    const float* centreBuffer;
    const float* left;
    const float* right;
    bool mono;
    int chunkLength;
    float c;
    bool fastForms;
    std::uint64_t clock;
};

/** Runs processLanes in the build the processor and the loop width allow:
    where AVX-512 is there, one build of the whole per-chunk work with its
    loops sixteen wide and no call between them (nothing contracted into a
    fused multiply-add, so the bits are the baseline's); else the baseline
    with its loops in the width's build. */
struct ThiranLanes
{
    template <int lanes>
    static void baseline (ChorusCoreThiran& core, const ChorusCoreThiran::BlockSettings& settings, const juce::dsp::AudioBlock<float>& block,
                          int firstChannel) noexcept
    {
        core.processLanes<lanes, false> (settings, block, firstChannel);
    }

#if MARIVOLUTE_WIDE_LOOPS
    template <int lanes>
    MARIVOLUTE_WIDE_TARGET static void wide (ChorusCoreThiran& core, const ChorusCoreThiran::BlockSettings& settings,
                                             const juce::dsp::AudioBlock<float>& block, int firstChannel) noexcept
    {
        core.processLanes<lanes, true> (settings, block, firstChannel);
    }
#endif

    template <int lanes>
    static void run (ChorusCoreThiran& core, const ChorusCoreThiran::BlockSettings& settings, const juce::dsp::AudioBlock<float>& block,
                     int firstChannel) noexcept
    {
#if MARIVOLUTE_WIDE_LOOPS
        if (core.loopWidth == LoopWidth::avx2 && core.wideBuild && hasAvx512Loops)
        {
            wide<lanes> (core, settings, block, firstChannel);
            return;
        }
#endif
        baseline<lanes> (core, settings, block, firstChannel);
    }
};

void ChorusCoreThiran::process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int n = (int) block.getNumSamples();
    const int numChannels = std::min ((int) block.getNumChannels(), (int) channels.size());
    if (n <= 0 || numChannels <= 0 || rings.size <= 0)
        return;

    if (coresupport::processInPreparedPieces (*this, context, block, centreDelayMs, n, (int) spec.maximumBlockSize))
        return;

    if (seek.pending)
    {
        // Each satellite turns a fixed multiple of the engine's LFO.
        for (size_t ch = 0; ch < channels.size(); ++ch)
            for (int j = 0; j < numSatellites; ++j)
                channels[ch].phases[(size_t) j] = wrapRadians (startPhase (j, (int) ch)
                                                                + (float) (twoPi * MotionSeek::fraction ((double) rateMultipliers[j] * seek.lfoTurns)));
        seek.pending = false;
    }

    BlockSettings settings;
    settings.n = n;
    settings.minDelay = getMinDelaySamples();
    settings.maxDelay = getMaxDelaySamples();
    settings.sr = (float) spec.sampleRate;
    settings.span = settings.sr * 20.0f / 1000.0f;
    settings.c = finiteOr (msToSamples (settings.sr, centreDelayMs), 0.0f);
    const float rate = juce::jlimit (0.01f, 20.0f, finiteOr (context.rate, 0.01f));
    settings.baseStep = rate * twoPi / settings.sr;
    settings.centreDelayMs = centreDelayMs;
    settings.centreBuffer = context.centreBuffer (n);
    settings.left = context.lfoLeft;
    settings.right = context.lfoRight;
    settings.mono = block.getNumChannels() < 2;
    // Longest chunk whose samples can all be written before its reads (see below).
    settings.chunkLength = std::max (1, std::min (thiranChunk, rings.size - capacity));
    settings.fastForms = ! fastmath::useExactForms();
    settings.clock = samplesSinceReset;

    int ch = 0;
    for (; ch + 2 <= numChannels; ch += 2)
        ThiranLanes::run<2> (*this, settings, block, ch);
    for (; ch < numChannels; ++ch)
        ThiranLanes::run<1> (*this, settings, block, ch);
    samplesSinceReset += (std::uint64_t) n;
}

void ChorusCoreThiran::prepareRotation (ChannelState& state, int satellite, float step) noexcept
{
    auto& table = state.rotations[(size_t) satellite];
    if (table.step == step)
        return;
    table.step = step;
    float* sines = table.sines.data();
    float* cosines = table.cosines.data();
    atWidth (loopWidth, [&] () MARIVOLUTE_LOOP
    {
        // i step is exact for every i of a run (see evenPhaseRun).
        for (int i = 0; i < rotationLength; ++i)
            fastmath::sinCos ((float) i * step, sines[i], cosines[i]);
    });
}

#if MARIVOLUTE_AVX2_LOOPS
namespace
{
const bool cpuFusesMultiplyAdds = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}();

/** Whole groups of the grouped low-pass, count of them from x on: lane q
    of a group is columns[0][q] x0, then plus columns[m][q] xm for
    m = 1 .. q (each one rounding), then plus powers[q] times the output
    before the group. The lanes past m keep their sum, so every lane takes
    exactly groupSample's operations. Returns the last output. */
__attribute__ ((target ("avx2,fma"))) float lowPassGroupsFused (const float (*columns)[8], const float* powers, const float* x,
                                                                float* out, int count, float anchor) noexcept
{
    __m256 c[8];
    for (int m = 0; m < 8; ++m)
        c[m] = _mm256_loadu_ps (columns[m]);
    const __m256 p = _mm256_loadu_ps (powers);
    for (int g = 0; g < count; ++g, x += 8, out += 8)
    {
        __m256 acc = _mm256_mul_ps (c[0], _mm256_set1_ps (x[0]));
        acc = _mm256_blend_ps (acc, _mm256_fmadd_ps (c[1], _mm256_set1_ps (x[1]), acc), 0xfe);
        acc = _mm256_blend_ps (acc, _mm256_fmadd_ps (c[2], _mm256_set1_ps (x[2]), acc), 0xfc);
        acc = _mm256_blend_ps (acc, _mm256_fmadd_ps (c[3], _mm256_set1_ps (x[3]), acc), 0xf8);
        acc = _mm256_blend_ps (acc, _mm256_fmadd_ps (c[4], _mm256_set1_ps (x[4]), acc), 0xf0);
        acc = _mm256_blend_ps (acc, _mm256_fmadd_ps (c[5], _mm256_set1_ps (x[5]), acc), 0xe0);
        acc = _mm256_blend_ps (acc, _mm256_fmadd_ps (c[6], _mm256_set1_ps (x[6]), acc), 0xc0);
        acc = _mm256_blend_ps (acc, _mm256_fmadd_ps (c[7], _mm256_set1_ps (x[7]), acc), 0x80);
        acc = _mm256_fmadd_ps (p, _mm256_set1_ps (anchor), acc);
        _mm256_storeu_ps (out, acc);
        anchor = _mm_cvtss_f32 (_mm256_castps256_ps128 (_mm256_permutevar8x32_ps (acc, _mm256_set1_epi32 (7))));
    }
    return anchor;
}
} // namespace
#endif

namespace
{
/** Output q of a group from the group's inputs x0 .. xq and the output
    before the group, as lowPassGroupFused's lane q works it out. */
float groupSample (const float (*columns)[8], const float* powers, const float* x, int q, float anchor) noexcept
{
    float acc = columns[0][q] * x[0];
    for (int m = 1; m <= q; ++m)
        acc = std::fma (columns[m][q], x[m], acc);
    return std::fma (powers[q], anchor, acc);
}
} // namespace

bool ChorusCoreThiran::groupedLowPass() const noexcept
{
#if MARIVOLUTE_AVX2_LOOPS
    return loopWidth == LoopWidth::avx2 && cpuFusesMultiplyAdds;
#else
    return false;
#endif
}

void ChorusCoreThiran::lowPassInGroups (ChannelState& state, const float* x, float* out, int len, int place) const noexcept
{
    static_assert (lowPassGroup == 8, "one group is one AVX2 register");
    const float a = outputCoeff;
    float y = state.outputState;
    int i = 0;
    if (place != 0)
    {
        // The rest of a group the last call began: from its record, or sample
        // by sample when it was begun in the exact form.
        const int end = std::min (len, lowPassGroup - place);
        if (state.groupValid)
        {
            for (; i < end; ++i)
            {
                state.groupInputs[(size_t) (place + i)] = x[i];
                y = groupSample (lowPassColumns, lowPassPowers, state.groupInputs.data(), place + i, state.groupAnchor);
                out[i] = y;
            }
        }
        else
        {
            for (; i < end; ++i)
            {
                y = (1.0f - a) * x[i] + a * y;
                out[i] = y;
            }
        }
        if (place + end == lowPassGroup)
        {
            state.groupAnchor = y;
            state.groupValid = true;
        }
    }
    else
    {
        state.groupAnchor = y;
        state.groupValid = true;
    }

#if MARIVOLUTE_AVX2_LOOPS
    const int groups = (len - i) / lowPassGroup;
    if (groups > 0)
    {
        y = lowPassGroupsFused (lowPassColumns, lowPassPowers, x + i, out + i, groups, y);
        state.groupAnchor = y;
        i += groups * lowPassGroup;
    }
#endif

    // A group the call ends inside: its record for the next call.
    for (int q = 0; i < len; ++i, ++q)
    {
        state.groupInputs[(size_t) q] = x[i];
        y = groupSample (lowPassColumns, lowPassPowers, state.groupInputs.data(), q, state.groupAnchor);
        out[i] = y;
    }
    state.outputState = y;
}

template <int lanes, bool wide>
MARIVOLUTE_LOOP inline void ChorusCoreThiran::processLanes (const BlockSettings& settings, const juce::dsp::AudioBlock<float>& block,
                                                            int firstChannel) noexcept
{
    // The element-wise loops: in the wide build inline, in its registers;
    // else in the build the loop width asks for.
    const auto loops = [this] (const auto& loop) MARIVOLUTE_LOOP
    {
        if constexpr (wide)
            loop();
        else
            atWidth (loopWidth, loop);
    };

    const int n = settings.n;
    const float minDelay = settings.minDelay;
    const float maxDelay = settings.maxDelay;
    const float sr = settings.sr;
    const float span = settings.span;
    const float c = settings.c;
    const float baseStep = settings.baseStep;
    const float centreDelayMs = settings.centreDelayMs;
    const float* centreBuffer = settings.centreBuffer;
    const float k = delayCoeff;
    const float a = outputCoeff;
    const int ringMask = rings.mask;
    const int chunkLength = settings.chunkLength;

    float steps[numSatellites];
    for (int j = 0; j < numSatellites; ++j)
        steps[j] = baseStep * rateMultipliers[j];

    // Everything that differs between the lanes, and their running state in locals.
    constexpr auto L = (size_t) lanes;
    ChannelState* states[L];
    float* ringOf[L];
    int wp[L];
    const float* own[L];
    const float* other[L];
    float otherSign[L], s[L];
    float centre[L], t[L], y[L];
    float phases[L][numSatellites];
    for (int l = 0; l < lanes; ++l)
    {
        const int ch = firstChannel + l;
        auto& state = channels[(size_t) ch];
        states[l] = &state;
        ringOf[l] = rings.rings[(size_t) ch].data();
        wp[l] = rings.writePositions[(size_t) ch];
        own[l] = (settings.mono || ch == 0) ? settings.left : settings.right;
        other[l] = settings.mono ? settings.left : (ch == 0 ? settings.right : settings.left);
        otherSign[l] = settings.mono ? -1.0f : 1.0f;
        s[l] = ch == 0 ? 1.0f : -1.0f;

        if (! state.centreInitialised)
        {
            state.centreState = c;
            state.centreInitialised = true;
        }
        if (! state.initialised)
        {
            state.smoothedDelay = limit (c + span * own[l][0], minDelay, maxDelay);
            state.initialised = true;
        }
        centre[l] = state.centreState;
        t[l] = state.smoothedDelay;
        y[l] = state.outputState;
        for (int j = 0; j < numSatellites; ++j)
            phases[l][j] = state.phases[(size_t) j];
    }

    // Worked in chunks so every per-sample quantity that does not need the
    // ring can be computed in plain-array loops ahead of the reads.
    for (int start = 0, len = 0; start < n; start += len)
    {
        // Chunks also end where the core's own grid of rotation runs does, so
        // a run always starts on a sample the host's block never moves.
        const int offset = (int) ((settings.clock + (std::uint64_t) start) % (std::uint64_t) rotationLength);
        len = std::min ({ chunkLength, n - start, rotationLength - offset });

        // Centre targets (independent per sample and the same for every
        // lane). A centre held in milliseconds over the chunk (the usual
        // case, found by comparing the buffer's own values) has one target,
        // worked out once rather than with a division per sample; otherwise
        // each sample's, and the chunk counts as held only if they are all
        // the same.
        // Counted rather than stopped at the first change, so each test is
        // one branch-free vector loop instead of a chain of dependent branches.
        const float* centreMs = centreBuffer != nullptr ? centreBuffer + start : nullptr;
        int msMoved = 0;
        if (centreMs != nullptr)
            for (int i = 1; i < len; ++i)
                msMoved += centreMs[i] != centreMs[0] ? 1 : 0;
        const bool msHeld = msMoved == 0;
        float centreTargets[thiranChunk];
        centreTargets[0] = msToSamples (sr, centreMs != nullptr ? centreMs[0] : centreDelayMs);
        int moved = 0;
        if (! msHeld)
        {
            for (int i = 1; i < len; ++i)
                centreTargets[i] = msToSamples (sr, centreMs[i]);
            for (int i = 1; i < len; ++i)
                moved += centreTargets[i] != centreTargets[0] ? 1 : 0;
        }
        // The centre smoother stands still once it has reached a held target
        // (its step rounds to nothing), the usual case: then each lane's raw
        // delay is one element-wise loop. Otherwise the centre steps sample by
        // sample as always.
        const bool targetHeld = moved == 0;

        float mainDelay[L][thiranChunk];
        float satDelay[L][numSatellites][thiranChunk];
        bool rotated[L][numSatellites];

        // In the fast forms each run of the grid notes its first phase and
        // whether the phases run evenly through it; the first phases' sines
        // and cosines of every lane and satellite in one loop.
        if (settings.fastForms && offset == 0)
        {
            constexpr int anchors = lanes * numSatellites;
            float anchor[(size_t) anchors], sine[(size_t) anchors], cosine[(size_t) anchors];
            for (int l = 0; l < lanes; ++l)
                for (int j = 0; j < numSatellites; ++j)
                {
                    auto& run = states[l]->runs[(size_t) j];
                    run.phase = phases[l][j];
                    run.step = steps[j];
                    run.even = evenPhaseRun (run.phase, run.step, rotationLength, run.rounded);
                    if (run.even)
                        prepareRotation (*states[l], j, run.rounded);
                    anchor[l * numSatellites + j] = run.phase;
                }
            loops ([&] () MARIVOLUTE_LOOP
            {
                for (int m = 0; m < anchors; ++m)
                    fastmath::sinCos (anchor[m], sine[m], cosine[m]);
            });
            for (int l = 0; l < lanes; ++l)
                for (int j = 0; j < numSatellites; ++j)
                {
                    auto& run = states[l]->runs[(size_t) j];
                    if (run.even)
                    {
                        run.sine = sine[l * numSatellites + j];
                        run.cosine = cosine[l * numSatellites + j];
                    }
                }
        }
        for (int l = 0; l < lanes; ++l)
        {
            const float* ownChunk = own[l] + start;
            float* raw = mainDelay[l];
            const float target = centreTargets[0];
            const float settled = finiteOr (centre[l] + (target - centre[l]) * centreCoeff, limit (target, minDelay, maxDelay));
            if (targetHeld && settled == centre[l])
            {
                const float held = centre[l];
                loops ([&] () MARIVOLUTE_LOOP
                {
                    for (int i = 0; i < len; ++i)
                        raw[i] = limit (held + span * ownChunk[i], minDelay, maxDelay);
                });
            }
            else
            {
                for (int i = 0; i < len; ++i)
                {
                    const float centreTarget = msHeld ? centreTargets[0] : centreTargets[i];
                    centre[l] = finiteOr (centre[l] + (centreTarget - centre[l]) * centreCoeff, limit (centreTarget, minDelay, maxDelay));
                    raw[i] = limit (centre[l] + span * ownChunk[i], minDelay, maxDelay);
                }
            }

            // The satellites' phases. In the fast forms each run of the grid
            // notes its first phase and whether the phases run evenly through
            // it; while they do, the chunk's sines come from the run's table.
            for (int j = 0; j < numSatellites; ++j)
            {
                auto& run = states[l]->runs[(size_t) j];
                // The phase is where the run puts it unless the rate moved
                // since the run began, or the motion was sought.
                rotated[l][j] = settings.fastForms && run.even && steps[j] == run.step
                                && phases[l][j] == run.phase + (float) offset * run.rounded;
                if (rotated[l][j])
                    phases[l][j] += (float) len * run.rounded;
                else
                    phases[l][j] = stepPhases (phases[l][j], steps[j], satDelay[l][j], len);
            }
        }

        // Where the processor has AVX-512, the fast forms run the delay
        // smoothers, the satellites' delays and every split in one pass (see
        // smoothAndSplitWide); otherwise each is a loop of its own.
        const bool fusedSplits = wide && settings.fastForms;
        // The delay smoothers of the lanes side by side, the one recursion left.
        if (! fusedSplits)
            for (int i = 0; i < len; ++i)
                for (int l = 0; l < lanes; ++l)
                {
                    t[l] = (1.0f - k) * mainDelay[l][i] + k * t[l];
                    mainDelay[l][i] = t[l];
                }

        constexpr int numTaps = numSatellites + 1;
        int index[L][numTaps * thiranChunk];
        float fraction[L][numTaps * thiranChunk];
        for (int l = 0; l < lanes; ++l)
        {
            const float* ownChunk = own[l] + start;
            const float* otherChunk = other[l] + start;

            // Satellite delays and their offsets, in the widest build of the loops.
            loops ([&] () MARIVOLUTE_LOOP
            {
                // Satellite delays: each wobble at its phase, from the rotation
                // table along an even run in the fast forms, else from one
                // polynomial sine and cosine per sample.
                for (int j = 0; j < numSatellites; ++j)
                {
                    float* out = satDelay[l][j];
                    const float sinA = secondSin[j], cosA = secondCos[j];
                    const float depth = span * tapDepths[(size_t) j];
                    const bool doubled = secondPhaseFactors[j] > 1.5f;
                    if (rotated[l][j])
                    {
                        const auto& run = states[l]->runs[(size_t) j];
                        const auto& table = states[l]->rotations[(size_t) j];
                        const float* sines = table.sines.data() + offset;
                        const float* cosines = table.cosines.data() + offset;
                        if (doubled)
                            wobbleByRotation<true> (out, len, run.sine, run.cosine, sines, cosines, depth, sinA, cosA);
                        else
                            wobbleByRotation<false> (out, len, run.sine, run.cosine, sines, cosines, depth, sinA, cosA);
                    }
                    else if (doubled)
                        wobbleAtPhases<true> (out, len, depth, sinA, cosA);
                    else
                        wobbleAtPhases<false> (out, len, depth, sinA, cosA);
                }

                // The first two satellites also follow an LFO (the second one the
                // other channel's), the last two sit either side by the stereo spread.
                if (! fusedSplits)
                {
                    float* d0 = satDelay[l][0];
                    float* d1 = satDelay[l][1];
                    float* d2 = satDelay[l][2];
                    float* d3 = satDelay[l][3];
                    const float* main = mainDelay[l];
                    const float lfo0 = 0.025f * span, lfo1 = 0.02f * span;
                    const float spread = stereoSpread * s[l];
                    const float sign = otherSign[l];
                    for (int i = 0; i < len; ++i)
                    {
                        const float tc = main[i];
                        d0[i] = limit (tc + tapOffsets[0] + d0[i] + lfo0 * ownChunk[i], minDelay, maxDelay);
                        d1[i] = limit (tc + tapOffsets[1] + d1[i] - lfo1 * (sign * otherChunk[i]), minDelay, maxDelay);
                        d2[i] = limit (tc + tapOffsets[2] + spread + d2[i], minDelay, maxDelay);
                        d3[i] = limit (tc + tapOffsets[3] - spread + d3[i], minDelay, maxDelay);
                    }
                }
            });

            // Each tap read band-limited at its delay behind the slot after
            // sample i's own. The five taps' reads go one after another into
            // one run, read in one call: a read never depends on its
            // neighbours, and one long run pays the call and its partial
            // group once a chunk rather than once a tap.
            if (! fusedSplits)
            {
                const float* delays[numTaps] { mainDelay[l], satDelay[l][0], satDelay[l][1], satDelay[l][2], satDelay[l][3] };
                for (int d = 0; d < numTaps; ++d)
                    splitReads (wp[l] + 1, delays[d], ringMask, index[l] + d * len, fraction[l] + d * len, len, loopWidth);
            }
        }

#if MARIVOLUTE_WIDE_LOOPS
        if (fusedSplits)
        {
            const WideTaps taps { { tapOffsets[0], tapOffsets[1], tapOffsets[2], tapOffsets[3] }, 0.025f * span, 0.02f * span, minDelay, maxDelay, k, ringMask };
            WideLane wideLanes[L];
            for (int l = 0; l < lanes; ++l)
                wideLanes[l] = WideLane { mainDelay[l], { satDelay[l][0], satDelay[l][1], satDelay[l][2], satDelay[l][3] }, own[l] + start, other[l] + start,
                                     stereoSpread * s[l], otherSign[l], t[l], wp[l] + 1, index[l], fraction[l] };
            smoothAndSplitWide<lanes> (wideLanes, taps, len);
            for (int l = 0; l < lanes; ++l)
                t[l] = wideLanes[l].smoothed;
        }
#endif

        for (int l = 0; l < lanes; ++l)
        {
            // The whole chunk goes onto the ring before any read: the chunk is
            // short enough never to reach a sample a read still needs, and a
            // read at the shortest delay gives the slot not yet written a zero
            // weight, so the reads see what they would see sample by sample.
            float* ring = ringOf[l];
            const float* samples = block.getChannelPointer ((size_t) (firstChannel + l)) + start;
            const int firstWrite = wp[l];
            writeRing (ring, ringMask, firstWrite, samples, len);
            wp[l] = (firstWrite + len) & ringMask;

            float read[numTaps * thiranChunk];
            sincReads (ring, ringMask, index[l], fraction[l], read, numTaps * len, loopWidth, settings.fastForms);

            // The weighted sum, independent per sample, ahead of the low-pass.
            loops ([&] () MARIVOLUTE_LOOP
            {
                float* sum = mainDelay[l];
                const float* r0 = read;
                const float* r1 = read + len;
                const float* r2 = read + 2 * len;
                const float* r3 = read + 3 * len;
                const float* r4 = read + 4 * len;
                for (int i = 0; i < len; ++i)
                    sum[i] = mainWeight * r0[i] + tapWeights[0] * r1[i] + tapWeights[1] * r2[i] + tapWeights[2] * r3[i]
                             + tapWeights[3] * r4[i];
            });
        }

        // The output low-passes: in the fast forms in groups, whose outputs
        // hang on the one before the group rather than each on the last, so
        // the filter is no chain of a multiply and an add a sample; else the
        // lanes side by side, a sample at a time.
        float* out[L];
        for (int l = 0; l < lanes; ++l)
            out[l] = block.getChannelPointer ((size_t) (firstChannel + l)) + start;
        if (settings.fastForms && groupedLowPass())
        {
            const int place = (int) ((settings.clock + (std::uint64_t) start) % (std::uint64_t) lowPassGroup);
            for (int l = 0; l < lanes; ++l)
            {
                states[l]->outputState = y[l];
                lowPassInGroups (*states[l], mainDelay[l], out[l], len, place);
                y[l] = states[l]->outputState;
            }
        }
        else
        {
            for (int i = 0; i < len; ++i)
            {
                for (int l = 0; l < lanes; ++l)
                {
                    y[l] = (1.0f - a) * mainDelay[l][i] + a * y[l];
                    out[l][i] = y[l];
                }
            }
            for (int l = 0; l < lanes; ++l)
                states[l]->groupValid = false;
        }
    }

    for (int l = 0; l < lanes; ++l)
    {
        auto& state = *states[l];
        state.centreState = centre[l];
        state.smoothedDelay = t[l];
        state.outputState = y[l];
        for (int j = 0; j < numSatellites; ++j)
            state.phases[(size_t) j] = phases[l][j];
        rings.writePositions[(size_t) (firstChannel + l)] = wp[l];
    }
}
