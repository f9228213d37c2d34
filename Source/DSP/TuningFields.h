/*
 * Holds the engine's 134 tuning fields as constexpr data, so that a field's id, default, clamp and
 * way of being read stand together. TuningFieldIds numbers the fields, tuningtable::rows is
 * indexed by the same numbers, and TuningFields counts the rows and checks ids and rows against
 * each other at compile time. TuningDeriver walks the document rows upwards, clamping some fields
 * against ones already derived, so a field that bounds another must come before it. The faceless
 * rows must close the table, because numDocumentFields counts up to the first of them.
 */
#pragma once

// The tuning fields of an engine as one table: a row per field, in index
// order, holding its JSON key, its built-in default, the clamp the engine
// derives it with, the core family it tunes and how a document reader takes
// it. The record's defaults, the clamps, the defaults document's key order,
// the engine document's readers and writers and the signed payload's tuning
// sections are all read from it; adding a field is adding an enum name and a
// row. Stored documents depend on the keys, the order and the defaults:
// never rename or reorder a row. Only the standard library here: the
// resource generator compiles it before the plug-in exists.

#include <cstdint>
#include <iterator>

/** How a derived value is held before the audio thread sees it. */
struct TuningClamp
{
    // Picks the branch clampDerivedTuning takes. Two of the rules depend on another field's
    // derived value and one on the sample rate, so the same raw value can derive differently in
    // another engine or at another rate.
    enum class Rule : uint8_t
    {
        range,        // lo .. hi
        cutoff,       // 20 Hz .. 0.999 x Nyquist at the engine's sample rate
        atLeastField, // the derived value of field dep .. max (that, hi)
        upToField,    // min (lo, derived dep) .. the derived value of field dep
    };

    // Comes first because the helpers below fill this aggregate by position; a new member or
    // another order means changing all four of them.
    Rule rule;
    // The fixed lower bound for range, and for upToField the bound that gives way when the other
    // field lies below it. The cutoff rule does not read it.
    float lo;
    // The fixed upper bound for range, and for atLeastField a bound that is raised when the other
    // field lies above it. Neither cutoff nor upToField reads it.
    float hi;
    // Index of the bounding field, or -1 where the rule needs none. It must be smaller than the
    // row's own index, since derivation runs upwards and a later field would still hold an old
    // value.
    int dep;
};

/** The chorus cores a field tunes; a signed engine payload carries the
    common fields and the family of the engine's core. */
enum class TuningFamily : uint8_t
{
    // Fields 0 to 22, used whatever core the engine has.
    common,
    // Fields 23 to 29. The upper cutoff comes before the lower one, which is bounded by it.
    greenBloom,
    // Fields 30 to 41, holding four pairs in which the second field is bounded by the first.
    blue,
    // Fields 42 to 46, each with a plain range of its own.
    purpleWarp,
    // Fields 47 to 54, each with a plain range of its own.
    purpleOrbit,
    // Fields 55 to 57, the smallest family.
    blackNq,
    // Fields 58 to 63, each with a plain range of its own.
    blackHq,
    // Fields 64 to 78. Both its delay limits and its filter cutoff limits are pairs whose maximum
    // is held at or above the minimum.
    bbd,
    // Fields 79 to 102, the last before the faceless block and the only family whose rows use a
    // reading other than plain.
    tape,
    // Fields 103 to 133. A row of this family ends the count in numDocumentFields, so one placed
    // earlier would cut the document fields short; isWellFormed refuses such a table.
    faceless,
};

/** What a reader does with a field's key. */
enum class TuningRead : uint8_t
{
    // The value is meant as it is stored under the row's key, with no conversion from an older
    // form.
    plain,
    /** Old documents stored a per-sample coefficient where milliseconds are meant now. */
    toneSmoothing,
    /** Also read from its legacy per-sample key ("tapePhaseDamping"), held to 0..1. */
    dampingPerSec,
    /** No key of its own: always takes the value of the field after it. */
    mirror,
};

// One line of the table. Its members are filled by position in rows, so their order here and there
// must agree.
struct TuningFieldRow
{
    // Repeats the row's own index on purpose: isWellFormed compares the two, which catches a row
    // that was swapped, left out or put in the wrong place.
    int field;
    /** The JSON key; null for the keyless mirror. */
    const char* key;
    // Also what a NaN turns into when the field is derived, before the clamp is applied.
    float defaultValue;
    /** The lower bounds are those the stages rely on; the upper bounds keep
        hostile tuning from producing infinities. */
    TuningClamp clamp;
    // Besides naming the core, this decides through isFaceless on which side of numDocumentFields
    // the row falls.
    TuningFamily family;
    // Tied to key and position: a mirror has no key and sits right before a dampingPerSec row, and
    // isWellFormed checks both directions.
    TuningRead read;

    /** The engine derives, and the defaults document holds, the fields of
        the classic families; the faceless cores keep their own block. */
    constexpr bool isFaceless() const noexcept { return family == TuningFamily::faceless; }
};

/** The field ids: EngineInternals::hpfCutoffHz, ... Stored indices: a new
    field goes at the end of its family's names, never between two. */
