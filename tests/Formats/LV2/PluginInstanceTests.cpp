#include "InstanceHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

using lv2test::Harness;
using lv2test::State;
namespace lv2 = marivolute::lv2;

namespace
{
/** The parameter's value as the faceplate shows it. */
juce::String shown (MarivoluteAudioProcessor& p, HostParam param)
{
    return p.formatParameterValue (param, p.getCurrentParameterValue (param));
}

/** A state of the earlier bundles: the processor's bytes in JUCE's MemoryBlock text. */
lv2test::StoredValue earlierStateText (const std::string& bytes, Harness& h)
{
    const juce::MemoryBlock block (bytes.data(), bytes.size());
    auto text = block.toBase64Encoding().toStdString();
    text.push_back ('\0');
    return { text, h.urids.map (LV2_ATOM__String) };
}
} // namespace

TEST (Lv2PluginInstance, ValuesTheHostGivesBeforeActivatingPlayFromTheStart)
{
    Harness h;
    h.port (HostParam::rate) = 2.5f;
    h.port (HostParam::depth) = 80.0f;
    h.port (HostParam::engineColor) = 2.0f;
    h.port (HostParam::hq) = 1.0f;
    h.port (HostParam::outputTrim) = -3.0f;
    h.instance->activate();
    auto& p = h.processor();
    EXPECT_EQ (p.getActiveEngineIndex(), 2);
    EXPECT_TRUE (p.isHqEnabled());
    EXPECT_EQ (shown (p, HostParam::rate), "2.5 Hz");
    EXPECT_EQ (shown (p, HostParam::depth), "80%");
    EXPECT_EQ (shown (p, HostParam::outputTrim), "-3.00 dB");
    h.run (512);
    EXPECT_TRUE (h.outputIsFinite (512));
}

TEST (Lv2PluginInstance, APortTheHostMovesReachesItsParameterAndOneItLeavesAloneDoesNot)
{
    Harness h;
    h.instance->activate();
    h.run (256);
    h.instance->takeAnnouncedParameters();
    auto& p = h.processor();

    // The faceplate moves Depth: the host's port, unchanged, does not undo
    // it, and the host is to be told.
    auto* depth = p.getParameter (HostParam::depth);
    depth->setValueNotifyingHost (depth->convertTo0to1 (0.3f));
    h.run (256);
    EXPECT_EQ (shown (p, HostParam::depth), "30%");
    EXPECT_NE (h.instance->takeAnnouncedParameters() & (1u << indexOf (HostParam::depth)), 0u);

    // The host moves the port: it plays, and is not echoed back.
    h.port (HostParam::depth) = 60.0f;
    h.port (HostParam::offset) = 12.0f;
    h.run (256);
    EXPECT_EQ (shown (p, HostParam::depth), "60%");
    EXPECT_EQ (shown (p, HostParam::offset), juce::String::fromUTF8 ("12\xc2\xb0"));
    EXPECT_EQ (h.instance->takeAnnouncedParameters(), 0u);

    // A value that is no number is no value.
    h.port (HostParam::depth) = std::numeric_limits<float>::quiet_NaN();
    h.run (256);
    EXPECT_EQ (shown (p, HostParam::depth), "60%");
    EXPECT_TRUE (h.outputIsFinite (256));
}

TEST (Lv2PluginInstance, ARestoredStatePlaysAndThePortsAreTakenAsTheyStand)
{
    std::string saved;
    {
        Harness first;
        first.port (HostParam::engineColor) = 3.0f;
        first.port (HostParam::rate) = 4.0f;
        first.port (HostParam::mix) = 70.0f;
        first.instance->activate();
        first.run (512);
        saved = first.stateBytes();
    }

    // A session of the earlier bundles has no values for the ports: they
    // stand at their defaults, and the state is what plays.
    Harness second;
    second.instance->activate();
    second.run (256);
    State state { { second.urids.map (lv2::uris::state), { saved, second.urids.map (LV2_ATOM__Chunk) } } };
    ASSERT_EQ (second.restore (state), LV2_STATE_SUCCESS);
    second.run (256);
    auto& p = second.processor();
    EXPECT_EQ (p.getActiveEngineIndex(), 3);
    EXPECT_EQ (shown (p, HostParam::rate), "4.0 Hz");
    EXPECT_EQ (shown (p, HostParam::mix), "70%");
    EXPECT_EQ (second.stateBytes(), saved);

    // The host moves a port afterwards: that plays.
    second.port (HostParam::mix) = 20.0f;
    second.run (256);
    EXPECT_EQ (shown (p, HostParam::mix), "20%");
}

