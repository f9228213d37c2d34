// A small LV2 host for the tests: it loads the built Marivolute.lv2 the way an
// LV2 host does (dlopen, the descriptor, urid:map, options, the state and UI
// interfaces), without JUCE, so that it checks the bundle as hosts see it.
//
//   lv2_probe sine OUT.wav [--seconds S] [--rate R]    a stereo 440 Hz sine, float WAV
//   lv2_probe render BUNDLE IN.wav OUT.wav [--block N] [--set id=value]...
//   lv2_probe compare A.wav B.wav [--limit DB] [--from S] [--lag N]  difference against A, in dB, from S seconds on
//       (A lagging B by N frames: a render whose latency the host did not compensate)
//   lv2_probe join LEFT.wav RIGHT.wav OUT.wav           two mono files as one stereo file
//   lv2_probe state BUNDLE                              state round trip and bad states
//   lv2_probe state-values STATE.ttl                    the values in a state a host saved
//   lv2_probe bench BUNDLE [--block N] [--frames N]     lv2bench's measure, for plug-ins it cannot load
//   lv2_probe editor BUNDLE OUT.png [--scale S]         the X11 UI in a window of ours
//
// Exit 0: passed; 1: a check failed; 2: the probe could not run.

#include <algorithm>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <png.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

[[noreturn]] void die (const std::string& message)
{
    std::fprintf (stderr, "lv2_probe: %s\n", message.c_str());
    std::exit (2);
}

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
    double rate = 48000.0;
    std::vector<std::vector<float>> channels;
    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

void writeWav (const std::string& path, const Audio& a)
{
    std::ofstream out (path, std::ios::binary);
    if (! out)
        die ("cannot write " + path);
    const auto put32 = [&] (uint32_t v) { out.write (reinterpret_cast<const char*> (&v), 4); };
    const auto put16 = [&] (uint16_t v) { out.write (reinterpret_cast<const char*> (&v), 2); };
    const auto numChannels = (uint16_t) a.channels.size();
    const auto dataBytes = (uint32_t) (a.frames() * numChannels * 4);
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
    const auto u16 = [&] (size_t at) { return (uint32_t) (uint8_t) bytes[at] | (uint32_t) (uint8_t) bytes[at + 1] << 8; };
    const auto u32 = [&] (size_t at) { return u16 (at) | u16 (at + 2) << 16; };
    if (bytes.size() < 12 || bytes.compare (0, 4, "RIFF") != 0 || bytes.compare (8, 4, "WAVE") != 0)
        die (path + " is not a WAV file");
    Audio a;
    unsigned format = 0, numChannels = 0, bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const auto size = u32 (at + 4);
        const auto body = at + 8;
        if (body + size > bytes.size())
            die (path + " is truncated");
        if (bytes.compare (at, 4, "fmt ") == 0)
        {
            format = u16 (body);
            numChannels = u16 (body + 2);
            a.rate = u32 (body + 4);
            bits = u16 (body + 14);
            if (format == 0xFFFE && size >= 26)
                format = u16 (body + 24);
        }
        else if (bytes.compare (at, 4, "data") == 0)
        {
            if (numChannels == 0 || (bits != 16 && bits != 24 && bits != 32))
                die (path + ": unsupported sample format");
            const auto step = bits / 8;
            const auto frames = size / (step * numChannels);
            a.channels.assign (numChannels, std::vector<float> (frames));
            for (size_t i = 0; i < frames; ++i)
                for (unsigned c = 0; c < numChannels; ++c)
                {
                    const auto p = body + (i * numChannels + c) * step;
                    float v = 0.0f;
                    if (format == 3 && bits == 32)
                    {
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
        at = body + size + (size & 1);
    }
    die (path + " has no audio");
}

//==============================================================================
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const auto it = ids.find (uri);
        if (it != ids.end())
            return it->second;
        names.push_back (uri);
        return ids[uri] = (LV2_URID) names.size();
    }
    const char* unmap (LV2_URID id) const { return id >= 1 && id <= names.size() ? names[id - 1].c_str() : nullptr; }

    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); } };
    LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<UridMap*> (h)->unmap (id); } };

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> names;
};

/** The bundle as the TTL describes it: binary, ports by symbol, parameters. */
struct Bundle
{
    std::string folder, binary, uri;
    std::map<std::string, uint32_t> ports;
    std::vector<std::string> parameterIds;

