// What the first block costs when the host starts playing or locates: the
// engine then works out where the timeline puts its LFO, clocks and glides,
// and lets go of what it heard before. Each round plays a few blocks with the
// host stopped, then hands the position at 4 s and times that block alone,
// then a few steady blocks for comparison. 64-sample blocks, at 48 and
// 192 kHz, for every engine in NQ and HQ.

#include "DSP/ChorusDspEngine.h"
#include "DSP/Stages/CoreSwitcher.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr int startBlock = 64;
constexpr int startChannels = 2;
const char* const startEngineNames[] = { "Green", "Blue", "Red", "Purple", "Black" };

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_FirstPositionedBlock (benchmark::State& state)
{
    const int engineIndex = (int) state.range (0);
    const bool hq = state.range (1) != 0;
    const double rate = (double) state.range (2);

    ChorusDspEngine engine;
    engine.setRate (0.6f);
    engine.setDepth (0.7f);
    engine.setColor (0.6f);
    engine.setMix (0.6f);
    engine.setEngineIndex (engineIndex);
    engine.setHqEnabled (hq);
    engine.prepare ({ rate, 4096, (juce::uint32) startChannels });

    juce::AudioBuffer<float> buffer (startChannels, startBlock);
    std::mt19937 gen (5);
    std::uniform_real_distribution<float> dist (-0.3f, 0.3f);
    const auto fill = [&]
    {
        for (int ch = 0; ch < startChannels; ++ch)
            for (int i = 0; i < startBlock; ++i)
                buffer.setSample (ch, i, dist (gen));
    };
    const auto block = [&] { engine.process (buffer.getArrayOfWritePointers(), startChannels, 0, startBlock); };
    using clock = std::chrono::steady_clock;
    const auto seconds = [] (clock::time_point a, clock::time_point b) { return std::chrono::duration<double> (b - a).count(); };

    // Settles the engine (its switch to the asked core, its first buffers).
    for (int i = 0; i < (int) (rate / startBlock); ++i)
    {
        fill();
        block();
    }

    std::vector<double> firsts, steadies;
    const auto start = (int64_t) (4.0 * rate);
    for (auto _ : state)
    {
        HostPosition stopped;
        for (int i = 0; i < 8; ++i)
        {
            engine.setHostPosition (stopped);
            fill();
            block();
        }
        HostPosition position;
        position.playing = position.hasSample = true;
        position.sample = start;
        engine.setHostPosition (position);
        fill();
        const auto t0 = clock::now();
        block();
        const auto t1 = clock::now();
        firsts.push_back (seconds (t0, t1));
        state.SetIterationTime (seconds (t0, t1));

        for (int i = 1; i <= 16; ++i)
        {
            position.sample = start + i * startBlock;
            engine.setHostPosition (position);
            fill();
            const auto s0 = clock::now();
            block();
            if (i > 8)
                steadies.push_back (seconds (s0, clock::now()));
        }
    }
    state.counters["first_us"] = 1.0e6 * median (firsts);
    state.counters["steady_us"] = 1.0e6 * median (steadies);
    state.counters["block_us"] = 1.0e6 * startBlock / rate;
    state.SetLabel (juce::String (startEngineNames[engineIndex]).toStdString() + (hq ? " HQ " : " NQ ")
                    + std::to_string ((int) rate / 1000) + " kHz");
}

/** The same from a freshly prepared engine: a few blocks with no position,
    then the first with one, as a session's first playback start meets it. */
void BM_FirstPositionedBlockFresh (benchmark::State& state)
{
    const int engineIndex = (int) state.range (0);
    const bool hq = state.range (1) != 0;
    const double rate = (double) state.range (2);
    juce::AudioBuffer<float> buffer (startChannels, startBlock);
    std::vector<double> firsts;
    for (auto _ : state)
    {
        auto engine = std::make_unique<ChorusDspEngine>();
        engine->setRate (0.6f);
        engine->setDepth (0.7f);
        engine->setColor (0.6f);
        engine->setMix (0.6f);
        engine->setEngineIndex (engineIndex);
        engine->setHqEnabled (hq);
        engine->prepare ({ rate, 4096, (juce::uint32) startChannels });
        std::mt19937 gen (5);
        std::uniform_real_distribution<float> dist (-0.3f, 0.3f);
        for (int i = 0; i < 5; ++i)
        {
            for (int ch = 0; ch < startChannels; ++ch)
                for (int j = 0; j < startBlock; ++j)
                    buffer.setSample (ch, j, dist (gen));
            if (i == 4)
            {
                HostPosition position;
                position.playing = position.hasSample = true;
                position.sample = (int64_t) (4.0 * rate);
                engine->setHostPosition (position);
            }
            const auto t0 = std::chrono::steady_clock::now();
            engine->process (buffer.getArrayOfWritePointers(), startChannels, 0, startBlock);
            const auto t1 = std::chrono::steady_clock::now();
            if (i == 4)
            {
                firsts.push_back (std::chrono::duration<double> (t1 - t0).count());
                state.SetIterationTime (firsts.back());
            }
        }
    }
    state.counters["first_us"] = 1.0e6 * median (firsts);
    state.SetLabel (juce::String (startEngineNames[engineIndex]).toStdString() + (hq ? " HQ " : " NQ ")
                    + std::to_string ((int) rate / 1000) + " kHz, fresh");
}

void startArgs (benchmark::internal::Benchmark* bm)
{
    for (int e = 0; e < CoreSwitcher::numEngines; ++e)
        for (int hq = 0; hq < 2; ++hq)
            for (int rate : { 48000, 192000 })
                bm->Args ({ e, hq, rate });
}
} // namespace

BENCHMARK (BM_FirstPositionedBlock)->Apply (startArgs)->UseManualTime()->Iterations (40)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_FirstPositionedBlockFresh)->Apply (startArgs)->UseManualTime()->Iterations (12)->Unit (benchmark::kMicrosecond);
