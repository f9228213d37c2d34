#include "ChorusDspEngine.h"
#include "DspMath.h"
#include "Stages/Smoothing.h"

#include <cmath>

namespace
{
enum class Rule : uint8_t
{
    range,       // lo..hi
    cutoff,      // clampCutoff at the sample rate
    atLeastField, // field dep .. max (field dep, hi)
    upToField,   // lo .. field dep
};

struct FieldClamp
{
    Rule rule;
    float lo, hi;
    int dep;
};

constexpr float bigHz = 100000.0f;

// Every value that reaches the audio thread is held to a finite range; the
// lower bounds are those the stages rely on, the upper bounds keep hostile
// tuning from producing infinities.
const FieldClamp derivedClamps[InternalsSnapshot::numValues] = {
    { Rule::range, 0.0f, 1000.0f, -1 },      // 0 rateSmoothingMs
    { Rule::range, 0.0f, 2000.0f, -1 },      // 1 depthSmoothingMs
    { Rule::range, 0.0f, 1000.0f, -1 },      // 2 depthRateLimit
    { Rule::range, 0.0f, 2000.0f, -1 },      // 3 centreDelaySmoothingMs
    { Rule::range, 0.0f, 1000.0f, -1 },      // 4 colorSmoothingMs
    { Rule::range, 0.0f, 1000.0f, -1 },      // 5 widthSmoothingMs
    { Rule::range, 0.0f, 100.0f, -1 },       // 6 centreDelayBaseMs
    { Rule::range, -100.0f, 100.0f, -1 },    // 7 centreDelayScale
    { Rule::cutoff, 0, 0, -1 },              // 8 hpfCutoffHz
    { Rule::range, 0.1f, 20.0f, -1 },        // 9 hpfQ
    { Rule::cutoff, 0, 0, -1 },              // 10 lpfCutoffHz
    { Rule::range, 0.1f, 20.0f, -1 },        // 11 lpfQ
    { Rule::cutoff, 0, 0, -1 },              // 12 preEmphasisFreqHz
    { Rule::range, 0.1f, 20.0f, -1 },        // 13 preEmphasisQ
    { Rule::range, 0.01f, 16.0f, -1 },       // 14 preEmphasisGain
    { Rule::range, 0.0f, 1.0f, -1 },         // 15 preEmphasisLevelSmoothing
    { Rule::range, 0.0f, 10.0f, -1 },        // 16 preEmphasisQuietThreshold
    { Rule::range, 0.0f, 4.0f, -1 },         // 17 preEmphasisMaxAmount
    { Rule::range, 0.1f, 5000.0f, -1 },      // 18 compressorAttackMs
    { Rule::range, 0.1f, 5000.0f, -1 },      // 19 compressorReleaseMs
    { Rule::range, -96.0f, 24.0f, -1 },      // 20 compressorThresholdDb
    { Rule::range, 1.0f, 100.0f, -1 },       // 21 compressorRatio
    { Rule::range, 0.0f, 100.0f, -1 },       // 22 saturationDriveScale
    { Rule::range, 0.1f, 4.0f, -1 },         // 23 greenBloomExponent
    { Rule::range, 0.0f, 10.0f, -1 },        // 24 greenBloomDepthScale
    { Rule::range, 0.0f, 50.0f, -1 },        // 25 greenBloomCentreOffsetMs
    { Rule::range, 20.0f, bigHz, -1 },       // 26 greenBloomCutoffMaxHz
    { Rule::upToField, 20.0f, 0, 26 },       // 27 greenBloomCutoffMinHz
    { Rule::range, 0.0f, 1.0f, -1 },         // 28 greenBloomWetBlend
    { Rule::range, 0.0f, 10.0f, -1 },        // 29 greenBloomGain
    { Rule::range, 0.1f, 4.0f, -1 },         // 30 blueFocusExponent
    { Rule::range, 20.0f, bigHz, -1 },       // 31 blueFocusHpMinHz
    { Rule::atLeastField, 0, bigHz, 31 },    // 32 blueFocusHpMaxHz
    { Rule::range, 20.0f, bigHz, -1 },       // 33 blueFocusLpMaxHz
    { Rule::upToField, 20.0f, 0, 33 },       // 34 blueFocusLpMinHz
    { Rule::range, 20.0f, bigHz, -1 },       // 35 bluePresenceFreqMinHz
    { Rule::atLeastField, 0, bigHz, 35 },    // 36 bluePresenceFreqMaxHz
    { Rule::range, 0.1f, 20.0f, -1 },        // 37 bluePresenceQMin
    { Rule::atLeastField, 0, 20.0f, 37 },    // 38 bluePresenceQMax
    { Rule::range, 0.0f, 48.0f, -1 },        // 39 bluePresenceGainMaxDb
    { Rule::range, 0.0f, 1.0f, -1 },         // 40 blueFocusWetBlend
    { Rule::range, 0.0f, 10.0f, -1 },        // 41 blueFocusOutputGain
    { Rule::range, 0.0f, 100.0f, -1 },       // 42 purpleWarpA
    { Rule::range, 0.0f, 100.0f, -1 },       // 43 purpleWarpB
    { Rule::range, 0.1f, 100.0f, -1 },       // 44 purpleWarpKBase
    { Rule::range, 0.0f, 100.0f, -1 },       // 45 purpleWarpKScale
    { Rule::range, 0.0f, 2000.0f, -1 },      // 46 purpleWarpDelaySmoothingMs
    { Rule::range, 0.0f, 10.0f, -1 },        // 47 purpleOrbitEccentricity
    { Rule::range, 0.0f, 100.0f, -1 },       // 48 purpleOrbitThetaRateBaseHz
    { Rule::range, 0.0f, 100.0f, -1 },       // 49 purpleOrbitThetaRateScaleHz
    { Rule::range, 0.1f, 100.0f, -1 },       // 50 purpleOrbitThetaRate2Ratio
    { Rule::range, 0.0f, 10.0f, -1 },        // 51 purpleOrbitEccentricity2Ratio
    { Rule::range, 0.0f, 1.0f, -1 },         // 52 purpleOrbitMix1
    { Rule::range, -6.2831853f, 6.2831853f, -1 }, // 53 purpleOrbitStereoThetaOffset
    { Rule::range, 0.0f, 2000.0f, -1 },      // 54 purpleOrbitDelaySmoothingMs
    { Rule::range, 0.0f, 10.0f, -1 },        // 55 blackNqDepthBase
    { Rule::range, 0.0f, 10.0f, -1 },        // 56 blackNqDepthScale
    { Rule::range, 0.0f, 2000.0f, -1 },      // 57 blackNqDelayGlideMs
    { Rule::range, 0.0f, 1.0f, -1 },         // 58 blackHqTap2MixBase
    { Rule::range, 0.0f, 10.0f, -1 },        // 59 blackHqTap2MixScale
    { Rule::range, 0.0f, 10.0f, -1 },        // 60 blackHqSecondTapDepthBase
    { Rule::range, 0.0f, 10.0f, -1 },        // 61 blackHqSecondTapDepthScale
    { Rule::range, 0.0f, 1000.0f, -1 },      // 62 blackHqSecondTapDelayOffsetBase
    { Rule::range, 0.0f, 1000.0f, -1 },      // 63 blackHqSecondTapDelayOffsetScale
    { Rule::range, 0.0f, 2000.0f, -1 },      // 64 bbdDelaySmoothingMs
    { Rule::range, 0.0f, 100.0f, -1 },       // 65 bbdDelayMinMs
    { Rule::atLeastField, 0, 500.0f, 65 },   // 66 bbdDelayMaxMs
    { Rule::range, 0.0f, 100.0f, -1 },       // 67 bbdCentreBaseMs
    { Rule::range, -100.0f, 100.0f, -1 },    // 68 bbdCentreScale
    { Rule::range, 0.0f, 100.0f, -1 },       // 69 bbdDepthMs
    { Rule::range, 0.0f, 2000.0f, -1 },      // 70 bbdClockSmoothingMs
    { Rule::range, 0.0f, 2000.0f, -1 },      // 71 bbdFilterSmoothingMs
    { Rule::range, 20.0f, bigHz, -1 },       // 72 bbdFilterCutoffMinHz
    { Rule::atLeastField, 0, bigHz, 72 },    // 73 bbdFilterCutoffMaxHz
    { Rule::range, 0.0f, 100.0f, -1 },       // 74 bbdFilterCutoffScale
    { Rule::range, 20.0f, 1.0e7f, -1 },      // 75 bbdClockMinHz
    { Rule::range, 0.0f, 1.0f, -1 },         // 76 bbdClockMaxRatio
    { Rule::range, 256.0f, 2048.0f, -1 },    // 77 bbdStages
    { Rule::range, 0.1f, 0.5f, -1 },         // 78 bbdFilterMaxRatio
    { Rule::range, 0.0f, 5000.0f, -1 },      // 79 tapeDelaySmoothingMs
    { Rule::range, 0.0f, 100.0f, -1 },       // 80 tapeCentreBaseMs
    { Rule::range, -100.0f, 100.0f, -1 },    // 81 tapeCentreScale
    { Rule::range, 20.0f, bigHz, -1 },       // 82 tapeToneMaxHz
    { Rule::range, 20.0f, bigHz, -1 },       // 83 tapeToneMinHz
    { Rule::range, 0.01f, 1000.0f, -1 },     // 84 tapeToneSmoothingCoeff
    { Rule::range, 0.0f, 100.0f, -1 },       // 85 tapeDriveScale
    { Rule::range, -10.0f, 10.0f, -1 },      // 86 tapeLfoRatioScale
    { Rule::range, 0.0f, 1.0f, -1 },         // 87 tapeLfoModSmoothingCoeff
    { Rule::range, 0.0f, 1.0f, -1 },         // 88 tapeRatioSmoothingCoeff
    { Rule::range, 0.0f, 1.0f, -1 },         // 89 tapePhaseDampingMirror (from field 90)
    { Rule::range, 0.0f, 1.0f, -1 },         // 90 tapePhaseDampingPerSec
    { Rule::range, 0.0f, 100.0f, -1 },       // 91 tapeWowFreqBase
    { Rule::range, -100.0f, 100.0f, -1 },    // 92 tapeWowFreqSpread
    { Rule::range, 0.0f, 1000.0f, -1 },      // 93 tapeFlutterFreqBase
    { Rule::range, -1000.0f, 1000.0f, -1 },  // 94 tapeFlutterFreqSpread
    { Rule::range, 0.0f, 1.0f, -1 },         // 95 tapeWowDepthBase
    { Rule::range, -1.0f, 1.0f, -1 },        // 96 tapeWowDepthSpread
    { Rule::range, 0.0f, 1.0f, -1 },         // 97 tapeFlutterDepthBase
    { Rule::range, -1.0f, 1.0f, -1 },        // 98 tapeFlutterDepthSpread
    { Rule::range, 0.25f, 4.0f, -1 },        // 99 tapeRatioMin
    { Rule::range, 0.25f, 4.0f, -1 },        // 100 tapeRatioMax
    { Rule::range, 0.0f, 16.0f, -1 },        // 101 tapeWetGain
    { Rule::range, 0.0f, 1.0f, -1 },         // 102 tapeHermiteTension
};

constexpr int firstFaceless = EngineInternals::numDocumentFields;
constexpr int numFaceless = EngineInternals::numFields - firstFaceless;

// Finite ranges of the faceless cores' tuning (fields 103..133).
const float facelessRanges[numFaceless][2] = {
    { 1.0f, 200.0f },       // 103 facelessGranularGrainSizeMs
    { 0.0f, 200.0f },       // 104 facelessGranularTimeScatterMs
    { 0.0f, 1.0f },         // 105 facelessGranularStereoSpread
    { 0.1f, 500.0f },       // 106 facelessGranularDensityBase
    { 0.1f, 500.0f },       // 107 facelessGranularDensityHigh
    { 0.0f, 1200.0f },      // 108 facelessGranularPitchScatterBase
    { 0.0f, 1200.0f },      // 109 facelessGranularPitchScatterHigh
    { 45.0f, 220.0f },      // 110 facelessFormantFallbackHz
    { -1200.0f, 1200.0f },  // 111 facelessFormantDetuneBaseCents
    { -1200.0f, 1200.0f },  // 112 facelessFormantDetuneHighCents
    { -20.0f, 20.0f },      // 113 facelessMultiRateRateHz
    { 0.0f, 50.0f },        // 114 facelessMultiRateDepthMs
    { 0.0f, 4.0f },         // 115 facelessMultiRateSpread
    { -20.0f, 20.0f },      // 116 facelessBarberRateHz
    { 0.0f, 50.0f },        // 117 facelessBarberDepthMs
    { 0.0f, 50.0f },        // 118 facelessBarberBaseDelayMs
    { 0.0f, 0.95f },        // 119 facelessBarberFeedback
    { 0.0f, 1.0f },         // 120 facelessBarberStereoOffset
    { -20.0f, 20.0f },      // 121 facelessFlangeRateHz
    { 0.0f, 50.0f },        // 122 facelessFlangeModDepthMs
    { -0.95f, 0.95f },      // 123 facelessFlangeFeedbackBase
    { -0.95f, 0.95f },      // 124 facelessFlangeFeedbackMax
    { 20.0f, 20000.0f },    // 125 facelessFlangeLpCutoffMax
    { 20.0f, 20000.0f },    // 126 facelessFlangeLpCutoffMin
    { 0.0f, 50.0f },        // 127 facelessStochasticDepthMs
    { 1.0f, 10000.0f },     // 128 facelessStochasticWanderMinMs
    { 1.0f, 10000.0f },     // 129 facelessStochasticWanderMaxMs
    { 1.0f, 10000.0f },     // 130 facelessStochasticWanderMinFastMs
    { 1.0f, 10000.0f },     // 131 facelessStochasticWanderMaxFastMs
    { -1200.0f, 1200.0f },  // 132 facelessPhaseVocoderDetuneBaseCents
    { -1200.0f, 1200.0f },  // 133 facelessPhaseVocoderDetuneHighCents
};

std::array<float, 6> toArray (const std::array<float, 6>& a) { return a; }
} // namespace