struct TuningFieldIds
{
    // The values run from 0 without gaps and serve directly as indices into rows and the value
    // arrays. A name put in here shifts every id after it, so its row has to go in at the same
    // place.
    enum Field : int
    {
        // Zero is allowed for this and the other smoothing times of the common block, so code that
        // receives them has to cope with no smoothing at all.
        rateSmoothingMs,
        depthSmoothingMs,
        // Handed on, like depthSmoothingMs, only once the engine has a sample rate; the other
        // times in applyGroups go through without one.
        depthRateLimit,
        centreDelaySmoothingMs,
        colorSmoothingMs,
        widthSmoothingMs,
        // Held at zero or above, whereas centreDelayScale may be negative. The two are clamped
        // separately, so these rows set no limit on any combination of them.
        centreDelayBaseMs,
        // Signed, -100 to 100, so a negative value survives the clamp.
        centreDelayScale,
        // The bound moves with the sample rate: at 48 kHz the highest value is 0.999 x 24000 =
        // 23976 Hz.
        hpfCutoffHz,
        // The filter design divides by Q, so the floor of 0.1 keeps out zero and negative values.
        // The same holds for lpfQ and preEmphasisQ.
        hpfQ,
        // The default of 20000 Hz is itself cut at low rates: at 32 kHz Nyquist is 16000 Hz and
        // the derived value becomes 15984 Hz.
        lpfCutoffHz,
        lpfQ,
        // Shares one peak filter with preEmphasisQ and preEmphasisGain, so a change in any of the
        // three rebuilds the whole design in deriveFromLive.
        preEmphasisFreqHz,
        preEmphasisQ,
        // A linear factor, not decibels: above 1 the peak filter boosts and below 1 it cuts. The
        // default 1.2 is about +1.6 dB, and the bounds 0.01 and 16 are -40 dB and about +24 dB.
        preEmphasisGain,
        // A plain number from 0 to 1, not a time in milliseconds like the smoothing fields above.
        preEmphasisLevelSmoothing,
        preEmphasisQuietThreshold,
        preEmphasisMaxAmount,
        // The floor is 0.1 ms rather than zero, for the release as well, so a stored 0 derives as
        // 0.1.
        compressorAttackMs,
        compressorReleaseMs,
        // In decibels and signed, from -96 to +24, so a threshold above full scale is allowed.
        compressorThresholdDb,
        // A ratio of 1 leaves the level as it is. The floor there keeps out values below 1, which
        // would expand instead, and zero, by which a gain formula could not divide.
        compressorRatio,
        // The last common field. Zero is allowed, and saturateSamples still applies tanh with a
        // drive of 0, its inner factor then being 1.
        saturationDriveScale,
        // The floor of 0.1 keeps out zero, with which a power gives 1 whatever its base, and
        // negative exponents, which run to infinity as the base nears zero. blueFocusExponent has
        // the same bounds.
        greenBloomExponent,
        greenBloomDepthScale,
        greenBloomCentreOffsetMs,
        // Stands before the minimum, against the usual order, because the minimum is clamped to
        // the derived value of this field.
        greenBloomCutoffMaxHz,
        // Never derived above greenBloomCutoffMaxHz: if that is lowered to 2000 Hz, the default
        // 2600 here becomes 2000 and the two meet.
        greenBloomCutoffMinHz,
        // Held to 0 to 1, unlike the gain after it, which may go up to 10.
        greenBloomWetBlend,
        greenBloomGain,
        blueFocusExponent,
        // Bounds blueFocusHpMaxHz from below, so raising it can lift the derived maximum although
        // the stored maximum stays the same.
        blueFocusHpMinHz,
        // A minimum of 600 Hz lifts the default 520 to 600, which leaves a range of zero width but
        // never a reversed one.
        blueFocusHpMaxHz,
        // The low-pass pair is ordered maximum first and the high-pass pair minimum first; each
        // time the bounding field leads.
        blueFocusLpMaxHz,
        // Follows blueFocusLpMaxHz downwards: with that at 5000 Hz, the default 7200 derives as
        // 5000.
        blueFocusLpMinHz,
        bluePresenceFreqMinHz,
        // With bluePresenceFreqMinHz at 4000 Hz, the default 3600 derives as 4000.
        bluePresenceFreqMaxHz,
        bluePresenceQMin,
        // Shares the upper limit of 20 with bluePresenceQMin, so the lower bound can reach the
        // upper one but not pass it. A minimum of 2 turns the default 1.1 into 2.
        bluePresenceQMax,
        // In decibels, unlike preEmphasisGain, and not negative.
        bluePresenceGainMaxDb,
        blueFocusWetBlend,
        blueFocusOutputGain,
        purpleWarpA,
        purpleWarpB,
        // Has a floor of 0.1 while purpleWarpKScale may be zero, so this one stays positive even
        // with the scale turned off.
        purpleWarpKBase,
        purpleWarpKScale,
        purpleWarpDelaySmoothingMs,
        purpleOrbitEccentricity,
        purpleOrbitThetaRateBaseHz,
        purpleOrbitThetaRateScaleHz,
        // A ratio with a floor of 0.1, where the two rate fields before it may be zero.
        purpleOrbitThetaRate2Ratio,
        purpleOrbitEccentricity2Ratio,
        // A share from 0 to 1; values outside are cut to the nearer end, so 1.5 derives as 1.
        purpleOrbitMix1,
        // Signed, with equal bounds either way, so an offset in the opposite direction is kept
        // instead of being cut to zero.
        purpleOrbitStereoThetaOffset,
        purpleOrbitDelaySmoothingMs,
        blackNqDepthBase,
        blackNqDepthScale,
        // The one time of this family; zero is allowed, as with the smoothing times elsewhere.
        blackNqDelayGlideMs,
        // Limited to 1 on its own, while blackHqTap2MixScale may reach 10. The table sets no bound
        // on the two together, so code that combines them has to limit the result itself if it
        // needs one.
        blackHqTap2MixBase,
        blackHqTap2MixScale,
        blackHqSecondTapDepthBase,
        blackHqSecondTapDepthScale,
        // The offset fields may reach 1000, a hundred times the bound of the tap depths before
        // them.
        blackHqSecondTapDelayOffsetBase,
        blackHqSecondTapDelayOffsetScale,
        bbdDelaySmoothingMs,
        // Goes up to 100 and bounds bbdDelayMaxMs from below, so it has to be derived first.
        bbdDelayMinMs,
        // Lies between the derived minimum and 500: with a minimum of 60, a stored 50 becomes 60.
        bbdDelayMaxMs,
        bbdCentreBaseMs,
        // Signed, unlike bbdCentreBaseMs, with the same bounds as centreDelayScale and
        // tapeCentreScale.
        bbdCentreScale,
        bbdDepthMs,
        bbdClockSmoothingMs,
        bbdFilterSmoothingMs,
        // Raising this to 12000 Hz also lifts the default maximum of 9000 to 12000, which fixes
        // both ends at one cutoff.
        bbdFilterCutoffMinHz,
        // A fixed upper bound, not the cutoff rule: the clamp knows nothing of the sample rate
        // here, so a value above Nyquist can come through and the user of the field must allow for
        // it.
        bbdFilterCutoffMaxHz,
        bbdFilterCutoffScale,
        // Has an upper bound of 10 MHz in place of maxHz, a hundred times higher, because it is a
        // clock rate and not an audio frequency.
        bbdClockMinHz,
        bbdClockMaxRatio,
        // A count kept as a float. The clamp holds it to 256 to 2048 but does not round, so 1000.5
        // stays 1000.5.
        bbdStages,
        // Kept between 0.1 and 0.5, so neither zero nor a ratio above one half reaches the core.
        bbdFilterMaxRatio,
        // May be as long as 5000 ms, where the delay smoothing of the other cores stops at 2000.
        tapeDelaySmoothingMs,
        tapeCentreBaseMs,
        tapeCentreScale,
        tapeToneMaxHz,
        tapeToneMinHz,
        // Holds milliseconds in spite of its name, which still matches the stored key. Renaming
        // the key would lose the value in existing documents, and a reader must tell an old
        // coefficient from a time.
        tapeToneSmoothingCoeff,
        tapeDriveScale,
        // Signed, -10 to 10, where the drive scale before it starts at zero.
        tapeLfoRatioScale,
        // A coefficient from 0 to 1, not a time: unlike tapeToneSmoothingCoeff it is read as
        // stored, and so is tapeRatioSmoothingCoeff.
        tapeLfoModSmoothingCoeff,
        tapeRatioSmoothingCoeff,
        // Index 89. deriveTuning fills it from the raw value at 90, so whatever a record holds at
        // 89 itself has no effect on the derived tuning.
        tapePhaseDampingMirror,
        // Index 90, and the source for the mirror before it. Both rows carry the same range and
        // default, so the two derived values agree; a change to one row belongs in the other as
        // well.
        tapePhaseDampingPerSec,
        tapeWowFreqBase,
        tapeWowFreqSpread,
        tapeFlutterFreqBase,
        tapeFlutterFreqSpread,
        tapeWowDepthBase,
        tapeWowDepthSpread,
        tapeFlutterDepthBase,
        tapeFlutterDepthSpread,
        // Stays at 0.25 or above, so a ratio of zero or below cannot come out of the clamp.
        tapeRatioMin,
        tapeRatioMax,
        tapeWetGain,
        // Index 102, the last field the defaults document carries. A document field added after it
        // would come before the faceless block and move the start of that block up by one.
        tapeHermiteTension,
        // Index 103, which is element 0 of the separate faceless array.
        facelessGranularGrainSizeMs,
        facelessGranularTimeScatterMs,
        facelessGranularStereoSpread,
        // The density fields have a floor of 0.1, so an interval worked out as one over the
        // density stays finite.
        facelessGranularDensityBase,
        facelessGranularDensityHigh,
        facelessGranularPitchScatterBase,
        facelessGranularPitchScatterHigh,
        // Has the narrowest frequency range in the table, 45 to 220 Hz: a stored 440 derives as
        // 220.
        facelessFormantFallbackHz,
        // In cents and signed, an octave either way: 1200 cents double a frequency and -1200 halve
        // it.
        facelessFormantDetuneBaseCents,
        facelessFormantDetuneHighCents,
        // A signed rate, -20 to 20 Hz, so code that advances a phase by it must handle a step
        // backwards. The barber and flange rates have the same range.
        facelessMultiRateRateHz,
        facelessMultiRateDepthMs,
        facelessMultiRateSpread,
        facelessBarberRateHz,
        facelessBarberDepthMs,
        facelessBarberBaseDelayMs,
        // Stops at 0.95: a loop with a gain below 1 dies away, while at 1 or more it would hold or
        // grow.
        facelessBarberFeedback,
        facelessBarberStereoOffset,
        facelessFlangeRateHz,
        facelessFlangeModDepthMs,
        // May be negative, which inverts the fed-back signal; the magnitude stays at or below 0.95
        // either way. facelessFlangeFeedbackMax has the same bounds.
        facelessFlangeFeedbackBase,
        facelessFlangeFeedbackMax,
        // Uses a plain range and not the cutoff rule, because clampFacelessTuning takes neither a
        // sample rate nor the values derived so far.
        facelessFlangeLpCutoffMax,
        facelessFlangeLpCutoffMin,
        facelessStochasticDepthMs,
        // The four wander times start at 1 ms, so none of them can be zero.
        facelessStochasticWanderMinMs,
        facelessStochasticWanderMaxMs,
        facelessStochasticWanderMinFastMs,
        facelessStochasticWanderMaxFastMs,
        facelessPhaseVocoderDetuneBaseCents,
        // Must remain the last name: isWellFormed takes its value plus one, 134, as the number of
        // rows the table has to have. A field added behind it needs that check changed too.
        facelessPhaseVocoderDetuneHighCents,
    };
};

