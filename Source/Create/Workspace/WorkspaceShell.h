#pragma once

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

    // The slot core choice's.
    virtual void updatePanelSetupButtons() = 0;
    /** Sends the panel's onSectionChanged with the name of the shown page. */
    virtual void notifySectionChanged() = 0;
    /** The recipes on disk with the unsaved edits laid over them. */
    virtual void reloadUserCores() = 0;
    /** Tells the owner a recipe was written (onUserCoreSaved). */
    virtual void announceUserCoreSaved() = 0;
};
} // namespace marivolute::create
