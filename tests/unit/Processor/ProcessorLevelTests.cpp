// Levels as the plug-in plays them: the processor at its defaults on a saw
// pad, a program mix and a voice, every engine in both qualities and every
// core by assignment. Inserting the chorus keeps the level, the wet alone
// plays at the input's level, and the limiter after the mixer stays at rest
// below full scale.
//
// MARIVOLUTE_PRINT_LEVELS=1 prints every figure.

#include "ProcessorFixture.h"

#include "DSP/ChorusDspEngine.h"
#include "../../LevelMaterial.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr double seconds = 4.0;
const int settled = (int) rate; // the first second is left out

const char* const engineNames[] = { "Green", "Blue", "Red", "Purple", "Black" };

bool printing()
{
    const char* v = std::getenv ("MARIVOLUTE_PRINT_LEVELS");
    return v != nullptr && *v != 0;
}

struct Material
{
    const char* name;
    levelmaterial::Buffer buffer;
};

const std::vector<Material>& materials()
{
    static const std::vector<Material> list { { "saw pad", levelmaterial::sawPad (rate, seconds) },
                                              { "program", levelmaterial::program (rate, seconds) },
                                              { "voice", levelmaterial::vocal (rate, seconds) } };
    return list;
}

class ProcessorLevel : public ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        processor->prepareToPlay (rate, block);
    }

    void TearDown() override
    {
        processor->releaseResources();
        ProcessorTest::TearDown();
    }

    /** Engine and quality by the host's parameters; a core id other than -1
        is assigned to that slot in modular mode. */
    void select (int engine, bool hq, int coreId = -1)
    {
        setParam ("engineColor", (float) engine);
        setParam ("hq", hq ? 1.0f : 0.0f);
        processor->setModularCoresEnabled (coreId >= 0);
        if (coreId >= 0)
            processor->setCoreAssignment (engine, hq, coreId);
    }

    /** The material through the processor; the first second settles
        every switch and glide and is left out of the measures. */
    levelmaterial::Buffer play (const levelmaterial::Buffer& input)
    {
        juce::MidiBuffer midi;
        auto out = input;
        for (int start = 0; start + block <= out.getNumSamples(); start += block)
        {
            juce::AudioBuffer<float> part (out.getArrayOfWritePointers(), 2, start, block);
            processor->processBlock (part, midi);
        }
        return out;
    }

    /** The level change (dB) the processor gives each material. */
    std::vector<double> levelChanges()
    {
        std::vector<double> changes;
        for (const auto& m : materials())
            changes.push_back (levelmaterial::rmsDb (play (m.buffer), settled) - levelmaterial::rmsDb (m.buffer, settled));
        return changes;
    }
};

void print (const std::string& row, const std::vector<double>& values)
{
    if (! printing())
        return;
    std::printf ("%-28s", row.c_str());
    for (const double v : values)
        std::printf (" %+6.2f", v);
    std::printf ("\n");
}
} // namespace

TEST_F (ProcessorLevel, AMixSweepKeepsTheLevelAndTheDefaultsKeepItClosest)
{
    // Inserted at its defaults (mix 50 %) the chorus keeps the level within
    // 1.5 dB; anywhere from 0 to 100 % within 2 dB.
    for (int engine = 0; engine < 5; ++engine)
        for (const bool hq : { false, true })
        {
            select (engine, hq);
            for (const int mix : { 0, 25, 50, 75, 100 })
            {
                setParam ("mix", (float) mix / 100.0f);
                const auto changes = levelChanges();
                print (std::string (engineNames[engine]) + (hq ? " HQ" : " NQ") + " at mix " + std::to_string (mix) + " %", changes);
                for (size_t k = 0; k < changes.size(); ++k)
                    EXPECT_NEAR (changes[k], 0.0, mix == 50 ? 1.5 : 2.0)
                        << engineNames[engine] << (hq ? " HQ, mix " : " NQ, mix ") << mix << " %, " << materials()[k].name;
            }
            setParam ("mix", 0.5f);
        }
}