    explicit Bundle (std::string path) : folder (std::move (path))
    {
        const auto manifest = readText (folder + "/manifest.ttl");
        std::smatch m;
        if (! std::regex_search (manifest, m, std::regex ("<([^>]+)>\\s*a lv2:Plugin\\s*;\\s*lv2:binary <([^>]+)>")))
            die ("no plug-in in " + folder + "/manifest.ttl");
        uri = m[1];
        binary = folder + "/" + m[2].str();
        const auto dsp = readText (folder + "/dsp.ttl");
        // Each port's block holds its index and its symbol.
        const std::regex portRe ("\\[([^\\[\\]]*lv2:index[^\\[\\]]*)\\]");
        for (auto it = std::sregex_iterator (dsp.begin(), dsp.end(), portRe); it != std::sregex_iterator(); ++it)
        {
            const auto block = (*it)[1].str();
            std::smatch i, s;
            if (std::regex_search (block, i, std::regex ("lv2:index (\\d+)")) && std::regex_search (block, s, std::regex ("lv2:symbol \"([^\"]+)\"")))
                ports[s[1]] = (uint32_t) std::stoul (i[1]);
        }
        const std::regex paramRe ("\nplug:([A-Za-z0-9_]+)\n\ta lv2:Parameter");
        for (auto it = std::sregex_iterator (dsp.begin(), dsp.end(), paramRe); it != std::sregex_iterator(); ++it)
            parameterIds.push_back ((*it)[1]);
        for (const char* s : { "audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2", "in", "out", "latency", "enabled" })
            if (ports.count (s) == 0)
                die (std::string ("the TTL declares no port ") + s);
    }
};

/** One plug-in instance with its ports connected to buffers of ours. */
class Instance
{
public:
    static constexpr uint32_t maxBlock = 4096;
    static constexpr uint32_t sequenceBytes = 65536;

    Instance (const Bundle& b, UridMap& urids, double rate) : bundle (b), map (urids)
    {
        library = dlopen (bundle.binary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            die (std::string ("dlopen: ") + dlerror());
        const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
        descriptor = entry != nullptr ? entry (0) : nullptr;
        if (descriptor == nullptr || bundle.uri != descriptor->URI)
            die ("the binary does not describe " + bundle.uri);

        maxBlockValue = (int32_t) maxBlock;
        seqSizeValue = (int32_t) sequenceBytes;
        options = { { LV2_OPTIONS_INSTANCE, 0, map.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), map.map (LV2_ATOM__Int), &maxBlockValue },
                    { LV2_OPTIONS_INSTANCE, 0, map.map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), map.map (LV2_ATOM__Int), &seqSizeValue },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        featureList = { { LV2_URID__map, &map.mapFeature }, { LV2_URID__unmap, &map.unmapFeature },
                        { LV2_OPTIONS__options, options.data() }, { LV2_BUF_SIZE__boundedBlockLength, nullptr } };
        for (auto& f : featureList)
            features.push_back (&f);
        features.push_back (nullptr);

        handle = descriptor->instantiate (descriptor, rate, (bundle.folder + "/").c_str(), features.data());
        if (handle == nullptr)
            die ("the plug-in did not instantiate");

        for (auto& ch : inputs) ch.assign (maxBlock, 0.0f);
        for (auto& ch : outputs) ch.assign (maxBlock, 0.0f);
        inSeq.assign (sequenceBytes / 8, 0);
        outSeq.assign (sequenceBytes / 8, 0);
        connect ("audio_in_1", inputs[0].data());
        connect ("audio_in_2", inputs[1].data());
        connect ("audio_out_1", outputs[0].data());
        connect ("audio_out_2", outputs[1].data());
        connect ("in", inSeq.data());
        connect ("out", outSeq.data());
        connect ("latency", &latency);
        connect ("enabled", &enabled);
        if (bundle.ports.count ("freeWheeling") != 0)
            connect ("freeWheeling", &freeWheeling);
        lv2_atom_forge_init (&forge, &map.mapFeature);
        clearInput();
        if (descriptor->activate != nullptr)
            descriptor->activate (handle);
    }

    ~Instance()
    {
        if (descriptor->deactivate != nullptr)
            descriptor->deactivate (handle);
        descriptor->cleanup (handle);
        // The library stays loaded: JUCE's statics outlive the instance.
    }

    LV2_URID parameterUrid (const std::string& id) { return map.map ((bundle.uri + ":" + id).c_str()); }

