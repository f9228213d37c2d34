// When a change recorded on one thread is settled on another, the result is
// what the host's order of calls says, wherever the settle falls: a restore
// (host state, program, preset) leaves exactly its own values, a host's
// change of engine leaves every value as the host has it, and values a host
// sets while the musician's choice of engine recalls a profile stand over it.
//
// The settle points are chosen, not hoped for: host automation comes from a
// thread that never held the processor's control (it only records), state
// calls from another host thread, and the timer's settle is run by hand on
// the message thread between any two steps. Also built into
// marivolute_race_tests for ThreadSanitizer.

#include "ProcessorFixture.h"
#include "Processor/Presets/PresetManager.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace
{
/** One long-lived thread that runs what it is given and waits for it: the
    same thread every time, as a host's own threads are. */
class HostThread
{
public:
    HostThread() : thread ([this] { loop(); }) {}
    ~HostThread()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }

    void run (std::function<void()> fn)
    {
        std::unique_lock<std::mutex> lock (mutex);
        job = std::move (fn);
        wake.notify_all();
        done.wait (lock, [this] { return job == nullptr; });
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock (mutex);
        for (;;)
        {
            wake.wait (lock, [this] { return stopping || job != nullptr; });
            if (job == nullptr)
                return;
            lock.unlock();
            job();
            lock.lock();
            job = nullptr;
            done.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake, done;
    std::function<void()> job;
    bool stopping = false;
    std::thread thread;
};

/** A host's write as JUCE's VST3 client makes it: the value, then the listeners. */
void hostWrite (MarivoluteAudioProcessor& p, HostParam param, float plain)
{
    auto* parameter = p.getParameter (param);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

float randomPlain (HostParam param, juce::Random& random)
{
    const auto& row = rowOf (param);
    if (row.kind == HostParamKind::engineChoice)
        return (float) random.nextInt (numEngineChoices);
    if (row.kind == HostParamKind::toggle)
        return random.nextBool() ? 1.0f : 0.0f;
    return row.start + (row.end - row.start) * random.nextFloat();
}

/** Random values for every parameter in host order, the engine among them;
    the engine is always moved. */
std::vector<std::pair<HostParam, float>> randomPass (const MarivoluteAudioProcessor& p, juce::Random& random)
{
    std::vector<std::pair<HostParam, float>> pass;
    for (const auto& row : hostParamTable)
    {
        float v = randomPlain (row.param, random);
        if (row.param == HostParam::engineColor)
            v = (float) ((p.getActiveEngineIndex() + 1 + random.nextInt (numEngineChoices - 1)) % numEngineChoices);
        pass.push_back ({ row.param, v });
    }
    return pass;
}

/** Each parameter of a against b, in the parameters' own units. */
void expectSameParameters (MarivoluteAudioProcessor& a, MarivoluteAudioProcessor& b, const std::string& where)
{
    for (const auto& row : hostParamTable)
        EXPECT_NEAR (a.getCurrentParameterValue (row.param), b.getCurrentParameterValue (row.param), 1e-4f * (row.end - row.start))
            << row.id << " " << where;
}

enum class Restore { hostState, program, userPreset, factoryPreset };
enum class SettleAt { never, afterFirstPass, afterTheSecondEngineChange, afterSecondPass, afterRestore };
enum class Writer { automationThread, stateThread };

const char* nameOf (Restore r)
{
    switch (r)
    {
        case Restore::hostState:     return "host state";
        case Restore::program:       return "program";
        case Restore::userPreset:    return "user preset";
        case Restore::factoryPreset: return "factory preset";
    }
    return "";
}

const char* nameOf (SettleAt s)
{
    switch (s)
    {
        case SettleAt::never:                      return "no settle until the restore";
        case SettleAt::afterFirstPass:             return "settle after the first values";
        case SettleAt::afterTheSecondEngineChange: return "settle right after the second engine change";
        case SettleAt::afterSecondPass:            return "settle after the second values";
        case SettleAt::afterRestore:               return "settle only after the restore";
    }
    return "";
}
} // namespace

TEST (SettleOrder, WhatARestoreLeavesIsWhatItHoldsWhereverTheSettleFalls)
{
    testsupport::ScopedUserFolders folders;

    // The user preset and the program the restores apply, prepared once.
    int userPresetIndex = -1, numPrograms = 0;
    {
        MarivoluteAudioProcessor author;
        author.setActiveEngine (3);
        hostWrite (author, HostParam::rate, 7.25f);
        hostWrite (author, HostParam::mix, 0.2f);
        hostWrite (author, HostParam::hq, 1.0f);
        ASSERT_TRUE (author.getPresetManager()->saveUserPreset ("Settle probe")) << author.getPresetManager()->lastError;
        userPresetIndex = author.getPresetManager()->getAllPresetNames().indexOf ("Settle probe");
        numPrograms = author.getNumPrograms();
    }
    ASSERT_GE (userPresetIndex, 0);
    ASSERT_GT (numPrograms, 2);

    int seed = 1;
    for (const auto restore : { Restore::hostState, Restore::program, Restore::userPreset, Restore::factoryPreset })
        for (const auto writer : { Writer::automationThread, Writer::stateThread })
            for (const auto settleAt : { SettleAt::never, SettleAt::afterFirstPass, SettleAt::afterTheSecondEngineChange,
                                         SettleAt::afterSecondPass, SettleAt::afterRestore })
            {
                const auto where = std::string (nameOf (restore)) + ", " + nameOf (settleAt)
                                 + (writer == Writer::stateThread ? ", values from the state thread" : ", values from automation");
                SCOPED_TRACE (where);
                juce::Random random (seed++);
                HostThread automation, stateThread;
                auto& valueThread = writer == Writer::automationThread ? automation : stateThread;

                MarivoluteAudioProcessor processor;
                auto settle = [&] (SettleAt point)
                {
                    if (point == settleAt)
                        processor.followUpOnMessageThread(); // what the timer does
                };
                auto writePass = [&] (bool secondPass)
                {
                    for (const auto& [param, value] : randomPass (processor, random))
                    {
                        valueThread.run ([&, param = param, value = value] { hostWrite (processor, param, value); });
                        if (secondPass && param == HostParam::engineColor)
                            settle (SettleAt::afterTheSecondEngineChange);
                    }
                };

                writePass (false);
                settle (SettleAt::afterFirstPass);
                juce::MemoryBlock state;
                stateThread.run ([&] { processor.getStateInformation (state); });
                writePass (true);
                settle (SettleAt::afterSecondPass);

                // The same restore in a quiet processor gives what must stand.
                MarivoluteAudioProcessor reference;
                const int program = 1 + random.nextInt (numPrograms - 1);
                auto apply = [&] (MarivoluteAudioProcessor& p)
                {
                    switch (restore)
                    {
                        case Restore::hostState:     p.setStateInformation (state.getData(), (int) state.getSize()); break;
                        case Restore::program:       p.setCurrentProgram (program); break;
                        case Restore::userPreset:    ASSERT_TRUE (p.getPresetManager()->loadPreset (userPresetIndex)); break;
                        case Restore::factoryPreset: ASSERT_TRUE (p.getPresetManager()->loadPreset (program)); break;
                    }
                };
                // Programs and factory presets carry no output trim: it stays.
                hostWrite (reference, HostParam::outputTrim, processor.getCurrentParameterValue (HostParam::outputTrim));
                apply (reference);
                stateThread.run ([&] { apply (processor); });
                expectSameParameters (processor, reference, "as the restore returns");

                settle (SettleAt::afterRestore);
                processor.followUpOnMessageThread();
                expectSameParameters (processor, reference, "after the settle");

                // And it plays and saves what it shows.
                juce::MemoryBlock saved;
                stateThread.run ([&] { processor.getStateInformation (saved); });
                MarivoluteAudioProcessor reopened;
                reopened.setStateInformation (saved.getData(), (int) saved.getSize());
                expectSameParameters (reopened, reference, "reopened from the saved state");
                EXPECT_EQ (processor.buildParameterSnapshot().engineIndex, reference.getActiveEngineIndex());
                EXPECT_EQ (processor.buildParameterSnapshot().hq, reference.isHqEnabled());
            }
}

namespace
{
enum class Later { automationThread, messageThread, controlThread };
enum class SettleWhen { atTheEnd, afterTheEngine, afterTheRate, twice };
} // namespace

TEST (SettleOrder, AHostsEngineChangeKeepsEveryValueAndTheHostsLaterValuesWhereverTheSettleFalls)
{
    testsupport::ScopedUserFolders folders;
    const HostParam kept[] = { HostParam::rate, HostParam::width };

    for (const auto later : { Later::automationThread, Later::messageThread, Later::controlThread })
        for (const auto when : { SettleWhen::atTheEnd, SettleWhen::afterTheEngine, SettleWhen::afterTheRate, SettleWhen::twice })
        {
            SCOPED_TRACE ("later values from " + std::string (later == Later::automationThread ? "automation"
                                                               : later == Later::messageThread ? "the message thread"
                                                                                                : "a thread that held the control")
                          + ", settle case " + std::to_string ((int) when));
            HostThread automation, control;
            MarivoluteAudioProcessor processor;
            juce::MemoryBlock unused;
            control.run ([&] { processor.getStateInformation (unused); }); // it has held the control

            // Green with values of its own, then a change to Blue.
            hostWrite (processor, HostParam::rate, 6.5f);
            hostWrite (processor, HostParam::depth, 0.15f);
            hostWrite (processor, HostParam::width, 1.8f);
            processor.followUpOnMessageThread();
            std::map<HostParam, float> before;
            for (const auto& row : hostParamTable)
                before[row.param] = processor.getCurrentParameterValue (row.param);
            const auto blue = processor.getFactoryEngineProfile (1);
            ASSERT_GT (std::abs (blue.depth - 0.15f), 0.05f) << "a recalled profile would show";

            automation.run ([&] { hostWrite (processor, HostParam::engineColor, 1.0f); });
            if (when == SettleWhen::afterTheEngine || when == SettleWhen::twice)
                processor.followUpOnMessageThread();

            auto write = [&] (HostParam param, float value)
            {
                switch (later)
                {
                    case Later::automationThread: automation.run ([&] { hostWrite (processor, param, value); }); break;
                    case Later::messageThread:    hostWrite (processor, param, value); break;
                    case Later::controlThread:    control.run ([&] { hostWrite (processor, param, value); }); break;
                }
            };
            write (HostParam::rate, 2.5f);
            if (when == SettleWhen::afterTheRate || when == SettleWhen::twice)
                processor.followUpOnMessageThread();
            write (HostParam::width, 0.3f);
            processor.followUpOnMessageThread();

            EXPECT_EQ (processor.getActiveEngineIndex(), 1);
            EXPECT_EQ (processor.buildParameterSnapshot().engineIndex, 1);
            EXPECT_NEAR (processor.getCurrentParameterValue (HostParam::rate), 2.5f, 0.006f);
            EXPECT_NEAR (processor.getCurrentParameterValue (HostParam::width), 0.3f, 0.006f);
            for (const auto& row : hostParamTable)
            {
                if (row.profileValue != nullptr && std::find (std::begin (kept), std::end (kept), row.param) == std::end (kept))
                {
                    EXPECT_NEAR (processor.getCurrentParameterValue (row.param), before[row.param], 1e-4f * (row.end - row.start))
                        << row.id << " stays as the host left it";
                }
            }

            // Green keeps what it had before the change; Blue remembers what it plays.
            EXPECT_NEAR (processor.getEngineParamProfile (0).rate, 6.5f, 1e-4f);
            EXPECT_NEAR (processor.getEngineParamProfile (0).depth, 0.15f, 1e-4f);
            EXPECT_NEAR (processor.getEngineParamProfile (1).rate, 2.5f, 0.006f);
            EXPECT_NEAR (processor.getEngineParamProfile (1).width, 0.3f, 0.006f);
            EXPECT_NEAR (processor.getEngineParamProfile (1).depth, 0.15f, 1e-4f);
        }
}

TEST (SettleOrder, AHostThreadThatHeldTheControlSettlesItsEngineChangeAtOnce)
{
    testsupport::ScopedUserFolders folders;
    HostThread host, automation;
    MarivoluteAudioProcessor processor;

    // A thread that never held the control only records: the message thread
    // settles later.
    automation.run ([&] { hostWrite (processor, HostParam::engineColor, 2.0f); });
    EXPECT_EQ (processor.buildParameterSnapshot().engineIndex, 0);
    processor.followUpOnMessageThread();
    EXPECT_EQ (processor.buildParameterSnapshot().engineIndex, 2);

    // A host thread that held it (it read the state) switches in the call
    // itself: the engine plays before the host's next call.
    juce::MemoryBlock state;
    int playedInTheCall = -1;
    host.run ([&]
    {
        processor.getStateInformation (state);
        hostWrite (processor, HostParam::engineColor, 4.0f);
        playedInTheCall = processor.buildParameterSnapshot().engineIndex;
    });
    EXPECT_EQ (playedInTheCall, 4);

    // Once it processes audio it is the audio thread and only records.
    processor.prepareToPlay (48000.0, 64);
    host.run ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        hostWrite (processor, HostParam::engineColor, 1.0f);
    });
    EXPECT_EQ (processor.buildParameterSnapshot().engineIndex, 4);
    processor.followUpOnMessageThread();
    EXPECT_EQ (processor.buildParameterSnapshot().engineIndex, 1);
    processor.releaseResources();
}

