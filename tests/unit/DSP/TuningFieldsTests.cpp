// The tuning-field table: every key, default and range that stored documents
// and the engine's clamps rely on, written out by hand, and the defaults
// document read and written back through it.

#include "DSP/CoreContext.h"
#include "DSP/EngineInternals.h"

#include "BinaryData.h"

#include <gtest/gtest.h>
#include <cmath>
#include <iterator>
#include <limits>

namespace
{
// One row's clamp rule in test form. A limit is either a constant in lo or hi, or the value
// another field holds, named by its key. Cutoff rows carry neither, because their limits depend on
// the sample rate and are written into the range test itself.
struct Bound
{
    enum Kind { range, cutoff, atLeast, upTo } kind;
    // Filled in just as far as the kind uses them: atLeast leaves lo at 0 and upTo leaves hi at 0,
    // and those zeros are placeholders that the range test does not read as limits.
    float lo = 0.0f, hi = 0.0f;
    const char* field = nullptr; // the field that bounds this one
};

Bound range (float lo, float hi) { return { Bound::range, lo, hi, nullptr }; }
Bound cutoff() { return { Bound::cutoff, 0.0f, 0.0f, nullptr }; }
// The named field sets the floor and hi is the constant ceiling. Where the floor lies above hi,
// the range test expects the floor to win.
Bound atLeast (const char* field, float hi) { return { Bound::atLeast, 0.0f, hi, field }; }
// Mirror image of atLeast: the named field sets the ceiling and lo is the constant floor.
Bound upTo (float lo, const char* field) { return { Bound::upTo, lo, 0.0f, field }; }

// A row's position in the table is its field index, so a row added, removed or moved shifts the
// index of all rows after it. The keyless mirror takes up a position too, at index 89, just before
// the field it mirrors.
struct ExpectedField
{
    const char* key; // nullptr: the keyless mirror
    // Compared with exact float equality, so it has to be the same float the engine holds, not a
    // rounded reading of it.
    float defaultValue;
    Bound bound;
};

// In index order, as the plug-in has always stored and derived them.
const ExpectedField expectedFields[] = {
    { "rateSmoothingMs", 20.0f, range (0.0f, 1000.0f) },
    { "depthSmoothingMs", 50.0f, range (0.0f, 2000.0f) },
    { "depthRateLimit", 2.0f, range (0.0f, 1000.0f) },
    { "centreDelaySmoothingMs", 60.0f, range (0.0f, 2000.0f) },
    { "colorSmoothingMs", 20.0f, range (0.0f, 1000.0f) },
    { "widthSmoothingMs", 20.0f, range (0.0f, 1000.0f) },
    { "centreDelayBaseMs", 8.0f, range (0.0f, 100.0f) },
    { "centreDelayScale", 10.0f, range (-100.0f, 100.0f) },
    { "hpfCutoffHz", 30.0f, cutoff() },
    { "hpfQ", 0.707f, range (0.1f, 20.0f) },
    { "lpfCutoffHz", 20000.0f, cutoff() },
    { "lpfQ", 0.707f, range (0.1f, 20.0f) },
    { "preEmphasisFreqHz", 3000.0f, cutoff() },
    { "preEmphasisQ", 0.707f, range (0.1f, 20.0f) },
    { "preEmphasisGain", 1.2f, range (0.01f, 16.0f) },
    { "preEmphasisLevelSmoothing", 0.95f, range (0.0f, 1.0f) },
    { "preEmphasisQuietThreshold", 0.125f, range (0.0f, 10.0f) },
    { "preEmphasisMaxAmount", 0.5f, range (0.0f, 4.0f) },
    { "compressorAttackMs", 50.0f, range (0.1f, 5000.0f) },
    { "compressorReleaseMs", 200.0f, range (0.1f, 5000.0f) },
    { "compressorThresholdDb", -6.0f, range (-96.0f, 24.0f) },
    { "compressorRatio", 4.0f, range (1.0f, 100.0f) },
    { "saturationDriveScale", 3.0f, range (0.0f, 100.0f) },
    { "greenBloomExponent", 1.6f, range (0.1f, 4.0f) },
    { "greenBloomDepthScale", 0.12f, range (0.0f, 10.0f) },
    { "greenBloomCentreOffsetMs", 0.6f, range (0.0f, 50.0f) },
    { "greenBloomCutoffMaxHz", 18000.0f, range (20.0f, 1.0e5f) },
    { "greenBloomCutoffMinHz", 2600.0f, upTo (20.0f, "greenBloomCutoffMaxHz") },
    { "greenBloomWetBlend", 0.48f, range (0.0f, 1.0f) },
    { "greenBloomGain", 0.05f, range (0.0f, 10.0f) },
    { "blueFocusExponent", 1.35f, range (0.1f, 4.0f) },
    { "blueFocusHpMinHz", 70.0f, range (20.0f, 1.0e5f) },
    { "blueFocusHpMaxHz", 520.0f, atLeast ("blueFocusHpMinHz", 1.0e5f) },
    { "blueFocusLpMaxHz", 18000.0f, range (20.0f, 1.0e5f) },
    { "blueFocusLpMinHz", 7200.0f, upTo (20.0f, "blueFocusLpMaxHz") },
    { "bluePresenceFreqMinHz", 2200.0f, range (20.0f, 1.0e5f) },
    { "bluePresenceFreqMaxHz", 3600.0f, atLeast ("bluePresenceFreqMinHz", 1.0e5f) },
    { "bluePresenceQMin", 0.75f, range (0.1f, 20.0f) },
    { "bluePresenceQMax", 1.1f, atLeast ("bluePresenceQMin", 20.0f) },
    { "bluePresenceGainMaxDb", 4.8f, range (0.0f, 48.0f) },
    { "blueFocusWetBlend", 0.68f, range (0.0f, 1.0f) },
    { "blueFocusOutputGain", 0.04f, range (0.0f, 10.0f) },
    { "purpleWarpA", 0.35f, range (0.0f, 100.0f) },
    { "purpleWarpB", 0.18f, range (0.0f, 100.0f) },
    { "purpleWarpKBase", 2.0f, range (0.1f, 100.0f) },
    { "purpleWarpKScale", 1.0f, range (0.0f, 100.0f) },
    { "purpleWarpDelaySmoothingMs", 20.0f, range (0.0f, 2000.0f) },
    { "purpleOrbitEccentricity", 0.6f, range (0.0f, 10.0f) },
    { "purpleOrbitThetaRateBaseHz", 0.01f, range (0.0f, 100.0f) },
    { "purpleOrbitThetaRateScaleHz", 0.09f, range (0.0f, 100.0f) },
    { "purpleOrbitThetaRate2Ratio", 1.3f, range (0.1f, 100.0f) },
    { "purpleOrbitEccentricity2Ratio", 0.8f, range (0.0f, 10.0f) },
    { "purpleOrbitMix1", 0.6f, range (0.0f, 1.0f) },
    { "purpleOrbitStereoThetaOffset", 0.25f, range (-6.2831853f, 6.2831853f) },
    { "purpleOrbitDelaySmoothingMs", 20.0f, range (0.0f, 2000.0f) },
    { "blackNqDepthBase", 0.6f, range (0.0f, 10.0f) },
    { "blackNqDepthScale", 1.0f, range (0.0f, 10.0f) },
    { "blackNqDelayGlideMs", 2.5f, range (0.0f, 2000.0f) },
    { "blackHqTap2MixBase", 0.18f, range (0.0f, 1.0f) },
    { "blackHqTap2MixScale", 0.32f, range (0.0f, 10.0f) },
    { "blackHqSecondTapDepthBase", 0.55f, range (0.0f, 10.0f) },
    { "blackHqSecondTapDepthScale", 0.7f, range (0.0f, 10.0f) },
    { "blackHqSecondTapDelayOffsetBase", 0.2f, range (0.0f, 1000.0f) },
    { "blackHqSecondTapDelayOffsetScale", 2.0f, range (0.0f, 1000.0f) },
    { "bbdDelaySmoothingMs", 20.0f, range (0.0f, 2000.0f) },
    { "bbdDelayMinMs", 8.0f, range (0.0f, 100.0f) },
    { "bbdDelayMaxMs", 100.0f, atLeast ("bbdDelayMinMs", 500.0f) },
    { "bbdCentreBaseMs", 16.0f, range (0.0f, 100.0f) },
    { "bbdCentreScale", 2.0f, range (-100.0f, 100.0f) },
    { "bbdDepthMs", 12.0f, range (0.0f, 100.0f) },
    { "bbdClockSmoothingMs", 20.0f, range (0.0f, 2000.0f) },
    { "bbdFilterSmoothingMs", 10.0f, range (0.0f, 2000.0f) },
    { "bbdFilterCutoffMinHz", 3000.0f, range (20.0f, 1.0e5f) },
    { "bbdFilterCutoffMaxHz", 9000.0f, atLeast ("bbdFilterCutoffMinHz", 1.0e5f) },
    { "bbdFilterCutoffScale", 0.45f, range (0.0f, 100.0f) },
    { "bbdClockMinHz", 6000.0f, range (20.0f, 1.0e7f) },
    { "bbdClockMaxRatio", 0.9f, range (0.0f, 1.0f) },
    { "bbdStages", 1024.0f, range (256.0f, 2048.0f) },
    { "bbdFilterMaxRatio", 0.22f, range (0.1f, 0.5f) },
    { "tapeDelaySmoothingMs", 90.0f, range (0.0f, 5000.0f) },
    { "tapeCentreBaseMs", 16.0f, range (0.0f, 100.0f) },
    { "tapeCentreScale", 2.0f, range (-100.0f, 100.0f) },
    { "tapeToneMaxHz", 16000.0f, range (20.0f, 1.0e5f) },
    { "tapeToneMinHz", 12000.0f, range (20.0f, 1.0e5f) },
    { "tapeToneSmoothingCoeff", 0.25f, range (0.01f, 1000.0f) },
    { "tapeDriveScale", 0.35f, range (0.0f, 100.0f) },
    { "tapeLfoRatioScale", 0.05f, range (-10.0f, 10.0f) },
    { "tapeLfoModSmoothingCoeff", 0.008f, range (0.0f, 1.0f) },
    { "tapeRatioSmoothingCoeff", 0.004f, range (0.0f, 1.0f) },
    { nullptr, 0.6188f, range (0.0f, 1.0f) },
    { "tapePhaseDampingPerSec", 0.6188f, range (0.0f, 1.0f) },
    { "tapeWowFreqBase", 0.33f, range (0.0f, 100.0f) },
    { "tapeWowFreqSpread", 0.03f, range (-100.0f, 100.0f) },
    { "tapeFlutterFreqBase", 5.8f, range (0.0f, 1000.0f) },
    { "tapeFlutterFreqSpread", 0.2f, range (-1000.0f, 1000.0f) },
    { "tapeWowDepthBase", 0.0022f, range (0.0f, 1.0f) },
    { "tapeWowDepthSpread", 0.0002f, range (-1.0f, 1.0f) },
    { "tapeFlutterDepthBase", 0.0011f, range (0.0f, 1.0f) },
    { "tapeFlutterDepthSpread", 0.0001f, range (-1.0f, 1.0f) },
    { "tapeRatioMin", 0.96f, range (0.25f, 4.0f) },
    { "tapeRatioMax", 1.04f, range (0.25f, 4.0f) },
    { "tapeWetGain", 1.05f, range (0.0f, 16.0f) },
    { "tapeHermiteTension", 0.75f, range (0.0f, 1.0f) },
    { "facelessGranularGrainSizeMs", 28.0f, range (1.0f, 200.0f) },
    { "facelessGranularTimeScatterMs", 12.0f, range (0.0f, 200.0f) },
    { "facelessGranularStereoSpread", 0.75f, range (0.0f, 1.0f) },
    { "facelessGranularDensityBase", 18.0f, range (0.1f, 500.0f) },
    { "facelessGranularDensityHigh", 48.0f, range (0.1f, 500.0f) },
    { "facelessGranularPitchScatterBase", 5.0f, range (0.0f, 1200.0f) },
    { "facelessGranularPitchScatterHigh", 28.0f, range (0.0f, 1200.0f) },
    { "facelessFormantFallbackHz", 100.0f, range (45.0f, 220.0f) },
    { "facelessFormantDetuneBaseCents", 5.0f, range (-1200.0f, 1200.0f) },
    { "facelessFormantDetuneHighCents", 20.0f, range (-1200.0f, 1200.0f) },
    { "facelessMultiRateRateHz", 0.6f, range (-20.0f, 20.0f) },
    { "facelessMultiRateDepthMs", 7.0f, range (0.0f, 50.0f) },
    { "facelessMultiRateSpread", 1.0f, range (0.0f, 4.0f) },
    { "facelessBarberRateHz", 0.15f, range (-20.0f, 20.0f) },
    { "facelessBarberDepthMs", 3.5f, range (0.0f, 50.0f) },
    { "facelessBarberBaseDelayMs", 2.0f, range (0.0f, 50.0f) },
    { "facelessBarberFeedback", 0.22f, range (0.0f, 0.95f) },
    { "facelessBarberStereoOffset", 0.25f, range (0.0f, 1.0f) },
    { "facelessFlangeRateHz", 0.5f, range (-20.0f, 20.0f) },
    { "facelessFlangeModDepthMs", 8.0f, range (0.0f, 50.0f) },
    { "facelessFlangeFeedbackBase", 0.3f, range (-0.95f, 0.95f) },
    { "facelessFlangeFeedbackMax", 0.72f, range (-0.95f, 0.95f) },
    { "facelessFlangeLpCutoffMax", 4200.0f, range (20.0f, 20000.0f) },
    { "facelessFlangeLpCutoffMin", 1400.0f, range (20.0f, 20000.0f) },
    { "facelessStochasticDepthMs", 8.0f, range (0.0f, 50.0f) },
    { "facelessStochasticWanderMinMs", 300.0f, range (1.0f, 10000.0f) },
    { "facelessStochasticWanderMaxMs", 1400.0f, range (1.0f, 10000.0f) },
    { "facelessStochasticWanderMinFastMs", 60.0f, range (1.0f, 10000.0f) },
    { "facelessStochasticWanderMaxFastMs", 350.0f, range (1.0f, 10000.0f) },
    { "facelessPhaseVocoderDetuneBaseCents", 8.0f, range (-1200.0f, 1200.0f) },
    { "facelessPhaseVocoderDetuneHighCents", 35.0f, range (-1200.0f, 1200.0f) },
};

// Members of the defaults document that each hold a full set of document fields. The round-trip
// test parses them one by one into separate records.
const char* const internalsObjects[] = { "internals",        "internalsGreen",   "internalsBlue",     "internalsRed",
                                         "internalsPurple",  "internalsBlack",   "internalsGreenHQ",  "internalsBlueHQ",
                                         "internalsRedHQ",   "internalsPurpleHQ", "internalsBlackHQ" };

// A missing resource gives an empty string rather than a crash. The round-trip test then fails on
// the byte count and stops where it asserts that the parsed text is an object.
juce::String embeddedDefaultsText()
{
    int size = 0;
    auto* data = BinaryData::getNamedResource ("windows_factory_defaults_json", size);
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}

// Hashes the UTF-8 bytes up to the terminating zero. The unsigned 64-bit multiplication wraps
// around by design, so the result is the same on every platform.
uint64_t fnv1a64 (const juce::String& text)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended and flip the upper 56 bits of the hash as well.
        h ^= (uint8_t) *p;
        h *= 0x100000001b3ull;
    }
    return h;
}
} // namespace

