#pragma once

#include "CoreSupport.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

/** A linear glide toward a target that may move every sample: whenever the
    target moves (beyond float rounding) a fresh ramp of the set length starts
    from where the glide stands; an unmoved target lets the running ramp go
    on. It behaves as a linear juce::SmoothedValue stepped once per target,
    with the ramp's step taken as a product instead of a division, and keeps
    its state in plain members so a core's per-sample loop inlines it. */
struct TargetGlide
{
    /** Sets the ramp length (samples; 0 or less jumps to every target) and
        holds the glide where it stands, stopping any ramp. */
    void setRampLength (int steps) noexcept
    {
        rampLength = steps;
        stepScale = steps > 0 ? 1.0f / (float) steps : 0.0f;
        setCurrentAndTarget (current);
    }

    void setCurrentAndTarget (float value) noexcept
    {
        current = target = value;
        remaining = 0;
    }

    /** One step toward newTarget; returns the new value. */
    float next (float newTarget) noexcept
    {
        if (! dspmath::approximatelyEqual (newTarget, target))
        {
            target = newTarget;
            if (rampLength > 0)
            {
                remaining = rampLength;
                step = (newTarget - current) * stepScale;
            }
            else
            {
                current = newTarget;
                remaining = 0;
            }
        }
        if (remaining <= 0)
            return target;
        current = --remaining > 0 ? current + step : target;
        return current;
    }

    /** Works out ahead, for m targets, which steps of next() start a fresh
        ramp (moved[i] = 1) and which go on with the running one (0), so that
        glideAlong() can take the run in next()'s place. That holds when each
        target either moves from the one before it by more than
        approximatelyEqual allows (the first from the glide's own target) or
        has its bits: then "before it" is always the glide's target, as in
        next(). Returns false, with nothing decided, for a run where a target
        sits within that tolerance of the one before without its bits, or
        where the ramp is one step or none. Four targets at a time, off the
        glide's own chain of steps. */
    bool planRun (const float* targets, int m, unsigned char* moved) const noexcept
    {
        return rampLength > 1 && planMoves (target, targets, m, moved);
    }

    /** next() over m targets for each of N glides side by side, for runs
        planRun() planned: out[g][i] is glide g's step to in[g][i] (out may be
        in). The glides' state stays in registers, and a step compares no
        targets, so the glides' chains run at the speed of their arithmetic;
        every value is next()'s, bit for bit, and so is the state left. */
    template <int N>
    static void glideAlong (TargetGlide* const* glides, const float* const* in, const unsigned char* const* moved,
                            float* const* out, int m) noexcept
    {
        float c[N], s[N], scale[N], to[N];
        int left[N], length[N];
        for (int g = 0; g < N; ++g)
        {
            c[g] = glides[g]->current;
            s[g] = glides[g]->step;
            scale[g] = glides[g]->stepScale;
            to[g] = glides[g]->target;
            left[g] = glides[g]->remaining;
            length[g] = glides[g]->rampLength;
        }
        for (int i = 0; i < m; ++i)
            for (int g = 0; g < N; ++g)
            {
                const float t = in[g][i];
                if (moved[g][i] != 0)
                {
                    to[g] = t;
                    left[g] = length[g];
                    s[g] = (t - c[g]) * scale[g];
                }
                if (left[g] <= 0)
                {
                    out[g][i] = to[g];
                    continue;
                }
                c[g] = --left[g] > 0 ? c[g] + s[g] : to[g];
                out[g][i] = c[g];
            }
        for (int g = 0; g < N; ++g)
        {
            auto& glide = *glides[g];
            glide.current = c[g];
            glide.step = s[g];
            glide.target = to[g];
            glide.remaining = left[g];
        }
    }

    float getCurrentValue() const noexcept { return current; }

    float current = 0.0f, target = 0.0f, step = 0.0f, stepScale = 0.0f;
    int remaining = 0, rampLength = 0;

    /** Every glide of the banks given the ramp of a smoothing time and set at
        rest at 0. */
    template <typename... Banks>
    static void start (float smoothingMs, double sampleRate, Banks&... banks) noexcept
    {
        const int steps = coresupport::rampSteps (smoothingMs, sampleRate);
        ((setAll (banks, steps, true)), ...);
    }

