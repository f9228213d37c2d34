#pragma once

#include "CoreDetail.h"
#include "LibraryPage.h"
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
class CoresPage final : public LibraryPage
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
    void limitHeaderText (PageHeaderLimits& limits, juce::Rectangle<int> content, const juce::String& hitId) const override;
    juce::String getDetailHitIdAt (juce::Point<int> point) const override;
    std::optional<juce::MouseCursor> getDetailCursor (juce::Point<int> point) const override;
    void drag (juce::Point<int> point) override;
    void release() override;
    void keepPageInRange() override;
    juce::String getActionsMenuName() const override { return "Recipe actions"; }

private:
    /** The open core's detail is shown (a family open, a core chosen). */
    bool isDetailOpen() const;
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
