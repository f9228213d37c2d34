/*
 * Checks how the processor ties parameter values to engines. A host's write to engineColor keeps
 * the values being played, while setActiveEngine stores them for the engine left and brings back
 * those of the engine chosen. Parameter writes land in the profile of the engine active at that
 * moment, so the order of the steps decides what each profile holds. Further tests cover what is
 * held back during a restore, when stored profiles are replaced, and what assigning a core to a
 * slot returns.
 */
#include "ProcessorFixture.h"
#include "DSP/ChorusDspEngine.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
/** What a host's client hears, in order: "b3" begins a gesture on
    parameter 3, "s3" sets it, "e3" ends it. */
struct GestureLog : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { heard.push_back ("s" + std::to_string (index)); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { heard.push_back ("b" + std::to_string (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { heard.push_back ("e" + std::to_string (index)); }
    // Empty but needed: the function is pure virtual in the listener.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    std::vector<std::string> heard;
};
} // namespace

TEST_F (ProcessorTest, TheHostsEngineChangeKeepsItsValuesAndTheFaceplatesRecallsTheProfile)
{
    setParam ("rate", 7.0f);
    setParam ("mix", 0.9f);
    setParam ("outputTrim", 3.0f);
    const auto blue = processor->getFactoryEngineProfile (1);
    // Makes sure Blue's own mix is far enough from 0.9 for the checks below to tell a kept value
    // from a recalled one.
    ASSERT_GT (std::abs (blue.mix - 0.9f), 0.1f);

    // The host (automation, a generic editor) changes the engine: its values stay.
    setParam ("engineColor", 1.0f);
    EXPECT_EQ (processor->buildParameterSnapshot().engineIndex, 1);
    EXPECT_NEAR (param ("rate"), 7.0f, 1e-4f);
    EXPECT_NEAR (param ("mix"), 0.9f, 1e-4f);
    EXPECT_NEAR (processor->getEngineParamProfile (0).rate, 7.0f, 1e-4f);
    EXPECT_NEAR (processor->getEngineParamProfile (1).mix, 0.9f, 1e-4f) << "Blue remembers what it played";

    // Blue is playing now, so these two go to its profile and leave Green's 7.0 and 0.9 alone.
    setParam ("rate", 2.0f);
    setParam ("mix", 0.3f);
    // Attached only here, so the log holds the faceplate's change and none of the host's writes
    // above.
    GestureLog log;
    processor->addListener (&log);

    // The musician chooses Green: its profile comes back, every write a gesture.
    processor->setActiveEngine (0);
    EXPECT_EQ (processor->buildParameterSnapshot().engineIndex, 0);
    EXPECT_NEAR (param ("rate"), 7.0f, 1e-4f) << "Green's rate comes back";
    EXPECT_NEAR (param ("mix"), 0.9f, 1e-4f);
    EXPECT_NEAR (param ("outputTrim"), 3.0f, 1e-4f) << "trim stays across engines";
    EXPECT_NEAR (processor->getEngineParamProfile (1).rate, 2.0f, 1e-4f);
    // The log is a local that dies before the processor, so it must be taken off the listener list
    // first.
    processor->removeListener (&log);

    for (const auto* id : { "engineColor", "rate", "mix" })
    {
        const auto n = std::to_string (processor->getParameters().getParameter (id)->getParameterIndex());
        // Gives the position of the first such entry, or the log's size if there is none. Begin <
        // set < end < size therefore proves both the order and that all three were heard.
        const auto at = [&] (const std::string& what) { return std::find (log.heard.begin(), log.heard.end(), what) - log.heard.begin(); };
        EXPECT_LT (at ("b" + n), at ("s" + n)) << id;
        EXPECT_LT (at ("s" + n), at ("e" + n)) << id;
        EXPECT_LT (at ("e" + n), (long) log.heard.size()) << id;
    }
}

TEST_F (ProcessorTest, ChangesWhileRestoringOnlyTrackTheEngine)
{
    const float purpleRate = processor->getEngineParamProfile (3).rate;
    processor->getParameterMailbox().tryRead(); // take what construction published
    // The mode holds as long as this object lives, here to the end of the test, so it needs a
    // name.
    const StateManager::Busy restoring (processor->getStateManager(), StateManager::Mode::restoring);
    setParam ("engineColor", 3.0f);
    setParam ("rate", 8.0f);
    EXPECT_FLOAT_EQ (processor->getEngineParamProfile (3).rate, purpleRate) << "nothing stored while busy";
    EXPECT_FALSE (processor->getParameterMailbox().tryRead()) << "nothing published while busy";
}

TEST_F (ProcessorTest, KnownBadProfilesAreReplacedOnlyOnAnExactMatch)
{
    // Columns are rate, depth, offset, width, mix and color; the row is the engine's index.
    const float table[5][6] = { { 10, 1, 180, 2, 1, 0.99f }, { 2.26f, 0.56f, 55, 1.13f, 0.5f, 0 }, { 10, 1, 180, 2, 1, 0.44f },
                                { 10, 1, 180, 2, 0.5f, 1 },  { 10, 1, 180, 2, 0.5f, 1 } };
    // Every rate is off by 0.0004, which must still count as a match. Only the last engine's color
    // takes offByOne: 1.001 instead of 1 is enough to refuse.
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
    // One profile that differs keeps all five: engine 0 matches its row and still stays at
    // 10.0004.
    fill (0.001f);
    EXPECT_FALSE (processor->replaceKnownBadProfiles());
    EXPECT_NEAR (processor->getEngineParamProfile (0).rate, 10.0004f, 1e-5f);
    fill (0.0f);
    EXPECT_TRUE (processor->replaceKnownBadProfiles());
    EXPECT_LT (processor->getEngineParamProfile (0).rate, 9.9f);
}

TEST_F (ProcessorTest, CoreAssignmentReportsSharingAndIgnoresUnknownIds)
{
    // A slot is engine * 2, plus 1 for HQ: engine 2 gives slot 5 and engine 3 slot 7. The result
    // says whether another slot holds the same core, so the first call is false and the second
    // true.
    EXPECT_FALSE (processor->setCoreAssignment (2, true, 16));
    EXPECT_EQ (processor->getCoreAssignments()[5], 16);
    EXPECT_TRUE (processor->setCoreAssignment (3, true, 16));
    EXPECT_TRUE (processor->setCoreAssignment (3, true, 17)) << "17 keeps the slot's core, which slot 5 shares";
    EXPECT_EQ (processor->getCoreAssignments()[7], 16);
}
