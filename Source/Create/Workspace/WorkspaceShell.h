#pragma once

#include <juce_core/juce_core.h>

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
    /** True when the session has no active draft. */
    virtual bool isHomeMode() = 0;
    /** The Cores page's selected user core: points into the cache of
        recipes, valid until the next reload; null for none. */
    virtual UserCoreEntry* getSelectedUserCore() = 0;
    /** Saves an edited recipe (see CreateEnginePanel::saveUserCoreEdits). */
    virtual juce::Result saveUserCoreEdits (UserCoreEntry& entry) = 0;
    /** New Core: a recipe from the chosen factory core. */
    virtual void createUserCoreFromFactoryCore() = 0;

    // The setup's.

    // The slot core choice's.
};
} // namespace marivolute::create
