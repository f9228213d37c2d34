/*
 * Loads a VST3 plug-in the way a DAW would and drives it from code: parameters, offline renders,
 * state, bus layouts and its editor window. A PluginHost owns one instance; load creates it,
 * prepare and release keep track of the rate and block size it runs with, and render ties the
 * pieces together by building an input buffer, playing it in place block by block with automation
 * in between, then measuring and writing the result. Much of a plug-in's work arrives as messages,
 * so many calls end by pumping the message loop and belong on the message thread. The free
 * functions generate, measure and compare audio, and talk to the X server over short-lived
 * connections of their own to capture, click and count windows.
 */
#include "HostLib.h"

#include <juce_audio_formats/juce_audio_formats.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#pragma GCC diagnostic pop

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>

namespace juce
{
// JUCE's Linux message loop: handles whatever is pending, returning false
// when nothing was (declared by JUCE only for its plug-in wrappers).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace marivolute::host
{
namespace
{
// Bounds for render's settings and for the files it reads.
constexpr double minSampleRate = 8000.0, maxSampleRate = 768000.0;
constexpr int maxBlockSize = 65536;
constexpr double maxSeconds = 3600.0;
// 64 MiB is 67108864 bytes, which also fits the int that setStateInformation takes for a size.
constexpr juce::int64 maxStateBytes = 64 * 1024 * 1024;

/** The id the VST3 client of JUCE reserves for its program-change parameter ('prst'). */
const juce::String programParameterVstId { (juce::uint32) 0x70727374 };

// The id as decimal text. A parameter that is not a hosted one has no id of its own, so its index
// stands in.
juce::String vstIdOf (const juce::AudioProcessorParameter& p)
{
    if (auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&p))
        return hosted->getParameterID();

    return juce::String (p.getParameterIndex());
}

/** String ids a plug-in may have given a parameter, derived from its name
    ("Output Trim" -> "outputTrim", "HQ" -> "hq"). Only a candidate whose
    hash equals the VST3 id is ever reported. */
juce::StringArray idCandidatesFromName (const juce::String& name)
{
    auto words = juce::StringArray::fromTokens (name, " _-", "");
    words.removeEmptyStrings();

    // A name made up only of separators leaves no word to build an id from.
    if (words.isEmpty())
        return {};

    juce::String camel = words[0].toLowerCase();

    // Only the first letter of a later word is raised and the rest stays as written, so "HQ low
    // cut" gives "hqLowCut".
    for (int i = 1; i < words.size(); ++i)
        camel << words[i].substring (0, 1).toUpperCase() << words[i].substring (1);

    // In order of preference: camel case, all lower case without separators, and the name
    // unchanged.
    return { camel, words.joinIntoString ("").toLowerCase(), name };
}

// Accepts a text only if the whole of it is one finite number: "3 dB" fails on what follows the 3,
// and "inf" and "nan" fail although strtod reads them. The output may be written even when the
// result is false, so callers must look at the result first.
bool parseNumber (const juce::String& text, double& out)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return false;

    // Points into the trimmed string, which has to stay alive until the end pointer has been
    // checked.
    const auto* start = trimmed.toRawUTF8();
    char* end = nullptr;
    out = std::strtod (start, &end);
    return end != start && *end == 0 && std::isfinite (out);
}

bool isValidLayoutChoice (const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo()
        || set == juce::AudioChannelSet::disabled();
}
} // namespace

//==============================================================================
juce::String vst3ParameterIdFor (const juce::String& stringId)
{
    auto hash = (juce::uint32) stringId.hashCode();
    // Clears the top bit, since VST3 leaves ids from 0x80000000 up to the host. A hash of
    // 0x80000001 thus becomes id 1.
    hash &= 0x7fffffffu;
    return juce::String (hash);
}

namespace
{
// A host shares its display with other programs: a request naming a window
// that another client has just destroyed fails with BadWindow, and Xlib's
// default handler would end the host for it. JUCE installs a forgiving
// handler only for its own applications, so the host installs one itself.
int ignoreXError (::Display*, XErrorEvent*)
{
    // Xlib ignores the returned value; coming back at all is what keeps the process alive. The
    // failed request then shows only in its own call's result.
    return 0;
}

// JUCE 7.0.5's window embedding (XEmbedComponent, which holds a VST3
// editor's view on Linux) answers a resize of the plug-in's window with a
// posted call holding a raw pointer to the embedding: deleting the window
// before that call has run makes it run on freed memory. A resize comes
// from the host or from the plug-in (which corrects its size a moment after
// a change, and resizes its view when Create opens), so the host lets the
// size stay still for a while before closing a window
// (waitForWindowToSettle), then deletes it only through
// deleteEditorWhenIdle. The fault is JUCE's; this works around it here.
void waitForWindowToSettle (juce::Component& window, int stillMilliseconds, int maxMilliseconds)
{
    const auto start = juce::Time::getMillisecondCounter();
    // The unsigned difference stays right when the millisecond counter wraps round to 0.
    auto elapsed = [start] { return (int) (juce::Time::getMillisecondCounter() - start); };
    auto lastBounds = window.getBounds();
    auto stillSince = elapsed();

    while (elapsed() < maxMilliseconds)
    {
        // Shared with the posted call, which may run after this loop has given up waiting for it.
        auto marker = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([marker] { marker->store (true); });

        // Once the marker is set, the messages posted before it have been handled too, so no
        // resize call from before this round is left.
        while (! marker->load() && elapsed() < maxMilliseconds)
            pumpMessages (5);

        if (window.getBounds() != lastBounds)
        {
            lastBounds = window.getBounds();
            // Any change starts the quiet period again: with 300 ms of stillness asked for, a
            // resize seen at 200 ms puts the return at 500 ms or later.
            stillSince = elapsed();
        }
        else if (marker->load() && elapsed() - stillSince >= stillMilliseconds)
        {
            return;
        }

        pumpMessages (20);
    }
}

/** Deletes a hosted editor once every X event and message already pending
    has been handled, dispatching nothing between the last of them and the
    delete: an embedding's posted call then always runs while the embedding
    exists, and after the delete no event reaches it to post another. A
    plug-in that keeps the queue busy for 10 s is closed regardless. */
void deleteEditorWhenIdle (std::unique_ptr<juce::AudioProcessorEditor> editor)
{
    const auto start = juce::Time::getMillisecondCounter();
    // The call returns false as soon as nothing is pending, and the delete follows at once. A
    // pumpMessages here would sleep and could let new events in between.
    while (juce::dispatchNextMessageOnSystemQueue (true) && juce::Time::getMillisecondCounter() - start < 10000)
    {
    }
    editor.reset();
}
} // namespace

void prepareDisplayForHosting()
{
    // Stays open until the process ends, and marks the work as done for later calls. An X server
    // may reset when its last client leaves and would then forget the atoms created below.
    static ::Display* keeper = nullptr;

    if (keeper != nullptr || std::getenv ("DISPLAY") == nullptr)
        return;

    // Set before the connection is opened. The handler applies to the whole process, so it covers
    // JUCE's and the plug-in's connections as well.
    XSetErrorHandler (ignoreXError);

    keeper = XOpenDisplay (nullptr);

    if (keeper == nullptr)
        return;

    const char* names[] = { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                            "WM_CHANGE_STATE", "WM_STATE" };

    // False asks the server to create a name it does not know yet, as on a bare server where no
    // window manager has done so.
    for (const char* name : names)
        XInternAtom (keeper, name, False);

    XSync (keeper, False);
}

void pumpMessages (int milliseconds)
{
    // Without a message manager there is no loop to run, so the call returns at once and does not
    // wait out the time.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    // Sleeps in the event loop until something arrives, as a DAW's loop
    // does. JUCE's runDispatchLoopUntil polls every millisecond instead,
    // which costs more of a core than an idle plug-in and would hide what
    // the plug-in itself costs.
    auto done = std::make_shared<bool> (false);
    // The timer's callback runs inside the loop below, on this same thread, so a plain bool is
    // enough. The callback also wakes the sleeping loop, which otherwise might not return on a
    // quiet display.
    juce::Timer::callAfterDelay (juce::jmax (1, milliseconds), [done] { *done = true; });
    while (! *done)
        juce::dispatchNextMessageOnSystemQueue (false);
}