namespace
{
/** What a host's client hears, by parameter index, in order. */
struct HeardLog : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        heard.push_back ({ index, value });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<std::pair<int, float>> take()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return std::exchange (heard, {});
    }

    std::mutex mutex;
    std::vector<std::pair<int, float>> heard;
};
} // namespace

TEST (SettleOrder, TheHostHearsNothingOfAProfileForItsOwnEngineChange)
{
    // A host delivers its values with audio blocks: the rate it set after its
    // engine change may reach the processor after the change was settled.
    // Nothing may be announced meanwhile, or the host would take it as an
    // edit newer than its own values.
    testsupport::ScopedUserFolders folders;
    HostThread automation;
    MarivoluteAudioProcessor processor;
    const float offset = processor.getCurrentParameterValue (HostParam::offset);
    HeardLog log;
    processor.addListener (&log);

    automation.run ([&] { hostWrite (processor, HostParam::engineColor, 1.0f); });
    log.take();
    processor.followUpOnMessageThread();
    EXPECT_EQ (processor.buildParameterSnapshot().engineIndex, 1);

    automation.run ([&] { hostWrite (processor, HostParam::rate, 2.5f); }); // arrives late
    log.take();
    for (int tick = 0; tick < 4; ++tick)
        processor.followUpOnMessageThread();

    EXPECT_TRUE (log.take().empty());
    EXPECT_NEAR (processor.getCurrentParameterValue (HostParam::rate), 2.5f, 0.006f);
    EXPECT_NEAR (processor.getCurrentParameterValue (HostParam::offset), offset, 1e-3f);
    processor.removeListener (&log);
}

