#include "EngineInternals.h"

#include <cmath>
#include <limits>

namespace
{
const char* const fieldKeys[EngineInternals::numFields] = {
    "rateSmoothingMs",
    "depthSmoothingMs",
    "depthRateLimit",
    "centreDelaySmoothingMs",
    "colorSmoothingMs",
    "widthSmoothingMs",
    "centreDelayBaseMs",
    "centreDelayScale",
    "hpfCutoffHz",
    "hpfQ",
    "lpfCutoffHz",
    "lpfQ",
    "preEmphasisFreqHz",
    "preEmphasisQ",
    "preEmphasisGain",
    "preEmphasisLevelSmoothing",
    "preEmphasisQuietThreshold",
    "preEmphasisMaxAmount",
    "compressorAttackMs",
    "compressorReleaseMs",
    "compressorThresholdDb",
    "compressorRatio",
    "saturationDriveScale",
    "greenBloomExponent",
    "greenBloomDepthScale",
    "greenBloomCentreOffsetMs",
    "greenBloomCutoffMaxHz",
    "greenBloomCutoffMinHz",
    "greenBloomWetBlend",
    "greenBloomGain",
    "blueFocusExponent",
    "blueFocusHpMinHz",
    "blueFocusHpMaxHz",
    "blueFocusLpMaxHz",
    "blueFocusLpMinHz",
    "bluePresenceFreqMinHz",
    "bluePresenceFreqMaxHz",
    "bluePresenceQMin",
    "bluePresenceQMax",
    "bluePresenceGainMaxDb",
    "blueFocusWetBlend",
    "blueFocusOutputGain",
    "purpleWarpA",
    "purpleWarpB",
    "purpleWarpKBase",
    "purpleWarpKScale",
    "purpleWarpDelaySmoothingMs",
    "purpleOrbitEccentricity",
    "purpleOrbitThetaRateBaseHz",
    "purpleOrbitThetaRateScaleHz",
    "purpleOrbitThetaRate2Ratio",
    "purpleOrbitEccentricity2Ratio",
    "purpleOrbitMix1",
    "purpleOrbitStereoThetaOffset",
    "purpleOrbitDelaySmoothingMs",
    "blackNqDepthBase",
    "blackNqDepthScale",
    "blackNqDelayGlideMs",
    "blackHqTap2MixBase",
    "blackHqTap2MixScale",
    "blackHqSecondTapDepthBase",
    "blackHqSecondTapDepthScale",
    "blackHqSecondTapDelayOffsetBase",
    "blackHqSecondTapDelayOffsetScale",
    "bbdDelaySmoothingMs",
    "bbdDelayMinMs",
    "bbdDelayMaxMs",
    "bbdCentreBaseMs",
    "bbdCentreScale",
    "bbdDepthMs",
    "bbdClockSmoothingMs",
    "bbdFilterSmoothingMs",
    "bbdFilterCutoffMinHz",
    "bbdFilterCutoffMaxHz",
    "bbdFilterCutoffScale",
    "bbdClockMinHz",
    "bbdClockMaxRatio",
    "bbdStages",
    "bbdFilterMaxRatio",
    "tapeDelaySmoothingMs",
    "tapeCentreBaseMs",
    "tapeCentreScale",
    "tapeToneMaxHz",
    "tapeToneMinHz",
    "tapeToneSmoothingCoeff",
    "tapeDriveScale",
    "tapeLfoRatioScale",
    "tapeLfoModSmoothingCoeff",
    "tapeRatioSmoothingCoeff",
    nullptr,
    "tapePhaseDampingPerSec",
    "tapeWowFreqBase",
    "tapeWowFreqSpread",
    "tapeFlutterFreqBase",
    "tapeFlutterFreqSpread",
    "tapeWowDepthBase",
    "tapeWowDepthSpread",
    "tapeFlutterDepthBase",
    "tapeFlutterDepthSpread",
    "tapeRatioMin",
    "tapeRatioMax",
    "tapeWetGain",
    "tapeHermiteTension",
    "facelessGranularGrainSizeMs",
    "facelessGranularTimeScatterMs",
    "facelessGranularStereoSpread",
    "facelessGranularDensityBase",
    "facelessGranularDensityHigh",
    "facelessGranularPitchScatterBase",
    "facelessGranularPitchScatterHigh",
    "facelessFormantFallbackHz",
    "facelessFormantDetuneBaseCents",
    "facelessFormantDetuneHighCents",
    "facelessMultiRateRateHz",
    "facelessMultiRateDepthMs",
    "facelessMultiRateSpread",
    "facelessBarberRateHz",
    "facelessBarberDepthMs",
    "facelessBarberBaseDelayMs",
    "facelessBarberFeedback",
    "facelessBarberStereoOffset",
    "facelessFlangeRateHz",
    "facelessFlangeModDepthMs",
    "facelessFlangeFeedbackBase",
    "facelessFlangeFeedbackMax",
    "facelessFlangeLpCutoffMax",
    "facelessFlangeLpCutoffMin",
    "facelessStochasticDepthMs",
    "facelessStochasticWanderMinMs",
    "facelessStochasticWanderMaxMs",
    "facelessStochasticWanderMinFastMs",
    "facelessStochasticWanderMaxFastMs",
    "facelessPhaseVocoderDetuneBaseCents",
    "facelessPhaseVocoderDetuneHighCents"
};

const float fieldDefaults[EngineInternals::numFields] = {
    20.0f,
    50.0f,
    2.0f,
    60.0f,
    20.0f,
    20.0f,
    8.0f,
    10.0f,
    30.0f,
    0.707f,
    20000.0f,
    0.707f,
    3000.0f,
    0.707f,
    1.2f,
    0.95f,
    0.125f,
    0.5f,
    50.0f,
    200.0f,
    -6.0f,
    4.0f,
    3.0f,
    1.6f,
    0.12f,
    0.6f,
    18000.0f,
    2600.0f,
    0.48f,
    0.05f,
    1.35f,
    70.0f,
    520.0f,
    18000.0f,
    7200.0f,
    2200.0f,
    3600.0f,
    0.75f,
    1.1f,
    4.8f,
    0.68f,
    0.04f,
    0.35f,
    0.18f,
    2.0f,
    1.0f,
    20.0f,
    0.6f,
    0.01f,
    0.09f,
    1.3f,
    0.8f,
    0.6f,
    0.25f,
    20.0f,
    0.6f,
    1.0f,
    2.5f,
    0.18f,
    0.32f,
    0.55f,
    0.7f,
    0.2f,
    2.0f,
    20.0f,
    8.0f,
    100.0f,
    16.0f,
    2.0f,
    12.0f,
    20.0f,
    10.0f,
    3000.0f,
    9000.0f,
    0.45f,
    6000.0f,
    0.9f,
    1024.0f,
    0.22f,
    90.0f,
    16.0f,
    2.0f,
    16000.0f,
    12000.0f,
    0.25f,
    0.35f,
    0.05f,
    0.008f,
    0.004f,
    0.6188f,
    0.6188f,
    0.33f,
    0.03f,
    5.8f,
    0.2f,
    0.0022f,
    0.0002f,
    0.0011f,
    0.0001f,
    0.96f,
    1.04f,
    1.05f,
    0.75f,
    28.0f,
    12.0f,
    0.75f,
    18.0f,
    48.0f,
    5.0f,
    28.0f,
    100.0f,
    5.0f,
    20.0f,
    0.6f,
    7.0f,
    1.0f,
    0.15f,
    3.5f,
    2.0f,
    0.22f,
    0.25f,
    0.5f,
    8.0f,
    0.3f,
    0.72f,
    4200.0f,
    1400.0f,
    8.0f,
    300.0f,
    1400.0f,
    60.0f,
    350.0f,
    8.0f,
    35.0f
};

bool readFiniteNumber (const juce::var& object, const char* key, double& out)
{
    auto* obj = object.getDynamicObject();
    if (obj == nullptr)
        return false;
    const auto& v = obj->getProperty (juce::Identifier (key));
    if (! (v.isDouble() || v.isInt() || v.isInt64()))
        return false;
    const double d = (double) v;
    // A number a float cannot hold would turn into infinity on the audio thread.
    if (! std::isfinite (d) || std::abs (d) > (double) std::numeric_limits<float>::max())
        return false;
    out = d;
    return true;
}
} // namespace