TEST (Lv2PluginInstance, AFactoryPresetTheHostChoseStillPlaysItsProgram)
{
    // The bundle's presets are states of a processor that loaded a program;
    // restored, the state plays that program as it stands, which is what
    // the restore tells the preset box (the notice the VST3's program list
    // sends too, tested with the editor).
    std::string preset;
    {
        Harness first;
        first.instance->activate();
        first.processor().setCurrentProgram (2);
        preset = first.stateBytes();
        ASSERT_EQ (first.processor().getCurrentProgram(), 2);
    }
    Harness h;
    h.instance->activate();
    h.run (256);
    const State state { { h.urids.map (lv2::uris::state), { preset, h.urids.map (LV2_ATOM__Chunk) } } };
    ASSERT_EQ (h.restore (state), LV2_STATE_SUCCESS);
    EXPECT_EQ (h.processor().getCurrentProgram(), 2);
}

TEST (Lv2PluginInstance, StatesAndMessagesOfTheEarlierBundlesStillLoad)
{
    std::string saved;
    {
        Harness first;
        first.port (HostParam::engineColor) = 1.0f;
        first.port (HostParam::depth) = 15.0f;
        first.instance->activate();
        first.run (256);
        saved = first.stateBytes();
    }
    {
        Harness h;
        h.instance->activate();
        const State state { { h.urids.map (lv2::uris::earlierState), earlierStateText (saved, h) } };
        ASSERT_EQ (h.restore (state), LV2_STATE_SUCCESS);
        h.run (256);
        EXPECT_EQ (h.processor().getActiveEngineIndex(), 1);
        EXPECT_EQ (shown (h.processor(), HostParam::depth), "15%");
    }
    {
        // An earlier factory preset: a program number.
        Harness h;
        h.instance->activate();
        const int32_t program = 3;
        const State state { { h.urids.map (lv2::uris::earlierProgram),
                              { std::string (reinterpret_cast<const char*> (&program), 4), h.urids.map (LV2_ATOM__Int) } } };
        ASSERT_EQ (h.restore (state), LV2_STATE_SUCCESS);
        EXPECT_EQ (h.processor().getCurrentProgram(), 3);
        EXPECT_EQ (h.processor().getActiveEngineIndex(), 3);
    }
    {
        // The earlier parameters, in their own units, in a state and as messages.
        Harness h;
        h.instance->activate();
        const float rate = 2.5f, engine = 4.0f;
        const State state { { h.urids.map (lv2::uris::earlierParameter (HostParam::rate).c_str()),
                              { std::string (reinterpret_cast<const char*> (&rate), 4), h.urids.map (LV2_ATOM__Float) } },
                            { h.urids.map (lv2::uris::earlierParameter (HostParam::engineColor).c_str()),
                              { std::string (reinterpret_cast<const char*> (&engine), 4), h.urids.map (LV2_ATOM__Float) } } };
        ASSERT_EQ (h.restore (state), LV2_STATE_SUCCESS);
        h.run (256);
        EXPECT_FLOAT_EQ (h.processor().getCurrentParameterValue (HostParam::rate), 2.5f);
        EXPECT_EQ (h.processor().getActiveEngineIndex(), 4);

        h.sendPatchSet (0, lv2::uris::earlierParameter (HostParam::depth), 0.25f);
        h.sendPatchSet (10, lv2::uris::earlierParameter (HostParam::offset), 999.0f);
        h.sendPatchSet (20, std::string (lv2::uris::plugin) + ":nothing", 1.0f);
        h.run (256);
        EXPECT_EQ (shown (h.processor(), HostParam::depth), "25%");
        EXPECT_EQ (h.processor().getCurrentParameterValue (HostParam::offset), 180.0f);
    }
}

