// A small LV2 host for the tests: it loads the built Marivolute.lv2 the way an
// LV2 host does (dlopen, the descriptor, control ports, urid:map, options,
// the state and UI interfaces), without JUCE and with the system's LV2
// headers, so that it checks the bundle as hosts see it.
//
//   lv2_probe sine OUT.wav [--seconds S] [--rate R]    a stereo 440 Hz sine, float WAV
//   lv2_probe render BUNDLE IN.wav OUT.wav [--block N] [--max-block N] [--bare] [--set symbol=value]...
//       control values set before activating, as lv2apply sets them; --bare: no features at all
//   lv2_probe compare A.wav B.wav [--limit DB] [--from S] [--lag N] [--exact]
//       difference against A, in dB, from S seconds on (A lagging B by N frames: a render whose
//       latency the host did not compensate); --exact: every sample the same, bit for bit
//   lv2_probe join LEFT.wav RIGHT.wav OUT.wav           two mono files as one stereo file
//   lv2_probe state BUNDLE                              state round trip, an earlier bundle's state, the bypass
//   lv2_probe hostile BUNDLE [--fuzz N]                 bad rates, blocks and states while the plug-in plays
//   lv2_probe state-values STATE.ttl [--ports] [--bytes OUT]
//       the values in a state a host saved: as the processor keeps them, or (--ports) as the
//       control ports show them under the factory tuning; --bytes writes the processor's bytes
//   lv2_probe editor BUNDLE OUT.png [--scale S]         the X11 UI in a window of ours
//
// Exit 0: passed; 1: a check failed; 2: the probe could not run.

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/atom/forge.h>
#pragma GCC diagnostic pop

#include "Lv2UridMap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

