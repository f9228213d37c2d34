/*
 * Drives one LV2 plug-in instance from a test: it sets ports, queues events, runs blocks and saves
 * or restores state. Events collect in an open atom sequence, which run closes, gives to the
 * plug-in on a separate thread and then begins anew, so an event has to be sent before the run it
 * belongs to. One URID map serves the options, the events and the state keys, so the numbers mean
 * the same on both sides.
 */
#pragma once

// A plug-in instance of the LV2 layer with its ports connected to buffers of
// the test, as a host connects them: control values, stereo audio (a sine
// in), the event port, the URID map and the options.

#include "Formats/LV2/PluginInstance.h"
#include "Formats/LV2/Uris.h"

#include "Processor/PluginProcessor.h"
#include "TestSupport.h"
#include "../../host/Lv2UridMap.h"

#include <gtest/gtest.h>

#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/time/time.h>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/atom/forge.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <memory>
#include <string>
#include <vector>

namespace lv2test
{
namespace lv2 = marivolute::lv2;

/** A state as a host keeps it: key to bytes and type. */
struct StoredValue
{
    // A string serves as a byte holder: its length is kept apart, so zero bytes inside a value
    // survive.
    std::string bytes;
    LV2_URID type = 0;
};
using State = std::map<LV2_URID, StoredValue>;

/** The thread a host plays on: neither the message thread nor the test's.
    The processor treats changes by the thread that processes audio as a
    host's automation, and those by the message thread as the musician's. */
class AudioThread
{
public:
    AudioThread() : thread ([this] { loop(); }) {}
    ~AudioThread()
    {
        {
            // The flag is set under the lock, so the loop cannot miss it between testing its
            // condition and going to sleep.
            const std::lock_guard<std::mutex> lock (mutex);
            quit = true;
        }
        wake.notify_all();
        thread.join();
    }

