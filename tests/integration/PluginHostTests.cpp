/*
 * Drives the built VST3 bundle through the host library and checks what a host can see of it:
 * identity, parameters, layouts, audio, saved state and editor. The fixture loads a new instance
 * for each of its tests, so nothing set in one reaches the next. The usual path is to set
 * parameters, run audio with processSome or render so the changes arrive, then read texts, values
 * or level figures back. The state tests load a second instance and compare it with what the first
 * one held. The last test takes no fixture and runs the command-line host as a child process
 * instead.
 */
#include "IntegrationFixture.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>
#include <map>

using namespace marivolute::host;

using namespace marivolute::host::testing;

//==============================================================================
TEST_F (MarivoluteVst3, ModuleIdentifiesItself)
{
    const auto info = host->getInfo();
    EXPECT_EQ (info.name, "Marivolute");
    EXPECT_EQ (info.vendor, "Dorvan DSP");
    // The category can name several kinds at once, so these look for a part of the text; name,
    // vendor and version must match whole, and a new version number has to be entered here too.
    EXPECT_TRUE (info.category.contains ("Fx")) << info.category;
    EXPECT_TRUE (info.category.contains ("Modulation")) << info.category;
    EXPECT_EQ (info.version, "1.0.5");
    EXPECT_TRUE (info.hasEditor);
    EXPECT_EQ (info.latencySamples, 0);
}

TEST_F (MarivoluteVst3, PublishesExactlyTheNineParametersInOrder)
{
    // The count has to stop the test when it is wrong: the loops below index the expected ids and
    // names by position, and a longer list would read past their ends.
    const auto params = ownParameters();
    ASSERT_EQ (params.size(), std::size (expectedIds));

    for (size_t i = 0; i < params.size(); ++i)
    {
        // The numeric id is worked out from the text id, and hosts tie saved automation to that
        // number. Renaming an id would therefore break existing sessions even if nothing else
        // changed.
        EXPECT_EQ (params[i].vstId, vst3ParameterIdFor (expectedIds[i])) << expectedIds[i];
        EXPECT_EQ (params[i].id, expectedIds[i]);
        EXPECT_TRUE (params[i].automatable) << expectedIds[i];
    }

    const char* const names[] = { "Rate", "Depth", "Offset", "Width", "Color", "Engine Color", "HQ", "Mix", "Output Trim" };

    for (size_t i = 0; i < params.size(); ++i)
        EXPECT_EQ (params[i].name, names[i]);
}

TEST_F (MarivoluteVst3, ContinuousRangesAndDefaults)
{
    // The host shows each value in the faceplate's units, so the ends, the
    // skew (the value at the normalised midpoint) and the default are read
    // from those texts; rate shows its tuned Hz.
    const juce::String deg = juce::String::fromUTF8 ("\xc2\xb0");
    // Start, end, skew and default feed the power law checked below; the texts are compared as
    // shown. At the normalised midpoint a skewed range shows 0.5^(1/skew) of its span: for depth
    // 0.5^(1/0.7) = 0.37, hence "37%". The rate is even in octaves, so its midpoint is the
    // geometric mean, sqrt(0.005 * 20) = 0.32 Hz.
    struct Case { const char* id; double start, end, skew, defaultValue; juce::String atStart, atEnd, atMid, atDefault; };
    const Case cases[] = {
        { "depth",      0.0,   1.0, 0.7, 0.5, "0%", "100%", "37%", "50%" },
        { "offset",     0.0, 180.0, 1.0, 90.0, "0" + deg, "180" + deg, "90" + deg, "90" + deg },
        { "width",      0.0,   2.0, 1.0, 1.0, "0%", "200%", "100%", "100%" },
        { "color",      0.0,   1.0, 1.0, 0.5, "0%", "100%", "50%", "50%" },
        { "mix",        0.0,   1.0, 1.0, 0.5, "0%", "100%", "50%", "50%" },
        { "outputTrim", -12.0, 12.0, 1.0, 0.0, "-12.00 dB", "+12.00 dB", "0.00 dB", "0.00 dB" },
        { "rate",       0.01, 10.0, 1.0, 1.0, "0.005 Hz", "20.0 Hz", "0.32 Hz", "1.00 Hz" },
    };

    for (const auto& c : cases)
    {
        auto* p = host->findParameter (c.id);
        ASSERT_NE (p, nullptr) << c.id;

        if (c.atStart.isNotEmpty())
            EXPECT_EQ (p->getText (0.0f, 64), c.atStart) << c.id;
        EXPECT_EQ (p->getText (1.0f, 64), c.atEnd) << c.id;
        EXPECT_EQ (p->getText (0.5f, 64), c.atMid) << c.id;
        EXPECT_EQ (p->getText (p->getDefaultValue(), 64), c.atDefault) << c.id;

        if (juce::String (c.id) != "rate")
        {
            // Depth at 0.5 of its range gives 0.5^0.7 = 0.616; with a skew of 1 the result is the
            // plain proportion, as for outputTrim, where (0 + 12) / 24 = 0.5.
            const double expectedNorm = std::pow ((c.defaultValue - c.start) / (c.end - c.start), c.skew);
            EXPECT_NEAR (p->getDefaultValue(), expectedNorm, 1e-4) << c.id;
        }
        else
        {
            // The rate travels evenly in octaves from 0.005 to 20 Hz; the
            // default, the parameter value 5.02, plays 0.998 Hz.
            EXPECT_NEAR (p->getDefaultValue(), std::log2 (0.9984 / 0.005) / std::log2 (20.0 / 0.005), 1e-3) << "rate default";
        }
    }
}

