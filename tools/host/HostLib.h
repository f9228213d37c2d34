#pragma once

// A small VST3 host built only on JUCE's own plug-in hosting. It never links
// the plug-in's code: everything it knows of a plug-in comes through the
// VST3 interfaces, the way a DAW sees it.

#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>
#include <vector>

namespace marivolute::host
{
/** The VST3 parameter id (decimal) that JUCE's VST3 client gives a parameter
    with this string id: the string's hash with the top bit cleared. */
juce::String vst3ParameterIdFor (const juce::String& stringId);

/** Call first in main(), before JUCE starts: on an X server without a window
    manager (a bare Xvfb) the atoms WM_PROTOCOLS and WM_STATE do not exist
    yet, JUCE 7.0.5 then looks them up as None and every window it creates
    fails with BadAtom, which ends the process. This interns them and keeps
    one connection open so the server does not reset and drop them. Does
    nothing without a display. */
void prepareDisplayForHosting();

/** Runs the host's message loop for a while, so asynchronous notices from the
    plug-in (latency, parameter info) reach the hosted instance. Must be
    called on the message thread. */
void pumpMessages (int milliseconds);

struct PluginInfo
{
    juce::String name, vendor, category, version, identifier, format;
    int numInputChannels = 0, numOutputChannels = 0;
    int numPrograms = 0;
    bool hasEditor = false;
    int latencySamples = 0;
    double tailSeconds = 0.0;
};

struct ParameterInfo
{
    int index = 0;
    juce::String vstId;        ///< the VST3 parameter id, decimal
    juce::String id;           ///< the string id when one derived from the name hashes to vstId, else empty
    juce::String name;
    float defaultValue = 0.0f; ///< normalised
    float value = 0.0f;        ///< normalised, as the host holds it
    juce::String defaultText, text;
    int numSteps = 0;
    bool discrete = false, automatable = false;
    bool addedByWrapper = false; ///< the bypass or program-change parameter of the VST3 client
};

/** A test signal: "sine[:hz]", "noise" or "impulse". */
struct SignalSpec
{
    enum class Kind { sine, noise, impulse };
    Kind kind = Kind::sine;
    double frequency = 440.0;
};

juce::Result parseSignal (const juce::String& text, SignalSpec& out);

/** Fills the buffer with the signal at the given level (linear peak). Noise is
    reproducible: the same seed gives the same samples. */
void generateSignal (const SignalSpec& spec, float level, double sampleRate, juce::AudioBuffer<float>& buffer);

struct LevelStats
{
    std::vector<float> peak, rms; ///< per channel, linear
    bool finite = true;           ///< no NaN or infinity anywhere

    float maxPeak() const;
    float maxRms() const;
};

LevelStats measure (const juce::AudioBuffer<float>& buffer, int startSample = 0);

struct RenderSettings
{
    juce::File input;                 ///< a WAV (or AIFF) file; when unset the signal is generated
    juce::String signal = "sine:440";
    float level = 0.5f;
    double seconds = 2.0;             ///< generated signals only
    double sampleRate = 0.0;          ///< 0: the input file's rate, or 48000
    int blockSize = 512;
    juce::File output;                ///< 32-bit float WAV; optional
    /** Parameter changes made while playing, as "id=value" at a time in
        seconds; each lands before the first block that starts at or after
        its time, as host automation does. */
    std::vector<std::pair<double, juce::String>> automation;
    /** Each change lands at its own sample instead: the block is cut there,
        as a host that splits its block at an automation event does. */
    bool splitAtEvents = false;
    /** Each change lands at the start of the block it falls in, as a
        plug-in that drops the offset a host passes with it would play it. */
    bool eventsAtBlockStart = false;
    /** Each change goes to the plug-in inside the block it falls in, with
        its sample offset, as a VST3 host passes automation: the blocks go
        straight to the plug-in's VST3 audio interface. The host's values
        from before the render go with the first block, at its start. VST3
        only. */
    bool eventsWithOffsets = false;

