// What a musician hears and a host sees when values change: no click on
// any change or on the host's bypass, no block-rate buzz while the depth
// glides, a saved state that plays what was playing, and host texts in the
// faceplate's units. Every engine in both qualities, through the bundle.

#include "IntegrationFixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace marivolute::host;
using namespace marivolute::host::testing;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

const char* const engines[] = { "Green", "Blue", "Red", "Purple", "Black" };

/** A change made between two blocks at a time given in seconds. */
struct Change
{
    double at;
    const char* id;
    const char* text;
};

/** A fresh instance on one engine and quality, settled, with the given values. */
std::unique_ptr<PluginHost> loadOn (const char* engine, bool hq, std::initializer_list<std::pair<const char*, const char*>> values)
{
    juce::String error;
    auto h = PluginHost::load (bundleFile, error);
    if (h == nullptr)
        return h;
    h->setParameter ("engineColor", engine);
    h->setParameterNormalised ("hq", hq ? 1.0f : 0.0f);
    for (const auto& [id, text] : values)
        h->setParameter (id, text);
    return h;
}

/** Renders a sine through the instance, making each change between blocks
    and giving the message loop its turn after it, as a host would. */
juce::AudioBuffer<float> renderSine (PluginHost& h, double hz, double seconds, const std::vector<Change>& changes)
{
    juce::AudioBuffer<float> buffer (2, (int) (rate * seconds));
    SignalSpec sine;
    sine.frequency = hz;
    generateSignal (sine, 0.5f, rate, buffer);
    h.prepare (rate, block);
    pumpMessages (100);
    int done = 0;
    for (const auto& c : changes)
    {
        const int at = (int) (c.at * rate) / block * block;
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), 2, done, at - done);
        h.process (part, block);
        done = at;
        EXPECT_TRUE (h.setParameter (c.id, c.text).wasOk()) << c.id << "=" << c.text;
        pumpMessages (50);
    }
    juce::AudioBuffer<float> rest (buffer.getArrayOfWritePointers(), 2, done, buffer.getNumSamples() - done);
    h.process (rest, block);
    return buffer;
}

float largestStep (const juce::AudioBuffer<float>& b, int channel, int from, int to)
{
    float worst = 0.0f;
    const float* x = b.getReadPointer (channel);
    for (int i = std::max (1, from); i < std::min (to, b.getNumSamples()); ++i)
        worst = std::max (worst, std::abs (x[i] - x[i - 1]));
    return worst;
}

/** Energy above 3 kHz (four cascaded high-passes, 48 dB per octave) of
    each window of a span, filtered from the start so every window sees the
    same filter state. */
std::vector<double> energiesAbove3k (const juce::AudioBuffer<float>& b, int channel, int from, int windowLength, int windows)
{
    std::array<juce::IIRFilter, 4> filters;
    for (auto& f : filters)
        f.setCoefficients (juce::IIRCoefficients::makeHighPass (rate, 3000.0));
    std::vector<double> energies ((size_t) windows, 0.0);
    const int to = std::min (from + windowLength * windows, b.getNumSamples());
    for (int i = 0; i < to; ++i)
    {
        float v = b.getSample (channel, i);
        for (auto& f : filters)
            v = f.processSingleSampleRaw (v);
        if (i >= from)
            energies[(size_t) ((i - from) / windowLength)] += (double) v * v;
    }
    return energies;
}

/** The median over windows of the first's energy over the second's, in dB:
    a buzz at the block or control rate raises every window of the glide,
    while a lone event (a comb peak, the ceiling touched at another moment)
    raises one. */
double medianRatioDb (const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> ratios;
    for (size_t w = 0; w < a.size(); ++w)
        ratios.push_back (10.0 * std::log10 (std::max (a[w], 1e-30) / std::max (b[w], 1e-30)));
    std::nth_element (ratios.begin(), ratios.begin() + (long) ratios.size() / 2, ratios.end());
    return ratios[ratios.size() / 2];
}

std::string configName (const ::testing::TestParamInfo<std::tuple<int, bool>>& info)
{
    return std::string (engines[std::get<0> (info.param)]) + (std::get<1> (info.param) ? "HQ" : "NQ");
}
} // namespace

