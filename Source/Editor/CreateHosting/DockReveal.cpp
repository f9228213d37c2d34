// The wait between the editor's widening for Create and the dock showing.

#include "DockReveal.h"

namespace marivolute::createhost
{
DockReveal::DockReveal (std::function<juce::Rectangle<int>()> s, std::function<void()> r)
    : sizeNow (std::move (s)), reveal (std::move (r))
{
}

DockReveal::~DockReveal()
{
    stopTimer();
}

void DockReveal::arm()
{
    waiting = true;
    still = 0;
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
    if (size != lastSize)
    {
        lastSize = size;
        still = 0;
        return;
    }

    if (++still < stillTicks)
        return;

    cancel();
    if (reveal != nullptr)
        reveal();
}

bool DockReveal::sizeChangesReachAHostWindow (const juce::Component& editor)
{
    const auto* top = editor.getTopLevelComponent();
    return editor.getPeer() != nullptr && top != &editor && dynamic_cast<const juce::ResizableWindow*> (top) == nullptr;
}
} // namespace marivolute::createhost