    /** A patch:Set for the next run, as a host sends a parameter's value. */
    void setParameter (const std::string& id, float value)
    {
        lv2_atom_forge_frame_time (&forge, 0);
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_object (&forge, &frame, 0, map.map (LV2_PATCH__Set));
        lv2_atom_forge_key (&forge, map.map (LV2_PATCH__property));
        lv2_atom_forge_urid (&forge, parameterUrid (id));
        lv2_atom_forge_key (&forge, map.map (LV2_PATCH__value));
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &frame);
    }

    /** Runs n frames of the input buffers; the plug-in's patch:Set messages
        update the values it reported. */
    void run (uint32_t n)
    {
        lv2_atom_forge_pop (&forge, &sequenceFrame);
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (outSeq.data());
        out->atom.type = 0;
        out->atom.size = sequenceBytes - sizeof (LV2_Atom);
        descriptor->run (handle, n);
        clearInput();
        const auto objectType = map.map (LV2_ATOM__Object), set = map.map (LV2_PATCH__Set);
        LV2_ATOM_SEQUENCE_FOREACH (out, ev)
        {
            if (ev->body.type != objectType)
                continue;
            const auto* obj = reinterpret_cast<const LV2_Atom_Object*> (&ev->body);
            if (obj->body.otype != set)
                continue;
            const LV2_Atom *property = nullptr, *value = nullptr;
            lv2_atom_object_get (obj, map.map (LV2_PATCH__property), &property, map.map (LV2_PATCH__value), &value, 0);
            if (property != nullptr && value != nullptr && value->type == map.map (LV2_ATOM__Float))
                reported[reinterpret_cast<const LV2_Atom_URID*> (property)->body] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
        }
    }

    /** Runs silence for a while: the plug-in settles what it was told. */
    void settle (int blocks = 8)
    {
        for (auto& ch : inputs) std::fill (ch.begin(), ch.end(), 0.0f);
        for (int i = 0; i < blocks; ++i)
        {
            run (512);
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }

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
        const auto status = iface->save (handle, [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t) {
            (*static_cast<State*> (h))[key] = { std::string (static_cast<const char*> (value), size), type };
            return LV2_STATE_SUCCESS;
        }, &state, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
        if (status != LV2_STATE_SUCCESS)
            die ("saving the state failed");
        return state;
    }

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
    float latency = 0.0f, enabled = 1.0f, freeWheeling = 0.0f;
    std::map<LV2_URID, float> reported;
    std::vector<LV2_Feature> featureList;
    std::vector<const LV2_Feature*> features;

private:
    void connect (const char* symbol, void* data) { descriptor->connect_port (handle, bundle.ports.at (symbol), data); }

    void clearInput()
    {
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (inSeq.data()), sequenceBytes);
        lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
    }

    int32_t maxBlockValue = 0, seqSizeValue = 0;
    std::vector<LV2_Options_Option> options;
    std::vector<uint64_t> inSeq, outSeq;
    LV2_Atom_Forge forge;
    LV2_Atom_Forge_Frame sequenceFrame;
};

//==============================================================================
std::vector<std::pair<std::string, float>> parseSets (const std::vector<std::string>& args)
{
    std::vector<std::pair<std::string, float>> sets;
    for (const auto& a : args)
    {
        const auto eq = a.find ('=');
        if (eq == std::string::npos)
            die ("--set needs id=value");
        sets.emplace_back (a.substr (0, eq), std::stof (a.substr (eq + 1)));
    }
    return sets;
}

int commandSine (const std::string& out, double seconds, double rate)
{
    Audio a;
    a.rate = rate;
    const auto n = (size_t) std::llround (seconds * rate);
    a.channels.assign (2, std::vector<float> (n));
    for (size_t i = 0; i < n; ++i)
        a.channels[0][i] = a.channels[1][i] = (float) (0.5 * std::sin (2.0 * M_PI * 440.0 * (double) i / rate));
    writeWav (out, a);
    return 0;
}

int commandRender (const std::string& bundlePath, const std::string& in, const std::string& out, uint32_t block,
                   const std::vector<std::pair<std::string, float>>& sets)
{
    const Bundle bundle (bundlePath);
    UridMap map;
    auto input = readWav (in);
    if (input.channels.size() != 2)
        die ("the input must be stereo");
    Instance plug (bundle, map, input.rate);
    for (const auto& [id, value] : sets)
        plug.setParameter (id, value);
    Audio output;
    output.rate = input.rate;
    output.channels.assign (2, std::vector<float> (input.frames()));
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
    std::printf ("latency %d samples\n", (int) plug.latency);
    return 0;
}

