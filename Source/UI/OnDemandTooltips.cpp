#include "OnDemandTooltips.h"

namespace marivolute::ui
{
OnDemandTooltips::OnDemandTooltips (juce::Component& ownerIn, int delayMsIn)
    : owner (ownerIn), delayMs (delayMsIn)
{
    owner.addMouseListener (this, true);
    if (owner.isMouseOver (true))
        makeWindow();
}

OnDemandTooltips::~OnDemandTooltips()
{
    cancelPendingUpdate();
    owner.removeMouseListener (this);
    window.reset();
}

void OnDemandTooltips::setLookAndFeel (juce::LookAndFeel* lookIn)
{
    look = lookIn;
    if (window != nullptr)
        window->setLookAndFeel (look);
}

void OnDemandTooltips::makeWindow()
{
    cancelPendingUpdate();
    if (window != nullptr)
        return;
    window = std::make_unique<juce::TooltipWindow> (&owner, delayMs);
    window->setLookAndFeel (look);
}

void OnDemandTooltips::handleAsyncUpdate()
{
    // Asked after the exit event has run its course: the pointer may have
    // moved on to another child, which keeps the window.
    if (window != nullptr && ! owner.isMouseOver (true))
        window.reset();
}
} // namespace marivolute::ui
