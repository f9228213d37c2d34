/*
 * Turns raw tuning values into the clamped ones the engine runs with, and passes them on to the
 * smoothers and filters that depend on them. The message thread builds a snapshot with
 * makeSnapshotOf, filter designs included, and the audio thread takes it in applySnapshot; prepare
 * goes the direct way through deriveFromLive. Both ways fill derived, let applyGroups compare it
 * with lastApplied, and only then copy it there, so a later pass sees just what changed since.
 */
#include "TuningDeriver.h"
#include "Biquad.h"
#include "CutoffLimit.h"
#include "ModulationSource.h"
#include "OutputStage.h"
#include "PreEmphasis.h"

#include <cmath>

namespace
{
// The faceless array starts at 0 while table indices go on from the document fields, so its
// element i belongs to field firstFaceless + i.
constexpr int firstFaceless = EngineInternals::numDocumentFields;

using Design = std::array<float, 6>;
using AC = juce::dsp::IIR::ArrayCoefficients<float>;

// The design helpers expect clamped values: the cutoff has to lie below Nyquist and Q above zero
// for the coefficients to be usable.
Design highPassDesign (double sr, const float* d) { return AC::makeHighPass (sr, d[EngineInternals::hpfCutoffHz], d[EngineInternals::hpfQ]); }
Design lowPassDesign (double sr, const float* d) { return AC::makeLowPass (sr, d[EngineInternals::lpfCutoffHz], d[EngineInternals::lpfQ]); }
Design preEmphasisDesign (double sr, const float* d)
{
    return AC::makePeakFilter (sr, d[EngineInternals::preEmphasisFreqHz], d[EngineInternals::preEmphasisQ], d[EngineInternals::preEmphasisGain]);
}
} // namespace

