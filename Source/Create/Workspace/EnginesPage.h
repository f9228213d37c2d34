#pragma once

#include "LibraryPage.h"
#include "LibraryFrame.h"
#include "WorkspaceContext.h"
#include "WorkspaceFileChooser.h"
#include "WorkspaceGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdint>
#include <memory>
#include <vector>

namespace marivolute::create
{
/** Position of the selected engine in a list of visible engine indices; -1
    when it is not among them (or null). */
int indexOfSelectedEngine (const std::vector<int>& visible, const std::vector<CreateEngineListItem>& engines,
                           const juce::Uuid& selected);

/** The Engines page: the grid of library engines, its owner filter, the
    engine profile, and New, Load, Edit, Duplicate, Export and Delete.
    A plain object the panel dispatches to. It owns the engine list, its
    filter chips, its Export button, its tab icons and the signed export;
    the panel adds its controls to the surface among the others, in the
    order that sets the hit order. It depends on the workspace's context
    and the library frame, and asks for anything else through context.shell.
    Message thread only. */
class EnginesPage final : public LibraryPage
{
public:
    /** assets: the list of assets the profile's groups open on (the Assets
        page's, read again by every refresh); it outlives the page. */
    EnginesPage (WorkspaceContext& contextToUse, LibraryFrame& frameToUse,
                 const std::shared_ptr<const std::vector<CreateAssetListItem>>& assets);
    /** A running export goes on without the page: it is told to stop
        elsewhere, and its completion finds the page gone. */
    ~EnginesPage() override;

    //==============================================================================
    // What the page owns
    /** The library's engines as the last refresh listed them. The session's
        notice is synchronous: across a session call the list may be
        replaced, so nothing holds a reference into it (copy, then find by id). */
    const std::vector<CreateEngineListItem>& getItems() const noexcept { return *itemList; }
    /** The same list as shared: a refresh replaces it (a large library's
        marks of the playing engine move in place). */
    const std::shared_ptr<const std::vector<CreateEngineListItem>>& getSharedItems() const noexcept { return itemList; }
    /** Lists the library's engines again (every refresh of the panel). */
    void reloadItems();
    /** The engine of the card at that position among the visible ones; null
        outside them. */
    const CreateEngineListItem* getVisibleEngine (int visiblePosition) const;

    using FilterButtons = juce::TextButton[3];
    /** The owner filter chips: All, Yours, Factory. */
    FilterButtons& getFilterButtons() noexcept { return filterButtons; }
    const FilterButtons& getFilterButtons() const noexcept { return filterButtons; }
    juce::TextButton& getExportButton() noexcept { return exportButton; }
    const juce::TextButton& getExportButton() const noexcept { return exportButton; }
    /** Hides the page's own controls while a draft's setup is shown. */
    void hideControls();

    /** A signed export runs; the surface takes no input until it ends. */
    bool isExportRunning() const noexcept { return exportRunning; }

    //==============================================================================
    // The engine list and the selection
    std::vector<int> getVisibleEngineIndices() const;
    /** The cached row of the selected engine; null for none. */
    const CreateEngineListItem* getSelectedEngineSummary() const;
    /** The engine profile is shown: profile flag set and its engine listed. */
    bool isProfileShown() const;
    bool isProfileOpenHome() const;
    GridLayout getEngineGridLayout() const;
    int getEnginePageCount() const;
    void ensureSelectedEngineVisible (bool clearFilter);
    void selectFirstEngineOnPage();
    /** Re-selects after a refresh: the processor's engine, else the first. */
    void syncEngineSelection();
    /** Makes the engine the processor's engine and shows its profile. The id
        is a copy: the session's notice replaces the list it may come from. */
    void loadEngineAndShowProfile (juce::Uuid id);
    /** A click on an engine filter button: 0 All, 1 Yours, 2 Factory. */
    void applyEngineFilter (int filter);

    //==============================================================================
    // Geometry
    juce::Rectangle<int> getEngineCardBounds (int visiblePosition) const;
    juce::Rectangle<int> getProfileViewBounds() const;
    juce::Rectangle<int> getProfileGroupCardRect (int position) const;
    /** 0: the Core 1 chip, 1: the Core 2 chip of a two-core engine. */
    juce::Rectangle<int> getProfileActionRect (int index) const;
    /** The Engines page shows owner filters that fit its header's row only
        without the page arrows beside them. */
    bool ownerFiltersCrowdedByArrows (juce::Rectangle<int> content) const;

    /** The grid (or the profile), its filters, tabs, page indicator and Back. */
    void paintEngineGrid (juce::Graphics& g, juce::Rectangle<int> bounds);

    //==============================================================================
    // Actions
    /** Asks, then deletes the library engine of that id. */
    void confirmDeleteEngine (const juce::Uuid& id);
    /** The two-item menu of an engine profile's "Advanced" action. */
    void showAdvancedMenu();
    /** What the advanced menu's result does with the engine and core it
        captured when it opened. */
    void handleAdvancedMenuResult (int result, const juce::Uuid& engineId, uint8_t core1);
    /** Opens the selected engine as a draft, its walk at step. */
    void openSelectedEngineAtStep (int step);
    /** The Assets page at group, on the profile engine's asset of the group
        when the group lists one; Back returns to the profile. */
    void openProfileAssetCategory (int group);
    void chooseExportFile();
    void chooseSignedEngineToImport();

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
    void limitHeaderText (PageHeaderLimits& limits, juce::Rectangle<int> content, const juce::String& hitId) const override;
    bool filtersCrowdedByArrows (juce::Rectangle<int> content) const override;
    void pageTurned() override;
    std::optional<juce::MouseCursor> getDetailCursor (juce::Point<int> point) const override;
    void placeFilterChips (const FilterChipRow& row, bool shown) override;

private:
    /** A chooser's answer that reaches member only while the surface, and
        so the page, still exists. */
    FileChosenCallback answerWhileShown (void (EnginesPage::*member) (const juce::File&));
    void exportToFile (const juce::File& file);
    void exportFinished (const juce::File& file, const juce::String& error);
    void importSignedEngine (const juce::File& file);

    WorkspaceContext& context;
    LibraryFrame& frame;
    const std::shared_ptr<const std::vector<CreateAssetListItem>>& assetRows;
    // The view shown (the navigator's) and the surface painted on: both
    // outlive the page.
    WorkspaceView& view;
    juce::Component& surface;

    /** The session's rows, shared: a thousand rows are never copied. */
    std::shared_ptr<const std::vector<CreateEngineListItem>> itemList = std::make_shared<const std::vector<CreateEngineListItem>>();
    const std::vector<CreateEngineListItem>& items() const noexcept { return *itemList; }
    juce::TextButton exportButton;
    juce::TextButton filterButtons[3];
    // Icons of the NEW, LOAD and EDIT tabs.
    std::unique_ptr<juce::Drawable> newIcon, loadIcon, editIcon;

    /** Runs signed exports, one at a time; made by the first export. An
        idle pool's thread gets half a second to end when the pool goes and
        is killed after that, so a page that never exports starts none. */
    std::unique_ptr<juce::ThreadPool> exportPool;
    bool exportRunning = false;

    JUCE_DECLARE_NON_COPYABLE (EnginesPage)
};
} // namespace marivolute::create
