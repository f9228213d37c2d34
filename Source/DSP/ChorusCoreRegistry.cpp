/*
 * Holds the table of chorus cores and answers questions about a core by its id. The id is the
 * position in the table: lookups index straight into it and never search. Each lookup checks the
 * range first and has its own answer for an id outside 0 to 16, so callers need no check. The wet
 * gains are turned from decibels into factors once at load, while building a core goes through the
 * function pointer in its row.
 */
#include "ChorusCoreRegistry.h"
#include "ChorusCore.h"
#include "Cores/ChorusCoreLagrange3rd.h"
#include "Cores/ChorusCoreLagrange5th.h"
#include "Cores/ChorusCoreCubic.h"
#include "Cores/ChorusCoreThiran.h"
#include "Cores/ChorusCoreBBD.h"
#include "Cores/ChorusCoreTape.h"
#include "Cores/ChorusCorePhaseWarped.h"
#include "Cores/ChorusCoreOrbit.h"
#include "Cores/ChorusCoreLinear.h"
#include "Cores/ChorusCoreLinearEnsemble.h"
#include "Cores/ChorusCoreGranular.h"
#include "Cores/ChorusCoreFormant.h"
#include "Cores/ChorusCoreMultiRate.h"
#include "Cores/ChorusCoreBarberPole.h"
#include "Cores/ChorusCoreFlangeHybrid.h"
#include "Cores/ChorusCoreStochastic.h"
#include "Cores/ChorusCorePhaseVocoder.h"

#include <cmath>

namespace
{
// Gives every core class a builder of the same signature, so that its address fits the create
// field of a row. The pointer to the concrete class converts to one to ChorusCore on return.
template <typename Core>
std::unique_ptr<ChorusCore> make() { return std::make_unique<Core>(); }
} // namespace

// Row N must describe core N, because the index field is not consulted by the lookups here. Values
// follow the field order of ChorusCoreInfo; a row that leaves out the last one, focusLowCutShare,
// gets 1, and only the cubic core sets it, to 0.5. A new row also needs numChorusCores raised: too
// many rows do not compile, while too few leave a row at the end whose create is null.
const std::array<ChorusCoreInfo, numChorusCores> chorusCoreRegistry { {
    { 0, "lagrange3", "Lagrange 3rd", "Bloom Macros", "green bloom", "Classic interpolation with bloom behavior.",
      greenColour | depthBloom | centreBloom, 1, 0, TuningFamily::greenBloom, make<ChorusCoreLagrange3rd>, -0.90f },
    { 1, "lagrange5", "Lagrange 5th", "Bloom Macros", "green bloom", "HQ classic interpolation with bloom behavior.",
      greenColour | depthBloom | centreBloom, 1, 0, TuningFamily::greenBloom, make<ChorusCoreLagrange5th>, -0.90f },
    { 2, "cubic", "Cubic", "Focus Macros", "blue focus", "Modern cubic interpolation with focus behavior.",
      blueColour, 2, 0, TuningFamily::blue, make<ChorusCoreCubic>, 1.20f, 0.5f },
    { 3, "thiran", "Thiran Allpass", "Focus Macros", "blue focus", "5th-order Thiran allpass fractional delay with maximally flat group delay. Focus wet-character.",
      blueColour, 3, 0, TuningFamily::blue, make<ChorusCoreThiran>, 5.76f },
    { 4, "bbd", "BBD", "BBD Macros", "red vintage bbd", "Bucket-brigade style mode with post saturation.",
      noPreEmphasis | saturation, 4, 0, TuningFamily::bbd, make<ChorusCoreBBD>, -2.50f },
    { 5, "tape", "Tape", "Tape Macros", "red vintage tape", "Tape-style mode with wow/flutter and tone drive.",
      0, 3, 0, TuningFamily::tape, make<ChorusCoreTape>, 0.22f },
    { 6, "phase_warp", "Phase Warp", "Warp Macros", "purple warp", "Nonlinear phase-warp motion.",
      scaledDepth, 2, 0, TuningFamily::purpleWarp, make<ChorusCorePhaseWarped>, -0.50f },
    { 7, "orbit", "Orbit", "Orbit Macros", "purple orbit", "2D orbit motion path.",
      scaledDepth, 2, 0, TuningFamily::purpleOrbit, make<ChorusCoreOrbit>, 2.45f },
    { 8, "linear", "Linear", "Intensity Macros", "black intensity", "Fast linear interpolation intensity mode.",
      0, 1, 0, TuningFamily::blackNq, make<ChorusCoreLinear>, 0.30f },
    { 9, "ensemble", "Linear Ensemble", "Ensemble Macros", "black ensemble", "Dual-voice ensemble mode.",
      0, 2, 0, TuningFamily::blackHq, make<ChorusCoreLinearEnsemble>, 2.63f },
    { 10, "granular", "Granular", "Granular Macros", "faceless granular", "Granular chorus engine.",
      0, 3, 0, TuningFamily::faceless, make<ChorusCoreGranular>, 7.67f },
    { 11, "formant", "Formant", "Formant Macros", "faceless formant", "Formant preserving chorus engine.",
      0, 3, 0, TuningFamily::faceless, make<ChorusCoreFormant>, 3.93f },
    { 12, "multi_rate", "Multi Rate", "Multi Rate Macros", "faceless multi rate", "Multi rate resampling chorus engine.",
      0, 3, 0, TuningFamily::faceless, make<ChorusCoreMultiRate>, 4.68f },
    { 13, "barber_pole", "Barber Pole", "Barber Pole Macros", "faceless barber pole", "Barber pole chorus engine.",
      0, 3, 0, TuningFamily::faceless, make<ChorusCoreBarberPole>, 1.57f },
    { 14, "flange", "Flange", "Flange Macros", "faceless flange", "Flange hybrid chorus engine.",
      0, 3, 0, TuningFamily::faceless, make<ChorusCoreFlangeHybrid>, -0.39f },
    { 15, "stochastic", "Stochastic", "Stochastic Macros", "faceless stochastic", "Stochastic modulation chorus engine.",
      0, 3, 0, TuningFamily::faceless, make<ChorusCoreStochastic>, 0.10f },
    { 16, "phase_vocoder", "Phase Vocoder", "Phase Vocoder Macros", "faceless phase vocoder", "Phase vocoder chorus engine.",
      0, 4, maxCoreWetLatencySamples, TuningFamily::faceless, make<ChorusCorePhaseVocoder>, 2.36f },
} };

