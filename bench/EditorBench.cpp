#include "Assets/ArtStore.h"
#include "Assets/AssetRepository.h"
#include "Editor/PluginEditor.h"
#include "Platform/Platform.h"
#include "Processor/PluginProcessor.h"
#include "UI/CustomLookAndFeel.h"
#include "UI/SkinPacks.h"

#include "BenchMessageLoop.h"
#include "BenchSupport.h"
#include "UserArtFixture.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <ctime>
#include <malloc.h>
#include <memory>

// The editor over a real processor with the generated asset pack
// (MARIVOLUTE_ASSET_PACK_DIR overrides it): the first opening in a process,
// with the time until the active colour's theme and then all five are in
// place, the constructor again with warm caches, and twenty open/close
// cycles. The art is decoded once per process into the process-wide caches,
// so run these on their own and in their order
// (--benchmark_filter=BM_Editor): the first one refuses warm caches.

namespace
{
using benchsupport::drainMessages;
using benchsupport::nowMs;
using benchsupport::paintOnce;
using benchsupport::pointAtGeneratedPack;
using benchsupport::residentBytes;
using benchsupport::useScratchFolders;

constexpr double mebibyte = 1024.0 * 1024.0;

/** CPU time of the calling thread (the message thread here), in ms. */
double threadCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

/** Heap bytes in use (glibc's count). */
long editorHeapInUse() { return (long) mallinfo2().uordblks; }

/** The longest single message the loop below delivered (how long the
    host's message thread was busy at a time). */
double editorLongestMessageMs = 0.0;

bool pumpEditorUntil (const std::function<bool()>& done) { return benchsupport::pumpUntil (done, &editorLongestMessageMs); }

bool artIsCold()
{
    return marivolute::ArtStore::getInstance().getMakeCount() == 0 && AssetRepository::getInstance().getMemoryUse().images == 0;
}

std::unique_ptr<MarivolutePluginEditor> openBenchEditor (MarivoluteAudioProcessor& processor)
{
    return std::unique_ptr<MarivolutePluginEditor> (dynamic_cast<MarivolutePluginEditor*> (processor.createEditor()));
}

/** The elapsed milliseconds of the last load-trace record of an event, or -1. */
double tracedMs (const juce::String& event)
{
    const auto text = marivolute::platform::getConfigDirectory().getChildFile ("load_trace.ndjson").loadFileAsString();
    double ms = -1.0;
    for (int start = 0;;)
    {
        const int end = text.indexOf (start, "}\n");
        if (end < 0)
            break;
        const auto record = juce::JSON::parse (text.substring (start, end + 1));
        if (record["event"].toString() == event)
            ms = (double) record["elapsedMs"];
        start = end + 2;
    }
    return ms;
}

/** What the process keeps of the art: the asset repository's decodes and
    file bytes, the art store's packed pieces and the pixels of the pieces
    someone shows. */
void reportCaches (benchmark::State& state)
{
    const auto use = AssetRepository::getInstance().getMemoryUse();
    state.counters["cached_images"] = use.images;
    state.counters["cached_pixel_MiB"] = (double) use.pixelBytes / mebibyte;
    state.counters["cached_file_MiB"] = (double) use.fileBytes / mebibyte;
    const auto art = marivolute::ArtStore::getInstance().getMemoryUse();
    state.counters["packed_MiB"] = (double) art.packedBytes / mebibyte;
    state.counters["shown_MiB"] = (double) art.expandedBytes / mebibyte;
}

// The first editor of a process, engine 0 (Green) active, caches cold: the
// constructor (it only asks workers for the active colour's art), then the first paint
// straight after it and the messages of the preload thread until the active
// theme (the editor's own "editor_active_theme_ready_ms") is in place and
// all five colours are readied (packed), all from before the constructor.
// Resident memory after opening and after the preload, counted from the
// same point (the processor already exists).
void BM_EditorFirstOpen (benchmark::State& state)
{
    useScratchFolders();
    pointAtGeneratedPack();
    auto processor = std::make_unique<MarivoluteAudioProcessor>();
    if (! artIsCold())
    {
        state.SkipWithError ("the skin art is already decoded: run with --benchmark_filter=BM_Editor");
        return;
    }

    for (auto _ : state)
    {
        const long before = residentBytes();
        const double start = nowMs(), startCpu = threadCpuMs();
        auto editor = openBenchEditor (*processor);
        const double constructed = nowMs(), constructedCpu = threadCpuMs();
        if (editor == nullptr)
        {
            state.SkipWithError ("no editor");
            return;
        }

        // The art decodes on workers behind the loading screen; the host's
        // message thread only delivers the finished colours.
        editorLongestMessageMs = 0.0;
        if (! pumpEditorUntil ([&] { return ! editor->isSkinArtPending(); }))
        {
            state.SkipWithError ("the skin art never arrived");
            return;
        }
        const double fullSkin = nowMs();
        if (marivolute::ArtStore::getInstance().getMemoryUse().expanded == 0)
        {
            state.SkipWithError ("the generated asset pack was not found");
            return;
        }
        const long opened = residentBytes();

        editor->finishLoadingScreen();
        const double paintStart = nowMs();
        paintOnce (*editor);
        const double firstPaintMs = nowMs() - paintStart;
        if (! pumpEditorUntil ([&] { return tracedMs ("editor_active_theme_ready_ms") >= 0.0; }))
        {
            state.SkipWithError ("the active theme never arrived");
            return;
        }
        const double activeReady = nowMs();
        if (! pumpEditorUntil ([&] { return editor->isPreloadFinished(); }))
        {
            state.SkipWithError ("the preload did not finish");
            return;
        }
        const double allFive = nowMs();
        const long preloaded = residentBytes();

        state.counters["ctor_ms"] = constructed - start;
        state.counters["ctor_cpu_ms"] = constructedCpu - startCpu;
        state.counters["full_skin_ms"] = fullSkin - start;
        state.counters["first_paint_ms"] = firstPaintMs;
        state.counters["longest_message_ms"] = editorLongestMessageMs;
        state.counters["active_theme_ready_ms"] = activeReady - start;
        state.counters["preload_done_ms"] = allFive - start;
        state.counters["rss_open_MiB"] = (double) (opened - before) / mebibyte;
        state.counters["rss_preloaded_MiB"] = (double) (preloaded - before) / mebibyte;
        reportCaches (state);

        state.PauseTiming();
        editor.reset();
        drainMessages();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_EditorFirstOpen)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

// The constructor alone once the caches hold every colour (an editor opened
// again in the same process); the destructor is not timed.
void BM_EditorConstructorWarm (benchmark::State& state)
{
    useScratchFolders();
    pointAtGeneratedPack();
    auto processor = std::make_unique<MarivoluteAudioProcessor>();
    for (auto _ : state)
    {
        auto editor = openBenchEditor (*processor);
        state.PauseTiming();
        editor.reset();
        drainMessages();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_EditorConstructorWarm)->Iterations (10)->Unit (benchmark::kMillisecond)->UseRealTime();

// Twenty openings (the argument), each painted once (its preload thread starts) and closed
// at once, whatever its thread is doing. Afterwards only the process caches
// may hold anything: resident memory and the heap against one editor opened
// and closed before the cycles, and what the asset repository holds.
void BM_EditorOpenCloseCycles (benchmark::State& state)
{
    useScratchFolders();
    pointAtGeneratedPack();
    auto processor = std::make_unique<MarivoluteAudioProcessor>();

    auto cycle = [&]
    {
        auto editor = openBenchEditor (*processor);
        editor->finishLoadingScreen();
        paintOnce (*editor);
        editor.reset();
        drainMessages();
    };

    for (auto _ : state)
    {
        state.PauseTiming();
        {
            // Every colour in the caches, the allocator warmed.
            auto editor = openBenchEditor (*processor);
            editor->finishLoadingScreen();
            paintOnce (*editor);
            if (! pumpEditorUntil ([&] { return editor->isPreloadFinished(); }))
            {
                state.SkipWithError ("the preload did not finish");
                return;
            }
        }
        cycle();
        processor.reset(); // joins the preload threads
        processor = std::make_unique<MarivoluteAudioProcessor>();
        drainMessages();
        const long residentBefore = residentBytes();
        const long heapBefore = editorHeapInUse();
        state.ResumeTiming();

        for (int i = 0; i < state.range (0); ++i)
            cycle();

        state.PauseTiming();
        processor.reset();
        processor = std::make_unique<MarivoluteAudioProcessor>();
        drainMessages();
        state.counters["rss_growth_MiB"] = (double) (residentBytes() - residentBefore) / mebibyte;
        state.counters["heap_growth_KiB"] = (double) (editorHeapInUse() - heapBefore) / 1024.0;
        reportCaches (state);
        state.ResumeTiming();
    }
}
BENCHMARK (BM_EditorOpenCloseCycles)->Arg (20)->Arg (80)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

/** The art of the look the editor shows is in place: a factory colour's
    pack (engine 0 .. 4) or the custom look's (-1), nothing on its way. */
bool lookInPlace (MarivolutePluginEditor& editor, int engine)
{
    auto* lnf = dynamic_cast<marivolute::ui::CustomLookAndFeel*> (&editor.getLookAndFeel());
    return lnf != nullptr && lnf->getActiveEngine() == engine && lnf->getShownEnginePack() == engine && ! editor.isSkinArtPending();
}

/** CPU time of the whole process (every thread) so far, in milliseconds:
    what a switch costs whatever else the machine runs. */
double processCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

/** A knob of the faceplate would be drawn by the fallback (no picture). */
bool standInsShown (MarivolutePluginEditor& editor)
{
    auto* lnf = dynamic_cast<marivolute::ui::CustomLookAndFeel*> (&editor.getLookAndFeel());
    for (int slot = marivolute::ui::rateOffSlot; slot <= marivolute::ui::mixSheetSlot; ++slot)
        if (lnf == nullptr || ! lnf->getSkinImage (slot).isValid())
            return true;
    return false;
}

// An editor settled on Green 25 s after it opened (its preload finished
// long before), switched to each other factory colour, back to Green and
// to a custom engine of the library whose 13 pictures are full-size user
// files, as the engine selector switches: the time from the switch until
// its art is in place (and the CPU time the process spent meanwhile, on
// every thread), whether any knob was drawn without a picture
// meanwhile, and the resident memory before the switches and at its
// highest while they ran. Run it on its own (--benchmark_filter=BM_EditorSwitch).
void BM_EditorSwitchAfterPreload (benchmark::State& state)
{
    useScratchFolders();
    pointAtGeneratedPack();
    auto processor = std::make_unique<MarivoluteAudioProcessor>();
    const auto visual = benchsupport::fullSizeUserVisual (3);
    if (! visual.has_value())
    {
        state.SkipWithError ("the generated asset pack was not found");
        return;
    }
    const auto customId = benchsupport::addCustomEngine (*processor, *visual);
    processor->setActiveEngine (0);

    for (auto _ : state)
    {
        const long before = residentBytes();
        const double opened = nowMs();
        auto editor = openBenchEditor (*processor);
        if (editor == nullptr || ! pumpEditorUntil ([&] { return ! editor->isSkinArtPending(); }))
        {
            state.SkipWithError ("the art never arrived");
            return;
        }
        editor->finishLoadingScreen();
        paintOnce (*editor);
        if (! pumpEditorUntil ([&] { return editor->isPreloadFinished(); }))
        {
            state.SkipWithError ("the preload did not finish");
            return;
        }
        state.counters["preload_done_ms"] = nowMs() - opened;
        pumpEditorUntil ([&] { return nowMs() - opened >= 25000.0; });
        const long settled = residentBytes();

        const int madeBefore = marivolute::ArtStore::getInstance().getMakeCount();
        const int unpackedBefore = marivolute::ArtStore::getInstance().getUnpackCount();
        long highest = settled;
        int standInPumps = 0;
        double slowest = 0.0, costliest = 0.0;
        editorLongestMessageMs = 0.0;
        const std::pair<const char*, int> targets[] = { { "blue", 1 }, { "red", 2 }, { "purple", 3 }, { "black", 4 },
                                                        { "green", 0 }, { "custom", -1 } };
        for (const auto& [name, engine] : targets)
        {
            const double start = nowMs(), cpuStart = processCpuMs();
            if (engine >= 0)
            {
                processor->setActiveEngine (engine);
                editor->syncEngineSkinFromProcessor();
            }
            else
            {
                processor->activateCustomEngine (customId);
                editor->syncEngineSkinFromProcessor();
            }
            const bool arrived = pumpEditorUntil ([&, e = engine]
            {
                highest = std::max (highest, residentBytes());
                standInPumps += standInsShown (*editor) ? 1 : 0;
                return lookInPlace (*editor, e);
            });
            if (! arrived)
            {
                state.SkipWithError ("a look's art never arrived");
                return;
            }
            const double took = nowMs() - start, cpu = processCpuMs() - cpuStart;
            slowest = std::max (slowest, took);
            costliest = std::max (costliest, cpu);
            state.counters[std::string ("to_") + name + "_ms"] = took;
            state.counters[std::string ("to_") + name + "_cpu_ms"] = cpu;
            paintOnce (*editor);
        }

        state.counters["slowest_switch_ms"] = slowest;
        state.counters["costliest_switch_cpu_ms"] = costliest;
        state.counters["pieces_decoded"] = marivolute::ArtStore::getInstance().getMakeCount() - madeBefore;
        state.counters["pieces_unpacked"] = marivolute::ArtStore::getInstance().getUnpackCount() - unpackedBefore;
        state.counters["stand_in_pumps"] = standInPumps;
        state.counters["longest_message_ms"] = editorLongestMessageMs;
        state.counters["rss_settled_MiB"] = (double) (settled - before) / mebibyte;
        state.counters["rss_highest_MiB"] = (double) (highest - before) / mebibyte;
        reportCaches (state);

        state.PauseTiming();
        editor.reset();
        drainMessages();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_EditorSwitchAfterPreload)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
