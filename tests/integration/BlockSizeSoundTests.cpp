// What is bounced is what was heard: through the built VST3, one input
// rendered at host blocks from 1 to 8192 samples, and at sizes that change
// from call to call, matches the render at 64 samples for every engine in
// both qualities and for every core, also with Rate, Depth, Colour and Mix
// automated at samples every render shares; and one setting played at
// every common sample rate sweeps the same delays at the same times.

#include "IntegrationFixture.h"
#include "../BufferDistance.h"
#include "../ToneDelay.h"

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

using namespace marivolute::host;
using namespace marivolute::host::testing;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int renderLength = 48000;  // 1 s
constexpr int compareFrom = 24000;   // the first 0.5 s may differ

/** The core ids as a state names them, by id. */
constexpr const char* coreNames[] { "lagrange3", "lagrange5", "cubic", "thiran", "bbd", "tape", "phase_warp", "orbit", "linear",
                                    "ensemble", "granular", "formant", "multi_rate", "barber_pole", "flange", "stochastic",
                                    "phase_vocoder" };
constexpr const char* engineNames[] { "Green", "Blue", "Red", "Purple", "Black" };

/** What plays: an engine's own core (core < 0), or a core assigned to every slot. */
struct Voice
{
    int engine = 0;
    bool hq = false;
    int core = -1;
};

std::string voiceName (const Voice& v)
{
    return v.core >= 0 ? std::string ("core_") + coreNames[v.core] : std::string (engineNames[v.engine]) + (v.hq ? "Hq" : "Nq");
}

/** A host value (normalised) set before the block that starts at a sample. */
struct Move
{
    int at;
    const char* id;
    float value;
};

using bufferdistance::distanceDb;
} // namespace

class BlockSizeSound : public MarivoluteVst3
{
protected:
    /** Chooses the voice and the values it starts from; the next prepare
        starts playback at them. */
    void choose (const Voice& voice)
    {
        ASSERT_TRUE (host->setParameter ("engineColor", engineNames[voice.engine]).wasOk());
        ASSERT_TRUE (host->setParameterNormalised ("hq", voice.hq ? 1.0f : 0.0f).wasOk());
        pumpMessages (200);
        if (voice.core >= 0)
        {
            const auto state = host->getState();
            auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
            ASSERT_NE (xml, nullptr);
            juce::String table = "{";
            for (int e = 0; e < 5; ++e)
                table << (e > 0 ? "," : "") << "\"" << juce::String (engineNames[e]).toLowerCase() << "\":{\"nq\":\"" << coreNames[voice.core]
                      << "\",\"hq\":\"" << coreNames[voice.core] << "\"}";
            table << "}";
            xml->setAttribute ("modularCoresEnabled", 1);
            xml->setAttribute ("coreAssignmentsJson", table);
            juce::MemoryBlock changed;
            juce::AudioProcessor::copyXmlToBinary (*xml, changed);
            ASSERT_TRUE (host->setState (changed).wasOk());
            pumpMessages (200);
        }
        ASSERT_TRUE (host->setParameter ("rate", "1.3").wasOk());
        for (const auto& [id, value] : { std::pair { "depth", 0.7f }, std::pair { "color", 0.6f }, std::pair { "mix", 0.6f } })
            ASSERT_TRUE (host->setParameterNormalised (id, value).wasOk()) << id;
        pumpMessages (200);
    }

    /** The same input rendered from a fresh prepare, in blocks cycling
        through sizes, each move landing on the block that starts at its sample. */
    juce::AudioBuffer<float> render (const std::vector<int>& sizes, const std::vector<Move>& moves, double rate = sampleRate,
                                     int length = renderLength)
    {
        int largest = 1;
        for (int s : sizes)
            largest = std::max (largest, s);
        host->prepare (rate, largest);
        juce::AudioBuffer<float> buffer (2, length);
        SignalSpec tones;
        tones.frequency = 347.0;
        generateSignal (tones, 0.3f, rate, buffer);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                buffer.addSample (ch, i, 0.05f * std::sin ((float) i * 0.731f + (float) ch) * std::sin ((float) i * 0.0013f));

        size_t next = 0, index = 0;
        for (int start = 0; start < length; ++index)
        {
            while (next < moves.size() && moves[next].at <= start)
            {
                EXPECT_TRUE (host->setParameterNormalised (moves[next].id, moves[next].value).wasOk());
                ++next;
            }
            int len = std::min (sizes[index % sizes.size()], length - start);
            if (next < moves.size())
                len = std::min (len, moves[next].at - start);
            juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), 2, start, len);
            host->process (part, len);
            start += len;
        }
        return buffer;
    }

    void expectEveryBlockSizeMatches (const Voice& voice, const std::vector<Move>& moves)
    {
        choose (voice);
        const auto reference = render ({ 64 }, moves);
        for (const auto& [ch, rms] : { std::pair { 0, reference.getRMSLevel (0, compareFrom, renderLength - compareFrom) },
                                       std::pair { 1, reference.getRMSLevel (1, compareFrom, renderLength - compareFrom) } })
            ASSERT_GT (rms, 0.01f) << "channel " << ch << " plays";
        const std::vector<std::vector<int>> blocks { { 1 }, { 37 }, { 512 }, { 4096 }, { 8192 }, { 5, 300, 64, 1000, 1, 4096, 13, 512, 127 } };
        for (const auto& sizes : blocks)
        {
            // Each render starts from the same values: the moves of the last one stay behind.
            choose (voice);
            const auto other = render (sizes, moves);
            EXPECT_LT (distanceDb (reference, other, compareFrom), -80.0)
                << voiceName (voice) << " at block " << (sizes.size() == 1 ? juce::String (sizes[0]) : juce::String ("changing"))
                << (moves.empty() ? "" : " with automation");
        }
    }
};

