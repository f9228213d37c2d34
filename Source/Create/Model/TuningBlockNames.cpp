/*
 * Gives access to a chosen subset of the engine's tuning fields by text name. One table of field
 * ids drives everything: a name is looked up by comparing it with the engine's key for each listed
 * field, and the matching field id then addresses the block. Reading and writing both go through
 * that lookup, so a field absent from the table can be neither read nor changed here, even if the
 * engine has a key for it. The table is constant and the functions keep no state of their own; the
 * values live in the block the caller passes in.
 */
#include "TuningBlockNames.h"

#include <cmath>
#include <iterator>

namespace
{
/** The fields Create may address by name, in field order. The name of each
    is the engine's own key of that field; the other 46 fields (Q values,
    compressor ratio, base and spread halves of several core families) stay
    out of reach of lanes. */
const EngineInternals::Field tuningBlockFields[] = {
    EngineInternals::rateSmoothingMs,
    EngineInternals::depthSmoothingMs,
    EngineInternals::depthRateLimit,
    EngineInternals::centreDelaySmoothingMs,
    EngineInternals::colorSmoothingMs,
    EngineInternals::widthSmoothingMs,
    EngineInternals::centreDelayBaseMs,
    EngineInternals::centreDelayScale,
    EngineInternals::hpfCutoffHz,
    EngineInternals::lpfCutoffHz,
    EngineInternals::preEmphasisFreqHz,
    EngineInternals::preEmphasisGain,
    EngineInternals::compressorAttackMs,
    EngineInternals::compressorReleaseMs,
    EngineInternals::compressorThresholdDb,
    EngineInternals::saturationDriveScale,
    EngineInternals::greenBloomExponent,
    EngineInternals::greenBloomDepthScale,
    EngineInternals::greenBloomWetBlend,
    EngineInternals::greenBloomGain,
    EngineInternals::blueFocusExponent,
    EngineInternals::blueFocusHpMaxHz,
    EngineInternals::blueFocusLpMinHz,
    EngineInternals::bluePresenceGainMaxDb,
    EngineInternals::purpleWarpA,
    EngineInternals::purpleWarpB,
    EngineInternals::purpleWarpKBase,
    EngineInternals::purpleWarpKScale,
    EngineInternals::purpleOrbitEccentricity,
    EngineInternals::purpleOrbitThetaRateScaleHz,
    EngineInternals::purpleOrbitMix1,
    EngineInternals::purpleOrbitStereoThetaOffset,
    EngineInternals::blackNqDepthBase,
    EngineInternals::blackNqDepthScale,
    EngineInternals::blackNqDelayGlideMs,
    EngineInternals::blackHqTap2MixScale,
    EngineInternals::blackHqSecondTapDepthScale,
    EngineInternals::blackHqSecondTapDelayOffsetScale,
    EngineInternals::bbdDelayMinMs,
    EngineInternals::bbdDelayMaxMs,
    EngineInternals::bbdFilterCutoffMinHz,
    EngineInternals::bbdFilterCutoffMaxHz,
    EngineInternals::bbdFilterCutoffScale,
    EngineInternals::bbdClockMinHz,
    EngineInternals::bbdStages,
    EngineInternals::tapeCentreBaseMs,
    EngineInternals::tapeToneMinHz,
    EngineInternals::tapeToneSmoothingCoeff,
    EngineInternals::tapeDriveScale,
    EngineInternals::tapeWowFreqBase,
    EngineInternals::tapeFlutterFreqBase,
    EngineInternals::tapeWowDepthBase,
    EngineInternals::tapeFlutterDepthBase,
    EngineInternals::tapeRatioMin,
    EngineInternals::tapeRatioMax,
    EngineInternals::tapeWetGain,
    EngineInternals::tapeHermiteTension,
    EngineInternals::facelessGranularGrainSizeMs,
    EngineInternals::facelessGranularTimeScatterMs,
    EngineInternals::facelessGranularStereoSpread,
    EngineInternals::facelessGranularDensityBase,
    EngineInternals::facelessGranularDensityHigh,
    EngineInternals::facelessGranularPitchScatterBase,
    EngineInternals::facelessGranularPitchScatterHigh,
    EngineInternals::facelessFormantFallbackHz,
    EngineInternals::facelessFormantDetuneBaseCents,
    EngineInternals::facelessFormantDetuneHighCents,
    EngineInternals::facelessMultiRateRateHz,
    EngineInternals::facelessMultiRateDepthMs,
    EngineInternals::facelessMultiRateSpread,
    EngineInternals::facelessBarberRateHz,
    EngineInternals::facelessBarberDepthMs,
    EngineInternals::facelessBarberBaseDelayMs,
    EngineInternals::facelessBarberFeedback,
    EngineInternals::facelessBarberStereoOffset,
    EngineInternals::facelessFlangeRateHz,
    EngineInternals::facelessFlangeModDepthMs,
    EngineInternals::facelessFlangeFeedbackBase,
    EngineInternals::facelessFlangeFeedbackMax,
    EngineInternals::facelessFlangeLpCutoffMax,
    EngineInternals::facelessFlangeLpCutoffMin,
    EngineInternals::facelessStochasticDepthMs,
    EngineInternals::facelessStochasticWanderMinMs,
    EngineInternals::facelessStochasticWanderMaxMs,
    EngineInternals::facelessStochasticWanderMinFastMs,
    EngineInternals::facelessStochasticWanderMaxFastMs,
    EngineInternals::facelessPhaseVocoderDetuneBaseCents,
    EngineInternals::facelessPhaseVocoderDetuneHighCents,
};

// The constant is also the upper bound in tuningBlockName, so a count larger than the table would
// let an index run past its end, and a smaller one would hide the last names. Adding or removing a
// field means changing both together.
static_assert (std::size (tuningBlockFields) == (size_t) numTuningBlockNames);

} // namespace

// Returns the engine's field id, not the position in the table. The two can differ because the
// table skips fields, so don't pass this result to tuningBlockName.
int tuningBlockFieldIndex (const juce::String& name)
{
    // A linear scan with an exact, case-sensitive comparison; code that uses the same name often
    // can keep the index instead of searching again.
    for (const auto field : tuningBlockFields)
        if (name == EngineInternals::getKey (field))
            return field;
    return -1;
}

// Takes a table position, so counting from 0 to numTuningBlockNames - 1 lists the names in field
// order. For example, entry 2 gives the key of depthRateLimit.
juce::String tuningBlockName (int entry)
{
    // Negative positions are rejected as well as those at or past the count; both give an empty
    // string.
    if (! juce::isPositiveAndBelow (entry, numTuningBlockNames))
        return {};
    return EngineInternals::getKey (tuningBlockFields[entry]);
}

float getTuningBlockValue (const EngineInternals& block, const juce::String& name, float fallback)
{
    const int index = tuningBlockFieldIndex (name);
    // The fallback stands in only for an unknown name; a known field returns what the block holds,
    // whatever its value.
    return index >= 0 ? block.get (index) : fallback;
}

bool setTuningBlockValue (EngineInternals& block, const juce::String& name, float value)
{
    const int index = tuningBlockFieldIndex (name);
    // NaN and infinities are refused before the block is touched, so a false result means it is
    // unchanged. Minimum and maximum limits are not consulted here.
    if (index < 0 || ! std::isfinite (value))
        return false;

    block.set (index, value);
    return true;
}