int commandCompare (const std::string& pathA, const std::string& pathB, double limitDb, double fromSeconds, double lagFrames)
{
    const auto a = readWav (pathA), b = readWav (pathB);
    if (a.channels.size() != b.channels.size() || a.frames() != b.frames() || a.frames() == 0)
        die ("the files differ in channels or length");
    const auto lag = (size_t) std::clamp (lagFrames, 0.0, (double) a.frames());
    double ref = 0.0, diff = 0.0;
    for (size_t c = 0; c < a.channels.size(); ++c)
        for (auto i = (size_t) std::max (0.0, fromSeconds * a.rate); i + lag < a.frames(); ++i)
        {
            ref += (double) a.channels[c][i + lag] * a.channels[c][i + lag];
            const double d = (double) a.channels[c][i + lag] - b.channels[c][i];
            diff += std::isfinite (d) ? d * d : 1.0e30;
        }
    const double db = 10.0 * std::log10 (std::max (diff, 1.0e-30) / std::max (ref, 1.0e-30));
    std::printf ("difference %.1f dB (limit %.1f dB)\n", db, limitDb);
    return db <= limitDb ? 0 : 1;
}

//==============================================================================
// The processor's state as a host stores it: JUCE's binary XML in JUCE's own
// base64 form, "<size>.<text>", six bits a character, lowest bits first.
const std::string juceBase64Chars = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

std::string base64Decode (const std::string& text)
{
    const auto dot = text.find ('.');
    if (dot == std::string::npos || dot == 0 || dot > 9)
        return {};
    std::string out (std::stoul (text.substr (0, dot)), '\0');
    size_t bit = 0;
    for (size_t i = dot + 1; i < text.size() && text[i] != '\0'; ++i, bit += 6)
    {
        const auto value = juceBase64Chars.find (text[i]);
        for (size_t b = 0; b < 6 && value != std::string::npos; ++b)
            if ((bit + b) / 8 < out.size() && ((value >> b) & 1) != 0)
                out[(bit + b) / 8] = (char) (out[(bit + b) / 8] | (1 << ((bit + b) % 8)));
    }
    return out;
}

std::string base64Encode (const std::string& bytes)
{
    std::string out = std::to_string (bytes.size()) + ".";
    const auto numChars = (bytes.size() * 8 + 5) / 6;
    for (size_t i = 0; i < numChars; ++i)
    {
        size_t value = 0;
        for (size_t b = 0; b < 6; ++b)
        {
            const auto bit = i * 6 + b;
            if (bit / 8 < bytes.size() && (((unsigned char) bytes[bit / 8] >> (bit % 8)) & 1) != 0)
                value |= (size_t) 1 << b;
        }
        out.push_back (juceBase64Chars[value]);
    }
    return out;
}

class StateCheck
{
public:
    explicit StateCheck (const std::string& bundlePath) : bundle (bundlePath) {}