juce::Result parseSignal (const juce::String& text, SignalSpec& out)
{
    // Without a colon the whole text is the kind and the argument is empty: "sine:440" gives
    // "sine" and "440", while "sine" alone keeps the default frequency.
    const auto kind = text.upToFirstOccurrenceOf (":", false, false).trim().toLowerCase();
    const auto arg = text.fromFirstOccurrenceOf (":", false, false).trim();
    // Filled locally and copied out only on success, so a failed parse leaves the caller's value
    // as it was.
    SignalSpec spec;

    if (kind == "sine")
    {
        spec.kind = SignalSpec::Kind::sine;

        if (arg.isNotEmpty())
        {
            double hz = 0.0;

            if (! parseNumber (arg, hz) || hz <= 0.0 || hz > 100000.0)
                return juce::Result::fail ("Sine frequency must be a number above 0 Hz: " + arg);

            spec.frequency = hz;
        }
    }
    else if (kind == "noise" && arg.isEmpty())
        spec.kind = SignalSpec::Kind::noise;
    else if (kind == "impulse" && arg.isEmpty())
        spec.kind = SignalSpec::Kind::impulse;
    else
        return juce::Result::fail ("Unknown signal \"" + text + "\" (use sine[:hz], noise or impulse)");

    out = spec;
    return juce::Result::ok();
}

void generateSignal (const SignalSpec& spec, float level, double sampleRate, juce::AudioBuffer<float>& buffer)
{
    buffer.clear();
    const int n = buffer.getNumSamples();

    switch (spec.kind)
    {
        case SignalSpec::Kind::sine:
        {
            // The phase advance per sample: 1000 Hz at 48000 Hz gives a 48th of a turn, so the
            // wave repeats every 48 samples.
            const double step = juce::MathConstants<double>::twoPi * spec.frequency / sampleRate;

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            {
                auto* d = buffer.getWritePointer (ch);

                // The phase is computed from the index and not summed up, so rounding errors do
                // not build up over a long signal.
                for (int i = 0; i < n; ++i)
                    d[i] = level * (float) std::sin (step * (double) i);
            }
            break;
        }

        case SignalSpec::Kind::noise:
        {
            // Independent channels, fixed seed: renders are repeatable.
            juce::Random random (0x4d72766c);

            // One generator fills the channels one after another, so what the second channel holds
            // depends on the length of the first.
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            {
                auto* d = buffer.getWritePointer (ch);

                // nextFloat lies from 0 up to but not including 1, which this maps to -level up to
                // level.
                for (int i = 0; i < n; ++i)
                    d[i] = level * (random.nextFloat() * 2.0f - 1.0f);
            }
            break;
        }

        case SignalSpec::Kind::impulse:
            // A buffer without samples has no first sample to set.
            if (n > 0)
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    buffer.setSample (ch, 0, level);
            break;
    }
}

// The loudest channel's peak, or 0 when no channel was measured.
float LevelStats::maxPeak() const
{
    float m = 0.0f;
    for (auto v : peak) m = juce::jmax (m, v);
    return m;
}

float LevelStats::maxRms() const
{
    float m = 0.0f;
    for (auto v : rms) m = juce::jmax (m, v);
    return m;
}

// Measures each channel from startSample to the end. NaN and infinite samples clear the finite
// flag and add nothing to the sums, but still count in the length: 1, -1, NaN and 0 give a peak of
// 1 and an RMS of sqrt(2/4), about 0.707. A start at or past the end gives zeros.
LevelStats measure (const juce::AudioBuffer<float>& buffer, int startSample)
{
    LevelStats stats;
    const int n = buffer.getNumSamples() - startSample;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* d = buffer.getReadPointer (ch);
        float peak = 0.0f;
        // Summed as double, because small squares added to a large float total would be lost in a
        // long buffer.
        double sumSquares = 0.0;

        for (int i = startSample; i < buffer.getNumSamples(); ++i)
        {
            const float v = d[i];

            if (! std::isfinite (v))
            {
                stats.finite = false;
                continue;
            }

            peak = juce::jmax (peak, std::abs (v));
            sumSquares += (double) v * (double) v;
        }

        stats.peak.push_back (peak);
        stats.rms.push_back (n > 0 ? (float) std::sqrt (sumSquares / (double) n) : 0.0f);
    }

    return stats;
}

//==============================================================================
std::unique_ptr<PluginHost> PluginHost::load (const juce::File& bundle, juce::String& error)
{
    // Only existence is asked, not whether it is a file, since a VST3 bundle is a folder.
    if (! bundle.exists())
    {
        error = "No such plug-in: " + bundle.getFullPathName();
        return {};
    }

    std::unique_ptr<PluginHost> host (new PluginHost());
    // The format manager takes ownership in the next line; the raw pointer stays usable while the
    // host lives.
    auto* format = new juce::VST3PluginFormat();
    host->formatManager.addFormat (format);

    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
    {
        error = "No VST3 plug-in could be loaded from " + bundle.getFullPathName();
        return {};
    }

    // A bundle may describe several plug-ins; the first one is used.
    host->description = *types.getFirst();
    juce::String createError;
    // These settings serve only to create the instance. prepare sets the rate and block size that
    // audio is played with.
    host->instance = host->formatManager.createPluginInstance (host->description, 48000.0, 512, createError);

    if (host->instance == nullptr)
    {
        error = "The plug-in could not be created: " + createError;
        return {};
    }

    // Lets what the plug-in posted while being created run before a caller uses it.
    pumpMessages (20);
    return host;
}

// Takes things down in order: editor, audio resources, instance. An editor still open is deleted
// here, so one handed out by openEditorAtTopLeft must already have been deleted by its owner, or
// it would be deleted twice.
PluginHost::~PluginHost()
{
    if (instance != nullptr)
    {
        if (auto* editor = instance->getActiveEditor())
            deleteEditorWhenIdle (std::unique_ptr<juce::AudioProcessorEditor> (editor));

        release();
        instance.reset();
    }
}

PluginInfo PluginHost::getInfo()
{
    PluginInfo info;
    info.name = description.name;
    info.vendor = description.manufacturerName;
    info.category = description.category;
    info.version = description.version;
    info.identifier = description.fileOrIdentifier;
    info.format = description.pluginFormatName;
    info.numInputChannels = instance->getTotalNumInputChannels();
    info.numOutputChannels = instance->getTotalNumOutputChannels();
    info.numPrograms = instance->getNumPrograms();
    info.hasEditor = instance->hasEditor();
    // This call pumps messages for a moment, so the plug-in's own callbacks may run in the middle
    // of filling the struct.
    info.latencySamples = getLatencySamples();
    info.tailSeconds = instance->getTailLengthSeconds();
    return info;
}

// Lists the parameters with their current and default values. A VST3 plug-in shows only numeric
// ids, so the string id is recovered by hashing guesses made from the name and keeping one whose
// hash matches.
std::vector<ParameterInfo> PluginHost::getParameters() const
{
    std::vector<ParameterInfo> result;
    const auto* bypass = instance->getBypassParameter();

    for (auto* p : instance->getParameters())
    {
        ParameterInfo info;
        info.index = p->getParameterIndex();
        info.vstId = vstIdOf (*p);
        info.name = p->getName (128);
        info.defaultValue = p->getDefaultValue();
        info.value = p->getValue();
        info.defaultText = p->getText (info.defaultValue, 128);
        info.text = p->getText (info.value, 128);
        info.numSteps = p->getNumSteps();
        info.discrete = p->isDiscrete();
        info.automatable = p->isAutomatable();
        // Marks the bypass and program parameters, which the wrapper may add beside the plug-in's
        // own.
        info.addedByWrapper = p == bypass || info.vstId == programParameterVstId;

        // The first matching candidate wins. Without a match the string id is left unset, and the
        // parameter can still be found by its numeric id or name.
        for (const auto& candidate : idCandidatesFromName (info.name))
        {
            if (vst3ParameterIdFor (candidate) == info.vstId)
            {
                info.id = candidate;
                break;
            }
        }

        result.push_back (info);
    }

    return result;
}

