/*
 * Checks what a newly built processor takes from the defaults documents on disk, and what it falls
 * back to when they are absent, empty, malformed or partial. The reading happens in the
 * constructor: a test puts files into temporary user folders, builds a processor, then reads back
 * tuning ranges, engine profiles, internals records and core assignments. Files must therefore be
 * in place before construction, and a test that tries a second document resets the processor and
 * builds another in the same folders. The Red table test is the exception and works on a bare
 * record.
 */
#include "DSP/ChorusDspEngine.h"
#include "Processor/Presets/DefaultsPersistence.h"
#include "DSP/FactoryDefaultsTable.h"
#include "Processor/PluginProcessor.h"
#include "TestSupport.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace dp = DefaultsPersistence;
namespace fd = marivolute::factorydefaults;

namespace
{
/** Writes the given user document (when not null) into fresh user folders,
    then builds a processor there. */
class ProcessorDefaultsTest : public ::testing::Test
{
protected:
    // Declared before the processor, so it is destroyed after it and the temporary folders are
    // still in force while the processor shuts down.
    testsupport::ScopedUserFolders folders;
    std::unique_ptr<MarivoluteAudioProcessor> processor;

    // A null document writes no user file at all. The ASSERT inside leaves only this helper, so
    // after a failed write the test goes on with no new processor built.
    void start (const char* userDocument = nullptr)
    {
        if (userDocument != nullptr)
        {
            // Fresh folders need not contain the config directory yet. Creating one that exists
            // already is no error, so repeated starts are fine.
            dp::getConfigDirectory().createDirectory();
            ASSERT_TRUE (dp::getUserDefaultsFile().replaceWithText (userDocument));
        }
        // The new processor is built before the assignment releases the old one. Tests that start
        // twice reset first, so that two are not alive at once.
        processor = std::make_unique<MarivoluteAudioProcessor>();
    }

    // Engines count 0 to 4 as Green, Blue, Red, Purple, Black; quality 0 is normal and 1 is HQ.
    // Both must be in range, as the pointer is used unchecked.
    EngineInternals& rec (int engine, int quality) { return *processor->getEngineInternals (engine, quality); }

    static juce::String embedded()
    {
        int size = 0;
        // The call fills in the size in bytes, which bounds the UTF-8 conversion, so nothing
        // depends on a terminator after the data.
        auto* data = BinaryData::getNamedResource ("windows_factory_defaults_json", size);
        return juce::String::fromUTF8 (data, size);
    }

    // Looks the field up by its index in the Red table and picks the HQ or normal column; -1 means
    // the table has no such field.
    static float redValue (int index, bool hq)
    {
        for (auto& f : fd::getRedFields())
            if (f.index == index)
                return hq ? f.hq : f.nq;
        return -1.0f;
    }
};
} // namespace