TEST_F (MarivoluteVst3, EngineColorAndHqAreLists)
{
    auto* engine = host->findParameter ("engineColor");
    auto* hq = host->findParameter ("hq");
    ASSERT_NE (engine, nullptr);
    ASSERT_NE (hq, nullptr);

    EXPECT_TRUE (engine->isDiscrete());
    EXPECT_EQ (engine->getNumSteps(), 5);
    EXPECT_EQ (engine->getDefaultValue(), 0.0f);

    const char* const colours[] = { "Green", "Blue", "Red", "Purple", "Black" };

    // Five choices spread evenly over 0 to 1 lie a quarter apart, so index 3, Purple, is at 0.75.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (engine->getText ((float) i / 4.0f, 64), colours[i]);

    EXPECT_TRUE (hq->isDiscrete());
    EXPECT_EQ (hq->getNumSteps(), 2);
    EXPECT_EQ (hq->getDefaultValue(), 0.0f);
}

TEST_F (MarivoluteVst3, HqReadsBackAsExactlyZeroOrOne)
{
    // The written values are normalised and lie between the two steps, with 0.5 going up to on.
    // The comparison is exact, so a 0.7 carried through the state unrounded would fail.
    struct Case { float written, expected; };

    for (const auto& c : { Case { 0.7f, 1.0f }, Case { 0.5f, 1.0f }, Case { 0.3f, 0.0f } })
    {
        ASSERT_TRUE (host->setParameterNormalised ("hq", c.written).wasOk());
        // The change is queued until audio runs; a state taken before that could still hold the
        // old value.
        processSome (*host);
        const auto state = host->getState();

        auto fresh = loadPlugin();
        ASSERT_NE (fresh, nullptr);
        ASSERT_TRUE (fresh->setState (state).wasOk());
        EXPECT_EQ (value (*fresh, "hq"), c.expected) << "written " << c.written;
    }
}

TEST_F (MarivoluteVst3, BusLayouts)
{
    const auto info = host->getInfo();
    EXPECT_EQ (info.numInputChannels, 2);
    EXPECT_EQ (info.numOutputChannels, 2);

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    EXPECT_TRUE (host->supportsLayout (stereo, stereo));
    EXPECT_TRUE (host->supportsLayout (mono, mono));
    // Channel counts must match on both sides: mono in with stereo out is refused, and so is the
    // reverse.
    EXPECT_FALSE (host->supportsLayout (mono, stereo));
    EXPECT_FALSE (host->supportsLayout (stereo, mono));

    // Mono really runs.
    ASSERT_TRUE (host->setLayout (mono, mono).wasOk());
    EXPECT_EQ (host->getInstance().getTotalNumOutputChannels(), 1);

    RenderSettings s;
    s.seconds = 0.5;
    const auto r = host->render (s);
    ASSERT_TRUE (r.ok) << r.error;
    // One level figure per output channel, so a single entry confirms that the render itself ran
    // in mono.
    ASSERT_EQ (r.output.rms.size(), 1u);
    EXPECT_TRUE (r.output.finite);
    EXPECT_GT (r.output.maxRms(), 0.01f);
}