// Looks a parameter up by numeric id, then by the hash of a string id, then by name. Returns null
// for an empty or unknown id; the pointer belongs to the instance.
juce::AudioProcessorParameter* PluginHost::findParameter (const juce::String& id) const
{
    if (id.isEmpty())
        return nullptr;

    const auto& params = instance->getParameters();
    const auto hashed = vst3ParameterIdFor (id);

    // The ids form the outer loop, so a direct match on any parameter goes before a hashed match
    // on an earlier one.
    for (const auto& wanted : { id, hashed })
        for (auto* p : params)
            if (vstIdOf (*p) == wanted)
                return p;

    // Names come last because two parameters may share one, and then the first in the list is
    // taken. Upper and lower case do not matter here, unlike for the ids.
    for (auto* p : params)
        if (p->getName (128).equalsIgnoreCase (id))
            return p;

    return nullptr;
}

juce::Result PluginHost::setParameter (const juce::String& assignment)
{
    if (! assignment.containsChar ('='))
        return juce::Result::fail ("Expected id=value, got \"" + assignment + "\"");

    // Cut at the first equals sign, so "name=a=b" sets the parameter "name" to the text "a=b".
    return setParameter (assignment.upToFirstOccurrenceOf ("=", false, false).trim(),
                         assignment.fromFirstOccurrenceOf ("=", false, false).trim());
}

// Resolves the text completely before touching the plug-in, so a refused value changes nothing.
juce::Result PluginHost::setParameter (const juce::String& id, const juce::String& valueText)
{
    juce::AudioProcessorParameter* p = nullptr;
    float normalised = 0.0f;
    if (auto resolved = resolveParameterValue (id, valueText, p, normalised); resolved.failed())
        return resolved;
    p->setValueNotifyingHost (normalised);
    return juce::Result::ok();
}

// Turns an id and a text into a parameter and a value from 0 to 1 without setting anything;
// setParameter and processWithOffsets share it. The parameter pointer is filled in even when the
// value is then refused, and is null for an unknown id. The value is written only on success.
juce::Result PluginHost::resolveParameterValue (const juce::String& id, const juce::String& valueText,
                                                juce::AudioProcessorParameter*& parameter, float& normalisedOut) const
{
    auto* p = findParameter (id);
    parameter = p;

    if (p == nullptr)
        return juce::Result::fail ("Unknown parameter \"" + id + "\"");

    if (valueText.startsWithIgnoreCase ("norm:"))
    {
        double v = 0.0;

        // Skips the five characters of "norm:". A value outside the range is refused here, not
        // clamped.
        if (! parseNumber (valueText.substring (5), v) || v < 0.0 || v > 1.0)
            return juce::Result::fail ("A normalised value must be a number from 0 to 1: " + valueText);

        normalisedOut = (float) v;
        return juce::Result::ok();
    }

    double number = 0.0;
    const bool isNumber = parseNumber (valueText, number);

    // A continuous parameter takes only numbers, so a mistyped word fails instead of becoming
    // whatever the plug-in reads into it.
    if (! isNumber && ! p->isDiscrete())
        return juce::Result::fail ("Parameter \"" + id + "\" needs a number, got \"" + valueText + "\"");

    // The plug-in reads the text itself. Turning the result back into text shows whether it knew
    // the name, since an unknown one may still yield some value.
    float normalised = p->getValueForText (valueText);
    const bool isChoiceName = p->getText (normalised, 128).equalsIgnoreCase (valueText);

    // A choice name must come back as itself, or it was not a choice.
    if (! isNumber && ! isChoiceName)
        return juce::Result::fail ("Parameter \"" + id + "\" has no value \"" + valueText + "\"");

    // A number given to a choice or a switch is its index ("engineColor=2" is
    // the third engine): the plug-in reads a text only as one of its names.
    if (isNumber && ! isChoiceName && p->isDiscrete())
    {
        const int steps = p->getNumSteps();
        const double index = std::round (number);

        // Only whole numbers within the range count: with 4 steps, 0 to 3 are taken while 1.5, -1
        // and 4 are refused. Fewer than two steps would also make the division below one by zero.
        if (steps < 2 || index != number || index < 0.0 || index > steps - 1)
            return juce::Result::fail ("Parameter \"" + id + "\" takes an index from 0 to "
                                       + juce::String (juce::jmax (0, steps - 1)) + ", got \"" + valueText + "\"");

        // Steps are evenly spaced from 0 to 1, so index 2 of 4 steps becomes 2/3, about 0.667.
        normalised = (float) (index / (steps - 1));
    }

    if (! std::isfinite (normalised))
        return juce::Result::fail ("Parameter \"" + id + "\" could not take \"" + valueText + "\"");

    normalisedOut = juce::jlimit (0.0f, 1.0f, normalised);
    return juce::Result::ok();
}

// Sets a value directly. One out of range is clamped here, so 1.5 sets 1, whereas the "norm:" text
// form refuses it.
juce::Result PluginHost::setParameterNormalised (const juce::String& id, float normalised)
{
    auto* p = findParameter (id);

    if (p == nullptr)
        return juce::Result::fail ("Unknown parameter \"" + id + "\"");

    // Checked before the clamp, which would not reliably catch a NaN.
    if (! std::isfinite (normalised))
        return juce::Result::fail ("Not a finite value");

    p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
    return juce::Result::ok();
}

//==============================================================================
void PluginHost::prepare (double sampleRate, int blockSize)
{
    // Asking again for the same settings does nothing, so what the plug-in holds in its delays and
    // tails carries over. Call release first for a fresh start.
    if (preparedRate == sampleRate && preparedBlock == blockSize)
        return;

    release();
    // The instance learns the rate and block size before prepareToPlay, so code that queries them
    // there sees the new values.
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    preparedRate = sampleRate;
    preparedBlock = blockSize;
    pumpMessages (20);
}

void PluginHost::setNonRealtime (bool offline)
{
    instance->setNonRealtime (offline);
}

void PluginHost::release()
{
    // A rate of 0 means not prepared, which makes a second call harmless. Clearing both fields
    // also makes the next prepare do its full work.
    if (preparedRate > 0.0)
    {
        instance->releaseResources();
        preparedRate = 0.0;
        preparedBlock = 0;
    }
}

// Plays the buffer in place, in blocks of at most blockSize, which must be at least 1 for the loop
// to advance. The instance must have been prepared. With a play head, each block is told its own
// position on the timeline.
void PluginHost::process (juce::AudioBuffer<float>& buffer, int blockSize, TimelinePlayHead* head, juce::int64 timelineStart)
{
    jassert (preparedRate > 0.0);
    juce::MidiBuffer midi;
    const int total = buffer.getNumSamples();

    for (int pos = 0; pos < total; pos += blockSize)
    {
        // The last block may be shorter: 1000 samples in blocks of 512 are played as 512 and 488.
        const int n = juce::jmin (blockSize, total - pos);
        // A view on the caller's samples, not a copy; this is how the output lands in the buffer.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), pos, n);
        // The plug-in may leave its own MIDI in the buffer, which must not come back as input to
        // the next block.
        midi.clear();
        if (head != nullptr)
            head->moveTo (timelineStart + pos);
        instance->processBlock (block, midi);
    }
}