TEST_F (ProcessorDefaultsTest, FirstStartSeedsBothFilesAndPlaysTheFactorySound)
{
    start();
    EXPECT_EQ (dp::getFactoryDefaultsFile().loadFileAsString(), embedded());
    EXPECT_EQ (dp::getUserDefaultsFile().loadFileAsString(), embedded());

    EXPECT_TRUE (processor->getModularCoresEnabled());
    // A slot is engine times 2, plus 1 for HQ, and starts with the core of the same number: Red HQ
    // is slot 5 and plays core 5.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (processor->getCoreAssignments()[(size_t) i], i);

    auto* rate = processor->getTuningRange ("rate");
    ASSERT_NE (rate, nullptr);
    EXPECT_FLOAT_EQ (rate->min.load(), 0.005f);
    EXPECT_FLOAT_EQ (rate->max.load(), 20.0f);
    EXPECT_FLOAT_EQ (rate->curve.load(), 4.35f);

    // Profiles: 1 Hz in tuned units becomes about 5.02 in parameter units.
    for (int e = 0; e < 5; ++e)
    {
        const auto& p = processor->getEngineParamProfile (e);
        EXPECT_TRUE (p.valid) << e;
        // The tolerance leaves room for one step of the rate parameter's 0.01 grid, on which
        // 5.0219 becomes 5.02.
        EXPECT_NEAR (p.rate, 5.0219f, 0.011f) << e;
        EXPECT_NEAR (p.offset, 90.0f, 1.0e-3f) << e;
    }

    // The host's rate default is the parameter value of 1 Hz.
    auto* rateParam = processor->getParameters().getParameter ("rate");
    ASSERT_NE (rateParam, nullptr);
    // getDefaultValue is normalised to 0..1, so it is converted first. The result is 5.02 in
    // parameter units, not 1, because the tuning curve lies between the parameter and the rate in
    // Hz.
    EXPECT_NEAR (rateParam->convertFrom0to1 (rateParam->getDefaultValue()), 5.02f, 0.011f);

    // Red takes its own document objects; the others the shared set.
    EXPECT_FLOAT_EQ (rec (2, 0).get (EngineInternals::saturationDriveScale), 1.92f);
    EXPECT_FLOAT_EQ (rec (2, 1).get (EngineInternals::tapeToneMinHz), 3200.0f);
    EXPECT_FLOAT_EQ (rec (0, 0).get (EngineInternals::depthSmoothingMs), 150.0f);
    EXPECT_FLOAT_EQ (rec (4, 1).get (EngineInternals::bbdClockMinHz), 2000.0f);
    EXPECT_EQ (processor->getNumPrograms(), 7);
    EXPECT_EQ (processor->getProgramName (0), "Classic (Green)");
}

TEST_F (ProcessorDefaultsTest, EmptyUserFileIsReseededButExistingFilesAreKept)
{
    dp::getConfigDirectory().createDirectory();
    // Valid JSON that differs from the embedded document, so a file left alone can be told from
    // one that was seeded again.
    ASSERT_TRUE (dp::getFactoryDefaultsFile().replaceWithText ("{\"factoryPresets\": []}"));
    ASSERT_TRUE (dp::getUserDefaultsFile().replaceWithText (""));
    start();
    EXPECT_EQ (dp::getFactoryDefaultsFile().loadFileAsString(), "{\"factoryPresets\": []}");
    EXPECT_EQ (dp::getUserDefaultsFile().loadFileAsString(), embedded());
}

TEST_F (ProcessorDefaultsTest, BadUserDocumentsLeaveTheConstructionValues)
{
    // Three ways to fail: text that does not parse, a root that is not an object, and known keys
    // holding values of the wrong type.
    for (const char* doc : { "not json at all", "[1, 2, 3]", "{\"modularCoresEnabled\": \"yes\", \"internals\": 5}" })
    {
        start (doc);
        EXPECT_FALSE (processor->getModularCoresEnabled()) << doc;
        // 10 is the top of the rate parameter's own range, so the tuning is still the identity;
        // the embedded document would have made it 20.
        EXPECT_FLOAT_EQ (processor->getTuningRange ("rate")->max.load(), 10.0f) << doc;
        // Without a usable document Red starts from its own table, while Green starts from the
        // general field defaults.
        EXPECT_FLOAT_EQ (rec (2, 0).get (EngineInternals::hpfCutoffHz), redValue (EngineInternals::hpfCutoffHz, false)) << doc;
        EXPECT_FLOAT_EQ (rec (0, 0).get (EngineInternals::hpfCutoffHz), EngineInternals::getDefault (EngineInternals::hpfCutoffHz)) << doc;
        EXPECT_EQ (dp::getUserDefaultsFile().loadFileAsString(), doc) << "a non-empty file is never re-seeded";
        processor.reset();
        dp::getUserDefaultsFile().deleteFile();
    }
}

