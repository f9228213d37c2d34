// Who touches what: host automation on the audio thread only records engine
// and quality changes; the message thread settles them and announces what
// they move. Also built on its own as marivolute_race_tests, which the test
// script runs under ThreadSanitizer.

#include "ProcessorFixture.h"
#include "DSP/ChorusDspEngine.h"
#include "Processor/Presets/PresetManager.h"

#include <iostream>
#include <map>
#include <mutex>
#include <thread>

namespace
{
using Guard = testsupport::AudioThreadGuard;

/** Tells the guard that the listener is our code inside JUCE's dispatch. */
class ProbedProcessor : public MarivoluteAudioProcessor
{
public:
    void parameterChanged (const juce::String& id, float value) override
    {
        const Guard::ScopedOurs ours;
        MarivoluteAudioProcessor::parameterChanged (id, value);
    }
};

/** Which thread announced which parameter, as a host's client sees it. */
struct AnnouncementLog : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        byThread[juce::Thread::getCurrentThreadId()].push_back (index);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<int> from (juce::Thread::ThreadID thread)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return byThread[thread];
    }

    std::mutex mutex;
    std::map<juce::Thread::ThreadID, std::vector<int>> byThread;
};

int indexOf (MarivoluteAudioProcessor& p, const char* id) { return p.getParameters().getParameter (id)->getParameterIndex(); }

/** Host automation as JUCE's VST3 client delivers it: the value, then the
    listeners, through the parameter's own dispatch. */
void automate (MarivoluteAudioProcessor& p, const char* id, float plainValue)
{
    auto* param = p.getParameters().getParameter (id);
    const Guard::ScopedForeign juceDispatch;
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}

float stateValue (const juce::MemoryBlock& state, const char* id)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    if (xml == nullptr)
        return std::numeric_limits<float>::quiet_NaN();
    auto* child = xml->getChildByAttribute ("id", id);
    return child == nullptr ? std::numeric_limits<float>::quiet_NaN() : (float) child->getDoubleAttribute ("value");
}
} // namespace

TEST_F (ProcessorTest, EngineAutomationOnTheAudioThreadIsRecordedThenSettledByTheMessageThreadOverTheHostsValues)
{
    processor->prepareToPlay (48000.0, 256);
    setParam ("rate", 4.0f);
    const float blueRate = processor->getFactoryEngineProfile (1).rate;
    ASSERT_GT (std::abs (blueRate - 4.0f), 0.1f);
    AnnouncementLog log;
    processor->addListener (&log);
    while (processor->getParameterMailbox().tryRead()) {}

    juce::Thread::ThreadID audioThread = nullptr;
    std::thread audio ([&]
    {
        audioThread = juce::Thread::getCurrentThreadId();
        automate (*processor, "engineColor", 1.0f);
        automate (*processor, "hq", 1.0f);
    });
    audio.join();

    // Recorded only: the engine plays Green with Green's values until the
    // message thread settles the change.
    EXPECT_FALSE (processor->getParameterMailbox().tryRead()) << "nothing published from the audio thread";
    EXPECT_NEAR (processor->getCurrentParameterValue ("rate"), 4.0f, 1e-4f);
    EXPECT_EQ (log.from (audioThread), (std::vector<int> { indexOf (*processor, "engineColor"), indexOf (*processor, "hq") }))
        << "the audio thread carries the host's own two changes and nothing of ours";

    processor->followUpOnMessageThread();

    ASSERT_TRUE (processor->getParameterMailbox().tryRead());
    const auto playing = processor->getParameterMailbox().getCurrent();
    EXPECT_EQ (playing.engineIndex, 1);
    EXPECT_TRUE (playing.hq);
    // The host's change of engine leaves every value as the host has it.
    EXPECT_NEAR (processor->getCurrentParameterValue ("rate"), 4.0f, 1e-4f);
    EXPECT_NEAR (playing.rate, processor->mapToTunedValue ("rate", 4.0f), 1e-5f);
    EXPECT_NEAR (processor->getEngineParamProfile (0).rate, 4.0f, 1e-4f) << "Green keeps its rate";
    EXPECT_NEAR (processor->getEngineParamProfile (1).rate, 4.0f, 1e-4f) << "Blue remembers what it played";
    for (int tick = 0; tick < 4; ++tick)
        processor->followUpOnMessageThread();
    EXPECT_TRUE (log.from (juce::Thread::getCurrentThreadId()).empty()) << "nothing of Blue's profile reaches the host";
    processor->removeListener (&log);
    processor->releaseResources();
}

TEST_F (ProcessorTest, ValuesAHostThreadSetsAfterAnEngineChangeBelongToTheNewEngine)
{
    const float greenRate = processor->getCurrentParameterValue ("rate");
    const float greenOffset = processor->getCurrentParameterValue ("offset");
    AnnouncementLog log;
    processor->addListener (&log);

    juce::MemoryBlock state;
    juce::Thread::ThreadID hostThread = nullptr;
    std::thread host ([&]
    {
        hostThread = juce::Thread::getCurrentThreadId();
        automate (*processor, "engineColor", 2.0f);
        automate (*processor, "rate", 3.0f);
        processor->getStateInformation (state);
    });
    host.join();

    EXPECT_NEAR (stateValue (state, "engineColor"), 2.0f, 1e-6f);
    EXPECT_NEAR (stateValue (state, "rate"), 3.0f, 1e-4f) << "the host's rate came after its engine change";
    EXPECT_NEAR (stateValue (state, "offset"), greenOffset, 1e-3f) << "the offset the host left stays";
    EXPECT_NEAR (processor->getEngineParamProfile (0).rate, greenRate, 1e-4f) << "Green keeps the rate it had";
    EXPECT_EQ (log.from (hostThread).size(), 2u) << "a host thread announces only the host's own changes";

    for (int tick = 0; tick < 4; ++tick)
        processor->followUpOnMessageThread();
    EXPECT_TRUE (log.from (juce::Thread::getCurrentThreadId()).empty());
    processor->removeListener (&log);
}