namespace
{
/** A block's parameter changes as a VST3 host hands them: one queue per
    parameter, its points in order of their offsets. */
class HostQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
    explicit HostQueue (Steinberg::Vst::ParamID idIn) : id (idIn) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override { *obj = nullptr; return Steinberg::kNoInterface; }
    // The counts are constant because the host owns the object and drops it after the block. A
    // plug-in cannot extend its life by taking a reference.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return (Steinberg::int32) points.size(); }
    Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& offset, Steinberg::Vst::ParamValue& value) override
    {
        if (index < 0 || index >= getPointCount())
            return Steinberg::kResultFalse;
        offset = points[(size_t) index].first;
        value = points[(size_t) index].second;
        return Steinberg::kResultOk;
    }
    // Appends without sorting, so points must be added in the order of their offsets, which render
    // ensures by sorting the automation first. The index returned is that of the new point.
    Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 offset, Steinberg::Vst::ParamValue value, Steinberg::int32& index) override
    {
        index = getPointCount();
        points.emplace_back (offset, value);
        return Steinberg::kResultOk;
    }

    Steinberg::Vst::ParamID id;
    std::vector<std::pair<Steinberg::int32, double>> points;
};

// A block's set of queues, one for each parameter that changes. It is created afresh for every
// block in processWithOffsets and ends with it.
class HostChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override { *obj = nullptr; return Steinberg::kNoInterface; }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32) queues.size(); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? queues[(size_t) index].get() : nullptr;
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id, Steinberg::int32& index) override
    {
        // A second change of the same parameter joins its existing queue, so no id appears twice.
        for (size_t i = 0; i < queues.size(); ++i)
            if (queues[i]->id == id)
            {
                index = (Steinberg::int32) i;
                return queues[i].get();
            }
        index = getParameterCount();
        queues.push_back (std::make_unique<HostQueue> (id));
        return queues.back().get();
    }

    // Held by pointer, so a queue handed out earlier stays where it is when the vector grows.
    std::vector<std::unique_ptr<HostQueue>> queues;
};

/** The process context a VST3 host gives for a block starting where the
    play head stands; without one, a stopped host's. */
Steinberg::Vst::ProcessContext contextAt (const TimelinePlayHead* head, double sampleRate)
{
    using Steinberg::Vst::ProcessContext;
    // Zeroed, so without a play head no state flag is set: nothing is marked as valid or playing,
    // and only the sample rate is given.
    ProcessContext c {};
    c.sampleRate = sampleRate;
    if (head == nullptr)
        return c;
    const auto position = head->getPosition();
    c.projectTimeSamples = position->getTimeInSamples().orFallback (0);
    c.tempo = position->getBpm().orFallback (120.0);
    c.projectTimeMusic = position->getPpqPosition().orFallback (0.0);
    c.barPositionMusic = position->getPpqPositionOfLastBarStart().orFallback (0.0);
    const auto signature = position->getTimeSignature().orFallback (juce::AudioPlayHead::TimeSignature {});
    c.timeSigNumerator = signature.numerator;
    c.timeSigDenominator = signature.denominator;
    // Each flag tells the plug-in that it may read the matching field; a field without its flag
    // does not count.
    c.state = ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid | ProcessContext::kBarPositionValid
            | ProcessContext::kTimeSigValid | (position->getIsPlaying() ? ProcessContext::kPlaying : 0);
    return c;
}
} // namespace

juce::Result PluginHost::processWithOffsets (juce::AudioBuffer<float>& buffer, int blockSize,
                                             const std::vector<std::pair<double, juce::String>>& automation,
                                             double sampleRate, TimelinePlayHead* head, juce::int64 timelineStart)
{
    using namespace Steinberg;
    using namespace Steinberg::Vst;

    // Reaches the plug-in's VST3 component through JUCE's visitor. For any other format the visit
    // leaves the pointer null, and the call fails below.
    struct Component final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { found = client.getIComponentPtr(); }
        IComponent* found = nullptr;
    } visitor;
    instance->getExtensions (visitor);
    auto* component = visitor.found;
    IAudioProcessor* processor = nullptr;
    // A successful query adds a reference to the processor; the guard below gives it back on every
    // way out.
    if (component == nullptr || component->queryInterface (IAudioProcessor_iid, reinterpret_cast<void**> (&processor)) != kResultOk
        || processor == nullptr)
        return juce::Result::fail ("Changes with offsets inside a block need a VST3 plug-in");
    const juce::ScopeGuard released { [processor] { processor->release(); } };

    // Every change as the host's timeline holds it: a sample and a value.
    struct Change { juce::int64 sample; ParamID id; double value; };
    std::vector<Change> changes;
    // All assignments are resolved before the first block is played, so a wrong one leaves the
    // buffer untouched.
    for (const auto& [seconds, assignment] : automation)
    {
        juce::AudioProcessorParameter* p = nullptr;
        float value = 0.0f;
        const auto resolved = resolveParameterValue (assignment.upToFirstOccurrenceOf ("=", false, false).trim(),
                                                     assignment.fromFirstOccurrenceOf ("=", false, false).trim(), p, value);
        if (! assignment.containsChar ('=') || resolved.failed())
            return resolved.failed() ? resolved : juce::Result::fail ("Expected id=value, got \"" + assignment + "\"");
        // 0.01 s at 48000 Hz is sample 480, and a time before 0 counts as 0. The id is read as 64
        // bits, since a ParamID may be larger than an int can hold.
        changes.push_back ({ (juce::int64) std::llround (juce::jmax (0.0, seconds) * sampleRate),
                             (ParamID) vstIdOf (*p).getLargeIntValue(), (double) value });
    }

    // The buses as the plug-in has them, played in place.
    const int numInBuses = instance->getBusCount (true), numOutBuses = instance->getBusCount (false);
    std::vector<AudioBusBuffers> inputs ((size_t) numInBuses), outputs ((size_t) numOutBuses);
    // Channel pointers for each bus, inputs first: output bus b sits at numInBuses + b.
    std::vector<std::vector<float*>> channels ((size_t) (numInBuses + numOutBuses));

    const int total = buffer.getNumSamples();
    for (int pos = 0; pos < total; pos += blockSize)
    {
        const int n = juce::jmin (blockSize, total - pos);
        HostChanges queues;
        Steinberg::int32 index = 0;
        // The first block states every parameter's current value at offset 0, so the processor
        // starts from what the instance shows. A change at sample 0 is added behind it and
        // therefore comes later in the queue.
        if (pos == 0)
            for (auto* p : instance->getParameters())
                if (auto* queue = queues.addParameterData ((ParamID) vstIdOf (*p).getLargeIntValue(), index))
                    queue->addPoint (0, p->getValue(), index);
        // Picks the changes that fall into this block and makes their samples relative to it. With
        // 1000 samples in blocks of 512, a change at 600 lands in the second block at offset 88.
        // One at or past the end goes to the last sample of the last block, so it is still
        // delivered.
        for (const auto& c : changes)
            if (c.sample >= pos && (c.sample < pos + n || (pos + n == total && c.sample >= total)))
                if (auto* queue = queues.addParameterData (c.id, index))
                    queue->addPoint ((Steinberg::int32) juce::jmin ((juce::int64) n - 1, c.sample - pos), c.value, index);

        for (bool isInput : { true, false })
        {
            auto& buses = isInput ? inputs : outputs;
            // Starts at 0 for inputs and again for outputs, so both directions use the same buffer
            // channels and the plug-in works in place.
            int channel = 0;
            for (int b = 0; b < (int) buses.size(); ++b)
            {
                auto& pointers = channels[(size_t) (isInput ? b : numInBuses + b)];
                pointers.clear();
                // Channels the buffer does not have get a null pointer, which keeps the bus's
                // channel count as the plug-in expects it.
                for (int k = 0; k < instance->getChannelCountOfBus (isInput, b); ++k, ++channel)
                    pointers.push_back (channel < buffer.getNumChannels() ? buffer.getWritePointer (channel, pos) : nullptr);
                // Reset for each block, because the plug-in may have written silence flags into it
                // during the last one.
                buses[(size_t) b] = {};
                buses[(size_t) b].numChannels = (Steinberg::int32) pointers.size();
                buses[(size_t) b].channelBuffers32 = pointers.data();
            }
        }

        if (head != nullptr)
            head->moveTo (timelineStart + pos);
        // Built after the head has moved, as it reads the position from it.
        auto context = contextAt (head, sampleRate);

        ProcessData data;
        data.processMode = instance->isNonRealtime() ? kOffline : kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = n;
        data.numInputs = numInBuses;
        data.numOutputs = numOutBuses;
        data.inputs = inputs.data();
        data.outputs = outputs.data();
        data.inputParameterChanges = &queues;
        data.processContext = &context;
        // Blocks before a refused one have already been overwritten with output, so after a
        // failure the buffer is part input, part output.
        if (processor->process (data) != kResultOk)
            return juce::Result::fail ("The plug-in refused a block");
    }
    return juce::Result::ok();
}