class EveryVoiceBlockSize : public BlockSizeSound, public ::testing::WithParamInterface<Voice>
{
};

TEST_P (EveryVoiceBlockSize, EveryHostBlockSoundsLikeBlock64)
{
    expectEveryBlockSizeMatches (GetParam(), {});
}

std::vector<Voice> everyVoice()
{
    std::vector<Voice> voices;
    for (int e = 0; e < 5; ++e)
        for (bool hq : { false, true })
            voices.push_back ({ e, hq, -1 });
    for (int c = 0; c < 17; ++c)
        voices.push_back ({ 0, false, c });
    return voices;
}

INSTANTIATE_TEST_SUITE_P (AllVoices, EveryVoiceBlockSize, ::testing::ValuesIn (everyVoice()),
                          [] (const auto& info) { return voiceName (info.param); });

class EveryEngineAutomated : public BlockSizeSound, public ::testing::WithParamInterface<Voice>
{
};

TEST_P (EveryEngineAutomated, AutomationLandsAtTheSameSampleAtEveryHostBlock)
{
    expectEveryBlockSizeMatches (GetParam(), { { 26000, "rate", 0.8f },
                                               { 31111, "depth", 0.25f },
                                               { 36001, "color", 0.1f },
                                               { 41234, "mix", 0.9f },
                                               { 44000, "rate", 0.3f } });
}

std::vector<Voice> everyEngine()
{
    auto voices = everyVoice();
    voices.resize (10);
    return voices;
}

INSTANTIATE_TEST_SUITE_P (AllEngines, EveryEngineAutomated, ::testing::ValuesIn (everyEngine()),
                          [] (const auto& info) { return voiceName (info.param); });

class EveryEngineSampleRate : public BlockSizeSound, public ::testing::WithParamInterface<Voice>
{
};

// One setting played at 44.1 to 192 kHz: the wet tone sweeps the same
// delays at the same moments, period by period, as at 48 kHz.
TEST_P (EveryEngineSampleRate, EveryRateSweepsTheSameDelaysAtTheSameTimes)
{
    const auto voice = GetParam();
    constexpr double seconds = 2.0, compareFromSeconds = 0.5;
    std::vector<std::vector<double>> sweeps;
    std::vector<double> rates { 48000.0, 44100.0, 88200.0, 96000.0, 192000.0 };
    for (double rate : rates)
    {
        choose (voice);
        ASSERT_TRUE (host->setParameterNormalised ("mix", 1.0f).wasOk());
        pumpMessages (100);
        host->prepare (rate, 512);
        const int length = (int) (seconds * rate);
        juce::AudioBuffer<float> buffer (2, length);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                buffer.setSample (ch, i, 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 300.0 * i / rate));
        for (int start = 0; start < length; start += 512)
        {
            juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), 2, start, std::min (512, length - start));
            host->process (part, part.getNumSamples());
        }
        auto left = tonedelay::delaysMs (buffer, 0, rate, 300.0, host->getLatencySamples());
        const auto right = tonedelay::delaysMs (buffer, 1, rate, 300.0, host->getLatencySamples());
        left.insert (left.end(), right.begin(), right.end());
        sweeps.push_back (std::move (left));
    }

    const auto& reference = sweeps[0];
    const size_t perChannel = reference.size() / 2, from = (size_t) (compareFromSeconds * 300.0);
    double lo = 1e9, hi = -1e9;
    for (size_t k = from; k < perChannel; ++k)
    {
        lo = std::min (lo, reference[k]);
        hi = std::max (hi, reference[k]);
    }
    ASSERT_GT (hi - lo, 0.2) << "the tone is swept (ms)";
    for (size_t r = 1; r < sweeps.size(); ++r)
    {
        ASSERT_EQ (sweeps[r].size(), reference.size());
        // Apart by whole periods of the tone is the same phase: where the
        // tone nearly cancels, its phase may be unwrapped a turn either way.
        double worst = 0.0, sum = 0.0;
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t k = from; k < perChannel; ++k)
            {
                const double apart = std::abs (std::remainder (sweeps[r][ch * perChannel + k] - reference[ch * perChannel + k], 1000.0 / 300.0));
                worst = std::max (worst, apart);
                sum += apart * apart;
            }
        const double rms = std::sqrt (sum / (double) (2 * (perChannel - from)));
        EXPECT_LT (worst, 0.02 * (hi - lo)) << voiceName (voice) << " at " << rates[r] << " Hz: " << worst << " ms (rms " << rms
                                           << ") apart in a sweep of " << (hi - lo) << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P (AllEngines, EveryEngineSampleRate, ::testing::ValuesIn (everyEngine()),
                          [] (const auto& info) { return voiceName (info.param); });