TEST (Lv2PluginInstance, AStateThatIsRefusedChangesNothing)
{
    Harness h;
    h.port (HostParam::engineColor) = 2.0f;
    h.instance->activate();
    h.run (256);
    const auto before = h.stateBytes();
    const auto chunk = h.urids.map (LV2_ATOM__Chunk), text = h.urids.map (LV2_ATOM__String), integer = h.urids.map (LV2_ATOM__Int);
    const auto stateKey = h.urids.map (lv2::uris::state), earlierKey = h.urids.map (lv2::uris::earlierState),
               programKey = h.urids.map (lv2::uris::earlierProgram);
    auto foreign = before;
    foreign.replace (foreign.find ("<Marivolute"), 11, "<Othervolut");
    const int32_t farProgram = 7, negativeProgram = -1;
    const std::string random = [] {
        juce::Random r (7);
        std::string s (2000, '\0');
        for (auto& c : s)
            c = (char) r.nextInt (256);
        return s;
    }();

    const std::tuple<const char*, State, LV2_State_Status> cases[] = {
        { "nothing of ours", { { h.urids.map ("urn:other:state"), { "x", text } } }, LV2_STATE_ERR_NO_PROPERTY },
        { "our state as text", { { stateKey, { before, text } } }, LV2_STATE_ERR_BAD_TYPE },
        { "our state cut short", { { stateKey, { before.substr (0, before.size() / 2), chunk } } }, LV2_STATE_ERR_UNKNOWN },
        { "another plug-in's state", { { stateKey, { foreign, chunk } } }, LV2_STATE_ERR_UNKNOWN },
        { "random bytes", { { stateKey, { random, chunk } } }, LV2_STATE_ERR_UNKNOWN },
        { "random bytes as an earlier text", { { earlierKey, { random, text } } }, LV2_STATE_ERR_UNKNOWN },
        { "-1.AAAA", { { earlierKey, { std::string ("-1.AAAA") + '\0', text } } }, LV2_STATE_ERR_UNKNOWN },
        { "2147483647.AAAA", { { earlierKey, { std::string ("2147483647.AAAA") + '\0', text } } }, LV2_STATE_ERR_UNKNOWN },
        { "99999999999.AAAA", { { earlierKey, { std::string ("99999999999.AAAA") + '\0', text } } }, LV2_STATE_ERR_UNKNOWN },
        { "an earlier text as bytes", { { earlierKey, { "4.AAAAAA", chunk } } }, LV2_STATE_ERR_BAD_TYPE },
        { "a program out of range", { { programKey, { std::string (reinterpret_cast<const char*> (&farProgram), 4), integer } } }, LV2_STATE_ERR_UNKNOWN },
        { "a negative program", { { programKey, { std::string (reinterpret_cast<const char*> (&negativeProgram), 4), integer } } }, LV2_STATE_ERR_UNKNOWN },
        { "a program of two bytes", { { programKey, { std::string ("\x01\x00", 2), integer } } }, LV2_STATE_ERR_BAD_TYPE },
    };
    for (const auto& [what, state, status] : cases)
    {
        EXPECT_EQ (h.restore (state), status) << what;
        h.run (256);
        EXPECT_TRUE (h.outputIsFinite (256)) << what;
        EXPECT_EQ (h.stateBytes(), before) << what;
    }
}

TEST (Lv2PluginInstance, TheHostsTimelineIsTheProcessorsPlayHead)
{
    Harness h;
    h.instance->activate();
    h.run (256);
    auto* head = h.processor().getPlayHead();
    ASSERT_NE (head, nullptr);
    EXPECT_FALSE (head->getPosition().hasValue());

    // Bar 2 (from 0) at 100 bpm, sent 64 frames into a block of 256: at the
    // block's end the position is 192 frames on.
    h.sendPosition (64, 96000, 100.0, 2, 0.0);
    h.run (256);
    const auto info = head->getPosition();
    ASSERT_TRUE (info.hasValue());
    EXPECT_EQ (*info->getTimeInSamples(), 96000 + 192);
    EXPECT_DOUBLE_EQ (*info->getBpm(), 100.0);
    EXPECT_TRUE (info->getIsPlaying());
    EXPECT_NEAR (*info->getPpqPosition(), 8.0 + 192.0 * 100.0 / 60.0 / 48000.0, 1.0e-9);
}

TEST (Lv2PluginInstance, RunsLongerThanThePreparedBlockPlayInItsPieces)
{
    Harness whole (64), pieces (64);
    whole.instance->activate();
    pieces.instance->activate();
    whole.run (1000);
    std::vector<float> split;
    for (uint32_t done = 0; done < 1000; done += 64)
    {
        const uint32_t n = std::min<uint32_t> (64, 1000 - done);
        // The sine continues from where it was: the harness counts frames.
        pieces.run (n);
        split.insert (split.end(), pieces.out[0].begin(), pieces.out[0].begin() + n);
    }
    EXPECT_TRUE (whole.outputIsFinite (1000));
    EXPECT_TRUE (std::equal (split.begin(), split.end(), whole.out[0].begin()));
}

TEST (Lv2PluginInstance, RunNeitherAllocatesNorWaits)
{
    Harness h;
    h.instance->activate();
    h.run (256);
    long allocations = 0, locks = 0;
    for (int round = 0; round < 40; ++round)
    {
        const bool hostMoves = round % 4 == 1;
        if (hostMoves)
            h.port (HostParam::depth) = (float) (round % 100);
        if (round % 3 == 0)
            h.sendPosition (17, 48000 * round, 120.0, round, 0.5);
        h.controls[lv2::enabledPort] = round % 10 < 5 ? 1.0f : 0.0f;
        const auto counts = h.run (256);
        allocations += counts.allocations;
        // A moved port reaches the parameter through JUCE's listener list,
        // which locks: the host's automation does the same.
        if (! hostMoves)
            locks += counts.locks;
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
}

TEST (Lv2PluginInstance, InstantiateRefusesRatesAndBlocksThatMakeNoSense)
{
    for (const double rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1.0e9, 7999.0 })
        EXPECT_EQ (Harness (512, rate).instance, nullptr) << rate;
    for (const int32_t block : { -512, 0, 1 << 30, (1 << 20) + 1 })
        EXPECT_EQ (Harness (block).instance, nullptr) << block;
    for (const int32_t block : { 1, 8192, 1 << 20 })
    {
        Harness h (block);
        ASSERT_NE (h.instance, nullptr) << block;
        h.instance->activate();
        h.run (Harness::bufferFrames);
        EXPECT_TRUE (h.outputIsFinite (Harness::bufferFrames)) << block;
    }
}

