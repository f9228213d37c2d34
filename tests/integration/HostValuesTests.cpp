// What a host sets or restores before the first block must be what plays and
// what the plug-in saves afterwards: nothing the plug-in announces on its own
// may overwrite it.

#include "IntegrationFixture.h"

#include <cmath>

using namespace marivolute::host;
using namespace marivolute::host::testing;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;


/** A parameter's plain value inside a saved state; NaN when it is missing. */
double stateValue (const juce::MemoryBlock& hostState, const juce::String& id)
{
    if (auto xml = pluginState (hostState))
        if (auto* child = xml->getChildByAttribute ("id", id))
            return child->getDoubleAttribute ("value", std::nan (""));
    return std::nan ("");
}

struct Render
{
    juce::AudioBuffer<float> input, output;
    int latency = 0; ///< as the plug-in declared it
};

/** One second of reproducible noise through the instance, from its first block on. */
Render renderNoise (PluginHost& h, double seconds = 1.0)
{
    Render r;
    r.input.setSize (2, (int) (rate * seconds));
    SignalSpec noise;
    noise.kind = SignalSpec::Kind::noise;
    generateSignal (noise, 0.25f, rate, r.input);
    r.output.makeCopyOf (r.input);
    h.prepare (rate, block);
    h.process (r.output, block);
    // Whatever the plug-in announced reaches the host through its message
    // loop and the next block; give both a chance before anything is read.
    pumpMessages (250);
    juce::AudioBuffer<float> more (2, block * 4);
    more.clear();
    h.process (more, block);
    r.latency = h.getLatencySamples();
    return r;
}

/** Largest difference from sample `from` on, a compared with b that many samples earlier. */
float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from, int lag = 0)
{
    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = from + lag; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i - lag)));
    return worst;
}

float rmsFrom (const juce::AudioBuffer<float>& b, int from)
{
    double sum = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = from; i < b.getNumSamples(); ++i)
            sum += (double) b.getSample (ch, i) * b.getSample (ch, i);
    return (float) std::sqrt (sum / (2.0 * (b.getNumSamples() - from)));
}

struct Setting
{
    const char* id;
    const char* text;   ///< what the host sets
    double plain;       ///< the value in the parameter's own units
};

// Every value lies away from the default and from every factory profile.
const Setting settings[] = {
    { "rate", "norm:0.5", 3.85 },      { "depth", "93", 0.93 }, { "offset", "31", 31.0 },
    { "width", "0", 0.0 },       { "color", "87", 0.87 }, { "engineColor", "Purple", 3.0 },
    { "hq", "norm:1", 1.0 },     { "mix", "0", 0.0 },       { "outputTrim", "-12", -12.0 },
};
} // namespace

TEST_F (MarivoluteVst3, EachValueSetBeforeTheFirstBlockIsPlayedAndSaved)
{
    auto reference = loadPlugin();
    ASSERT_NE (reference, nullptr);
    const auto defaults = renderNoise (*reference);
    const int tail = (int) rate / 2; // past every smoothing ramp

    for (const auto& s : settings)
    {
        SCOPED_TRACE (s.id);
        auto h = loadPlugin();
        ASSERT_NE (h, nullptr);
        ASSERT_TRUE (h->setParameter (s.id, s.text).wasOk());
        const float normalised = h->findParameter (s.id)->getValue();

        const auto r = renderNoise (*h);
        const auto state = h->getState();

        EXPECT_NEAR (stateValue (state, s.id), s.plain, 1e-4) << "the saved state";
        EXPECT_NEAR (h->findParameter (s.id)->getValue(), normalised, 1e-6f) << "the host's own value";

        const juce::String id (s.id);
        if (id == "mix")
            EXPECT_LT (maxDifference (r.output, r.input, 0, r.latency), 1e-6f) << "mix 0 gives the input back";
        else if (id == "outputTrim")
            EXPECT_NEAR (rmsFrom (r.output, tail) / rmsFrom (defaults.output, tail), std::pow (10.0, -12.0 / 20.0), 0.02);
        else if (id == "width")
        {
            float sideMax = 0.0f;
            for (int i = tail; i < r.output.getNumSamples(); ++i)
                sideMax = std::max (sideMax, std::abs (r.output.getSample (0, i) - r.output.getSample (1, i)));
            EXPECT_LT (sideMax, 1e-4f) << "width 0 plays mono";
        }
        else
            EXPECT_GT (maxDifference (r.output, defaults.output, tail), 1e-3f) << "the value still plays at the end";
    }
}