    int run()
    {
        const auto stateKey = map.map ((bundle.uri + ":StateString").c_str());
        const auto stringType = map.map (LV2_ATOM__String);

        // The values a session holds; the engine's value names the third engine.
        const std::vector<std::pair<std::string, float>> session { { "engineColor", 2.0f }, { "rate", 2.5f }, { "depth", 0.8f } };
        Instance first (bundle, map, 48000.0);
        for (const auto& [id, value] : session)
            first.setParameter (id, value);
        first.settle();
        const auto saved = first.store();
        const auto savedXml = xmlOf (saved, stateKey);
        for (const auto& [id, value] : session)
            expect (approx (attributeOfParam (savedXml, id), value), "the saved state holds " + id);

        // A second instance, as a reopened session: every value comes back.
        {
            Instance second (bundle, map, 48000.0);
            expect (second.retrieve (saved) == LV2_STATE_SUCCESS, "the saved state is taken");
            second.settle();
            expect (xmlOf (second.store(), stateKey) == savedXml, "a reopened instance saves what was saved");
            for (const auto& [id, value] : session)
                expect (approx (second.reported[second.parameterUrid (id)], value), "the host hears " + id + " restored");
        }

        // Bad states: each is refused, and the session keeps what it had.
        const auto& text = saved.at (stateKey).bytes;
        const auto foreignXml = std::string ("VC2!") + std::string ("\x40\0\0\0", 4)
                                + "<?xml version=\"1.0\"?><OTHERPLUGIN gain=\"0.5\"><PARAM id=\"rate\" value=\"9\"/></OTHERPLUGIN>";
        const std::vector<std::pair<std::string, Instance::State>> bad {
            { "another plug-in's state (its own key)", { { map.map ("urn:other:plugin:state"), { "opaque", stringType } } } },
            { "another plug-in's state in our key", { { stateKey, { base64Encode (foreignXml) + '\0', stringType } } } },
            { "a truncated state", { { stateKey, { text.substr (0, text.size() / 2) + '\0', stringType } } } },
            { "an empty state", { { stateKey, { std::string (1, '\0'), stringType } } } },
            { "a state of the wrong type", { { stateKey, { text, map.map (LV2_ATOM__Chunk) } } } },
        };
        for (const auto& [name, state] : bad)
        {
            first.retrieve (state);
            first.settle();
            expect (xmlOf (first.store(), stateKey) == savedXml, name + " is refused and the session kept");
            expect (finiteOutput (first), name + ": the sound stays finite");
        }

        // A state naming a custom engine that is not installed: its values
        // play, and it keeps naming the engine for the next save.
        // Written as hosts and users write ids, kept in the plug-in's own form.
        const std::string goneId = "{7d5c2b1e-0f3a-4c1d-9e8f-3a2b1c0d9e8f}", goneIdKept = "7d5c2b1e0f3a4c1d9e8f3a2b1c0d9e8f";
        auto goneXml = savedXml;
        // The root element: the first tag after the XML declaration.
        const auto declaration = goneXml.find ("?>");
        const auto root = goneXml.find (' ', goneXml.find ('<', declaration == std::string::npos ? 0 : declaration));
        goneXml.insert (root + 1, "customEngineId=\"" + goneId + "\" ");
        const auto goneBinary = binaryOf (goneXml);
        {
            Instance third (bundle, map, 48000.0);
            third.retrieve ({ { stateKey, { base64Encode (goneBinary) + '\0', stringType } } });
            third.settle();
            const auto after = xmlOf (third.store(), stateKey);
            expect (after.find ("customEngineId=\"" + goneIdKept + "\"") != std::string::npos, "a missing custom engine is still named after a save");
            expect (approx (attributeOfParam (after, "rate"), 2.5f), "a missing custom engine's state keeps its values");
            expect (finiteOutput (third), "a missing custom engine: the sound stays finite");
        }

        // A factory preset as the manifest declares it: a program number.
        {
            Instance fourth (bundle, map, 48000.0);
            const auto before = xmlOf (fourth.store(), stateKey);
            const int32_t program = 3;
            fourth.retrieve ({ { map.map ((bundle.uri + ":Program").c_str()), { std::string (reinterpret_cast<const char*> (&program), 4), map.map (LV2_ATOM__Int) } } });
            fourth.settle();
            const auto after = xmlOf (fourth.store(), stateKey);
            expect (after.find ("currentProgram=\"3\"") != std::string::npos, "a preset selects its program");
            expect (after != before, "a preset changes the values");
        }

        checkBypass();

        std::printf ("%d of %d checks failed\n", failures, checks);
        return failures == 0 ? 0 : 1;
    }

private:
    /** The host's bypass is the enabled port: the sound glides to the dry
        input, aligned by the reported latency, without a step. */
    void checkBypass()
    {
        Instance plug (bundle, map, 48000.0);
        const uint32_t block = 256;
        const size_t switchAt = 188 * block, total = 375 * block; // about 1 s, then 1 s bypassed
        std::vector<float> in, out;
        for (size_t at = 0; at < total; at += block)
        {
            if (at == switchAt)
                plug.enabled = 0.0f;
            for (uint32_t i = 0; i < block; ++i)
                plug.inputs[0][i] = plug.inputs[1][i] = (float) (0.5 * std::sin (2.0 * M_PI * 440.0 * (double) (at + i) / 48000.0));
            plug.run (block);
            in.insert (in.end(), plug.inputs[0].begin(), plug.inputs[0].begin() + block);
            out.insert (out.end(), plug.outputs[0].begin(), plug.outputs[0].begin() + block);
        }
        const auto latency = (size_t) std::max (0.0f, plug.latency);
        double ref = 0.0, diff = 0.0;
        for (size_t i = total - 12000; i < total; ++i)
        {
            ref += (double) in[i - latency] * in[i - latency];
            diff += std::pow ((double) out[i] - in[i - latency], 2.0);
        }
        const double db = 10.0 * std::log10 (std::max (diff, 1.0e-30) / ref);
        expect (db < -60.0, "bypassed, the output is the input " + std::to_string (latency) + " samples later ("
                                + std::to_string ((int) db) + " dB)");
        const auto maxStep = [&] (size_t from, size_t to) {
            float m = 0.0f;
            for (size_t i = from + 1; i < to; ++i)
                m = std::max (m, std::abs (out[i] - out[i - 1]));
            return m;
        };
        const float before = maxStep (switchAt - 24000, switchAt), across = maxStep (switchAt - 480, switchAt + 4800);
        expect (across <= 1.5f * before, "the bypass glides: largest step " + std::to_string (across) + " across the switch, "
                                             + std::to_string (before) + " before it");
    }