//==============================================================================
float clampDerivedTuning (int field, float value, const float* soFar, double sampleRate) noexcept
{
    if (! juce::isPositiveAndBelow (field, InternalsSnapshot::numValues))
        return 0.0f;
    if (std::isnan (value))
        value = EngineInternals::getDefault (field);

    const auto& c = derivedClamps[field];
    switch (c.rule)
    {
        case Rule::cutoff:
            return clampCutoffHz (sampleRate, value);
        case Rule::atLeastField:
        {
            const float lo = soFar != nullptr ? soFar[c.dep] : c.lo;
            return juce::jlimit (lo, std::max (lo, c.hi), value);
        }
        case Rule::upToField:
        {
            const float hi = soFar != nullptr ? soFar[c.dep] : c.lo;
            return juce::jlimit (std::min (c.lo, hi), hi, value);
        }
        case Rule::range:
        default:
            return juce::jlimit (c.lo, c.hi, value);
    }
}

float clampFacelessTuning (int field, float value) noexcept
{
    if (field < firstFaceless || field >= EngineInternals::numFields)
        return std::isfinite (value) ? value : 0.0f;
    if (std::isnan (value))
        value = EngineInternals::getDefault (field);
    const auto* r = facelessRanges[field - firstFaceless];
    return juce::jlimit (r[0], r[1], value);
}