const ChorusCoreInfo& getChorusCoreInfo (uint8_t coreId) noexcept
{
    // The id is unsigned, so the upper bound is the only check needed: 16 gives the last row, 17
    // gives row 0.
    return chorusCoreRegistry[coreId < numChorusCores ? coreId : 0];
}

const ChorusCoreInfo& getChorusCoreInfo (int coreId) noexcept
{
    // The sign is tested before the cast, since -1 as a size_t would become a huge index.
    return chorusCoreRegistry[(coreId >= 0 && coreId < numChorusCores) ? (std::size_t) coreId : (std::size_t) 0];
}

namespace
{
/** Each core's wet gain as a factor, worked out once at load (after the
    registry above, in this file's order): the engine applies it every
    sub-block. */
const std::array<float, numChorusCores> wetGainFactors = []
{
    std::array<float, numChorusCores> gains {};
    // Decibels to an amplitude factor: the 7.67 dB of the granular core becomes 10^0.3835, about
    // 2.42, and the -2.50 dB of the BBD core about 0.75.
    for (std::size_t i = 0; i < gains.size(); ++i)
        gains[i] = std::pow (10.0f, chorusCoreRegistry[i].wetGainDb / 20.0f);
    return gains;
}();
} // namespace

float coreWetGain (int coreId) noexcept
{
    // An unknown id gets unity gain, not the factor of row 0, which is about 0.90.
    return coreId >= 0 && coreId < numChorusCores ? wetGainFactors[(std::size_t) coreId] : 1.0f;
}

int coreSwitchFadeClass (int coreId) noexcept
{
    // The fallback is again a value of its own: row 0 has class 1, an unknown id gets 3.
    return coreId >= 0 && coreId < numChorusCores ? chorusCoreRegistry[(std::size_t) coreId].fadeClass : 3;
}

int coreWetLatencySamples (int coreId, double sampleRate) noexcept
{
    // Only the phase vocoder lags its input: by its analysis frame.
    const bool lags = coreId >= 0 && coreId < numChorusCores && chorusCoreRegistry[(std::size_t) coreId].wetLatencySamples > 0;
    // The latency in the row serves only as a yes or no here; the length comes from the phase
    // vocoder's frame at this rate. Another core given a latency above 0 in the table would
    // therefore report that same frame, so it would need its own case.
    return lags ? ChorusCorePhaseVocoder::frameSizeFor (sampleRate) : 0;
}

int maxCoreWetLatencySamplesAt (double sampleRate) noexcept
{
    // Core 16 is the only row with a latency, so its frame is the maximum. The engine passes this
    // figure to its output stage in prepare, and it must not fall below what coreWetLatencySamples
    // returns at the same rate.
    return ChorusCorePhaseVocoder::frameSizeFor (sampleRate);
}

// The row lookup always lands inside the table, so the builder called is one named in a row, and a
// new core needs no change here. The caller owns the new, still unprepared core.
std::unique_ptr<ChorusCore> createChorusCore (uint8_t coreId)
{
    // Unknown ids run the Lagrange-3 core (row 0).
    return getChorusCoreInfo (coreId).create();
}