EngineInternals::EngineInternals()
{
    for (int i = 0; i < numFields; ++i)
        values[(size_t) i].store (fieldDefaults[i], std::memory_order_relaxed);
}

void EngineInternals::resetToDefaults() noexcept
{
    for (int i = 0; i < numFields; ++i)
        values[(size_t) i].store (fieldDefaults[i]);
}

const char* EngineInternals::getKey (int index) noexcept
{
    return juce::isPositiveAndBelow (index, numFields) ? fieldKeys[index] : nullptr;
}

float EngineInternals::getDefault (int index) noexcept
{
    return juce::isPositiveAndBelow (index, numFields) ? fieldDefaults[index] : 0.0f;
}

int EngineInternals::findKey (const juce::String& key) noexcept
{
    for (int i = 0; i < numFields; ++i)
        if (fieldKeys[i] != nullptr && key == fieldKeys[i])
            return i;
    return -1;
}

const std::array<int, 102>& EngineInternals::getDocumentKeyOrder() noexcept
{
    static const std::array<int, 102> order = []
    {
        std::array<int, 102> o {};
        int n = 0;
        for (int i : { 0, 1, 2, 3, 6, 7, 4, 5 })
            o[(size_t) n++] = i;
        for (int i = 8; i <= 102; ++i)
            if (i != tapePhaseDampingMirror)
                o[(size_t) n++] = i;
        return o;
    }();
    return order;
}

