#pragma once

// Create in a desktop window of its own: the editor's dock, under a second
// header bar when the processor has presets (the shell), else alone. The
// window shows the editor's dock without ever owning it: closing the window
// hands nothing back, and the dock goes only with the editor.

#include "PluginEditor.h"
#include "../UI/TopHeaderBar.h"

namespace marivolute::create
{
class CreateDockPanel;
}

class MarivolutePluginEditor::DetachedCreateWindow : public juce::DocumentWindow
{
public:
    class Shell;

    /** Titled "Create", close button only, on the desktop at once, centred
        at w x h kept within 480 x 520 .. 1400 x 1100 and brought to the
        front with keyboard focus. */
    DetachedCreateWindow (MarivolutePluginEditor& editor, marivolute::create::CreateDockPanel& dock, int w, int h);
    ~DetachedCreateWindow() override;

    /** Asks the editor to close Create (with its unsaved-edits question)
        once the message loop gets to it; nothing when the editor is gone. */
    void closeButtonPressed() override;

    Shell* getShell() const noexcept { return shell.get(); }
    /** The shell's header, or null when the window shows the dock alone. */
    marivolute::ui::TopHeaderBar* getHeader() const noexcept;

private:
    MarivolutePluginEditor* editor;
    std::unique_ptr<Shell> shell;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetachedCreateWindow)
};

/** The detached window's content: its own header bar over the dock. */
class MarivolutePluginEditor::DetachedCreateWindow::Shell : public juce::Component
{
public:
    Shell (MarivolutePluginEditor& editor, marivolute::create::CreateDockPanel& dock);
    ~Shell() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    marivolute::ui::TopHeaderBar& getHeader() noexcept { return header; }

private:
    MarivolutePluginEditor* editor;
    marivolute::create::CreateDockPanel* dock;
    marivolute::ui::TopHeaderBar header;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Shell)
};
