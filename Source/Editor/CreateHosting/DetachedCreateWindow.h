#pragma once

// Create in a desktop window of its own: the dock, under a header bar of
// its own when it is given one (the shell), else alone. The window shows the
// dock without ever owning it: closing the window hands nothing back, and
// the dock goes only with its owner.

#include "../../UI/TopHeaderBar.h"

#include <functional>
#include <memory>

namespace marivolute::create
{
class CreateDockPanel;
}

namespace marivolute::createhost
{
class DetachedCreateWindow : public juce::DocumentWindow
{
public:
    class Shell;

    /** Titled "Create", close button only, on the desktop at once, centred
        at w x h kept within 480 x 520 .. 1400 x 1100 and brought to the
        front with keyboard focus. With a header, setUpHeader readies it
        before the window shows. */
    DetachedCreateWindow (marivolute::create::CreateDockPanel& dock, int w, int h,
                          std::unique_ptr<marivolute::ui::TopHeaderBar> header,
                          const std::function<void (marivolute::ui::TopHeaderBar&)>& setUpHeader);
    ~DetachedCreateWindow() override;

    /** Tells onCloseRequested; the window itself stays. */
    void closeButtonPressed() override;
    std::function<void()> onCloseRequested;

    /** Takes the dock out, as the window's deletion would: it leaves with
        nothing of the window. */
    void releaseDock();

    Shell* getShell() const noexcept { return shell.get(); }
    /** The shell's header, or null when the window shows the dock alone. */
    marivolute::ui::TopHeaderBar* getHeader() const noexcept;

private:
    std::unique_ptr<Shell> shell;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetachedCreateWindow)
};

/** The detached window's content: its own header bar over the dock. */
class DetachedCreateWindow::Shell : public juce::Component
{
public:
    Shell (marivolute::create::CreateDockPanel& dock, std::unique_ptr<marivolute::ui::TopHeaderBar> header,
           const std::function<void (marivolute::ui::TopHeaderBar&)>& setUpHeader);
    ~Shell() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    marivolute::ui::TopHeaderBar& getHeader() noexcept { return *header; }
    void releaseDock();

private:
    marivolute::create::CreateDockPanel* dock;
    std::unique_ptr<marivolute::ui::TopHeaderBar> header;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Shell)
};
} // namespace marivolute::createhost