TEST_F (ProcessorLevel, EveryCoresWetAlonePlaysAtTheInputsLevel)
{
    // The default slots by engine and quality, the other cores assigned to
    // Green's normal slot.
    setParam ("mix", 1.0f);
    for (int id = 0; id < numChorusCores; ++id)
    {
        if (id < 10)
            select (id / 2, id % 2 == 1);
        else
            select (0, false, id);
        const auto changes = levelChanges();
        print (std::string ("core ") + getChorusCoreInfo (id).id + " wet", changes);
        for (size_t k = 0; k < changes.size(); ++k)
            EXPECT_NEAR (changes[k], 0.0, 2.0) << getChorusCoreInfo (id).id << ", " << materials()[k].name;
    }
}

namespace
{
/** The limiter's largest reduction over each 2 ms of the material. */
std::vector<float> reductionPer2ms (MarivoluteAudioProcessor& p, const levelmaterial::Buffer& input)
{
    constexpr int window = 96;
    const auto& limiter = p.getDspEngine().getOutputStage().getLimiter();
    juce::MidiBuffer midi;
    auto out = input;
    std::vector<float> reductions;
    for (int start = 0; start + window <= out.getNumSamples(); start += window)
    {
        limiter.clearPeakReduction();
        juce::AudioBuffer<float> part (out.getArrayOfWritePointers(), 2, start, window);
        p.processBlock (part, midi);
        if (start >= settled)
            reductions.push_back (limiter.getPeakReductionDb());
    }
    return reductions;
}
} // namespace

TEST_F (ProcessorLevel, MaterialPeakingAtMinusSixMeetsNoGainReduction)
{
    const levelmaterial::Buffer inputs[] { levelmaterial::sawPad (rate, seconds, -6.0f), levelmaterial::program (rate, seconds, -6.0f),
                                          levelmaterial::vocal (rate, seconds, -6.0f), levelmaterial::drums (rate, seconds, -6.0f) };
    for (int engine = 0; engine < 5; ++engine)
        for (const bool hq : { false, true })
        {
            select (engine, hq);
            std::vector<double> reductions;
            for (const auto& input : inputs)
            {
                processor->prepareToPlay (rate, block);
                play (input);
                reductions.push_back (processor->getDspEngine().getOutputStage().getLimiter().getPeakReductionDb());
                EXPECT_EQ (reductions.back(), 0.0) << engineNames[engine] << (hq ? " HQ, material " : " NQ, material ") << reductions.size();
            }
            print (std::string (engineNames[engine]) + (hq ? " HQ" : " NQ") + " reduction at -6 dBFS", reductions);
        }
}

TEST_F (ProcessorLevel, OnAProgramMixTheLimiterActsInUnderTwoPercentOfWindows)
{
    // -17.6 dBFS RMS, -1 dBFS peaks: the limiter meets only its loudest hits.
    const auto program = levelmaterial::program (rate, seconds);
    for (int engine = 0; engine < 5; ++engine)
        for (const bool hq : { false, true })
        {
            select (engine, hq);
            processor->prepareToPlay (rate, 96);
            const auto reductions = reductionPer2ms (*processor, program);
            const auto acting = std::count_if (reductions.begin(), reductions.end(), [] (float r) { return r > 0.1f; });
            const double percent = 100.0 * (double) acting / (double) reductions.size();
            print (std::string (engineNames[engine]) + (hq ? " HQ" : " NQ") + " limiting, % of 2 ms", { percent });
            EXPECT_LT (percent, 2.0) << engineNames[engine] << (hq ? " HQ" : " NQ");
        }
}