//==============================================================================
TEST (TuningFields, EveryFieldKeepsItsKeyAndDefault)
{
    // An assertion rather than an expectation, because the loop below indexes expectedFields up to
    // numFields and would read past its end if the engine had more fields than the table.
    ASSERT_EQ (EngineInternals::numFields, (int) std::size (expectedFields));
    // Document fields fill the indices from 0 and the faceless block follows directly. By this
    // table the first faceless field is index 103, so there are 103 document fields, the mirror
    // included.
    EXPECT_EQ (EngineInternals::numDocumentFields, EngineInternals::facelessGranularGrainSizeMs);

    const EngineInternals fresh;
    for (int i = 0; i < EngineInternals::numFields; ++i)
    {
        const auto& e = expectedFields[i];
        SCOPED_TRACE (e.key != nullptr ? e.key : "(mirror)");
        // EXPECT_STREQ treats two null pointers as equal and null as different from an empty
        // string, so the mirror's row requires getKey to return null.
        EXPECT_STREQ (EngineInternals::getKey (i), e.key);
        if (e.key != nullptr)
        {
            // Checks that lookup is the inverse of getKey. If two fields shared a key, findKey
            // could return just one of their indices and the other row would fail. The mirror has
            // no key to look up.
            EXPECT_EQ (EngineInternals::findKey (e.key), i);
        }
        // The default is checked twice: as the table reports it, and as a freshly constructed
        // record holds it.
        EXPECT_EQ (EngineInternals::getDefault (i), e.defaultValue);
        EXPECT_EQ (fresh.get (i), e.defaultValue);
    }
    EXPECT_EQ (EngineInternals::findKey ("tapePhaseDamping"), -1) << "the legacy key names no field";
    // One past the last index must give null instead of reading beyond the table.
    EXPECT_EQ (EngineInternals::getKey (EngineInternals::numFields), nullptr);
}

