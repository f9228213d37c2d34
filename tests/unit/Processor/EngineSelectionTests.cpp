#include "ProcessorFixture.h"
#include "DSP/ChorusDspEngine.h"

TEST_F (ProcessorTest, EngineSwitchSwapsProfilesAndKeepsTrimOutOfThem)
{
    setParam ("rate", 7.0f);
    setParam ("mix", 0.9f);
    setParam ("outputTrim", 3.0f);
    setParam ("engineColor", 1.0f);
    EXPECT_TRUE (processor->getEngineParamProfile (0).valid);
    EXPECT_NEAR (processor->getEngineParamProfile (0).rate, 7.0f, 1e-4f);
    EXPECT_NEAR (param ("outputTrim"), 3.0f, 1e-4f) << "trim stays across engines";

    setParam ("rate", 2.0f);
    setParam ("engineColor", 0.0f);
    EXPECT_NEAR (param ("rate"), 7.0f, 1e-4f) << "Green's rate comes back";
    EXPECT_NEAR (param ("mix"), 0.9f, 1e-4f);
    EXPECT_NEAR (processor->getEngineParamProfile (1).rate, 2.0f, 1e-4f);
}

TEST_F (ProcessorTest, ChangesWhileRestoringOnlyTrackTheEngine)
{
    const float purpleRate = processor->getEngineParamProfile (3).rate;
    processor->getParameterMailbox().tryRead(); // take what construction published
    processor->restoringState.store (true);
    setParam ("engineColor", 3.0f);
    setParam ("rate", 8.0f);
    EXPECT_FLOAT_EQ (processor->getEngineParamProfile (3).rate, purpleRate) << "nothing stored while busy";
    EXPECT_FALSE (processor->getParameterMailbox().tryRead()) << "nothing published while busy";
    processor->restoringState.store (false);
}

TEST_F (ProcessorTest, KnownBadProfilesAreReplacedOnlyOnAnExactMatch)
{
    const float table[5][6] = { { 10, 1, 180, 2, 1, 0.99f }, { 2.26f, 0.56f, 55, 1.13f, 0.5f, 0 }, { 10, 1, 180, 2, 1, 0.44f },
                                { 10, 1, 180, 2, 0.5f, 1 },  { 10, 1, 180, 2, 0.5f, 1 } };
    auto fill = [&] (float offByOne)
    {
        for (int e = 0; e < 5; ++e)
        {
            auto& p = processor->getEngineParamProfileForWrite (e);
            p.valid = true;
            p.rate = table[e][0] + 0.0004f;
            p.depth = table[e][1];
            p.offset = table[e][2];
            p.width = table[e][3];
            p.mix = table[e][4];
            p.color = table[e][5] + (e == 4 ? offByOne : 0.0f);
        }
    };
    fill (0.001f);
    EXPECT_FALSE (processor->replaceKnownBadProfiles());
    EXPECT_NEAR (processor->getEngineParamProfile (0).rate, 10.0004f, 1e-5f);
    fill (0.0f);
    EXPECT_TRUE (processor->replaceKnownBadProfiles());
    EXPECT_LT (processor->getEngineParamProfile (0).rate, 9.9f);
}

TEST_F (ProcessorTest, CoreAssignmentReportsSharingAndIgnoresUnknownIds)
{
    EXPECT_FALSE (processor->setCoreAssignment (2, true, 16));
    EXPECT_EQ (processor->getCoreAssignments()[5], 16);
    EXPECT_TRUE (processor->setCoreAssignment (3, true, 16));
    EXPECT_TRUE (processor->setCoreAssignment (3, true, 17)) << "17 keeps the slot's core, which slot 5 shares";
    EXPECT_EQ (processor->getCoreAssignments()[7], 16);
}
