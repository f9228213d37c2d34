#pragma once

#include "AssetImportForms.h"
#include "AssetImportWorker.h"
#include "LibraryPage.h"
#include "LibraryLists.h"
#include "LibraryFrame.h"
#include "WorkspaceContext.h"
#include "WorkspaceGrid.h"
#include "Engines/EngineAssetRef.h"
#include "Util/ImageHeader.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>
#include <vector>

namespace marivolute::create
{
/** The Assets page: the asset groups, a group's filtered grid, the selected
    asset's preview and link, the asset dialogs and the picture worker.
    A plain object the panel dispatches to; it owns its list of assets, its
    controls (the panel adds them among its children, in the hit order), its
    windows and the picture worker, depends on the workspace's context and
    the library frame, and asks for anything else through context.shell.
    Message thread only.

    The session's notice is synchronous, so a session call made here returns
    only after the panel has refreshed the list: across such a call nothing
    holds a pointer or reference into it (copy, then find by key). */
class AssetsPage final : public LibraryPage
{
public:
    AssetsPage (WorkspaceContext& contextToUse, LibraryFrame& frameToUse)
        : context (contextToUse), frame (frameToUse), session (*contextToUse.session), view (contextToUse.view)
    {
    }

    //==============================================================================
    // The list of assets, read again by every refresh
    void reloadItems();
    const std::vector<CreateAssetListItem>& getItems() const noexcept { return *assetRows; }
    /** The list itself, which a refresh replaces (never changes in place). */
    const std::shared_ptr<const std::vector<CreateAssetListItem>>& getSharedItems() const noexcept { return assetRows; }

    //==============================================================================
    // Its controls: Import, the owner filters (All, Yours, Factory)
    juce::TextButton& getImportButton() noexcept { return importButton; }
    const juce::TextButton& getImportButton() const noexcept { return importButton; }
    std::array<juce::TextButton, 3>& getFilterButtons() noexcept { return filterButtons; }
    const std::array<juce::TextButton, 3>& getFilterButtons() const noexcept { return filterButtons; }
    /** Hides them while the draft's setup shows. */
    void hideControls();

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
    // Asset dialogs and the picture worker. Each answer acts only while the
    // panel exists and its window is still the one in its slot (a window
    // replaced while open answers 0 later).
    void showImportAssetDialog();
    void showMoveAssetDialog();
    void showRenameAssetDialog();
    void confirmDeleteAsset();
    /** Starts storing file as ref into My Assets on the worker; nothing while
        a picture is read or stored. */
    void importChosenAssetFile (const juce::File& file, const marivolute::EngineAssetRef& ref);
    /** True while a picture of the Assets page or a core panel is read or stored. */
    bool isAssetImportRunning() const noexcept { return imports.isRunning(); }
    /** What the pending import does ("Importing photo.jpg..."), else empty. */
    const juce::String& getImportStatus() const noexcept { return imports.getStatus(); }
    /** The worker that decodes and stores pictures, one at a time; the core
        panel imports of the draft's setup run on it too, so that one import
        runs at a time across the workspace. */
    AssetImportWorker& getImportWorker() noexcept { return imports; }

    /** The open windows, null for none. */
    juce::AlertWindow* getImportWindow() const noexcept { return importWindow.get(); }
    juce::Component* getImportForm() const noexcept { return importForm.get(); }
    juce::AlertWindow* getMoveDialog() const noexcept { return moveDialog.get(); }
    juce::AlertWindow* getRenameDialog() const noexcept { return renameDialog.get(); }
    juce::AlertWindow* getDeleteDialog() const noexcept { return deleteDialog.get(); }

    //==============================================================================
    // What the page answers the shell (LibraryPage)
    juce::String getSectionName() const override;
    std::pair<juce::String, juce::String> getHeaderText() const override;
    std::optional<std::pair<juce::String, juce::String>> getCardHeaderText (const juce::String& id, int index) const override;
    std::optional<juce::String> describeCard (const juce::String& id, int index) const override;
    ShownGrid getShownGrid() const override;
    LibraryFrame::PagedGrid getArrowGrid() override;
    void stepPage (int delta) override;
    void stepBack() override;
    void paintPage (juce::Graphics& g, juce::Rectangle<int> content) override;
    std::optional<HitGrid> getHitGrid() const override;
    CardBounds getCardBounds (const juce::String& id, int index) const override;
    void press (const juce::MouseEvent& e, const juce::String& hitId) override;
    void prepareActions (bool shown) override;
    void layoutActions (LibraryActionLayout& layout) override;
    bool needsActionsMenu (int widthClass, bool noPreviousArrow) const override;
    bool actionClicked (LibraryAction action) override;
    bool hasSubHeader() const override;
    void pageTurned() override;
    void keepPageInRange() override;
    void placeFilterChips (const FilterChipRow& row, bool shown) override;
    juce::String getActionsMenuName() const override { return "Asset actions"; }

private:
    void showImportDialog (const juce::String& title, const juce::String& message, const juce::StringArray& names,
                           std::vector<AssetRoleChoice> choices, int initialIndex);
    void chooseAssetImageFile (marivolute::EngineAssetRef ref);
    void onAssetImageChosen (const marivolute::EngineAssetRef& ref, const juce::File& file);
    /** The sheet's grid dialog once its picture is decoded, or the refusal. */
    void showSheetGridDialog (const marivolute::EngineAssetRef& ref, const juce::File& file,
                              const marivolute::CheckedImage& decoded);
    /** The import's answer: the refusal, or the stored asset shown selected. */
    void assetImportFinished (const CreateSession::StoredAsset& stored);
    void moveAnswered (juce::AlertWindow* window, int result, const marivolute::EngineAssetRef& asset,
                       const std::vector<AssetRoleChoice>& choices, int initialIndex);
    void renameAnswered (juce::AlertWindow* window, int result, const marivolute::EngineAssetRef& asset);
    void deleteAnswered (juce::AlertWindow* window, int result, const marivolute::EngineAssetRef& asset);
    /** The import window and its form. */
    void dropImportWindow();
    /** Lays the panel out again and repaints it. */
    void showChanges();

    WorkspaceContext& context;
    LibraryFrame& frame;
    CreateSession& session;
    /** The view shown (the navigator's): the page's filter, group, page and selection live in it. */
    WorkspaceView& view;

    std::shared_ptr<const std::vector<CreateAssetListItem>> assetRows = std::make_shared<const std::vector<CreateAssetListItem>>();

    juce::TextButton importButton;
    std::array<juce::TextButton, 3> filterButtons;

    /** While it runs the import buttons are disabled and the Assets header
        and the panel card show its status. Going away never waits for it. */
    AssetImportWorker imports;

    std::unique_ptr<juce::AlertWindow> importWindow;
    std::unique_ptr<juce::Component> importForm;
    std::unique_ptr<juce::AlertWindow> renameDialog, moveDialog, deleteDialog;

    JUCE_DECLARE_NON_COPYABLE (AssetsPage)
};
} // namespace marivolute::create