//==============================================================================
float clampDerivedTuning (int field, float value, const float* soFar, double sampleRate) noexcept
{
    if (! juce::isPositiveAndBelow (field, InternalsSnapshot::numValues))
        return 0.0f;
    // NaN is replaced first because jlimit compares, and a NaN would pass through it unchanged. An
    // infinity needs no such step in the jlimit cases, which bring it to a bound.
    if (std::isnan (value))
        value = EngineInternals::getDefault (field);

    const auto& c = EngineInternals::rows[field].clamp;
    switch (c.rule)
    {
        case TuningClamp::Rule::cutoff:
            return clampCutoffHz (sampleRate, value);
        case TuningClamp::Rule::atLeastField:
        {
            // With a derived blueFocusHpMinHz of 600, a raw blueFocusHpMaxHz of 520 becomes 600.
            // The upper bound is raised to lo if need be, so jlimit never gets a reversed range.
            const float lo = soFar != nullptr ? soFar[c.dep] : c.lo;
            return juce::jlimit (lo, std::max (lo, c.hi), value);
        }
        case TuningClamp::Rule::upToField:
        {
            // With a derived greenBloomCutoffMaxHz of 2000, a raw greenBloomCutoffMinHz of 2600
            // becomes 2000. Should the other field lie under c.lo, the lower bound drops to it.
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
    // An index outside the faceless block has no clamp here: a finite value passes and anything
    // else becomes 0.
    if (field < firstFaceless || field >= EngineInternals::numFields)
        return std::isfinite (value) ? value : 0.0f;
    if (std::isnan (value))
        value = EngineInternals::getDefault (field);
    const auto& c = EngineInternals::rows[field].clamp;
    return juce::jlimit (c.lo, c.hi, value);
}

void deriveTuning (const TuningView& raw, double sampleRate, float* derivedOut) noexcept
{
    // Ascending order is required: derivedOut is also handed in as the values so far, and a clamp
    // bounded by another field reads that field's finished value from it.
    for (int i = 0; i < EngineInternals::numDocumentFields; ++i)
    {
        // A mirror carries the raw value of the field it follows.
        const int source = EngineInternals::rows[i].read == TuningRead::mirror ? EngineInternals::mirrorSource (i) : i;
        derivedOut[i] = clampDerivedTuning (i, raw.raw (source), derivedOut, sampleRate);
    }
}

void deriveFacelessTuning (const TuningView& raw, float* facelessOut) noexcept
{
    for (int i = 0; i < numFacelessTuningFields; ++i)
        facelessOut[i] = clampFacelessTuning (firstFaceless + i, raw.raw (firstFaceless + i));
}

//==============================================================================
TuningDeriver::TuningDeriver (const Targets& t) noexcept : targets (t)
{
    // The members start from a default snapshot, so the audio thread has usable values to read
    // before the first prepare.
    const InternalsSnapshot defaults;
    derived = defaults.values;
    faceless = defaults.faceless;
    lastApplied = derived;
}

void TuningDeriver::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // Clearing applied makes every field count as changed, since stages prepared at a new rate
    // need their times and designs set again even where the values are equal.
    applied = false;
    deriveFromLive();
}

std::array<float, EngineInternals::numFields> TuningDeriver::copyLive() const noexcept
{
    std::array<float, EngineInternals::numFields> raw {};
    for (int i = 0; i < EngineInternals::numFields; ++i)
        raw[(size_t) i] = live.get (i);
    return raw;
}

InternalsSnapshot TuningDeriver::makeSnapshot()
{
    return makeSnapshotOf (live);
}

InternalsSnapshot TuningDeriver::makeSnapshotOf (const EngineInternals& record)
{
    const double sr = sampleRate;
    InternalsSnapshot s;
    // The negated test also turns away a NaN sample rate.
    if (! (sr > 0.0))
        return s;

    s.fadeMs = mailbox.copyNewest().fadeMs;
    std::array<float, EngineInternals::numFields> raw {};
    for (int i = 0; i < EngineInternals::numFields; ++i)
        raw[(size_t) i] = record.get (i);
    // Values come before designs: the filter designs below read the clamped results in s.values,
    // not the raw record.
    deriveTuning (TuningView (raw), sr, s.values.data());
    deriveFacelessTuning (TuningView (raw), s.faceless.data());

    s.highPass = highPassDesign (sr, s.values.data());
    s.lowPass = lowPassDesign (sr, s.values.data());
    s.preEmphasis = preEmphasisDesign (sr, s.values.data());
    s.highPassValid = s.lowPassValid = s.preEmphasisValid = 1;
    return s;
}

//==============================================================================
void TuningDeriver::applyGroups (bool firstTime) noexcept
{
    using F = EngineInternals;
    // Compares derived with lastApplied, so callers must fill derived first and update lastApplied
    // after this returns.
    const auto changed = [&] (int field) { return changedSinceApplied (field, firstTime); };
    const bool rated = sampleRate > 0.0;

    if (changed (F::rateSmoothingMs))
        targets.modulation->setRateSmoothingMs (derived[F::rateSmoothingMs]);
    // The two depth setters wait for a sample rate. Nothing is lost by skipping them, as prepare
    // clears applied and derives again.
    if (changed (F::depthSmoothingMs) && rated)
        targets.modulation->setDepthSmoothingMs (derived[F::depthSmoothingMs]);
    if (changed (F::depthRateLimit) && rated)
        targets.modulation->setDepthRateLimit (derived[F::depthRateLimit]);
    if (changed (F::centreDelaySmoothingMs))
        targets.modulation->setCentreSmoothingMs (derived[F::centreDelaySmoothingMs]);
    if (changed (F::colorSmoothingMs))
        targets.modulation->setColourSmoothingMs (derived[F::colorSmoothingMs]);
    if (changed (F::widthSmoothingMs))
        targets.output->setWidthSmoothingMs (derived[F::widthSmoothingMs]);
}

void TuningDeriver::applySnapshot (const InternalsSnapshot& snapshot, bool atOnce) noexcept
{
    const bool firstTime = ! applied;

    // A snapshot is built clamped; a value that is not finite all the same
    // keeps the one running.
    for (int i = 0; i < InternalsSnapshot::numValues; ++i)
        if (std::isfinite (snapshot.values[(size_t) i]))
            derived[(size_t) i] = snapshot.values[(size_t) i];
    // Unlike the loop above, a NaN here becomes the field's default and an infinity the nearer
    // bound; the running value is not kept.
    for (int i = 0; i < numFacelessTuningFields; ++i)
        faceless[(size_t) i] = clampFacelessTuning (firstFaceless + i, snapshot.faceless[(size_t) i]);

    applyGroups (firstTime);

    // A first application takes the design without a ramp, as there is no earlier one worth
    // ramping from.
    if (snapshot.highPassValid == 1)
        targets.inputHighPass->rampTo (snapshot.highPass, firstTime || atOnce);
    if (snapshot.lowPassValid == 1)
        targets.output->lowPass().rampTo (snapshot.lowPass, firstTime || atOnce);
    if (snapshot.preEmphasisValid == 1)
        targets.preEmphasis->setDesign (snapshot.preEmphasis);

    lastApplied = derived;
    applied = true;
}

void TuningDeriver::deriveFromLive() noexcept
{
    const double sr = sampleRate;
    if (! (sr > 0.0))
        return;

    const bool firstTime = ! applied;
    const auto raw = copyLive();
    deriveTuning (TuningView (raw), sr, derived.data());
    deriveFacelessTuning (TuningView (raw), faceless.data());
    applyGroups (firstTime);

    using F = EngineInternals;
    const auto changed = [&] (int field) { return changedSinceApplied (field, firstTime); };
    // One design depends on several fields, so a change in either cutoff or Q rebuilds it whole.
    // setDesign is used rather than rampTo.
    if (changed (F::hpfCutoffHz) || changed (F::hpfQ))
        targets.inputHighPass->setDesign (highPassDesign (sr, derived.data()));
    if (changed (F::lpfCutoffHz) || changed (F::lpfQ))
        targets.output->lowPass().setDesign (lowPassDesign (sr, derived.data()));
    if (changed (F::preEmphasisFreqHz) || changed (F::preEmphasisQ) || changed (F::preEmphasisGain))
        targets.preEmphasis->setDesign (preEmphasisDesign (sr, derived.data()));

    lastApplied = derived;
    applied = true;
}
