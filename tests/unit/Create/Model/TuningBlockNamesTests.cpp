/*
 * Pins down the lookup that reads and writes engine tuning fields by text name. A hand-written
 * list of index and name pairs is the reference: the tests walk it against the lookup table and
 * the engine's own keys, send values through the setter and read them back by index and by name,
 * and try names and values that must be refused. A block filled with distinct numbers makes stray
 * writes visible, and the last test ties the sound module catalogue to the same names.
 */
#include "Create/Model/TuningBlockNames.h"
#include "Create/Model/SoundModule.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <set>

namespace
{
// One expected row: the field's position in EngineInternals and the exact text that reaches it.
struct NamedField
{
    int index;
    const char* name;
};

// The fields Create may reach by name, in field order.
const std::vector<NamedField>& expectedNames()
{
    // 88 rows in rising index order, with gaps where a field has no name here. A row's position is
    // therefore not its field index: row 9 holds field 10, since field 9 is left out. The tests
    // compare positions as well, so a new name must go in at the same place as in the table under
    // test.
    static const std::vector<NamedField> rows = {
        { 0, "rateSmoothingMs" }, { 1, "depthSmoothingMs" }, { 2, "depthRateLimit" },
        { 3, "centreDelaySmoothingMs" }, { 4, "colorSmoothingMs" }, { 5, "widthSmoothingMs" },
        { 6, "centreDelayBaseMs" }, { 7, "centreDelayScale" }, { 8, "hpfCutoffHz" },
        { 10, "lpfCutoffHz" }, { 12, "preEmphasisFreqHz" }, { 14, "preEmphasisGain" },
        { 18, "compressorAttackMs" }, { 19, "compressorReleaseMs" }, { 20, "compressorThresholdDb" },
        { 22, "saturationDriveScale" }, { 23, "greenBloomExponent" }, { 24, "greenBloomDepthScale" },
        { 28, "greenBloomWetBlend" }, { 29, "greenBloomGain" }, { 30, "blueFocusExponent" },
        { 32, "blueFocusHpMaxHz" }, { 34, "blueFocusLpMinHz" }, { 39, "bluePresenceGainMaxDb" },
        { 42, "purpleWarpA" }, { 43, "purpleWarpB" }, { 44, "purpleWarpKBase" },
        { 45, "purpleWarpKScale" }, { 47, "purpleOrbitEccentricity" }, { 49, "purpleOrbitThetaRateScaleHz" },
        { 52, "purpleOrbitMix1" }, { 53, "purpleOrbitStereoThetaOffset" }, { 55, "blackNqDepthBase" },
        { 56, "blackNqDepthScale" }, { 57, "blackNqDelayGlideMs" }, { 59, "blackHqTap2MixScale" },
        { 61, "blackHqSecondTapDepthScale" }, { 63, "blackHqSecondTapDelayOffsetScale" }, { 65, "bbdDelayMinMs" },
        { 66, "bbdDelayMaxMs" }, { 72, "bbdFilterCutoffMinHz" }, { 73, "bbdFilterCutoffMaxHz" },
        { 74, "bbdFilterCutoffScale" }, { 75, "bbdClockMinHz" }, { 77, "bbdStages" },
        { 80, "tapeCentreBaseMs" }, { 83, "tapeToneMinHz" }, { 84, "tapeToneSmoothingCoeff" },
        { 85, "tapeDriveScale" }, { 91, "tapeWowFreqBase" }, { 93, "tapeFlutterFreqBase" },
        { 95, "tapeWowDepthBase" }, { 97, "tapeFlutterDepthBase" }, { 99, "tapeRatioMin" },
        { 100, "tapeRatioMax" }, { 101, "tapeWetGain" }, { 102, "tapeHermiteTension" },
        { 103, "facelessGranularGrainSizeMs" }, { 104, "facelessGranularTimeScatterMs" }, { 105, "facelessGranularStereoSpread" },
        { 106, "facelessGranularDensityBase" }, { 107, "facelessGranularDensityHigh" }, { 108, "facelessGranularPitchScatterBase" },
        { 109, "facelessGranularPitchScatterHigh" }, { 110, "facelessFormantFallbackHz" }, { 111, "facelessFormantDetuneBaseCents" },
        { 112, "facelessFormantDetuneHighCents" }, { 113, "facelessMultiRateRateHz" }, { 114, "facelessMultiRateDepthMs" },
        { 115, "facelessMultiRateSpread" }, { 116, "facelessBarberRateHz" }, { 117, "facelessBarberDepthMs" },
        { 118, "facelessBarberBaseDelayMs" }, { 119, "facelessBarberFeedback" }, { 120, "facelessBarberStereoOffset" },
        { 121, "facelessFlangeRateHz" }, { 122, "facelessFlangeModDepthMs" }, { 123, "facelessFlangeFeedbackBase" },
        { 124, "facelessFlangeFeedbackMax" }, { 125, "facelessFlangeLpCutoffMax" }, { 126, "facelessFlangeLpCutoffMin" },
        { 127, "facelessStochasticDepthMs" }, { 128, "facelessStochasticWanderMinMs" }, { 129, "facelessStochasticWanderMaxMs" },
        { 130, "facelessStochasticWanderMinFastMs" }, { 131, "facelessStochasticWanderMaxFastMs" }, { 132, "facelessPhaseVocoderDetuneBaseCents" },
        { 133, "facelessPhaseVocoderDetuneHighCents" },
    };
    return rows;
}

/** Every field of a block set to a value no default has, so a write shows. */
void fillDistinct (EngineInternals& block)
{
    // Field 5 becomes 1005 and field 77 becomes 1077. Whole numbers of this size are exact in a
    // float, so the checks can compare for equality.
    for (int i = 0; i < EngineInternals::numFields; ++i)
        block.set (i, 1000.0f + (float) i);
}

// Counterpart of fillDistinct: works out each field's value again, so a changed field is reported
// with its index. ASSERT_EQ leaves this helper at the first mismatch, but the calling test runs
// on.
void expectUnchanged (const EngineInternals& block)
{
    for (int i = 0; i < EngineInternals::numFields; ++i)
        ASSERT_EQ (block.get (i), 1000.0f + (float) i) << "field " << i;
}
} // namespace