    void expect (bool ok, const std::string& what)
    {
        ++checks;
        if (! ok)
            ++failures;
        std::printf ("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    }

    static bool approx (float a, float b) { return std::abs (a - b) <= 1.0e-3f * std::max (1.0f, std::abs (b)); }

    static bool finiteOutput (Instance& plug)
    {
        for (uint32_t i = 0; i < 512; ++i)
            plug.inputs[0][i] = plug.inputs[1][i] = (float) std::sin (0.05 * i);
        plug.run (512);
        for (const auto& ch : plug.outputs)
            for (uint32_t i = 0; i < 512; ++i)
                if (! std::isfinite (ch[i]))
                    return false;
        return true;
    }

    /** The XML text inside the stored binary XML (magic, size, text). */
    static std::string xmlOf (const Instance::State& state, LV2_URID key)
    {
        const auto it = state.find (key);
        if (it == state.end())
            die ("the state holds no state string");
        const auto binary = base64Decode (std::string (it->second.bytes.c_str()));
        if (binary.size() < 8)
            die ("the state string is too short");
        return std::string (binary.c_str() + 8);
    }

    static std::string binaryOf (const std::string& xml)
    {
        std::string out = "VC2!";
        const auto size = (uint32_t) xml.size() + 1;
        out.append (reinterpret_cast<const char*> (&size), 4);
        out += xml;
        out.push_back ('\0');
        return out;
    }

    static float attributeOfParam (const std::string& xml, const std::string& id)
    {
        std::smatch m;
        if (! std::regex_search (xml, m, std::regex ("<PARAM id=\"" + id + "\" value=\"([-0-9.e+]+)\"")))
            return std::nanf ("");
        return std::stof (m[1]);
    }

    Bundle bundle;
    UridMap map;
    int checks = 0, failures = 0;
};

/** What lv2bench measures (silence in, the defaults, 48 kHz; seconds for all
    frames), in its full output's form. lv2bench (lilv 0.24) offers no options
    feature, which JUCE 7.0.5's LV2 plug-ins need. */
int commandBench (const std::string& bundlePath, uint32_t block, size_t frames)
{
    const Bundle bundle (bundlePath);
    UridMap map;
    Instance plug (bundle, map, 48000.0);
    for (auto& ch : plug.inputs)
        std::fill (ch.begin(), ch.end(), 0.0f);
    const auto start = std::chrono::steady_clock::now();
    for (size_t done = 0; done < frames; done += block)
        plug.run ((uint32_t) std::min<size_t> (block, frames - done));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf ("# Block Samples Time Plugin\n%u %zu %f %s\n", block, frames, elapsed.count(), bundle.uri.c_str());
    return 0;
}

/** Each parameter's value and the custom engine of a state a host saved in
    its state.ttl, one "id=value" a line. */
int printStateValues (const std::string& ttlPath)
{
    const auto ttl = readText (ttlPath);
    std::smatch m;
    if (! std::regex_search (ttl, m, std::regex (":StateString> \"([0-9]+\\.[^\"]*)\"")))
        die ("no state string in " + ttlPath);
    const auto binary = base64Decode (m[1]);
    if (binary.size() < 8)
        die ("the state string is too short");
    const std::string xml (binary.c_str() + 8);
    const std::regex param ("<PARAM id=\"([A-Za-z]+)\" value=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator (xml.begin(), xml.end(), param); it != std::sregex_iterator(); ++it)
        std::printf ("%s=%s\n", (*it)[1].str().c_str(), (*it)[2].str().c_str());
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
    Instance plug (bundle, map, 48000.0);
    plug.settle (2);

    const auto uiEntry = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (plug.library, "lv2ui_descriptor"));
    const LV2UI_Descriptor* ui = uiEntry != nullptr ? uiEntry (0) : nullptr;
    if (ui == nullptr)
        die ("the binary has no UI");

    struct Size { int width = 0, height = 0; } requested;
    LV2UI_Resize resize { &requested, [] (LV2UI_Feature_Handle h, int w, int hgt) {
        *static_cast<Size*> (h) = { w, hgt };
        return 0;
    } };
    const Window parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 400, 300, 0, 0, 0);
    XMapWindow (display, parent);
    XSync (display, False);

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

    LV2UI_Widget widget = nullptr;
    const auto write = [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {};
    LV2UI_Handle handle = ui->instantiate (ui, bundle.uri.c_str(), bundle.folder.c_str(), write, nullptr, &widget, uiFeatureList.data());
    if (handle == nullptr || widget == nullptr)
        die ("the UI did not open");
    const auto* idle = ui->extension_data != nullptr ? static_cast<const LV2UI_Idle_Interface*> (ui->extension_data (LV2_UI__idleInterface)) : nullptr;
    if (idle == nullptr)
        die ("the UI has no idle interface");

    // A host runs the UI's idle at its frame rate and follows its resizes.
    // The faceplate comes once its art is loaded: up to 30 s on a busy machine.
    Size applied;
    Drawn drawn;
    const auto start = std::chrono::steady_clock::now();
    auto lastLook = start;
    while (! drawn.looksLikeTheFaceplate() && std::chrono::steady_clock::now() - start < std::chrono::seconds (30))
    {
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
        if (applied.width > 0 && std::chrono::steady_clock::now() - lastLook > std::chrono::milliseconds (500))
        {
            lastLook = std::chrono::steady_clock::now();
            XSync (display, False);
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
    const int result = drawn.looksLikeTheFaceplate() ? 0 : 1;
    if (result != 0)
        std::printf ("no faceplate after 30 s (%dx%d, %zu colours, %.0f%% green)\n", applied.width, applied.height,
                     drawn.colours, 100.0 * drawn.greenShare);
    ui->cleanup (handle);
    XDestroyWindow (display, parent);
    XCloseDisplay (display);
    return result;
}

} // namespace

int main (int argc, char** argv)
{
    std::vector<std::string> args (argv + 1, argv + argc);
    const auto option = [&] (const std::string& name, double fallback) {
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == name)
                return std::stod (args[i + 1]);
        return fallback;
    };
    std::vector<std::string> positional, sets;
    for (size_t i = 0; i < args.size(); ++i)
    {
        if (args[i].rfind ("--", 0) == 0)
        {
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
        return commandRender (positional[1], positional[2], positional[3], (uint32_t) std::clamp (option ("--block", 512.0), 1.0, 4096.0), parseSets (sets));
    if (command == "compare" && positional.size() == 3)
        return commandCompare (positional[1], positional[2], option ("--limit", -60.0), option ("--from", 0.0), option ("--lag", 0.0));
    if (command == "join" && positional.size() == 4)
    {
        auto left = readWav (positional[1]);
        const auto right = readWav (positional[2]);
        if (left.channels.size() != 1 || right.channels.size() != 1 || left.frames() != right.frames())
            die ("join needs two mono files of one length");
        left.channels.push_back (right.channels[0]);
        writeWav (positional[3], left);
        return 0;
    }
    if (command == "bench" && positional.size() == 2)
        return commandBench (positional[1], (uint32_t) std::clamp (option ("--block", 512.0), 1.0, 4096.0),
                             (size_t) std::max (1.0, option ("--frames", 524288.0)));
    if (command == "state-values" && positional.size() == 2)
        return printStateValues (positional[1]);
    if (command == "state" && positional.size() == 2)
        return StateCheck (positional[1]).run();
    if (command == "editor" && positional.size() == 3)
        return commandEditor (positional[1], positional[2], (float) option ("--scale", 1.0));
    std::fprintf (stderr, "usage: lv2_probe sine|render|compare|state|editor ... (see the file's head)\n");
    return 2;
}
