/*
 * Holds the numbers and key names behind the factory sound as constant tables, with two functions
 * that compute from them. Each table is a function-local static returned by const reference, so
 * callers share one copy and need no set-up call. getFactoryInternalsValue finds a row by its
 * index field, while rateParameterForHz takes the first tuning row by position. The per-engine
 * tables carry no key in their rows: position alone tells the engines apart, in the order green,
 * blue, red, purple, black, so reordering one means reordering the others.
 */
#include "FactoryDefaultsTable.h"

#include <algorithm>
#include <cmath>

namespace marivolute::factorydefaults
{
// Indices run from 0 to 22 and then from 64 to 102: 23 plus 39 rows, the 62 in the type. A row too
// many fails to compile, but a row too few compiles and leaves a value-initialised row at the end,
// so the size must change with the rows. Nothing ties these numbers to getInternalsOverrides:
// index 3 is 60 here and 152.4 in its red column, so an edit in one table does not reach the
// other.
const std::array<RedField, 62>& getRedFields() noexcept
{
    static const std::array<RedField, 62> table { {
        { 0, 23.1f, 23.1f },       // rateSmoothingMs
        { 1, 43.2f, 43.2f },       // depthSmoothingMs
        { 2, 5.0f, 5.0f },         // depthRateLimit
        { 3, 60.0f, 60.0f },       // centreDelaySmoothingMs
        { 4, 127.4f, 110.0f },     // colorSmoothingMs
        { 5, 98.7f, 90.0f },       // widthSmoothingMs
        { 6, 9.3f, 9.3f },         // centreDelayBaseMs
        { 7, 1.6f, 1.6f },         // centreDelayScale
        { 8, 82.2f, 45.0f },       // hpfCutoffHz
        { 9, 1.184f, 0.9f },       // hpfQ
        { 10, 17000.0f, 19500.0f }, // lpfCutoffHz
        { 11, 0.95f, 0.8f },       // lpfQ
        { 12, 1502.0f, 3200.0f },  // preEmphasisFreqHz
        { 13, 1.706f, 0.8f },      // preEmphasisQ
        { 14, 1.343f, 1.15f },     // preEmphasisGain
        { 15, 0.866f, 0.9f },      // preEmphasisLevelSmoothing
        { 16, 0.535f, 0.2f },      // preEmphasisQuietThreshold
        { 17, 0.961f, 0.35f },     // preEmphasisMaxAmount
        { 18, 19.4f, 18.0f },      // compressorAttackMs
        { 19, 141.9f, 160.0f },    // compressorReleaseMs
        { 20, -12.0f, -10.0f },    // compressorThresholdDb
        { 21, 2.8f, 2.4f },        // compressorRatio
        { 22, 1.65f, 1.65f },      // saturationDriveScale
        { 64, 52.2f, 52.2f },      // bbdDelaySmoothingMs
        { 65, 5.9f, 5.9f },        // bbdDelayMinMs
        { 66, 86.9f, 86.9f },      // bbdDelayMaxMs
        { 67, 14.7f, 14.7f },      // bbdCentreBaseMs
        { 68, 3.28f, 3.28f },      // bbdCentreScale
        { 69, 13.2f, 13.2f },      // bbdDepthMs
        { 70, 41.7f, 41.7f },      // bbdClockSmoothingMs
        { 71, 46.7f, 46.7f },      // bbdFilterSmoothingMs
        { 72, 3000.0f, 3000.0f },  // bbdFilterCutoffMinHz
        { 73, 16000.0f, 16000.0f }, // bbdFilterCutoffMaxHz
        { 74, 0.62f, 0.62f },      // bbdFilterCutoffScale
        { 75, 6000.0f, 6000.0f },  // bbdClockMinHz
        { 76, 1.0f, 1.0f },        // bbdClockMaxRatio
        { 77, 1024.0f, 1024.0f },  // bbdStages
        { 78, 0.42f, 0.42f },      // bbdFilterMaxRatio
        { 79, 90.0f, 90.0f },      // tapeDelaySmoothingMs
        { 80, 16.0f, 15.0f },      // tapeCentreBaseMs
        { 81, 2.0f, 2.6f },        // tapeCentreScale
        { 82, 16000.0f, 20000.0f }, // tapeToneMaxHz
        { 83, 12000.0f, 14000.0f }, // tapeToneMinHz
        { 84, 0.25f, 0.337f },     // tapeToneSmoothingCoeff
        { 85, 0.35f, 0.22f },      // tapeDriveScale
        { 86, 0.05f, 0.045f },     // tapeLfoRatioScale
        { 87, 0.0015f, 0.0015f },  // tapeLfoModSmoothingCoeff
        { 88, 0.004f, 0.004f },    // tapeRatioSmoothingCoeff
        { 89, 1.0f, 1.0f },        // tapePhaseDampingMirror
        { 90, 1.0f, 1.0f },        // tapePhaseDampingPerSec
        { 91, 0.33f, 0.33f },      // tapeWowFreqBase
        { 92, 0.03f, 0.03f },      // tapeWowFreqSpread
        { 93, 5.8f, 5.8f },        // tapeFlutterFreqBase
        { 94, 0.2f, 0.2f },        // tapeFlutterFreqSpread
        { 95, 0.0022f, 0.0022f },  // tapeWowDepthBase
        { 96, 0.0002f, 0.0002f },  // tapeWowDepthSpread
        { 97, 0.0011f, 0.0011f },  // tapeFlutterDepthBase
        { 98, 0.0001f, 0.0001f },  // tapeFlutterDepthSpread
        { 99, 0.96f, 0.97f },      // tapeRatioMin
        { 100, 1.04f, 1.03f },     // tapeRatioMax
        { 101, 1.05f, 1.05f },     // tapeWetGain
        { 102, 0.75f, 0.75f },     // tapeHermiteTension
    } };
    return table;
}

// A sparse list: 23 rows for 0 to 22, ten between 23 and 41, and 27 from 64 to 101. An index
// without a row, such as 77, keeps the caller's default. Rows with one number in all four columns
// still matter, because they replace that default whichever set is asked for. The internals column
// repeats the red one except at index 85, where it holds 1.0 against 0.35.
const std::array<InternalsOverride, 60>& getInternalsOverrides() noexcept
{
    //                 index  shared    red       redHq     internals
    static const std::array<InternalsOverride, 60> table { {
        { 0, 20.0f, 23.1f, 23.1f, 23.1f },
        { 1, 150.0f, 43.2f, 43.2f, 43.2f },
        { 2, 0.25f, 5.0f, 5.0f, 5.0f },
        { 3, 150.0f, 152.4f, 152.4f, 152.4f },
        { 4, 20.0f, 127.4f, 110.0f, 127.4f },
        { 5, 20.0f, 98.7f, 90.0f, 98.7f },
        { 6, 8.0f, 9.3f, 9.3f, 9.3f },
        { 7, 10.0f, 1.6f, 1.6f, 1.6f },
        { 8, 30.0f, 82.2f, 45.0f, 82.2f },
        { 9, 0.707f, 1.184f, 0.9f, 1.184f },
        { 10, 20000.0f, 17000.0f, 19500.0f, 17000.0f },
        { 11, 0.707f, 0.95f, 0.8f, 0.95f },
        { 12, 3000.0f, 1502.0f, 3200.0f, 1502.0f },
        { 13, 0.707f, 1.706f, 0.8f, 1.706f },
        { 14, 1.2f, 1.343f, 1.15f, 1.343f },
        { 15, 0.95f, 0.866f, 0.9f, 0.866f },
        { 16, 0.125f, 0.535f, 0.2f, 0.535f },
        { 17, 0.5f, 0.961f, 0.35f, 0.961f },
        { 18, 50.0f, 19.4f, 18.0f, 19.4f },
        { 19, 200.0f, 141.9f, 160.0f, 141.9f },
        { 20, -6.0f, -12.0f, -10.0f, -12.0f },
        { 21, 4.0f, 2.8f, 2.4f, 2.8f },
        { 22, 3.0f, 1.92f, 1.65f, 1.92f },
        { 23, 1.28f, 1.28f, 1.28f, 1.28f },       // greenBloomExponent
        { 27, 2100.0f, 2100.0f, 2100.0f, 2100.0f }, // greenBloomCutoffMinHz
        { 28, 0.68f, 0.68f, 0.68f, 0.68f },       // greenBloomWetBlend
        { 29, 0.22f, 0.22f, 0.22f, 0.22f },       // greenBloomGain
        { 30, 1.22f, 1.22f, 1.22f, 1.22f },       // blueFocusExponent
        { 32, 560.0f, 560.0f, 560.0f, 560.0f },   // blueFocusHpMaxHz
        { 34, 6200.0f, 6200.0f, 6200.0f, 6200.0f }, // blueFocusLpMinHz
        { 39, 6.4f, 6.4f, 6.4f, 6.4f },           // bluePresenceGainMaxDb
        { 40, 0.8f, 0.8f, 0.8f, 0.8f },           // blueFocusWetBlend
        { 41, 0.13f, 0.13f, 0.13f, 0.13f },       // blueFocusOutputGain
        { 64, 20.0f, 52.2f, 52.2f, 52.2f },
        { 65, 8.0f, 5.9f, 5.9f, 5.9f },
        { 66, 100.0f, 86.9f, 86.9f, 86.9f },
        { 67, 16.0f, 14.7f, 14.7f, 14.7f },
        { 68, 2.0f, 3.28f, 3.28f, 3.28f },
        { 69, 12.0f, 13.2f, 13.2f, 13.2f },
        { 70, 20.0f, 41.7f, 41.7f, 41.7f },
        { 71, 10.0f, 46.7f, 46.7f, 46.7f },
        { 72, 1200.0f, 900.0f, 900.0f, 900.0f },
        { 73, 9000.0f, 16000.0f, 16000.0f, 16000.0f },
        { 74, 0.45f, 0.62f, 0.62f, 0.62f },
        { 75, 2000.0f, 1200.0f, 1200.0f, 1200.0f },
        { 76, 0.9f, 1.0f, 1.0f, 1.0f },
        { 78, 0.22f, 0.42f, 0.42f, 0.42f },
        { 79, 180.0f, 180.0f, 140.0f, 180.0f },
        { 80, 16.0f, 16.0f, 15.0f, 16.0f },
        { 81, 2.0f, 2.0f, 2.6f, 2.0f },
        { 82, 16000.0f, 16000.0f, 18500.0f, 16000.0f },
        { 83, 12000.0f, 12000.0f, 3200.0f, 12000.0f },
        { 84, 0.25f, 0.25f, 0.337f, 0.25f },
        { 85, 0.35f, 0.35f, 0.34f, 1.0f },
        { 86, 0.05f, 0.05f, 0.045f, 0.05f },
        { 87, 0.0015f, 0.0015f, 0.0015f, 0.0015f },
        { 90, 0.6188f, 0.6188f, 1.0f, 0.6188f },
        { 99, 0.96f, 0.96f, 0.97f, 0.96f },
        { 100, 1.04f, 1.04f, 1.03f, 1.04f },
        { 101, 1.15f, 1.15f, 1.08f, 1.15f },
    } };
    return table;
}

// Scans the rows in order and lets the first one with a matching index decide. Index 8 gives 45
// for redHq and 30 for shared; index 24 has no row, so builtInDefault comes back unchanged.
float getFactoryInternalsValue (int index, InternalsSet set, float builtInDefault) noexcept
{
    for (const auto& row : getInternalsOverrides())
    {
        if (row.index != index)
            continue;

        // There is no default label: a set outside these four leaves the switch, the scan runs on,
        // and builtInDefault is returned. A new enumerator therefore needs both a column and a
        // case here.
        switch (set)
        {
            case InternalsSet::shared:    return row.shared;
            case InternalsSet::red:       return row.red;
            case InternalsSet::redHq:     return row.redHq;
            case InternalsSet::internals: return row.internals;
        }
    }

    return builtInDefault;
}

// The rate row must stay first, because rateParameterForHz picks it by position and not by its
// name. It is also the one row with a bent curve, 4.35; the others have 1.0, a straight line.
const std::array<TuningEntry, 6>& getTuningEntries() noexcept
{
    static const std::array<TuningEntry, 6> table { {
        { "rate", 0.005, 20.0, 4.35, 1.0 },
        { "depth", 0.0, 1.0, 1.0, 1.0 },
        { "offset", 0.0, 180.0, 1.0, 1.0 },
        { "width", 0.0, 2.0, 1.0, 1.0 },
        { "color", 0.0, 1.0, 1.0, 1.0 },
        { "mix", 0.0, 1.0, 1.0, 1.0 },
    } };
    return table;
}

// Turns a frequency into the rate parameter's own units by undoing the curve: the position within
// the Hz limits is raised to 1 / curve. For 1 Hz, t is 0.995 / 19.995 = 0.0498, and 0.0498 to the
// power 1 / 4.35 is about 0.50, so 1 Hz lands halfway along the parameter's travel although it is
// only a twentieth of the way up in Hz.
double rateParameterForHz (double hz) noexcept
{
    const auto& rate = getTuningEntries()[0];
    const double lo = std::min (rate.min, rate.max);
    const double span = std::max (rate.min, rate.max) - lo;
    // Frequencies beyond the limits stick to the ends of the travel: 0 Hz gives t = 0 and 50 Hz
    // gives t = 1. The span is a divisor, so the two limits in the rate row must differ.
    const double t = std::clamp ((hz - lo) / span, 0.0, 1.0);
    return rateParameterMin + (rateParameterMax - rateParameterMin) * std::pow (t, 1.0 / std::max (rate.curve, 0.001));
}

// The number after the name matches a position in getEngineKeys: "Vintage (Red)" has 2, and key 2
// is "red". The last two columns stand the other way round from ProfileRow: "Core (Black)" ends in
// 0.28, 0.5 where the black profile ends in 0.5, 0.28. Rate is on another scale as well, 0.8 here
// against 4.77 there, so rows cannot be copied across as they are.
const std::array<FactoryPresetRow, 7>& getFactoryPresets() noexcept
{
    static const std::array<FactoryPresetRow, 7> table { {
        { "Classic (Green)", 0, false, 0.65, 0.21, 33.0, 1.5, 0.16, 0.5 },
        { "Vintage (Red)", 2, true, 0.62, 0.21, 56.0, 1.5, 0.5, 0.5 },
        { "Modern (Blue)", 1, true, 0.26, 0.53, 59.0, 1.0, 0.41, 0.5 },
        { "Psychedelic (Purple)", 3, false, 0.12, 0.52, 52.0, 2.0, 0.13, 0.69 },
        { "Core (Black)", 4, true, 0.8, 0.35, 41.0, 1.59, 0.28, 0.5 },
        { "Duck", 3, true, 10.0, 0.14, 50.0, 0.5, 0.1, 1.0 },
        { "Tessaline", 1, true, 2.0, 0.11, 33.0, 0.33, 0.65, 1.0 },
    } };
    return table;
}

// All five engines get the same row. Apart from rate, each value is the middle of its range in
// getTuningEntries, for example offset 90 in 0 to 180 and width 1 in 0 to 2.
const std::array<ProfileRow, 5>& getMappedProfiles() noexcept
{
    static const std::array<ProfileRow, 5> table { {
        { 1.0, 0.5, 90.0, 1.0, 0.5, 0.5 },
        { 1.0, 0.5, 90.0, 1.0, 0.5, 0.5 },
        { 1.0, 0.5, 90.0, 1.0, 0.5, 0.5 },
        { 1.0, 0.5, 90.0, 1.0, 0.5, 0.5 },
        { 1.0, 0.5, 90.0, 1.0, 0.5, 0.5 },
    } };
    return table;
}

const std::array<ProfileRow, 5>& getParameterUnitProfiles() noexcept
{
    //                rate  depth offset width mix   color
    static const std::array<ProfileRow, 5> table { {
        { 4.55, 0.21, 33.0, 1.5, 0.5, 0.4 },
        { 7.1, 0.74, 124.0, 1.27, 0.68, 0.58 },
        { 4.5, 0.21, 51.0, 1.12, 0.5, 1.0 },
        { 3.06, 0.52, 52.0, 1.41, 0.69, 0.13 },
        { 4.77, 0.35, 41.0, 1.59, 0.5, 0.28 },
    } };
    return table;
}

// PresetManager.cpp keeps its own list of these five names, engineKeyNames, in the same order; a
// renamed engine has to change in both.
const std::array<const char*, 5>& getEngineKeys() noexcept
{
    static const std::array<const char*, 5> keys { "green", "blue", "red", "purple", "black" };
    return keys;
}

const std::array<const char*, 17>& getCoreIds() noexcept
{
    static const std::array<const char*, 17> ids { "lagrange3", "lagrange5", "cubic", "thiran", "bbd", "tape",
                                                   "phase_warp", "orbit", "linear", "ensemble", "granular",
                                                   "formant", "multi_rate", "barber_pole", "flange",
                                                   "stochastic", "phase_vocoder" };
    return ids;
}

// The five plain keys come first and the five HQ keys follow in the same engine order, so an
// engine's HQ key sits five places after its plain one: red is 2, and "internalsRedHQ" is 7.
const std::array<const char*, 10>& getInternalsObjectKeys() noexcept
{
    static const std::array<const char*, 10> keys { "internalsGreen", "internalsBlue", "internalsRed",
                                                    "internalsPurple", "internalsBlack", "internalsGreenHQ",
                                                    "internalsBlueHQ", "internalsRedHQ", "internalsPurpleHQ",
                                                    "internalsBlackHQ" };
    return keys;
}
} // namespace marivolute::factorydefaults
