#include "CatalogueChainModule.h"
#include "Create/Model/LaneRecipe.h"
#include "Create/Stages/ModulePartImages.h"
#include "Create/Stages/StageVisual.h"
#include "Util/PngImage.h"

#include <BinaryData.h>
#include <benchmark/benchmark.h>

#include <cmath>

// The sound chain repaints its stage picture on its 30 Hz timer. These are
// one paint of each catalogue module's picture and of each generic view at
// the picture size of the default 380 x 640 panel's Visual view, and the
// decoding the part images need on their first use.

namespace
{
using namespace marivolute::create;

constexpr int pictureWidth = 352, pictureHeight = 206;

CreateLiveAnalysis busyAnalysis()
{
    CreateLiveAnalysis live;
    live.valid = true;
    live.inputLevelDb = -12.0f;
    live.wetLevelDb = -15.0f;
    live.outputLevelDb = -11.0f;
    for (int i = 0; i < CreateLiveAnalysis::curveSize; ++i)
    {
        live.lfoLeft[i] = std::sin ((float) i * 0.05f);
        live.lfoRight[i] = std::cos ((float) i * 0.05f);
        live.delayCurve[i] = 7.0f + 2.0f * std::sin ((float) i * 0.03f);
    }
    for (int i = 0; i < CreateLiveAnalysis::spectrumSize; ++i)
        live.spectrum[i] = 0.6f - 0.004f * (float) i;
    for (int i = 0; i < CreateLiveAnalysis::transferSize; ++i)
        live.transferY[i] = std::tanh (2.0f * (2.0f * (float) i / 95.0f - 1.0f));
    return live;
}

void paintLoop (benchmark::State& state, const SoundChainModule& module, const CreateLiveAnalysis& live)
{
    juce::Image image (juce::Image::ARGB, pictureWidth, pictureHeight, true, juce::SoftwareImageType());
    float phase = 0.0f;
    for (auto _ : state)
    {
        juce::Graphics g (image);
        paintStageVisual (g, { 0, 0, pictureWidth, pictureHeight }, module, module.params, live, phase);
        phase += 0.12f;
    }
}

void BM_StageModulePicture (benchmark::State& state)
{
    const auto& module = getSoundModuleCatalogue()[(size_t) state.range (0)];
    paintLoop (state, marivolute::render::catalogueChainModule (module), {});
    state.SetLabel (module.id.toStdString());
}

void BM_StageGenericView (benchmark::State& state)
{
    const char* keys[] = { "motion_curve", "delay_voice", "transfer_curve", "blend_meter", "spectrum" };
    SoundChainModule view;
    view.stageName = "Voice";
    view.visualizerKey = keys[state.range (0)];
    const bool live = state.range (1) != 0;
    paintLoop (state, view, live ? busyAnalysis() : CreateLiveAnalysis {});
    state.SetLabel (std::string (keys[state.range (0)]) + (live ? " live" : " idle"));
}

void BM_StageBloomResponse (benchmark::State& state)
{
    const bool live = state.range (0) != 0;
    paintLoop (state, marivolute::render::catalogueChainModule (*findSoundModule ("character.bloom")),
               live ? busyAnalysis() : CreateLiveAnalysis {});
    state.SetLabel (live ? "live" : "idle");
}

/** What the part images' first use costs: looking up and decoding the ten
    embedded PNGs into ARGB images, and the memory the decoded pixels hold. */
void BM_ModulePartImagesDecode (benchmark::State& state)
{
    double pixelBytes = 0.0;
    for (auto _ : state)
    {
        pixelBytes = 0.0;
        for (int kind = 1; kind <= 10; ++kind)
        {
            int size = 0;
            const auto* data = BinaryData::getNamedResource (modulePartResourceName (kind), size);
            auto image = marivolute::decodePngImage (data, (size_t) size, 1024).convertedToFormat (juce::Image::ARGB);
            pixelBytes += (double) image.getWidth() * image.getHeight() * 4.0;
            benchmark::DoNotOptimize (image);
        }
    }
    state.counters["decoded_KiB"] = pixelBytes / 1024.0;
}
} // namespace

BENCHMARK (BM_StageModulePicture)->Unit (benchmark::kMicrosecond)->DenseRange (0, 41);
BENCHMARK (BM_StageGenericView)->Unit (benchmark::kMicrosecond)->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 0, 1 } });
BENCHMARK (BM_StageBloomResponse)->Unit (benchmark::kMicrosecond)->Arg (0)->Arg (1);
BENCHMARK (BM_ModulePartImagesDecode)->Unit (benchmark::kMicrosecond);