    /** The host plays and gives its position (time in samples and in
        quarter notes, tempo, 4/4) through a play head; without, the plug-in
        sees a stopped host. */
    bool playing = false;
    /** Where on the timeline the render starts (seconds). */
    double startSeconds = 0.0;
    /** The tempo from the timeline's start, and changes at timeline times
        (seconds, BPM). */
    double bpm = 120.0;
    std::vector<std::pair<double, double>> tempoChanges;
};

/** A host's timeline: a tempo map from the timeline's start, positions in
    samples turned into quarter notes. */
class TimelinePlayHead final : public juce::AudioPlayHead
{
public:
    TimelinePlayHead (double sampleRate, double bpm, std::vector<std::pair<double, double>> tempoChanges);

    /** The position the next block starts at (samples on the timeline). */
    void moveTo (juce::int64 sample) noexcept { position = sample; }
    void setPlaying (bool isPlaying) noexcept { playing = isPlaying; }

    /** Quarter notes and tempo at a sample of the timeline. */
    double beatsAt (juce::int64 sample) const noexcept;
    double tempoAt (juce::int64 sample) const noexcept;

    juce::Optional<PositionInfo> getPosition() const override;

private:
    double rate;
    /** Tempo segments: start sample, quarter notes at their start, BPM. */
    struct Segment
    {
        juce::int64 start;
        double beats, bpm;
    };
    std::vector<Segment> segments;
    juce::int64 position = 0;
    bool playing = true;
};

/** Two renders compared: the energy of their difference against the first's,
    in dB, over the second's samples from `from` on, the second lined up
    `offset` samples into the first. */
struct Comparison
{
    bool ok = false;
    juce::String error;
    double differenceDb = 0.0;  // -inf when every sample compared is equal
    float largestDifference = 0.0f;
    juce::int64 compared = 0;   // samples per channel
    juce::int64 firstDifferent = -1;
};

Comparison compareFiles (const juce::File& first, const juce::File& second, double fromSeconds, double offsetSeconds);

struct RenderResult
{
    bool ok = false;
    juce::String error;
    double sampleRate = 0.0;
    int blockSize = 0;
    int numChannels = 0;
    juce::int64 numSamples = 0;
    int latencySamples = 0;
    LevelStats input, output;
};

struct EditorResult
{
    bool ok = false;
    juce::String error;
    int width = 0, height = 0;
    int openedWidth = 0, openedHeight = 0; ///< the size right after opening
    int resizedWidth = 0, resizedHeight = 0; ///< after the requested resize, when one was asked for
    /** Top-level windows titled windowTitle while the editor was open (after
        the clicks) and once it was closed; -1 when none was asked for. */
    int titledWindowsOpen = -1, titledWindowsAfter = -1;
    /** The refresh rate the display under the editor reports (0: none, as
        on Xvfb; JUCE then ticks each window at 100 Hz) and how many windows
        the host's own JUCE had while the editor was open (the plug-in's own
        copy counts its windows apart). */
    double refreshHz = 0.0;
    int hostPeers = 0;
};

struct OnScreenEditorSettings
{
    int runMilliseconds = 5000;  ///< how long the editor runs before it is captured
    /** When set, the editor runs at least minMilliseconds and then until this
        holds (asked every 100 ms), runMilliseconds at most. */
    std::function<bool()> doneWhen;
    int minMilliseconds = 0;
    juce::File png;              ///< where the captured window goes; optional
    int resizeWidth = 0;         ///< a width to ask for after running; 0 for none
    /** Screen points clicked one after another with the X server's test
        extension, as a user's mouse would, after running; each is followed
        by clickPauseMs of running. */
    std::vector<juce::Point<int>> clicks;
    int clickPauseMs = 1500;
    juce::File screenPng;        ///< the whole screen after the clicks; optional
    juce::String windowTitle;    ///< top-level windows of this title are counted
};

/** Clicks the left button at a screen point through the X server's test
    extension; false without a display or the extension. */
bool clickScreenPoint (juce::Point<int> point);

/** The mapped top-level windows on the screen whose title is title; -1
    without a display. */
int countTopLevelWindowsTitled (const juce::String& title);

/** The pixels of a screen rectangle as the X server holds them (the plug-in
    draws into its own X window). A null image without a display. */
juce::Image captureScreenArea (juce::Rectangle<int> area);

class PluginHost
{
public:
    /** Loads the first audio effect class of a .vst3 bundle. Call on the
        message thread (a juce::ScopedJuceInitialiser_GUI must exist). */
    static std::unique_ptr<PluginHost> load (const juce::File& bundle, juce::String& error);

