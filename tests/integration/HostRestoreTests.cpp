// A state the host restores is what plays and what the plug-in saves next,
// whatever the plug-in announced just before.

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