TEST_F (MarivoluteVst3, SineInputGivesFiniteNonSilentOutput)
{
    struct Case { double rate; int block; const char* signal; };
    const Case cases[] = {
        { 48000.0, 512, "sine:440" },
        { 44100.0, 256, "sine:1000" },
        { 96000.0, 1024, "sine:220" },
        { 48000.0, 33, "sine:440" },     // a block size that divides nothing
        { 48000.0, 4096, "noise" },
    };

    // The same instance takes every case in turn, so each render also has to cope with a change of
    // sample rate or block size from the one before.
    for (const auto& c : cases)
    {
        RenderSettings s;
        s.signal = c.signal;
        s.seconds = 1.0;
        s.sampleRate = c.rate;
        s.blockSize = c.block;

        const auto r = host->render (s);
        ASSERT_TRUE (r.ok) << r.error;
        // At one second the length equals the sample rate. 48000 samples in blocks of 33 make 1454
        // full blocks and 18 samples over, so a render that dropped or padded the last block would
        // show here.
        EXPECT_EQ (r.numSamples, (juce::int64) c.rate);
        EXPECT_TRUE (r.output.finite) << c.rate << "/" << c.block;
        EXPECT_GT (r.output.maxRms(), 0.01f) << c.rate << "/" << c.block;
        // A peak of 4.0 is about 12 dB over full scale: loose enough for any normal level, but it
        // catches output that runs away.
        EXPECT_LT (r.output.maxPeak(), 4.0f) << c.rate << "/" << c.block;
    }
}

TEST_F (MarivoluteVst3, ChangedParametersKeepAudioFinite)
{
    // Depth, offset, width, color, mix and trim go to the top of their ranges, together with the
    // last engine and HQ on. The "norm:" prefix gives a normalised value in place of one in the
    // parameter's own units.
    for (const auto* assignment : { "rate=10", "depth=100", "offset=180", "width=200", "color=100", "engineColor=Black",
                                    "hq=norm:1", "mix=100", "outputTrim=12" })
        ASSERT_TRUE (host->setParameter (assignment).wasOk()) << assignment;

    RenderSettings s;
    s.signal = "noise";
    s.seconds = 1.0;
    const auto r = host->render (s);
    ASSERT_TRUE (r.ok) << r.error;
    EXPECT_TRUE (r.output.finite);
    EXPECT_GT (r.output.maxRms(), 0.001f);
}

TEST_F (MarivoluteVst3, ANumberGivenToAChoiceOrSwitchIsItsIndex)
{
    struct Case { const char* id; const char* text; const char* shown; };
    // Indices count from zero, so "2" is the third engine, Red; a choice's name is accepted as
    // well.
    const Case cases[] = { { "engineColor", "2", "Red" }, { "engineColor", "4", "Black" }, { "engineColor", "Blue", "Blue" },
                           { "hq", "1", "On" }, { "hq", "0", "Off" } };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (host->setParameter (c.id, c.text).wasOk()) << c.id << "=" << c.text;
        auto* p = host->findParameter (c.id);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getText (p->getValue(), 128), juce::String (c.shown)) << c.id << "=" << c.text;
    }

    // One past the last index, one below the first, and one that is not whole: each must be
    // refused, not clamped or rounded.
    for (const auto* bad : { "5", "-1", "1.5" })
        EXPECT_TRUE (host->setParameter ("engineColor", bad).failed()) << bad;
}

TEST_F (MarivoluteVst3, SavedStateRestoresInFreshInstance)
{
    // The engine comes first, then the values.
    ASSERT_TRUE (host->setParameter ("engineColor", "Red").wasOk());
    ASSERT_TRUE (host->setParameter ("hq", "norm:1").wasOk());
    processSome (*host);
    // Let the plug-in's timer settle the engine change first.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
    processSome (*host);

    // Each value lies away from its default, so one that failed to restore cannot pass for one
    // that did.
    const std::pair<const char*, const char*> settings[] = {
        { "rate", "0.3" }, { "depth", "80" }, { "offset", "45" }, { "width", "150" },
        { "color", "20" }, { "mix", "75" }, { "outputTrim", "-3" },
    };

    for (const auto& [id, text] : settings)
        ASSERT_TRUE (host->setParameter (id, text).wasOk()) << id;

    processSome (*host);

    std::map<std::string, float> written;
    // The comparison uses normalised values read back after processing, not the texts above, so
    // rounding on the way in does not count as a restore error.
    for (const auto* id : expectedIds)
        written[id] = value (*host, id);

    // The values really moved away from the defaults.
    for (const auto& p : ownParameters())
        EXPECT_GT (std::abs (written[p.id.toStdString()] - p.defaultValue), 1e-3f) << p.id;

    const auto stateFile = folders.root.getChildFile ("state.bin");
    ASSERT_TRUE (host->saveState (stateFile).wasOk());
    // The first instance is gone before the second loads, so the values have to come through the
    // file. Anything that reads the old host, such as ownParameters, must run before this.
    host.reset();

    auto fresh = loadPlugin();
    ASSERT_NE (fresh, nullptr);
    ASSERT_TRUE (fresh->loadState (stateFile).wasOk());
    processSome (*fresh);

    for (const auto* id : expectedIds)
        EXPECT_NEAR (value (*fresh, id), written[id], 1e-4f) << id;

    EXPECT_EQ (fresh->findParameter ("engineColor")->getCurrentValueAsText(), "Red");
}