//==============================================================================
TimelinePlayHead::TimelinePlayHead (double sampleRate, double bpm, std::vector<std::pair<double, double>> changes)
    : rate (sampleRate)
{
    // Stable, so of several changes at the same time the one given last stays last and wins.
    std::stable_sort (changes.begin(), changes.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    // A segment always starts at sample 0. The lookups below step back by one from what they find
    // and rely on it.
    segments.push_back ({ 0, 0.0, bpm });
    for (const auto& [seconds, tempo] : changes)
    {
        const auto start = (juce::int64) std::llround (juce::jmax (0.0, seconds) * rate);
        const auto& last = segments.back();
        // A change at the start of the current segment replaces its tempo, so segment starts
        // strictly increase.
        if (start <= last.start)
        {
            segments.back().bpm = tempo;
            continue;
        }
        // Stores the beats reached so far. At 48000 Hz and 120 BPM, a change after 2 s starts at
        // sample 96000 with 96000 * 120 / 60 / 48000 = 4 beats.
        segments.push_back ({ start, last.beats + (double) (start - last.start) * last.bpm / 60.0 / rate, tempo });
    }
}

// Finds the last segment that starts at or before the sample and counts on from its stored beats.
// If the tempo drops from 120 to 60 BPM at sample 96000, sample 144000 at 48000 Hz is at 4 + 1 = 5
// beats. The sample must not be negative.
double TimelinePlayHead::beatsAt (juce::int64 sample) const noexcept
{
    auto it = std::upper_bound (segments.begin(), segments.end(), sample, [] (juce::int64 s, const Segment& seg) { return s < seg.start; });
    const auto& seg = *(it - 1);
    return seg.beats + (double) (sample - seg.start) * seg.bpm / 60.0 / rate;
}

double TimelinePlayHead::tempoAt (juce::int64 sample) const noexcept
{
    // The search returns the first segment starting after the sample, so a sample exactly at a
    // change already has the new tempo.
    auto it = std::upper_bound (segments.begin(), segments.end(), sample, [] (juce::int64 s, const Segment& seg) { return s < seg.start; });
    return (it - 1)->bpm;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> TimelinePlayHead::getPosition() const
{
    PositionInfo info;
    info.setIsPlaying (playing);
    info.setTimeInSamples (position);
    info.setTimeInSeconds ((double) position / rate);
    const double beats = beatsAt (position);
    info.setPpqPosition (beats);
    // The signature is fixed at 4/4, so bars start at multiples of 4 quarter notes: beat 5.5 lies
    // in the bar that starts at 4.
    info.setPpqPositionOfLastBarStart (std::floor (beats / 4.0) * 4.0);
    info.setBpm (tempoAt (position));
    info.setTimeSignature (TimeSignature { 4, 4 });
    return info;
}

//==============================================================================
Comparison compareFiles (const juce::File& first, const juce::File& second, double fromSeconds, double offsetSeconds)
{
    // Lines up sample offset + i of the first file with sample i of the second, and measures their
    // difference against the level of the first. The start time is counted in the second file.
    Comparison c;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> a (formats.createReaderFor (first)), b (formats.createReaderFor (second));
    if (a == nullptr || b == nullptr)
    {
        c.error = "Cannot read audio from " + (a == nullptr ? first : second).getFullPathName();
        return c;
    }
    // Lengths are checked before the buffers are allocated, as both files are held in memory for
    // the compared range.
    if (a->numChannels != b->numChannels || a->sampleRate != b->sampleRate || a->numChannels < 1
        || (double) a->lengthInSamples > a->sampleRate * maxSeconds || (double) b->lengthInSamples > b->sampleRate * maxSeconds)
    {
        c.error = "The files differ in channels or rate, or are too long";
        return c;
    }
    const double rate = a->sampleRate;
    const auto offset = (juce::int64) std::llround (juce::jmax (0.0, offsetSeconds) * rate);
    const auto from = (juce::int64) std::llround (juce::jmax (0.0, fromSeconds) * rate);
    // The end is a position in the second file: 1000 and 900 samples with an offset of 50 give
    // min(900, 950) = 900.
    const auto end = juce::jmin (b->lengthInSamples, a->lengthInSamples - offset);
    // Also catches an offset beyond the first file's end, which makes the end negative.
    if (end <= from)
    {
        c.error = "Nothing to compare";
        return c;
    }
    const int channels = (int) a->numChannels;
    juce::AudioBuffer<float> x (channels, (int) (end - from)), y (channels, (int) (end - from));
    a->read (&x, 0, x.getNumSamples(), offset + from, true, true);
    b->read (&y, 0, y.getNumSamples(), from, true, true);
    double ref = 0.0, diff = 0.0;
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < x.getNumSamples(); ++i)
        {
            const float p = x.getSample (ch, i), q = y.getSample (ch, i);
            ref += (double) p * p;
            const double d = (double) p - q;
            // A difference that is not finite counts as a huge one, so a NaN cannot turn the whole
            // sum into NaN.
            diff += std::isfinite (d) ? d * d : 1.0e30;
            // NaN is unequal even to itself, so it counts as a difference also where both files
            // hold one.
            if (p != q || std::isnan (p) != std::isnan (q))
            {
                c.largestDifference = juce::jmax (c.largestDifference, std::isfinite (d) ? (float) std::abs (d) : 1.0e30f);
                // Channels are scanned one after another, so a later channel may differ at an
                // earlier sample; the smallest position is kept.
                if (c.firstDifferent < 0 || from + i < c.firstDifferent)
                    c.firstDifferent = from + i;
            }
        }
    c.compared = end - from;
    // The energy of the difference relative to the first file: a millionth of it gives -60 dB, and
    // identical audio gives minus infinity. The floor under the reference avoids a division by
    // zero when the first file is silent.
    c.differenceDb = diff <= 0.0 ? -std::numeric_limits<double>::infinity() : 10.0 * std::log10 (diff / juce::jmax (ref, 1.0e-30));
    // Means the comparison took place, not that the files are equal.
    c.ok = true;
    return c;
}

// Checks the settings, fills a buffer from a file or a generated signal, plays it through the
// plug-in with its automation, then measures the output and writes it if asked. Each failure
// returns early with an error text, and the guards then restore the plug-in's realtime mode and
// remove the play head.
RenderResult PluginHost::render (const RenderSettings& s)
{
    RenderResult r;
    r.blockSize = s.blockSize;

    if (s.blockSize < 1 || s.blockSize > maxBlockSize)
    {
        r.error = "Block size must be 1 to " + juce::String (maxBlockSize);
        return r;
    }

    // A rate of 0 is allowed and means the input file's own rate, or 48000 Hz for a generated
    // signal.
    if (s.sampleRate != 0.0 && (s.sampleRate < minSampleRate || s.sampleRate > maxSampleRate))
    {
        r.error = "Sample rate must be 8000 to 768000 Hz";
        return r;
    }

    // The level scales generated signals only, but it is checked for file input as well.
    if (! std::isfinite (s.level) || s.level < 0.0f || s.level > 4.0f)
    {
        r.error = "Level must be 0 to 4 (linear)";
        return r;
    }

    const int numIn = instance->getTotalNumInputChannels();
    const int numOut = instance->getTotalNumOutputChannels();
    // Processing is in place, so the buffer needs room for the larger of the two sides.
    r.numChannels = juce::jmax (numIn, numOut);
    juce::AudioBuffer<float> buffer;

    if (s.input != juce::File())
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (s.input));

        if (reader == nullptr)
        {
            r.error = "Cannot read audio from " + s.input.getFullPathName();
            return r;
        }

        const double fileRate = reader->sampleRate;
        r.sampleRate = s.sampleRate > 0.0 ? s.sampleRate : fileRate;

        // Checked before the whole file is read into memory.
        if (fileRate < minSampleRate || fileRate > maxSampleRate || reader->numChannels < 1
            || reader->lengthInSamples < 0 || (double) reader->lengthInSamples > fileRate * maxSeconds)
        {
            r.error = "Unsupported input (rate, channels or length): " + s.input.getFullPathName();
            return r;
        }

        const int fileChannels = (int) reader->numChannels;
        const int fileLength = (int) reader->lengthInSamples;
        juce::AudioBuffer<float> fileBuffer (fileChannels, fileLength);
        reader->read (&fileBuffer, 0, fileLength, 0, true, true);

        // Resample to the render rate when they differ.
        const double ratio = fileRate / r.sampleRate;
        // Rounded up so that the end of the file is not cut off: 1001 samples at 96000 Hz become
        // ceil(500.5) = 501 at 48000 Hz.
        const int length = ratio == 1.0 ? fileLength : (int) std::ceil ((double) fileLength / ratio);
        buffer.setSize (r.numChannels, length);
        // Channels beyond the plug-in's inputs are not filled below and would otherwise hold
        // whatever was in memory.
        buffer.clear();

        for (int ch = 0; ch < numIn; ++ch)
        {
            const int src = juce::jmin (ch, fileChannels - 1); // a mono file feeds every input

            if (ratio == 1.0)
                buffer.copyFrom (ch, 0, fileBuffer, src, 0, fileLength);
            else
            {
                // A new one for each channel, because it remembers recent samples and would carry
                // the end of one channel into the next.
                juce::LagrangeInterpolator interpolator;
                interpolator.process (ratio, fileBuffer.getReadPointer (src), buffer.getWritePointer (ch), length,
                                      fileLength, 0);
            }
        }
    }
    else
    {
        SignalSpec spec;
        const auto parsed = parseSignal (s.signal, spec);

        if (parsed.failed())
        {
            r.error = parsed.getErrorMessage();
            return r;
        }

        // Written as a negated comparison so that NaN is refused too.
        if (! (s.seconds > 0.0) || s.seconds > maxSeconds)
        {
            r.error = "Seconds must be above 0 and at most " + juce::String (maxSeconds);
            return r;
        }

        r.sampleRate = s.sampleRate > 0.0 ? s.sampleRate : 48000.0;
        const int length = (int) std::llround (s.seconds * r.sampleRate);
        buffer.setSize (r.numChannels, length);
        // A view of the input channels only; the signal is written straight into the main buffer.
        juce::AudioBuffer<float> inputs (buffer.getArrayOfWritePointers(), numIn, length);
        generateSignal (spec, s.level, r.sampleRate, inputs);

        // setSize does not zero the samples, and the generator has not touched these channels.
        for (int ch = numIn; ch < r.numChannels; ++ch)
            buffer.clear (ch, 0, length);
    }

    r.numSamples = buffer.getNumSamples();
    // Measured now, because processing overwrites the input.
    r.input = measure (juce::AudioBuffer<float> (buffer.getArrayOfWritePointers(), numIn, buffer.getNumSamples()));

    // A render is a bounce: the plug-in is told so, as a DAW's export does.
    const bool wasOffline = instance->isNonRealtime();
    // Set before prepare, so the plug-in already knows the mode when it sets up its processing.
    instance->setNonRealtime (true);
    const juce::ScopeGuard live { [this, wasOffline] { instance->setNonRealtime (wasOffline); } };
    prepare (r.sampleRate, s.blockSize);

    // A host that plays tells every block where it is on its timeline.
    std::unique_ptr<TimelinePlayHead> head;
    const auto timelineStart = (juce::int64) std::llround (juce::jmax (0.0, s.startSeconds) * r.sampleRate);
    if (s.playing)
    {
        head = std::make_unique<TimelinePlayHead> (r.sampleRate, s.bpm, s.tempoChanges);
        instance->setPlayHead (head.get());
    }
    // Declared after the head and therefore run before the head is deleted, so the instance never
    // keeps a pointer to a dead play head.
    const juce::ScopeGuard stopped { [this, &head] { if (head != nullptr) instance->setPlayHead (nullptr); } };

    auto automation = s.automation;
    // Events at the same time keep the order in which they were given.
    std::stable_sort (automation.begin(), automation.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    const auto total = (juce::int64) buffer.getNumSamples();
    juce::int64 done = 0;
    if (s.eventsWithOffsets)
    {
        if (auto played = processWithOffsets (buffer, s.blockSize, automation, r.sampleRate, head.get(), timelineStart); played.failed())
        {
            r.error = played.getErrorMessage();
            return r;
        }
        // Everything has been played, changes included, so neither the loop nor the remainder
        // below has work left.
        done = total;
        automation.clear();
    }
    for (const auto& [seconds, assignment] : automation)
    {
        // Between blocks, or (split) at the event's own sample in a block cut there.
        const auto exact = (juce::int64) std::llround (juce::jmax (0.0, seconds) * r.sampleRate);
        // Chooses the block edge an event takes effect at. With blocks of 512 at 48000 Hz, an
        // event at 0.02 s is sample 960: rounding down gives 512, rounding up gives 1024, and
        // splitting uses 960 itself.
        const auto blocks = s.eventsAtBlockStart ? exact / s.blockSize
                                                 : (juce::int64) std::ceil (juce::jmax (0.0, seconds) * r.sampleRate / s.blockSize);
        const auto at = juce::jmin (total, s.splitAtEvents ? exact : blocks * s.blockSize);
        // Audio up to the event is played with the old value first. Further events at the same
        // place find nothing left to play and are set together.
        if (at > done)
        {
            juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), (int) done, (int) (at - done));
            if (s.splitAtEvents)
            {
                // The host's blocks keep their grid; the one the event falls in is cut in two.
                const auto firstEnd = juce::jmin (at, (done / s.blockSize + 1) * s.blockSize);
                juce::AudioBuffer<float> first (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), (int) done, (int) (firstEnd - done));
                process (first, s.blockSize, head.get(), timelineStart + done);
                if (at > firstEnd)
                {
                    juce::AudioBuffer<float> rest (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), (int) firstEnd, (int) (at - firstEnd));
                    process (rest, s.blockSize, head.get(), timelineStart + firstEnd);
                }
            }
            else
            {
                process (part, s.blockSize, head.get(), timelineStart + done);
            }
            done = at;
        }
        // An event at or past the end is still set, so it can fail with an error or change the
        // plug-in although no audio follows.
        if (auto set = setParameter (assignment); set.failed())
        {
            r.error = set.getErrorMessage();
            return r;
        }
        // A host's message thread runs on while it plays: the plug-in's timer
        // gets its ticks before the next block, as it would in a host.
        pumpMessages (250);
    }
    if (done < total)
    {
        // After a cut, the host's block grid goes on where it was.
        auto from = done;
        // The last event may have cut a block: from 960 the piece up to 1024 is played first, and
        // full blocks follow.
        if (s.splitAtEvents && from % s.blockSize != 0)
        {
            const auto firstEnd = juce::jmin (total, (from / s.blockSize + 1) * s.blockSize);
            juce::AudioBuffer<float> first (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), (int) from, (int) (firstEnd - from));
            process (first, s.blockSize, head.get(), timelineStart + from);
            from = firstEnd;
        }
        if (from < total)
        {
            juce::AudioBuffer<float> rest (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), (int) from, (int) (total - from));
            process (rest, s.blockSize, head.get(), timelineStart + from);
        }
    }
    // Asked after playing, since a parameter change may have altered the latency.
    r.latencySamples = getLatencySamples();

    // Leaves out channels that exist only because the plug-in has more inputs than outputs.
    juce::AudioBuffer<float> outputs (buffer.getArrayOfWritePointers(), numOut, buffer.getNumSamples());
    r.output = measure (outputs);

    if (s.output != juce::File())
    {
        // Written beside the target and swapped in at the end, so a failed write leaves an
        // existing file as it was. The temporary file goes when this object does.
        juce::TemporaryFile temp (s.output);
        {
            // The inner scope closes the writer before the swap, which completes the WAV header
            // and lets go of the file.
            std::unique_ptr<juce::FileOutputStream> stream (temp.getFile().createOutputStream());

            if (stream == nullptr)
            {
                r.error = "Cannot write " + s.output.getFullPathName();
                return r;
            }

            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (stream.get(), r.sampleRate, (unsigned int) numOut, 32, {}, 0));

            // On failure the stream has not been taken over, so it still belongs to the pointer
            // above and is closed by it.
            if (writer == nullptr)
            {
                r.error = "Cannot write a WAV file with these settings";
                return r;
            }

            stream.release(); // the writer owns it now

            if (! writer->writeFromAudioSampleBuffer (outputs, 0, outputs.getNumSamples()))
            {
                r.error = "Writing " + s.output.getFullPathName() + " failed";
                return r;
            }
        }

        if (! temp.overwriteTargetFileWithTemporary())
        {
            r.error = "Cannot replace " + s.output.getFullPathName();
            return r;
        }
    }

    r.ok = true;
    return r;
}

