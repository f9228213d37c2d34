#pragma once

#include "LibraryLists.h"
#include "LibraryFrame.h"
#include "WorkspaceContext.h"
#include "WorkspaceGrid.h"
#include "Engines/EngineAssetRef.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

namespace marivolute::create
{
/** The Assets page: the asset groups, a group's filtered grid, the selected
    asset's preview and link, the asset dialogs and the picture worker.
    A plain object the panel dispatches to; it depends on the workspace's
    context and the library frame, and asks for anything else through
    context.shell. Message thread only. */
class AssetsPage
{
public:
    AssetsPage (WorkspaceContext& contextToUse, LibraryFrame& frameToUse) : context (contextToUse), frame (frameToUse) {}

    //==============================================================================
    // Asset lists and selection
    int findSelectedAssetItemIndex (const std::vector<int>& items) const;
    std::vector<int> getCategoryAssetIndices() const;
    juce::String getAssetKeyAt (int item) const;
    marivolute::EngineAssetRef getFactoryAssetAt (int item) const;
    juce::String getListItemAssetKey (const CreateAssetListItem& item) const;
    const CreateAssetListItem* getSelectedAsset() const;
    bool hasProfileReturnEntry() const;
    GridLayout getAssetOverviewLayout() const;
    GridLayout getAssetGridLayout (int selectedItem) const;
    juce::Rectangle<int> getAssetCategoryCardBounds (int position) const;
    juce::Rectangle<int> getAssetCardBounds (int position) const;
    int getAssetPageCount() const;
    void openAssetCategory (int group);
    void closeAssetCategory();
    void selectFirstAssetOfPage();
    void ensureSelectedAssetVisible (bool clearFilterWhenHidden);
    void previewSelectedAsset();
    void linkSelectedAssetToProfileEngine();
    void linkSelectedAssetToDraft();
    void setAssetOwnerFilter (int filter);
    bool isAssetGroupOpen() const;

    void paintAssetGrid (juce::Graphics& g, juce::Rectangle<int> bounds);

    //==============================================================================
    // Asset dialogs and the picture worker
    void showImportAssetDialog();
    void showMoveAssetDialog();
    void showRenameAssetDialog();
    void confirmDeleteAsset();
    /** True while a picture of the Assets page or a core panel is read or stored. */
    bool isAssetImportRunning() const noexcept { return context.assetImports.isRunning(); }

private:
    WorkspaceContext& context;
    LibraryFrame& frame;

    JUCE_DECLARE_NON_COPYABLE (AssetsPage)
};
} // namespace marivolute::create
