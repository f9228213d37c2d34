/*
 * Holds the factory numbers and names as constant tables, with two functions that compute results
 * from them. Each table is a function-local static handed out by const reference, so it is ready
 * at its first use whatever the order in which other statics are built. Several tables are tied
 * together by position alone: the engine order green, blue, red, purple, black runs through the
 * preset rows, the unit profiles and the internals object names, so a change of order has to be
 * made in all of them. The tuning rows carry their field id instead and do not depend on their
 * place.
 */
#include "FactoryDefaultsTable.h"
#include "TuningFields.h"

#include <algorithm>
#include <cmath>

namespace marivolute::factorydefaults
{
namespace
{
// Rows name their tuning field, so a row cannot drift onto its neighbour.
using F = TuningFieldIds;
} // namespace

// EngineInternals writes these rows into a record one by one, taking one quality's number from
// each. That loop does not keep the damping pair in step by itself, which is why
// tapePhaseDampingMirror and tapePhaseDampingPerSec both have a row: change the two together.
const std::array<RedField, 62>& getRedFields() noexcept
{
    // The array size has to follow the rows. One row too many fails to compile, but one too few
    // compiles and leaves an empty last row, which the loops over this table would still apply.
    static const std::array<RedField, 62> table { {
        { F::rateSmoothingMs, 23.1f, 23.1f },
        { F::depthSmoothingMs, 43.2f, 43.2f },
        { F::depthRateLimit, 5.0f, 5.0f },
        { F::centreDelaySmoothingMs, 60.0f, 60.0f },
        { F::colorSmoothingMs, 127.4f, 110.0f },
        { F::widthSmoothingMs, 98.7f, 90.0f },
        { F::centreDelayBaseMs, 9.3f, 9.3f },
        { F::centreDelayScale, 1.6f, 1.6f },
        { F::hpfCutoffHz, 82.2f, 45.0f },
        { F::hpfQ, 1.184f, 0.9f },
        { F::lpfCutoffHz, 17000.0f, 19500.0f },
        { F::lpfQ, 0.95f, 0.8f },
        { F::preEmphasisFreqHz, 1502.0f, 3200.0f },
        { F::preEmphasisQ, 1.706f, 0.8f },
        { F::preEmphasisGain, 1.343f, 1.15f },
        { F::preEmphasisLevelSmoothing, 0.866f, 0.9f },
        { F::preEmphasisQuietThreshold, 0.535f, 0.2f },
        { F::preEmphasisMaxAmount, 0.961f, 0.35f },
        { F::compressorAttackMs, 19.4f, 18.0f },
        { F::compressorReleaseMs, 141.9f, 160.0f },
        { F::compressorThresholdDb, -12.0f, -10.0f },
        { F::compressorRatio, 2.8f, 2.4f },
        { F::saturationDriveScale, 1.65f, 1.65f },
        { F::bbdDelaySmoothingMs, 52.2f, 52.2f },
        { F::bbdDelayMinMs, 5.9f, 5.9f },
        { F::bbdDelayMaxMs, 86.9f, 86.9f },
        { F::bbdCentreBaseMs, 14.7f, 14.7f },
        { F::bbdCentreScale, 3.28f, 3.28f },
        { F::bbdDepthMs, 13.2f, 13.2f },
        { F::bbdClockSmoothingMs, 41.7f, 41.7f },
        { F::bbdFilterSmoothingMs, 46.7f, 46.7f },
        { F::bbdFilterCutoffMinHz, 3000.0f, 3000.0f },
        { F::bbdFilterCutoffMaxHz, 16000.0f, 16000.0f },
        { F::bbdFilterCutoffScale, 0.62f, 0.62f },
        { F::bbdClockMinHz, 6000.0f, 6000.0f },
        { F::bbdClockMaxRatio, 1.0f, 1.0f },
        { F::bbdStages, 1024.0f, 1024.0f },
        { F::bbdFilterMaxRatio, 0.42f, 0.42f },
        { F::tapeDelaySmoothingMs, 90.0f, 90.0f },
        { F::tapeCentreBaseMs, 16.0f, 15.0f },
        { F::tapeCentreScale, 2.0f, 2.6f },
        { F::tapeToneMaxHz, 16000.0f, 20000.0f },
        { F::tapeToneMinHz, 12000.0f, 14000.0f },
        { F::tapeToneSmoothingCoeff, 0.25f, 0.337f },
        { F::tapeDriveScale, 0.35f, 0.22f },
        { F::tapeLfoRatioScale, 0.05f, 0.045f },
        { F::tapeLfoModSmoothingCoeff, 0.0015f, 0.0015f },
        { F::tapeRatioSmoothingCoeff, 0.004f, 0.004f },
        { F::tapePhaseDampingMirror, 1.0f, 1.0f },
        { F::tapePhaseDampingPerSec, 1.0f, 1.0f },
        { F::tapeWowFreqBase, 0.33f, 0.33f },
        { F::tapeWowFreqSpread, 0.03f, 0.03f },
        { F::tapeFlutterFreqBase, 5.8f, 5.8f },
        { F::tapeFlutterFreqSpread, 0.2f, 0.2f },
        { F::tapeWowDepthBase, 0.0022f, 0.0022f },
        { F::tapeWowDepthSpread, 0.0002f, 0.0002f },
        { F::tapeFlutterDepthBase, 0.0011f, 0.0011f },
        { F::tapeFlutterDepthSpread, 0.0001f, 0.0001f },
        { F::tapeRatioMin, 0.96f, 0.97f },
        { F::tapeRatioMax, 1.04f, 1.03f },
        { F::tapeWetGain, 1.05f, 1.05f },
        { F::tapeHermiteTension, 0.75f, 0.75f },
    } };
    return table;
}

// These numbers are separate from getRedFields, and a change in one table does not reach the
// other: centreDelaySmoothingMs is 152.4 under red here and 60 there. The internals column equals
// the red one except for tapeDriveScale, 1.0 against 0.35. Fields without a row, such as bbdStages
// and the damping mirror, get the caller's default from getFactoryInternalsValue.
const std::array<InternalsOverride, 60>& getInternalsOverrides() noexcept
{
    //                 index  shared    red       redHq     internals
    static const std::array<InternalsOverride, 60> table { {
        { F::rateSmoothingMs, 20.0f, 23.1f, 23.1f, 23.1f },
        { F::depthSmoothingMs, 150.0f, 43.2f, 43.2f, 43.2f },
        { F::depthRateLimit, 0.25f, 5.0f, 5.0f, 5.0f },
        { F::centreDelaySmoothingMs, 150.0f, 152.4f, 152.4f, 152.4f },
        { F::colorSmoothingMs, 20.0f, 127.4f, 110.0f, 127.4f },
        { F::widthSmoothingMs, 20.0f, 98.7f, 90.0f, 98.7f },
        { F::centreDelayBaseMs, 8.0f, 9.3f, 9.3f, 9.3f },
        { F::centreDelayScale, 10.0f, 1.6f, 1.6f, 1.6f },
        { F::hpfCutoffHz, 30.0f, 82.2f, 45.0f, 82.2f },
        { F::hpfQ, 0.707f, 1.184f, 0.9f, 1.184f },
        { F::lpfCutoffHz, 20000.0f, 17000.0f, 19500.0f, 17000.0f },
        { F::lpfQ, 0.707f, 0.95f, 0.8f, 0.95f },
        { F::preEmphasisFreqHz, 3000.0f, 1502.0f, 3200.0f, 1502.0f },
        { F::preEmphasisQ, 0.707f, 1.706f, 0.8f, 1.706f },
        { F::preEmphasisGain, 1.2f, 1.343f, 1.15f, 1.343f },
        { F::preEmphasisLevelSmoothing, 0.95f, 0.866f, 0.9f, 0.866f },
        { F::preEmphasisQuietThreshold, 0.125f, 0.535f, 0.2f, 0.535f },
        { F::preEmphasisMaxAmount, 0.5f, 0.961f, 0.35f, 0.961f },
        { F::compressorAttackMs, 50.0f, 19.4f, 18.0f, 19.4f },
        { F::compressorReleaseMs, 200.0f, 141.9f, 160.0f, 141.9f },
        { F::compressorThresholdDb, -6.0f, -12.0f, -10.0f, -12.0f },
        { F::compressorRatio, 4.0f, 2.8f, 2.4f, 2.8f },
        { F::saturationDriveScale, 3.0f, 1.92f, 1.65f, 1.92f },
        { F::greenBloomExponent, 1.28f, 1.28f, 1.28f, 1.28f },
        { F::greenBloomCutoffMinHz, 2100.0f, 2100.0f, 2100.0f, 2100.0f },
        { F::greenBloomWetBlend, 0.68f, 0.68f, 0.68f, 0.68f },
        { F::greenBloomGain, 0.22f, 0.22f, 0.22f, 0.22f },
        { F::blueFocusExponent, 1.22f, 1.22f, 1.22f, 1.22f },
        { F::blueFocusHpMaxHz, 560.0f, 560.0f, 560.0f, 560.0f },
        { F::blueFocusLpMinHz, 6200.0f, 6200.0f, 6200.0f, 6200.0f },
        { F::bluePresenceGainMaxDb, 6.4f, 6.4f, 6.4f, 6.4f },
        { F::blueFocusWetBlend, 0.8f, 0.8f, 0.8f, 0.8f },
        { F::blueFocusOutputGain, 0.13f, 0.13f, 0.13f, 0.13f },
        { F::bbdDelaySmoothingMs, 20.0f, 52.2f, 52.2f, 52.2f },
        { F::bbdDelayMinMs, 8.0f, 5.9f, 5.9f, 5.9f },
        { F::bbdDelayMaxMs, 100.0f, 86.9f, 86.9f, 86.9f },
        { F::bbdCentreBaseMs, 16.0f, 14.7f, 14.7f, 14.7f },
        { F::bbdCentreScale, 2.0f, 3.28f, 3.28f, 3.28f },
        { F::bbdDepthMs, 12.0f, 13.2f, 13.2f, 13.2f },
        { F::bbdClockSmoothingMs, 20.0f, 41.7f, 41.7f, 41.7f },
        { F::bbdFilterSmoothingMs, 10.0f, 46.7f, 46.7f, 46.7f },
        { F::bbdFilterCutoffMinHz, 1200.0f, 900.0f, 900.0f, 900.0f },
        { F::bbdFilterCutoffMaxHz, 9000.0f, 16000.0f, 16000.0f, 16000.0f },
        { F::bbdFilterCutoffScale, 0.45f, 0.62f, 0.62f, 0.62f },
        { F::bbdClockMinHz, 2000.0f, 1200.0f, 1200.0f, 1200.0f },
        { F::bbdClockMaxRatio, 0.9f, 1.0f, 1.0f, 1.0f },
        { F::bbdFilterMaxRatio, 0.22f, 0.42f, 0.42f, 0.42f },
        { F::tapeDelaySmoothingMs, 180.0f, 180.0f, 140.0f, 180.0f },
        { F::tapeCentreBaseMs, 16.0f, 16.0f, 15.0f, 16.0f },
        { F::tapeCentreScale, 2.0f, 2.0f, 2.6f, 2.0f },
        { F::tapeToneMaxHz, 16000.0f, 16000.0f, 18500.0f, 16000.0f },
        { F::tapeToneMinHz, 12000.0f, 12000.0f, 3200.0f, 12000.0f },
        { F::tapeToneSmoothingCoeff, 0.25f, 0.25f, 0.337f, 0.25f },
        { F::tapeDriveScale, 0.35f, 0.35f, 0.34f, 1.0f },
        { F::tapeLfoRatioScale, 0.05f, 0.05f, 0.045f, 0.05f },
        { F::tapeLfoModSmoothingCoeff, 0.0015f, 0.0015f, 0.0015f, 0.0015f },
        { F::tapePhaseDampingPerSec, 0.6188f, 0.6188f, 1.0f, 0.6188f },
        { F::tapeRatioMin, 0.96f, 0.96f, 0.97f, 0.96f },
        { F::tapeRatioMax, 1.04f, 1.04f, 1.03f, 1.04f },
        { F::tapeWetGain, 1.15f, 1.15f, 1.08f, 1.15f },
    } };
    return table;
}

// Searches the rows from the top and returns from the first one with this index, so a second row
// for the same field would not be reached. For hpfQ it gives 0.707 for shared, 1.184 for red and
// 0.9 for redHq, whatever builtInDefault says.
float getFactoryInternalsValue (int index, InternalsSet set, float builtInDefault) noexcept
{
    for (const auto& row : getInternalsOverrides())
    {
        if (row.index != index)
            continue;

        // With no default case, a compiler can warn when a new set has no column here. A value
        // outside the four leaves the switch, and the search then runs on to builtInDefault.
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

// rateParameterForHz takes the rate entry by position, so that row has to stay first.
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

// Undoes the mapping hz = lo + span * p^curve, where p is the place of the parameter within its
// own range. Rates at or beyond either end of the rate entry give rateParameterMin or
// rateParameterMax.
double rateParameterForHz (double hz) noexcept
{
    const auto& rate = getTuningEntries()[0];
    // Ordering the two limits lets an entry with min and max swapped give the same range. They
    // must differ, since span is a divisor below.
    const double lo = std::min (rate.min, rate.max);
    const double span = std::max (rate.min, rate.max) - lo;
    // Limits of 0.005 and 20 make span 19.995, so 10.0025 Hz gives t = 0.5. The clamp also keeps a
    // negative base out of std::pow, which would return NaN for a fractional exponent.
    const double t = std::clamp ((hz - lo) / span, 0.0, 1.0);
    // A curve of 1 leaves t as it is; a curve of 2 takes its square root, so 0.25 becomes 0.5. The
    // floor of 0.001 keeps a zero or negative curve from dividing by zero or turning the exponent
    // negative.
    return rateParameterMin + (rateParameterMax - rateParameterMin) * std::pow (t, 1.0 / std::max (rate.curve, 0.001));
}

// The number after the name picks the engine in the order of getEngineKeys, so Duck with 3 runs on
// purple and Tessaline with 1 on blue. The last two numbers stand the other way round from
// getParameterUnitProfiles: Purple ends 0.13, 0.69 here and 0.69, 0.13 there, so a row cannot be
// copied across unchanged.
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

// All five rows hold the same numbers, so which row is taken makes no difference until one of them
// is edited. The columns are those of getParameterUnitProfiles.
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

// Rows follow the engine order of getEngineKeys. Mix comes before color in this row type, while
// getTuningEntries lists color before mix, so pair the values by name and not by column.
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

// The position of a key is the engine number that the preset rows use: 0 is green, 4 is black.
const std::array<const char*, 5>& getEngineKeys() noexcept
{
    static const std::array<const char*, 5> keys { "green", "blue", "red", "purple", "black" };
    return keys;
}

// The size has to match the list: with one name too few the array still compiles and ends in a
// null pointer, which code comparing the ids as text would then meet.
const std::array<const char*, 17>& getCoreIds() noexcept
{
    static const std::array<const char*, 17> ids { "lagrange3", "lagrange5", "cubic", "thiran", "bbd", "tape",
                                                   "phase_warp", "orbit", "linear", "ensemble", "granular",
                                                   "formant", "multi_rate", "barber_pole", "flange",
                                                   "stochastic", "phase_vocoder" };
    return ids;
}

// The five plain names come first and the five HQ names follow in the same engine order, so an
// engine's HQ name sits five places after its plain one: red is at 2 and 7.
const std::array<const char*, 10>& getInternalsObjectKeys() noexcept
{
    static const std::array<const char*, 10> keys { "internalsGreen", "internalsBlue", "internalsRed",
                                                    "internalsPurple", "internalsBlack", "internalsGreenHQ",
                                                    "internalsBlueHQ", "internalsRedHQ", "internalsPurpleHQ",
                                                    "internalsBlackHQ" };
    return keys;
}
} // namespace marivolute::factorydefaults