namespace tuningtable
{
using F = TuningFieldIds;
using Family = TuningFamily;
using Read = TuningRead;

/** Upper bound of the frequencies that have no tighter natural limit. */
constexpr float maxHz = 100000.0f;

// The -1 marks that no other field is involved; isWellFormed looks at dep only for the two rules
// that use it.
constexpr TuningClamp within (float lo, float hi) noexcept { return { TuningClamp::Rule::range, lo, hi, -1 }; }
// The bounds are zero because they are not read: clampDerivedTuning works them out from the sample
// rate.
constexpr TuningClamp cutoff() noexcept { return { TuningClamp::Rule::cutoff, 0.0f, 0.0f, -1 }; }
// The zero for lo is read only when clampDerivedTuning is called without the values derived so
// far; otherwise the bounding field takes its place.
constexpr TuningClamp atLeastField (int field, float hi) noexcept { return { TuningClamp::Rule::atLeastField, 0.0f, hi, field }; }
// Takes its arguments in the opposite order to atLeastField, lower bound first and then the field.
// The zero for hi is not read under this rule.
constexpr TuningClamp upToField (float lo, int field) noexcept { return { TuningClamp::Rule::upToField, lo, 0.0f, field }; }

// clang-format off
inline constexpr TuningFieldRow rows[] = {
    { F::rateSmoothingMs,                     "rateSmoothingMs",                     20.0f,    within (0.0f, 1000.0f),                         Family::common,      Read::plain },
    { F::depthSmoothingMs,                    "depthSmoothingMs",                    50.0f,    within (0.0f, 2000.0f),                         Family::common,      Read::plain },
    { F::depthRateLimit,                      "depthRateLimit",                      2.0f,     within (0.0f, 1000.0f),                         Family::common,      Read::plain },
    { F::centreDelaySmoothingMs,              "centreDelaySmoothingMs",              60.0f,    within (0.0f, 2000.0f),                         Family::common,      Read::plain },
    { F::colorSmoothingMs,                    "colorSmoothingMs",                    20.0f,    within (0.0f, 1000.0f),                         Family::common,      Read::plain },
    { F::widthSmoothingMs,                    "widthSmoothingMs",                    20.0f,    within (0.0f, 1000.0f),                         Family::common,      Read::plain },
    { F::centreDelayBaseMs,                   "centreDelayBaseMs",                   8.0f,     within (0.0f, 100.0f),                          Family::common,      Read::plain },
    { F::centreDelayScale,                    "centreDelayScale",                    10.0f,    within (-100.0f, 100.0f),                       Family::common,      Read::plain },
    { F::hpfCutoffHz,                         "hpfCutoffHz",                         30.0f,    cutoff(),                                       Family::common,      Read::plain },
    { F::hpfQ,                                "hpfQ",                                0.707f,   within (0.1f, 20.0f),                           Family::common,      Read::plain },
    { F::lpfCutoffHz,                         "lpfCutoffHz",                         20000.0f, cutoff(),                                       Family::common,      Read::plain },
    { F::lpfQ,                                "lpfQ",                                0.707f,   within (0.1f, 20.0f),                           Family::common,      Read::plain },
    { F::preEmphasisFreqHz,                   "preEmphasisFreqHz",                   3000.0f,  cutoff(),                                       Family::common,      Read::plain },
    { F::preEmphasisQ,                        "preEmphasisQ",                        0.707f,   within (0.1f, 20.0f),                           Family::common,      Read::plain },
    { F::preEmphasisGain,                     "preEmphasisGain",                     1.2f,     within (0.01f, 16.0f),                          Family::common,      Read::plain },
    { F::preEmphasisLevelSmoothing,           "preEmphasisLevelSmoothing",           0.95f,    within (0.0f, 1.0f),                            Family::common,      Read::plain },
    { F::preEmphasisQuietThreshold,           "preEmphasisQuietThreshold",           0.125f,   within (0.0f, 10.0f),                           Family::common,      Read::plain },
    { F::preEmphasisMaxAmount,                "preEmphasisMaxAmount",                0.5f,     within (0.0f, 4.0f),                            Family::common,      Read::plain },
    { F::compressorAttackMs,                  "compressorAttackMs",                  50.0f,    within (0.1f, 5000.0f),                         Family::common,      Read::plain },
    { F::compressorReleaseMs,                 "compressorReleaseMs",                 200.0f,   within (0.1f, 5000.0f),                         Family::common,      Read::plain },
    { F::compressorThresholdDb,               "compressorThresholdDb",               -6.0f,    within (-96.0f, 24.0f),                         Family::common,      Read::plain },
    { F::compressorRatio,                     "compressorRatio",                     4.0f,     within (1.0f, 100.0f),                          Family::common,      Read::plain },
    { F::saturationDriveScale,                "saturationDriveScale",                3.0f,     within (0.0f, 100.0f),                          Family::common,      Read::plain },

    { F::greenBloomExponent,                  "greenBloomExponent",                  1.6f,     within (0.1f, 4.0f),                            Family::greenBloom,  Read::plain },
    { F::greenBloomDepthScale,                "greenBloomDepthScale",                0.12f,    within (0.0f, 10.0f),                           Family::greenBloom,  Read::plain },
    { F::greenBloomCentreOffsetMs,            "greenBloomCentreOffsetMs",            0.6f,     within (0.0f, 50.0f),                           Family::greenBloom,  Read::plain },
    { F::greenBloomCutoffMaxHz,               "greenBloomCutoffMaxHz",               18000.0f, within (20.0f, maxHz),                          Family::greenBloom,  Read::plain },
    { F::greenBloomCutoffMinHz,               "greenBloomCutoffMinHz",               2600.0f,  upToField (20.0f, F::greenBloomCutoffMaxHz),    Family::greenBloom,  Read::plain },
    { F::greenBloomWetBlend,                  "greenBloomWetBlend",                  0.48f,    within (0.0f, 1.0f),                            Family::greenBloom,  Read::plain },
    { F::greenBloomGain,                      "greenBloomGain",                      0.05f,    within (0.0f, 10.0f),                           Family::greenBloom,  Read::plain },

    { F::blueFocusExponent,                   "blueFocusExponent",                   1.35f,    within (0.1f, 4.0f),                            Family::blue,        Read::plain },
    { F::blueFocusHpMinHz,                    "blueFocusHpMinHz",                    70.0f,    within (20.0f, maxHz),                          Family::blue,        Read::plain },
    { F::blueFocusHpMaxHz,                    "blueFocusHpMaxHz",                    520.0f,   atLeastField (F::blueFocusHpMinHz, maxHz),      Family::blue,        Read::plain },
    { F::blueFocusLpMaxHz,                    "blueFocusLpMaxHz",                    18000.0f, within (20.0f, maxHz),                          Family::blue,        Read::plain },
    { F::blueFocusLpMinHz,                    "blueFocusLpMinHz",                    7200.0f,  upToField (20.0f, F::blueFocusLpMaxHz),         Family::blue,        Read::plain },
    { F::bluePresenceFreqMinHz,               "bluePresenceFreqMinHz",               2200.0f,  within (20.0f, maxHz),                          Family::blue,        Read::plain },
    { F::bluePresenceFreqMaxHz,               "bluePresenceFreqMaxHz",               3600.0f,  atLeastField (F::bluePresenceFreqMinHz, maxHz), Family::blue,        Read::plain },
    { F::bluePresenceQMin,                    "bluePresenceQMin",                    0.75f,    within (0.1f, 20.0f),                           Family::blue,        Read::plain },
    { F::bluePresenceQMax,                    "bluePresenceQMax",                    1.1f,     atLeastField (F::bluePresenceQMin, 20.0f),      Family::blue,        Read::plain },
    { F::bluePresenceGainMaxDb,               "bluePresenceGainMaxDb",               4.8f,     within (0.0f, 48.0f),                           Family::blue,        Read::plain },
    { F::blueFocusWetBlend,                   "blueFocusWetBlend",                   0.68f,    within (0.0f, 1.0f),                            Family::blue,        Read::plain },
    { F::blueFocusOutputGain,                 "blueFocusOutputGain",                 0.04f,    within (0.0f, 10.0f),                           Family::blue,        Read::plain },

    { F::purpleWarpA,                         "purpleWarpA",                         0.35f,    within (0.0f, 100.0f),                          Family::purpleWarp,  Read::plain },
    { F::purpleWarpB,                         "purpleWarpB",                         0.18f,    within (0.0f, 100.0f),                          Family::purpleWarp,  Read::plain },
    { F::purpleWarpKBase,                     "purpleWarpKBase",                     2.0f,     within (0.1f, 100.0f),                          Family::purpleWarp,  Read::plain },
    { F::purpleWarpKScale,                    "purpleWarpKScale",                    1.0f,     within (0.0f, 100.0f),                          Family::purpleWarp,  Read::plain },
    { F::purpleWarpDelaySmoothingMs,          "purpleWarpDelaySmoothingMs",          20.0f,    within (0.0f, 2000.0f),                         Family::purpleWarp,  Read::plain },

    { F::purpleOrbitEccentricity,             "purpleOrbitEccentricity",             0.6f,     within (0.0f, 10.0f),                           Family::purpleOrbit, Read::plain },
    { F::purpleOrbitThetaRateBaseHz,          "purpleOrbitThetaRateBaseHz",          0.01f,    within (0.0f, 100.0f),                          Family::purpleOrbit, Read::plain },
    { F::purpleOrbitThetaRateScaleHz,         "purpleOrbitThetaRateScaleHz",         0.09f,    within (0.0f, 100.0f),                          Family::purpleOrbit, Read::plain },
    { F::purpleOrbitThetaRate2Ratio,          "purpleOrbitThetaRate2Ratio",          1.3f,     within (0.1f, 100.0f),                          Family::purpleOrbit, Read::plain },
    { F::purpleOrbitEccentricity2Ratio,       "purpleOrbitEccentricity2Ratio",       0.8f,     within (0.0f, 10.0f),                           Family::purpleOrbit, Read::plain },
    { F::purpleOrbitMix1,                     "purpleOrbitMix1",                     0.6f,     within (0.0f, 1.0f),                            Family::purpleOrbit, Read::plain },
    { F::purpleOrbitStereoThetaOffset,        "purpleOrbitStereoThetaOffset",        0.25f,    within (-6.2831853f, 6.2831853f),               Family::purpleOrbit, Read::plain },
    { F::purpleOrbitDelaySmoothingMs,         "purpleOrbitDelaySmoothingMs",         20.0f,    within (0.0f, 2000.0f),                         Family::purpleOrbit, Read::plain },

    { F::blackNqDepthBase,                    "blackNqDepthBase",                    0.6f,     within (0.0f, 10.0f),                           Family::blackNq,     Read::plain },
    { F::blackNqDepthScale,                   "blackNqDepthScale",                   1.0f,     within (0.0f, 10.0f),                           Family::blackNq,     Read::plain },
    { F::blackNqDelayGlideMs,                 "blackNqDelayGlideMs",                 2.5f,     within (0.0f, 2000.0f),                         Family::blackNq,     Read::plain },

    { F::blackHqTap2MixBase,                  "blackHqTap2MixBase",                  0.18f,    within (0.0f, 1.0f),                            Family::blackHq,     Read::plain },
    { F::blackHqTap2MixScale,                 "blackHqTap2MixScale",                 0.32f,    within (0.0f, 10.0f),                           Family::blackHq,     Read::plain },
    { F::blackHqSecondTapDepthBase,           "blackHqSecondTapDepthBase",           0.55f,    within (0.0f, 10.0f),                           Family::blackHq,     Read::plain },
    { F::blackHqSecondTapDepthScale,          "blackHqSecondTapDepthScale",          0.7f,     within (0.0f, 10.0f),                           Family::blackHq,     Read::plain },
    { F::blackHqSecondTapDelayOffsetBase,     "blackHqSecondTapDelayOffsetBase",     0.2f,     within (0.0f, 1000.0f),                         Family::blackHq,     Read::plain },
    { F::blackHqSecondTapDelayOffsetScale,    "blackHqSecondTapDelayOffsetScale",    2.0f,     within (0.0f, 1000.0f),                         Family::blackHq,     Read::plain },

    { F::bbdDelaySmoothingMs,                 "bbdDelaySmoothingMs",                 20.0f,    within (0.0f, 2000.0f),                         Family::bbd,         Read::plain },
    { F::bbdDelayMinMs,                       "bbdDelayMinMs",                       8.0f,     within (0.0f, 100.0f),                          Family::bbd,         Read::plain },
    { F::bbdDelayMaxMs,                       "bbdDelayMaxMs",                       100.0f,   atLeastField (F::bbdDelayMinMs, 500.0f),        Family::bbd,         Read::plain },
    { F::bbdCentreBaseMs,                     "bbdCentreBaseMs",                     16.0f,    within (0.0f, 100.0f),                          Family::bbd,         Read::plain },
    { F::bbdCentreScale,                      "bbdCentreScale",                      2.0f,     within (-100.0f, 100.0f),                       Family::bbd,         Read::plain },
    { F::bbdDepthMs,                          "bbdDepthMs",                          12.0f,    within (0.0f, 100.0f),                          Family::bbd,         Read::plain },
    { F::bbdClockSmoothingMs,                 "bbdClockSmoothingMs",                 20.0f,    within (0.0f, 2000.0f),                         Family::bbd,         Read::plain },
    { F::bbdFilterSmoothingMs,                "bbdFilterSmoothingMs",                10.0f,    within (0.0f, 2000.0f),                         Family::bbd,         Read::plain },
    { F::bbdFilterCutoffMinHz,                "bbdFilterCutoffMinHz",                3000.0f,  within (20.0f, maxHz),                          Family::bbd,         Read::plain },
    { F::bbdFilterCutoffMaxHz,                "bbdFilterCutoffMaxHz",                9000.0f,  atLeastField (F::bbdFilterCutoffMinHz, maxHz),  Family::bbd,         Read::plain },
    { F::bbdFilterCutoffScale,                "bbdFilterCutoffScale",                0.45f,    within (0.0f, 100.0f),                          Family::bbd,         Read::plain },
    { F::bbdClockMinHz,                       "bbdClockMinHz",                       6000.0f,  within (20.0f, 1.0e7f),                         Family::bbd,         Read::plain },
    { F::bbdClockMaxRatio,                    "bbdClockMaxRatio",                    0.9f,     within (0.0f, 1.0f),                            Family::bbd,         Read::plain },
    { F::bbdStages,                           "bbdStages",                           1024.0f,  within (256.0f, 2048.0f),                       Family::bbd,         Read::plain },
    { F::bbdFilterMaxRatio,                   "bbdFilterMaxRatio",                   0.22f,    within (0.1f, 0.5f),                            Family::bbd,         Read::plain },

    { F::tapeDelaySmoothingMs,                "tapeDelaySmoothingMs",                90.0f,    within (0.0f, 5000.0f),                         Family::tape,        Read::plain },
    { F::tapeCentreBaseMs,                    "tapeCentreBaseMs",                    16.0f,    within (0.0f, 100.0f),                          Family::tape,        Read::plain },
    { F::tapeCentreScale,                     "tapeCentreScale",                     2.0f,     within (-100.0f, 100.0f),                       Family::tape,        Read::plain },
    { F::tapeToneMaxHz,                       "tapeToneMaxHz",                       16000.0f, within (20.0f, maxHz),                          Family::tape,        Read::plain },
    { F::tapeToneMinHz,                       "tapeToneMinHz",                       12000.0f, within (20.0f, maxHz),                          Family::tape,        Read::plain },
    { F::tapeToneSmoothingCoeff,              "tapeToneSmoothingCoeff",              0.25f,    within (0.01f, 1000.0f),                        Family::tape,        Read::toneSmoothing },
    { F::tapeDriveScale,                      "tapeDriveScale",                      0.35f,    within (0.0f, 100.0f),                          Family::tape,        Read::plain },
    { F::tapeLfoRatioScale,                   "tapeLfoRatioScale",                   0.05f,    within (-10.0f, 10.0f),                         Family::tape,        Read::plain },
    { F::tapeLfoModSmoothingCoeff,            "tapeLfoModSmoothingCoeff",            0.008f,   within (0.0f, 1.0f),                            Family::tape,        Read::plain },
    { F::tapeRatioSmoothingCoeff,             "tapeRatioSmoothingCoeff",             0.004f,   within (0.0f, 1.0f),                            Family::tape,        Read::plain },
    { F::tapePhaseDampingMirror,              nullptr,                               0.6188f,  within (0.0f, 1.0f),                            Family::tape,        Read::mirror },
    { F::tapePhaseDampingPerSec,              "tapePhaseDampingPerSec",              0.6188f,  within (0.0f, 1.0f),                            Family::tape,        Read::dampingPerSec },
    { F::tapeWowFreqBase,                     "tapeWowFreqBase",                     0.33f,    within (0.0f, 100.0f),                          Family::tape,        Read::plain },
    { F::tapeWowFreqSpread,                   "tapeWowFreqSpread",                   0.03f,    within (-100.0f, 100.0f),                       Family::tape,        Read::plain },
    { F::tapeFlutterFreqBase,                 "tapeFlutterFreqBase",                 5.8f,     within (0.0f, 1000.0f),                         Family::tape,        Read::plain },
    { F::tapeFlutterFreqSpread,               "tapeFlutterFreqSpread",               0.2f,     within (-1000.0f, 1000.0f),                     Family::tape,        Read::plain },
    { F::tapeWowDepthBase,                    "tapeWowDepthBase",                    0.0022f,  within (0.0f, 1.0f),                            Family::tape,        Read::plain },
    { F::tapeWowDepthSpread,                  "tapeWowDepthSpread",                  0.0002f,  within (-1.0f, 1.0f),                           Family::tape,        Read::plain },
    { F::tapeFlutterDepthBase,                "tapeFlutterDepthBase",                0.0011f,  within (0.0f, 1.0f),                            Family::tape,        Read::plain },
    { F::tapeFlutterDepthSpread,              "tapeFlutterDepthSpread",              0.0001f,  within (-1.0f, 1.0f),                           Family::tape,        Read::plain },
    { F::tapeRatioMin,                        "tapeRatioMin",                        0.96f,    within (0.25f, 4.0f),                           Family::tape,        Read::plain },
    { F::tapeRatioMax,                        "tapeRatioMax",                        1.04f,    within (0.25f, 4.0f),                           Family::tape,        Read::plain },
    { F::tapeWetGain,                         "tapeWetGain",                         1.05f,    within (0.0f, 16.0f),                           Family::tape,        Read::plain },
    { F::tapeHermiteTension,                  "tapeHermiteTension",                  0.75f,    within (0.0f, 1.0f),                            Family::tape,        Read::plain },

    { F::facelessGranularGrainSizeMs,         "facelessGranularGrainSizeMs",         28.0f,    within (1.0f, 200.0f),                          Family::faceless,    Read::plain },
    { F::facelessGranularTimeScatterMs,       "facelessGranularTimeScatterMs",       12.0f,    within (0.0f, 200.0f),                          Family::faceless,    Read::plain },
    { F::facelessGranularStereoSpread,        "facelessGranularStereoSpread",        0.75f,    within (0.0f, 1.0f),                            Family::faceless,    Read::plain },
    { F::facelessGranularDensityBase,         "facelessGranularDensityBase",         18.0f,    within (0.1f, 500.0f),                          Family::faceless,    Read::plain },
    { F::facelessGranularDensityHigh,         "facelessGranularDensityHigh",         48.0f,    within (0.1f, 500.0f),                          Family::faceless,    Read::plain },
    { F::facelessGranularPitchScatterBase,    "facelessGranularPitchScatterBase",    5.0f,     within (0.0f, 1200.0f),                         Family::faceless,    Read::plain },
    { F::facelessGranularPitchScatterHigh,    "facelessGranularPitchScatterHigh",    28.0f,    within (0.0f, 1200.0f),                         Family::faceless,    Read::plain },
    { F::facelessFormantFallbackHz,           "facelessFormantFallbackHz",           100.0f,   within (45.0f, 220.0f),                         Family::faceless,    Read::plain },
    { F::facelessFormantDetuneBaseCents,      "facelessFormantDetuneBaseCents",      5.0f,     within (-1200.0f, 1200.0f),                     Family::faceless,    Read::plain },
    { F::facelessFormantDetuneHighCents,      "facelessFormantDetuneHighCents",      20.0f,    within (-1200.0f, 1200.0f),                     Family::faceless,    Read::plain },
    { F::facelessMultiRateRateHz,             "facelessMultiRateRateHz",             0.6f,     within (-20.0f, 20.0f),                         Family::faceless,    Read::plain },
    { F::facelessMultiRateDepthMs,            "facelessMultiRateDepthMs",            7.0f,     within (0.0f, 50.0f),                           Family::faceless,    Read::plain },
    { F::facelessMultiRateSpread,             "facelessMultiRateSpread",             1.0f,     within (0.0f, 4.0f),                            Family::faceless,    Read::plain },
    { F::facelessBarberRateHz,                "facelessBarberRateHz",                0.15f,    within (-20.0f, 20.0f),                         Family::faceless,    Read::plain },
    { F::facelessBarberDepthMs,               "facelessBarberDepthMs",               3.5f,     within (0.0f, 50.0f),                           Family::faceless,    Read::plain },
    { F::facelessBarberBaseDelayMs,           "facelessBarberBaseDelayMs",           2.0f,     within (0.0f, 50.0f),                           Family::faceless,    Read::plain },
    { F::facelessBarberFeedback,              "facelessBarberFeedback",              0.22f,    within (0.0f, 0.95f),                           Family::faceless,    Read::plain },
    { F::facelessBarberStereoOffset,          "facelessBarberStereoOffset",          0.25f,    within (0.0f, 1.0f),                            Family::faceless,    Read::plain },
    { F::facelessFlangeRateHz,                "facelessFlangeRateHz",                0.5f,     within (-20.0f, 20.0f),                         Family::faceless,    Read::plain },
    { F::facelessFlangeModDepthMs,            "facelessFlangeModDepthMs",            8.0f,     within (0.0f, 50.0f),                           Family::faceless,    Read::plain },
    { F::facelessFlangeFeedbackBase,          "facelessFlangeFeedbackBase",          0.3f,     within (-0.95f, 0.95f),                         Family::faceless,    Read::plain },
    { F::facelessFlangeFeedbackMax,           "facelessFlangeFeedbackMax",           0.72f,    within (-0.95f, 0.95f),                         Family::faceless,    Read::plain },
    { F::facelessFlangeLpCutoffMax,           "facelessFlangeLpCutoffMax",           4200.0f,  within (20.0f, 20000.0f),                       Family::faceless,    Read::plain },
    { F::facelessFlangeLpCutoffMin,           "facelessFlangeLpCutoffMin",           1400.0f,  within (20.0f, 20000.0f),                       Family::faceless,    Read::plain },
    { F::facelessStochasticDepthMs,           "facelessStochasticDepthMs",           8.0f,     within (0.0f, 50.0f),                           Family::faceless,    Read::plain },
    { F::facelessStochasticWanderMinMs,       "facelessStochasticWanderMinMs",       300.0f,   within (1.0f, 10000.0f),                        Family::faceless,    Read::plain },
    { F::facelessStochasticWanderMaxMs,       "facelessStochasticWanderMaxMs",       1400.0f,  within (1.0f, 10000.0f),                        Family::faceless,    Read::plain },
    { F::facelessStochasticWanderMinFastMs,   "facelessStochasticWanderMinFastMs",   60.0f,    within (1.0f, 10000.0f),                        Family::faceless,    Read::plain },
    { F::facelessStochasticWanderMaxFastMs,   "facelessStochasticWanderMaxFastMs",   350.0f,   within (1.0f, 10000.0f),                        Family::faceless,    Read::plain },
    { F::facelessPhaseVocoderDetuneBaseCents, "facelessPhaseVocoderDetuneBaseCents", 8.0f,     within (-1200.0f, 1200.0f),                     Family::faceless,    Read::plain },
    { F::facelessPhaseVocoderDetuneHighCents, "facelessPhaseVocoderDetuneHighCents", 35.0f,    within (-1200.0f, 1200.0f),                     Family::faceless,    Read::plain },
};
// clang-format on
} // namespace tuningtable