TEST_F (MarivoluteVst3, RestoredStateBeforeTheFirstBlockIsPlayedAndSavedAgain)
{
    // A state as a host keeps it, with mix 0, width 0 and seven more values
    // away from their defaults: the plug-in's own block, edited, goes back
    // into the host's wrapper.
    const auto original = host->getState();
    auto xml = pluginState (original);
    ASSERT_NE (xml, nullptr);
    for (auto* child : xml->getChildIterator())
        for (const auto& s : settings)
            if (child->getStringAttribute ("id") == s.id)
                child->setAttribute ("value", s.plain);
    const auto edited = withPluginState (original, *xml);

    auto fresh = loadPlugin();
    ASSERT_NE (fresh, nullptr);
    ASSERT_TRUE (fresh->setState (edited).wasOk());
    auto r = renderNoise (*fresh);

    // Mix 0 gives the input back, later by the declared latency, through the
    // output trim of -12 dB.
    r.input.applyGain ((float) std::pow (10.0, -12.0 / 20.0));
    EXPECT_LT (maxDifference (r.output, r.input, 0, r.latency), 1e-6f);
    const auto resaved = fresh->getState();
    for (const auto& s : settings)
        EXPECT_NEAR (stateValue (resaved, s.id), s.plain, 1e-4) << s.id;
}

// A host's engine change writes the engine's values without a word to the
// host at first; a state restored meanwhile holds the values it holds, also
// one equal to what the host last saw there (the parameter tree passes no
// such repeat on).
TEST_F (MarivoluteVst3, AStateRestoredAfterAnEngineChangeKeepsItsValues)
{
    ASSERT_TRUE (host->setParameter ("mix", "norm:1").wasOk());
    ASSERT_TRUE (host->setParameter ("depth", "norm:1").wasOk());
    renderNoise (*host);
    const auto saved = host->getState();
    ASSERT_NEAR (stateValue (saved, "mix"), 1.0, 1e-4);

    ASSERT_TRUE (host->setParameter ("engineColor", "Purple").wasOk());
    ASSERT_TRUE (host->setState (saved).wasOk());
    renderNoise (*host); // the plug-in's timer settles what it recorded
    const auto resaved = host->getState();
    for (const auto* id : { "mix", "depth", "engineColor" })
        EXPECT_NEAR (stateValue (resaved, id), stateValue (saved, id), 1e-4) << id;
}

TEST_F (MarivoluteVst3, ProgramChosenBeforeTheFirstBlockIsPlayedSavedAndRestored)
{
    const int numPrograms = host->getInstance().getNumPrograms();
    ASSERT_GT (numPrograms, 2);
    const int program = numPrograms - 1;

    // What the program sets, read straight after choosing it.
    auto reference = loadPlugin();
    ASSERT_NE (reference, nullptr);
    reference->getInstance().setCurrentProgram (program);
    pumpMessages (100);
    const auto expected = reference->getState();

    host->getInstance().setCurrentProgram (program);
    renderNoise (*host);
    const auto saved = host->getState();

    int differing = 0;
    for (const auto* id : expectedIds)
    {
        EXPECT_NEAR (stateValue (saved, id), stateValue (expected, id), 1e-4) << id;
        const auto* p = host->findParameter (id);
        if (std::abs (stateValue (saved, id) - p->getText (p->getDefaultValue(), 64).getDoubleValue()) > 1e-3)
            ++differing;
    }
    EXPECT_GT (differing, 0) << "the program moved something away from the defaults";
    EXPECT_EQ (host->getInstance().getCurrentProgram(), program);

    // The program travels with the state.
    auto fresh = loadPlugin();
    ASSERT_NE (fresh, nullptr);
    ASSERT_EQ (fresh->getInstance().getCurrentProgram(), 0);
    ASSERT_TRUE (fresh->setState (saved).wasOk());
    EXPECT_EQ (fresh->getInstance().getCurrentProgram(), program);
}

namespace
{
/** A session as a DAW bounces it: lanes that set the rate and the engine at
    the start and move both at the same moment 3 s in. */
Render playSession (PluginHost& h)
{
    RenderSettings s;
    s.signal = "sine:1000";
    s.seconds = 6.0;
    s.sampleRate = rate;
    s.blockSize = block;
    s.automation = { { 0.0, "rate=1" }, { 0.0, "engineColor=Green" }, { 3.0, "rate=5" }, { 3.0, "engineColor=Blue" } };
    Render r;
    r.input.setSize (2, (int) (rate * s.seconds));
    SignalSpec sine;
    sine.frequency = 1000.0;
    generateSignal (sine, s.level, rate, r.input);
    r.output.makeCopyOf (r.input);

    // The lanes, as render () plays them, on a buffer the test keeps; their
    // values at the start are set before playback starts, as a DAW does
    // when it locates.
    for (const auto& [seconds, assignment] : s.automation)
        if (seconds <= 0.0)
            EXPECT_TRUE (h.setParameter (assignment).wasOk()) << assignment;
    pumpMessages (250);
    h.setNonRealtime (true);
    h.prepare (rate, block);
    int done = 0;
    for (const auto& [seconds, assignment] : s.automation)
    {
        if (seconds <= 0.0)
            continue;
        const int at = (int) std::ceil (seconds * rate / block) * block;
        if (at > done)
        {
            juce::AudioBuffer<float> part (r.output.getArrayOfWritePointers(), 2, done, at - done);
            h.process (part, block);
            done = at;
        }
        EXPECT_TRUE (h.setParameter (assignment).wasOk()) << assignment;
        pumpMessages (250);
    }
    juce::AudioBuffer<float> rest (r.output.getArrayOfWritePointers(), 2, done, r.output.getNumSamples() - done);
    h.process (rest, block);
    pumpMessages (250);
    return r;
}

double energyDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double signal = 0.0, difference = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            signal += (double) a.getSample (ch, i) * a.getSample (ch, i);
            difference += std::pow ((double) a.getSample (ch, i) - b.getSample (ch, i), 2.0);
        }
    return difference == 0.0 ? -400.0 : 10.0 * std::log10 (difference / signal);
}
} // namespace

