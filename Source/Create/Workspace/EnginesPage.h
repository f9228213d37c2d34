#pragma once

#include "WorkspaceContext.h"
#include "WorkspaceGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

namespace marivolute::create
{
/** The Engines page: the grid of library engines, its owner filter, the
    engine profile, and New, Load, Edit, Duplicate, Export and Delete.
    A plain object the panel dispatches to; it depends on the workspace's
    context and asks for anything else through context.shell. Message
    thread only. */
class EnginesPage
{
public:
    /** assets: the list of assets the profile's groups open on (the Assets
        page's, read again by every refresh); it outlives the page. */
    EnginesPage (WorkspaceContext& contextToUse, const std::vector<CreateAssetListItem>& assets)
        : context (contextToUse), assetItems (assets)
    {
    }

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
    /** Makes the engine the processor's engine and shows its profile. */
    void loadEngineAndShowProfile (const juce::Uuid& id);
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

private:
    WorkspaceContext& context;
    const std::vector<CreateAssetListItem>& assetItems;

    JUCE_DECLARE_NON_COPYABLE (EnginesPage)
};
} // namespace marivolute::create