    /** Every glide of the banks at rest at 0, keeping its ramp length. */
    template <typename... Banks>
    static void zero (Banks&... banks) noexcept
    {
        auto zeroBank = [] (std::vector<TargetGlide>& bank) noexcept
        {
            for (auto& g : bank)
                g.setCurrentAndTarget (0.0f);
        };
        (zeroBank (banks), ...);
    }

    /** A smoothing time that moved by more than a microsecond re-times every
        glide of the banks without a jump and becomes the last one. */
    template <typename... Banks>
    static void retimeOnChange (float smoothingMs, float& lastSmoothingMs, double sampleRate, Banks&... banks) noexcept
    {
        if (! (std::abs (smoothingMs - lastSmoothingMs) > 0.001f))
            return;
        const int steps = coresupport::rampSteps (smoothingMs, sampleRate);
        ((setAll (banks, steps, false)), ...);
        lastSmoothingMs = smoothingMs;
    }

private:
    /** moved[i] = 1 where targets[i] is not approximatelyEqual to the one
        before it (the first to `previous`), 0 where it has that one's bits;
        false where neither holds. */
    static bool planMoves (float previous, const float* targets, int m, unsigned char* moved) noexcept
    {
        int i = 0;
#if defined (__SSE2__) || defined (_M_X64)
        // approximatelyEqual lane by lane: equal, or both finite and apart
        // by at most the smallest normal number or one epsilon of the larger
        // magnitude. NaN compares unequal and not finite, as there.
        const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const __m128 infinity = _mm_set1_ps (std::numeric_limits<float>::infinity());
        const __m128 smallest = _mm_set1_ps (std::numeric_limits<float>::min());
        const __m128 epsilon = _mm_set1_ps (std::numeric_limits<float>::epsilon());
        __m128i undecided = _mm_setzero_si128();
        for (; i + 4 <= m; i += 4)
        {
            const __m128 a = _mm_loadu_ps (targets + i);
            const __m128 before = i == 0 ? _mm_setr_ps (previous, targets[0], targets[1], targets[2]) : _mm_loadu_ps (targets + i - 1);
            const __m128 absA = _mm_and_ps (a, magnitude), absB = _mm_and_ps (before, magnitude);
            const __m128 finite = _mm_and_ps (_mm_cmplt_ps (absA, infinity), _mm_cmplt_ps (absB, infinity));
            const __m128 diff = _mm_and_ps (_mm_sub_ps (a, before), magnitude);
            const __m128 close = _mm_or_ps (_mm_cmple_ps (diff, smallest),
                                            _mm_cmple_ps (diff, _mm_mul_ps (epsilon, _mm_max_ps (absA, absB))));
            const __m128i still = _mm_castps_si128 (_mm_or_ps (_mm_cmpeq_ps (a, before), _mm_and_ps (finite, close)));
            const __m128i same = _mm_cmpeq_epi32 (_mm_castps_si128 (a), _mm_castps_si128 (before));
            undecided = _mm_or_si128 (undecided, _mm_andnot_si128 (same, still));
            const int stillBits = _mm_movemask_ps (_mm_castsi128_ps (still));
            for (int k = 0; k < 4; ++k)
                moved[i + k] = (unsigned char) (((stillBits >> k) & 1) ^ 1);
        }
        if (_mm_movemask_epi8 (undecided) != 0)
            return false;
#endif
        for (; i < m; ++i)
        {
            const float before = i == 0 ? previous : targets[i - 1];
            const bool still = dspmath::approximatelyEqual (targets[i], before);
            if (still && std::memcmp (&targets[i], &before, sizeof (float)) != 0)
                return false;
            moved[i] = still ? 0 : 1;
        }
        return true;
    }

    static void setAll (std::vector<TargetGlide>& bank, int steps, bool toZero) noexcept
    {
        for (auto& g : bank)
        {
            g.setRampLength (steps);
            if (toZero)
                g.setCurrentAndTarget (0.0f);
        }
    }
};