class EveryEngine : public MarivoluteVst3, public ::testing::WithParamInterface<std::tuple<int, bool>>
{
protected:
    const char* engine() const { return engines[std::get<0> (GetParam())]; }
    bool hq() const { return std::get<1> (GetParam()); }
};

// Each change in turn, three seconds apart, on a 440 Hz sine: the largest
// step around a change stays within twice the steady step of the sound
// before or after it (a change of level legitimately changes the step).
TEST_P (EveryEngine, NoChangeNorTheHostsBypassClicks)
{
    auto h = loadOn (engine(), hq(), { { "depth", "20" }, { "color", "20" }, { "mix", "50" } });
    ASSERT_NE (h, nullptr);
    const std::vector<Change> changes = {
        { 1.5, "Bypass", "norm:1" }, { 4.5, "Bypass", "norm:0" }, { 7.5, "color", "100" }, { 10.5, "depth", "100" },
        { 13.5, "rate", "4" },    { 16.5, "offset", "10" },    { 19.5, "width", "200" }, { 22.5, "mix", "100" },
        { 25.5, "outputTrim", "+6" },
    };
    const auto out = renderSine (*h, 440.0, 28.5, changes);

    for (const auto& c : changes)
    {
        const int at = (int) (c.at * rate) / block * block;
        for (int ch = 0; ch < 2; ++ch)
        {
            const float steady = std::max (largestStep (out, ch, at - (int) rate, at - 240),
                                           largestStep (out, ch, at + (int) (2.0 * rate), at + (int) (2.98 * rate)));
            const float around = largestStep (out, ch, at - 240, at + (int) (2.0 * rate));
            EXPECT_LE (around, 2.0f * steady) << c.id << "=" << c.text << " channel " << ch << ": step " << around
                                              << " against steady " << steady;
        }
    }
}

// A depth move from 0.1 to 1 on a 220 Hz sine: over the first second of
// the glide, as the output plays it (after the reported latency), the
// typical 31 ms window carries no more energy above 3 kHz than the same
// window of the sound held at depth 1. A sweep whose width steps at every
// block or control step buzzes in every window; the analysis is shown to
// hear such steps on the held sound itself.
TEST_P (EveryEngine, ADepthMoveAddsNoHighFrequencyBuzz)
{
    // Normalised: depth 0.1 on the parameter's skewed scale is 0.1^0.7.
    auto moving = loadOn (engine(), hq(), { { "depth", "norm:0.19953" } });
    auto held = loadOn (engine(), hq(), { { "depth", "norm:1" } });
    ASSERT_TRUE (moving != nullptr && held != nullptr);
    const auto a = renderSine (*moving, 220.0, 3.5, { { 2.0, "depth", "norm:1" } });
    const auto b = renderSine (*held, 220.0, 3.5, { { 2.0, "depth", "norm:1" } });
    const int latency = moving->getLatencySamples();
    ASSERT_EQ (latency, held->getLatencySamples());
    constexpr int windowLength = 1500, windows = 32;
    const int from = (int) (2.0 * rate) / block * block + latency;

    // The held sound with a gain stepping by 0.2 % at every block edge.
    juce::AudioBuffer<float> stepped;
    stepped.makeCopyOf (b);
    for (int i = from; i < from + windowLength * windows; ++i)
        for (int ch = 0; ch < 2; ++ch)
            stepped.setSample (ch, i, b.getSample (ch, i) * (1.0f - 0.002f * (float) ((from + windowLength * windows - i) / block)));

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto heldEnergies = energiesAbove3k (b, ch, from, windowLength, windows);
        EXPECT_LE (medianRatioDb (energiesAbove3k (a, ch, from, windowLength, windows), heldEnergies), 3.0) << "channel " << ch;
        EXPECT_GT (medianRatioDb (energiesAbove3k (stepped, ch, from, windowLength, windows), heldEnergies), 6.0)
            << "block-edge steps are heard, channel " << ch;
    }
}