/** The ids, the rows and what is counted from them. */
struct TuningFields : TuningFieldIds
{
    // A reference to the table, not a copy, so EngineInternals::rows and tuningtable::rows are the
    // same array.
    static constexpr auto& rows = tuningtable::rows;
    // Counted from the rows and not from the enum, so isWellFormed can compare the two: 134.
    static constexpr int numFields = (int) std::size (tuningtable::rows);

    /** The fields before the faceless block: the ones the defaults document
        carries and the engine derives. */
    static constexpr int numDocumentFields = []
    {
        // Stops at the first faceless row, giving 103. The result is also that row's index, which
        // TuningDeriver uses as firstFaceless.
        int n = 0;
        // The index is tested before the row is read; without that, a table with no faceless row
        // would be read past its end, which a constant expression does not allow.
        while (n < numFields && ! rows[n].isFaceless())
            ++n;
        return n;
    }();

    /** The keys an "internals" object of the defaults document holds. */
    static constexpr int numDocumentKeys = []
    {
        // One less than the number of document fields, 102, since the mirror has no key and so
        // nothing of its own to store.
        int n = 0;
        for (int i = 0; i < numDocumentFields; ++i)
            n += rows[i].key != nullptr ? 1 : 0;
        return n;
    }();

    /** The keyless field that follows field (the row before it). */
    static constexpr int mirrorOf (int field) noexcept { return field - 1; }
    /** The field a mirror row follows (the row after it). */
    static constexpr int mirrorSource (int mirror) noexcept { return mirror + 1; }

