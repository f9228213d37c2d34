// Levels through the bundle as a host runs it: the chorus inserted at its
// defaults keeps a track's level, the factory presets sit within 3 dB of
// each other, mix 0 gives the input back, no engine but the phase vocoder
// adds latency, peaks stay near full scale, and HQ leaves the top octave
// clean. (The processor's own tests sweep the mix and watch the limiter.)

#include "IntegrationFixture.h"
#include "../LevelMaterial.h"

#include <cmath>
#include <iterator>

using namespace marivolute::host;
using namespace marivolute::host::testing;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr double seconds = 4.0;
const int settled = (int) rate; // the first second is left out of every measure
const char* const engineNames[] = { "Green", "Blue", "Red", "Purple", "Black" };

std::string slotName (const char* engine, bool hq) { return std::string (engine) + (hq ? " HQ" : " NQ"); }

/** Sets the values, lets them arrive, and plays the material from the
    instance's start; the output. */
juce::AudioBuffer<float> play (PluginHost& h, const std::vector<std::pair<const char*, juce::String>>& settings,
                               const juce::AudioBuffer<float>& input)
{
    for (const auto& [id, value] : settings)
        EXPECT_TRUE (h.setParameter (id, value).wasOk()) << id << " " << value;
    h.prepare (rate, block);
    pumpMessages (200); // the processor's own timer publishes
    auto out = input;
    h.process (out, block);
    return out;
}

double levelChangeDb (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& in)
{
    return levelmaterial::rmsDb (out, settled) - levelmaterial::rmsDb (in, settled);
}

struct ToneFigures
{
    double outsideDb = 0.0; // energy outside 13-17 kHz over the energy inside
    double spurDb = 0.0;    // the strongest 1 kHz-wide stretch outside over the energy inside
};

/** The 15 kHz figures of the worse channel. */
ToneFigures toneFigures (const juce::AudioBuffer<float>& out)
{
    ToneFigures worst { -400.0, -400.0 };
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
    {
        const auto p = levelmaterial::powerSpectrum (out, ch, settled);
        const double binHz = rate / (double) (2 * (p.size() - 1));
        const auto bin = [binHz] (double hz) { return (size_t) std::lround (hz / binHz); };
        double inside = 0.0, outside = 0.0;
        for (size_t k = bin (10.0); k < p.size(); ++k)
            (k >= bin (13000.0) && k <= bin (17000.0) ? inside : outside) += p[k];
        // A stretch 1 kHz wide gathers a spur however far the sweep smears it.
        const size_t width = bin (1000.0);
        double spur = 0.0;
        for (size_t start = bin (20.0); start + width < p.size(); start += width / 8)
        {
            if (start + width > bin (12900.0) && start < bin (17100.0))
                continue;
            double sum = 0.0;
            for (size_t k = start; k < start + width; ++k)
                sum += p[k];
            spur = std::max (spur, sum);
        }
        worst.outsideDb = std::max (worst.outsideDb, 10.0 * std::log10 (outside / inside));
        worst.spurDb = std::max (worst.spurDb, 10.0 * std::log10 (spur / inside));
    }
    return worst;
}

juce::AudioBuffer<float> tone (double hz, float levelDb, double length)
{
    juce::AudioBuffer<float> b (2, (int) (rate * length));
    const float a = juce::Decibels::decibelsToGain (levelDb);
    for (int i = 0; i < b.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            b.setSample (ch, i, a * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate));
    return b;
}
} // namespace

TEST_F (MarivoluteVst3, EveryEngineInsertedAtItsDefaultsKeepsTheLevel)
{
    const auto pad = levelmaterial::sawPad (rate, seconds), program = levelmaterial::program (rate, seconds);
    const auto voice = levelmaterial::vocal (rate, seconds);
    for (const char* engine : engineNames)
        for (const bool hq : { false, true })
        {
            SCOPED_TRACE (slotName (engine, hq));
            auto h = loadPlugin();
            ASSERT_NE (h, nullptr);
            const std::vector<std::pair<const char*, juce::String>> slot { { "engineColor", engine }, { "hq", hq ? "1" : "0" } };
            for (const auto* material : { &pad, &program, &voice })
                EXPECT_NEAR (levelChangeDb (play (*h, slot, *material), *material), 0.0, 1.5);
        }
}

