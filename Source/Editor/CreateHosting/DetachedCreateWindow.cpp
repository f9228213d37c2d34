/*
 * Shows a dock it does not own in a desktop window, either directly as the content or inside a
 * shell that puts a header above it. The window owns the shell and the shell owns the header,
 * while both hold the dock only by reference or pointer. Teardown therefore takes the dock out
 * first, and the dock must outlive the window.
 */
#include "DetachedCreateWindow.h"
#include "CreateHostRules.h"

#include "../../Create/Dock/CreateDockPanel.h"
#include "../../Create/Look/CreateStyle.h"

namespace marivolute::createhost
{
namespace
{
constexpr int shellTooltipDelayMs = 650;
constexpr float shellHeaderScale = 0.9114286f;
} // namespace

DetachedCreateWindow::DetachedCreateWindow (marivolute::create::CreateDockPanel& dock, int w, int h,
                                            std::unique_ptr<marivolute::ui::TopHeaderBar> header,
                                            const std::function<void (marivolute::ui::TopHeaderBar&)>& setUpHeader)
    : juce::DocumentWindow ("Create", juce::Colour (0xff050505u), juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar (false);
    setResizable (true, true);
    setResizeLimits (detachedMinWidth, detachedMinHeight, detachedMaxWidth, detachedMaxHeight);
    dock.setUsesHostChrome (true);

    if (header != nullptr)
    {
        shell = std::make_unique<Shell> (dock, std::move (header), setUpHeader);
        // False keeps the window from sizing itself to its content; centreWithSize below sets the
        // size.
        setContentNonOwned (shell.get(), false);
    }
    else
    {
        setContentNonOwned (&dock, false);
    }

    centreWithSize (juce::jlimit (detachedMinWidth, detachedMaxWidth, w), juce::jlimit (detachedMinHeight, detachedMaxHeight, h));
    setVisible (true);
    toFront (true);

    // Linux peers offer only JUCE's software renderer, so this finds nothing
    // there; it matters where a peer lists a "GDI" engine.
    if (auto* peer = getPeer())
    {
        const int i = peer->getAvailableRenderingEngines().indexOf ("GDI");
        // The index is -1 when no engine has that name, and an engine already in use is not set
        // again.
        if (i >= 0 && i != peer->getCurrentRenderingEngine())
            peer->setCurrentRenderingEngine (i);
    }
}

DetachedCreateWindow::~DetachedCreateWindow()
{
    // The dock belongs to the hosting: take it out before anything goes.
    clearContentComponent();
    shell.reset();
}

void DetachedCreateWindow::closeButtonPressed()
{
    if (onCloseRequested)
        onCloseRequested();
}

void DetachedCreateWindow::releaseDock()
{
    // Without a shell the dock is itself the content, so this line alone frees it. With one, this
    // detaches only the shell, which then lets go of the dock but lives on with its header.
    clearContentComponent();
    if (shell != nullptr)
        shell->releaseDock();
}

marivolute::ui::TopHeaderBar* DetachedCreateWindow::getHeader() const noexcept
{
    return shell != nullptr ? &shell->getHeader() : nullptr;
}

//==============================================================================
DetachedCreateWindow::Shell::Shell (marivolute::create::CreateDockPanel& d, std::unique_ptr<marivolute::ui::TopHeaderBar> h,
                                    const std::function<void (marivolute::ui::TopHeaderBar&)>& setUpHeader)
    : dock (&d), header (std::move (h))
{
    // The header must not be null here; the window builds a shell only when it was given one.
    header->resetUiScale (shellHeaderScale);
    setOpaque (true);
    dock->setUsesHostChrome (true);
    addAndMakeVisible (*header, -1);
    addAndMakeVisible (*dock, -1);

    // These defaults come before setUpHeader, so the caller's changes to the header have the last
    // word.
    header->setCreateModeActive (true, 0);
    header->setHostedInDetachedWindow (true);
    if (setUpHeader)
        setUpHeader (*header);

    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, shellTooltipDelayMs);
    tooltipWindow->setLookAndFeel (&dock->getLookAndFeel());
}

DetachedCreateWindow::Shell::~Shell()
{
    // The look and feel is borrowed from the dock, so it is dropped before the tooltip window
    // goes.
    if (tooltipWindow != nullptr)
        tooltipWindow->setLookAndFeel (nullptr);
    tooltipWindow.reset();
    releaseDock();
}

// Safe to repeat: once the dock has no parent or another one, the parent check fails and nothing
// is removed.
void DetachedCreateWindow::Shell::releaseDock()
{
    // The dock leaves with nothing of the shell.
    if (dock != nullptr && dock->getParentComponent() == this)
        removeChildComponent (dock);
}

void DetachedCreateWindow::Shell::paint (juce::Graphics& g)
{
    // The shell is declared opaque, so it has to fill all of its bounds.
    g.fillAll (CreateStyle::panelBase());
}

void DetachedCreateWindow::Shell::resized()
{
    auto area = getLocalBounds();
    // The header gets no more than the height there is: with 30 pixels left and a header of 48, it
    // takes 30 and the dock gets none.
    header->setBounds (area.removeFromTop (juce::jmin (header->getHeaderHeight(), area.getHeight())));
    if (dock != nullptr)
        dock->setBounds (area);
}
} // namespace marivolute::createhost