// A change of engine the host makes leaves the values it has set or sends
// for the same moment: the session saved after playing replays the same.
TEST_F (MarivoluteVst3, AnEngineLaneBesideARateLaneReplaysTheSameAfterSaveAndReopen)
{
    ASSERT_TRUE (host->setParameter ("mix", "norm:1").wasOk());
    ASSERT_TRUE (host->setParameter ("depth", "norm:1").wasOk());
    const auto played = playSession (*host);
    const auto saved = host->getState();
    EXPECT_NEAR (stateValue (saved, "depth"), 1.0, 1e-4);
    EXPECT_NEAR (stateValue (saved, "mix"), 1.0, 1e-4);
    EXPECT_NEAR (stateValue (saved, "engineColor"), 1.0, 1e-4);
    auto* rateParam = host->findParameter ("rate");
    EXPECT_EQ (rateParam->getText (rateParam->getValue(), 64), "5.0 Hz");

    auto reopened = loadPlugin();
    ASSERT_NE (reopened, nullptr);
    ASSERT_TRUE (reopened->setState (saved).wasOk());
    const auto replayed = playSession (*reopened);
    EXPECT_LT (energyDb (played.output, replayed.output), -90.0);
}

// Choosing the program in use again from the host's list brings its values
// back; the host's list passes on only a choice it sees as a change.
TEST_F (MarivoluteVst3, ChoosingTheCurrentProgramAgainReloadsIt)
{
    auto& instance = host->getInstance();
    const int program = instance.getNumPrograms() - 1;
    instance.setCurrentProgram (program);
    processSome (*host, 2);
    pumpMessages (100);
    const auto chosen = host->getState();

    ASSERT_TRUE (host->setParameter ("depth", "7").wasOk());
    processSome (*host, 2);
    pumpMessages (100);
    ASSERT_NEAR (stateValue (host->getState(), "depth"), 0.07, 0.011);

    instance.setCurrentProgram (program);
    processSome (*host, 2);
    pumpMessages (100);
    const auto reloaded = host->getState();
    for (const auto* id : expectedIds)
        EXPECT_NEAR (stateValue (reloaded, id), stateValue (chosen, id), 1e-4) << id;
    EXPECT_EQ (instance.getCurrentProgram(), program);
}

// In a bounce, an engine the host changes between two blocks plays from the
// next block, whether or not the plug-in's own timer has run since: the
// bounce does not depend on how fast the machine renders it.
TEST_F (MarivoluteVst3, InABounceAnEngineTheHostChangesBetweenBlocksPlaysFromTheNextBlock)
{
    auto play = [this] (bool pumpAfterTheChange)
    {
        auto h = loadPlugin();
        EXPECT_NE (h, nullptr);
        Render r;
        if (h == nullptr)
            return r;
        h->setNonRealtime (true);
        EXPECT_TRUE (h->setParameter ("mix", "norm:1").wasOk());
        EXPECT_TRUE (h->setParameter ("depth", "norm:1").wasOk());
        EXPECT_TRUE (h->setParameter ("engineColor", "Green").wasOk());
        r.input.setSize (2, (int) rate);
        SignalSpec sine;
        sine.frequency = 1000.0;
        generateSignal (sine, 0.25f, rate, r.input);
        r.output.makeCopyOf (r.input);
        h->prepare (rate, block);
        const int half = (r.output.getNumSamples() / 2 / block) * block;
        juce::AudioBuffer<float> first (r.output.getArrayOfWritePointers(), 2, 0, half);
        h->process (first, block);
        EXPECT_TRUE (h->setParameter ("engineColor", "Blue").wasOk());
        if (pumpAfterTheChange)
            pumpMessages (250);
        juce::AudioBuffer<float> second (r.output.getArrayOfWritePointers(), 2, half, r.output.getNumSamples() - half);
        h->process (second, block);
        return r;
    };
    const auto settled = play (true);
    const auto direct = play (false);
    EXPECT_LT (energyDb (settled.output, direct.output), -90.0);
}
