/*
 * Turns raw tuning values into what the audio code runs with: clamped numbers, smoothing times and
 * filter coefficients. Either makeInternalsSnapshot works everything out into a snapshot that
 * applyInternalsSnapshot later installs, or deriveInternals derives and installs in one call. Both
 * installing paths write derived first, compare it with lastApplied to find what changed, and copy
 * it to lastApplied at the end. Until internalsApplied is set, each field counts as changed, so
 * the first pass sets up the parts in full.
 */
#include "ChorusDspEngine.h"
#include "DspMath.h"
#include "Stages/Smoothing.h"

#include <cmath>

namespace
{
constexpr int firstFaceless = EngineInternals::numDocumentFields;

std::array<float, 6> toArray (const std::array<float, 6>& a) { return a; }
} // namespace

//==============================================================================
float clampDerivedTuning (int field, float value, const float* soFar, double sampleRate) noexcept
{
    // An index outside the table gives 0 before any row is read.
    if (! juce::isPositiveAndBelow (field, InternalsSnapshot::numValues))
        return 0.0f;
    // NaN has to go first: its comparisons are all false, so jlimit would hand it through
    // unchanged. An infinity needs no such care under the range rule, where it lands on a limit.
    if (std::isnan (value))
        value = EngineInternals::getDefault (field);

    const auto& c = EngineInternals::rows[(size_t) field].clamp;
    switch (c.rule)
    {
        case TuningClamp::Rule::cutoff:
            return clampCutoffHz (sampleRate, value);
        case TuningClamp::Rule::atLeastField:
        {
            // The lower limit is another field's derived value, so that field must already stand
            // in soFar. The upper limit is raised to meet it when needed: with a lower limit of 30
            // and c.hi at 20, the range closes to 30 and the result is 30.
            const float lo = soFar != nullptr ? soFar[c.dep] : c.lo;
            return juce::jlimit (lo, std::max (lo, c.hi), value);
        }
        case TuningClamp::Rule::upToField:
        {
            // The upper limit is the other field's derived value, and it wins over c.lo: with c.lo
            // at 10 and the other field at 4, both limits become 4 and so does the result.
            const float hi = soFar != nullptr ? soFar[c.dep] : c.lo;
            return juce::jlimit (std::min (c.lo, hi), hi, value);
        }
        case TuningClamp::Rule::range:
        default:
            return juce::jlimit (c.lo, c.hi, value);
    }
}

float clampFacelessTuning (int field, float value) noexcept
{
    // A field outside the faceless range has no clamp applied here; it passes through when finite
    // and becomes 0 otherwise.
    if (field < firstFaceless || field >= EngineInternals::numFields)
        return std::isfinite (value) ? value : 0.0f;
    if (std::isnan (value))
        value = EngineInternals::getDefault (field);
    // Only the row's fixed limits count here; its rule and dependency are not consulted, so these
    // fields can be clamped in any order.
    const auto& c = EngineInternals::rows[(size_t) field].clamp;
    return juce::jlimit (c.lo, c.hi, value);
}

// Fills derivedOut in ascending field order while the clamps read back from the same array. A
// field whose limit depends on another must therefore come after it in the table, or it is clamped
// against whatever the array held before the call.
void deriveTuning (const TuningView& raw, double sampleRate, float* derivedOut) noexcept
{
    for (int i = 0; i < EngineInternals::numDocumentFields; ++i)
    {
        // A mirror carries the raw value of the field it follows.
        const int source = EngineInternals::rows[(size_t) i].read == TuningRead::mirror ? EngineInternals::mirrorSource (i) : i;
        // The mirror's own row clamps the borrowed value, and a NaN becomes the mirror's own
        // default, so a mirror and its source can end up with different results.
        derivedOut[i] = clampDerivedTuning (i, raw.raw (source), derivedOut, sampleRate);
    }
}

void deriveFacelessTuning (const TuningView& raw, float* facelessOut) noexcept
{
    // The output counts from 0 while the raw fields count from firstFaceless, so facelessOut needs
    // numFacelessTuningFields entries.
    for (int i = 0; i < numFacelessTuningFields; ++i)
        facelessOut[i] = clampFacelessTuning (firstFaceless + i, raw.raw (firstFaceless + i));
}

// Copies the live values once, so that both derivations of a pass start from the same numbers even
// if a live value is changed in between.
std::array<float, EngineInternals::numFields> ChorusDspEngine::copyLiveTuning() const noexcept
{
    std::array<float, EngineInternals::numFields> raw {};
    for (int i = 0; i < EngineInternals::numFields; ++i)
        raw[(size_t) i] = liveInternals.get (i);
    return raw;
}

