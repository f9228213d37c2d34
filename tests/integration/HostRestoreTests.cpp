// A state the host restores is what plays and what the plug-in saves next,
// whatever the plug-in announced just before; and the program parameter the
// host reads back after a restore is a program, which written back changes
// nothing.

#include "IntegrationFixture.h"

#include <cmath>
#include <thread>

using namespace marivolute::host;
using namespace marivolute::host::testing;

namespace
{
double stateValue (const juce::MemoryBlock& hostState, const juce::String& id)
{
    if (auto xml = pluginState (hostState))
        if (auto* child = xml->getChildByAttribute ("id", id))
            return child->getDoubleAttribute ("value", std::nan (""));
    return std::nan ("");
}

/** A host's preset file: JUCE 7.0.5 loads it into the component and the
    controller without first handing the plug-in the values it queued. */
struct PresetFile : juce::ExtensionsVisitor
{
    explicit PresetFile (juce::AudioPluginInstance& i) : instance (i) {}

    juce::MemoryBlock save()
    {
        saving = true;
        instance.getExtensions (*this);
        return block;
    }

    bool load (const juce::MemoryBlock& preset)
    {
        saving = false;
        block = preset;
        instance.getExtensions (*this);
        return loaded;
    }

    void visitVST3Client (const VST3Client& client) override
    {
        if (saving)
            block = client.getPreset();
        else
            loaded = client.setPreset (block);
    }

    juce::AudioPluginInstance& instance;
    juce::MemoryBlock block;
    bool saving = false, loaded = false;
};

/** Runs a little audio on a thread of its own, as a host's audio thread:
    the plug-in tells what the host sets with its audio from what it sets
    from its own thread. */
void playOnAnAudioThread (PluginHost& h)
{
    h.prepare (48000.0, 512);
    std::thread audio ([&h]
    {
        juce::AudioBuffer<float> buffer (juce::jmax (2, h.getInstance().getTotalNumOutputChannels()), 512 * 4);
        generateSignal ({}, 0.25f, 48000.0, buffer);
        h.process (buffer, 512);
    });
    audio.join();
}

/** The program whose values lie furthest from what plays now. */
int programAwayFrom (PluginHost& h, const juce::MemoryBlock& now)
{
    auto& instance = h.getInstance();
    int best = 0;
    double bestDistance = -1.0;
    const auto start = instance.getCurrentProgram();
    for (int p = 0; p < instance.getNumPrograms(); ++p)
    {
        instance.setCurrentProgram (p);
        pumpMessages (50);
        const auto values = h.getState();
        double distance = 0.0;
        for (const auto* id : { "rate", "depth", "offset", "color", "mix" })
            distance += std::abs (stateValue (values, id) - stateValue (now, id));
        if (distance > bestDistance)
            best = p, bestDistance = distance;
    }
    instance.setCurrentProgram (start);
    pumpMessages (50);
    return best;
}
} // namespace

// Without an editor the plug-in announces the values a program moved from its
// own message thread; a JUCE host queues what arrives off its message thread
// and hands it back to the plug-in at its next flush. A restore in between
// must hold: the host hears the restored values before it flushes again.
TEST_F (MarivoluteVst3, ValuesAnnouncedJustBeforeARestoreNeverComeBackOverIt)
{
    playOnAnAudioThread (*host);
    pumpMessages (100);
    ASSERT_TRUE (host->setParameter ("rate", "0.7").wasOk());
    ASSERT_TRUE (host->setParameter ("depth", "21").wasOk());
    pumpMessages (100);
    const auto before = host->getState();
    PresetFile preset (host->getInstance());
    const auto presetBefore = preset.save();
    ASSERT_GT (presetBefore.getSize(), 0u);

    const int program = programAwayFrom (*host, before);
    for (int round = 0; round < 3; ++round)
    {
        host->getInstance().setCurrentProgram (program);
        // The plug-in's own thread announces the program's values; the
        // host's message loop does not run meanwhile.
        juce::Thread::sleep (300);
        ASSERT_TRUE (preset.load (presetBefore));
        pumpMessages (300); // the host flushes what it queued

        // Read before and after audio runs: the host's next block carries
        // its own copy of the values, which may mend the plug-in's for it.
        for (const bool played : { false, true })
        {
            if (played)
                playOnAnAudioThread (*host);
            const auto after = host->getState();
            for (const auto* id : expectedIds)
                EXPECT_NEAR (stateValue (after, id), stateValue (before, id), 1e-4)
                    << id << ", round " << round << (played ? ", after audio" : "");
        }
    }
}

