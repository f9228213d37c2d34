// What is bounced is what was heard: through the built VST3, one input
// rendered at host blocks from 1 to 8192 samples, and at sizes that change
// from call to call, matches the render at 64 samples for every engine in
// both qualities and for every core, also with Rate, Depth, Colour and Mix
// automated at samples every render shares; and one setting played at
// every common sample rate sweeps the same delays at the same times, the
// phase vocoder lagging by the time it tells the host and moving a tone by
// the same cents.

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
            auto xml = pluginState (state);
            ASSERT_NE (xml, nullptr);
            juce::String table = "{";
            for (int e = 0; e < 5; ++e)
                table << (e > 0 ? "," : "") << "\"" << juce::String (engineNames[e]).toLowerCase() << "\":{\"nq\":\"" << coreNames[voice.core]
                      << "\",\"hq\":\"" << coreNames[voice.core] << "\"}";
            table << "}";
            xml->setAttribute ("modularCoresEnabled", 1);
            xml->setAttribute ("coreAssignmentsJson", table);
            ASSERT_TRUE (host->setState (withPluginState (state, *xml)).wasOk());
            pumpMessages (200);
            const auto taken = pluginState (host->getState());
            ASSERT_NE (taken, nullptr);
            ASSERT_EQ (taken->getIntAttribute ("modularCoresEnabled"), 1) << "the plug-in took the core assignments";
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

namespace
{
/** The rates a host commonly runs at, with the phase vocoder's frame at each:
    the power of two nearest 23.2 ms. */
struct RateFrame
{
    double rate;
    int frame;
};
constexpr RateFrame phaseVocoderFrames[] { { 44100.0, 1024 }, { 48000.0, 1024 }, { 96000.0, 2048 }, { 192000.0, 4096 } };

/** Four tones between 0.7 and 1.5 kHz under a Gaussian envelope (sigma 40 ms)
    centred at 0.3 s, peaking near -12 dBFS: far below the limiter's knee at
    any mix, and clear of the input and output filters' phase turns. */
juce::AudioBuffer<float> toneBurst (double rate, int length)
{
    juce::AudioBuffer<float> b (2, length);
    const double centre = 0.3 * rate, sigma = 0.04 * rate;
    for (int i = 0; i < length; ++i)
    {
        const double env = std::exp (-0.5 * std::pow ((i - centre) / sigma, 2.0));
        double x = 0.0;
        for (const double f : { 701.0, 907.0, 1181.0, 1459.0 })
            x += std::sin (juce::MathConstants<double>::twoPi * f * i / rate + f);
        for (int ch = 0; ch < 2; ++ch)
            b.setSample (ch, i, (float) (0.06 * env * x));
    }
    return b;
}

/** The lag (0 .. maxLag) at which b best matches a, over a's samples [from, to). */
int bestLag (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel, int from, int to, int maxLag)
{
    int best = 0;
    double bestSum = -1e300;
    const float* x = a.getReadPointer (channel);
    const float* y = b.getReadPointer (channel);
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double sum = 0.0;
        for (int i = from; i < to && i + lag < b.getNumSamples(); ++i)
            sum += (double) x[i] * y[i + lag];
        if (sum > bestSum)
        {
            bestSum = sum;
            best = lag;
        }
    }
    return best;
}

/** Where a spectral peak lies (cents from f, searched from lo to hi cents),
    from a Hann-windowed transform of a channel's samples [from, end). */
double peakCents (const juce::AudioBuffer<float>& b, int channel, double rate, double f, double lo, double hi, int from)
{
    const int n = b.getNumSamples() - from;
    std::vector<double> windowed ((size_t) n);
    for (int i = 0; i < n; ++i)
        windowed[(size_t) i] = (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / n)) * b.getSample (channel, from + i);
    double best = lo, bestMagnitude = -1.0;
    for (double cents = lo; cents <= hi; cents += 0.25)
    {
        const double w = juce::MathConstants<double>::twoPi * f * std::pow (2.0, cents / 1200.0) / rate;
        const std::complex<double> turn (std::cos (w), -std::sin (w));
        std::complex<double> sum, phasor (1.0, 0.0);
        for (int i = 0; i < n; ++i)
        {
            sum += windowed[(size_t) i] * phasor;
            phasor *= turn;
        }
        if (std::abs (sum) > bestMagnitude)
        {
            bestMagnitude = std::abs (sum);
            best = cents;
        }
    }
    return best;
}
} // namespace