// Does the clamping and the filter design ahead of time, leaving derived, lastApplied and the
// running filters untouched.
InternalsSnapshot ChorusDspEngine::makeInternalsSnapshot()
{
    const double sr = spec.sampleRate;
    InternalsSnapshot s;
    // Written as a negation so that a NaN rate is turned away along with zero and negative ones;
    // the default snapshot goes back with nothing derived.
    if (! (sr > 0.0))
        return s;

    // The fade times are not derived from the tuning fields, so they are carried over from the
    // newest snapshot; otherwise each new snapshot would put them back to their defaults.
    s.fadeMs = internalsMailbox.copyNewest().fadeMs;
    const auto raw = copyLiveTuning();
    deriveTuning (TuningView (raw), sr, s.values.data());
    deriveFacelessTuning (TuningView (raw), s.faceless.data());

    using AC = juce::dsp::IIR::ArrayCoefficients<float>;
    // The designs use the clamped values, not the raw ones. ArrayCoefficients returns plain
    // arrays, so making them takes no heap memory.
    s.highPass = toArray (AC::makeHighPass (sr, s.values[EngineInternals::hpfCutoffHz], s.values[EngineInternals::hpfQ]));
    s.lowPass = toArray (AC::makeLowPass (sr, s.values[EngineInternals::lpfCutoffHz], s.values[EngineInternals::lpfQ]));
    s.preEmphasis = toArray (AC::makePeakFilter (sr, s.values[EngineInternals::preEmphasisFreqHz], s.values[EngineInternals::preEmphasisQ],
                                                 s.values[EngineInternals::preEmphasisGain]));
    // applyInternalsSnapshot installs a filter only when its flag is 1.
    s.highPassValid = s.lowPassValid = s.preEmphasisValid = 1;
    return s;
}

//==============================================================================
void ChorusDspEngine::retime (juce::SmoothedValue<float>& value, float ms) noexcept
{
    retimeSmoothedValue (value, ms, spec.sampleRate);
}

// Passes on only the smoothing settings that differ from the last pass. It needs derived already
// updated and lastApplied still holding the previous values, so callers must copy one to the other
// afterwards.
void ChorusDspEngine::applyGroups (bool firstTime) noexcept
{
    const auto changed = [&] (int field) { return firstTime || derived[(size_t) field] != lastApplied[(size_t) field]; };
    const double sr = spec.sampleRate;

    if (changed (EngineInternals::rateSmoothingMs))
        modulation.setRateSmoothingMs (derived[EngineInternals::rateSmoothingMs]);
    if (changed (EngineInternals::depthSmoothingMs) && sr > 0.0)
        modulation.setDepthSmoothingMs (derived[EngineInternals::depthSmoothingMs]);
    if (changed (EngineInternals::depthRateLimit) && sr > 0.0)
        modulation.setDepthRateLimit (derived[EngineInternals::depthRateLimit]);
    if (changed (EngineInternals::centreDelaySmoothingMs))
        modulation.setCentreSmoothingMs (derived[EngineInternals::centreDelaySmoothingMs]);
    if (changed (EngineInternals::colorSmoothingMs))
        modulation.setColourSmoothingMs (derived[EngineInternals::colorSmoothingMs]);
    if (changed (EngineInternals::widthSmoothingMs))
        output.setWidthSmoothingMs (derived[EngineInternals::widthSmoothingMs]);
}

void ChorusDspEngine::applyInternalsSnapshot (const InternalsSnapshot& snapshot)
{
    const bool firstTime = ! internalsApplied;

    // A snapshot is built clamped; a value that is not finite all the same
    // keeps the one running.
    for (int i = 0; i < InternalsSnapshot::numValues; ++i)
        if (std::isfinite (snapshot.values[(size_t) i]))
            derived[(size_t) i] = snapshot.values[(size_t) i];
    // Unlike the values above, a NaN here does not keep the running value but becomes the field's
    // default, and an infinity goes to the nearer limit.
    for (int i = 0; i < numFacelessTuningFields; ++i)
        facelessTuning[(size_t) i] = clampFacelessTuning (firstFaceless + i, snapshot.faceless[(size_t) i]);

    applyGroups (firstTime);

    if (snapshot.highPassValid == 1)
        inputHighPass.rampTo (snapshot.highPass, firstTime);
    if (snapshot.lowPassValid == 1)
        output.lowPass().rampTo (snapshot.lowPass, firstTime);
    if (snapshot.preEmphasisValid == 1)
        preEmphasis.setDesign (snapshot.preEmphasis);

    lastApplied = derived;
    internalsApplied = true;
}

// Writes straight into derived, so the new values are in force as soon as deriveTuning returns.
// Without a usable sample rate nothing is touched and the first pass is still to come.
void ChorusDspEngine::deriveInternals()
{
    const double sr = spec.sampleRate;
    if (! (sr > 0.0))
        return;

    const bool firstTime = ! internalsApplied;
    const auto raw = copyLiveTuning();
    deriveTuning (TuningView (raw), sr, derived.data());
    deriveFacelessTuning (TuningView (raw), facelessTuning.data());
    applyGroups (firstTime);

    const auto changed = [&] (int field) { return firstTime || derived[(size_t) field] != lastApplied[(size_t) field]; };
    using AC = juce::dsp::IIR::ArrayCoefficients<float>;
    using F = EngineInternals;

    // Each filter is designed again only when one of its own inputs moved, so a change to one
    // leaves the other two alone.
    if (changed (F::hpfCutoffHz) || changed (F::hpfQ))
        inputHighPass.setDesign (AC::makeHighPass (sr, derived[F::hpfCutoffHz], derived[F::hpfQ]));
    if (changed (F::lpfCutoffHz) || changed (F::lpfQ))
        output.lowPass().setDesign (AC::makeLowPass (sr, derived[F::lpfCutoffHz], derived[F::lpfQ]));
    if (changed (F::preEmphasisFreqHz) || changed (F::preEmphasisQ) || changed (F::preEmphasisGain))
        preEmphasis.setDesign (AC::makePeakFilter (sr, derived[F::preEmphasisFreqHz], derived[F::preEmphasisQ], derived[F::preEmphasisGain]));

    // Must stay behind the comparisons above, which would otherwise find nothing changed.
    lastApplied = derived;
    internalsApplied = true;
}