TEST_F (MarivoluteVst3, PeaksStayNearFullScaleOnEveryEngine)
{
    // A held saw chord, drums and a mix, each peaking at -1 dBFS, at the
    // defaults: sample peaks at most +0.5 dBFS, true peaks (4x) at most
    // +1 dBTP.
    const levelmaterial::Buffer inputs[] { levelmaterial::sawPad (rate, seconds), levelmaterial::drums (rate, seconds),
                                          levelmaterial::program (rate, seconds) };
    const char* const materialNames[] { "saw pad", "drums", "program" };
    for (const char* engine : engineNames)
        for (const bool hq : { false, true })
        {
            SCOPED_TRACE (slotName (engine, hq));
            for (size_t k = 0; k < std::size (inputs); ++k)
            {
                auto h = loadPlugin();
                ASSERT_NE (h, nullptr);
                const auto out = play (*h, { { "engineColor", engine }, { "hq", hq ? "1" : "0" } }, inputs[k]);
                const juce::AudioBuffer<float> tail (const_cast<float* const*> (out.getArrayOfReadPointers()), 2, settled,
                                                     out.getNumSamples() - settled);
                const float samplePeak = juce::Decibels::gainToDecibels (tail.getMagnitude (0, tail.getNumSamples()));
                EXPECT_LE (samplePeak, 0.5f) << materialNames[k];
                EXPECT_LE (levelmaterial::truePeakDb (tail), 1.0f) << materialNames[k];
            }
        }
}

TEST_F (MarivoluteVst3, TheFactoryPresetsSitWithinThreeDecibelsOfEachOther)
{
    const auto voice = levelmaterial::vocal (rate, seconds);
    double lo = 1000.0, hi = -1000.0;
    for (int preset = 0; preset < 7; ++preset)
    {
        auto h = loadPlugin();
        ASSERT_NE (h, nullptr);
        const double change = levelChangeDb (play (*h, { { "Program", juce::String (preset) } }, voice), voice);
        lo = std::min (lo, change);
        hi = std::max (hi, change);
    }
    EXPECT_LE (hi - lo, 3.0);
}

TEST_F (MarivoluteVst3, HighQualityLeavesTheTopOctaveClean)
{
    // A 15 kHz tone at -12 dBFS, the wet alone, a 3 Hz sweep at half depth.
    const auto input = tone (15000.0, -12.0f, 3.0);
    for (const char* engine : engineNames)
    {
        SCOPED_TRACE (engine);
        ToneFigures figures[2];
        for (const bool hq : { false, true })
        {
            auto h = loadPlugin();
            ASSERT_NE (h, nullptr);
            figures[hq ? 1 : 0] = toneFigures (play (*h, { { "engineColor", engine }, { "hq", hq ? "1" : "0" }, { "mix", "norm:1" },
                                                           { "rate", "3" }, { "depth", "50" } },
                                                     input));
        }
        EXPECT_LE (figures[1].outsideDb, figures[0].outsideDb + 0.5) << "HQ no worse than NQ";
        if (juce::String (engine) == "Red")
            EXPECT_LE (figures[1].spurDb, -70.0);
        else if (juce::String (engine) != "Purple")
            EXPECT_LE (figures[1].outsideDb, -60.0);
    }
}

TEST_F (MarivoluteVst3, EveryEngineInBothQualitiesPlaysWithoutLatency)
{
    for (const char* engine : engineNames)
        for (const bool hq : { false, true })
        {
            ASSERT_TRUE (host->setParameter ("engineColor", engine).wasOk());
            ASSERT_TRUE (host->setParameterNormalised ("hq", hq ? 1.0f : 0.0f).wasOk());
            processSome (*host);
            pumpMessages (200);
            EXPECT_EQ (host->getLatencySamples(), 0) << slotName (engine, hq);
        }
}

TEST_F (MarivoluteVst3, MixZeroIsTheInputItselfSampleForSample)
{
    // A mastered track peaks just under full scale: every sample comes back
    // as it went in, at every rate.
    ASSERT_TRUE (host->setParameterNormalised ("mix", 0.0f).wasOk());
    for (const double r : { 44100.0, 96000.0 })
    {
        host->prepare (r, block);
        pumpMessages (200);
        ASSERT_EQ (host->getLatencySamples(), 0) << r;

        juce::AudioBuffer<float> in (2, (int) r);
        SignalSpec noise;
        noise.kind = SignalSpec::Kind::noise;
        generateSignal (noise, 0.9886f, r, in); // -0.1 dBFS
        auto out = in;
        host->process (out, block);
        int changed = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < in.getNumSamples(); ++i)
                changed += out.getSample (ch, i) != in.getSample (ch, i) ? 1 : 0;
        EXPECT_EQ (changed, 0) << r;
    }
}
