#include "ChorusCorePhaseWarped.h"

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace coresupport;

#include "../FastMath.h"
#include "WideLoops.h"

namespace
{
using fastmath::twoPi;


/** out[i] = sin (theta + u sin (K theta + w sin theta)) for theta = 2 pi
    phases[i], phases in [0, 1). The inner angle can run over many turns, so
    whole turns are taken off it first; so are they off the outer one, which
    u can push past a turn. cosineSink takes the unused cosines: with them
    dropped the compiler turns sinCos's selects into branches and stops
    vectorising the loop. */
MARIVOLUTE_LOOP inline void warpedSinesLoop (const float* __restrict phases, float* __restrict out,
                                             float* __restrict cosineSink, int m, float u, float w, float K) noexcept
{
    for (int i = 0; i < m; ++i)
    {
        const float theta = twoPi * phases[i];
        float s1, c1, s2, c2, s3, c3;
        fastmath::sinCos (theta, s1, c1);
        fastmath::sinCos (dropTurns (K * theta + w * s1), s2, c2);
        fastmath::sinCos (dropTurns (theta + u * s2), s3, c3);
        out[i] = s3;
        cosineSink[i] = c1 + c2 + c3;
    }
}

void warpedSines (const float* phases, float* out, float* cosineSink, int m, float u, float w, float K,
                  LoopWidth width) noexcept
{
    atWidestWidth (width, [=] () MARIVOLUTE_LOOP { warpedSinesLoop (phases, out, cosineSink, m, u, w, K); });
}
/** Whether two glides would give the same values for the same targets. */
bool sameGlide (const TargetGlide& a, const TargetGlide& b) noexcept
{
    return a.current == b.current && a.target == b.target && a.step == b.step && a.stepScale == b.stepScale
           && a.remaining == b.remaining && a.rampLength == b.rampLength;
}
} // namespace

namespace coresupport
{
int glideInSamples (const TargetGlide& glide, double sampleRate) noexcept
{
    // Twenty ramp lengths leave e^-20 of where the glide began; at most a
    // second of work however long the smoothing.
    return glide.rampLength > 0 ? std::min (20 * glide.rampLength, (int) sampleRate) : 0;
}

float stepWarpPhases (float phase, float increment, float* out, int m) noexcept
{
    // While the phase stays inside one power of two its floats are whole
    // multiples of one spacing, and a sum landing there rounds the increment
    // to a whole number of spacings whatever the phase (save an exact tie,
    // which looks at the phase's last bit). So inside the power of two every
    // step adds the same number of spacings, and a run of steps is products
    // of whole numbers, exact and independent of each other. The step that
    // leaves the power of two (or wraps) is taken as it always was.
    constexpr int spacingsPerPower = 1 << 24;
    const bool runs = increment > 0.0f && increment < 0.25f;   // false for NaN
    int i = 0;
    while (i < m)
    {
        if (runs && phase >= 0x1p-100f && phase < 1.0f)
        {
            // The phase is p spacings, p in [2^23, 2^24): its own mantissa.
            std::uint32_t bits = 0;
            std::memcpy (&bits, &phase, sizeof bits);
            const int p = (int) ((bits & 0x7fffffu) | 0x800000u);
            const std::uint32_t spacingBits = ((bits >> 23) - 23u) << 23;
            // Its reciprocal too, from the exponent alone: the product below
            // is then as exact as a division and far shorter.
            const std::uint32_t inverseBits = (277u - (bits >> 23)) << 23;
            float spacing = 0.0f, inverse = 0.0f;
            std::memcpy (&spacing, &spacingBits, sizeof spacing);
            std::memcpy (&inverse, &inverseBits, sizeof inverse);
            const double q = (double) increment * (double) inverse;   // exact: a power of two apart
            if (q < (double) spacingsPerPower)
            {
                const double whole = (double) (int) q;
                if (q - whole != 0.5)
                {
                    const int d = (int) whole + (q - whole > 0.5 ? 1 : 0);
                    const int room = m - i;
                    // A call's steps nearly always stay inside the power of
                    // two; the division that finds where they leave it is
                    // left to the calls that reach its edge.
                    const int headroom = spacingsPerPower - 1 - p;
                    const int k = (std::int64_t) room * d <= (std::int64_t) headroom ? room : headroom / d;
                    float* run = out + i;
                    for (int j = 0; j < k; ++j)
                        run[j] = (float) (p + (j + 1) * d) * spacing;
                    if (k > 0)
                        phase = run[k - 1];
                    i += k;
                    if (i >= m)
                        break;
                }
            }
        }
        phase = dspmath::wrapPhase (phase + increment, 1.0f);
        out[i++] = phase;
    }
    return phase;
}

int glideKnotSpacing (double sampleRate) noexcept
{
    return std::max (1, (int) std::lround (0.001 * sampleRate));
}
} // namespace coresupport

