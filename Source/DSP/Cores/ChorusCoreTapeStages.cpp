#include "ChorusCoreTapeStages.h"

#include "../FastMath.h"

#include <cmath>

using dspmath::limit;

namespace tapestages
{
namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
} // namespace

Settings Settings::fromTuning (const CoreContext& context, float sampleRate, float minDelay, float maxDelay) noexcept
{
    using F = EngineInternals;
    Settings s;
    const float fs = sampleRate;
    s.fs = fs;
    s.minDelay = minDelay;
    s.maxDelay = maxDelay;
    s.depthTarget = juce::jlimit (0.0f, 1.0f, context.smoothedDepth);
    s.depthCoeff = std::exp (-1.0f / (fs * 0.005f));
    const float toneA = context.tuning (F::tapeToneMinHz);
    const float toneB = context.tuning (F::tapeToneMaxHz);
    s.toneLo = std::min (toneA, toneB);
    s.toneHi = std::max (toneA, toneB);
    // The tone smoothing value is a time in milliseconds despite its name.
    s.toneCoeff = std::exp (-1.0f / (std::max (context.tuning (F::tapeToneSmoothingCoeff), 0.01f) * 0.001f * fs));
    s.toneCornerMax = 0.49f * fs;
    s.damping = std::pow (juce::jlimit (0.0f, 1.0f, context.tuning (F::tapePhaseDampingPerSec)), 1.0f / fs);
    s.ratioMin = context.tuning (F::tapeRatioMin);
    s.ratioMax = context.tuning (F::tapeRatioMax);
    if (s.ratioMin > s.ratioMax)
        std::swap (s.ratioMin, s.ratioMax);
    s.driveScale = context.tuning (F::tapeDriveScale);
    s.lfoRatioScale = context.tuning (F::tapeLfoRatioScale);
    s.lfoModCoeff = context.tuning (F::tapeLfoModSmoothingCoeff);
    s.ratioCoeff = context.tuning (F::tapeRatioSmoothingCoeff);
    // Held to the range the internals derivation gives it, so a raw value
    // can never blow the interpolator up.
    s.tension = juce::jlimit (0.0f, 1.0f, context.tuning (F::tapeHermiteTension));
    s.wowFreqBase = context.tuning (F::tapeWowFreqBase);
    s.wowFreqSpread = context.tuning (F::tapeWowFreqSpread);
    s.flutterFreqBase = context.tuning (F::tapeFlutterFreqBase);
    s.flutterFreqSpread = context.tuning (F::tapeFlutterFreqSpread);
    s.wowDepthBase = context.tuning (F::tapeWowDepthBase);
    s.wowDepthSpread = context.tuning (F::tapeWowDepthSpread);
    s.flutterDepthBase = context.tuning (F::tapeFlutterDepthBase);
    s.flutterDepthSpread = context.tuning (F::tapeFlutterDepthSpread);
    return s;
}

//==============================================================================
void BaseDelay::process (const CoreContext& context, const float* centreBuffer, float centreDelayMs, const Settings& settings,
                         int n, float* out) noexcept
{
    const float fs = settings.fs;
    const float a = std::exp (-1.0f / (std::max (context.tuning (EngineInternals::tapeDelaySmoothingMs), 0.001f) * 0.001f * fs));
    const float scale = context.tuning (EngineInternals::tapeCentreScale);
    const float baseMs = context.tuning (EngineInternals::tapeCentreBaseMs);
    const float dmin = settings.minDelay, dmax = settings.maxDelay;
    float s = smoothed;
    for (int j = 0; j < n; ++j)
    {
        const float c = coresupport::centreAt (centreBuffer, j, centreDelayMs);
        const float target = limit (((c - 8.0f) * scale + baseMs) * fs / 1000.0f, dmin, dmax);
        s = s < 0.0f ? target : s * a + (1.0f - a) * target;
        out[j] = s;
    }
    smoothed = s;
}

//==============================================================================
void Oscillators::tune (int ch, const Settings& settings) noexcept
{
    const float fi = (float) ch;
    wowRate = settings.wowFreqBase + fi * settings.wowFreqSpread;
    flutterRate = settings.flutterFreqBase + fi * settings.flutterFreqSpread;
    wowDepth = settings.wowDepthBase + fi * settings.wowDepthSpread;
    flutterDepth = settings.flutterDepthBase + fi * settings.flutterDepthSpread;
}

void Oscillators::run (int len, float fs, float* wow, float* flutter) noexcept
{
    const float wowStep = wowRate / fs;
    const float flutterStep = flutterRate / fs;
    float wp = wowPhase, fp = flutterPhase;

    // Phases below a turn advanced by less than a turn wrap with one
    // subtraction; any other step takes the general wrap (which gives the
    // same for them).
    const bool simpleWrap = wowStep >= 0.0f && wowStep < 1.0f && flutterStep >= 0.0f && flutterStep < 1.0f
                            && wp >= 0.0f && wp < 1.0f && fp >= 0.0f && fp < 1.0f;
    if (simpleWrap)
    {
        for (int j = 0; j < len; ++j)
        {
            wp += wowStep;
            wp = wp >= 1.0f ? wp - 1.0f : wp;
            fp += flutterStep;
            fp = fp >= 1.0f ? fp - 1.0f : fp;
            wow[j] = wp;
            flutter[j] = fp;
        }
    }
    else
    {
        for (int j = 0; j < len; ++j)
        {
            wp = dspmath::wrapPhase (wp + wowStep, 1.0f);
            fp = dspmath::wrapPhase (fp + flutterStep, 1.0f);
            wow[j] = wp;
            flutter[j] = fp;
        }
    }
    wowPhase = wp;
    flutterPhase = fp;

    const float wd = wowDepth, fd = flutterDepth;
    for (int j = 0; j < len; ++j)
    {
        float sn, cs;
        fastmath::sinCos (twoPi * wow[j], sn, cs);
        wow[j] = sn * wd;
        fastmath::sinCos (twoPi * flutter[j], sn, cs);
        flutter[j] = sn * fd;
    }
}

