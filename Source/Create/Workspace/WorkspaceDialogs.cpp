/*
 * Builds, shows and tears down the workspace's alert windows. The caller's slot owns a window from
 * makeDialog until dropWindow; openDialog only borrows it and returns at once, with the answer
 * arriving later through a modal callback.
 */
#include "WorkspaceDialogs.h"

#include "WorkspaceMessageBoxes.h"

namespace marivolute::create
{
//==============================================================================
// Windows
std::unique_ptr<juce::AlertWindow> WorkspaceDialogs::makeDialog (WorkspaceContext& panel, const juce::String& title,
                                                                 const juce::String& message)
{
    auto window = std::make_unique<juce::AlertWindow> (title, message, juce::MessageBoxIconType::NoIcon, nullptr);
    // A top-level window has no parent to inherit a look-and-feel from, so it is set here; the
    // window does not own it, hence the clearing in dropWindow.
    window->setLookAndFeel (&panel.surface.getLookAndFeel());
    return window;
}

void WorkspaceDialogs::openDialog (WorkspaceContext& panel, juce::AlertWindow& window, int width, int height,
                                   std::function<void (WorkspaceContext&, int)> answer)
{
    window.setBounds (getBoxBoundsOver (panel.surface, width, height));
    window.setVisible (true);
    WorkspaceDialogs::Panel weak (&panel);
    // The final false keeps JUCE from deleting the dismissed window, which its unique_ptr still
    // owns.
    window.enterModalState (true, juce::ModalCallbackFunction::create ([weak, answer] (int result) {
                                if (auto* p = weak.getComponent())
                                    answer (*p, result);
                            }),
                            false);
}

void WorkspaceDialogs::dropWindow (std::unique_ptr<juce::AlertWindow>& slot)
{
    if (slot == nullptr)
        return;
    if (auto* box = slot->getComboBoxComponent ("destination"))
        box->setLookAndFeel (nullptr);
    slot->setLookAndFeel (nullptr);
    slot.reset();
}
} // namespace marivolute::create