TEST_F (MarivoluteVst3, GarbageStateLeavesAWorkingPlugin)
{
    // Host state is untrusted input: the plug-in must survive it.
    juce::Random random (1234);

    // The fixed seed gives the same bytes on every run, and one instance takes all four sizes in
    // turn, so damage left by one would show in the next.
    for (int size : { 1, 7, 64, 4096 })
    {
        juce::MemoryBlock junk ((size_t) size);

        for (size_t i = 0; i < junk.getSize(); ++i)
            junk[i] = (char) random.nextInt (256);

        // Junk is expected to be accepted without an error; the render after it shows whether the
        // plug-in still works.
        ASSERT_TRUE (host->setState (junk).wasOk());

        RenderSettings s;
        s.seconds = 0.25;
        const auto r = host->render (s);
        ASSERT_TRUE (r.ok) << r.error;
        EXPECT_TRUE (r.output.finite) << size;
    }
}

TEST_F (MarivoluteVst3, EditorOpensOffscreen)
{
    // The fixture has already loaded the plug-in by now; only the editor needs the display, so its
    // absence skips the test and does not fail it.
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    const auto r = host->openEditorOffscreen (500);
    ASSERT_TRUE (r.ok) << r.error;
    EXPECT_GT (r.width, 100);
    EXPECT_GT (r.height, 100);

    // The processor still works after its editor closed.
    RenderSettings s;
    s.seconds = 0.25;
    EXPECT_TRUE (host->render (s).ok);
}

//==============================================================================
TEST (MarivoluteHostCommand, RenderPrintsLevelsAndWritesWav)
{
    // The child inherits this process's environment, so the folders must be in place before it
    // starts and must outlive it.
    FreshUserFolders folders;
    const auto out = folders.root.getChildFile ("out.wav");
    const auto state = folders.root.getChildFile ("s.bin");

    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { MARIVOLUTE_HOST_EXE, "render", bundleFile.getFullPathName(),
                                                  "--signal", "sine:440", "--seconds", "0.5", "--rate", "44100",
                                                  "--block", "128", "--set", "mix=25", "--out",
                                                  out.getFullPathName(), "--state-out", state.getFullPathName() }));
    // Reading goes on until the child closes its output, and has to come before the wait: a child
    // blocked on a full pipe would never finish.
    const auto text = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);

    EXPECT_EQ (child.getExitCode(), 0u) << text;
    EXPECT_TRUE (text.contains ("latency:")) << text;
    EXPECT_TRUE (text.contains ("peak")) << text;
    EXPECT_TRUE (text.contains ("rms")) << text;
    EXPECT_TRUE (state.existsAsFile());

    juce::WavAudioFormat wav;
    // The reader takes over the released stream, and the true flag has the stream deleted if the
    // file cannot be opened as a WAV.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (out.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 2u);
    // Half a second at 44100 Hz is 22050 samples: 172 blocks of 128 and 34 more, so the last,
    // partial block must reach the file at its true length.
    EXPECT_EQ (reader->lengthInSamples, 22050);

    // A bad option fails with a message, not a crash.
    juce::ChildProcess bad;
    ASSERT_TRUE (bad.start (juce::StringArray { MARIVOLUTE_HOST_EXE, "render", bundleFile.getFullPathName(),
                                                "--set", "nosuchparam=1" }));
    const auto badText = bad.readAllProcessOutput();
    bad.waitForProcessToFinish (60000);
    EXPECT_EQ (bad.getExitCode(), 1u);
    EXPECT_TRUE (badText.contains ("Unknown parameter")) << badText;
}
