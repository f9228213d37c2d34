// Speed of the output limiter alone: stereo at 48 kHz in 512-sample blocks,
// on material below its knee (arg 0: the usual case) and on a pad it limits
// all the time (arg 1). `rtf` is audio seconds per CPU second.
// BM_LimiterWakes: the one block over the knee after a quiet stretch longer
// than the history, when the followers catch up on all they kept.

#include "DSP/Stages/Limiter.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>

namespace
{
constexpr double limiterRate = 48000.0;
constexpr int limiterBlock = 512;

juce::AudioBuffer<float> limiterMaterial (bool loud)
{
    juce::AudioBuffer<float> input (2, (int) limiterRate);
    std::mt19937 gen (5);
    std::uniform_real_distribution<float> dist (-0.3f, 0.3f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const float phase = (float) i * (110.0f + 0.4f * (float) ch) / (float) limiterRate;
            const float saw = 2.0f * (phase - std::floor (phase)) - 1.0f;
            input.setSample (ch, i, loud ? 1.7f * saw + dist (gen) : dist (gen) * (0.5f + 0.5f * std::sin ((float) i * 0.0005f)));
        }
    return input;
}

void BM_Limiter (benchmark::State& state)
{
    const int kind = (int) state.range (0);
    Limiter limiter;
    limiter.prepare (limiterRate, 2);
    const auto input = limiterMaterial (kind == 1);
    juce::AudioBuffer<float> work (2, limiterBlock);
    int position = 0;
    for (auto _ : state)
    {
        if (position + limiterBlock > input.getNumSamples())
            position = 0;
        for (int ch = 0; ch < 2; ++ch)
            work.copyFrom (ch, 0, input, ch, position, limiterBlock);
        position += limiterBlock;
        limiter.process (juce::dsp::AudioBlock<float> (work));
        benchmark::DoNotOptimize (work.getReadPointer (0));
    }
    state.counters["rtf"] = benchmark::Counter ((double) state.iterations() * limiterBlock / limiterRate, benchmark::Counter::kIsRate);
    state.SetLabel (kind == 0 ? "below the knee" : "limiting");
}
} // namespace

BENCHMARK (BM_Limiter)->Arg (0)->Arg (1)->MinTime (0.3);

void BM_LimiterWakes (benchmark::State& state)
{
    Limiter limiter;
    limiter.prepare (limiterRate, 2);
    const auto quiet = limiterMaterial (false), loud = limiterMaterial (true);
    juce::AudioBuffer<float> work (2, limiterBlock);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int start = 0; start + limiterBlock <= 3 * (int) limiterRate; start += limiterBlock)
        {
            const int from = start % (quiet.getNumSamples() - limiterBlock);
            for (int ch = 0; ch < 2; ++ch)
                work.copyFrom (ch, 0, quiet, ch, from, limiterBlock);
            limiter.process (juce::dsp::AudioBlock<float> (work));
        }
        for (int ch = 0; ch < 2; ++ch)
            work.copyFrom (ch, 0, loud, ch, 0, limiterBlock);
        state.ResumeTiming();
        limiter.process (juce::dsp::AudioBlock<float> (work));
        benchmark::DoNotOptimize (work.getReadPointer (0));
    }
    state.SetLabel ("a loud block after 3 s below the knee");
}

BENCHMARK (BM_LimiterWakes)->Iterations (20)->Unit (benchmark::kMicrosecond);