TEST (TuningFields, EveryFieldKeepsItsRange)
{
    // Finite, yet far outside the widest limit in the table (1.0e7), so a probe of either sign has
    // to land on a limit.
    constexpr float huge = 1.0e30f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const double sampleRate = 48000.0;

    for (int i = 0; i < EngineInternals::numFields; ++i)
    {
        const auto& e = expectedFields[i];
        SCOPED_TRACE (i);
        // Document fields and faceless fields go through different clamp functions. Just the first
        // of them takes the values derived so far and the sample rate.
        const bool derived = i < EngineInternals::numDocumentFields;

        // A distinctive value in the bounding field shows that the clamp reads it.
        std::array<float, EngineInternals::numDocumentFields> soFar {};
        // Differs from each constant limit in the table, so a result of 777 can only have come
        // from the bounding field. It need not be legal for that field: bbdDelayMinMs stops at
        // 100, but the value is put straight into the array.
        const float boundingValue = 777.0f;
        if (e.bound.field != nullptr)
        {
            const int dep = EngineInternals::findKey (e.bound.field);
            // Stops on a misspelt bounding key, where findKey gives -1, before the result is used
            // as an array index.
            ASSERT_GE (dep, 0);
            // Fields are derived in index order, so a bounding field has to come earlier or its
            // value would not be there yet. That is why greenBloomCutoffMaxHz (26) stands before
            // greenBloomCutoffMinHz (27), although the blue high-pass pair runs minimum first.
            ASSERT_LT (dep, i);
            soFar[(size_t) dep] = boundingValue;
        }
        // Captures by reference, so it clamps for the current row and sees the bounding value
        // stored above. The switch can then probe both clamp functions in the same way.
        const auto clamp = [&] (float v)
        { return derived ? clampDerivedTuning (i, v, soFar.data(), sampleRate) : clampFacelessTuning (i, v); };

        switch (e.bound.kind)
        {
            case Bound::range:
                EXPECT_EQ (clamp (-huge), e.bound.lo);
                EXPECT_EQ (clamp (huge), e.bound.hi);
                break;
            case Bound::cutoff:
                EXPECT_EQ (clamp (-huge), 20.0f);
                // At 48000 Hz the ceiling is 0.4995 of the sample rate, 24 Hz below half of it.
                // The tolerance leaves room for rounding when the limit is worked out from the
                // rate.
                EXPECT_NEAR (clamp (huge), 23976.0f, 0.01f);
                break;
            case Bound::atLeast:
                EXPECT_EQ (clamp (-huge), boundingValue);
                // The floor beats a lower ceiling: bbdDelayMaxMs has a ceiling of 500, so both
                // probes give 777. For blueFocusHpMaxHz the ceiling is 1.0e5, so the high probe
                // gives 100000.
                EXPECT_EQ (clamp (huge), std::max (boundingValue, e.bound.hi));
                break;
            case Bound::upTo:
                EXPECT_EQ (clamp (huge), boundingValue);
                // Both upTo rows have a floor of 20, so the low probe gives min (20, 777) = 20.
                EXPECT_EQ (clamp (-huge), std::min (e.bound.lo, boundingValue));
                break;
        }
        // Compared with the clamped default, since the bounding value can move the default itself:
        // for bbdDelayMaxMs the default of 100 is raised to 777, and for greenBloomCutoffMinHz
        // 2600 is lowered to 777.
        EXPECT_EQ (clamp (nan), clamp (e.defaultValue)) << "NaN reads as the default";
    }

    // Without the derived values so far, a field-bounded clamp falls back to its own bound.
    EXPECT_EQ (clampDerivedTuning (EngineInternals::greenBloomCutoffMinHz, huge, nullptr, sampleRate), 20.0f);
    // An atLeast field still has its constant ceiling, so a huge value gives 500. The upTo field
    // above has no constant but its floor, which is why the same huge value comes out as 20 there.
    EXPECT_EQ (clampDerivedTuning (EngineInternals::bbdDelayMaxMs, huge, nullptr, sampleRate), 500.0f);
}