void deriveTuning (const TuningView& raw, double sampleRate, float* derivedOut) noexcept
{
    for (int i = 0; i < EngineInternals::numDocumentFields; ++i)
    {
        // The mirror field carries the raw value of its partner.
        const int source = i == EngineInternals::tapePhaseDampingMirror ? (int) EngineInternals::tapePhaseDampingPerSec : i;
        derivedOut[i] = clampDerivedTuning (i, raw.raw (source), derivedOut, sampleRate);
    }
}

void deriveFacelessTuning (const TuningView& raw, float* facelessOut) noexcept
{
    for (int i = 0; i < numFacelessTuningFields; ++i)
        facelessOut[i] = clampFacelessTuning (firstFaceless + i, raw.raw (firstFaceless + i));
}

std::array<float, EngineInternals::numFields> ChorusDspEngine::copyLiveTuning() const noexcept
{
    std::array<float, EngineInternals::numFields> raw {};
    for (int i = 0; i < EngineInternals::numFields; ++i)
        raw[(size_t) i] = liveInternals.get (i);
    return raw;
}

InternalsSnapshot ChorusDspEngine::makeInternalsSnapshot()
{
    const double sr = spec.sampleRate;
    InternalsSnapshot s;
    if (! (sr > 0.0))
        return s;

    s.fadeMs = internalsMailbox.copyNewest().fadeMs;
    const auto raw = copyLiveTuning();
    deriveTuning (TuningView (raw), sr, s.values.data());
    deriveFacelessTuning (TuningView (raw), s.faceless.data());

    using AC = juce::dsp::IIR::ArrayCoefficients<float>;
    s.highPass = toArray (AC::makeHighPass (sr, s.values[EngineInternals::hpfCutoffHz], s.values[EngineInternals::hpfQ]));
    s.lowPass = toArray (AC::makeLowPass (sr, s.values[EngineInternals::lpfCutoffHz], s.values[EngineInternals::lpfQ]));
    s.preEmphasis = toArray (AC::makePeakFilter (sr, s.values[EngineInternals::preEmphasisFreqHz], s.values[EngineInternals::preEmphasisQ],
                                                 s.values[EngineInternals::preEmphasisGain]));
    s.highPassValid = s.lowPassValid = s.preEmphasisValid = 1;
    return s;
}

//==============================================================================
void ChorusDspEngine::retime (juce::SmoothedValue<float>& value, float ms) noexcept
{
    retimeSmoothedValue (value, ms, spec.sampleRate);
}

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

    if (changed (F::hpfCutoffHz) || changed (F::hpfQ))
        inputHighPass.setDesign (AC::makeHighPass (sr, derived[F::hpfCutoffHz], derived[F::hpfQ]));
    if (changed (F::lpfCutoffHz) || changed (F::lpfQ))
        output.lowPass().setDesign (AC::makeLowPass (sr, derived[F::lpfCutoffHz], derived[F::lpfQ]));
    if (changed (F::preEmphasisFreqHz) || changed (F::preEmphasisQ) || changed (F::preEmphasisGain))
        preEmphasis.setDesign (AC::makePeakFilter (sr, derived[F::preEmphasisFreqHz], derived[F::preEmphasisQ], derived[F::preEmphasisGain]));

    lastApplied = derived;
    internalsApplied = true;
}