ChorusCorePhaseWarped::ChorusCorePhaseWarped() = default;

void ChorusCorePhaseWarped::prepare (const juce::dsp::ProcessSpec& newSpec, const TuningView& view)
{
    spec = newSpec;
    capacity = computeChorusCoreCapacity (spec.sampleRate);

    const auto numChannels = (size_t) spec.numChannels;
    rings.prepare (numChannels, ringSizeFor (capacity + 4));
    warpStates.assign (numChannels, WarpState {});
    smoothers.assign (numChannels, TargetGlide {});

    lastSmoothingMs = preparedSmoothingMs (view, EngineInternals::purpleWarpDelaySmoothingMs);

    TargetGlide::start (lastSmoothingMs, spec.sampleRate, smoothers);
}

void ChorusCorePhaseWarped::reset()
{
    rings.clear();
    std::fill (warpStates.begin(), warpStates.end(), WarpState {});
    TargetGlide::zero (smoothers);
    lastSmoothingMs = -1.0f;
    seek = {};
}

void ChorusCorePhaseWarped::process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs)
{
    const int n = std::max (0, (int) block.getNumSamples());
    const int numChannels = std::min ((int) block.getNumChannels(), (int) rings.rings.size());
    if (numChannels <= 0 || rings.size <= 0 || spec.sampleRate <= 0.0)
        return;

    if (coresupport::processInPreparedPieces (*this, context, block, centreDelayMs, n, (int) spec.maximumBlockSize))
        return;

    // 1..4. Constants of this call.
    const DelayLaw delayAt (context, *this, spec.sampleRate, n, centreDelayMs);

    const float c = juce::jlimit (0.0f, 1.0f, context.currentColour);
    const float u = std::max (tuning (context, EngineInternals::purpleWarpA), 0.0f) * c;
    const float w = std::max (tuning (context, EngineInternals::purpleWarpB), 0.0f) * c;
    const float K = std::max (tuning (context, EngineInternals::purpleWarpKBase) + tuning (context, EngineInternals::purpleWarpKScale) * c, 0.1f);
    const float smoothingMs = std::max (tuning (context, EngineInternals::purpleWarpDelaySmoothingMs), 0.0f);
    const float rate = context.rate;
    const float increment = std::isfinite (rate) ? (float) (rate / spec.sampleRate) : 0.0f;
    // Where the core starts while the host plays, its ring and glides stand
    // where the timeline puts them, as if it had always played.
    bool startsOnTimeline = false;
    if (seek.pending)
    {
        // The phase turns at the engine's rate from where it started.
        for (auto& state : warpStates)
            state.phase = (float) MotionSeek::fraction (seek.lfoTurns);
        seek.pending = false;
        startsOnTimeline = ! warpStates.empty() && ! warpStates.front().initialised;
        if (startsOnTimeline)
            rings.placeOnTimeline (seek.seconds, spec.sampleRate);
    }

    // 5. A new smoothing time re-times the smoothers without a jump.
    TargetGlide::retimeOnChange (smoothingMs, lastSmoothingMs, spec.sampleRate, smoothers);

    if (startsOnTimeline)
    {
        // Every channel starts at the same phase and the targets do not
        // depend on the channel: one glide in serves them all. The phase of
        // the sample i before the first is the one the first starts from
        // less i + 1 increments' worth of turns.
        auto& glide = smoothers.front();
        const int before = glideInSamples (glide, spec.sampleRate);
        const double from = (double) warpStates.front().phase;
        TargetGlide* const glides[1] = { &glide };
        glideThrough<1> (glides, before, glideKnotSpacing (spec.sampleRate), [&] (const int* idx, float* const* out, int m) noexcept
        {
            float phases[passLength], cosines[passLength];
            for (int i = 0; i < m; ++i)
                phases[i] = (float) MotionSeek::fraction (from - (double) (before - idx[i] - 1) * (double) increment);
            warpedSines (phases, out[0], cosines, m, u, w, K, loopWidth);
            for (int i = 0; i < m; ++i)
                out[0][i] = delayAt (0, out[0][i]);
        });
        for (size_t ch = 0; ch < warpStates.size(); ++ch)
        {
            smoothers[ch] = glide;
            warpStates[ch].initialised = before > 0;
        }
    }

    // 6. Channels two at a time, in passes: each phase steps sample by sample
    // as it always has and the delay targets of a pass are computed together;
    // the glides of the two channels then step in one loop, so the serial
    // steps of one overlap those of the other; last the ring is written and
    // read for the whole pass.
    const int ringMask = rings.mask;
    float phases[2][passLength], cosines[passLength], targets[2][passLength], delays[2][passLength];
    for (int pairStart = 0; pairStart < numChannels; pairStart += 2)
    {
        const int count = std::min (2, numChannels - pairStart);

        for (int k = 0; k < count; ++k)
        {
            auto& state = warpStates[(size_t) (pairStart + k)];
            if (! state.initialised)
            {
                float first = 0.0f, unused = 0.0f;
                warpedSines (&state.phase, &first, &unused, 1, u, w, K, LoopWidth::baseline);
                smoothers[(size_t) (pairStart + k)].setCurrentAndTarget (delayAt (0, first));
                state.initialised = true;
            }
        }

        // The running state in locals, where no store into the pass's arrays
        // can alias it.
        float phase[2] = { warpStates[(size_t) pairStart].phase, 0.0f };
        TargetGlide glide[2] = { smoothers[(size_t) pairStart], {} };
        if (count == 2)
        {
            phase[1] = warpStates[(size_t) pairStart + 1].phase;
            glide[1] = smoothers[(size_t) pairStart + 1];
        }

        // Both channels' phases start alike and step alike, and their delay
        // targets do not depend on the channel, so while the two states agree
        // one modulation pass serves both rings, bit for bit.
        const bool shared = count == 2 && phase[0] == phase[1] && sameGlide (glide[0], glide[1]);
        const int modulated = shared ? 1 : count;

        for (int start = 0; start < n; start += passLength)
        {
            const int m = std::min (passLength, n - start);

            for (int k = 0; k < modulated; ++k)
                phase[k] = stepWarpPhases (phase[k], increment, phases[k], m);

            for (int k = 0; k < modulated; ++k)
            {
                float* target = targets[k];
                warpedSines (phases[k], target, cosines, m, u, w, K, loopWidth);
                applyDelayLaw (delayAt, start, target, m, loopWidth);
            }

            if (modulated == 2)
            {
                for (int i = 0; i < m; ++i)
                {
                    delays[0][i] = glide[0].next (targets[0][i]);
                    delays[1][i] = glide[1].next (targets[1][i]);
                }
            }
            else
            {
                for (int i = 0; i < m; ++i)
                    delays[0][i] = glide[0].next (targets[0][i]);
            }

            for (int k = 0; k < count; ++k)
            {
                const int ch = pairStart + k;
                float* ring = rings.rings[(size_t) ch].data();
                int& wp = rings.writePositions[(size_t) ch];
                float* x = block.getChannelPointer ((size_t) ch) + start;

                ringpass::write (ring, ringMask, wp, x, m);
                ringpass::positions (delays[shared ? 0 : k], targets[k], m, wp, ringMask, loopWidth);
                catmullRomReads (ring, ringMask, targets[k], x, m, loopWidth);
                wp = (wp + m) & ringMask;
            }
        }

        if (shared)
        {
            phase[1] = phase[0];
            glide[1] = glide[0];
        }
        for (int k = 0; k < count; ++k)
        {
            warpStates[(size_t) (pairStart + k)].phase = phase[k];
            smoothers[(size_t) (pairStart + k)] = glide[k];
        }
    }
}
