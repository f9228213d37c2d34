#pragma once

#include <juce_graphics/juce_graphics.h>

struct UserCoreEntry;

namespace marivolute::create
{
/** What a page of the workspace asks of the panel that shows it: a refresh
    from the session, the state of the buttons, and the verbs of other pages
    an action leads to. The panel answers by forwarding, so a page depends on
    this port, never on the panel or on another page. Message thread only. */
class WorkspaceShell
{
public:
    virtual ~WorkspaceShell() = default;

    /** Re-reads the session (see CreateEnginePanel::refreshFromSession). */
    virtual void refreshFromSession() = 0;
    virtual void setSetupStep (int step) = 0;
    /** Auditions the core whose look the setup page shown is about. */
    virtual void auditionCoreOfSetupPage() = 0;
    virtual void ensureSelectedAssetVisible (bool clearFilterWhenHidden) = 0;

    // The Engines page's verbs other pages use.

    // The Assets page's.

    // The Cores page's.

    // The core detail's.

    // The setup's.
    /** Sends the panel's onSectionChanged with the name of the shown page. */
    virtual void notifySectionChanged() = 0;
    virtual void ensureSelectedEngineVisible (bool clearFilter) = 0;
    /** Asks the owner to save the open draft (onSaveRequested, when set). */
    virtual void requestSave() = 0;
    /** Asks the owner for the visual editor (onShowVisualEditor, when set). */
    virtual void showVisualEditor() = 0;
    virtual bool isSlotCoreChosen (int slot) const = 0;
    /** The cached user core the slot runs; null for a factory core. */
    virtual const UserCoreEntry* getSlotUserCore (int slot) const = 0;
    virtual void populateSlotCoreMenus() = 0;
    virtual void resetSlotCoreChoices() = 0;
    virtual void hideSlotCoreControls() = 0;
    virtual void layoutSlotCoreRows (juce::Rectangle<int> area) = 0;

    // The slot core choice's.
};
} // namespace marivolute::create