    // Returns false at the first broken rule. It is constexpr, so the assertion below can run it
    // during compilation; a rule that other code relies on belongs here and not in a runtime
    // check.
    static constexpr bool isWellFormed() noexcept
    {
        // Catches a name without a row or a row without a name before the loop compares ids. With
        // one name added and its row forgotten, the last id plus one is 135 against 134 rows.
        if (numFields != facelessPhaseVocoderDetuneHighCents + 1)
            return false;
        for (int i = 0; i < numFields; ++i)
        {
            const auto& row = rows[i];
            // This makes rows[field] valid for lookup by id everywhere else, with no search.
            if (row.field != i)
                return false;
            // The faceless block closes the table; its fields are held to plain ranges.
            if (i >= numDocumentFields && ! (row.isFaceless() && row.clamp.rule == TuningClamp::Rule::range))
                return false;
            // Tests both directions at once: a mirror with a key fails, and so does any other row
            // without one. Code that reads keys can therefore take null to mean a mirror.
            if ((row.key == nullptr) != (row.read == TuningRead::mirror))
                return false;
            // A mirror sits right before the field it follows.
            if (row.read == TuningRead::mirror
                && (i + 1 >= numDocumentFields || rows[mirrorSource (i)].read != TuningRead::dampingPerSec))
                return false;
            // The counterpart of the check above: a damping row must have its mirror before it.
            // Testing i == 0 first keeps mirrorOf from giving -1.
            if (row.read == TuningRead::dampingPerSec && (i == 0 || rows[mirrorOf (i)].read != TuningRead::mirror))
                return false;
            // A clamp bounded by another field reads an earlier derived one.
            const bool byField = row.clamp.rule == TuningClamp::Rule::atLeastField || row.clamp.rule == TuningClamp::Rule::upToField;
            // The strict comparison also refuses a field bounded by itself, and a dep of -1 fails
            // the first half. This is what lets deriveTuning work in a single upward pass.
            if (byField && ! (row.clamp.dep >= 0 && row.clamp.dep < i))
                return false;
        }
        // Defaults are not compared with their own clamps here, so a default outside its range
        // would compile and then be cut when derived.
        return true;
    }
};

// Stands after the struct because a constexpr member function cannot be evaluated until its class
// is complete. A table that breaks a rule stops the build wherever this header is included, the
// resource generator among them.
static_assert (TuningFields::isWellFormed(), "the tuning rows must follow the enum, with the faceless block last");