class PhaseVocoderAtEveryRate : public BlockSizeSound
{
protected:
    /** The input through the phase vocoder at a mix, from a fresh prepare. */
    juce::AudioBuffer<float> play (const juce::AudioBuffer<float>& input, double rate, float mix)
    {
        choose ({ 0, false, 16 });
        EXPECT_TRUE (host->setParameterNormalised ("mix", mix).wasOk());
        pumpMessages (100);
        host->release();
        host->prepare (rate, 512);
        auto buffer = input;
        host->process (buffer, 512);
        return buffer;
    }

    /** The latency the host was told, once it is the expected one. A change
        the first block takes is told from the plug-in's message loop, on its
        own timer, so on a busy machine it may arrive some time after the
        block; the wait is a safety net, never a timing assumption. */
    int toldLatency (int expected)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;
        int told = host->getLatencySamples();
        while (told != expected && juce::Time::getMillisecondCounter() < deadline)
        {
            pumpMessages (50);
            told = host->getLatencySamples();
        }
        return told;
    }
};

// The frame is a time: at every rate the host is told the lag the wet
// signal really has, and the dry signal meets it both in the mix (no comb at
// 50 %) and in bypass.
TEST_F (PhaseVocoderAtEveryRate, TheHostIsToldTheLagAndTheDryMeetsTheWet)
{
    for (const auto& c : phaseVocoderFrames)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz");
        const int length = (int) (0.6 * c.rate);
        const auto input = toneBurst (c.rate, length);

        const auto wet = play (input, c.rate, 1.0f);
        const int latency = toldLatency (c.frame);
        EXPECT_EQ (latency, c.frame); // one frame
        // The two voices beat, so the wet's energy is centred on its lag only
        // to within a fraction of a hop (the vocoder's own grid).
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (tonedelay::energyCentre (wet, ch) - tonedelay::energyCentre (input, ch), latency, c.frame / 8) << "wet, channel " << ch;

        // At 50 % the dry and the wet each play at sin 45 degrees: what the
        // wet did not play is the dry, and it lies where the wet does.
        auto dry = play (input, c.rate, 0.5f);
        for (int ch = 0; ch < 2; ++ch)
        {
            juce::FloatVectorOperations::addWithMultiply (dry.getWritePointer (ch), wet.getReadPointer (ch), -std::sqrt (0.5f), length);
            const int from = (int) (0.18 * c.rate), to = (int) (0.42 * c.rate);
            EXPECT_NEAR (bestLag (input, dry, ch, from, to, 2 * c.frame), latency, 0.00005 * c.rate) << "dry at 50 %, channel " << ch;
        }

        const auto bypassed = play (input, c.rate, 0.0f);
        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = latency + 512; i < length; ++i)
                worst = std::max (worst, std::abs (bypassed.getSample (ch, i) - input.getSample (ch, i - latency)));
        EXPECT_LT (worst, 1.0e-6f) << "mix 0 is the input, later by the latency";
    }
}

// The frame is a time: a sine is moved by the same cents at every rate.
TEST_F (PhaseVocoderAtEveryRate, ASineIsMovedByTheSameCentsAtEveryRate)
{
    constexpr double tone = 2000.0;
    std::vector<std::pair<double, double>> moved; // cents up, cents down
    for (const auto& c : phaseVocoderFrames)
    {
        const int length = (int) (1.5 * c.rate);
        juce::AudioBuffer<float> input (2, length);
        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < 2; ++ch)
                input.setSample (ch, i, 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * tone * i / c.rate));
        const auto out = play (input, c.rate, 1.0f);
        moved.emplace_back (peakCents (out, 0, c.rate, tone, 3.0, 60.0, (int) (0.5 * c.rate)),
                            peakCents (out, 0, c.rate, tone, -60.0, -3.0, (int) (0.5 * c.rate)));
    }
    const auto [up48, down48] = moved[1];
    EXPECT_GT (up48, 5.0);
    EXPECT_LT (down48, -5.0);
    for (size_t r = 0; r < moved.size(); ++r)
    {
        EXPECT_NEAR (moved[r].first, up48, 1.0) << phaseVocoderFrames[r].rate << " Hz, the voice moved up";
        EXPECT_NEAR (moved[r].second, down48, 1.0) << phaseVocoderFrames[r].rate << " Hz, the voice moved down";
    }
}
