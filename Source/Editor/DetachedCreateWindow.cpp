/*
 * Shows the editor's Create dock in a separate desktop window, either directly or inside a shell
 * that stacks a second header bar above it. The editor's own header decides which: with none, the
 * dock itself becomes the content. The window owns the shell, but both only borrow the dock.
 * Teardown therefore runs from the outside in: the window drops its content, then the shell lets
 * go of the dock as it is destroyed.
 */
#include "DetachedCreateWindow.h"
#include "CreateHostRules.h"

#include "../Create/Dock/CreateDockPanel.h"
#include "../Create/Look/CreateStyle.h"
#include "../Processor/PluginProcessor.h"

namespace ch = marivolute::createhost;

namespace
{
constexpr int shellTooltipDelayMs = 650;
constexpr float shellHeaderScale = 0.9114286f;
} // namespace

MarivolutePluginEditor::DetachedCreateWindow::DetachedCreateWindow (MarivolutePluginEditor& e,
                                                                    marivolute::create::CreateDockPanel& dock, int w,
                                                                    int h)
    : juce::DocumentWindow ("Create", juce::Colour (0xff050505u), juce::DocumentWindow::closeButton, true),
      editor (&e)
{
    setUsingNativeTitleBar (false);
    setResizable (true, true);
    setResizeLimits (ch::detachedMinWidth, ch::detachedMinHeight, ch::detachedMaxWidth, ch::detachedMaxHeight);
    dock.setUsesHostChrome (true);

    if (e.header != nullptr)
    {
        shell = std::make_unique<Shell> (e, dock);
        // Non-owned because the unique_ptr already deletes the shell. The false keeps the window
        // from taking the content's size; centreWithSize sets it below.
        setContentNonOwned (shell.get(), false);
    }
    else
    {
        setContentNonOwned (&dock, false);
    }

    // Setting bounds directly bypasses the resize limits, so the requested size is clamped here
    // too: 2000 x 300 opens as 1400 x 520.
    centreWithSize (juce::jlimit (ch::detachedMinWidth, ch::detachedMaxWidth, w),
                    juce::jlimit (ch::detachedMinHeight, ch::detachedMaxHeight, h));
    setVisible (true);
    toFront (true);

    // Linux peers offer only JUCE's software renderer, so this finds nothing
    // there; it matters where a peer lists a "GDI" engine.
    if (auto* peer = getPeer())
    {
        const int i = peer->getAvailableRenderingEngines().indexOf ("GDI");
        if (i >= 0 && i != peer->getCurrentRenderingEngine())
            peer->setCurrentRenderingEngine (i);
    }
}

MarivolutePluginEditor::DetachedCreateWindow::~DetachedCreateWindow()
{
    // The dock belongs to the editor: take it out before anything goes.
    clearContentComponent();
    shell.reset();
}

void MarivolutePluginEditor::DetachedCreateWindow::closeButtonPressed()
{
    // Runs after this callback has returned, so the window is no longer on the call stack if
    // closing destroys it. The lambda holds only a weak pointer to the editor, never this window.
    juce::MessageManager::callAsync ([weak = juce::Component::SafePointer<MarivolutePluginEditor> (editor)]
    {
        if (weak != nullptr)
            weak->closeCreate();
    });
}

marivolute::ui::TopHeaderBar* MarivolutePluginEditor::DetachedCreateWindow::getHeader() const noexcept
{
    return shell != nullptr ? &shell->getHeader() : nullptr;
}

//==============================================================================
MarivolutePluginEditor::DetachedCreateWindow::Shell::Shell (MarivolutePluginEditor& e,
                                                           marivolute::create::CreateDockPanel& d)
    : editor (&e), dock (&d), header (e.processor, *e.processor.getPresetManager())
{
    header.resetUiScale (shellHeaderScale);
    // An opaque component must cover its whole area, which paint does with its fill.
    setOpaque (true);
    dock->setUsesHostChrome (true);
    addAndMakeVisible (header, -1);
    addAndMakeVisible (*dock, -1);

    header.setCreateModeActive (true, 0);
    header.setHostedInDetachedWindow (true);
    header.setLibrarySection (e.homeSection);
    e.installCreateHeaderActions (header);

    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, shellTooltipDelayMs);
    tooltipWindow->setLookAndFeel (&dock->getLookAndFeel());
}

MarivolutePluginEditor::DetachedCreateWindow::Shell::~Shell()
{
    // The look-and-feel is borrowed from the dock, so it is released before the tooltip window
    // goes.
    if (tooltipWindow != nullptr)
        tooltipWindow->setLookAndFeel (nullptr);
    tooltipWindow.reset();
    // The dock is the editor's: it leaves with nothing of the shell.
    if (dock != nullptr && dock->getParentComponent() == this)
        removeChildComponent (dock);
}

void MarivolutePluginEditor::DetachedCreateWindow::Shell::paint (juce::Graphics& g)
{
    g.fillAll (CreateStyle::panelBase());
}

void MarivolutePluginEditor::DetachedCreateWindow::Shell::resized()
{
    auto area = getLocalBounds();
    // The header is capped at the height available: a 60 high header in a 40 high shell gets 40,
    // leaving the dock none.
    header.setBounds (area.removeFromTop (juce::jmin (header.getHeaderHeight(), area.getHeight())));
    if (dock != nullptr)
        dock->setBounds (area);
}