int PluginHost::getLatencySamples()
{
    // A plug-in may report a new latency through a message, so those waiting are handled before
    // the value is read.
    pumpMessages (30);
    return instance->getLatencySamples();
}

//==============================================================================
juce::MemoryBlock PluginHost::getState()
{
    juce::MemoryBlock block;
    instance->getStateInformation (block);
    return block;
}

juce::Result PluginHost::setState (const juce::MemoryBlock& state)
{
    // The upper limit also keeps the cast to int below from overflowing.
    if (state.getSize() == 0 || (juce::int64) state.getSize() > maxStateBytes)
        return juce::Result::fail ("State is empty or too large");

    instance->setStateInformation (state.getData(), (int) state.getSize());
    // A plug-in may finish restoring in messages it posts to itself; they run before the caller
    // goes on.
    pumpMessages (30);
    return juce::Result::ok();
}

juce::Result PluginHost::saveState (const juce::File& file)
{
    const auto state = getState();

    // Refused before any file is touched, so an earlier good state is not replaced by an empty
    // one.
    if (state.getSize() == 0)
        return juce::Result::fail ("The plug-in returned an empty state");

    juce::TemporaryFile temp (file);

    if (! temp.getFile().replaceWithData (state.getData(), state.getSize()) || ! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("Cannot write " + file.getFullPathName());

    return juce::Result::ok();
}

juce::Result PluginHost::loadState (const juce::File& file)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("No such state file: " + file.getFullPathName());

    // The size is checked before the file is read, so an oversized one is never loaded into
    // memory.
    if (file.getSize() > maxStateBytes)
        return juce::Result::fail ("State file is too large: " + file.getFullPathName());

    juce::MemoryBlock block;

    if (! file.loadFileAsData (block))
        return juce::Result::fail ("Cannot read " + file.getFullPathName());

    return setState (block);
}

