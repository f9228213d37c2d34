#include "CreateSessionFixture.h"

#include <functional>

namespace
{
constexpr uint8_t tapeCore = 5;
constexpr uint8_t lagrange5Core = 1; // a new draft's Core 2

/** A one-core engine file as earlier builds saved it: Tape on Core 1, yet
    an HQ core with a lane of its own, and HQ on by default. */
const char* const oneCoreDocument = R"({
  "version": 2, "id": "0000abcd1111222233334444aaaabbbb", "name": "Old Tape",
  "nq_core": "tape", "hq_core": "lagrange5",
  "visual": { "hq_control_hidden": true },
  "default_preset": { "valid": true, "rate": 1.0, "depth": 0.5, "offset": 90.0, "width": 1.0,
                      "color": 0.5, "mix": 0.6, "hq": true },
  "hq_tuning": { "hpfCutoffHz": 900.0 }
})";
} // namespace

/** A one-core engine plays Core 1 and nothing else: the host's HQ value,
    automated or restored, never selects the Core 2 the record still holds. */
class OneCoreEngine : public CreateSessionTest
{
protected:
    /** New Engine, One Core, Tape on Core 1, as a user builds it. */
    void buildOneCoreDraft()
    {
        session->newEngineDraft();
        session->setTwoCoreEngine (false);
        session->setLaneCore (0, tapeCore);
        ASSERT_EQ (session->getActiveDraft()->hqCore, lagrange5Core);
    }

    /** A render while the host automates HQ on and off between blocks; the
        message thread's follow-up runs between blocks as the timer would. */
    std::vector<float> renderWithHqAutomation()
    {
        auto* hq = processor->getParameters().getParameter ("hq");
        return render (24, [&] (int block)
        {
            if (block == 4 || block == 18)
                hq->setValueNotifyingHost (hq->getValue() >= 0.5f ? 0.0f : 1.0f);
            processor->followUpOnMessageThread();
        });
    }

    std::vector<float> renderAtHq (bool on)
    {
        setParam ("hq", on ? 1.0f : 0.0f);
        return render();
    }

    /** Reopens the plug-in in the same user folders (a new instance). */
    void reopenProcessor()
    {
        session.reset();
        processor = std::make_unique<MarivoluteAudioProcessor>();
        session = std::make_unique<CreateSession> (processor->getCreateHost());
        warmedUp = false;
    }
};

TEST_F (OneCoreEngine, ASavedEngineIgnoresTheHostsHqAutomatedOrRestored)
{
    buildOneCoreDraft();
    session->setDraftName ("Tape Only");
    ASSERT_EQ (session->saveDraft(), "");
    const auto id = library().engines.back().id;
    session->closeAllDrafts();

    // Chosen in the engine selector.
    processor->setActiveEngine (3);
    processor->activateCustomEngine (id);
    const auto* record = library().findEngine (id);
    EXPECT_TRUE (record->visual.hq_control_hidden);
    EXPECT_EQ (record->nqCore, tapeCore);
    EXPECT_EQ (record->hqCore, lagrange5Core) << "the record keeps what it stored";

    const auto core1 = renderAtHq (false);
    EXPECT_EQ (maxDifference (renderAtHq (true), core1), 0.0f) << "HQ set before playback";
    setParam ("hq", 0.0f);
    EXPECT_EQ (maxDifference (renderWithHqAutomation(), core1), 0.0f) << "HQ automated during playback";

    // A host state saved with HQ on, restored into this instance and into a new one.
    setParam ("hq", 1.0f);
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    setParam ("hq", 0.0f);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (processor->isHqEnabled());
    EXPECT_EQ (maxDifference (render(), core1), 0.0f) << "state restored with HQ on";

    reopenProcessor();
    processor->setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_EQ (processor->getCustomEngineId(), id);
    ASSERT_TRUE (processor->isHqEnabled());
    const auto restored = render();
    EXPECT_EQ (maxDifference (renderAtHq (false), restored), 0.0f) << "a new instance restoring HQ on";
}

TEST_F (OneCoreEngine, ADraftInCreateIgnoresTheHostsHq)
{
    struct Row { const char* what; std::function<void()> build; };
    const Row rows[] = {
        { "one core, then its core", [&] { buildOneCoreDraft(); } },
        { "heard as two cores, then made one-core with HQ on", [&]
          {
              session->newEngineDraft();
              session->setLaneCore (0, tapeCore);
              setParam ("hq", 1.0f);
              session->setTwoCoreEngine (false);
              setParam ("hq", 1.0f);
          } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        TearDown();
        SetUp();
        row.build();
        ASSERT_TRUE (processor->isCreateAuditionActive());

        const auto core1 = renderAtHq (false);
        EXPECT_EQ (maxDifference (renderAtHq (true), core1), 0.0f);
        setParam ("hq", 0.0f);
        EXPECT_EQ (maxDifference (renderWithHqAutomation(), core1), 0.0f);

        // Two cores again: the host's HQ selects Core 2 once more.
        session->setTwoCoreEngine (true);
        EXPECT_GT (maxDifference (renderAtHq (true), core1), 1.0e-3f);
    }
}

TEST_F (OneCoreEngine, AnExistingFileWithAnHqCoreLoadsAndPlaysCore1)
{
    const auto file = library().getEnginesFolder().getChildFile ("0000abcd1111222233334444aaaabbbb.json");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (oneCoreDocument, false, false, "\n"));
    library().reload();
    const juce::Uuid id ("0000abcd1111222233334444aaaabbbb");
    auto* record = library().findEngine (id);
    ASSERT_NE (record, nullptr);
    ASSERT_EQ (record->hqCore, lagrange5Core);

    processor->activateCustomEngine (id);
    ASSERT_TRUE (processor->isHqEnabled()) << "the file's default turns HQ on";
    const auto withHq = render();
    const auto core1 = renderAtHq (false);
    EXPECT_EQ (maxDifference (withHq, core1), 0.0f);
    EXPECT_EQ (maxDifference (renderWithHqAutomation(), core1), 0.0f);
    EXPECT_EQ (file.loadFileAsString(), juce::String (oneCoreDocument)) << "loading and playing never rewrites the file";

    // The file's Core 2 is a different sound: as a two-core engine it is heard.
    record->visual.hq_control_hidden = false;
    processor->activateCustomEngine (id);
    EXPECT_GT (maxDifference (renderAtHq (true), core1), 1.0e-3f);
}
