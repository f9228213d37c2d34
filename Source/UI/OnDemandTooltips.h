#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace marivolute::ui
{
/** The tooltips of one component and its children, with a tooltip window
    only while the pointer is over them. JUCE's TooltipWindow looks for the
    pointer eight times a second for as long as it lives, so an editor the
    pointer has left keeps it running for nothing: the window is made when
    the pointer comes in and let go, one message later, once it has left. */
class OnDemandTooltips final : private juce::MouseListener, private juce::AsyncUpdater
{
public:
    OnDemandTooltips (juce::Component& owner, int delayMs);
    ~OnDemandTooltips() override;

    /** The look of the window, now and of every window made later (null:
        the owner's). */
    void setLookAndFeel (juce::LookAndFeel* look);

    /** The window while the pointer is over the owner, else null. */
    juce::TooltipWindow* getWindow() const noexcept { return window.get(); }

private:
    void mouseEnter (const juce::MouseEvent&) override { makeWindow(); }
    void mouseMove (const juce::MouseEvent&) override { makeWindow(); }
    void mouseExit (const juce::MouseEvent&) override { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override;
    void makeWindow();

    juce::Component& owner;
    const int delayMs;
    juce::LookAndFeel* look = nullptr;
    std::unique_ptr<juce::TooltipWindow> window;
};
} // namespace marivolute::ui