namespace coresupport
{
/** How many samples of the motion before a start on the timeline a glide
    runs through to stand where it would had it always played (0: it jumps
    to its first target anyway). */
int glideInSamples (const TargetGlide& glide, double sampleRate) noexcept;

/** Samples between the targets glideThrough() takes: the motion is smooth
    enough that cubics through them stand for it far below what can be heard. */
int glideKnotSpacing (double sampleRate) noexcept;

/** Leaves each of N glides (one ramp length each) where stepping it with
    next() through count targets, from its first, would leave it: a start on
    the timeline then costs a few hundred targets, not tens of thousands.
    targetsAt (idx, out, m) gives out[g][i], glide g's target at sample
    idx[i] (any sample, also before the first or after the last). Targets are
    taken every `spacing` samples and joined by cubics through four of them;
    each step of next() moves 1/rampLength of the way to its target, so over
    each piece the glide is a weighted sum of the four, weights worked out
    once for all pieces. */
template <int N, typename TargetsAt>
void glideThrough (TargetGlide* const* glides, int count, int spacing, TargetsAt&& targetsAt) noexcept
{
    constexpr int batch = 64;
    int idx[batch];
    float values[N][batch];
    float* out[N];
    for (int g = 0; g < N; ++g)
        out[g] = values[g];
    if (count <= 0)
        return;

    const int ramp = glides[0]->rampLength;
    if (ramp <= 1 || spacing <= 1 || count <= 1)
    {
        // The glide jumps to each target: it stands at the last.
        idx[0] = count - 1;
        targetsAt (idx, out, 1);
        for (int g = 0; g < N; ++g)
            glides[g]->setCurrentAndTarget (values[g][0]);
        return;
    }

    // Whole pieces ending on the last target; the few targets before the
    // first piece are stepped one by one, so the glide starts on the first.
    const int k = spacing;
    const int pieces = (count - 1) / k;
    const int first = count - 1 - pieces * k;
    const double a = (double) glides[0]->stepScale;
    const double r = 1.0 - a;
    double w[4] = {};
    double rk = 1.0;
    for (int m = k; m >= 1; --m) // r^(k - m), from m = k down
    {
        const double u = (double) m / (double) k;
        w[0] += rk * (-u * (u - 1.0) * (u - 2.0) / 6.0);
        w[1] += rk * ((u + 1.0) * (u - 1.0) * (u - 2.0) / 2.0);
        w[2] += rk * (-(u + 1.0) * u * (u - 2.0) / 2.0);
        w[3] += rk * ((u + 1.0) * u * (u - 1.0) / 6.0);
        rk *= r;
    }
    for (auto& x : w)
        x *= a;

    double y[N] = {};
    for (int done = 0; done <= first;)
    {
        const int m = std::min (batch, first + 1 - done);
        for (int i = 0; i < m; ++i)
            idx[i] = done + i;
        targetsAt (idx, out, m);
        for (int g = 0; g < N; ++g)
            for (int i = 0; i < m; ++i)
                y[g] = done + i == 0 ? (double) values[g][i] : y[g] + a * ((double) values[g][i] - y[g]);
        done += m;
    }

    // Knot j stands at sample first + (j - 1) k, j = 0 .. pieces + 2; the
    // last four are kept, the targets worked out a batch at a time.
    const int knots = pieces + 3;
    double window[N][4] = {};
    int filled = 0;
    for (int j0 = 0; j0 < knots; j0 += batch)
    {
        const int m = std::min (batch, knots - j0);
        for (int i = 0; i < m; ++i)
            idx[i] = first + (j0 + i - 1) * k;
        targetsAt (idx, out, m);
        for (int i = 0; i < m; ++i, ++filled)
            for (int g = 0; g < N; ++g)
            {
                auto& win = window[g];
                win[0] = win[1];
                win[1] = win[2];
                win[2] = win[3];
                win[3] = (double) values[g][i];
                if (filled >= 3)
                    y[g] = rk * y[g] + w[0] * win[0] + w[1] * win[1] + w[2] * win[2] + w[3] * win[3];
            }
    }
    for (int g = 0; g < N; ++g)
    {
        // As next() leaves it inside a ramp toward the last target.
        auto& glide = *glides[g];
        glide.current = (float) y[g];
        glide.target = (float) window[g][2];
        glide.remaining = std::max (1, glide.rampLength - 1);
        glide.step = (glide.target - glide.current) * glide.stepScale;
    }
}
} // namespace coresupport