TEST (TuningBlockNames, TableMatchesTheEngineKeys)
{
    // Has to end the test on a mismatch, because the loop below uses every position up to
    // numTuningBlockNames as an index into the expected rows.
    ASSERT_EQ ((int) expectedNames().size(), numTuningBlockNames);

    for (int entry = 0; entry < numTuningBlockNames; ++entry)
    {
        const auto& e = expectedNames()[(size_t) entry];
        SCOPED_TRACE (e.name);
        EXPECT_EQ (tuningBlockName (entry), e.name);
        EXPECT_EQ (tuningBlockFieldIndex (e.name), e.index);
        // Both sides are C strings, so EXPECT_STREQ is needed to compare characters instead of
        // addresses.
        EXPECT_STREQ (EngineInternals::getKey (e.index), e.name);
    }
    // Positions just outside the table, -1 and 88, give an empty string.
    EXPECT_TRUE (tuningBlockName (-1).isEmpty());
    EXPECT_TRUE (tuningBlockName (numTuningBlockNames).isEmpty());
}

TEST (TuningBlockNames, GetAndSetByName)
{
    EngineInternals block;
    fillDistinct (block);

    for (const auto& e : expectedNames())
    {
        SCOPED_TRACE (e.name);
        // Field 8 gets -11.25. These values are negative, so they differ from the 1000-range fill
        // and from the fallback of 7 passed below, and as multiples of 0.25 they are exact in a
        // float.
        const float value = -3.25f - (float) e.index;
        EXPECT_TRUE (setTuningBlockValue (block, e.name, value));
        EXPECT_EQ (block.get (e.index), value);
        EXPECT_EQ (getTuningBlockValue (block, e.name, 7.0f), value);
    }

    // No clamping here: the safe ranges belong to the lane parameters.
    EXPECT_TRUE (setTuningBlockValue (block, "bbdStages", 5000.0f));
    // Read through the enum constant, which must stand for the same field as the text, index 77 in
    // the list above.
    EXPECT_EQ (block.get (EngineInternals::bbdStages), 5000.0f);
    EXPECT_TRUE (setTuningBlockValue (block, "hpfCutoffHz", 45.0f));
    EXPECT_EQ (block.get (8), 45.0f);
    EXPECT_EQ (getTuningBlockValue (block, "hpfCutoffHz", -1.0f), 45.0f);
}

TEST (TuningBlockNames, RefusesOtherNamesAndNonFiniteValues)
{
    std::set<int> named;
    for (const auto& e : expectedNames())
        named.insert (e.index);

    // The engine knows keys of all fields; the other 46 must stay out of reach.
    std::vector<juce::String> refused;
    for (int i = 0; i < EngineInternals::numFields; ++i)
        if (named.count (i) == 0 && EngineInternals::getKey (i) != nullptr)
            refused.push_back (EngineInternals::getKey (i));
    // 88 named fields and 46 others make 134; one of the 46 has no key to try, which leaves 45.
    EXPECT_EQ (refused.size(), 45u); // plus the keyless mirror field

    // Near misses of a valid name show that the lookup neither folds case nor trims spaces.
    for (const char* name : { "HpfCutoffHz", "hpfcutoffhz", " hpfCutoffHz", "hpfCutoffHz ", "", "lfoShapeIndex",
                              "lfoNodeCount", "lfoPoint00", "lfoPoint15", "lfoNode03X", "tapePhaseDamping" })
        refused.push_back (name);

    EngineInternals block;
    fillDistinct (block);
    for (const auto& name : refused)
    {
        SCOPED_TRACE (name);
        // A write that slipped through would store 1, which no filled field holds, so
        // expectUnchanged at the end catches it even if the setter returned false.
        EXPECT_FALSE (setTuningBlockValue (block, name, 1.0f));
        EXPECT_EQ (getTuningBlockValue (block, name, -77.0f), -77.0f);
        EXPECT_EQ (tuningBlockFieldIndex (name), -1);
    }

    // The name is a valid one, so the refusal can come from the value alone. A stored NaN would
    // also fail expectUnchanged, because NaN equals nothing.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
        EXPECT_FALSE (setTuningBlockValue (block, "centreDelayBaseMs", bad));

    expectUnchanged (block);
}

TEST (TuningBlockNames, CatalogueKeysAreNamedFields)
{
    // A set, so that a key used by several groups counts once in the totals below.
    std::set<juce::String> used;
    for (const auto& module : getSoundModuleCatalogue())
        for (const auto& group : module.tuningGroups)
            for (const auto& p : group.params)
                if (group.id != "lfo_shape")
                    used.insert (p.key);
                else
                    EXPECT_EQ (tuningBlockFieldIndex (p.key), -1) << p.key;

    for (const auto& key : used)
        EXPECT_GE (tuningBlockFieldIndex (key), 0) << key;

    // The catalogue uses every name but one.
    EXPECT_EQ (used.size(), 87u);
    // 88 names less the 87 in use leaves this one. Giving it a place in the catalogue means
    // changing both expectations.
    EXPECT_EQ (used.count ("colorSmoothingMs"), 0u);
}