TEST_F (ProcessorDefaultsTest, SharedInternalsReachEveryRecordButRedKeepsItsOwnFields)
{
    // A partial document: two of the three fields are also in the Red table, greenBloomGain is
    // not. Keys left out keep their construction values, as the modular flag shows at the end.
    start (R"({"internals": {"saturationDriveScale": 2.5, "greenBloomGain": 0.4, "tapeWetGain": 1.3}})");
    for (int e = 0; e < 5; ++e)
        for (int q = 0; q < 2; ++q)
            EXPECT_FLOAT_EQ (rec (e, q).get (EngineInternals::greenBloomGain), 0.4f) << "field outside the Red table";

    EXPECT_FLOAT_EQ (rec (0, 0).get (EngineInternals::saturationDriveScale), 2.5f);
    EXPECT_FLOAT_EQ (rec (4, 1).get (EngineInternals::tapeWetGain), 1.3f);
    // Green normal is selected by default, and the live set must hold its value after construction
    // alone, with no prepareToPlay.
    EXPECT_FLOAT_EQ (processor->getDspEngine().getTuning().getLive().get (EngineInternals::greenBloomGain), 0.4f);
    for (int q = 0; q < 2; ++q)
    {
        // These are Red's table values. The shared object does not override them; only a Red
        // object in the document does, as with the 1.92 of the embedded one.
        EXPECT_FLOAT_EQ (rec (2, q).get (EngineInternals::saturationDriveScale), 1.65f);
        EXPECT_FLOAT_EQ (rec (2, q).get (EngineInternals::tapeWetGain), 1.05f);
    }
    EXPECT_FALSE (processor->getModularCoresEnabled());
}

TEST_F (ProcessorDefaultsTest, RedRepairNeedsAllFiveBrokenValues)
{
    // The first five values form the broken pattern. With all of them present the whole Red table
    // is restored, so hpfCutoffHz is replaced too although it is not part of the pattern.
    const char* broken = R"({"internalsRed": {"bbdDepthMs": 0, "bbdStages": 4096, "bbdClockMinHz": 200,
                             "bbdDelayMaxMs": 150, "bbdDelaySmoothingMs": 200, "hpfCutoffHz": 55}})";
    start (broken);
    for (auto& f : fd::getRedFields())
        EXPECT_FLOAT_EQ (rec (2, 0).get (f.index), f.nq) << EngineInternals::getKey (f.index);

    processor.reset();
    // Four of five: a deliberate tuning, kept as written.
    ASSERT_TRUE (dp::getUserDefaultsFile().replaceWithText (R"({"internalsRed": {"bbdDepthMs": 0.5, "bbdStages": 4096,
        "bbdClockMinHz": 200, "bbdDelayMaxMs": 150, "bbdDelaySmoothingMs": 200}})"));
    processor = std::make_unique<MarivoluteAudioProcessor>();
    EXPECT_FLOAT_EQ (rec (2, 0).get (EngineInternals::bbdStages), 4096.0f);
    // This depth of 0.5 in place of 0 is the one value that departs from the pattern, and it is
    // enough to keep the other four.
    EXPECT_FLOAT_EQ (rec (2, 0).get (EngineInternals::bbdDepthMs), 0.5f);
    EXPECT_FLOAT_EQ (rec (2, 1).get (EngineInternals::tapeRatioMin), 0.97f) << "absent HQ object: Red HQ table";
}