namespace
{
/** The last instance of an earlier test told the message loop to quit. In
    a host JUCE then ended with it (nothing else holds it) and the next
    instance starts a fresh loop; this program holds JUCE throughout, so the
    loop is made fresh here, while no instance lives. */
void freshMessageLoop()
{
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->hasStopMessageBeenSent())
        juce::MessageManager::deleteInstance();
}

/** Runs action on this thread while a message holds the plug-in's message
    thread the way a slow tick does: as long as a tick may take on a loaded
    machine (a second), or until the action has returned. True when the
    action returned while that message was still running. */
bool returnsUnderAMessage (const std::function<void()>& action)
{
    std::mutex mutex;
    std::condition_variable wake;
    bool returned = false, returnedUnderTheMessage = false;
    juce::WaitableEvent entered, finished;
    const bool posted = juce::MessageManager::callAsync ([&]
    {
        entered.signal();
        {
            std::unique_lock<std::mutex> lock (mutex);
            wake.wait_for (lock, std::chrono::milliseconds (1000), [&] { return returned; });
            returnedUnderTheMessage = returned;
        }
        finished.signal();
    });
    if (! posted || ! entered.wait (10000))
    {
        ADD_FAILURE() << "the plug-in's message thread took no message";
        return true;
    }

    action();
    {
        const std::lock_guard<std::mutex> lock (mutex);
        returned = true;
    }
    wake.notify_all();
    if (! finished.wait (10000))
        ADD_FAILURE() << "the holding message never ended";
    return returnedUnderTheMessage;
}
} // namespace

// A host removes an instance from a thread of its own while the plug-in's
// message thread may be inside one of the processor's timer ticks or async
// updates: such a callback went on in a freed processor, and the host fell
// as it ended. Here a message holds that thread the way a slow tick does.
TEST (Lv2PluginInstance, AnInstanceIsNeverRemovedUnderAMessageOnThePluginsThread)
{
    freshMessageLoop();
    Harness stays; // another instance keeps the plug-in's message thread running
    auto removed = std::make_unique<Harness>();
    ASSERT_NE (stays.instance, nullptr);
    ASSERT_NE (removed, nullptr);
    removed->instance->activate(); // its timer ticks on that thread
    removed->run (256);

    EXPECT_FALSE (returnsUnderAMessage ([&] { removed.reset(); }))
        << "the processor went while its message thread was inside a message";
}

// A host activates and deactivates from a thread of its own, while the
// plug-in's message thread may be inside one of the processor's timer ticks,
// which reads and writes what preparing and releasing write (the engine, its
// tuning, the analyzer, the timer). Here a message holds that thread the way
// a slow tick does; each call must wait until it has ended.
TEST (Lv2PluginInstance, ActivateAndDeactivateNeverRunUnderAMessageOnThePluginsThread)
{
    freshMessageLoop();
    Harness h;
    ASSERT_NE (h.instance, nullptr);
    for (const bool activating : { true, false })
    {
        SCOPED_TRACE (activating ? "activate" : "deactivate");
        EXPECT_FALSE (returnsUnderAMessage ([&] {
            if (activating)
                h.instance->activate();
            else
                h.instance->deactivate();
        })) << "the processor was prepared or released while its message thread was inside a message";
        h.run (256);
        EXPECT_TRUE (h.outputIsFinite (256));
    }
}

// The same through the processor's own timer ticks, a host toggling the
// instance as it starts and stops its transport: run under ThreadSanitizer,
// whose report is the failure.
TEST (Lv2PluginInstance, ActivateAndDeactivateBesideTheTimerTicks)
{
    freshMessageLoop();
    Harness h;
    ASSERT_NE (h.instance, nullptr);
    // Long enough for a dozen ticks of the processor's 10 Hz timer.
    const auto until = juce::Time::getMillisecondCounter() + 1500;
    int cycles = 0;
    while (juce::Time::getMillisecondCounter() < until)
    {
        h.instance->activate();
        h.port (HostParam::engineColor) = (float) (cycles % 5);
        h.port (HostParam::hq) = (float) ((cycles / 5) % 2);
        h.run (512);
        ASSERT_TRUE (h.outputIsFinite (512)) << cycles;
        h.instance->deactivate();
        ++cycles;
    }
    EXPECT_GT (cycles, 0);
}