TEST (TuningFields, DefaultsDocumentKeyOrder)
{
    // The centre-delay pair comes before the colour and width smoothing
    // times; then index order up to the faceless block, without the mirror.
    juce::StringArray expected { "rateSmoothingMs",   "depthSmoothingMs", "depthRateLimit",   "centreDelaySmoothingMs",
                                 "centreDelayBaseMs", "centreDelayScale", "colorSmoothingMs", "widthSmoothingMs" };
    // The first eight rows are listed by hand above because their document order differs from
    // index order. Index 103 is the first faceless field, which the document does not hold.
    for (int i = 8; i < 103; ++i)
        if (expectedFields[i].key != nullptr)
            expected.add (expectedFields[i].key);

    juce::StringArray written;
    for (int i : EngineInternals::getDocumentKeyOrder())
        written.add (EngineInternals::getKey (i));
    EXPECT_EQ (written.joinIntoString (","), expected.joinIntoString (","));
    // Eight keys listed by hand plus the 95 rows from 8 to 102, less the keyless mirror.
    EXPECT_EQ (written.size(), 102);
}

TEST (TuningFields, FactoryDefaultsDocumentRoundTrip)
{
    const auto text = embeddedDefaultsText();
    // The eleven internals objects as the generator writes them, byte for
    // byte (FNV-1a 64 of the text from "internals" up to the next member).
    const auto internalsText = text.fromFirstOccurrenceOf ("\"internals\":", true, false)
                                   .upToFirstOccurrenceOf (",\"modularCoresEnabled\"", false, false);
    // The closing quote and colon in the search text keep the cut from starting at
    // "internalsGreen" or another longer name. A changed member order or number format shows up in
    // this length or in the hash below, so the two expected values have to be updated together.
    EXPECT_EQ (internalsText.getNumBytesAsUTF8(), 28782u);
    EXPECT_EQ (fnv1a64 (internalsText), 0xb9f9d2189c1ff797ull);

    // Text that does not parse gives a void value, which is not an object, so the assertion ends
    // the test before any member is looked up.
    const auto doc = juce::JSON::parse (text);
    ASSERT_TRUE (doc.isObject());

    for (auto* name : internalsObjects)
    {
        SCOPED_TRACE (name);
        const auto& object = doc[name];
        auto* stored = object.getDynamicObject();
        ASSERT_NE (stored, nullptr);

        // A new record for each object, so a value left over from the previous object cannot hide
        // a key that was not read.
        EngineInternals record;
        parseEngineInternals (object, record);

        // Written back in document order, the record gives the stored object:
        // the same keys in the same order, each with the value it held.
        const auto& order = EngineInternals::getDocumentKeyOrder();
        // With equal counts, matching the name at each position below also rules out missing and
        // extra keys. It also keeps the loop's positions inside the stored object.
        ASSERT_EQ (stored->getProperties().size(), (int) order.size());
        for (size_t n = 0; n < order.size(); ++n)
        {
            // Position and field index are not the same thing: position 4 in the document is
            // centreDelayBaseMs, which is field 6.
            const int field = order[n];
            EXPECT_EQ (stored->getProperties().getName ((int) n).toString(), EngineInternals::getKey (field));
            // JSON numbers are held as doubles, and 0.707 as a double is not equal to 0.707f, so
            // the stored value is narrowed to float first. A value that parsing clamped or
            // replaced would fail here.
            EXPECT_EQ ((float) (double) stored->getProperties().getValueAt ((int) n), record.get (field)) << EngineInternals::getKey (field);
        }
        // The mirror has no key in the document, so its value can only be set through the field it
        // mirrors.
        EXPECT_EQ (record.get (EngineInternals::tapePhaseDampingMirror), record.get (EngineInternals::tapePhaseDampingPerSec));
        for (int i = EngineInternals::numDocumentFields; i < EngineInternals::numFields; ++i)
            EXPECT_EQ (record.get (i), expectedFields[i].defaultValue) << "the defaults document leaves faceless tuning alone";
    }
}