TEST (ProcessorThreadOwnership, AutomationOnTheAudioThreadWhileTheMessageThreadLoadsStatesPresetsAndPrograms)
{
    testsupport::ScopedUserFolders folders;
    ProbedProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    // Two states and a user preset to load while audio runs.
    juce::MemoryBlock stateA, stateB;
    processor.getStateInformation (stateA);
    processor.setActiveEngine (3);
    processor.setModularCoresEnabled (true);
    processor.setCoreAssignment (3, false, 12);
    processor.getStateInformation (stateB);
    auto& presets = *processor.getPresetManager();
    ASSERT_TRUE (presets.saveUserPreset ("Probe")) << presets.lastError;
    const int userPreset = presets.getAllPresetNames().indexOf ("Probe");
    ASSERT_GE (userPreset, 0);
    const int numPrograms = processor.getNumPrograms();

    std::atomic<bool> messageThreadDone { false };
    long blocks = 0;
    long ourHeap = -1, ourLocks = -1, ourFiles = -1, juceLocks = -1, juceHeap = -1;
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (7);
        auto block = [&]
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
            processor.processBlock (buffer, midi);
        };

        // Once outside the count: lazily built statics are not the audio path's.
        automate (processor, "engineColor", 1.0f);
        automate (processor, "hq", 1.0f);
        automate (processor, "rate", 2.0f);
        block();

        Guard guard;
        while (! messageThreadDone.load() || blocks < 200)
        {
            automate (processor, "engineColor", (float) (blocks % 5));
            if (blocks % 3 == 0)
                automate (processor, "hq", (float) ((blocks / 3) % 2));
            automate (processor, "rate", 0.5f + (float) (blocks % 7));
            block();
            ++blocks;
        }
        ourHeap = guard.allocations();
        ourLocks = guard.locks();
        ourFiles = guard.fileAccesses();
        juceLocks = guard.foreignLocks();
        juceHeap = guard.foreignAllocations();
    });

    for (int round = 0; round < 40; ++round)
    {
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        const auto& restore = round % 2 == 0 ? stateA : stateB;
        processor.setStateInformation (restore.getData(), (int) restore.getSize());
        presets.loadPreset (round % 2 == 0 ? userPreset : round % numPrograms);
        processor.setCurrentProgram ((round * 3) % numPrograms);
        processor.followUpOnMessageThread(); // what the timer does
    }
    messageThreadDone.store (true);
    audio.join();

    EXPECT_GT (blocks, 0);
    EXPECT_EQ (ourHeap, 0) << "heap calls of ours on the audio thread";
    EXPECT_EQ (ourLocks, 0) << "locks of ours on the audio thread";
    EXPECT_EQ (ourFiles, 0) << "file access of ours on the audio thread";
    // JUCE's own parameter dispatch locks its listener lists: reported, not ours.
    RecordProperty ("juceDispatchLocks", (int) juceLocks);
    RecordProperty ("juceDispatchHeapCalls", (int) juceHeap);
    std::cout << "audio blocks " << blocks << "; JUCE's parameter dispatch: " << juceLocks << " locks, " << juceHeap
              << " heap calls" << std::endl;

    // Settled, the processor plays and saves the engine its parameters name.
    processor.followUpOnMessageThread();
    juce::MemoryBlock finalState;
    processor.getStateInformation (finalState);
    const int engine = processor.getActiveEngineIndex();
    EXPECT_NEAR (stateValue (finalState, "engineColor"), (float) engine, 1e-6f);
    while (processor.getParameterMailbox().tryRead()) {}
    processor.publishParameterSnapshot();
    ASSERT_TRUE (processor.getParameterMailbox().tryRead());
    EXPECT_EQ (processor.getParameterMailbox().getCurrent().engineIndex, engine);
    EXPECT_EQ (processor.getParameterMailbox().getCurrent().hq, processor.isHqEnabled());
    processor.releaseResources();
}

// In a bounce the audio thread may wait: the engine and quality the host set
// before a block are the ones that block asks the cores for, while the
// message thread keeps taking the control for its own work.
TEST (ProcessorThreadOwnership, InABounceEachBlockAsksForTheEngineAndQualityTheHostSetBeforeIt)
{
    testsupport::ScopedUserFolders folders;
    MarivoluteAudioProcessor processor;
    processor.setNonRealtime (true);
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> audioDone { false };
    std::vector<std::pair<int, bool>> asked, heard;
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int change = 0; change < 12; ++change)
        {
            const int engine = (change * 3 + 1) % 5;
            const bool hq = change % 2 == 1;
            automate (processor, "engineColor", (float) engine);
            automate (processor, "hq", hq ? 1.0f : 0.0f);
            asked.emplace_back (engine, hq);
            // Long enough for any crossfade to end before the next change.
            for (int b = 0; b < 40; ++b)
            {
                buffer.clear();
                processor.processBlock (buffer, midi);
                if (b == 0)
                {
                    const auto selection = processor.getDspEngine().getSwitcher().getSelection();
                    heard.emplace_back (selection.engine, selection.hq);
                }
            }
        }
        audioDone.store (true);
    });

    while (! audioDone.load())
    {
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        processor.followUpOnMessageThread(); // what the timer does
    }
    audio.join();
    EXPECT_EQ (heard, asked);
    processor.releaseResources();
}
