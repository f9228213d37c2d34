#pragma once

// Shows the docked Create panel only once the editor's new size has stood
// still. An editor inside a host's window on Linux is embedded with JUCE
// 7.0.5's XEmbedComponent, which answers every change of the plug-in
// window's geometry with MessageManager::callAsync capturing a raw pointer
// to itself: a host that deletes the editor before that call has run makes
// it run on freed memory. Docking widens the editor; the dock appears some
// host loop turns after the last change, when those calls have run, so a
// host (or a user) that closes the editor as soon as Create shows closes it
// when nothing of the resize is still queued.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace marivolute::createhost
{
class DockReveal : private juce::Timer
{
public:
    /** Each tick is one message of its own, so one turn or more of the
        host's loop passes between two ticks. */
    static constexpr int tickMs = 25;
    /** Ticks the size must stay the same before the dock shows. */
    static constexpr int stillTicks = 4;

    /** sizeNow reads what counts as the editor's size (the editor and the
        window around it); reveal shows the dock. */
    DockReveal (std::function<juce::Rectangle<int>()> sizeNow, std::function<void()> reveal);
    ~DockReveal() override;

    /** Starts waiting for the size to stand still (again). */
    void arm();
    /** Stops waiting; the dock is not shown. */
    void cancel();
    bool isWaiting() const noexcept { return waiting; }

    /** One look at the size; the timer calls it, tests may too. */
    void tick();

    /** Whether the editor's size changes reach a window of the host's (an
        editor embedded in a plug-in wrapper's window), where they must
        settle before the dock shows; not in the plug-in's own window, nor
        off screen. */
    static bool sizeChangesReachAHostWindow (const juce::Component& editor);

private:
    void timerCallback() override { tick(); }

    std::function<juce::Rectangle<int>()> sizeNow;
    std::function<void()> reveal;
    juce::Rectangle<int> lastSize;
    int still = 0;
    bool waiting = false;
};
} // namespace marivolute::createhost
