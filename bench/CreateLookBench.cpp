#include "Create/Look/CreateIcons.h"
#include "Create/Look/CreateStyle.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

// The Create look's costs: one frame of a 40-card workspace grid (selection
// cards, a tab and a pill button per card, a cached icon per card) painted
// into a software image, and the first parse of every icon id into a fresh
// cache with the heap that cache holds afterwards.

namespace
{
constexpr int gridColumns = 8, gridRows = 5;
constexpr int cardWidth = 150, cardHeight = 112, gap = 10;

void paintGrid (juce::Graphics& g, int frame)
{
    CreateStyle::paintPanelBackground (g, { 0, 0, gridColumns * (cardWidth + gap) + gap, gridRows * (cardHeight + gap) + gap },
                                       false);
    for (int i = 0; i < gridColumns * gridRows; ++i)
    {
        const int x = gap + (i % gridColumns) * (cardWidth + gap);
        const int y = gap + (i / gridColumns) * (cardHeight + gap);
        const bool selected = i == frame % (gridColumns * gridRows);
        const float emphasis = (i % 3) * 0.5f;

        CreateStyle::paintSelectionCard (g, { x, y, cardWidth, cardHeight }, selected, CreateStyle::warning(), emphasis);
        CreateIcons::drawIcon (g, 1 + i % CreateIcons::lastIconId, { (float) x + 12, (float) y + 12, 18, 18 },
                               selected ? CreateStyle::textPrimary() : CreateStyle::textSecondary(), 1.0f);
        CreateStyle::paintTabButton (g, { x + 10, y + cardHeight - 38, 62, 26 }, i % 2 == 0);
        CreateStyle::paintPillButton (g, { x + 80, y + cardHeight - 38, 60, 26 }, i % 4 == 0);
    }
}

void BM_CreateCardGridFrame (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, gridColumns * (cardWidth + gap) + gap, gridRows * (cardHeight + gap) + gap,
                       true, juce::SoftwareImageType());
    {
        // The icons are parsed before the first timed frame: a frame draws cached ones.
        juce::Graphics g (image);
        paintGrid (g, 0);
    }

    int frame = 0;
    for (auto _ : state)
    {
        juce::Graphics g (image);
        paintGrid (g, ++frame);
        benchmark::DoNotOptimize (image.getPixelAt (frame % image.getWidth(), 20));
    }
    state.counters["cards"] = gridColumns * gridRows;
    state.counters["frames_per_s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK (BM_CreateCardGridFrame)->Unit (benchmark::kMillisecond);

/** Heap bytes in use (glibc's allocator count, not pages). */
size_t heapInUse()
{
    return mallinfo2().uordblks;
}

void BM_CreateIconFirstParse (benchmark::State& state)
{
    double heldKiB = 0.0;
    int drawings = 0;
    for (auto _ : state)
    {
        const auto before = heapInUse();
        CreateIcons::IconCache cache;
        drawings = 0;
        for (int id = CreateIcons::firstIconId; id <= CreateIcons::lastIconId; ++id)
            drawings += cache.get (id) != nullptr ? 1 : 0;
        heldKiB = (double) (heapInUse() - before) / 1024.0;
        benchmark::DoNotOptimize (cache.size());
    }
    state.counters["ids"] = CreateIcons::lastIconId;
    state.counters["drawings"] = drawings;
    state.counters["held_KiB"] = heldKiB;
}
BENCHMARK (BM_CreateIconFirstParse)->Unit (benchmark::kMillisecond);
} // namespace
