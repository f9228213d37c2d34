// The processor on a host's timeline: the play head leads the engine's LFO,
// a Rate synced by the Rate Sync pop-up plays the beats (not the Rate's own
// step) until the Rate is set to another value and travels with the host
// state, and an engine the host changes on its audio thread plays from that
// block, with its own tuning, allocating and locking nothing.

#include "ProcessorFixture.h"
#include "DSP/ChorusDspEngine.h"

#include <cmath>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

/** A host that plays at a tempo from a place on its timeline. */
struct PlayingHost final : juce::AudioPlayHead
{
    juce::int64 sample = 0;
    double bpm = 120.0;
    bool playing = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (sample);
        info.setPpqPosition ((double) sample / rate * bpm / 60.0);
        info.setBpm (bpm);
        return info;
    }
};

double degreesApart (double a, double b)
{
    return std::abs (std::remainder (a - b, twoPi)) * 180.0 / juce::MathConstants<double>::pi;
}

/** Blocks of 512, then one block to where the engine's step ends, the play head moving along. */
void playToAStepEnd (MarivoluteAudioProcessor& p, PlayingHost& host, int minimumBlocks)
{
    juce::MidiBuffer midi;
    const auto play = [&] (int n)
    {
        juce::AudioBuffer<float> buffer (2, n);
        buffer.clear();
        p.processBlock (buffer, midi);
        host.sample += n;
    };
    for (int b = 0; b < minimumBlocks; ++b)
        play (512);
    const auto& engine = p.getDspEngine();
    if (engine.getControlStepPosition() != 0)
        play (engine.getControlStepLength() - engine.getControlStepPosition());
}
} // namespace

TEST_F (ProcessorTest, ThePlayHeadLeadsTheLfo)
{
    PlayingHost host;
    host.sample = 7 * 48000 + 333;
    processor->setPlayHead (&host);
    setParam ("rate", 4.0f);
    processor->prepareToPlay (rate, 512);
    playToAStepEnd (*processor, host, 20);
    const auto& modulation = processor->getDspEngine().getModulation();
    const double hz = modulation.getRateTarget();
    EXPECT_LT (degreesApart (modulation.getLfoPhase(), twoPi * hz * (double) host.sample / rate), 0.01)
        << "the LFO has turned " << hz << " t since the timeline's start";
    processor->setPlayHead (nullptr);
    processor->releaseResources();
}

TEST_F (ProcessorTest, ASyncedRatePlaysTheBeatsUntilTheRateMoves)
{
    PlayingHost host;
    host.bpm = 97.0;
    processor->setPlayHead (&host);
    setParam ("rate", 2.0f);
    processor->setRateSync (1.0);
    EXPECT_EQ (processor->getRateSync(), 1.0);
    processor->prepareToPlay (rate, 512);
    playToAStepEnd (*processor, host, 200);
    const auto& modulation = processor->getDspEngine().getModulation();
    EXPECT_LT (degreesApart (modulation.getLfoPhase(), twoPi * (double) host.sample / rate * host.bpm / 60.0), 0.01)
        << "one cycle a beat at 97 BPM, whatever the Rate's own value plays";

    // Setting the Rate again to what it holds keeps the sync; another value ends it.
    setParam ("rate", param ("rate"));
    EXPECT_EQ (processor->getRateSync(), 1.0);
    setParam ("rate", 3.0f);
    EXPECT_EQ (processor->getRateSync(), 0.0);
    playToAStepEnd (*processor, host, 4);
    EXPECT_NEAR (modulation.getRateTarget(), processor->mapToTunedValue ("rate", 3.0f), 1e-6);
    processor->setPlayHead (nullptr);
    processor->releaseResources();
}

TEST_F (ProcessorTest, TheSyncTravelsWithTheHostStateAndNothingElseBecomesOne)
{
    setParam ("rate", 1.5f);
    processor->setRateSync (2.0 / 3.0);
    juce::MemoryBlock state;
    processor->getStateInformation (state);

    MarivoluteAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_DOUBLE_EQ (restored.getRateSync(), 2.0 / 3.0);

    // A state without it, or with a value that is no division, syncs nothing.
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    for (const char* text : { "", "1e9", "nan", "-1", "0.001", "quarter" })
    {
        if (*text == 0)
            xml->removeAttribute ("rateSyncBeats");
        else
            xml->setAttribute ("rateSyncBeats", text);
        juce::MemoryBlock other;
        juce::AudioProcessor::copyXmlToBinary (*xml, other);
        restored.setStateInformation (other.getData(), (int) other.getSize());
        EXPECT_EQ (restored.getRateSync(), 0.0) << "\"" << text << "\"";
    }
}

TEST_F (ProcessorTest, AnEngineTheHostChangesOnItsAudioThreadPlaysFromThatBlock)
{
    // As a VST3 host's automation arrives: the host thread that processes
    // audio sets the parameter and then processes the block, in real time.
    processor->prepareToPlay (rate, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int b = 0; b < 4; ++b)
        processor->processBlock (buffer, midi);

    auto* engineColor = processor->getParameters().getParameter ("engineColor");
    auto* hq = processor->getParameters().getParameter ("hq");
    long allocations = -1, locks = -1;
    std::thread audio ([&]
    {
        // Warm up this thread's own first-time work.
        processor->processBlock (buffer, midi);
        testsupport::AudioThreadGuard guard;
        {
            // JUCE's own listener dispatch (its locks and lists) is not ours;
            // our listener is checked on this road elsewhere.
            const testsupport::AudioThreadGuard::ScopedForeign juceDispatch;
            engineColor->setValueNotifyingHost (engineColor->convertTo0to1 (2.0f));
            hq->setValueNotifyingHost (1.0f);
        }
        processor->processBlock (buffer, midi);
        allocations = guard.allocations();
        locks = guard.locks();
    });
    audio.join();
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);

    // The switch to Red HQ began within the block, before any settle.
    const auto& engine = processor->getDspEngine();
    EXPECT_EQ (engine.getSwitcher().getSelection().engine, 2);
    EXPECT_TRUE (engine.getSwitcher().getSelection().hq);
    const float expected = processor->getEngineInternals (2, 1)->get (EngineInternals::tapeCentreBaseMs);
    EXPECT_FLOAT_EQ (engine.getTuning().getDerived (EngineInternals::tapeCentreBaseMs), expected) << "with Red HQ's own tuning";

    // The settle on the message thread, and blocks after it, keep it there.
    processor->followUpOnMessageThread();
    for (int b = 0; b < 200; ++b)
        processor->processBlock (buffer, midi);
    EXPECT_EQ (engine.getSwitcher().getSelection().engine, 2);
    EXPECT_EQ (engine.getSwitcher().getActiveCoreId(), 5);
    EXPECT_FALSE (engine.getSwitcher().hasPendingCore());
    processor->releaseResources();
}
