#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <functional>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// The message loop as the benchmarks of the editor and of Create run it: on
// the benchmark's own thread, which is the message thread.
namespace benchsupport
{
inline double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

/** Points the asset repository at the pack this build generated, unless the
    environment names another. */
inline void pointAtGeneratedPack()
{
#ifdef MARIVOLUTE_BENCH_ASSET_PACK_DIR
    setenv ("MARIVOLUTE_ASSET_PACK_DIR", MARIVOLUTE_BENCH_ASSET_PACK_DIR, 0);
#endif
}

/** Delivers whatever is queued now (posted packs, timers due). */
inline void drainMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** Runs the message loop until done() holds; false after five minutes. With
    longestMessageMs, keeps there the longest single message delivered (how
    long the host's message thread was busy at a time). */
inline bool pumpUntil (const std::function<bool()>& done, double* longestMessageMs = nullptr)
{
    const double deadline = nowMs() + 300000.0;
    while (! done())
    {
        if (nowMs() > deadline)
            return false;
        const double t = nowMs();
        if (juce::dispatchNextMessageOnSystemQueue (true))
        {
            if (longestMessageMs != nullptr)
                *longestMessageMs = juce::jmax (*longestMessageMs, nowMs() - t);
        }
        else
        {
            juce::Thread::sleep (1);
        }
    }
    return true;
}

/** One paint of the whole component into a software image, as a host's
    first frame would. */
inline void paintOnce (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
}
} // namespace benchsupport
