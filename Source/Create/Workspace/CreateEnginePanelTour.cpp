// The engine workspace's services to the guided tour: a step kind's action,
// what the user still has to do before the tour moves on, and the controls
// the tour highlights. They read and write the page and setup state of the
// panel and keep none of their own.

#include "CreateEnginePanel.h"
#include "CoreDetailLayout.h"
#include "CoreRecipes.h"

#include "Create/Model/CreateTutorialStep.h"
#include "Create/Model/DraftReview.h"
#include "Engines/EngineDocument.h"

namespace marivolute::create
{
namespace
{
using Kind = CreateTutorialStep::Kind;


/** Union of the components that show and have a size (null ones left out); empty for none. */
juce::Rectangle<int> uniteShown (std::initializer_list<const juce::Component*> components)
{
    // Bounds are relative to each component's parent, so components united here must share one
    // coordinate space. isVisible reads the component's own flag: a control under a hidden parent
    // still counts as shown.
    juce::Rectangle<int> area;
    for (const auto* c : components)
        if (c != nullptr && c->isVisible() && ! c->getBounds().isEmpty())
            area = area.isEmpty() ? c->getBounds() : area.getUnion (c->getBounds());
    return area;
}

// Lets a step highlight something when uniteShown found none of its controls: the empty area is
// swapped for the fallback, mostly the chip of the setup step concerned.
juce::Rectangle<int> orFallback (juce::Rectangle<int> area, juce::Rectangle<int> fallback)
{
    return area.isEmpty() ? fallback : area;
}

/** The status of a checklist row; a missing row counts as a blocker. */
ReviewStatus reviewRowStatus (const ReviewSummary& summary, const juce::String& key)
{
    for (const auto& item : summary.items)
        if (item.key == key)
            return item.status;
    return ReviewStatus::blocker;
}
} // namespace

// Brings up the place a step talks about. The library kinds do their own refresh, or need none,
// and return; the setup kinds write a position straight into the view and break, so they rely on
// the refresh after the switch.
void CreateEnginePanel::performTourAction (int kind)
{
    switch (kind)
    {
        case Kind::newEngine:
        case Kind::savedEngine:
            showEnginesPage();
            return;

        // This step talks about whatever is on screen, so it leaves the page alone and skips the
        // refresh too.
        case Kind::soundChain:
            return;

        case Kind::coreLibraryPick:
        case Kind::coreStages:
            // Without a draft there is no slot to pick a core for, so no picker opens; the block
            // below then acts on a core family that is already open, if there is one.
            if (context.session->getActiveDraft() != nullptr)
                setupPage.getSlotCoreChooser().openCorePicker (0, 0);
            if (coresPageView.isCoresFamilyOpen())
            {
                // The pick step starts again with nothing selected and the first page of cards.
                // The stages step keeps the selection, because getTourRequirement asks for a
                // picked core there.
                if (kind == Kind::coreLibraryPick)
                {
                    context.view.clearCoreSelection();
                    context.view.corePage = 0;
                }
                resized();
                repaint();
            }
            return;

        // These positions must agree with the atSubStep checks in getTourRequirement: within step
        // 0, sub-step 0 is the core count, 1 the cores, 2 the panel art and 4 the size. Changed in
        // one place alone, a step would open a page its requirement does not look at.
        case Kind::coreCount: context.view.setupStep = 0; context.view.setupSubStep = 0; break;
        case Kind::panelSize: context.view.setupStep = 0; context.view.setupSubStep = 4; break;
        case Kind::panelImport: context.view.setupStep = 0; context.view.setupSubStep = 2; break;
        // Steps 1 to 3 leave setupSubStep as it was. atSubStep also tests for step 0, so the
        // leftover value raises no requirement.
        case Kind::visualParts: context.view.setupStep = 1; break;
        case Kind::coreChoice: context.view.setupStep = 0; context.view.setupSubStep = 1; break;
        case Kind::details: context.view.setupStep = 2; break;
        case Kind::reviewSave: context.view.setupStep = 3; break;
        default: break;
    }

    // The button update does more than captions: on the size page it can set canvasChosen, which
    // the panelSize requirement reads. It runs before the layout and repaint, as in
    // DraftSetupPage::relayoutSetup.
    updateButtonsForPage();
    setupPage.updatePanelSetupButtons();
    resized();
    repaint();
}

// An empty string means nothing is left to do. Apart from reviewSave, the requirements apply just
// while their own page is up: with the walk at sub-step 4, coreChoice asks for nothing even if no
// core is chosen.
juce::String CreateEnginePanel::getTourRequirement (int kind) const
{
    const auto* draft = context.session->getActiveDraft();
    const auto atSubStep = [&] (int subStep)
    { return draft != nullptr && context.view.setupStep == 0 && context.view.setupSubStep == subStep; };
    // True just with a family open on the Cores page and neither a factory nor a user core
    // selected. Elsewhere it is false, so the two library steps do not hold the user up.
    const bool noCorePicked = context.view.page == coresPage && context.view.coreFamily >= 0 && context.view.factoryCoreId == noFactoryCore
                              && context.view.selectedUserCoreId.isNull();

    switch (kind)
    {
        case Kind::coreCount:
            // A count picked before (the tour started later, or Back to this
            // step) is a count picked: the tour asks only while none is.
            return atSubStep (0) && ! setupPage.getFlags().coreCountChosen ? "Pick One Core or Two Cores first." : juce::String();

        case Kind::panelSize:
        {
            // atSubStep must come first: it holds the null check that the reads of draft->visual
            // depend on.
            const bool chosen = atSubStep (4) && setupPage.getFlags().canvasChosen
                                && marivolute::isSupportedCanvasSize (draft->visual.canvas_width,
                                                                      draft->visual.canvas_height);
            // chosen is false away from the size page as well, so the page is tested again here;
            // without that the message would appear on other pages.
            return atSubStep (4) && ! chosen ? "Choose a supported canvas size first." : juce::String();
        }

        case Kind::panelImport:
            return atSubStep (2) && reviewRowStatus (context.session->reviewDraft(), "backpanels") == ReviewStatus::blocker
                       ? "Choose valid supplied artwork or import a matching panel PNG."
                       : juce::String();

        case Kind::coreChoice:
        {
            return atSubStep (1) && ! setupPage.areAllSlotCoresChosen()
                       ? "Choose the required core recipe from the dropdown first."
                       : juce::String();
        }

        case Kind::coreLibraryPick:
            return noCorePicked ? "Select a core recipe first." : juce::String();

        case Kind::coreStages:
            return noCorePicked ? "Select a core recipe before inspecting its sound stages." : juce::String();

        case Kind::reviewSave:
            // Blockers are named before unsaved changes, since a draft that cannot be saved would
            // make "Save the engine first." impossible to follow.
            if (! context.session->reviewDraft().canSave)
                return "Resolve blockers before finishing.";
            return context.session->hasUnsavedChanges() ? "Save the engine first." : juce::String();

        default:
            return {};
    }
}

// An empty rectangle means there is nothing to highlight. Most steps avoid it by falling back to a
// step chip or the card area.
juce::Rectangle<int> CreateEnginePanel::getTourTargetBounds (int kind) const
{
    const auto& setup = setupPage.getControls();
    // The chips' bounds are taken without asking whether the chips show, so a fallback may be the
    // place of a hidden one.
    const auto setupTab = setup.stepChipButtons[0].getBounds(), visualsTab = setup.stepChipButtons[1].getBounds(),
               detailsTab = setup.stepChipButtons[2].getBounds(), reviewTab = setup.stepChipButtons[3].getBounds();
    const bool familyShown = context.view.page == coresPage && context.view.coreFamily >= 0;

    switch (kind)
    {
        case Kind::newEngine:
            return actionBar.newEngineButton.isVisible() ? actionBar.newEngineButton.getBounds() : juce::Rectangle<int>();

        case Kind::coreCount:
            return orFallback (uniteShown ({ &setup.coreCountButtons[0], &setup.coreCountButtons[1] }), setupTab);

        case Kind::panelSize:
            // The six cards are listed by hand, while updatePanelSetupButtons loops to
            // canvasProfileCount. A card added there must be added here or the highlight leaves it
            // out.
            return orFallback (uniteShown ({ &setup.canvasProfileButtons[0], &setup.canvasProfileButtons[1],
                                             &setup.canvasProfileButtons[2], &setup.canvasProfileButtons[3],
                                             &setup.canvasProfileButtons[4], &setup.canvasProfileButtons[5] }),
                               setupTab);

        case Kind::panelImport:
            return orFallback (uniteShown ({ &setup.importCore1Button, &setup.importCore2Button }), setupTab);

        case Kind::visualParts:
            return orFallback (uniteShown ({ &setup.assetGroupButtons[0], &setup.assetGroupButtons[1],
                                             &setup.assetGroupButtons[2], &setup.assetGroupButtons[3],
                                             &setup.assetGroupButtons[4], &setup.assetGroupButtons[5] }),
                               visualsTab);

        case Kind::coreChoice:
        {
            auto& rows = setupPage.getSlotCoreChooser();
            auto &row0 = rows.getControls (0), &row1 = rows.getControls (1);
            // Both slots' rows are listed whatever the core count; controls that are hidden drop
            // out in uniteShown.
            return orFallback (uniteShown ({ &row0.menu, &row1.menu, &row0.preview, &row1.preview, &row0.inspect, &row1.inspect,
                                             &row0.modify, &row1.modify }),
                               setupTab);
        }

        case Kind::coreLibraryPick:
        {
            if (! familyShown)
                return {};
            // Once a core is picked the highlight moves from the cards to the button that loads
            // it.
            if (context.view.factoryCoreId != noFactoryCore || ! context.view.selectedUserCoreId.isNull())
                return orFallback (uniteShown ({ &actionBar.loadButton }), frame.getGridCardArea());

            const int count = coresPageView.isYourCoresFamilySelected() ? (int) coresPageView.getUserCoreIndices().size()
                                                          : (int) coresPageView.getFamilyCoreIds().size();
            juce::Rectangle<int> cards;
            // At most three cards are framed: a family of 8 gives the first 3, one of 2 gives
            // both, and an empty one leaves the fallback to the whole card area.
            for (int i = 0; i < juce::jmin (count, 3); ++i)
                if (const auto card = coresPageView.computeCoreGridLayout (i); ! card.isEmpty())
                    cards = cards.isEmpty() ? card : cards.getUnion (card);
            return orFallback (cards, frame.getGridCardArea());
        }

        case Kind::coreStages:
        {
            if (! familyShown)
                return {};
            const auto detail = coreDetail->getScrolledCoreDetailBounds();
            juce::Rectangle<int> cards;
            // Stages without a card give empty bounds and are skipped. With no card at all the
            // result stays empty, as this step has no fallback.
            for (int i = 0; i < 5; ++i)
                if (const auto card = getRecipeStageCardBounds (detail, i); ! card.isEmpty())
                    cards = cards.isEmpty() ? card : cards.getUnion (card);
            return cards;
        }

        case Kind::details:
            // ifMade asks for the fields without making them; get() or the arrow would create a
            // text editor merely to measure it. A field not yet made is null, which uniteShown
            // skips.
            return orFallback (uniteShown ({ setup.descriptionEditor.ifMade(), setup.tagsEditor.ifMade() }), detailsTab);

        case Kind::reviewSave:
            return orFallback (uniteShown ({ &setup.saveEngineButton }), reviewTab);

        case Kind::savedEngine:
            if (actionBar.moreActionsButton.isVisible())
                return actionBar.moreActionsButton.getBounds();
            if (actionBar.editButton.isVisible())
                return actionBar.editButton.getBounds();
            // Just saved, the draft's Review still shows: its Open Library
            // leads to the engine's page, and the Review tab to the summary
            // (a box of the dock's own ran through the page's title).
            return orFallback (uniteShown ({ &setup.saveEngineButton }), reviewTab);

        default:
            return {};
    }
}
} // namespace marivolute::create
