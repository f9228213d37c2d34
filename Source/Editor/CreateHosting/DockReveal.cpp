// The wait between the editor's widening for Create and the dock showing.

#include "DockReveal.h"

namespace marivolute::createhost
{
DockReveal::DockReveal (std::function<juce::Rectangle<int>()> s, std::function<void()> r, std::function<ServerSize()> server,
                        std::function<void()> m, platform::LoopTurns* t)
    : sizeNow (std::move (s)), reveal (std::move (r)), serverSize (std::move (server)), mark (std::move (m)), turns (t)
{
}

DockReveal::~DockReveal()
{
    stopTimer();
}

void DockReveal::arm()
{
    waiting = true;
    still = paintWaits = 0;
    restartTurns();
    marked = markReturned = false;
    lastSize = sizeNow != nullptr ? sizeNow() : juce::Rectangle<int>();
    startTimer (tickMs);
}

void DockReveal::cancel()
{
    waiting = false;
    stopTimer();
}

void DockReveal::tick()
{
    if (! waiting)
        return stopTimer();

    const auto size = sizeNow != nullptr ? sizeNow() : juce::Rectangle<int>();
    const auto server = serverSize != nullptr ? serverSize() : ServerSize();
    // A fresh notice reached the host's connection too: its turns start now.
    // A size the server has not told of yet is still on its way.
    if (size != lastSize || server.notices > 0 || (server.known && ! server.matches))
    {
        lastSize = size;
        still = 0;
        restartTurns();
        marked = markReturned = false;
        return;
    }

    // A mark sent after the last notice, once back, has reached the host's
    // connection behind it: the host's turns count from there.
    if (server.known && mark != nullptr && ! markReturned)
    {
        // A mark that went astray is sent again after a while.
        if (! marked || ++sinceMark >= remarkTicks)
        {
            // The mark follows the window's last paint, so that the host
            // hears of it once the server shows what the editor does (the
            // windowing layer holds a paint back while one is in flight).
            // A window that never stops painting is marked after a while.
            if (! marked && server.paintsInFlight && ++paintWaits < remarkTicks)
            {
                still = 0;
                return;
            }
            marked = true;
            sinceMark = 0;
            mark();
        }
        else if (server.marks > 0)
        {
            markReturned = true;
        }
        still = 0;
        restartTurns();
        return;
    }

    if (! loopWentRound())
        return;
    if (++still < (server.known ? turnsAfterNotice : stillTicks))
        return;

    cancel();
    if (reveal != nullptr)
        reveal();
}

void DockReveal::restartTurns()
{
    asked = false;
}

bool DockReveal::loopWentRound()
{
    if (turns == nullptr || ! turns->isAnswering())
        return true;
    // The first tick only asks: the turns count from it.
    if (asked && ! turns->answered (ticket))
        return false;
    const bool wentRound = asked;
    ticket = turns->ask();
    asked = true;
    return wentRound;
}

bool DockReveal::sizeChangesReachAHostWindow (const juce::Component& editor)
{
    const auto* top = editor.getTopLevelComponent();
    return editor.getPeer() != nullptr && top != &editor && dynamic_cast<const juce::ResizableWindow*> (top) == nullptr;
}
} // namespace marivolute::createhost
