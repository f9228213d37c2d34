// Speed of the stages around every core, each on its own: stereo at 48 kHz,
// 512-sample blocks, program material at the level of the engine benchmark's
// (the limiter's knee is rarely reached). `rtf` is audio seconds per CPU second.

#include "DSP/Stages/ColourStages.h"
#include "DSP/Stages/OutputStage.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>

namespace
{
constexpr double stageRate = 48000.0;
constexpr int stageBlock = 512;

juce::AudioBuffer<float> programMaterial()
{
    juce::AudioBuffer<float> input (2, (int) stageRate);
    std::mt19937 gen (11);
    std::uniform_real_distribution<float> dist (-0.3f, 0.3f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (ch, i, dist (gen) * (0.5f + 0.5f * std::sin ((float) i * 0.0005f)));
    return input;
}

/** Copies the next block of the material into work; returns it as a block. */
juce::dsp::AudioBlock<float> nextBlock (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& work, int& position)
{
    if (position + stageBlock > input.getNumSamples())
        position = 0;
    for (int ch = 0; ch < 2; ++ch)
        work.copyFrom (ch, 0, input, ch, position, stageBlock);
    position += stageBlock;
    return juce::dsp::AudioBlock<float> (work);
}

void reportRate (benchmark::State& state)
{
    state.counters["rtf"] = benchmark::Counter ((double) state.iterations() * stageBlock / stageRate, benchmark::Counter::kIsRate);
}

/** Limiter, trim, output low-pass and width with the controls at rest (width 1.2). */
void BM_OutputStageAtRest (benchmark::State& state)
{
    using AC = juce::dsp::IIR::ArrayCoefficients<float>;
    OutputStage stage;
    stage.prepare ({ stageRate, (juce::uint32) stageBlock, 2 }, 1024,
                   new BiquadCoefficients (AC::makeLowPass (stageRate, 20000.0f, 0.707f)), false);
    stage.setWidth (1.2f);
    stage.reset (false);
    const auto input = programMaterial();
    juce::AudioBuffer<float> work (2, stageBlock);
    int position = 0;
    for (auto _ : state)
    {
        stage.process (nextBlock (input, work, position), false);
        benchmark::DoNotOptimize (work.getReadPointer (0));
    }
    reportRate (state);
}

/** The colour-driven saturation after the saturating cores, at colour 0.5,
    the colour held over the block (0) or given per sample (1). */
void BM_SaturationStage (benchmark::State& state)
{
    const bool perSample = state.range (0) != 0;
    std::vector<float> colour ((size_t) stageBlock, 0.5f);
    CoreContext context;
    context.subBlockColour = context.currentColour = 0.5f;
    context.colour = perSample ? colour.data() : nullptr;
    context.bufferLength = perSample ? stageBlock : 0;
    const auto& info = getChorusCoreInfo (4);
    const auto input = programMaterial();
    juce::AudioBuffer<float> work (2, stageBlock);
    int position = 0;
    for (auto _ : state)
    {
        ColourStages::saturate (info, context, nextBlock (input, work, position));
        benchmark::DoNotOptimize (work.getReadPointer (0));
    }
    reportRate (state);
}
} // namespace

BENCHMARK (BM_OutputStageAtRest)->MinTime (0.3);
BENCHMARK (BM_SaturationStage)->Arg (0)->Arg (1)->MinTime (0.3);