//==============================================================================
void Transport::run (SharedGlides& shared, const Settings& settings, const float* colour, const float* wow, const float* flutter,
                     const float* lfo, const float* base, int len, float* delays, float* corners) noexcept
{
    const float lo = settings.toneLo, hi = settings.toneHi, toneCoeff = settings.toneCoeff, toneCornerMax = settings.toneCornerMax;
    const float depthCoeff = settings.depthCoeff, depthTarget = settings.depthTarget;
    const float lfoRatioScale = settings.lfoRatioScale, lfoModCoeff = settings.lfoModCoeff, ratioCoeff = settings.ratioCoeff;
    const float ratioMin = settings.ratioMin, ratioMax = settings.ratioMax, damping = settings.damping;
    const float dmin = settings.minDelay, dmax = settings.maxDelay;

    float toneCorner = shared.toneCorner, depth = shared.depth;
    float m = lfoMod, r = ratio, o = offset;
    for (int j = 0; j < len; ++j)
    {
        const float k = colour[j];
        toneCorner += (lo + k * (hi - lo) - toneCorner) * (1.0f - toneCoeff);
        depth = depthCoeff * depth + (1.0f - depthCoeff) * depthTarget;
        if (! std::isfinite (depth))
            depth = 0.0f;

        const float w = wow[j] * depth;
        const float f = flutter[j] * depth;

        m += (lfo[j] * lfoRatioScale - m) * lfoModCoeff;
        if (! std::isfinite (m))
            m = 0.0f;
        r += (limit (1.0f + m + w + f, ratioMin, ratioMax) - r) * ratioCoeff;
        if (! std::isfinite (r))
            r = 1.0f;

        const float baseDelay = base[j];
        o = (o + 1.0f - r) * damping;
        const float delay = limit (baseDelay + o, dmin, dmax);
        o = delay - baseDelay;
        delays[j] = delay;
        corners[j] = toneCorner < 20.0f ? 20.0f : std::min (toneCornerMax, toneCorner);
    }
    shared.toneCorner = toneCorner;
    shared.depth = depth;
    lfoMod = m;
    ratio = r;
    offset = o;
}

//==============================================================================
void colours (const float* colourBuffer, float subBlockColour, int len, float* out) noexcept
{
    if (colourBuffer != nullptr)
        for (int j = 0; j < len; ++j)
            out[j] = juce::jlimit (0.0f, 1.0f, colourBuffer[j]);
    else
        std::fill (out, out + len, juce::jlimit (0.0f, 1.0f, subBlockColour));
}

void drive (const float* x, const float* colour, float driveScale, int len, float* written) noexcept
{
    for (int j = 0; j < len; ++j)
    {
        const float amount = 1.0f + colour[j] * driveScale;
        const float driven = fastmath::tanh (x[j] * amount) / amount;
        written[j] = amount > 1.0f ? driven : x[j];
    }
}

//==============================================================================
int Head::write (const float* written, int len) noexcept
{
    const int first = writePosition;
    for (int j = 0; j < len; ++j)
        ring[(first + j) & mask] = written[j];
    writePosition = (first + len) & mask;
    return first;
}

void Head::read (int firstWrite, const float* delays, float tension, int len, float* out) const noexcept
{
    const float* const tape = ring;
    const int ringMask = mask;
    const float ringSize = (float) (mask + 1);
    for (int j = 0; j < len; ++j)
    {
        // The read position wrapped into the ring as wrapRingPosition does
        // for a position less than a ring behind (the delay is held below
        // the ring), without its branches; it is never negative, so
        // truncation is its floor.
        const float behind = (float) ((firstWrite + j) & ringMask) - delays[j];
        float p = behind + (behind < 0.0f ? ringSize : 0.0f);
        p = p < ringSize ? p : 0.0f;
        const int i0 = (int) p;
        const float i0f = (float) i0;
        const float f = p - i0f;
        const float xm1 = tape[(i0 - 1) & ringMask];
        const float x0 = tape[i0 & ringMask];
        const float x1 = tape[(i0 + 1) & ringMask];
        const float x2 = tape[(i0 + 2) & ringMask];
        const float m0 = tension * (x1 - xm1);
        const float m1 = tension * (x2 - x0);
        out[j] = (((2.0f * x0 - 2.0f * x1 + m0 + m1) * f + (3.0f * x1 - 3.0f * x0 - 2.0f * m0 - m1)) * f + m0) * f + x0;
    }
}

//==============================================================================
void Tone::run (const float* corners, const float* y, const float* colour, float fs, int len, float* out) noexcept
{
    float q = coeff, designed = corner, s1 = stage1, s2 = stage2;
    for (int j = 0; j < len; ++j)
    {
        const float c = corners[j];
        if (std::abs (c - designed) > 5.0f || designed < 0.0f)
        {
            q = std::exp (-twoPi * c / fs);
            designed = c;
        }
        s1 = q * s1 + (1.0f - q) * y[j];
        s2 = (1.0f - q) * s1 + q * s2;
        out[j] = y[j] + colour[j] * (s2 - y[j]);
    }
    coeff = q;
    corner = designed;
    stage1 = s1;
    stage2 = s2;
}
} // namespace tapestages
