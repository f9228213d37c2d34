/*
 * Checks that edits made while auditioning a new engine stay in a scratch copy and leave no trace
 * once the audition ends. Beginning an audition seeds that copy from what the slot plays, edits
 * reach the sound through the live tuning, and ending puts the stored tuning, cores and modular
 * switch back. The cases cover a factory slot, a running custom engine, the calls that end an
 * audition by themselves, and edits made while audio and host threads run.
 */
#include "ProcessorFixture.h"
#include "DSP/ChorusDspEngine.h"
#include "Engines/CustomEngineManager.h"

#include <atomic>
#include <functional>
#include <thread>

namespace
{
constexpr auto hpf = EngineInternals::hpfCutoffHz;

// The two tunings get different values, 55 and 65, so a test that reads the wrong quality mode's
// tuning fails instead of passing by chance.
juce::Uuid makeUserEngine (CustomEngineManager& library)
{
    const auto id = library.createEngine ("Mine");
    auto* def = library.findEngine (id);
    def->nqCore = 12;
    def->hqCore = 13;
    def->nqTuning->set (hpf, 55.0f);
    def->hqTuning->set (hpf, 65.0f);
    library.saveEngine (id);
    return id;
}
} // namespace

TEST_F (ProcessorTest, CreateAuditionStartsFromWhatTheSlotPlayedAndEndsWithoutATrace)
{
    // A known starting point: the audition turns this on below, so finding it off at the end
    // proves it was put back.
    processor->setModularCoresEnabled (false);
    const float factoryNq = processor->getEngineInternals (2, 0)->get (hpf);
    const auto cores = processor->getCoreAssignments();

    processor->beginCreateAudition (2);
    // Kept across the second begin below, which must neither reseed the pair nor replace its
    // values: 1234 is read back both through a new lookup and through this pointer.
    auto* pair = processor->getEngineInternals (2, 0);
    EXPECT_FLOAT_EQ (pair->get (hpf), factoryNq) << "seeded from the slot's record";
    pair->set (hpf, 1234.0f);
    processor->setModularCoresEnabled (true);
    processor->setCoreAssignment (2, false, 14);

    processor->beginCreateAudition (2);
    EXPECT_FLOAT_EQ (processor->getEngineInternals (2, 0)->get (hpf), 1234.0f) << "a second start keeps what was auditioned";
    EXPECT_FALSE (processor->isCreateAuditioning (0));
    EXPECT_FLOAT_EQ (pair->get (hpf), 1234.0f);

    processor->endCreateAudition();
    EXPECT_FALSE (processor->isCreateAuditionActive());
    EXPECT_FLOAT_EQ (processor->getEngineInternals (2, 0)->get (hpf), factoryNq) << "the factory record never saw the edit";
    EXPECT_EQ (processor->getCoreAssignments(), cores);
    EXPECT_FALSE (processor->getModularCoresEnabled());
}

TEST_F (ProcessorTest, CreateAuditionOfTheRunningCustomEngineStartsFromItsOwnTuning)
{
    auto& library = *processor->getCustomEngineManager();
    const auto id = makeUserEngine (library);
    processor->activateCustomEngine (id);
    const int e = processor->getActiveEngineIndex();

    processor->beginCreateAudition (e);
    EXPECT_FLOAT_EQ (processor->getEngineInternals (e, 0)->get (hpf), 55.0f);
    EXPECT_FLOAT_EQ (processor->getEngineInternals (e, 1)->get (hpf), 65.0f);

    // Live edits while auditioning go into the audition, not the engine.
    processor->getEngineInternals (e, 0)->set (hpf, 300.0f);
    processor->refreshEngineInternals();
    EXPECT_FLOAT_EQ (processor->getDspEngine().getTuning().getLive().get (hpf), 300.0f);
    // Written straight to the live tuning, past the audition's pair. The switch to HQ must first
    // bank 310 in the NQ pair and then load the HQ pair's 65, or the last live edit would be lost.
    processor->getDspEngine().getTuning().getLive().set (hpf, 310.0f);
    setParam ("hq", 1.0f);
    EXPECT_FLOAT_EQ (processor->getDspEngine().getTuning().getLive().get (hpf), 65.0f);
    EXPECT_FLOAT_EQ (processor->getEngineInternals (e, 0)->get (hpf), 310.0f);

    // Ended while HQ is on, so the live tuning shows 65 first; only going back to NQ shows that 55
    // has replaced the auditioned 310.
    processor->endCreateAudition();
    EXPECT_FLOAT_EQ (processor->getDspEngine().getTuning().getLive().get (hpf), 65.0f);
    setParam ("hq", 0.0f);
    EXPECT_FLOAT_EQ (processor->getDspEngine().getTuning().getLive().get (hpf), 55.0f) << "the engine's own tuning plays again";
    processor->clearCustomEngine();
    EXPECT_FLOAT_EQ (library.findEngine (id)->nqTuning->get (hpf), 55.0f) << "nothing auditioned reached the library";
}

