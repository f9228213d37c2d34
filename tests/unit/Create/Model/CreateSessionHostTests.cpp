#include "FakeCreateHost.h"

#include "Create/Model/CreateSession.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

/** The session on a host that records what it is asked: what the real
    processor does quietly (which engine a load selects and how, the order
    of the audition's calls, the picture it hands out) shows here. */
class CreateSessionOnFakeHost : public ::testing::Test
{
protected:
    testsupport::ScopedUserFolders folders;
    FakeCreateHost host;
    std::unique_ptr<CreateSession> session = std::make_unique<CreateSession> (host);

    /** The position of the first call equal to text, or -1. */
    int positionOf (const juce::String& text) const
    {
        const auto found = std::find (host.calls.begin(), host.calls.end(), text);
        return found == host.calls.end() ? -1 : (int) (found - host.calls.begin());
    }

    bool called (const juce::String& prefix) const
    {
        return std::any_of (host.calls.begin(), host.calls.end(), [&prefix] (const juce::String& c) { return c.startsWith (prefix); });
    }
};

TEST_F (CreateSessionOnFakeHost, LoadingAnEngineSelectsItByItsKindAndTheListFollowsTheHost)
{
    const auto userEngine = host.library.createEngine ("Mine");
    ASSERT_FALSE (userEngine.isNull());
    const auto factoryEngine = host.library.getFactoryEngine (3)->id;

    struct Case
    {
        juce::Uuid id;
        juce::String call;
    };
    // A factory engine is a factory slot of the host, never a custom engine
    // by the factory record's id.
    const Case cases[] = { { factoryEngine, "engine 3" },
                           { userEngine, "custom " + userEngine.toDashedString() },
                           { host.library.getFactoryEngine (0)->id, "engine 0" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.call);
        host.calls.clear();
        session->loadLibraryEngine (c.id);
        EXPECT_EQ (host.calls, std::vector<juce::String> { c.call });

        int current = 0;
        for (const auto& row : session->listLibraryEngines())
            if (row.isCurrent)
            {
                ++current;
                EXPECT_EQ (row.id, c.id);
            }
        EXPECT_EQ (current, 1);
    }
}

TEST_F (CreateSessionOnFakeHost, AOneCoreDraftJoinsTheAuditionOnItsOwnSlotBeforeItsCoreIsSet)
{
    // Engine 1 plays; the draft is of factory engine 3, made one-core.
    host.activeEngine = 1;
    session->openLibraryEngineAsDraft (host.library.getFactoryEngine (3)->id);
    ASSERT_NE (session->getActiveDraft(), nullptr);
    session->setTwoCoreEngine (false);

    host.calls.clear();
    session->setLaneCore (0, 9);

    // The slot is marked one-core once it is in the audition (the real
    // processor ignores the mark for a slot that is not) and before its
    // core changes, so Core 2 is never heard on the way.
    const int begin = positionOf ("begin 3");
    const int oneCore = positionOf ("one-core 3");
    const int assign = positionOf ("assign 3 core 1 9");
    ASSERT_GE (begin, 0);
    EXPECT_GT (oneCore, begin);
    EXPECT_GT (assign, oneCore);
    EXPECT_GT (positionOf ("publish"), assign);
    EXPECT_FALSE (called ("engine") || called ("custom")) << "auditioning never switches the engine that plays";

    // A tuning edit goes into the draft slot's record, not into the
    // engine that plays.
    juce::String component;
    for (const auto& c : session->getActiveDraft()->lanes[0].components)
        for (const auto& param : c.tuning)
            if (param.key == "hpfCutoffHz")
                component = c.id;
    ASSERT_TRUE (component.isNotEmpty());
    session->setLaneTuningValue (0, component, "hpfCutoffHz", 777.0f);
    EXPECT_EQ (host.records[6].get (EngineInternals::hpfCutoffHz), 777.0f);
    EXPECT_EQ (host.records[2].get (EngineInternals::hpfCutoffHz), EngineInternals().get (EngineInternals::hpfCutoffHz));

    host.calls.clear();
    session->closeAllDrafts();
    EXPECT_EQ (host.calls, std::vector<juce::String> { "end" });
}

TEST_F (CreateSessionOnFakeHost, TheLivePictureIsTheHostsSnapshot)
{
    session->setLiveAnalysisEnabled (true);
    EXPECT_EQ (host.views, (std::array<bool, 4> { true, true, true, true }));

    CreateLiveAnalysis live;
    EXPECT_FALSE (session->getAnalyzerSnapshot (live)) << "nothing analysed yet";
    EXPECT_FALSE (live.valid);

    host.picture->valid = true;
    host.picture->sequence = 42;
    host.picture->sampleRate = 48000.0;
    host.picture->outputLevelDb = -9.5f;
    host.picture->lfoLeft[17] = 0.25f;
    ASSERT_TRUE (session->getAnalyzerSnapshot (live));
    EXPECT_EQ (live.sequence, 42);
    EXPECT_EQ (live.sampleRate, 48000.0f);
    EXPECT_EQ (live.outputLevelDb, -9.5f);
    EXPECT_EQ (live.lfoLeft[17], 0.25f);

    // The analyzer stopped: the picture stays as it was, marked stale.
    host.picture->valid = false;
    EXPECT_FALSE (session->getAnalyzerSnapshot (live));
    EXPECT_FALSE (live.valid);
    EXPECT_EQ (live.lfoLeft[17], 0.25f);

    session->setLiveAnalysisEnabled (false);
    EXPECT_EQ (host.views, (std::array<bool, 4> {}));
}