namespace
{
/** The host's own copy of the values, as a plug-in host keeps it: what it
    set itself and what it heard, by parameter index. */
struct HostCopy : juce::AudioProcessorListener
{
    explicit HostCopy (MarivoluteAudioProcessor& p) : processor (p)
    {
        for (auto* param : static_cast<juce::AudioProcessor&> (p).getParameters())
            values[param->getParameterIndex()] = param->getValue();
        p.addListener (this);
    }
    ~HostCopy() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        values[index] = value;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    float of (HostParam p)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return values[processor.getParameter (p)->getParameterIndex()];
    }

    MarivoluteAudioProcessor& processor;
    std::mutex mutex;
    std::map<int, float> values;
};
} // namespace

TEST (SettleOrder, AStateReadOnTheMessageThreadIsWhatTheHostsCopyHoldsAndRestoresToIt)
{
    // A host thread that processes audio only records its engine change;
    // the bus-layout reset that follows (release, prepare) settles it and
    // writes the profile silently, waiting for quiet ticks. The validator
    // then reads the state on the message thread, compares its copy of each
    // value with what the restore of that state leaves, and must find them
    // equal, however soon after the reset it asks.
    testsupport::ScopedUserFolders folders;
    HostThread host;
    MarivoluteAudioProcessor processor;
    HostCopy copy (processor);
    juce::Random random (4);

    host.run ([&]
    {
        processor.prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        hostWrite (processor, HostParam::rate, 7.25f);
        hostWrite (processor, HostParam::engineColor, 3.0f);
        processor.releaseResources();
        processor.prepareToPlay (48000.0, 256);
    });
    ASSERT_EQ (processor.buildParameterSnapshot().engineIndex, 3);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    for (const auto& row : hostParamTable)
        EXPECT_NEAR (copy.of (row.param), processor.getParameter (row.param)->getValue(), 1e-6f)
            << row.id << ": the host's copy differs from the state it was given";

    for (const auto& row : hostParamTable)
    {
        const float original = copy.of (row.param);
        host.run ([&] { hostWrite (processor, row.param, randomPlain (row.param, random)); });
        processor.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_NEAR (processor.getParameter (row.param)->getValue(), original, 1e-6f) << row.id << " not restored";
    }
    processor.releaseResources();
}

