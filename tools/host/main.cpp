// marivolute-host: load a VST3 bundle, list what it publishes, render audio
// through it and exchange its state, from the command line.

#include "HostLib.h"

#include <cmath>
#include <csignal>
#include <cstring>
#include <iostream>

using namespace marivolute::host;

namespace
{
// Printed for help and appended to several argument errors. The defaults shown are typed in by
// hand: seconds 2, level 0.5, block 512 and click pause 1500 repeat the settings structs in
// HostLib.h, and 1000 ms, 5000 ms and -80 dB repeat runEditor and runCompare, so a change there
// needs one here too.
const char* usageText =
    "usage:\n"
    "  marivolute-host info <bundle.vst3>\n"
    "  marivolute-host params <bundle.vst3>\n"
    "  marivolute-host render <bundle.vst3> [--in x.wav | --signal sine[:hz]|noise|impulse]\n"
    "                  [--seconds 2] [--level 0.5] [--out y.wav] [--rate 48000] [--block 512]\n"
    "                  [--set id=value]... [--set id=norm:0.25]... [--state-in s.bin] [--state-out s.bin]\n"
    "                  [--automate SECONDS:id=value]...   (set while playing, between blocks)\n"
    "                  [--split-at-events]   (each --automate lands at its own sample: the block is cut there)\n"
    "                  [--events-at-block-start]   (each lands at the start of the block it falls in)\n"
    "                  [--events-with-offsets]   (each goes with the block it falls in, at its sample offset,\n"
    "                  as a VST3 host passes automation)\n"
    "                  [--playing] [--start SECONDS] [--tempo 120] [--tempo-change SECONDS:BPM]...\n"
    "                  (a host that plays: each block gets its place on the timeline through a play head,\n"
    "                  the render starting at --start; a tempo change is at a time on the timeline)\n"
    "  marivolute-host compare <a.wav> <b.wav> [--from SECONDS] [--offset SECONDS] [--limit DB] [--exact]\n"
    "                  the difference of b against a in dB, b's samples from --from on, b lined up\n"
    "                  --offset into a; exit 1 above --limit (default -80) or, with --exact, unless equal\n"
    "  marivolute-host layouts <bundle.vst3>\n"
    "  marivolute-host editor <bundle.vst3> [--ms 1000]     (needs a display)\n"
    "  marivolute-host editor <bundle.vst3> --png e.png [--ms 5000] [--set id=value]... [--resize-width W]\n"
    "                  [--click X,Y]... [--click-pause 1500] [--screen-png s.png] [--count-windows TITLE]\n"
    "                  the editor on screen, captured from the X server after it ran (needs a display); the\n"
    "                  clicks go through the X server's test extension after the run\n";

// Zero has no logarithm and gets its own text. The floor of -1000 dB replaces JUCE's default of
// -100, so that very quiet levels still print their real value; 0.5 gives "-6.02 dBFS".
juce::String dbText (float linear)
{
    if (linear <= 0.0f)
        return "-inf dBFS";

    return juce::String (juce::Decibels::gainToDecibels (linear, -1000.0f), 2) + " dBFS";
}

// Channels print from 1. The loop runs over peak and indexes rms with the same number, so both
// vectors must have the same length.
void printLevels (const char* label, const LevelStats& stats)
{
    std::cout << label << ":";

    for (size_t ch = 0; ch < stats.peak.size(); ++ch)
        std::cout << "  ch" << ch + 1 << " peak " << dbText (stats.peak[ch]) << " rms " << dbText (stats.rms[ch]);

    if (! stats.finite)
        std::cout << "  (contains NaN or Inf)";

    std::cout << "\n";
}

// Stricter than getDoubleValue, which gives a number even for text that is none: "12abc", "nan"
// and "inf" fail on their letters, and a value too large for a double fails the finite test. In
// that last case out has already been overwritten, so callers must not use it after a false.
bool parseDouble (const juce::String& text, double& out)
{
    auto t = text.trim();

    if (t.isEmpty() || ! t.containsOnly ("0123456789.eE+-"))
        return false;

    out = t.getDoubleValue();
    return std::isfinite (out);
}

// Returns the exit code 1 so that a caller can report and leave in one statement, return fail
// (...).
int fail (const juce::String& message)
{
    std::cerr << "marivolute-host: " << message << "\n";
    return 1;
}

// A relative path is taken from the working directory, an absolute one stays as it is. exitCode is
// written only on failure, so the caller tests the returned pointer, not the code.
std::unique_ptr<PluginHost> loadOrReport (const juce::String& path, int& exitCode)
{
    juce::String error;
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    auto host = PluginHost::load (file, error);

    if (host == nullptr)
        exitCode = fail (error);

    return host;
}

int runInfo (PluginHost& host)
{
    const auto info = host.getInfo();
    std::cout << "name:      " << info.name << "\n"
              << "vendor:    " << info.vendor << "\n"
              << "category:  " << info.category << "\n"
              << "version:   " << info.version << "\n"
              << "format:    " << info.format << "\n"
              << "file:      " << info.identifier << "\n"
              << "channels:  " << info.numInputChannels << " in, " << info.numOutputChannels << " out\n"
              << "programs:  " << info.numPrograms << "\n"
              << "editor:    " << (info.hasEditor ? "yes" : "no") << "\n"
              << "latency:   " << info.latencySamples << " samples\n"
              << "tail:      " << info.tailSeconds << " s\n";
    return 0;
}

// One parameter per line, separated by tabs. The "-" stands in for an empty string id so the later
// columns keep their places; the step count and the wrapper mark are added at the end only where
// they apply.
int runParams (PluginHost& host)
{
    for (const auto& p : host.getParameters())
    {
        std::cout << p.index << "\t" << (p.id.isNotEmpty() ? p.id : juce::String ("-")) << "\t" << p.vstId << "\t"
                  << p.name << "\tdefault " << p.defaultValue << " (" << p.defaultText << ")"
                  << "\tvalue " << p.value << " (" << p.text << ")";

        if (p.discrete)
            std::cout << "\tsteps " << p.numSteps;

        if (p.addedByWrapper)
            std::cout << "\t[wrapper]";

        std::cout << "\n";
    }

    return 0;
}

// Tries the four pairs of mono and stereo, input in the outer loop. A refusal is an answer here,
// not an error, so the exit code is 0 either way.
int runLayouts (PluginHost& host)
{
    const std::pair<const char*, juce::AudioChannelSet> sets[] = {
        { "mono", juce::AudioChannelSet::mono() }, { "stereo", juce::AudioChannelSet::stereo() }
    };

    for (const auto& in : sets)
        for (const auto& out : sets)
            std::cout << in.first << " -> " << out.first << ": "
                      << (host.supportsLayout (in.second, out.second) ? "accepted" : "refused") << "\n";

    return 0;
}

// args is the whole command line, command and bundle path included. The presence of --png picks
// the on-screen run, and only that path goes on to read the remaining options.
int runEditor (PluginHost& host, const juce::StringArray& args)
{
    double ms = 1000.0;
    const int i = args.indexOf ("--ms");

    // Checked before the mode is chosen because both modes use it. The size test comes first so
    // that args[i + 1] exists, and the upper bound of ten minutes keeps the later cast to int in
    // range.
    if (i >= 0 && (i + 1 >= args.size() || ! parseDouble (args[i + 1], ms) || ms < 0 || ms > 600000))
        return fail ("--ms needs a number of milliseconds");

    const int p = args.indexOf ("--png");
    if (p < 0)
    {
        const auto r = host.openEditorOffscreen ((int) ms);

        if (! r.ok)
            return fail (r.error);

        std::cout << "editor: " << r.width << " x " << r.height << "\n";
        return 0;
    }

    OnScreenEditorSettings settings;
    if (p + 1 >= args.size())
        return fail ("--png needs a file name");
    settings.png = juce::File::getCurrentWorkingDirectory().getChildFile (args[p + 1]);
    // ms still holds the off-screen default of 1000 when --ms was not given, so the index decides
    // whether to use it or the longer on-screen default.
    settings.runMilliseconds = i >= 0 ? (int) ms : 5000;

    // Starts at 2, after the command and the bundle path. Each branch steps k over its own value;
    // an option that comes last without one fails its k + 1 test and ends up as an unexpected
    // argument.
    for (int k = 2; k < args.size(); ++k)
    {
        if (args[k] == "--set" && k + 1 < args.size())
        {
            // Applied at once, in command-line order, so the editor opens with these values
            // already set and a bad assignment ends the run before any window appears.
            if (auto result = host.setParameter (args[++k]); result.failed())
                return fail (result.getErrorMessage());
        }
        else if (args[k] == "--resize-width" && k + 1 < args.size())
        {
            double width = 0.0;
            if (! parseDouble (args[++k], width) || width < 1.0 || width > 10000.0)
                return fail ("--resize-width needs a number of pixels");
            settings.resizeWidth = (int) width;
        }
        else if (args[k] == "--click" && k + 1 < args.size())
        {
            // "100,250" gives two tokens and the point (100, 250); one token or three are refused.
            // The limits are tested before the casts, which drop fractions. The clicks keep their
            // command-line order.
            const auto xy = juce::StringArray::fromTokens (args[++k], ",", {});
            double x = 0.0, y = 0.0;
            if (xy.size() != 2 || ! parseDouble (xy[0], x) || ! parseDouble (xy[1], y) || x < 0.0 || y < 0.0
                || x > 20000.0 || y > 20000.0)
                return fail ("--click needs X,Y in screen pixels");
            settings.clicks.push_back ({ (int) x, (int) y });
        }
        else if (args[k] == "--click-pause" && k + 1 < args.size())
        {
            double pause = 0.0;
            if (! parseDouble (args[++k], pause) || pause < 0.0 || pause > 60000.0)
                return fail ("--click-pause needs milliseconds");
            settings.clickPauseMs = (int) pause;
        }
        else if (args[k] == "--screen-png" && k + 1 < args.size())
        {
            settings.screenPng = juce::File::getCurrentWorkingDirectory().getChildFile (args[++k]);
        }
        else if (args[k] == "--count-windows" && k + 1 < args.size())
        {
            settings.windowTitle = args[++k];
        }
        else if (args[k] == "--png" || args[k] == "--ms")
        {
            // Both were read before the loop, so only their value is skipped here. When one is
            // repeated the first counts, as indexOf finds that one.
            ++k;
        }
        else
        {
            return fail ("unexpected argument \"" + args[k] + "\"");
        }
    }

    const auto r = host.openEditorOnScreen (settings);
    if (! r.ok)
        return fail (r.error);

    std::cout << "opened:    " << r.openedWidth << " x " << r.openedHeight << "\n";
    if (settings.resizeWidth > 0)
        std::cout << "resized:   " << r.resizedWidth << " x " << r.resizedHeight << "\n";
    std::cout << "editor:    " << r.width << " x " << r.height << "\n"
              << "display:   " << (r.refreshHz > 0.0 ? juce::String (r.refreshHz, 2) + " Hz" : juce::String ("no refresh rate"))
              << ", host windows " << r.hostPeers << "\n"
              << "wrote:     " << settings.png.getFullPathName() << "\n";
    if (settings.windowTitle.isNotEmpty())
        std::cout << "windows \"" << settings.windowTitle << "\": " << r.titledWindowsOpen << " open, "
                  << r.titledWindowsAfter << " after the editor closed\n";
    return 0;
}

// Reads all options before touching the plug-in, then loads the state, applies the --set values,
// renders and saves the state, whatever order the options came in. Returns 1 on an error and 2
// when the render finished but its output holds NaN or infinity.
int runRender (PluginHost& host, const juce::StringArray& args)
{
    RenderSettings s;
    juce::StringArray sets;
    juce::File stateIn, stateOut;
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    for (int i = 2; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // Options that test hasValue in their condition fall through to the last else when the
        // value is missing, which is why its message says "unknown or incomplete". The numeric
        // ones leave that check to needNumber.
        const bool hasValue = i + 1 < args.size();
        const auto value = hasValue ? args[i + 1] : juce::String();
        double number = 0.0;

        // Gives 0 on success and 1 once the error is printed, so a caller returns when it is
        // non-zero. On success the value is in number and i has moved past it; callers must not
        // advance i again.
        auto needNumber = [&] (const char* what) {
            if (! hasValue || ! parseDouble (value, number))
                return fail (juce::String (what) + " needs a number");
            ++i;
            return 0;
        };

        if (a == "--in" && hasValue)              { s.input = cwd.getChildFile (value); ++i; }
        else if (a == "--out" && hasValue)        { s.output = cwd.getChildFile (value); ++i; }
        else if (a == "--signal" && hasValue)     { s.signal = value; ++i; }
        else if (a == "--set" && hasValue)        { sets.add (value); ++i; }
        else if (a == "--automate" && hasValue)
        {
            // SECONDS:id=value
            double at = 0.0;
            // Only the first colon splits, so "1.5:gain=norm:0.25" becomes 1.5 s and
            // "gain=norm:0.25". Without a colon the whole text would count as the time, and a bare
            // "3" would parse, hence the separate test for one.
            if (! parseDouble (value.upToFirstOccurrenceOf (":", false, false), at) || ! value.containsChar (':'))
                return fail ("--automate needs SECONDS:id=value");
            s.automation.emplace_back (at, value.fromFirstOccurrenceOf (":", false, false));
            ++i;
        }
        else if (a == "--split-at-events")        { s.splitAtEvents = true; }
        else if (a == "--events-at-block-start")  { s.eventsAtBlockStart = true; }
        else if (a == "--events-with-offsets")    { s.eventsWithOffsets = true; }
        else if (a == "--playing")                { s.playing = true; }
        else if (a == "--start")
        {
            if (needNumber ("--start")) return 1;
            if (number < 0.0 || number > 1.0e6) return fail ("--start needs seconds from 0");
            s.startSeconds = number;
            // A start position needs a running timeline, so --start turns playing on by itself;
            // --tempo and --tempo-change leave it as it is.
            s.playing = true;
        }
        else if (a == "--tempo")
        {
            if (needNumber ("--tempo")) return 1;
            if (number < 1.0 || number > 2000.0) return fail ("--tempo needs 1 to 2000 BPM");
            s.bpm = number;
        }
        else if (a == "--tempo-change" && hasValue)
        {
            double at = 0.0, bpm = 0.0;
            // "4:90" means 90 BPM from 4 s on. No separate colon test is needed: without one the
            // part after it is empty, which parseDouble refuses.
            if (! parseDouble (value.upToFirstOccurrenceOf (":", false, false), at) || ! parseDouble (value.fromFirstOccurrenceOf (":", false, false), bpm)
                || at < 0.0 || bpm < 1.0 || bpm > 2000.0)
                return fail ("--tempo-change needs SECONDS:BPM (1 to 2000 BPM)");
            s.tempoChanges.emplace_back (at, bpm);
            ++i;
        }
        else if (a == "--state-in" && hasValue)   { stateIn = cwd.getChildFile (value); ++i; }
        else if (a == "--state-out" && hasValue)  { stateOut = cwd.getChildFile (value); ++i; }
        else if (a == "--seconds")                { if (needNumber ("--seconds")) return 1; s.seconds = number; }
        else if (a == "--level")                  { if (needNumber ("--level")) return 1; s.level = (float) number; }
        else if (a == "--rate")                   { if (needNumber ("--rate")) return 1; s.sampleRate = number; }
        else if (a == "--block")
        {
            if (needNumber ("--block")) return 1;
            if (number != std::floor (number)) return fail ("--block needs a whole number");
            // Clamped while still a double, since casting a value outside the range of int is
            // undefined. Out-of-range sizes are not refused at this point: -64 becomes 0 and 2e6
            // becomes 1000000.
            s.blockSize = (int) juce::jlimit (0.0, 1.0e6, number);
        }
        else
            return fail ("unknown or incomplete option \"" + a + "\"\n" + usageText);
    }

    // The state goes in before the --set values so that these override it; the other way round the
    // loaded state could overwrite them. A default File means the option was not given.
    if (stateIn != juce::File())
        if (auto r = host.loadState (stateIn); r.failed())
            return fail (r.getErrorMessage());

    for (const auto& assignment : sets)
        if (auto r = host.setParameter (assignment); r.failed())
            return fail (r.getErrorMessage());

    const auto result = host.render (s);

    if (! result.ok)
        return fail (result.error);

    // The rate comes from the result because the setting may be 0, which leaves the choice to the
    // render. 480 samples at 48000 Hz print as 10.00 ms.
    std::cout << "processed: " << result.numSamples << " samples, " << result.numChannels << " channels at "
              << result.sampleRate << " Hz, block " << result.blockSize << "\n"
              << "latency:   " << result.latencySamples << " samples ("
              << juce::String (1000.0 * result.latencySamples / result.sampleRate, 2) << " ms)\n";
    printLevels ("input ", result.input);
    printLevels ("output", result.output);
    std::cout << "output peak " << dbText (result.output.maxPeak()) << ", rms " << dbText (result.output.maxRms()) << "\n";

    if (s.output != juce::File())
        std::cout << "wrote:     " << s.output.getFullPathName() << "\n";

    if (stateOut != juce::File())
    {
        // Saved after the render, so the file holds the state the render left behind, including
        // what --automate changed.
        if (auto r = host.saveState (stateOut); r.failed())
            return fail (r.getErrorMessage());

        std::cout << "state:     " << stateOut.getFullPathName() << "\n";
    }

    return result.output.finite ? 0 : 2;
}
// Needs no plug-in: args[1] and args[2] are the two files, and options start at 3.
int runCompare (const juce::StringArray& args)
{
    if (args.size() < 3)
        return fail ("compare needs two WAV files\n" + juce::String (usageText));
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    double from = 0.0, offset = 0.0, limit = -80.0;
    bool exact = false;
    for (int i = 3; i < args.size(); ++i)
    {
        // Maps an option name to the variable its number goes into. --exact takes no value and has
        // no target, so it must be tested before the null check, which rejects everything else
        // without one.
        double* target = args[i] == "--from" ? &from : args[i] == "--offset" ? &offset : args[i] == "--limit" ? &limit : nullptr;
        if (args[i] == "--exact")
            exact = true;
        else if (target == nullptr || i + 1 >= args.size() || ! parseDouble (args[i + 1], *target))
            return fail ("unknown or incomplete option \"" + args[i] + "\"\n" + usageText);
        else
            ++i;
    }
    const auto c = compareFiles (cwd.getChildFile (args[1]), cwd.getChildFile (args[2]), from, offset);
    if (! c.ok)
        return fail (c.error);
    const bool identical = c.firstDifferent < 0;
    std::cout << "compared:  " << c.compared << " samples per channel\n"
              << "difference " << (identical ? juce::String ("-inf") : juce::String (c.differenceDb, 1)) << " dB, largest "
              << c.largestDifference << (identical ? ", identical" : ", first at sample " + juce::String (c.firstDifferent)) << "\n";
    // Equal files pass in both modes. A difference of -95.3 dB passes the default limit of -80 but
    // fails with --exact, which ignores the limit.
    return (exact ? identical : (identical || c.differenceDb <= limit)) ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    // As hosts do: a write to a pipe or socket whose reader has gone comes
    // back as an error instead of ending the process.
    std::signal (SIGPIPE, SIG_IGN);
    // Only the editor needs the display; a render, a listing or a compare
    // must not depend on it (nor wait on a busy server to connect).
    if (argc > 1 && std::strcmp (argv[1], "editor") == 0)
        prepareDisplayForHosting();
    // Declared before the host so that it is destroyed after it: the plug-in needs JUCE's message
    // thread for its whole life.
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::StringArray args;

    // The program name is dropped, so args[0] is the command and args[1] the bundle or first file;
    // the run functions count on these positions.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.size() < 2 || args[0] == "--help" || args[0] == "-h")
    {
        std::cout << usageText;
        // Exit 0 only when help was asked for; no arguments, or a command without its file, print
        // the same text and give 1.
        return args.size() < 2 && ! (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) ? 1 : 0;
    }

    const auto command = args[0];

    // Handled before anything is loaded, as args[1] is an audio file here and not a bundle.
    if (command == "compare")
        return runCompare (args);

    // Refuses a mistyped command before any plug-in code runs. A new command needs an entry here
    // and a branch below: a listed name without a branch would run the render.
    if (! juce::StringArray ({ "info", "params", "layouts", "editor", "render" }).contains (command))
        return fail ("unknown command \"" + command + "\"\n" + usageText);

    int exitCode = 0;
    auto host = loadOrReport (args[1], exitCode);

    if (host == nullptr)
        return exitCode;

    if (command == "info")    return runInfo (*host);
    if (command == "params")  return runParams (*host);
    if (command == "layouts") return runLayouts (*host);
    if (command == "editor")  return runEditor (*host, args);
    return runRender (*host, args);
}
