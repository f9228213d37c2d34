#pragma once

#include "AssetImportForms.h"
#include "WorkspaceContext.h"
#include "Util/ImageHeader.h"

#include <functional>
#include <memory>

/** The chain of the asset import (role form, image chooser, grid form,
    import), the answers of the move, rename and delete windows, and the
    completions of the workspace's file choosers. Each completion holds the
    panel by a weak reference and does nothing once it is gone; a window's
    answer acts only while that window is still the one in its slot (a
    window replaced while open answers 0 later). Message thread only; the
    picture reads of the asset and core panel imports run on the panel's
    assetImports. */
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

    static void showAssetImportDialog (WorkspaceContext& panel, const juce::String& title, const juce::String& message,
                                       const juce::StringArray& names, std::vector<AssetRoleChoice> choices,
                                       int initialIndex);
    static void chooseAssetImageFile (WorkspaceContext& panel, marivolute::EngineAssetRef ref);
    static void onAssetImageChosen (WorkspaceContext& panel, const marivolute::EngineAssetRef& ref, const juce::File& file);
    /** The sheet's grid dialog once its picture is decoded, or the refusal. */
    static void showSheetGridDialog (WorkspaceContext& panel, const marivolute::EngineAssetRef& ref,
                                     const juce::File& file, const marivolute::CheckedImage& decoded);
    /** Starts the import on the panel's worker; nothing while one runs. */
    static void importChosenAssetFile (WorkspaceContext& panel, const juce::File& file,
                                       const marivolute::EngineAssetRef& ref);
    /** The import's answer on the message thread: the refusal, or the
        stored asset shown selected. */
    static void assetImportFinished (WorkspaceContext& panel, const CreateSession::StoredAsset& stored);

    /** Starts the core panel's import on the panel's worker; nothing while
        one runs. */
    static void onPanelImageChosen (WorkspaceContext& panel, bool core2, const juce::File& file, bool fitToCanvas = false);
    /** Its answer on the message thread: dropped when another draft (or
        canvas) is open now, else the refusal or the setup moved on. */
    static void panelImageImported (WorkspaceContext& panel, const CreateSession::ArtImport& import, const juce::File& file);
    /** A panel picture of another size than the canvas: offers to fit it,
        with the fitted panel previewed; Fit imports it fitted. */
    static void offerPanelFit (WorkspaceContext& panel, const CreateSession::ArtImport& import, const juce::File& file);
    /** Gives the walk back after a panel import that imported nothing. */
    static void returnToWalk (WorkspaceContext& panel);

    static void moveAnswered (WorkspaceContext& panel, juce::AlertWindow* window, int result,
                              const marivolute::EngineAssetRef& asset, const std::vector<AssetRoleChoice>& choices,
                              int initialIndex);
    static void renameAnswered (WorkspaceContext& panel, juce::AlertWindow* window, int result,
                                const marivolute::EngineAssetRef& asset);
    static void deleteAnswered (WorkspaceContext& panel, juce::AlertWindow* window, int result,
                                const marivolute::EngineAssetRef& asset);

    /** An empty dialog in the panel's look-and-feel. */
    static std::unique_ptr<juce::AlertWindow> makeDialog (WorkspaceContext& panel, const juce::String& title,
                                                          const juce::String& message);
    /** Shows a dialog centred on the panel, modal with focus; answer runs with
        the result while the panel exists. */
    static void openDialog (WorkspaceContext& panel, juce::AlertWindow& window, int width, int height,
                            std::function<void (WorkspaceContext&, int)> answer);
    /** Empties a dialog slot: custom components out, look-and-feel cleared. */
    static void dropWindow (std::unique_ptr<juce::AlertWindow>& slot);
    /** The import window and its form. */
    static void dropImportWindow (WorkspaceContext& panel);
};
} // namespace marivolute::create