TEST_F (ProcessorTest, MakingAnEngineCurrentEndsTheCreateAudition)
{
    auto& library = *processor->getCustomEngineManager();
    const auto id = makeUserEngine (library);
    juce::MemoryBlock state;
    // Saved before any audition begins, so restoring it brings back no auditioned value.
    processor->getStateInformation (state);

    struct Row { const char* what; std::function<void()> run; bool ends; };
    const Row rows[] = {
        { "activate a custom engine", [&] { processor->activateCustomEngine (id); }, true },
        { "activate an unknown engine", [&] { processor->activateCustomEngine (juce::Uuid()); }, false },
        { "set the active engine", [&] { processor->setActiveEngine (3); }, true },
        { "clear the custom engine", [&] { processor->clearCustomEngine(); }, true },
        { "restore a state", [&] { processor->setStateInformation (state.getData(), (int) state.getSize()); }, true },
        { "apply a program", [&] { processor->setCurrentProgram (1); }, true },
        { "switch the core", [&] { setParam ("hq", 1.0f); }, false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        processor->setActiveEngine (0);
        setParam ("hq", 0.0f);
        // Read before the audition begins; afterwards the same call returns the auditioned pair.
        const float stored = processor->getEngineInternals (0, 0)->get (hpf);
        processor->beginCreateAudition (0);
        processor->getEngineInternals (0, 0)->set (hpf, 1234.0f);
        processor->refreshEngineInternals();

        row.run();
        EXPECT_EQ (processor->isCreateAuditionActive(), ! row.ends);
        if (row.ends)
        {
            EXPECT_FLOAT_EQ (processor->getEngineInternals (0, 0)->get (hpf), stored);
            // Only checked to differ from 1234, since a row may leave another engine playing, such
            // as engine 3, with its own value.
            EXPECT_NE (processor->getDspEngine().getTuning().getLive().get (hpf), 1234.0f);
        }
        // Rows that leave the audition running need this, or the next row would start inside it
        // and read 1234 as its stored value.
        processor->endCreateAudition();
    }
}

TEST_F (ProcessorTest, CreateAuditionEditsRaceTheAudioAndHostThreadsSafely)
{
    processor->prepareToPlay (48000.0, 256);
    std::atomic<bool> stop { false };
    std::atomic<bool> finite { true };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int n = 0; ! stop.load(); ++n)
        {
            // The phase runs on across blocks: block 1 starts at sample 256, where block 0
            // stopped, so the input has no jumps.
            for (int i = 0; i < 256; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, 0.4f * std::sin (0.03f * (float) (n * 256 + i)));
            processor->processBlock (buffer, midi);
            if (! std::isfinite (buffer.getMagnitude (0, 256)))
                finite = false;
        }
    });
    std::thread host ([&]
    {
        auto* hq = processor->getParameters().getParameter ("hq");
        for (int n = 0; ! stop.load(); ++n)
        {
            hq->setValueNotifyingHost ((n & 1) != 0 ? 1.0f : 0.0f);
            std::this_thread::yield();
        }
    });

    // Auditions mostly begin on top of a running one, with the slot changing each round. Every
    // seventh round ends it: round 6 auditions slot 1 and then ends.
    for (int round = 0; round < 200; ++round)
    {
        processor->beginCreateAudition (round % 5);
        processor->setModularCoresEnabled (true);
        processor->setCoreAssignment (round % 5, (round & 1) != 0, round % 17);
        processor->getEngineInternals (round % 5, round & 1)->set (hpf, 20.0f + (float) round);
        processor->refreshEngineInternals();
        if (round % 7 == 6)
            processor->endCreateAudition();
        processor->followUpOnMessageThread();
    }
    stop = true;
    // Both threads use the processor, so they are joined before its resources are released.
    audio.join();
    host.join();
    // The loop last ends an audition in round 195, and rounds 196 to 199 begin again, so one is
    // still running here.
    processor->endCreateAudition();
    processor->releaseResources();
    EXPECT_TRUE (finite.load());
    EXPECT_FALSE (processor->isCreateAuditionActive());
}