TEST_F (ProcessorLevel, AHundredHertzSineAtMinusSixKeepsItsHarmonicsBelowMinusNinety)
{
    // Green NQ at its defaults: the sweep moves the tone by a few hertz, so
    // each harmonic is taken over 60 Hz around its place, over more than
    // five turns of the 1 Hz sweep (the wet lines up with the dry once a
    // turn).
    juce::AudioBuffer<float> sine (2, (int) (rate * 7.0));
    for (int i = 0; i < sine.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            sine.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 100.0 * i / rate));
    select (0, false);
    const auto out = play (sine);
    const auto p = levelmaterial::powerSpectrum (out, 0, settled, 18);
    const double binHz = rate / 262144.0;
    const auto around = [&] (double hz)
    {
        double sum = 0.0;
        for (auto k = (size_t) ((hz - 30.0) / binHz); k <= (size_t) ((hz + 30.0) / binHz); ++k)
            sum += p[k];
        return sum;
    };
    const double fundamental = around (100.0);
    double worst = -400.0;
    for (int h = 2; h <= 40; ++h)
        worst = std::max (worst, 10.0 * std::log10 (around (100.0 * h) / fundamental));
    print ("Green NQ, 100 Hz at -6 dBFS, worst harmonic", { worst });
    EXPECT_LT (worst, -90.0);
}

TEST_F (ProcessorLevel, AHeldChordSwingsAsMuchAsItWouldWithoutTheLimiter)
{
    // The pad at -1 dBFS against the same pad 20 dB down, where the limiter
    // never acts: the level's spread over 50 ms windows (5th to 95th
    // percentile) differs by at most 0.5 dB.
    const auto swing = [] (const levelmaterial::Buffer& out)
    {
        std::vector<double> levels;
        for (int start = settled; start + 2400 <= out.getNumSamples(); start += 480)
        {
            const juce::AudioBuffer<float> part (const_cast<float* const*> (out.getArrayOfReadPointers()), 2, start, 2400);
            levels.push_back (levelmaterial::rmsDb (part));
        }
        std::sort (levels.begin(), levels.end());
        return levels[levels.size() * 95 / 100] - levels[levels.size() * 5 / 100];
    };
    const auto loud = levelmaterial::sawPad (rate, seconds, -1.0f), quiet = levelmaterial::sawPad (rate, seconds, -21.0f);
    for (int engine = 0; engine < 5; ++engine)
        for (const bool hq : { false, true })
        {
            select (engine, hq);
            processor->prepareToPlay (rate, block);
            const double limited = swing (play (loud));
            processor->prepareToPlay (rate, block);
            const double free = swing (play (quiet));
            print (std::string (engineNames[engine]) + (hq ? " HQ" : " NQ") + " pad swing, limited / free", { limited, free });
            EXPECT_NEAR (limited, free, 0.5) << engineNames[engine] << (hq ? " HQ" : " NQ");
        }
}

TEST_F (ProcessorLevel, PeaksStayNearFullScale)
{
    // A held saw chord, drums and a mix peaking at -1 dBFS, at the defaults:
    // sample peaks at most +0.5 dBFS, true peaks at most +1 dBTP. On the
    // chord the peaks come where the sweep lines the wet up with the dry;
    // the limiter's 1 ms attack lets such single peaks through, so the
    // bound holds by the wet's own peaks.
    const levelmaterial::Buffer inputs[] { levelmaterial::sawPad (rate, seconds), levelmaterial::drums (rate, seconds),
                                          levelmaterial::program (rate, seconds) };
    for (int engine = 0; engine < 5; ++engine)
        for (const bool hq : { false, true })
        {
            select (engine, hq);
            std::vector<double> peaks;
            for (const auto& input : inputs)
            {
                processor->prepareToPlay (rate, block);
                const auto out = play (input);
                const juce::AudioBuffer<float> tail (const_cast<float* const*> (out.getArrayOfReadPointers()), 2, settled, out.getNumSamples() - settled);
                const float samplePeak = juce::Decibels::gainToDecibels (tail.getMagnitude (0, tail.getNumSamples()));
                const float truePeak = levelmaterial::truePeakDb (tail);
                peaks.push_back (samplePeak);
                peaks.push_back (truePeak);
                EXPECT_LE (samplePeak, 0.5f) << engineNames[engine] << (hq ? " HQ" : " NQ");
                EXPECT_LE (truePeak, 1.0f) << engineNames[engine] << (hq ? " HQ" : " NQ");
            }
            print (std::string (engineNames[engine]) + (hq ? " HQ" : " NQ") + " peaks and true peaks", peaks);
        }
}
