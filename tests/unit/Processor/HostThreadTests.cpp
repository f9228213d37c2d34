// The processor as a VST3 host drives it: built and queried on a host thread
// that is not the plug-in's message thread.

#include "ProcessorFixture.h"

#include <cmath>
#include <thread>

namespace
{
/** Counts what the processor tells a host about its parameters. */
struct AnnouncementCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        ++changes;
        lastIndex = index;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::atomic<int> changes { 0 };
    std::atomic<int> lastIndex { -1 };
};

float stateValue (const juce::MemoryBlock& state, const char* id)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    if (xml == nullptr)
        return std::numeric_limits<float>::quiet_NaN();
    if (auto* child = xml->getChildByAttribute ("id", id))
        return (float) child->getDoubleAttribute ("value");
    return std::numeric_limits<float>::quiet_NaN();
}

/** Runs fn on a fresh thread, as a host's own thread calls the plug-in. */
template <typename Fn>
void onHostThread (Fn&& fn)
{
    std::thread t (std::forward<Fn> (fn));
    t.join();
}
} // namespace

TEST (ProcessorOnAHostThread, ReadingTheStateAnnouncesNothingAndSavesWhatPlays)
{
    testsupport::ScopedUserFolders folders;
    std::unique_ptr<MarivoluteAudioProcessor> processor;
    AnnouncementCounter counter;

    onHostThread ([&] { processor = std::make_unique<MarivoluteAudioProcessor>(); });
    processor->addListener (&counter);

    juce::MemoryBlock first, second;
    onHostThread ([&]
    {
        processor->getStateInformation (first);
        processor->getStateInformation (second);
    });
    EXPECT_EQ (counter.changes.load(), 0) << "parameter " << counter.lastIndex.load() << " was announced";

    // The state holds the values the parameters (and so the audio) have.
    for (const auto& row : hostParamTable)
    {
        EXPECT_NEAR (stateValue (first, row.id), processor->getCurrentParameterValue (row.id), 1e-4f) << row.id;
        EXPECT_NEAR (stateValue (second, row.id), processor->getCurrentParameterValue (row.id), 1e-4f) << row.id;
    }

    // Nothing is left over for the message thread to announce either.
    processor->followUpOnMessageThread();
    EXPECT_EQ (counter.changes.load(), 0);

    processor->removeListener (&counter);
    onHostThread ([&] { processor.reset(); });
}

TEST_F (ProcessorTest, ProgramTravelsWithTheStateAndOlderStatesKeepTheCurrentOne)
{
    ASSERT_GT (processor->getNumPrograms(), 2);
    processor->setCurrentProgram (2);
    juce::MemoryBlock withProgram;
    processor->getStateInformation (withProgram);

    MarivoluteAudioProcessor fresh;
    ASSERT_EQ (fresh.getCurrentProgram(), 0);
    fresh.setStateInformation (withProgram.getData(), (int) withProgram.getSize());
    EXPECT_EQ (fresh.getCurrentProgram(), 2);

    // States without the program, or with one this build does not have, keep
    // the current program (here with its values, so that it is what plays).
    fresh.setCurrentProgram (1);
    juce::MemoryBlock atProgramOne;
    fresh.getStateInformation (atProgramOne);
    auto xml = juce::AudioProcessor::getXmlFromBinary (atProgramOne.getData(), (int) atProgramOne.getSize());
    ASSERT_NE (xml, nullptr);
    for (const juce::String value : { juce::String(), juce::String (fresh.getNumPrograms()), juce::String ("-1"), juce::String ("two") })
    {
        if (value.isEmpty())
            xml->removeAttribute ("currentProgram");
        else
            xml->setAttribute ("currentProgram", value);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        fresh.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (fresh.getCurrentProgram(), 1) << "program \"" << value << "\"";
    }
}

// A host's program list passes on a choice only when it differs from the
// current program: once a value moved, none is current, so choosing the
// same program again reaches the processor and reloads it. A restored state
// names its program, whatever values it holds: the host reads it back and
// may write it back, which must change nothing.
TEST_F (ProcessorTest, ChoosingTheCurrentProgramAgainRevertsATweak)
{
    processor->setCurrentProgram (2);
    const float depth = param ("depth");
    EXPECT_EQ (processor->getCurrentProgram(), 2);

    setParam ("depth", depth > 0.5f ? 0.07f : 0.93f);
    EXPECT_EQ (processor->getCurrentProgram(), -1) << "no program is what plays";
    juce::MemoryBlock tweaked;
    processor->getStateInformation (tweaked);

    processor->setCurrentProgram (2);
    EXPECT_NEAR (param ("depth"), depth, 1e-4f);
    EXPECT_EQ (processor->getCurrentProgram(), 2);

    // A project saved with the tweak and reopened names the program and keeps
    // the tweak; once a value moves, the host's list reloads the program.
    MarivoluteAudioProcessor reopened;
    reopened.setStateInformation (tweaked.getData(), (int) tweaked.getSize());
    EXPECT_EQ (reopened.getCurrentProgram(), 2) << "a restored state names its program";
    EXPECT_GT (std::abs (reopened.getCurrentParameterValue ("depth") - depth), 0.1f) << "the tweak stays";
    auto* mix = reopened.getParameter (HostParam::mix);
    mix->setValueNotifyingHost (mix->getValue() > 0.5f ? 0.25f : 0.75f);
    EXPECT_EQ (reopened.getCurrentProgram(), -1);
    reopened.setCurrentProgram (2);
    EXPECT_NEAR (reopened.getCurrentParameterValue ("depth"), depth, 1e-4f);
    EXPECT_EQ (reopened.getCurrentProgram(), 2);

    // Saved untouched, the program is current again after the reopen.
    juce::MemoryBlock untouched;
    processor->getStateInformation (untouched);
    MarivoluteAudioProcessor again;
    again.setStateInformation (untouched.getData(), (int) untouched.getSize());
    EXPECT_EQ (again.getCurrentProgram(), 2);
}