namespace
{
/** A host that delivers its values with audio blocks, as VST3 hosts do:
    what it sets, and what it hears from the processor, goes into its own
    copy and into the queue for the next block, the newest per parameter
    winning. What it delivers it does not hear back. */
struct BlockDeliveringHost : juce::AudioProcessorListener
{
    explicit BlockDeliveringHost (MarivoluteAudioProcessor& p) : processor (p)
    {
        for (auto* param : static_cast<juce::AudioProcessor&> (p).getParameters())
            copy[param->getParameterIndex()] = param->getValue();
        p.addListener (this);
    }
    ~BlockDeliveringHost() override { processor.removeListener (this); }

    void set (HostParam p, float plain)
    {
        auto* param = processor.getParameter (p);
        const std::lock_guard<std::mutex> lock (mutex);
        copy[param->getParameterIndex()] = queue[param->getParameterIndex()] = param->convertTo0to1 (plain);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (delivering)
            return;
        const std::lock_guard<std::mutex> lock (mutex);
        copy[index] = queue[index] = value;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    /** One block on the audio thread: the queued values first, then the audio. */
    void block (HostThread& audio)
    {
        audio.run ([this]
        {
            std::map<int, float> due;
            {
                const std::lock_guard<std::mutex> lock (mutex);
                due.swap (queue);
            }
            const auto& params = static_cast<juce::AudioProcessor&> (processor).getParameters();
            for (const auto& [index, value] : due)
                if (params[index]->getValue() != value)
                {
                    delivering = true;
                    params[index]->setValueNotifyingHost (value);
                    delivering = false;
                }
            juce::AudioBuffer<float> buffer (2, 64);
            buffer.clear();
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        });
    }

    float plainOf (HostParam p)
    {
        auto* param = processor.getParameter (p);
        const std::lock_guard<std::mutex> lock (mutex);
        return param->convertFrom0to1 (copy[param->getParameterIndex()]);
    }

    MarivoluteAudioProcessor& processor;
    std::mutex mutex;
    std::map<int, float> copy, queue;
    std::atomic<bool> delivering { false };
};
} // namespace

TEST (SettleOrder, AnEngineChangeDeliveredWithBlocksLeavesTheHostsCopyAsItIs)
{
    // The host changes the engine, its audio thread delivers the change, the
    // message thread settles it; then the host sets the rate, but its audio
    // thread runs late and the timer ticks on. Whatever the order, the
    // values that play are the host's copy.
    testsupport::ScopedUserFolders folders;
    HostThread audio;
    MarivoluteAudioProcessor processor;
    BlockDeliveringHost host (processor);
    processor.prepareToPlay (48000.0, 64);
    host.block (audio);
    std::map<HostParam, float> before;
    for (const auto& row : hostParamTable)
        before[row.param] = host.plainOf (row.param);

    host.set (HostParam::engineColor, 1.0f);
    host.block (audio);
    processor.followUpOnMessageThread();
    ASSERT_EQ (processor.buildParameterSnapshot().engineIndex, 1);

    host.set (HostParam::rate, 2.5f);
    for (int tick = 0; tick < 6; ++tick)
        processor.followUpOnMessageThread(); // no block meanwhile
    for (int tick = 0; tick < 4; ++tick)
    {
        host.block (audio);
        processor.followUpOnMessageThread();
    }

    EXPECT_NEAR (processor.getCurrentParameterValue (HostParam::rate), 2.5f, 0.006f);
    EXPECT_NEAR (host.plainOf (HostParam::rate), 2.5f, 0.006f);
    for (const auto& row : hostParamTable)
        if (row.profileValue != nullptr && row.param != HostParam::rate)
        {
            EXPECT_NEAR (processor.getCurrentParameterValue (row.param), before[row.param], 1e-4f * (row.end - row.start)) << row.id;
            EXPECT_NEAR (host.plainOf (row.param), before[row.param], 1e-4f * (row.end - row.start)) << row.id;
        }
    processor.releaseResources();
}