    /** Runs job there and waits for it. */
    void call (std::function<void()> job)
    {
        // One caller at a time, since pending holds a single job. As the caller waits for the end,
        // a job may capture its locals by reference.
        std::unique_lock<std::mutex> lock (mutex);
        pending = std::move (job);
        // One condition variable serves both directions, so each side tests its own predicate
        // after waking.
        wake.notify_all();
        wake.wait (lock, [this] { return ! pending; });
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock (mutex);
        for (;;)
        {
            wake.wait (lock, [this] { return quit || pending; });
            if (quit)
                return;
            // The job runs with the mutex held, so it must not use call() itself: that would wait
            // for ever.
            pending();
            // Cleared only after the job has returned, because an empty function is what call()
            // waits for.
            pending = nullptr;
            wake.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> pending;
    bool quit = false;
    // Declared last, so the mutex, the condition and the flags exist before loop() starts to use
    // them.
    std::thread thread;
};

/** What audio-thread code did during a run. */
struct RunCounts
{
    long allocations = 0, locks = 0;
};

// The plug-in gets raw pointers into this object's members, so the vectors must not be resized
// once connected. The AudioThread member rules out copying and moving, which keeps those addresses
// valid.
class Harness
{
public:
    // The most frames a run may ask for, as the buffers are indexed without a check. It is
    // separate from maxBlock, the length announced to the plug-in.
    static constexpr uint32_t bufferFrames = 8192;

    explicit Harness (int32_t maxBlock = 512, double rate = 48000.0) : sampleRate (rate), largestBlock (maxBlock)
    {
        // The option carries the address of largestBlock, not its value. The entry with key 0 and
        // no value ends the list.
        options = { { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids.map (LV2_ATOM__Int), &largestBlock },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        featureList = { { LV2_URID__map, &urids.mapFeature }, { LV2_OPTIONS__options, options.data() } };
        // The pointers lead into featureList, so that list has to be complete first; the null
        // pointer added after them marks the end.
        for (auto& f : featureList)
            features.push_back (&f);
        features.push_back (nullptr);

        const auto settings = lv2::InstanceSettings::read (rate, features.data());
        // With the settings refused, instance stays null and no port is connected. A test must
        // check for that before it calls processor() or run().
        if (! settings)
            return;
        instance = std::make_unique<lv2::PluginInstance> (*settings);
        for (auto& ch : in)
            ch.assign (bufferFrames, 0.0f);
        for (auto& ch : out)
            ch.assign (bufferFrames, 0.0f);
        // 64-bit elements give the alignment atoms need; 8192 of them hold 65536 bytes of events.
        events.assign (8192, 0);
        for (uint32_t i = 0; i < 2; ++i)
        {
            // Ports 0 and 1 are the inputs, 2 and 3 the outputs.
            instance->connectPort (i, in[i].data());
            instance->connectPort (2 + i, out[i].data());
        }
        // Every control port starts at its default, as a host starts it.
        for (const auto& port : lv2::parameterPorts)
            controls[lv2::portIndexOf (port.param)] = lv2::portFromNormalised (processor(), port.param, processor().getParameter (port.param)->getValue());
        controls[lv2::enabledPort] = 1.0f;
        controls[lv2::freeWheelingPort] = 0.0f;
        // The ports keep these addresses, so a value written through port() reaches the next run
        // without connecting again.
        for (uint32_t i = lv2::firstParameterPort; i < lv2::eventsPort; ++i)
            instance->connectPort (i, &controls[i]);
        instance->connectPort (lv2::eventsPort, events.data());
        lv2_atom_forge_init (&forge, &urids.mapFeature);
        clearEvents();
    }

    ~Harness()
    {
        if (instance != nullptr)
            instance->deactivate();
    }

    MarivoluteAudioProcessor& processor() { return instance->getProcessor(); }
    float& port (HostParam param) { return controls[lv2::portIndexOf (param)]; }

    /** n frames of a 440 Hz sine through the plug-in, on the audio thread. */
    RunCounts run (uint32_t n)
    {
        lv2_atom_forge_pop (&forge, &sequenceFrame);
        // The phase goes on from the frames already played, so successive blocks join into one
        // unbroken sine: after run (100) the next block starts at frame 100.
        for (uint32_t i = 0; i < n; ++i)
            in[0][i] = in[1][i] = (float) (0.5 * std::sin (2.0 * M_PI * 440.0 * (double) (played + i) / sampleRate));
        RunCounts counts;
        audio.call ([this, n, &counts] {
            // The guard lives inside the job so that it covers the plug-in's work on the audio
            // thread, not the filling of the input.
            const testsupport::AudioThreadGuard guard;
            instance->run (n);
            counts = { guard.allocations(), guard.locks() };
        });
        played += n;
        // Begins an empty sequence, or the next run would receive these events again.
        clearEvents();
        return counts;
    }

    // Looks at the first n frames of both outputs; beyond the last run's length it would read
    // older samples.
    bool outputIsFinite (uint32_t n) const
    {
        for (const auto& ch : out)
            for (uint32_t i = 0; i < n; ++i)
                if (! std::isfinite (ch[i]))
                    return false;
        return true;
    }

    /** A time:Position at a frame of the next run. */
    void sendPosition (int64_t atFrame, int64_t hostFrame, double bpm, int64_t bar, double barBeat)
    {
        // The time counts from the start of the next run, and a sequence is ordered by time, so
        // events are sent with rising frames.
        lv2_atom_forge_frame_time (&forge, atFrame);
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_object (&forge, &frame, 0, urids.map (LV2_TIME__Position));
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__frame));
        lv2_atom_forge_long (&forge, hostFrame);
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__speed));
        // Speed and metre are fixed: the transport described here plays forward at normal speed in
        // 4/4.
        lv2_atom_forge_float (&forge, 1.0f);
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__bar));
        lv2_atom_forge_long (&forge, bar);
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__barBeat));
        lv2_atom_forge_float (&forge, (float) barBeat);
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__beatUnit));
        lv2_atom_forge_int (&forge, 4);
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__beatsPerBar));
        lv2_atom_forge_float (&forge, 4.0f);
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float (&forge, (float) bpm);
        // Closes the object, so that the next event is written after it and not inside it.
        lv2_atom_forge_pop (&forge, &frame);
    }

    /** A patch:Set of a property with a float value, as earlier bundles took their parameters. */
    void sendPatchSet (int64_t atFrame, const std::string& property, float value)
    {
        lv2_atom_forge_frame_time (&forge, atFrame);
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_object (&forge, &frame, 0, urids.map (LV2_PATCH__Set));
        lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
        lv2_atom_forge_urid (&forge, urids.map (property.c_str()));
        lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &frame);
    }

    State save()
    {
        State state;
        // A lambda without captures can pass as a C callback, so the map travels through the
        // handle. The bytes are copied into it.
        const auto status = instance->save ([] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t) {
            (*static_cast<State*> (h))[key] = { std::string (static_cast<const char*> (value), size), type };
            return LV2_STATE_SUCCESS;
        }, &state);
        EXPECT_EQ (status, LV2_STATE_SUCCESS);
        return state;
    }

    LV2_State_Status restore (const State& state)
    {
        // The plug-in gets a pointer into the map's own bytes, which stay put during the call; a
        // key not stored gives null. The handle type forces the const away, and the callback reads
        // the map as const again.
        return instance->restore ([] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
            const auto& s = *static_cast<const State*> (h);
            const auto it = s.find (key);
            if (it == s.end())
                return nullptr;
            *size = it->second.bytes.size();
            *type = it->second.type;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return it->second.bytes.data();
        }, const_cast<State*> (&state));
    }

    /** The processor's state bytes as the plug-in saves them. */
    std::string stateBytes() { return save()[urids.map (lv2::uris::state)].bytes; }

    // Declared before the instance and so destroyed after it, as the plug-in was given a pointer
    // to its map feature.
    UridMap urids;
    std::unique_ptr<lv2::PluginInstance> instance;
    std::vector<float> in[2], out[2];
    float controls[lv2::numPorts] {};

private:
    void clearEvents()
    {
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (events.data()), events.size() * sizeof (uint64_t));
        // Unit 0 means that event times are counted in frames.
        lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
    }

    double sampleRate;
    int32_t largestBlock;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureList;
    std::vector<const LV2_Feature*> features;
    std::vector<uint64_t> events;
    LV2_Atom_Forge forge {};
    LV2_Atom_Forge_Frame sequenceFrame {};
    int64_t played = 0;
    // Declared last and so destroyed first: the thread is joined before the instance and its
    // buffers go.
    AudioThread audio;
};
} // namespace lv2test