// Values set before playback, then the engine: the engine's own values play,
// and the state saved afterwards plays the same in a fresh instance.
TEST_P (EveryEngine, TheSavedStatePlaysWhatWasPlaying)
{
    juce::String error;
    auto first = PluginHost::load (bundleFile, error);
    ASSERT_NE (first, nullptr) << error;
    ASSERT_TRUE (first->setParameter ("rate", "7.5").wasOk());
    ASSERT_TRUE (first->setParameter ("depth", "93").wasOk());
    ASSERT_TRUE (first->setParameter ("engineColor", engine()).wasOk());
    ASSERT_TRUE (first->setParameterNormalised ("hq", hq() ? 1.0f : 0.0f).wasOk());

    juce::AudioBuffer<float> input (2, (int) rate * 2);
    SignalSpec noise;
    noise.kind = SignalSpec::Kind::noise;
    generateSignal (noise, 0.3f, rate, input);

    auto play = [&] (PluginHost& h)
    {
        juce::AudioBuffer<float> out;
        out.makeCopyOf (input);
        h.prepare (rate, block);
        h.process (out, block);
        return out;
    };
    const auto played = play (*first);
    pumpMessages (300); // whatever the host and the plug-in still tell each other
    const auto state = first->getState();

    auto second = PluginHost::load (bundleFile, error);
    ASSERT_NE (second, nullptr) << error;
    ASSERT_TRUE (second->setState (state).wasOk());
    const auto replayed = play (*second);

    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (played.getSample (ch, i) - replayed.getSample (ch, i)));
    EXPECT_LT (worst, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P (FiveEnginesTwoQualities, EveryEngine,
                          ::testing::Combine (::testing::Range (0, 5), ::testing::Bool()), configName);

// The host lists each value in the faceplate's units and reads typed text
// the same way; ids, ranges and normalised values stay as they were.
TEST_F (MarivoluteVst3, TheHostShowsAndReadsTheFaceplatesTexts)
{
    const juce::String deg = juce::String::fromUTF8 ("\xc2\xb0");
    const struct { const char* id; juce::String shown; } defaults[] = {
        { "rate", "1.00 Hz" }, { "depth", "50%" }, { "offset", "90" + deg }, { "width", "100%" },
        { "color", "50%" },    { "mix", "50%" },   { "outputTrim", "0.00 dB" }, { "engineColor", "Green" },
    };
    for (const auto& d : defaults)
    {
        auto* p = host->findParameter (d.id);
        ASSERT_NE (p, nullptr) << d.id;
        EXPECT_EQ (p->getCurrentValueAsText(), d.shown) << d.id;
    }

    const struct { const char* id; const char* typed; juce::String shown; float normalised; } typed[] = {
        { "depth", "30", "30%", -1.0f },     { "depth", "1", "1%", -1.0f },   { "width", "2", "2%", 0.01f },
        { "width", "150", "150%", 0.75f },   { "width", "3", "3%", 0.015f },  { "mix", "70", "70%", 0.7f },
        { "color", "80%", "80%", 0.8f },     { "offset", "45", "45" + deg, 0.25f }, { "outputTrim", "-6 dB", "-6.00 dB", 0.25f },
        { "rate", "2.5 Hz", "2.5 Hz", -1.0f }, { "rate", "0.25", "0.25 Hz", -1.0f },
    };
    for (const auto& t : typed)
    {
        auto* p = host->findParameter (t.id);
        p->setValueNotifyingHost (p->getValueForText (t.typed));
        processSome (*host, 1);
        pumpMessages (100);
        EXPECT_EQ (p->getCurrentValueAsText(), t.shown) << t.id << " typed " << t.typed;
        if (t.normalised >= 0.0f)
            EXPECT_NEAR (p->getValue(), t.normalised, 1e-4f) << t.id << " keeps its normalised scale";
    }

    // The host's bypass keeps the id saved projects hold.
    bool bypassFound = false;
    for (const auto& p : host->getParameters())
        if (p.name == "Bypass")
        {
            bypassFound = true;
            EXPECT_EQ (p.vstId, juce::String (0x62797073)) << "the VST3 bypass id";
        }
    EXPECT_TRUE (bypassFound);
}
