#pragma once

#include "AssetImportWorker.h"
#include "WorkspaceContext.h"

#include <functional>
#include <memory>

/** The workspace's windows (made, opened modal, dropped) and the
    completions of the engine and core panel file choosers. Each completion
    holds the panel by a weak reference and does nothing once it is gone.
    Message thread only; the picture reads of the core panel imports run on
    the panel's picture worker (the Assets page's). */
namespace marivolute::create
{
struct WorkspaceDialogs
{
    /** The workspace while its surface exists: a completion that outlives
        the panel finds null. */
    class Panel
    {
    public:
        Panel (WorkspaceContext* context) : surface (&context->surface), workspace (context) {}
        WorkspaceContext* getComponent() const { return surface != nullptr ? workspace : nullptr; }

    private:
        juce::Component::SafePointer<juce::Component> surface;
        WorkspaceContext* workspace;
    };

    /** Starts the core panel's import on pictures (the panel's picture
        worker, which lives as long as the panel); nothing while it runs. */
    static void onPanelImageChosen (WorkspaceContext& panel, AssetImportWorker& pictures, bool core2, const juce::File& file,
                                    bool fitToCanvas = false);
    /** Its answer on the message thread: dropped when another draft (or
        canvas) is open now, else the refusal or the setup moved on. */
    static void panelImageImported (WorkspaceContext& panel, AssetImportWorker& pictures,
                                    const CreateSession::ArtImport& import, const juce::File& file);
    /** A panel picture of another size than the canvas: offers to fit it,
        with the fitted panel previewed; Fit imports it fitted. */
    static void offerPanelFit (WorkspaceContext& panel, AssetImportWorker& pictures, const CreateSession::ArtImport& import,
                               const juce::File& file);
    /** Gives the walk back after a panel import that imported nothing. */
    static void returnToWalk (WorkspaceContext& panel);

    /** An empty dialog in the panel's look-and-feel. */
    static std::unique_ptr<juce::AlertWindow> makeDialog (WorkspaceContext& panel, const juce::String& title,
                                                          const juce::String& message);
    /** Shows a dialog centred on the panel, modal with focus; answer runs with
        the result while the panel exists. */
    static void openDialog (WorkspaceContext& panel, juce::AlertWindow& window, int width, int height,
                            std::function<void (WorkspaceContext&, int)> answer);
    /** Empties a dialog slot: custom components out, look-and-feel cleared. */
    static void dropWindow (std::unique_ptr<juce::AlertWindow>& slot);
};
} // namespace marivolute::create
