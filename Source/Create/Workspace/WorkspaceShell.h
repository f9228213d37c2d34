#pragma once

#include "Engines/EngineAssetRef.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdint>
#include <functional>

namespace marivolute::create
{
/** What a page of the workspace asks of the panel that shows it: a refresh
    from the session, the buttons' states, the section notice, Back and the
    owner's callbacks (the frame the library pages share is LibraryFrame's;
    the jumps are the navigator's). The panel answers by forwarding, so a
    page depends on this port, never on the panel or on another page.
    Message thread only. */
class WorkspaceShell
{
public:
    virtual ~WorkspaceShell() = default;

    //==============================================================================
    // The panel's own
    /** Re-reads the session (see CreateEnginePanel::refreshFromSession). */
    virtual void refreshFromSession() = 0;
    virtual void updateButtonsForPage() = 0;
    /** Sends the owner's onSectionChanged with the name of the shown page. */
    virtual void notifySectionChanged() = 0;
    virtual void goBack() = 0;
    /** A library page set the draft's setup step it opened: the setup's
        buttons and layout follow. */
    virtual void setupStepChanged() = 0;

    //==============================================================================
    // The owner's callbacks, each skipped while unset
    virtual void previewAsset (const marivolute::EngineAssetRef& asset) = 0;
    virtual void endAssetPreview() = 0;
    virtual void requestSave() = 0;
    virtual void showVisualEditor() = 0;
};
} // namespace marivolute::create
