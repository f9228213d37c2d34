#pragma once

#include "CoreDetail.h"
#include "LibraryFrame.h"
#include "WorkspaceContext.h"
#include "WorkspaceGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

namespace marivolute::create
{
/** The Cores page: the core families, a family's grid, the user recipes,
    New Core, the stage swap and delete.
    A plain object the panel dispatches to; it depends on the workspace's
    context and the library frame, reads and writes the recipes through the
    shared cache, and shows the open core's detail it is handed. Message
    thread only. */
class CoresPage
{
public:
    CoresPage (WorkspaceContext& contextToUse, LibraryFrame& frameToUse)
        : context (contextToUse), userCores (contextToUse.userCores), frame (frameToUse), session (*contextToUse.session),
          view (contextToUse.view), surface (contextToUse.surface)
    {
    }

    /** The open core's detail, shown below the page's header: the page
        scrolls it back to the top on every jump, paints it and makes a
        recipe when its duplicate tab is pressed. It outlives the page's use
        of it. */
    void attachDetail (CoreDetail& detailToUse);

    bool isYourCoresFamilySelected() const;
    /** The open factory family's core ids (none for Your Cores or no family). */
    std::vector<uint8_t> getFamilyCoreIds() const;
    /** 0 .. n - 1 over the user core recipes while Your Cores is open. */
    std::vector<int> getUserCoreIndices() const;
    /** The items of the core grid of the open family (user cores for "Your
        Cores"); the factory families are listed with the Cores page. */
    int getCoreGridItemCount() const;
    int getCorePageCount() const;
    GridLayout getCoreGridLayout (int itemCount) const;
    juce::Rectangle<int> getCoreFamilyCardBounds (int position) const;
    juce::Rectangle<int> computeCoreGridLayout (int position) const;
    /** Home mode, the Cores page, a family open. */
    bool isCoresFamilyOpen() const;

    void selectCoreFamily (int family);
    void stepBackOnCoresPage();
    /** A press on the open family's core card at index: the core is shown
        from its first stage and auditioned, and chosen for the slot a draft
        is picking for. */
    void pressCoreCard (int index);
    /** New Core: a recipe from the chosen factory core (core 0 without one). */
    void createUserCoreFromFactoryCore();
    void showStageModuleSwapMenu();
    /** The swap menu's result (1-based candidate, 0 dismissed) for the
        recipe, stage component and candidates it was opened with; false when
        it no longer applies. */
    bool handleStageModuleSwapResult (int result, const juce::Uuid& coreId, const juce::String& componentId,
                                      const std::vector<juce::String>& candidates);
    void confirmDeleteSelectedUserCore();

    /** The Cores page below its frame: the family overview, a family's core
        grid with its header, the open core's frame and the page's buttons. */
    void paintCoreBrowser (juce::Graphics& g, juce::Rectangle<int> bounds);

private:
    WorkspaceContext& context;
    UserCoreCache& userCores;
    LibraryFrame& frame;
    CreateSession& session;
    WorkspaceView& view;
    juce::Component& surface;
    CoreDetail* detail = nullptr;

    void scrollDetailToTop();

    /** A menu dropping from the control that opens it, inside the plug-in's
        window: from the swap button, or from More when that one is not shown. */
    juce::PopupMenu::Options getSwapMenuOptions();
    void deleteUserCore (const UserCoreEntry& copy);

    JUCE_DECLARE_NON_COPYABLE (CoresPage)
};
} // namespace marivolute::create
