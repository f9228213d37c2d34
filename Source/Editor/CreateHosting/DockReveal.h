#pragma once

// Shows the docked Create panel only once the editor's new size has reached
// the host. An editor inside a host's window on Linux is embedded with JUCE
// 7.0.5's XEmbedComponent, which answers each notice of the plug-in
// window's new geometry with MessageManager::callAsync capturing a raw
// pointer to itself: a host that deletes the editor before that call has
// run makes it run on freed memory. Docking widens the editor. The dock
// appears only once the display server has told of the window's new size
// (its notice reaches the host's connection at the same moment) and the
// host's loop has then taken turns without a further notice, so that the
// host has read the notice and run what it queued for it: a host (or a
// user) that closes the editor as soon as Create shows closes it when
// nothing of the resize is still queued. A host resizes its part of the
// window inside the plug-in's own call, and the replies it waits for there
// bring the notice in with them: it then lies fetched but unread, with
// nothing on the host's connection to wake its loop, for as long as no
// other message reaches that connection. So once the server has the new
// size, the dock marks the window (a property change every listener hears
// after that notice) and counts its turns from the mark's return. Where no display server can be
// asked, the size standing still for a few turns is all there is to go by.
// A turn counts only once the loop has answered an ask (LoopTurns): a
// timer's ticks alone are no turns of the host's, since the host may hand
// many of them over in one call while its own work waits.

#include "../../Platform/LoopTurns.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace marivolute::createhost
{
class DockReveal : private juce::Timer
{
public:
    /** How often the wait looks. */
    static constexpr int tickMs = 25;
    /** Turns after the display server's last notice of the window's size,
        that size being the one asked for. */
    static constexpr int turnsAfterNotice = 3;
    /** Turns the size must stay the same when no server can be asked. */
    static constexpr int stillTicks = 4;

    /** What the display server has told of the editor's window since the
        last look. */
    struct ServerSize
    {
        /** False when there is no server to ask. */
        bool known = false;
        /** Notices of a new geometry read by this look. */
        int notices = 0;
        /** The last size it told of is the one the window asked for. */
        bool matches = false;
        /** Returns of the window's marks read by this look. */
        int marks = 0;
        /** A paint of the window has not yet reached the server: what it
            shows there is not yet what the editor shows. */
        bool paintsInFlight = false;
    };

    /** sizeNow reads what counts as the editor's size (the editor and the
        window around it); reveal shows the dock; serverSize (may be null)
        reads the display server's notices; mark (may be null) marks the
        window, whose return a later serverSize counts; turns (may be null,
        then each tick counts as a turn) answers once the loop that runs
        the ticks has gone round. */
    DockReveal (std::function<juce::Rectangle<int>()> sizeNow, std::function<void()> reveal,
                std::function<ServerSize()> serverSize = nullptr, std::function<void()> mark = nullptr,
                platform::LoopTurns* turns = nullptr);
    ~DockReveal() override;

    /** Starts waiting for the size to reach the host (again). */
    void arm();
    /** Stops waiting; the dock is not shown. */
    void cancel();
    bool isWaiting() const noexcept { return waiting; }

    /** One look; the timer calls it, tests may too. */
    void tick();

    /** Whether the editor's size changes reach a window of the host's (an
        editor embedded in a plug-in wrapper's window), where they must
        settle before the dock shows; not in the plug-in's own window, nor
        off screen. */
    static bool sizeChangesReachAHostWindow (const juce::Component& editor);

private:
    void timerCallback() override { tick(); }
    /** Whether this tick ends a turn of the loop: the loop has answered
        the ask of the tick that ended the last one (each tick asks anew
        once answered). Always, without turns to ask. */
    bool loopWentRound();
    void restartTurns();

    std::function<juce::Rectangle<int>()> sizeNow;
    std::function<void()> reveal;
    std::function<ServerSize()> serverSize;
    std::function<void()> mark;
    platform::LoopTurns* turns;
    std::uint64_t ticket = 0;
    bool asked = false;
    juce::Rectangle<int> lastSize;
    static constexpr int remarkTicks = 40;
    int still = 0, sinceMark = 0, paintWaits = 0;
    bool waiting = false, marked = false, markReturned = false;
};
} // namespace marivolute::createhost
