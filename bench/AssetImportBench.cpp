#include "Assets/UserAssetStore.h"
#include "Create/Model/CreateSession.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

// What the worker of a My Assets import does with the largest picture the
// size rules let through, an 8192 x 8192 JPEG: one read, one decode, the
// layout check, the PNG conversion and the store write. The message thread
// only starts the job and takes its answer.

namespace
{
juce::File largestLegalJpeg()
{
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("bench-8192.jpg");
    if (file.existsAsFile())
        return file;
    juce::Image picture (juce::Image::RGB, 8192, 8192, false, juce::SoftwareImageType());
    {
        juce::Graphics g (picture);
        g.setGradientFill (juce::ColourGradient (juce::Colours::teal, 0.0f, 0.0f, juce::Colours::orange, 8192.0f, 8192.0f, false));
        g.fillAll();
    }
    juce::FileOutputStream out (file);
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.85f);
    if (out.openedOk())
        jpeg.writeImageToStream (picture, out);
    return file;
}

void BM_AssetImportLargestLegalJpeg (benchmark::State& state)
{
    benchsupport::useScratchFolders();
    const auto source = largestLegalJpeg();
    marivolute::EngineAssetRef ref;
    ref.role = "library_asset";
    ref.layout = "single";
    for (auto _ : state)
    {
        state.PauseTiming();
        marivolute::getUserAssetsFolder().deleteRecursively();
        state.ResumeTiming();
        const auto error = CreateSession::storeAssetFile (source, ref).error;
        if (error.isNotEmpty())
            state.SkipWithError (error.toRawUTF8());
    }
    state.counters["source_MiB"] = (double) source.getSize() / (1024.0 * 1024.0);
}
} // namespace

BENCHMARK (BM_AssetImportLargestLegalJpeg)->Unit (benchmark::kMillisecond)->Iterations (3);