//==============================================================================
bool PluginHost::supportsLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    // Only mono, stereo and disabled can be chosen, and both sides need a main bus, because bus 0
    // is changed below.
    if (! isValidLayoutChoice (input) || ! isValidLayoutChoice (output)
        || instance->getBusCount (true) < 1 || instance->getBusCount (false) < 1)
        return false;

    // Kept here because release clears both fields.
    const double rate = preparedRate;
    const int block = preparedBlock;
    release(); // a running processor cannot be asked

    // Starts from the present layout, so buses other than the two main ones stay as they are in
    // the question.
    auto layout = instance->getBusesLayout();
    layout.inputBuses.getReference (0) = input;
    layout.outputBuses.getReference (0) = output;
    const bool ok = instance->checkBusesLayoutSupported (layout);

    // Restores the state the caller had; a plug-in that was not prepared stays so.
    if (rate > 0.0)
        prepare (rate, block);

    return ok;
}

// Applies a layout after asking whether the plug-in supports it. The question itself ends with the
// plug-in prepared again if it was before, so it has to be released a second time for the change.
juce::Result PluginHost::setLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    if (! supportsLayout (input, output))
        return juce::Result::fail ("The plug-in refuses " + input.getDescription() + " in, "
                                   + output.getDescription() + " out");

    const double rate = preparedRate;
    const int block = preparedBlock;
    release();

    auto layout = instance->getBusesLayout();
    layout.inputBuses.getReference (0) = input;
    layout.outputBuses.getReference (0) = output;
    const bool ok = instance->setBusesLayout (layout);

    // Done even if the change failed, so a running host goes on running. prepare does its full
    // work here because release has cleared the remembered settings.
    if (rate > 0.0)
        prepare (rate, block);

    return ok ? juce::Result::ok() : juce::Result::fail ("The layout could not be applied");
}

// Opens the editor out of sight, lets it run for the given time and reports its size. The call
// blocks until the editor is closed again.
EditorResult PluginHost::openEditorOffscreen (int runMilliseconds)
{
    EditorResult r;

    if (! instance->hasEditor())
    {
        r.error = "The plug-in has no editor";
        return r;
    }

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        r.error = "No display: run under xvfb-run or with DISPLAY set";
        return r;
    }

    // JUCE returns an editor that is already open instead of making a second one. This pointer
    // takes ownership and deletes it, so no one else may own it at that time.
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());

    if (editor == nullptr)
    {
        r.error = "The plug-in did not create an editor";
        return r;
    }

    // Far outside every screen: the view is attached and runs, unseen.
    editor->setTopLeftPosition (-20000, -20000);
    editor->addToDesktop (0);
    editor->setVisible (true);
    pumpMessages (runMilliseconds);

    // Read while the editor exists; the result is judged only after it has gone.
    r.width = editor->getWidth();
    r.height = editor->getHeight();
    waitForWindowToSettle (*editor, 300, 10000);

    // Deleting the editor detaches the plug-in's view while our window still
    // exists; taking the window down first leaves the plug-in holding a dead
    // X window, which ends the process with BadWindow.
    deleteEditorWhenIdle (std::move (editor));
    pumpMessages (20);

    r.ok = r.width > 0 && r.height > 0;

    if (! r.ok)
        r.error = "The editor has no size";

    return r;
}

// Copies a part of the screen into an image over a connection of its own. A failure gives an
// invalid image, which callers must check for.
juce::Image captureScreenArea (juce::Rectangle<int> area)
{
    if (area.isEmpty() || std::getenv ("DISPLAY") == nullptr)
        return {};

    ::Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    XSync (display, False);
    const auto root = DefaultRootWindow (display);
    juce::Image image;

    // The server refuses an area that reaches outside the screen; the pointer is then null, and
    // the image stays invalid.
    if (auto* xImage = XGetImage (display, root, area.getX(), area.getY(), (unsigned) area.getWidth(),
                                  (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        // Channel masks of the server's visual: each gives one 8-bit channel.
        auto channel = [] (unsigned long pixel, unsigned long mask)
        {
            // A mask without bits would keep the loop below from ending.
            if (mask == 0)
                return (juce::uint8) 0;
            int shift = 0;
            while (((mask >> shift) & 1) == 0)
                ++shift;
            // The channel's largest value, used to stretch it to 0 to 255. Mask 0xF800 gives a
            // shift of 11 and a maximum of 31, so 31 becomes 255 and 16 becomes 131.
            const unsigned long max = mask >> shift;
            return (juce::uint8) (((pixel & mask) >> shift) * 255 / max);
        };

        // A software image, whose pixels lie in plain memory and can be written one by one.
        image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
        juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (xImage, x, y);
                out.setPixelColour (x, y, juce::Colour (channel (pixel, xImage->red_mask), channel (pixel, xImage->green_mask),
                                                        channel (pixel, xImage->blue_mask)));
            }
        XDestroyImage (xImage);
    }

    XCloseDisplay (display);
    return image;
}

// Moves the real pointer and clicks the left button through the X test extension. True means the
// server was sent the events, not that a window reacted to them.
bool clickScreenPoint (juce::Point<int> point)
{
    if (std::getenv ("DISPLAY") == nullptr)
        return false;
    ::Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // The four numbers are of no interest, but the call needs somewhere to put them.
    const bool ok = XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor) != 0;
    if (ok)
    {
        XTestFakeMotionEvent (display, -1, point.x, point.y, CurrentTime);
        // The server has handled the move before the press is sent, so the press lands on the
        // window under the new position.
        XSync (display, False);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        // The release follows 50 ms after the press, as in a real click.
        XTestFakeButtonEvent (display, 1, False, 50);
        // Sends what is still buffered and waits for the server to handle it before the connection
        // closes.
        XSync (display, False);
    }
    XCloseDisplay (display);
    return ok;
}