float EngineInternals::normaliseTapeToneSmoothing (float v) noexcept
{
    if (std::abs (v - 0.08f) < 0.0005f)
        return 0.25f;
    if (std::abs (v - 0.06f) < 0.0005f || std::abs (v - 0.055f) < 0.0005f)
        return 0.337f;
    if (std::isnan (v))
        return 0.01f;
    return std::max (v, 0.01f);
}

void EngineInternals::copyToAtomic (EngineInternals& dest) const noexcept
{
    for (int i : getDocumentKeyOrder())
    {
        if (i == tapePhaseDampingPerSec)
        {
            const float damping = get (tapePhaseDampingPerSec);
            dest.set (tapePhaseDampingMirror, damping);
            dest.set (tapePhaseDampingPerSec, damping);
            continue;
        }
        dest.set (i, get (i));
    }
    for (int i = numDocumentFields; i < numFields; ++i)
        dest.set (i, get (i));
}

float readTapePhaseDamping (const juce::var& object, float fallback)
{
    double d = 0.0;
    if (readFiniteNumber (object, "tapePhaseDampingPerSec", d))
        return (float) juce::jlimit (0.0, 1.0, d);
    if (readFiniteNumber (object, "tapePhaseDamping", d))
        return (float) std::pow (juce::jlimit (0.0, 1.0, d), 48000.0);
    return fallback;
}

void parseEngineInternals (const juce::var& object, EngineInternals& target)
{
    for (int i : EngineInternals::getDocumentKeyOrder())
    {
        if (i == EngineInternals::tapePhaseDampingPerSec)
        {
            const float damping = readTapePhaseDamping (object, target.get (EngineInternals::tapePhaseDampingPerSec));
            target.set (EngineInternals::tapePhaseDampingPerSec, damping);
            target.set (EngineInternals::tapePhaseDampingMirror, damping);
            continue;
        }

        double value = (double) target.get (i);
        readFiniteNumber (object, EngineInternals::getKey (i), value);
        float f = (float) value;
        if (i == EngineInternals::tapeToneSmoothingCoeff)
            f = EngineInternals::normaliseTapeToneSmoothing (f);
        target.set (i, f);
    }
}