//==============================================================================
// The heap as the plug-in uses it: the largest single allocation a thread
// makes while it watches, and any allocation by the thread that plays. The
// plug-in's module takes malloc from this program (linked -rdynamic).
extern "C"
{
// These are glibc's own entry points under the public allocator names. The replacements further
// down forward to them, so memory still comes from the one glibc heap, and a block handed out by
// any wrapper can go back through free.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace heapwatch
{
// The two flags and the maximum are per thread, so a watch on the thread that restores states does
// not see what the playing thread allocates, and the other way round. The counter is shared and
// atomic instead, because the playing thread raises it while another thread resets and reads it.
thread_local bool watching = false;
thread_local size_t largest = 0;
thread_local bool playing = false;
std::atomic<long> playingAllocations { 0 };

// Runs inside every allocating wrapper, so it must not allocate itself: that would enter malloc
// again and recurse without end. It only touches plain thread-local values and one atomic.
inline void note (size_t size) noexcept
{
    if (watching && size > largest)
        largest = size;
    // Relaxed order is enough, since only the number matters and no other data is published
    // through it. The final read comes after the player has been joined.
    if (playing)
        playingAllocations.fetch_add (1, std::memory_order_relaxed);
}

/** The largest allocation this thread made while the watch was alive. */
struct Watch
{
    // Starting a watch resets the thread's maximum and ending one switches watching off, so two
    // watches on one thread must not overlap: the inner one would wipe the outer one's maximum and
    // stop it early.
    Watch() { largest = 0; watching = true; }
    ~Watch() { watching = false; }
    size_t largestSoFar() const { return largest; }
};
} // namespace heapwatch

// Defined with C linkage and the standard names, these take the place of the C library's allocator
// for the whole process. The C++ library's operator new ends up in malloc, so strings and vectors
// are counted as well. Freeing is not counted, only taking memory.
extern "C"
{
void* malloc (size_t size)
{
    heapwatch::note (size);
    return __libc_malloc (size);
}
void* calloc (size_t count, size_t size)
{
    heapwatch::note (count * size);
    return __libc_calloc (count, size);
}
void* realloc (void* p, size_t size)
{
    // The whole new size is noted, not the growth: enlarging a block from 60000 to 70000 bytes
    // counts as an allocation of 70000.
    heapwatch::note (size);
    return __libc_realloc (p, size);
}
void free (void* p) { __libc_free (p); }
void* memalign (size_t alignment, size_t size)
{
    heapwatch::note (size);
    return __libc_memalign (alignment, size);
}
// Goes through memalign so that the request is noted exactly once.
void* aligned_alloc (size_t alignment, size_t size) { return memalign (alignment, size); }
int posix_memalign (void** out, size_t alignment, size_t size)
{
    *out = memalign (alignment, size);
    // Unlike the other allocators, posix_memalign reports failure by its return value, and a null
    // pointer for a size of 0 counts as success.
    return *out != nullptr || size == 0 ? 0 : 12; // ENOMEM
}
}

namespace
{

// For conditions under which the probe cannot do its work, as opposed to a check that fails, which
// Checks counts. It exits at once, so destructors of locals such as a live Instance do not run.
// The noreturn mark lets functions like readWav end in a call to it without a return value.
[[noreturn]] void die (const std::string& message)
{
    std::fprintf (stderr, "lv2_probe: %s\n", message.c_str());
    std::exit (2);
}

// Reads in binary mode because readWav uses it for sample data as well as the bundle code for
// Turtle text; the bytes must arrive unchanged.
std::string readText (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        die ("cannot read " + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

//==============================================================================
// WAV files: float 32-bit written; 16/24/32-bit integer and float read.
struct Audio
{
    // Samples are kept per channel, not interleaved. All channels must have the same length,
    // because frames() asks only the first and the code that reads or writes samples indexes the
    // others up to that count.
    double rate = 48000.0;
    std::vector<std::vector<float>> channels;
    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

void writeWav (const std::string& path, const Audio& a)
{
    std::ofstream out (path, std::ios::binary);
    if (! out)
        die ("cannot write " + path);
    // Values are written as they lie in memory, which gives the little-endian order a WAV file
    // needs on a little-endian machine.
    const auto put32 = [&] (uint32_t v) { out.write (reinterpret_cast<const char*> (&v), 4); };
    const auto put16 = [&] (uint16_t v) { out.write (reinterpret_cast<const char*> (&v), 2); };
    const auto numChannels = (uint16_t) a.channels.size();
    const auto dataBytes = (uint32_t) (a.frames() * numChannels * 4);
    // The RIFF size counts everything after its own field: 4 bytes of WAVE, 24 of the fmt chunk
    // with its header and 8 of the data header make 36, plus the samples. For stereo at 48000 Hz
    // the later fields come out as 8 bytes a frame and 384000 bytes a second.
    out.write ("RIFF", 4); put32 (36 + dataBytes); out.write ("WAVEfmt ", 8);
    put32 (16); put16 (3); put16 (numChannels); put32 ((uint32_t) a.rate);
    put32 ((uint32_t) a.rate * numChannels * 4); put16 ((uint16_t) (numChannels * 4)); put16 (32);
    out.write ("data", 4); put32 (dataBytes);
    for (size_t i = 0; i < a.frames(); ++i)
        for (const auto& ch : a.channels)
            out.write (reinterpret_cast<const char*> (&ch[i]), 4);
}

Audio readWav (const std::string& path)
{
    const auto bytes = readText (path);
    // Each byte goes through uint8_t first, because char may be signed: a byte of 0xFF would
    // otherwise widen to 0xFFFFFFFF and spoil the bits of its neighbours.
    const auto u16 = [&] (size_t at) { return (uint32_t) (uint8_t) bytes[at] | (uint32_t) (uint8_t) bytes[at + 1] << 8; };
    const auto u32 = [&] (size_t at) { return u16 (at) | u16 (at + 2) << 16; };
    if (bytes.size() < 12 || bytes.compare (0, 4, "RIFF") != 0 || bytes.compare (8, 4, "WAVE") != 0)
        die (path + " is not a WAV file");
    Audio a;
    unsigned format = 0, numChannels = 0, bits = 0;
    // Walks the chunks from just after the 12-byte RIFF header. The fmt chunk has to come before
    // the data chunk, since the samples are converted as soon as data is met; chunks of other
    // kinds are stepped over, and the first data chunk ends the search.
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const auto size = u32 (at + 4);
        const auto body = at + 8;
        if (body + size > bytes.size())
            die (path + " is truncated");
        if (bytes.compare (at, 4, "fmt ") == 0)
        {
            // The offsets follow the standard fmt layout: format tag at 0, channels at 2, rate at
            // 4, bits per sample at 14. The byte rate and block size between them are not needed,
            // as both follow from the other fields.
            format = u16 (body);
            numChannels = u16 (body + 2);
            a.rate = u32 (body + 4);
            bits = u16 (body + 14);
            // 0xFFFE marks the extensible layout, which keeps the real format in a GUID at offset
            // 24. The first two bytes of that GUID are the ordinary tag, so 3 means float there
            // too.
            if (format == 0xFFFE && size >= 26)
                format = u16 (body + 24);
        }
        else if (bytes.compare (at, 4, "data") == 0)
        {
            if (numChannels == 0 || (bits != 16 && bits != 24 && bits != 32))
                die (path + ": unsupported sample format");
            const auto step = bits / 8;
            // Integer division drops an incomplete frame at the end. A stereo 24-bit chunk of 20
            // bytes has 6-byte frames and gives 3 of them.
            const auto frames = size / (step * numChannels);
            a.channels.assign (numChannels, std::vector<float> (frames));
            for (size_t i = 0; i < frames; ++i)
                for (unsigned c = 0; c < numChannels; ++c)
                {
                    const auto p = body + (i * numChannels + c) * step;
                    float v = 0.0f;
                    if (format == 3 && bits == 32)
                    {
                        // The bits are put together as an integer and then copied into the float,
                        // which keeps them exactly as stored; the bit-for-bit comparison depends
                        // on that.
                        const auto raw = u32 (p);
                        std::memcpy (&v, &raw, 4);
                    }
                    else if (bits == 16)
                        v = (float) (int16_t) u16 (p) / 32768.0f;
                    else if (bits == 24)
                        v = (float) ((int32_t) (u32 (p - 1) & 0xFFFFFF00u) >> 8) / 8388608.0f;
                    else
                        v = (float) ((double) (int32_t) u32 (p) / 2147483648.0);
                    a.channels[c][i] = v;
                }
            return a;
        }
        // RIFF pads chunks to an even length without counting the pad byte in the size. A chunk of
        // 5 bytes is followed by one more before the next header.
        at = body + size + (size & 1);
    }
    die (path + " has no audio");
}

//==============================================================================
using lv2test::UridMap;

/** The bundle as its description names it: the binary and each port's index by symbol. */
struct Bundle
{
    std::string folder, binary, uri;
    std::map<std::string, uint32_t> ports;
    uint32_t numPorts = 0;

    explicit Bundle (std::string path) : folder (std::move (path))
    {
        // The descriptions are searched with patterns, not parsed as Turtle, so this relies on the
        // layout in which the bundle writes them: the type directly after the plug-in's URI, then
        // the binary, and for ports the index directly before the symbol.
        const auto manifest = readText (folder + "/manifest.ttl");
        std::smatch m;
        if (! std::regex_search (manifest, m, std::regex ("<([^>]+)>\\s*a lv2:Plugin\\s*;\\s*lv2:binary <([^>]+)>")))
            die ("no plug-in in " + folder + "/manifest.ttl");
        uri = m[1];
        binary = folder + "/" + m[2].str();
        const auto dsp = readText (folder + "/dsp.ttl");
        // The pattern is a named object because a regex iterator keeps only a pointer to it; a
        // temporary would be gone before the second match.
        const std::regex portRe ("lv2:index (\\d+) ;\\s*lv2:symbol \"([^\"]+)\"");
        for (auto it = std::sregex_iterator (dsp.begin(), dsp.end(), portRe); it != std::sregex_iterator(); ++it)
        {
            const auto index = (uint32_t) std::stoul ((*it)[1]);
            ports[(*it)[2]] = index;
            // One more than the highest index, not the number of matches, so that an array of this
            // size can be indexed by port number even if some port was not matched.
            numPorts = std::max (numPorts, index + 1);
        }
        // These are the ports the probe addresses by name in all its runs. Checking them here
        // turns a changed description into a clear message before anything is loaded.
        for (const char* s : { "audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2", "latency", "enabled", "control" })
            if (ports.count (s) == 0)
                die (std::string ("the description declares no port ") + s);
    }

    // Looks up with find because indexing the map would quietly add an unknown symbol as port 0,
    // and a mistyped control name would then write to another port.
    uint32_t port (const std::string& symbol) const
    {
        const auto it = ports.find (symbol);
        if (it == ports.end())
            die ("no port " + symbol);
        return it->second;
    }
};

/** What a host offers at instantiate. */
struct HostOffer
{
    // The order of these members matters: commandHostile fills offers by position, so { 48000.0,
    // -512 } is a rate and a largest block, and members left out keep the defaults given here.
    double rate = 48000.0;
    std::optional<int64_t> maxBlock = 4096; // none: no maxBlockLength option
    bool features = true;                   // false: no features at all, as lv2apply
};

void* openModule (const Bundle& bundle)
{
    // The module stays loaded for the process: its statics outlive an instance.
    static std::map<std::string, void*> opened;
    // The reference points into the static map, so the handle stored through it is found by the
    // next call for the same binary, and each binary is opened once. RTLD_NOW resolves the
    // functions at loading, so a missing one shows up here and not in the middle of a run.
    auto& library = opened[bundle.binary];
    if (library == nullptr)
        library = dlopen (bundle.binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        die (std::string ("dlopen: ") + dlerror());
    return library;
}

/** One plug-in instance with every port connected to buffers of ours. */
class Instance
{
public:
    // The longest block run() may be given: the audio buffers connected to the ports have this
    // many frames. The command line's block size is limited to the same number.
    static constexpr uint32_t maxFrames = 8192;
    static constexpr uint32_t sequenceBytes = 65536;

    // The order follows LV2: check the descriptor, build the feature list, instantiate, connect
    // the ports, and leave activating to the caller. The plug-in gets addresses of this object's
    // members and buffers, so an instance has to stay where it was built, and the bundle and the
    // URID map have to outlive it.
    Instance (const Bundle& b, UridMap& urids, const HostOffer& offer = {}) : bundle (b), map (urids)
    {
        library = openModule (bundle);
        const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
        descriptor = entry != nullptr ? entry (0) : nullptr;
        if (descriptor == nullptr || bundle.uri != descriptor->URI)
            die ("the binary does not describe " + bundle.uri);

        // The option holds the address of its value, so the value is a member and not a local. An
        // offer without a largest block removes the entry again, which leaves only the zeroed
        // entry that ends an option list.
        maxBlockValue = offer.maxBlock.value_or (0);
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, map.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int64_t), map.map (LV2_ATOM__Long), &maxBlockValue });
        if (! offer.maxBlock)
            options.clear();
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
        // Built after the last change to the options, because adding an entry could move the array
        // whose address goes into this list. The features handed over are in turn pointers into
        // featureList, so it must not grow after this.
        featureList = { { LV2_URID__map, &map.mapFeature }, { LV2_URID__unmap, &map.unmapFeature },
                        { LV2_OPTIONS__options, options.data() }, { LV2_BUF_SIZE__boundedBlockLength, nullptr } };
        if (offer.features)
            for (auto& f : featureList)
                features.push_back (&f);
        // LV2 feature lists end with a null pointer. Without features the list consists of this
        // pointer alone; the plug-in still receives a valid, empty list.
        features.push_back (nullptr);

        handle = descriptor->instantiate (descriptor, offer.rate, (bundle.folder + "/").c_str(), features.data());
        // A refused instantiate is an allowed result that commandHostile tests for. The instance
        // then has no buffers or controls: only ok() and the destructor may be used on it.
        // Returning here also keeps the buffers out of the allocation measured for a refusal.
        if (handle == nullptr)
            return;

        for (auto& ch : inputs) ch.assign (maxFrames, 0.0f);
        for (auto& ch : outputs) ch.assign (maxFrames, 0.0f);
        // The ports are connected to addresses inside these vectors, so none of them may be
        // resized from here on. Control inputs and outputs share one array: a test writes "depth"
        // and reads "latency" in the same way.
        controls.assign (bundle.numPorts, 0.0f);
        events.assign (sequenceBytes / 8, 0);
        for (const auto& [symbol, index] : bundle.ports)
        {
            // The last character of the symbol picks the buffer: for "audio_in_2", '2' - '1' is 1,
            // the right channel.
            if (symbol == "audio_in_1" || symbol == "audio_in_2")
                descriptor->connect_port (handle, index, inputs[symbol.back() - '1'].data());
            else if (symbol == "audio_out_1" || symbol == "audio_out_2")
                descriptor->connect_port (handle, index, outputs[symbol.back() - '1'].data());
            else if (symbol == "control")
                descriptor->connect_port (handle, index, events.data());
            else
                descriptor->connect_port (handle, index, &controls[index]);
        }
        // Every control starts at the default the description gives it.
        const auto dsp = readText (bundle.folder + "/dsp.ttl");
        // Expects index, symbol, name, an optional designation and the default in just this order.
        // A port without a default does not match and keeps the 0 it was assigned, as output ports
        // such as the latency may.
        const std::regex defaultRe ("lv2:index (\\d+) ;\\s*lv2:symbol \"[^\"]+\" ;\\s*lv2:name \"[^\"]+\" ;\\s*(?:lv2:designation [^;]+;\\s*)?lv2:default ([-0-9.e]+)");
        for (auto it = std::sregex_iterator (dsp.begin(), dsp.end(), defaultRe); it != std::sregex_iterator(); ++it)
            controls[std::stoul ((*it)[1])] = std::stof ((*it)[2]);
        // The forge looks up its atom types through the URID map at this point, so it must come
        // before clearEvents, which writes the first sequence header.
        lv2_atom_forge_init (&forge, &map.mapFeature);
        clearEvents();
    }

    ~Instance()
    {
        if (handle == nullptr)
            return;
        // LV2 wants deactivate before cleanup, but only for an instance that was activated; a
        // refused one has nothing to clean up at all.
        if (active && descriptor->deactivate != nullptr)
            descriptor->deactivate (handle);
        descriptor->cleanup (handle);
    }

    bool ok() const { return handle != nullptr; }
    // Returns the connected memory itself: a value assigned here is what the plug-in reads in its
    // next run, and an output port holds what the last run wrote.
    float& control (const std::string& symbol) { return controls[bundle.port (symbol)]; }

    void activate()
    {
        if (descriptor->activate != nullptr)
            descriptor->activate (handle);
        active = true;
    }

    /** Runs n frames of the input buffers (and the events queued for them). */
    void run (uint32_t n)
    {
        // Closes the sequence that clearEvents opened before the block. After the run a fresh,
        // empty one is opened in the same buffer, so that an event is delivered in one block and
        // not repeated in the next. n must not exceed maxFrames.
        lv2_atom_forge_pop (&forge, &sequenceFrame);
        descriptor->run (handle, n);
        clearEvents();
    }

    /** Runs silence for a while, in real time: the plug-in settles what it was told. */
    void settle (int blocks = 8)
    {
        // The input buffers stay zeroed afterwards until someone fills them again. With the
        // default of 8 blocks the call takes at least 160 ms; the pauses give work outside the run
        // call time to finish.
        for (auto& ch : inputs) std::fill (ch.begin(), ch.end(), 0.0f);
        for (int i = 0; i < blocks; ++i)
        {
            run (512);
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }

    void sendPosition (int64_t atFrame, int64_t frame, double bpm)
    {
        lv2_atom_forge_frame_time (&forge, atFrame);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object (&forge, &object, 0, map.map (LV2_TIME__Position));
        lv2_atom_forge_key (&forge, map.map (LV2_TIME__frame));
        lv2_atom_forge_long (&forge, frame);
        lv2_atom_forge_key (&forge, map.map (LV2_TIME__speed));
        lv2_atom_forge_float (&forge, 1.0f);
        lv2_atom_forge_key (&forge, map.map (LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float (&forge, (float) bpm);
        lv2_atom_forge_pop (&forge, &object);
    }

    // Extension data is optional in LV2, so a descriptor without the function, or one that does
    // not know the state interface, gives null here.
    const LV2_State_Interface* stateInterface() const
    {
        return descriptor->extension_data != nullptr
                   ? static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface))
                   : nullptr;
    }

    struct StoredValue { std::string bytes; LV2_URID type = 0; };
    using State = std::map<LV2_URID, StoredValue>;

    State store()
    {
        State state;
        const auto* iface = stateInterface();
        if (iface == nullptr)
            die ("no state interface");
        // A lambda without captures converts to the plain function pointer LV2 expects, and the
        // map travels through the handle. The bytes are copied, because the plug-in's value is
        // only promised to last for the callback.
        const auto status = iface->save (handle, [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t) {
            (*static_cast<State*> (h))[key] = { std::string (static_cast<const char*> (value), size), type };
            return LV2_STATE_SUCCESS;
        }, &state, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
        if (status != LV2_STATE_SUCCESS)
            die ("saving the state failed");
        return state;
    }

    /** The processor's bytes in the state the plug-in saves. */
    std::string stateBytes()
    {
        const auto state = store();
        // The type is checked along with the key, since a host writes the value to its file
        // according to the type and bytes under another type would come back differently.
        const auto it = state.find (map.map ((bundle.uri + "#state").c_str()));
        if (it == state.end() || it->second.type != map.map (LV2_ATOM__Chunk))
            die ("the state holds no bytes of the processor");
        return it->second.bytes;
    }

    // The callback hands out a pointer into the given map without copying, so the map must stay
    // unchanged until restore returns. An unknown key answers with null, which is how LV2 says
    // that a property is absent. The const_cast only fits the void handle; the callback just
    // reads.
    LV2_State_Status retrieve (const State& state)
    {
        return stateInterface()->restore (handle, [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
            const auto& s = *static_cast<const State*> (h);
            const auto it = s.find (key);
            if (it == s.end())
                return nullptr;
            *size = it->second.bytes.size();
            *type = it->second.type;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return it->second.bytes.data();
        }, const_cast<State*> (&state), 0, features.data());
    }

    const Bundle& bundle;
    UridMap& map;
    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    std::vector<float> inputs[2], outputs[2];
    std::vector<float> controls;
    std::vector<const LV2_Feature*> features;

private:
    void clearEvents()
    {
        // Used once at construction and after each run. Setting the buffer makes the forge write
        // from its start again, and the new head states that event times count frames, so the
        // plug-in finds a valid sequence even when nothing is queued.
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (events.data()), sequenceBytes);
        lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
    }

    int64_t maxBlockValue = 0;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureList;
    // Held as 64-bit words because atoms need 8-byte alignment, which a byte array would not
    // promise; 8192 words make the 65536 bytes of sequenceBytes.
    std::vector<uint64_t> events;
    LV2_Atom_Forge forge {};
    LV2_Atom_Forge_Frame sequenceFrame {};
    bool active = false;
};

//==============================================================================
// Base64: the standard alphabet (RFC 4648) as hosts write atom:Chunk values
// into a state.ttl, and JUCE's MemoryBlock text, "<size>.<characters>", six
// bits a character from ".A-Za-z0-9+", lowest bits first, as the earlier
// bundles stored their state.
std::string base64Decode (const std::string& text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (const char c : text)
    {
        // Characters outside the alphabet are skipped, which covers the line breaks in a state.ttl
        // and the '=' padding at the end. Bits left over at the end, fewer than eight, are
        // dropped.
        const auto value = alphabet.find (c);
        if (value == std::string::npos)
            continue;
        // Old bits are pushed out at the top of the word, which does no harm since at most 14 low
        // bits are still of interest. "TWFu" shows the rhythm: after the second character 12 bits
        // are there, one byte goes out and 4 remain; the next two characters complete the other
        // two bytes of "Man".
        buffer = buffer << 6 | (uint32_t) value;
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            out.push_back ((char) ((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

const std::string storedTextAlphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

std::string storedTextDecode (const std::string& text)
{
    const auto dot = text.find ('.');
    // Allows one to seven digits before the dot, which bounds the memory taken on the next line to
    // under 10 MB. The caller's pattern has already made sure that they are digits.
    if (dot == std::string::npos || dot == 0 || dot > 7)
        return {};
    std::string out (std::stoul (text.substr (0, dot)), '\0');
    size_t bit = 0;
    // The announced size decides the length of the result: bits beyond it are ignored, and bytes
    // the text does not reach stay zero. A character outside the alphabet sets nothing but still
    // takes up its six bits, so the ones after it keep their places.
    for (size_t i = dot + 1; i < text.size() && text[i] != '\0'; ++i, bit += 6)
    {
        const auto value = storedTextAlphabet.find (text[i]);
        for (size_t b = 0; b < 6 && value != std::string::npos; ++b)
            if ((bit + b) / 8 < out.size() && ((value >> b) & 1) != 0)
                out[(bit + b) / 8] = (char) (out[(bit + b) / 8] | (1 << ((bit + b) % 8)));
    }
    return out;
}

std::string storedTextEncode (const std::string& bytes)
{
    std::string out = std::to_string (bytes.size()) + ".";
    // Rounds up to whole characters: 1 byte is 8 bits and needs 2 characters, 3 bytes are 24 bits
    // and need exactly 4.
    const auto numChars = (bytes.size() * 8 + 5) / 6;
    for (size_t i = 0; i < numChars; ++i)
    {
        size_t value = 0;
        for (size_t b = 0; b < 6; ++b)
        {
            // Counts bits from the lowest of the first byte. The byte 0x41 has bits 0 and 6 set:
            // the first character takes bits 0 to 5 and gets the value 1, the second takes bits 6
            // and 7 and also gets 1, so the text is "1.AA". Bits past the end count as zero.
            const auto bit = i * 6 + b;
            if (bit / 8 < bytes.size() && (((unsigned char) bytes[bit / 8] >> (bit % 8)) & 1) != 0)
                value |= (size_t) 1 << b;
        }
        out.push_back (storedTextAlphabet[value]);
    }
    return out;
}

/** The XML text inside the processor's bytes (magic, length, text). */
std::string xmlOf (const std::string& bytes)
{
    // Skips the 8 header bytes and takes the text up to its first zero byte; the length in the
    // header is not consulted.
    return bytes.size() < 8 ? std::string() : std::string (bytes.c_str() + 8);
}

// Gives NaN for a parameter that is not there. NaN fails every comparison used on the result, so a
// missing parameter fails its check and cannot pass for a value of 0. The pattern needs the id
// directly followed by the value.
float paramOf (const std::string& xml, const std::string& id)
{
    std::smatch m;
    if (! std::regex_search (xml, m, std::regex ("<PARAM id=\"" + id + "\" value=\"([-0-9.e+]+)\"")))
        return std::nanf ("");
    return std::stof (m[1]);
}

// The tolerance is a thousandth of the expected value, but not less than 0.001: for 0.8 it is
// 0.001, for 80 it is 0.08.
bool approx (float a, float b) { return std::abs (a - b) <= 1.0e-3f * std::max (1.0f, std::abs (b)); }

std::vector<std::pair<std::string, float>> parseSets (const std::vector<std::string>& args)
{
    std::vector<std::pair<std::string, float>> sets;
    for (const auto& a : args)
    {
        const auto eq = a.find ('=');
        if (eq == std::string::npos)
            die ("--set needs symbol=value");
        sets.emplace_back (a.substr (0, eq), std::stof (a.substr (eq + 1)));
    }
    return sets;
}

//==============================================================================
int commandSine (const std::string& out, double seconds, double rate)
{
    Audio a;
    a.rate = rate;
    const auto n = (size_t) std::llround (seconds * rate);
    a.channels.assign (2, std::vector<float> (n));
    // Amplitude 0.5 leaves 6 dB of headroom. The phase is computed from the frame number and not
    // summed up, so long files do not drift.
    for (size_t i = 0; i < n; ++i)
        a.channels[0][i] = a.channels[1][i] = (float) (0.5 * std::sin (2.0 * M_PI * 440.0 * (double) i / rate));
    writeWav (out, a);
    return 0;
}

int commandRender (const std::string& bundlePath, const std::string& in, const std::string& out, uint32_t block,
                   const HostOffer& offer, const std::vector<std::pair<std::string, float>>& sets)
{
    const Bundle bundle (bundlePath);
    UridMap map;
    auto input = readWav (in);
    if (input.channels.size() != 2)
        die ("the input must be stereo");
    HostOffer withRate = offer;
    // The plug-in is instantiated at the file's own rate; nothing is resampled.
    withRate.rate = input.rate;
    Instance plug (bundle, map, withRate);
    if (! plug.ok())
        die ("the plug-in did not instantiate");
    // As lv2apply does: the values first, then activate and play.
    for (const auto& [symbol, value] : sets)
        plug.control (symbol) = value;
    plug.activate();
    Audio output;
    output.rate = input.rate;
    output.channels.assign (2, std::vector<float> (input.frames()));
    // The last block may be shorter: 1000 frames in blocks of 512 run as 512 and 488. The output
    // keeps the length of the input and is not shifted by the latency, which is why the comparison
    // has its lag option.
    for (size_t at = 0; at < input.frames(); at += block)
    {
        const auto n = (uint32_t) std::min<size_t> (block, input.frames() - at);
        for (int c = 0; c < 2; ++c)
            std::copy_n (input.channels[c].begin() + (long) at, n, plug.inputs[c].begin());
        plug.run (n);
        for (int c = 0; c < 2; ++c)
            std::copy_n (plug.outputs[c].begin(), n, output.channels[c].begin() + (long) at);
    }
    writeWav (out, output);
    std::printf ("latency %d samples\n", (int) plug.control ("latency"));
    return 0;
}

int commandCompare (const std::string& pathA, const std::string& pathB, double limitDb, double fromSeconds, double lagFrames, bool exact)
{
    const auto a = readWav (pathA), b = readWav (pathB);
    if (a.channels.size() != b.channels.size() || a.frames() != b.frames() || a.frames() == 0)
        die ("the files differ in channels or length");
    // Compares the bytes and not the values, so 0.0 and -0.0 differ, while two NaNs with the same
    // bits are equal. The limit, start and lag play no part here.
    if (exact)
    {
        size_t differing = 0;
        for (size_t c = 0; c < a.channels.size(); ++c)
            for (size_t i = 0; i < a.frames(); ++i)
                differing += std::memcmp (&a.channels[c][i], &b.channels[c][i], sizeof (float)) != 0 ? 1 : 0;
        std::printf ("%zu of %zu samples differ\n", differing, a.frames() * a.channels.size());
        return differing == 0 ? 0 : 1;
    }
    const auto lag = (size_t) std::clamp (lagFrames, 0.0, (double) a.frames());
    double ref = 0.0, diff = 0.0;
    // Frame i of B is set against frame i + lag of A, and the loop ends where A does, so the last
    // lag frames of B are left out.
    for (size_t c = 0; c < a.channels.size(); ++c)
        for (auto i = (size_t) std::max (0.0, fromSeconds * a.rate); i + lag < a.frames(); ++i)
        {
            ref += (double) a.channels[c][i + lag] * a.channels[c][i + lag];
            const double d = (double) a.channels[c][i + lag] - b.channels[c][i];
            // A NaN or infinity in B would make the whole sum useless, so it counts as a huge
            // error instead and pushes the result far above any usual limit.
            diff += std::isfinite (d) ? d * d : 1.0e30;
        }
    // This is error energy over the energy of A: a level error of 0.1 % gives -60 dB. The small
    // floors keep the logarithm finite. If both sums are zero, because the range is silent or
    // empty, the result is 0 dB, so a negative limit fails and nothing passes for lack of sound.
    const double db = 10.0 * std::log10 (std::max (diff, 1.0e-30) / std::max (ref, 1.0e-30));
    std::printf ("difference %.1f dB (limit %.1f dB)\n", db, limitDb);
    return db <= limitDb ? 0 : 1;
}

//==============================================================================
struct Checks
{
    int checks = 0, failures = 0;

    // A failed check is counted and the run goes on, so that one run reports all of them. Flushing
    // each line keeps the results so far visible if the plug-in brings the process down later.
    void expect (bool ok, const std::string& what)
    {
        ++checks;
        if (! ok)
            ++failures;
        std::printf ("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
        std::fflush (stdout);
    }

    int result()
    {
        std::printf ("%d of %d checks failed\n", failures, checks);
        return failures == 0 ? 0 : 1;
    }
};

// The caller's position carries on from call to call, so consecutive calls give one unbroken sine
// and a step in the output cannot come from the input. It plays whole blocks of 256, so a length
// that is no multiple is rounded up, and it computes the tone for 48000 Hz. Only the left channel
// is recorded.
void playSine (Instance& plug, size_t frames, size_t& at, std::vector<float>* in = nullptr, std::vector<float>* out = nullptr)
{
    const uint32_t block = 256;
    for (size_t done = 0; done < frames; done += block)
    {
        for (uint32_t i = 0; i < block; ++i)
            plug.inputs[0][i] = plug.inputs[1][i] = (float) (0.5 * std::sin (2.0 * M_PI * 440.0 * (double) (at + i) / 48000.0));
        plug.run (block);
        if (in != nullptr)
            in->insert (in->end(), plug.inputs[0].begin(), plug.inputs[0].begin() + block);
        if (out != nullptr)
            out->insert (out->end(), plug.outputs[0].begin(), plug.outputs[0].begin() + block);
        at += block;
    }
}

bool finiteOutput (Instance& plug)
{
    size_t at = 0;
    playSine (plug, 512, at);
    for (const auto& ch : plug.outputs)
        for (uint32_t i = 0; i < 256; ++i)
            if (! std::isfinite (ch[i]))
                return false;
    return true;
}

/** The state through the module's own state interface, as hosts keep it:
    a round trip, the state an earlier bundle stored, and the host's bypass. */
int commandState (const std::string& bundlePath)
{
    const Bundle bundle (bundlePath);
    UridMap map;
    Checks c;
    const auto chunk = map.map (LV2_ATOM__Chunk), text = map.map (LV2_ATOM__String);
    const auto stateKey = map.map ((bundle.uri + "#state").c_str()), earlierKey = map.map ((bundle.uri + ":StateString").c_str());

    Instance first (bundle, map);
    first.control ("engine_color") = 2.0f;
    first.control ("rate") = 2.5f;
    first.control ("depth") = 80.0f;
    first.activate();
    first.settle();
    const auto saved = first.stateBytes();
    const auto xml = xmlOf (saved);
    c.expect (paramOf (xml, "engineColor") == 2.0f, "the state holds the third engine");
    c.expect (approx (paramOf (xml, "depth"), 0.8f), "the state holds depth 80 %");
    // By the factory rate curve, 1 Hz sits at about 5.02 on the processor's 0.01 to 10 scale:
    // (5.02 - 0.01) / 9.99 to the power 4.35, times 19.995, plus 0.005, is roughly 1. The 2.5 Hz
    // set above lands near 6.2. The finite test covers a parameter that is missing.
    c.expect (std::isfinite (paramOf (xml, "rate")) && paramOf (xml, "rate") > 5.02f, "the state holds a rate above 1 Hz");

    {
        // This instance first settles on its defaults, so that equal bytes at the end must come
        // from the restored state and not from a fresh start.
        Instance second (bundle, map);
        second.activate();
        second.settle (2);
        c.expect (second.retrieve ({ { stateKey, { saved, chunk } } }) == LV2_STATE_SUCCESS, "the saved state is taken");
        second.settle();
        c.expect (second.stateBytes() == saved, "a reopened instance plays and saves what was saved");
    }
    {
        Instance earlier (bundle, map);
        earlier.activate();
        // The earlier form is the same bytes as stored text under another key. The zero byte is
        // added because the body of an LV2 string includes its terminator.
        c.expect (earlier.retrieve ({ { earlierKey, { storedTextEncode (saved) + '\0', text } } }) == LV2_STATE_SUCCESS,
                  "the state as an earlier bundle stored it is taken");
        earlier.settle();
        c.expect (earlier.stateBytes() == saved, "an earlier bundle's state plays as saved");
    }

    // The host's bypass is the enabled port: the sound glides to the dry
    // input, aligned by the reported latency, without a step.
    {
        Instance plug (bundle, map);
        plug.activate();
        // Both lengths are multiples of 256, so playSine records exactly this many frames: 48128
        // before the switch and 96000 in all.
        const size_t switchAt = 188 * 256, total = 375 * 256; // about 1 s, then 1 s bypassed
        std::vector<float> in, out;
        size_t at = 0;
        playSine (plug, switchAt, at, &in, &out);
        plug.control ("enabled") = 0.0f;
        playSine (plug, total - switchAt, at, &in, &out);
        const auto latency = (size_t) std::max (0.0f, plug.control ("latency"));
        double ref = 0.0, diff = 0.0;
        // Only the last 12000 frames are measured, from frame 84000, about 0.75 s after the
        // switch, so that the glide itself is not counted as an error.
        for (size_t i = total - 12000; i < total; ++i)
        {
            ref += (double) in[i - latency] * in[i - latency];
            diff += std::pow ((double) out[i] - in[i - latency], 2.0);
        }
        const double db = 10.0 * std::log10 (std::max (diff, 1.0e-30) / ref);
        c.expect (db < -60.0, "bypassed, the output is the input " + std::to_string (latency) + " samples later ("
                                  + std::to_string ((int) db) + " dB)");
        const auto maxStep = [&] (size_t from, size_t to) {
            float m = 0.0f;
            for (size_t i = from + 1; i < to; ++i)
                m = std::max (m, std::abs (out[i] - out[i - 1]));
            return m;
        };
        // The reference is the steepest step in the half second before the switch. The window
        // across it runs from 10 ms before to 100 ms after; a click there would exceed one and a
        // half times what the tone itself does.
        const float before = maxStep (switchAt - 24000, switchAt), across = maxStep (switchAt - 480, switchAt + 4800);
        c.expect (across <= 1.5f * before, "the bypass glides: largest step " + std::to_string (across) + " across the switch, "
                                               + std::to_string (before) + " before it");
        c.expect (plug.control ("tail") == 1.0f, "the tail port reports 1 s");
    }
    return c.result();
}

//==============================================================================
/** A valid state changed the way damage and hostile hands change bytes. */
std::string mutate (const std::string& valid, std::mt19937& rng)
{
    auto s = valid;
    // Gives a number below n, and 0 for n = 0, which avoids a division by zero. Positions and
    // amounts are drawn through it, so a seeded generator determines the damage.
    const auto pick = [&rng] (size_t n) { return n == 0 ? (size_t) 0 : (size_t) (rng() % n); };
    switch (rng() % 7)
    {
        case 0: // bits flipped
            for (size_t i = 0, n = 1 + pick (8); i < n; ++i)
                s[pick (s.size())] ^= (char) (1 << pick (8));
            break;
        case 1: // bytes overwritten
            for (size_t i = 0, n = 1 + pick (16); i < n; ++i)
                s[pick (s.size())] = (char) rng();
            break;
        case 2: // cut short
            s.resize (pick (s.size()));
            break;
        case 3: // bytes put in
            s.insert (pick (s.size()), std::string (1 + pick (64), (char) rng()));
            break;
        case 4: // a slice repeated
        {
            const auto from = pick (s.size()), length = std::min (s.size() - from, 1 + pick (512));
            s.insert (pick (s.size()), s.substr (from, length));
            break;
        }
        case 5: // a number made absurd
        {
            static const char* const absurd[] = { "nan", "-1e999", "1e39", "99999999999999999999", "-0", "inf", "0x7fffffff" };
            // The search starts beyond the 8-byte header so that the number hit lies in the text,
            // which means the valid state must be longer than 8 bytes. Between one and four
            // characters are replaced, so a piece of the old number may remain behind the new one.
            const auto at = s.find_first_of ("0123456789", 8 + pick (s.size() - 8));
            if (at != std::string::npos)
                s.replace (at, 1 + pick (4), absurd[pick (7)]);
            break;
        }
        default: // the length in the header
        {
            const auto length = (uint32_t) rng();
            // Bytes 4 to 7 hold the length, so the header now announces a size unrelated to the
            // text that follows.
            std::memcpy (&s[4], &length, 4);
            break;
        }
    }
    return s;
}

/** Instantiates refused at once; states refused at once while the plug-in
    plays on another thread, none of them allocating beyond its size or
    keeping the player from its blocks. */
int commandHostile (const std::string& bundlePath, int fuzzCount)
{
    const Bundle bundle (bundlePath);
    UridMap map;
    Checks c;
    using Clock = std::chrono::steady_clock;
    const auto msSince = [] (Clock::time_point t0) { return std::chrono::duration<double, std::milli> (Clock::now() - t0).count(); };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Loading the module is the host's affair, not the instantiate's.
    openModule (bundle);

    // Each offer has one bad value; what is left out keeps a sound default. A plug-in passes by
    // returning no handle.
    const std::pair<const char*, HostOffer> refusedOffers[] = {
        { "a sample rate of 0", { 0.0 } },
        { "a sample rate that is no number", { nan } },
        { "a sample rate of 1e9", { 1.0e9 } },
        { "a negative sample rate", { -48000.0 } },
        { "a largest block of -512", { 48000.0, -512 } },
        { "a largest block of 0", { 48000.0, 0 } },
        { "a largest block of 2^30", { 48000.0, (int64_t) 1 << 30 } },
    };
    for (const auto& [what, offer] : refusedOffers)
    {
        // The watch begins before the instance is built, so the figure includes the probe's own
        // small lists and texts as well as the plug-in's allocations. The limit of 1 MiB leaves
        // ample room for those and catches buffers sized from a bad rate or block.
        const heapwatch::Watch watch;
        const auto t0 = Clock::now();
        Instance plug (bundle, map, offer);
        const auto ms = msSince (t0);
        c.expect (! plug.ok() && ms < 100.0 && watch.largestSoFar() < ((size_t) 1 << 20),
                  std::string (what) + ": refused in " + std::to_string (ms) + " ms, largest allocation "
                      + std::to_string (watch.largestSoFar()) + " bytes");
    }
    // What a host may offer and the plug-in plays with.
    const std::pair<const char*, HostOffer> playedOffers[] = {
        { "no features at all", { 48000.0, std::nullopt, false } },
        { "no largest block", { 48000.0, std::nullopt } },
        { "a largest block of 1", { 48000.0, 1 } },
        { "a largest block of 65536", { 48000.0, 65536 } },
        { "a sample rate of 8 kHz", { 8000.0 } },
        { "a sample rate of 768 kHz", { 768000.0 } },
    };
    for (const auto& [what, offer] : playedOffers)
    {
        Instance plug (bundle, map, offer);
        bool finite = plug.ok();
        if (plug.ok())
        {
            plug.activate();
            for (uint32_t i = 0; i < Instance::maxFrames; ++i)
                plug.inputs[0][i] = plug.inputs[1][i] = (float) std::sin (0.05 * i);
            // Each of these offers is played with one block of 8192 frames, also the one that
            // announced at most 1 frame, so a host that exceeds its own announcement is covered
            // too.
            plug.run (Instance::maxFrames);
            for (const auto& ch : plug.outputs)
                finite = finite && std::all_of (ch.begin(), ch.end(), [] (float v) { return std::isfinite (v); });
        }
        c.expect (finite, std::string (what) + ": plays, every sample finite");
    }

    // States while the plug-in plays on a thread of its own.
    Instance plug (bundle, map);
    plug.control ("engine_color") = 1.0f;
    plug.control ("depth") = 70.0f;
    plug.activate();
    plug.settle (2);
    // The reference for everything below: refused states must leave these bytes unchanged, and the
    // damaged states are made from them.
    const auto valid = plug.stateBytes();
    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 }, nonFinite { 0 };
    std::atomic<double> longestBlockMs { 0.0 };
    // While this thread lives it alone runs the plug-in, as an audio thread would; the main thread
    // only saves and restores. The instance and the counters are captured by reference, so the
    // thread has to be joined before they go out of scope.
    std::thread player ([&] {
        heapwatch::playing = true;
        size_t at = 0;
        while (! stop.load())
        {
            for (uint32_t i = 0; i < 256; ++i)
                plug.inputs[0][i] = plug.inputs[1][i] = (float) (0.5 * std::sin (2.0 * M_PI * 440.0 * (double) (at + i) / 48000.0));
            const auto t0 = Clock::now();
            plug.run (256);
            const auto ms = std::chrono::duration<double, std::milli> (Clock::now() - t0).count();
            // Reading and then storing is enough without a compare-and-swap, because this thread
            // is the only writer.
            if (ms > longestBlockMs.load())
                longestBlockMs.store (ms);
            for (const auto& ch : plug.outputs)
                for (uint32_t i = 0; i < 256; ++i)
                    nonFinite += std::isfinite (ch[i]) ? 0 : 1;
            at += 256;
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
        // Switched off before the thread ends, so that whatever its teardown does to the heap is
        // not charged to playing.
        heapwatch::playing = false;
    });
    // A thread's first block takes its share of the module's thread-local
    // storage from the heap, once: what counts is every block after it.
    while (blocks.load() < 2)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    heapwatch::playingAllocations = 0;

    const auto chunk = map.map (LV2_ATOM__Chunk), text = map.map (LV2_ATOM__String);
    const auto stateKey = map.map ((bundle.uri + "#state").c_str()), earlierKey = map.map ((bundle.uri + ":StateString").c_str());
    // A fixed seed makes the generator give the same sequence on every run, so a failure can be
    // repeated.
    std::mt19937 rng (85);
    std::string randomBytes (65536, '\0');
    for (auto& b : randomBytes)
        b = (char) rng();
    const std::pair<const char*, Instance::State> hostile[] = {
        { "-1.AAAA", { { earlierKey, { std::string ("-1.AAAA") + '\0', text } } } },
        { "2147483647.AAAA", { { earlierKey, { std::string ("2147483647.AAAA") + '\0', text } } } },
        { "99999999999.AAAA", { { earlierKey, { std::string ("99999999999.AAAA") + '\0', text } } } },
        { "64 KiB of random bytes as the earlier text", { { earlierKey, { randomBytes, text } } } },
        { "64 KiB of random bytes", { { stateKey, { randomBytes, chunk } } } },
        { "a state of 2 MiB", { { stateKey, { valid + std::string (2 << 20, ' '), chunk } } } },
    };
    for (const auto& [what, state] : hostile)
    {
        // The states were built before the watch starts and retrieve hands them out without
        // copying, so what is seen is the restore itself. The limit lies just below 64 KiB, so
        // even a single copy of the random payloads would fail the check.
        const heapwatch::Watch watch;
        const auto t0 = Clock::now();
        const auto status = plug.retrieve (state);
        const auto ms = msSince (t0);
        const auto largest = watch.largestSoFar();
        c.expect (status != LV2_STATE_SUCCESS && ms < 100.0 && largest < 65536,
                  std::string (what) + ": refused (status " + std::to_string ((int) status) + ") in " + std::to_string (ms)
                      + " ms, largest allocation " + std::to_string (largest) + " bytes");
        // Refusing is not enough: the state must also be the same as before, so that a rejected
        // restore has not been applied halfway.
        c.expect (plug.stateBytes() == valid, std::string (what) + ": the plug-in keeps what it played");
    }

    // Damaged copies of a valid state: each is refused or read, never more.
    long taken = 0, refused = 0;
    double slowest = 0.0;
    size_t largestOver = 0; // the most any allocation went beyond the state's own size
    for (int i = 0; i < fuzzCount; ++i)
    {
        const auto bytes = mutate (valid, rng);
        // Every fourth state travels in the earlier text form, so that its decoding gets damaged
        // content too. The text itself is well formed here; the damage is in the bytes it carries.
        const bool asText = i % 4 == 3;
        const Instance::State state { asText ? std::make_pair (earlierKey, Instance::StoredValue { storedTextEncode (bytes) + '\0', text })
                                             : std::make_pair (stateKey, Instance::StoredValue { bytes, chunk }) };
        const heapwatch::Watch watch;
        const auto t0 = Clock::now();
        const auto status = plug.retrieve (state);
        slowest = std::max (slowest, msSince (t0));
        const auto size = asText ? state.begin()->second.bytes.size() : bytes.size();
        // Both sizes are unsigned, so the difference is taken only when it is positive; otherwise
        // it would wrap to an enormous number and fail the check.
        largestOver = std::max (largestOver, watch.largestSoFar() > size ? watch.largestSoFar() - size : 0);
        (status == LV2_STATE_SUCCESS ? taken : refused)++;
    }
    std::printf ("%d damaged states: %ld taken, %ld refused; slowest %.1f ms; largest allocation beyond the state's size: %zu bytes\n",
                 fuzzCount, taken, refused, slowest, largestOver);
    c.expect (slowest < 1000.0, "no damaged state holds the restore for a second (slowest " + std::to_string (slowest) + " ms)");
    c.expect (largestOver <= 256 * 1024, "no damaged state makes an allocation 256 KiB beyond its size");
    // Damaged states may have been taken along the way, so what plays by now can differ from the
    // start. Taking the valid one again shows that the instance still works after all of them.
    c.expect (plug.retrieve ({ { stateKey, { valid, chunk } } }) == LV2_STATE_SUCCESS && plug.stateBytes() == valid,
              "the valid state is taken again afterwards");

    // The thread leaves its loop at the next test of this flag. The counters are read only after
    // the join, when they can no longer change.
    stop = true;
    player.join();
    c.expect (blocks.load() > 0 && nonFinite.load() == 0,
              "the plug-in played on: " + std::to_string (blocks.load()) + " blocks, " + std::to_string (nonFinite.load()) + " samples not finite");
    c.expect (heapwatch::playingAllocations.load() == 0,
              "the thread that plays allocated nothing (" + std::to_string (heapwatch::playingAllocations.load()) + ")");
    std::printf ("longest block while states came in: %.2f ms\n", longestBlockMs.load());
    return c.result();
}

/** A parameter's value as its control port shows it, under the factory
    tuning: Rate in hertz through the factory rate curve (0.01..10 to 0.005..20 Hz,
    power 4.35), the percentages times 100, the rest as they are. */
std::pair<std::string, double> asPortValue (const std::string& id, double value)
{
    // The curve in numbers: 0.01 gives 0.005 Hz, 10 gives 20 Hz, and about 5.02 gives 1 Hz, since
    // the power keeps most of the travel for slow rates. Clamping first keeps the base within 0 to
    // 1, where the power is defined.
    if (id == "rate")
        return { "rate", 0.005 + 19.995 * std::pow (std::clamp ((value - 0.01) / 9.99, 0.0, 1.0), 4.35) };
    if (id == "depth" || id == "width" || id == "color" || id == "mix")
        return { id, value * 100.0 };
    if (id == "engineColor")
        return { "engine_color", value };
    if (id == "outputTrim")
        return { "output_trim", value };
    return { id, value };
}

/** Each parameter's value and the custom engine of a state a host saved in
    its state.ttl, one "id=value" a line: the plug-in's bytes, or an earlier
    bundle's text. */
int printStateValues (const std::string& ttlPath, bool asPorts, const std::string& bytesPath)
{
    const auto ttl = readText (ttlPath);
    std::smatch m;
    std::string bytes;
    // The newer form is tried first. Its pattern accepts one or several quote marks, as Turtle has
    // short and long strings, and white space within the characters, which base64Decode skips.
    // Only if it is absent is the earlier text looked for.
    if (std::regex_search (ttl, m, std::regex ("#state>\\s*\"+([A-Za-z0-9+/=\\s]+)\"+\\^\\^xsd:base64Binary")))
        bytes = base64Decode (m[1]);
    else if (std::regex_search (ttl, m, std::regex (":StateString>\\s*\"([0-9]+\\.[^\"]*)\"")))
        bytes = storedTextDecode (m[1]);
    else
        die ("no state in " + ttlPath);
    if (! bytesPath.empty())
        std::ofstream (bytesPath, std::ios::binary) << bytes;
    const auto xml = xmlOf (bytes);
    const std::regex param ("<PARAM id=\"([A-Za-z]+)\" value=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator (xml.begin(), xml.end(), param); it != std::sregex_iterator(); ++it)
    {
        // As ports, values go through a double and print with six decimals; otherwise the text is
        // printed just as it stands in the state, without rounding.
        if (asPorts)
        {
            const auto [symbol, value] = asPortValue ((*it)[1].str(), std::stod ((*it)[2].str()));
            std::printf ("%s=%.6f\n", symbol.c_str(), value);
        }
        else
            std::printf ("%s=%s\n", (*it)[1].str().c_str(), (*it)[2].str().c_str());
    }
    if (std::regex_search (xml, m, std::regex ("customEngineId=\"([^\"]*)\"")))
        std::printf ("customEngineId=%s\n", m[1].str().c_str());
    return 0;
}

//==============================================================================
// The editor in an X11 window of ours, as a host embeds an X11 UI.
bool writePng (const std::string& path, XImage* image, int width, int height)
{
    FILE* file = std::fopen (path.c_str(), "wb");
    if (file == nullptr)
        return false;
    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct (png);
    // libpng reports errors by jumping back to this point, where the call then returns non-zero;
    // the structures and the file are released here and the caller learns that nothing usable was
    // saved.
    if (setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        std::fclose (file);
        return false;
    }
    png_init_io (png, file);
    png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                  PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info (png, info);
    std::vector<png_byte> row ((size_t) width * 3);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Takes red, green and blue from the three low bytes of a pixel, so it expects a
            // display whose visual lays them out as 0xRRGGBB.
            const auto pixel = XGetPixel (image, x, y);
            row[(size_t) x * 3] = (png_byte) ((pixel >> 16) & 0xFF);
            row[(size_t) x * 3 + 1] = (png_byte) ((pixel >> 8) & 0xFF);
            row[(size_t) x * 3 + 2] = (png_byte) (pixel & 0xFF);
        }
        png_write_row (png, row.data());
    }
    png_write_end (png, nullptr);
    png_destroy_write_struct (&png, &info);
    std::fclose (file);
    return true;
}

/** How much of a window is drawn: its distinct colours and the share of the
    first engine's green panel, sampled every third pixel. */
struct Drawn
{
    size_t colours = 0;
    double greenShare = 0.0;
    // Both conditions are needed: a plain green area has too few colours, and a colourful picture
    // without the panel has too little green.
    bool looksLikeTheFaceplate() const { return colours > 200 && greenShare > 0.3; }
};

Drawn measureDrawn (XImage* image, int width, int height)
{
    std::map<unsigned long, int> colours;
    size_t samples = 0, green = 0;
    for (int y = 0; y < height; y += 3)
        for (int x = 0; x < width; x += 3)
        {
            const auto pixel = XGetPixel (image, x, y) & 0xFFFFFF;
            ++colours[pixel];
            const int r = (int) (pixel >> 16), g = (int) ((pixel >> 8) & 0xFF), b = (int) (pixel & 0xFF);
            // Green must lead both other parts by more than 8 of 255, so greys and near greys do
            // not count: (40, 60, 45) does, (128, 130, 126) does not.
            green += g > r + 8 && g > b + 8 ? 1 : 0;
            ++samples;
        }
    return { colours.size(), (double) green / (double) std::max<size_t> (1, samples) };
}

int commandEditor (const std::string& bundlePath, const std::string& pngPath, float scale)
{
    const Bundle bundle (bundlePath);
    UridMap map;
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        die ("no X display");
    // As hosts do: an X error (the editor asks for window manager atoms a bare
    // display does not have) is reported, not fatal.
    XSetErrorHandler ([] (Display*, XErrorEvent* e) {
        std::fprintf (stderr, "X error %d (request %d)\n", (int) e->error_code, (int) e->request_code);
        return 0;
    });
    Instance plug (bundle, map);
    plug.activate();
    plug.settle (2);

    const auto uiEntry = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (plug.library, "lv2ui_descriptor"));
    const LV2UI_Descriptor* ui = uiEntry != nullptr ? uiEntry (0) : nullptr;
    if (ui == nullptr)
        die ("the binary has no UI");

    // The UI's resize request is only noted here; pump applies it later, outside the UI's own
    // call.
    struct Size { int width = 0, height = 0; } requested;
    LV2UI_Resize resize { &requested, [] (LV2UI_Feature_Handle h, int w, int hgt) {
        *static_cast<Size*> (h) = { w, hgt };
        return 0;
    } };
    const Window parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 400, 300, 0, 0, 0);
    XMapWindow (display, parent);
    // Waits until the server has carried out the requests, so the window exists before its number
    // is given to the UI, which may talk to the server over a connection of its own.
    XSync (display, False);

    // The value, the options and the features below are locals that the UI is given by address;
    // they last until this function returns, after the UI's cleanup.
    float scaleValue = scale;
    LV2_Options_Option uiOptions[] { { LV2_OPTIONS_INSTANCE, 0, map.map (LV2_UI__scaleFactor), sizeof (float), map.map (LV2_ATOM__Float), &scaleValue },
                                     { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    LV2_Feature uiFeatures[] { { LV2_URID__map, &map.mapFeature }, { LV2_URID__unmap, &map.unmapFeature },
                               { LV2_UI__parent, reinterpret_cast<void*> (parent) }, { LV2_UI__resize, &resize },
                               { LV2_INSTANCE_ACCESS_URI, plug.handle }, { LV2_OPTIONS__options, uiOptions },
                               { LV2_UI__idleInterface, nullptr } };
    std::vector<const LV2_Feature*> uiFeatureList;
    for (auto& f : uiFeatures)
        uiFeatureList.push_back (&f);
    uiFeatureList.push_back (nullptr);

    // What the UI writes to the host's control ports.
    std::map<uint32_t, float> written;
    const auto write = [] (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
        // Format 0 is LV2's plain float for a control port. The last value for each port is kept,
        // and a port missing from the map was not written.
        if (format == 0 && size == sizeof (float))
            (*static_cast<std::map<uint32_t, float>*> (controller))[port] = *static_cast<const float*> (buffer);
    };
    LV2UI_Widget widget = nullptr;
    LV2UI_Handle handle = ui->instantiate (ui, bundle.uri.c_str(), bundle.folder.c_str(), write, &written, &widget, uiFeatureList.data());
    if (handle == nullptr || widget == nullptr)
        die ("the UI did not open");
    const auto* idle = ui->extension_data != nullptr ? static_cast<const LV2UI_Idle_Interface*> (ui->extension_data (LV2_UI__idleInterface)) : nullptr;
    if (idle == nullptr)
        die ("the UI has no idle interface");
    // A host tells a new UI what its ports hold.
    for (const auto& [symbol, index] : bundle.ports)
        if (ui->port_event != nullptr && index < plug.controls.size() && symbol.rfind ("audio_", 0) != 0 && symbol != "control")
            ui->port_event (handle, index, sizeof (float), 0, &plug.controls[index]);

    // A host runs the UI's idle at its frame rate and follows its resizes.
    // The faceplate comes once its art is loaded: up to 30 s on a busy machine.
    Checks c;
    Size applied;
    Drawn drawn;
    const auto start = std::chrono::steady_clock::now();
    auto lastLook = start;
    // One turn of the host's loop: let the UI work, follow its size, run one audio block and empty
    // the event queue. With the pause in settle, a turn takes at least 36 ms.
    const auto pump = [&] {
        idle->idle (handle);
        if (requested.width > 0 && (requested.width != applied.width || requested.height != applied.height))
        {
            XResizeWindow (display, parent, (unsigned) requested.width, (unsigned) requested.height);
            applied = requested;
        }
        plug.settle (1);
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (16));
    };
    // Stops at the first look that shows the faceplate, or after 30 s. Capturing and counting
    // pixels is slow beside a turn of the loop, so it is done at most every half second, and not
    // before the UI has asked for a size.
    while (! drawn.looksLikeTheFaceplate() && std::chrono::steady_clock::now() - start < std::chrono::seconds (30))
    {
        pump();
        if (applied.width > 0 && std::chrono::steady_clock::now() - lastLook > std::chrono::milliseconds (500))
        {
            lastLook = std::chrono::steady_clock::now();
            XSync (display, False);
            // The image is taken of the parent window and includes what its visible child windows
            // show. XGetImage can fail and give null, in which case the next look tries again.
            if (XImage* image = XGetImage (display, parent, 0, 0, (unsigned) applied.width, (unsigned) applied.height, AllPlanes, ZPixmap))
            {
                drawn = measureDrawn (image, applied.width, applied.height);
                if (drawn.looksLikeTheFaceplate())
                    std::printf ("editor %dx%d at scale %.2f, %zu colours, %.0f%% green, %s\n", applied.width, applied.height, scale,
                                 drawn.colours, 100.0 * drawn.greenShare,
                                 writePng (pngPath, image, applied.width, applied.height) ? pngPath.c_str() : "not saved");
                XDestroyImage (image);
            }
        }
    }
    c.expect (drawn.looksLikeTheFaceplate(), "the faceplate shows (" + std::to_string (applied.width) + "x" + std::to_string (applied.height)
                                                 + ", " + std::to_string (drawn.colours) + " colours)");

    // A state loaded behind the host's back (a preset the faceplate chose
    // plays the same way): the UI tells the host's ports what now plays.
    std::string otherState;
    {
        // A separate instance produces the new state and is gone before it is loaded, so the
        // editor's instance changes only through the restore.
        Instance other (bundle, map);
        other.control ("engine_color") = 2.0f;
        other.control ("depth") = 80.0f;
        other.control ("hq") = 1.0f;
        other.activate();
        other.settle (2);
        otherState = other.stateBytes();
    }
    // Forgets what the UI wrote while it opened; what is found afterwards was caused by the state.
    written.clear();
    c.expect (plug.retrieve ({ { map.map ((bundle.uri + "#state").c_str()), { otherState, map.map (LV2_ATOM__Chunk) } } }) == LV2_STATE_SUCCESS,
              "a state is loaded while the editor shows");
    // Twenty turns give the UI at least 0.7 s of idle calls in which to notice the change.
    for (int i = 0; i < 20; ++i)
        pump();
    // A port the UI did not write counts as wrong, even if its value happens to be right already.
    const auto wrote = [&] (const char* symbol, float value) {
        const auto it = written.find (bundle.port (symbol));
        return it != written.end() && std::abs (it->second - value) < 1.0e-3f;
    };
    c.expect (wrote ("engine_color", 2.0f) && wrote ("depth", 80.0f) && wrote ("hq", 1.0f),
              "the UI tells the host the values that now play (" + std::to_string (written.size()) + " ports written)");
    c.expect (written.count (bundle.port ("offset")) == 0, "and leaves the ports whose values did not change alone");

    // The UI goes first, as it still uses the window and the plug-in instance; the instance itself
    // is cleaned up last, when the function returns.
    ui->cleanup (handle);
    XDestroyWindow (display, parent);
    XCloseDisplay (display);
    return c.result();
}

} // namespace

int main (int argc, char** argv)
{
    std::vector<std::string> args (argv + 1, argv + argc);
    // Takes the first occurrence of a name and reads the argument after it as a number. The last
    // argument is not tried as a name, since nothing follows it.
    const auto option = [&] (const std::string& name, double fallback) {
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == name)
                return std::stod (args[i + 1]);
        return fallback;
    };
    const auto flag = [&] (const std::string& name) { return std::find (args.begin(), args.end(), name) != args.end(); };
    std::vector<std::string> positional, sets;
    for (size_t i = 0; i < args.size(); ++i)
    {
        if (args[i].rfind ("--", 0) == 0)
        {
            // Options without a value have to be listed here. Any other argument beginning with
            // "--" also swallows the one after it, so an unlisted switch before a file name would
            // make that file disappear from the positional arguments.
            if (args[i] == "--exact" || args[i] == "--bare" || args[i] == "--ports")
                continue;
            if (args[i] == "--set" && i + 1 < args.size())
                sets.push_back (args[i + 1]);
            ++i;
        }
        else
            positional.push_back (args[i]);
    }
    const auto command = positional.empty() ? std::string() : positional[0];
    if (command == "sine" && positional.size() == 2)
        return commandSine (positional[1], option ("--seconds", 2.0), option ("--rate", 48000.0));
    if (command == "render" && positional.size() == 4)
    {
        HostOffer offer;
        offer.features = ! flag ("--bare");
        offer.maxBlock = (int64_t) option ("--max-block", 4096.0);
        // At least 1, since a step of 0 would keep the render loop from advancing, and at most
        // 8192, the size of an instance's buffers.
        return commandRender (positional[1], positional[2], positional[3], (uint32_t) std::clamp (option ("--block", 512.0), 1.0, 8192.0),
                              offer, parseSets (sets));
    }
    if (command == "compare" && positional.size() == 3)
        return commandCompare (positional[1], positional[2], option ("--limit", -60.0), option ("--from", 0.0), option ("--lag", 0.0), flag ("--exact"));
    if (command == "join" && positional.size() == 4)
    {
        auto left = readWav (positional[1]);
        const auto right = readWav (positional[2]);
        if (left.channels.size() != 1 || right.channels.size() != 1 || left.frames() != right.frames())
            die ("join needs two mono files of one length");
        // The right file becomes the second channel of the left one, whose sample rate the result
        // keeps.
        left.channels.push_back (right.channels[0]);
        writeWav (positional[3], left);
        return 0;
    }
    if (command == "state" && positional.size() == 2)
        return commandState (positional[1]);
    if (command == "hostile" && positional.size() == 2)
        return commandHostile (positional[1], (int) option ("--fuzz", 10000.0));
    if (command == "state-values" && positional.size() == 2)
    {
        std::string bytesPath;
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == "--bytes")
                bytesPath = args[i + 1];
        return printStateValues (positional[1], flag ("--ports"), bytesPath);
    }
    if (command == "editor" && positional.size() == 3)
        return commandEditor (positional[1], positional[2], (float) option ("--scale", 1.0));
    // Reached by an unknown command and by a known one with the wrong number of arguments alike.
    std::fprintf (stderr, "usage: lv2_probe sine|render|compare|join|state|hostile|state-values|editor ... (see the file's head)\n");
    return 2;
}