// Counts the visible windows with exactly this title. Returns -1 when the display cannot be
// reached, which callers can tell from 0, no such window.
int countTopLevelWindowsTitled (const juce::String& title)
{
    if (std::getenv ("DISPLAY") == nullptr)
        return -1;
    ::Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return -1;

    int count = 0;
    ::Window rootReturn = 0, parentReturn = 0;
    ::Window* children = nullptr;
    unsigned int numChildren = 0;
    // Looks only at the root's direct children; a window that a window manager has placed inside a
    // frame is not among them.
    if (XQueryTree (display, DefaultRootWindow (display), &rootReturn, &parentReturn, &children, &numChildren) != 0)
    {
        for (unsigned int i = 0; i < numChildren; ++i)
        {
            XWindowAttributes attributes;
            // A window may vanish between the listing and this question; that one is skipped, as
            // are windows not shown.
            if (XGetWindowAttributes (display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
                continue;
            // JUCE writes the title as UTF8_STRING, which XFetchName skips.
            XTextProperty name {};
            if (XGetWMName (display, children[i], &name) != 0 && name.value != nullptr)
            {
                // The length is passed along so that the comparison does not depend on a
                // terminating zero.
                if (title == juce::String::fromUTF8 ((const char*) name.value, (int) name.nitems))
                    ++count;
                XFree (name.value);
            }
        }
        if (children != nullptr)
            XFree (children);
    }
    XCloseDisplay (display);
    return count;
}

// Opens the editor at the screen's corner and hands it to the caller, who must delete it before
// this host is destroyed. Returns null if there is no editor or no display. No messages are pumped
// here, so the caller has to run the loop for the view to come alive.
std::unique_ptr<juce::AudioProcessorEditor> PluginHost::openEditorAtTopLeft()
{
    if (! instance->hasEditor() || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return {};
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    if (editor == nullptr)
        return {};
    editor->setTopLeftPosition (0, 0);
    // On X11 a temporary window bypasses the window manager, so it gets no frame and stays at 0,
    // 0, where screen positions match editor positions.
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    editor->toFront (false);
    return editor;
}

// Runs an editor through a session: open, wait, resize, click, capture, close. Each step after
// opening depends on the settings, and sizes and window counts are collected on the way.
EditorResult PluginHost::openEditorOnScreen (const OnScreenEditorSettings& settings)
{
    EditorResult r;

    // The comma stores the error first and then returns the result that holds it.
    if (! instance->hasEditor())
        return r.error = "The plug-in has no editor", r;

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return r.error = "No display: run under xvfb-run or with DISPLAY set", r;

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    if (editor == nullptr)
        return r.error = "The plug-in did not create an editor", r;

    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    editor->toFront (false);
    // Lets the plug-in attach its view and correct its size before the opened size is read.
    pumpMessages (50);
    r.openedWidth = editor->getWidth();
    r.openedHeight = editor->getHeight();
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editor->getScreenBounds()))
        r.refreshHz = display->verticalFrequencyHz.value_or (0.0);
    r.hostPeers = juce::ComponentPeer::getNumPeers();

    if (settings.doneWhen == nullptr)
    {
        pumpMessages (settings.runMilliseconds);
    }
    else
    {
        const auto start = juce::Time::getMillisecondCounter();
        pumpMessages (settings.minMilliseconds);
        // Checks after the minimum time and then about every 100 ms. The limit counts from the
        // start, minimum included: with 500 and 5000 ms, it gives up after about 5000 ms in all.
        while (! settings.doneWhen() && (int) (juce::Time::getMillisecondCounter() - start) < settings.runMilliseconds)
            pumpMessages (100);
    }

    if (settings.resizeWidth > 0)
    {
        // As a host does when the user drags the window's edge; the
        // plug-in answers with the size it keeps.
        const double aspect = (double) editor->getHeight() / juce::jmax (1, editor->getWidth());
        editor->setSize (settings.resizeWidth, juce::roundToInt (settings.resizeWidth * aspect));
        // Leaves the plug-in time to answer with a size of its own, so the size read next may
        // differ from the one asked for.
        pumpMessages (500);
        r.resizedWidth = editor->getWidth();
        r.resizedHeight = editor->getHeight();
    }

    for (const auto point : settings.clicks)
    {
        if (! clickScreenPoint (point))
            return r.error = "The X server took no click (no display or no test extension)", r;
        // Gives the plug-in time to react, as the next click may aim at something this one opens.
        pumpMessages (settings.clickPauseMs);
    }
    // Counted while the editor is open and again after it has closed, which shows whether its
    // windows went with it.
    if (settings.windowTitle.isNotEmpty())
        r.titledWindowsOpen = countTopLevelWindowsTitled (settings.windowTitle);
    if (settings.screenPng != juce::File())
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        // Without a display the area is empty, which gives an invalid image and so the error
        // below.
        const auto image = captureScreenArea (display != nullptr ? display->totalArea : juce::Rectangle<int>());
        juce::MemoryOutputStream png;
        // A failed capture is only noted. The run goes on, so the editor is still closed in the
        // proper way.
        if (! image.isValid() || ! juce::PNGImageFormat().writeImageToStream (image, png)
            || ! settings.screenPng.replaceWithData (png.getData(), png.getDataSize()))
            r.error = "Could not capture the screen into " + settings.screenPng.getFullPathName();
    }

    // Taken after the resize and the clicks, so it can differ from the opened size.
    r.width = editor->getWidth();
    r.height = editor->getHeight();

    if (settings.png != juce::File())
    {
        // The picture comes from the screen and not from the component, so anything lying over the
        // editor shows in it too.
        const auto image = captureScreenArea (editor->getScreenBounds());
        juce::MemoryOutputStream png;
        if (! image.isValid() || ! juce::PNGImageFormat().writeImageToStream (image, png)
            || ! settings.png.replaceWithData (png.getData(), png.getDataSize()))
            r.error = "Could not capture the editor into " + settings.png.getFullPathName();
    }

    waitForWindowToSettle (*editor, 300, 10000);

    // As in openEditorOffscreen: the editor goes before its window.
    deleteEditorWhenIdle (std::move (editor));
    pumpMessages (20);
    if (settings.windowTitle.isNotEmpty())
    {
        // Other windows of the plug-in may close a little later than the editor, so they get time
        // before the second count.
        pumpMessages (300);
        r.titledWindowsAfter = countTopLevelWindowsTitled (settings.windowTitle);
    }

    // Success needs both an editor with a size and a run without an error; an error noted earlier
    // keeps its text.
    r.ok = r.error.isEmpty() && r.width > 0 && r.height > 0;
    if (r.error.isEmpty() && ! r.ok)
        r.error = "The editor has no size";
    return r;
}
} // namespace marivolute::host