namespace coresupport
{
/** m steps of phase = dspmath::wrapPhase (phase + increment, 1.0f), each
    written to out; returns the last. The same bits as one step at a time,
    but most steps are no longer a chain: see the definition. */
float stepWarpPhases (float phase, float increment, float* out, int m) noexcept;

MARIVOLUTE_LOOP inline void delayLawLoop (const float* __restrict centres, float* __restrict values, int m, float centreMs,
                                          float sr, float span, float lift, float lo, float hi) noexcept
{
    // The centre's source is settled before the loop: a choice of load
    // inside it would keep it from vectorising.
    if (centres != nullptr)
        for (int i = 0; i < m; ++i)
            values[i] = dspmath::limit (modulatedDelay (sr, centres[i], span, values[i]) + lift, lo, hi);
    else
        for (int i = 0; i < m; ++i)
            values[i] = dspmath::limit (modulatedDelay (sr, centreMs, span, values[i]) + lift, lo, hi);
}

/** values[i] = law (first + i, values[i]) for m samples, the same bits, in
    a loop that vectorises: the law's constants are copied into registers
    (stores into values could otherwise alias them) and its centre's source
    is chosen once. */
inline void applyDelayLaw (const DelayLaw& law, int first, float* values, int m, LoopWidth width) noexcept
{
    const float* centres = law.centreBuffer != nullptr ? law.centreBuffer + first : nullptr;
    const float centreMs = law.blockCentreMs, sr = law.sr, span = law.span, lift = law.lift, lo = law.minDelay,
                hi = law.maxDelay;
    atWidth (width, [=] () MARIVOLUTE_LOOP { delayLawLoop (centres, values, m, centreMs, sr, span, lift, lo, hi); });
}
} // namespace coresupport

/** Block form of the per-sample "write, advance, read d back" of a ring
    with Catmull-Rom taps, for delays of at least 2 samples: the reads of a
    pass never reach the samples the same pass writes, save the newest point
    of a read at exactly 2 samples, which then carries a weight of 0. */
namespace ringpass
{
/** Copies m samples into the ring from write position wp on. */
inline void write (float* ring, int mask, int wp, const float* x, int m) noexcept
{
    coresupport::writeRing (ring, mask, wp, x, m);
}

MARIVOLUTE_LOOP inline void positionsLoop (const float* __restrict d, float* __restrict out, int m, int wp, int mask) noexcept
{
    const float size = (float) (mask + 1);
    for (int i = 0; i < m; ++i)
    {
        float p = (float) ((wp + i + 1) & mask) - d[i];
        // With d >= 2, p is never -0, so adding 0 leaves it as it was; the
        // sum inside the select would keep the loop from vectorising.
        p += p < 0.0f ? size : 0.0f;
        out[i] = p < size ? p : 0.0f;   // a hair below 0 can round up onto the edge
    }
}

/** out[i] = the read position, wrapped into the ring, of sample i's delay
    d[i] (2 <= d < ring size) once sample i sits at wp + i. */
inline void positions (const float* d, float* out, int m, int wp, int mask, coresupport::LoopWidth width) noexcept
{
    coresupport::atWidth (width, [=] () MARIVOLUTE_LOOP { positionsLoop (d, out, m, wp, mask); });
}
} // namespace ringpass

/** Runs its own phase at the engine's rate and bends it through a nested
    sine; colour sets how strongly the phase is warped and how many warp
    cycles fit into one cycle. The warped value moves a Catmull-Rom tap whose
    delay is glided by a per-channel linear smoother. */
class ChorusCorePhaseWarped final : public ChorusCore
{
public:
    ChorusCorePhaseWarped();

    void prepare (const juce::dsp::ProcessSpec& spec, const TuningView& view) override;
    void reset() override;
    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;
    void seekMotion (double seconds, double lfoTurns) noexcept override { seek.set (seconds, lfoTurns); }

    float getMinDelaySamples() const override { return 2.0f; }
    float getMaxDelaySamples() const override { return (float) capacity - 2.0f; }

    int getRingSize() const noexcept { return rings.size; }
    float getPhase (int channel) const noexcept { return warpStates[(size_t) channel].phase; }
    float getCurrentDelay (int channel) const noexcept { return smoothers[(size_t) channel].getCurrentValue(); }
    float getLastSmoothingMs() const noexcept { return lastSmoothingMs; }

    /** The build its element-wise loops run in (AVX2 only where the processor has it). */
    void setLoopWidth (coresupport::LoopWidth width) noexcept { loopWidth = coresupport::usableWidth (width); }

private:
    MotionSeek seek;
    struct WarpState
    {
        float phase = 0.0f;   // cycles
        bool initialised = false;
    };

    coresupport::Rings rings;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    std::vector<WarpState> warpStates;
    std::vector<TargetGlide> smoothers;
    float lastSmoothingMs = -1.0f;
    coresupport::LoopWidth loopWidth = coresupport::widestLoops();
};