namespace
{
/** The plug-in's own state with its values, program and modes made up: in
    range, beyond it, or no number at all; or left out. */
juce::XmlElement fuzzedState (const juce::XmlElement& base, juce::Random& rng, int numPrograms)
{
    const char* const oddValues[] = { "nan", "-inf", "1e999", "", "x", "-3", "400" };
    juce::XmlElement xml (base);
    for (const auto* id : expectedIds)
        if (auto* child = xml.getChildByAttribute ("id", id))
        {
            const int pick = rng.nextInt (10);
            if (pick == 0)
                xml.removeChildElement (child, true);
            else if (pick == 1)
                child->setAttribute ("value", oddValues[rng.nextInt ((int) std::size (oddValues))]);
            else
                child->setAttribute ("value", -20.0 + 200.0 * rng.nextDouble() * rng.nextDouble());
        }
    const int program = rng.nextInt (numPrograms + 3) - 1;
    if (program < numPrograms + 1)
        xml.setAttribute ("currentProgram", program);
    else
        xml.removeAttribute ("currentProgram");
    xml.setAttribute ("modularCoresEnabled", rng.nextBool() ? "1" : "0");
    return xml;
}
} // namespace

// The host reads the program parameter after every state it restores: a
// normalised value outside 0..1 would be kept in automation or undo, or
// shown. A host that writes back what it read restores what it saved.
TEST_F (MarivoluteVst3, TheProgramParameterReadsAProgramAfterEveryRestoredState)
{
    auto& instance = host->getInstance();
    auto* program = host->findParameter ("Program");
    ASSERT_NE (program, nullptr);
    const int numPrograms = instance.getNumPrograms();
    const auto fresh = host->getState();
    const auto base = pluginState (fresh);
    ASSERT_NE (base, nullptr);

    juce::Random rng (86);
    int outside = 0;
    for (int round = 0; round < 10000; ++round)
    {
        const auto state = withPluginState (fresh, fuzzedState (*base, rng, numPrograms));
        instance.setStateInformation (state.getData(), (int) state.getSize());
        const float read = program->getValue();
        if (! (read >= 0.0f && read <= 1.0f))
        {
            if (++outside == 1)
                ADD_FAILURE() << "round " << round << ": the program parameter reads " << read;
            continue;
        }
        if (round % 100 == 0)
        {
            const auto saved = pluginState (host->getState());
            program->setValueNotifyingHost (read);
            pumpMessages (10);
            const auto after = pluginState (host->getState());
            ASSERT_TRUE (saved != nullptr && after != nullptr && after->isEquivalentTo (saved.get(), false))
                << "round " << round << ": writing back " << read << " changed the state";
        }
    }
    EXPECT_EQ (outside, 0) << "of 10000 restored states";
}

// A program the host chooses from its own thread moves values that the
// plug-in announces from its message thread. A host reads a state and then
// its own copy of the values, and later restores that state and compares
// (a validator does exactly this): by the time the state is read, the host
// has heard the program's values, whether or not audio was prepared.
TEST_F (MarivoluteVst3, AStateReadRightAfterAProgramMatchesTheHostsCopy)
{
    auto& instance = host->getInstance();
    const int numPrograms = instance.getNumPrograms();
    ASSERT_GT (numPrograms, 1);
    const char* const ids[] = { "rate", "depth", "offset", "width", "color", "mix" };

    for (const bool prepared : { false, true })
    {
        if (prepared)
            playOnAnAudioThread (*host);
        for (int round = 0; round < 3 * numPrograms; ++round)
        {
            instance.setCurrentProgram (round % numPrograms);
            const auto state = host->getState();
            std::vector<float> heard;
            for (const auto* id : ids)
                heard.push_back (value (*host, id));

            // What the host holds once every message has been handled.
            pumpMessages (150);
            const auto settled = host->getState();
            for (size_t i = 0; i < std::size (ids); ++i)
            {
                EXPECT_NEAR (heard[i], value (*host, ids[i]), 1e-6)
                    << ids[i] << ", program " << round % numPrograms << (prepared ? ", prepared" : "");
                EXPECT_NEAR (stateValue (state, ids[i]), stateValue (settled, ids[i]), 1e-4) << ids[i];
            }
        }
    }
}