TEST_F (ProcessorDefaultsTest, ProfileValueSpaces)
{
    // "mapped" converts through the document's own tuning; anything else is parameter units.
    start (R"({"tuning": {"rate": {"min": 0.005, "max": 20, "curve": 4.35}},
               "engineParamProfilesValueSpace": "mapped",
               "engineParamProfiles": {"green": {"valid": true, "rate": 0.65, "offset": 33},
                                       "blue": {"rate": 25}, "red": "x"}})");
    const auto& green = processor->getEngineParamProfile (0);
    EXPECT_TRUE (green.valid);
    // 0.65 Hz is about 4.55 in parameter units: (0.65 - 0.005) / 19.995 is 0.0323, its 4.35th root
    // is 0.454, and 0.454 * 9.99 + 0.01 gives 4.55.
    EXPECT_NEAR (green.rate, (float) fd::rateParameterForHz (0.65), 0.011f);
    // The document tunes only the rate, so the offset passes through unchanged apart from
    // rounding.
    EXPECT_NEAR (green.offset, 33.0f, 0.51f);
    const auto& blue = processor->getEngineParamProfile (1);
    // A missing "valid" key reads as false, yet the profile's rate is still converted and stored.
    EXPECT_FALSE (blue.valid);
    EXPECT_FLOAT_EQ (blue.rate, 10.0f) << "a tuned 25 Hz maps to the top of the range";

    processor.reset();
    // The value space is compared case-sensitively: "Mapped" is not "mapped", so these numbers
    // count as parameter units and are clamped to each parameter's range.
    ASSERT_TRUE (dp::getUserDefaultsFile().replaceWithText (R"({"engineParamProfilesValueSpace": "Mapped",
        "engineParamProfiles": {"blue": {"valid": true, "rate": 25, "depth": -3, "width": 1.5}}})"));
    processor = std::make_unique<MarivoluteAudioProcessor>();
    const auto& b = processor->getEngineParamProfile (1);
    EXPECT_TRUE (b.valid);
    EXPECT_FLOAT_EQ (b.rate, 10.0f) << "parameter units, clamped";
    EXPECT_FLOAT_EQ (b.depth, 0.0f);
    EXPECT_FLOAT_EQ (b.width, 1.5f);
}

TEST_F (ProcessorDefaultsTest, RedTablesWriteOnlyTheirSixtyTwoFields)
{
    EngineInternals r;
    // -7 marks a field as untouched, so no table may use it as a value.
    for (int i = 0; i < EngineInternals::numFields; ++i)
        r.set (i, -7.0f);
    r.applyRedHqDefaults();
    int touched = 0;
    for (int i = 0; i < EngineInternals::numFields; ++i)
    {
        // Indices 0 to 22 are 23 fields and 64 to 102 are 39, together 62. A table that gains or
        // loses a field needs these bounds changed as well.
        const bool inTable = i <= 22 || (i >= 64 && i <= 102);
        EXPECT_EQ (r.get (i) != -7.0f, inTable) << i;
        touched += inTable ? 1 : 0;
    }
    EXPECT_EQ (touched, 62);
    EXPECT_FLOAT_EQ (r.get (EngineInternals::lpfCutoffHz), 19500.0f);
    // Applied on top of the HQ values, so the normal table has to overwrite them and not merely
    // fill gaps.
    r.applyRedNqDefaults();
    EXPECT_FLOAT_EQ (r.get (EngineInternals::lpfCutoffHz), 17000.0f);
    EXPECT_FLOAT_EQ (r.get (EngineInternals::tapePhaseDampingMirror), 1.0f);
}

TEST_F (ProcessorDefaultsTest, DamagedFactoryFileIsKeptAsideAndSeededAfresh)
{
    // The embedded document must be longer than 20480 characters; otherwise substring returns it
    // whole and nothing is damaged.
    const auto truncated = embedded().substring (0, 20480);
    dp::getConfigDirectory().createDirectory();
    // The null line ending leaves newlines as they are, so the copy kept aside can be compared
    // with this text exactly.
    ASSERT_TRUE (dp::getFactoryDefaultsFile().replaceWithText (truncated, false, false, nullptr));

    start();

    EXPECT_EQ (dp::getFactoryDefaultsFile().loadFileAsString(), embedded());
    const auto copies = dp::getConfigDirectory().findChildFiles (juce::File::findFiles, false, "defaults_factory_damaged_*.json");
    ASSERT_EQ (copies.size(), 1);
    EXPECT_EQ (copies[0].loadFileAsString(), truncated);
    EXPECT_EQ (dp::getNumFactoryPresets(), 7);

    // The next start finds a sound file and leaves everything as it is.
    processor.reset();
    start();
    EXPECT_EQ (dp::getConfigDirectory().findChildFiles (juce::File::findFiles, false, "defaults_factory_damaged_*.json").size(), 1);
}