    ~PluginHost();

    juce::AudioPluginInstance& getInstance() noexcept { return *instance; }
    const juce::PluginDescription& getDescription() const noexcept { return description; }

    PluginInfo getInfo();
    std::vector<ParameterInfo> getParameters() const;

    /** By VST3 id (decimal), by string id (hashed as JUCE's VST3 client does)
        or by name, ignoring case; null when none matches. */
    juce::AudioProcessorParameter* findParameter (const juce::String& id) const;

    /** "id=value": the value goes through the plug-in's own text conversion
        (plain units or a choice name; a number for a choice or a switch is
        its index); "id=norm:0.25" sets the normalised
        value directly. */
    juce::Result setParameter (const juce::String& assignment);
    juce::Result setParameter (const juce::String& id, const juce::String& valueText);
    juce::Result setParameterNormalised (const juce::String& id, float normalised);
    /** The parameter and normalised value an assignment names, as
        setParameter reads it, without setting it. */
    juce::Result resolveParameterValue (const juce::String& id, const juce::String& valueText,
                                        juce::AudioProcessorParameter*& parameter, float& normalised) const;

    /** Prepares for processing (main buses as they are); idempotent while the
        rate and block size stay the same. */
    void prepare (double sampleRate, int blockSize);
    /** Tells the plug-in it renders offline (a bounce) or plays live; hosts
        say so with every block, so it may change between blocks. */
    void setNonRealtime (bool offline);
    void release();

    /** Processes the buffer in place, block by block; the buffer must have
        max(inputs, outputs) channels. Parameter changes made before reach the
        plug-in with the first block. With a play head, each block is told
        its place on the timeline, the first at timelineStart. */
    void process (juce::AudioBuffer<float>& buffer, int blockSize, TimelinePlayHead* head = nullptr, juce::int64 timelineStart = 0);

    RenderResult render (const RenderSettings& settings);

    /** The latency the plug-in reports after its pending notices arrived. */
    int getLatencySamples();

    juce::MemoryBlock getState();
    juce::Result setState (const juce::MemoryBlock& state);
    juce::Result saveState (const juce::File& file);
    juce::Result loadState (const juce::File& file);

    /** Asks the plug-in whether it accepts this main-bus layout (without
        keeping it). */
    bool supportsLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output);
    /** Switches the main buses; fails when the plug-in refuses. */
    juce::Result setLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output);

    /** Opens the editor in a window placed off-screen, lets it run for the
        given time and closes it. Needs a display. */
    EditorResult openEditorOffscreen (int runMilliseconds);

    /** Opens the editor in a window at the screen's top-left corner, lets it
        run, optionally asks it for another width, reads its pixels from the
        X server into a PNG and closes it. Needs a display. */
    EditorResult openEditorOnScreen (const OnScreenEditorSettings& settings);

    /** The editor on screen at its top-left corner, handed over as it is:
        the caller closes it as it likes. This library's own closes let the
        window settle and delete it only when idle (JUCE 7.0.5's embedding
        answers a resize with a posted call to itself); a host without that
        care deletes the editor at once, which the plug-in must survive.
        Null without a display or an editor. */
    std::unique_ptr<juce::AudioProcessorEditor> openEditorAtTopLeft();

private:
    PluginHost() = default;

    /** The render's blocks straight through the VST3 audio interface, each
        change at its own offset inside its block. */
    juce::Result processWithOffsets (juce::AudioBuffer<float>& buffer, int blockSize,
                                     const std::vector<std::pair<double, juce::String>>& automation,
                                     double sampleRate, TimelinePlayHead* head, juce::int64 timelineStart);

    juce::AudioPluginFormatManager formatManager;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    double preparedRate = 0.0;
    int preparedBlock = 0;
};
} // namespace marivolute::host
