// The panel's child controls: every page's added in the hit order, the
// library buttons' captions, tooltips and click actions, the delete flow,
// the asset filter, and what the actions menu does with its result.
#include "CreateEnginePanel.h"
#include "LibraryButtonStates.h"
#include "WorkspaceControls.h"
#include "WorkspaceMenus.h"

#include "Assets/AssetLibraryModel.h"
#include "Create/Look/CreateStyle.h"
#include "UI/UiFonts.h"

namespace marivolute::create
{
namespace
{
/** Repaints the whole panel on every state change of a button whose face
    the panel paints (hover, press, toggle). */
struct RepaintOnStateChange final : juce::Button::Listener
{
    // The panel is held by reference and this listener does not own it, so the panel has to
    // outlive every button that still calls in here.
    explicit RepaintOnStateChange (juce::Component& c) : panel (c) {}
    // The Listener interface demands this method. Clicks are handled through each button's
    // onClick, so nothing is left to do here.
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override { panel.repaint(); }
    juce::Component& panel;
};

// Makes a button invisible yet still clickable: in JUCE an alpha of 0 stops the drawing but not
// the hit test, whereas setVisible (false) would lose the clicks as well.
void hitArea (juce::Button& button)
{
    button.setAlpha (0.0f);
}

// Puts one computed face on a button. Calling it again with the same face changes nothing, so it
// can run after every change of page or selection.
void applyFace (juce::Button& button, const ButtonFace& face)
{
    // An empty caption means "keep the text the button has". The tooltip below has no such rule:
    // an empty one clears the old tooltip.
    if (face.caption.isNotEmpty())
        button.setButtonText (face.caption);
    button.setTooltip (face.tooltip);
    button.setVisible (face.visible);
    button.setEnabled (face.enabled);
}
} // namespace

//==============================================================================
// Construction
void CreateEnginePanel::buildMetadataControls()
{
    auto& setup = setupPage.getControls();
    // Places held for the fields, made when a draft first shows them.
    for (auto* field : { &setup.nameEditor, &setup.descriptionEditor, &setup.tagsEditor })
        addChildComponent (field->getSlot());
}

void CreateEnginePanel::buildLibraryControls()
{
    // One row per button, so that caption, tooltip and click action stay together. The table is a
    // local whose references point at buttons owned by the pages and the action bar. Each action
    // is copied into onClick, so nothing refers to the table once this method returns.
    const struct
    {
        juce::TextButton& button;
        const char* caption;
        const char* tooltip;
        std::function<void()> action;
    } actions[] = {
        { actionBar.newEngineButton, "New Engine", "New engine", [this] { actionClicked (LibraryAction::newItem); } },
        { actionBar.loadButton, "Load", "Load selected engine", [this] { actionClicked (LibraryAction::load); } },
        { actionBar.editButton, "Edit", "Edit selected engine", [this] { actionClicked (LibraryAction::edit); } },
        { actionBar.duplicateButton, "Duplicate", "Duplicate selected engine", [this] { actionClicked (LibraryAction::duplicate); } },
        { enginesPageView.getExportButton(), "Export", "Export selected engine", [this] { actionClicked (LibraryAction::exportItem); } },
        { actionBar.deleteButton, "Delete", "", [this] { actionClicked (LibraryAction::remove); } },
        { actionBar.moreActionsButton, "More actions", "More actions", [this] { showActionsMenu(); } },
        { assetsPageView.getImportButton(), "Import Asset", "", [this] { assetsPageView.showImportAssetDialog(); } },
    };
    // Children added later lie in front of earlier ones and are asked first for a click, so the
    // order of the rows counts wherever two buttons overlap. The captions and tooltips set here
    // are starting values: updateButtonsForPage writes over them for the buttons it passes to
    // applyFace.
    for (const auto& a : actions)
    {
        a.button.setButtonText (a.caption);
        a.button.setTooltip (a.tooltip);
        a.button.onClick = a.action;
        addAndMakeVisible (a.button);
    }
    addAndMakeVisible (setupPage.getControls().backStepButton);
    addAndMakeVisible (setupPage.getControls().nextStepButton);
    // The title is what accessibility clients read out. updateButtonsForPage later replaces it
    // with the tooltip of the moment.
    actionBar.moreActionsButton.setTitle ("More actions");

    const char* const filterCaptions[3] { "All", "Yours", "Factory" };
    auto& engineFilterButtons = enginesPageView.getFilterButtons();
    auto& assetFilterButtons = assetsPageView.getFilterButtons();
    // The index i ties everything together: it picks the caption, the button of each page and the
    // argument of the filter call. Button 1 reads "Yours" on both pages and calls
    // applyEngineFilter (1) or setAssetOwnerFilter (1).
    for (int i = 0; i < 3; ++i)
    {
        for (auto* button : { &engineFilterButtons[i], &assetFilterButtons[(size_t) i] })
        {
            button->setButtonText (filterCaptions[i]);
            // Together with the radio group below, a click switches this button on and the others
            // of its group off, so one filter of a page stays chosen after the first choice.
            button->setClickingTogglesState (true);
            hitArea (*button);
            addAndMakeVisible (*button);
        }
        // The two groups need different ids. A JUCE radio group spans all siblings with the same
        // id, and these six buttons are all children of this panel, so with a shared id choosing
        // an asset filter would switch off the engine filter.
        engineFilterButtons[i].setRadioGroupId (7103);
        assetFilterButtons[(size_t) i].setRadioGroupId (7104);
        // i is captured by value, because the loop variable is gone by the time a click arrives.
        engineFilterButtons[i].onClick = [this, i] { enginesPageView.applyEngineFilter (i); };
        assetFilterButtons[(size_t) i].onClick = [this, i] { assetsPageView.setAssetOwnerFilter (i); };
    }
}

void CreateEnginePanel::buildSetupControls()
{
    auto& setup = setupPage.getControls();
    addAndMakeVisible (setup.applyCanvasButton);
    // Places held for the fields, made when a draft first shows them.
    addChildComponent (setup.canvasWidthEditor.getSlot());
    addChildComponent (setup.canvasHeightEditor.getSlot());
    addAndMakeVisible (setup.importCore1Button);
    addAndMakeVisible (setup.importCore2Button);
    // In this list both arrays decay to plain pointers and lose their length, so the 6 of the
    // inner loop is the only bound. It has to change along with the size of the arrays.
    for (auto* group : std::initializer_list<juce::TextButton*> { setup.canvasProfileButtons, setup.assetGroupButtons })
        for (int i = 0; i < 6; ++i)
            addAndMakeVisible (group[i]);
    for (int i = 0; i < 4; ++i)
        addAndMakeVisible (setup.stepChipButtons[i]);
    // Unlike the step chips above, these are added without being made visible, so they stay hidden
    // until something shows them.
    for (auto& fix : setup.reviewFixButtons)
        addChildComponent (fix);
    // One pass per core slot, 0 and 1: the count button and the chooser row of the same index
    // belong together.
    for (int s = 0; s < 2; ++s)
    {
        auto& row = setupPage.getSlotCoreChooser().getControls (s);
        // The card goes in before its menu, preview, inspect and modify controls. Later children
        // lie in front, so where these overlap the card they get the click and the card takes the
        // rest.
        for (auto* c : std::initializer_list<juce::Component*> { &setup.coreCountButtons[s], &row.card, &row.menu, &row.preview,
                                                                 &row.inspect, &row.modify })
            addAndMakeVisible (*c);
    }
}

void CreateEnginePanel::finishControlSetup()
{
    auto& previousPageButton = frame.getPageButton (true);
    auto& nextPageButton = frame.getPageButton (false);
    addAndMakeVisible (previousPageButton);
    addAndMakeVisible (nextPageButton);

    auto& setup = setupPage.getControls();
    // The context owns the listener, while the buttons keep only a raw pointer to it. It must
    // therefore exist before the loop below, and must not be replaced or released while a
    // registered button can still change state.
    context.repaintOnStateChange = std::make_unique<RepaintOnStateChange> (*this);
    // A button whose face the panel paints has to be in this list, or its hover and press would
    // not show until something else repaints the panel.
    for (auto* button : { &actionBar.newEngineButton, &actionBar.loadButton, &actionBar.editButton, &actionBar.duplicateButton,
                          &enginesPageView.getExportButton(), &actionBar.deleteButton, &actionBar.moreActionsButton,
                          &previousPageButton, &nextPageButton, &assetsPageView.getImportButton(),
                          &setup.backStepButton, &setup.nextStepButton, &setup.saveEngineButton, &setup.applyCanvasButton,
                          &setup.importCore1Button, &setup.importCore2Button })
        button->addListener (context.repaintOnStateChange.get());
    addAndMakeVisible (setup.saveEngineButton);
    addAndMakeVisible (setup.undoButton);
    addAndMakeVisible (setup.redoButton);
}

//==============================================================================
// Click actions of the library buttons
void CreateEnginePanel::actionClicked (LibraryAction action)
{
    // What the page shown leaves to the library (New Engine on the families'
    // overview, say) acts on the selected engine.
    if (! getShownPage().actionClicked (action))
        enginesPageView.actionClicked (action);
}

//==============================================================================
// Menu results
void CreateEnginePanel::handleActionsMenuResult (int result)
{
    // Menu items press the real button, so that menu and button run the same onClick. A disabled
    // button makes the item do nothing. triggerClick is asynchronous: the action runs after this
    // method has returned.
    const auto click = [] (juce::Button& button)
    {
        if (button.isEnabled())
            button.triggerClick();
    };

    // The number alone does not settle the action: actionForMenuResult also takes whether a
    // profile is open, as it stands when the result arrives.
    const auto r = actionForMenuResult (result, context.view.profileOpen);
    switch (r.action)
    {
        case MenuAction::none: return;
        case MenuAction::clickNewEngine: return click (actionBar.newEngineButton);
        case MenuAction::clickLoad: return click (actionBar.loadButton);
        case MenuAction::clickEdit: return click (actionBar.editButton);
        case MenuAction::clickDuplicate: return click (actionBar.duplicateButton);
        case MenuAction::clickExport: return click (enginesPageView.getExportButton());
        case MenuAction::clickDelete: return click (actionBar.deleteButton);
        case MenuAction::clickImportAsset: return click (assetsPageView.getImportButton());
        case MenuAction::duplicateSelectedEngine:
            if (! context.view.selectedEngineId.isNull())
                context.session->duplicateLibraryEngine (context.view.selectedEngineId);
            return;
        case MenuAction::importSignedEngine: return enginesPageView.chooseSignedEngineToImport();
        case MenuAction::exportSelectedEngine: return enginesPageView.chooseExportFile();
        case MenuAction::deleteSelectedEngine:
        {
            // Factory engines cannot be deleted: the item is offered for the user's own only.
            const auto* row = enginesPageView.getSelectedEngineSummary();
            // The row is null when no engine is selected, so it is tested before isFactory is
            // read.
            if (row != nullptr && ! row->isFactory)
                enginesPageView.confirmDeleteEngine (context.view.selectedEngineId);
            return;
        }
        // Pressing the filter button, rather than calling the filter directly, keeps the radio
        // group's lit button in step with the list. An argument of 2 presses "Factory", which then
        // calls applyEngineFilter (2).
        case MenuAction::engineFilter: return enginesPageView.getFilterButtons()[r.argument].triggerClick();
        case MenuAction::assetOwnerFilter: return assetsPageView.getFilterButtons()[(size_t) r.argument].triggerClick();
        case MenuAction::findByName: return showFinder();
        case MenuAction::engineSort:
            // The new order is stored first, so that the selection call and the layout after it
            // already work with it.
            context.view.engineSort = r.argument;
            enginesPageView.ensureSelectedEngineVisible (false);
            resized();
            repaint();
            return;
        case MenuAction::assetSort:
            context.view.assetSort = r.argument;
            assetsPageView.ensureSelectedAssetVisible (false);
            resized();
            repaint();
            return;
        case MenuAction::coreSort:
            // The order starts over at its first page.
            context.view.coreSort = r.argument;
            context.view.corePage = 0;
            resized();
            repaint();
            return;
        case MenuAction::previousPage:
        // Both paging items end here: nextPage gives a step of 1, previousPage one of -1.
        case MenuAction::nextPage: return stepPage (r.action == MenuAction::nextPage ? 1 : -1);
    }
}

void CreateEnginePanel::stepPage (int delta)
{
    // The page moves first and the layout follows, since resized places the controls for the page
    // then shown. The delta is handed on as it is, without a clamp here.
    getShownPage().stepPage (delta);
    resized();
    repaint();
}

//==============================================================================
void CreateEnginePanel::updateButtonsForPage()
{
    // Works in three steps: collect the facts about page and selection in a plain struct, let
    // computeLibraryButtonStates decide, then put the faces on the buttons. A new rule for a
    // button belongs in that function, and a new fact it needs is filled in here.
    LibraryButtonContext c;
    c.home = isHomeMode();
    c.page = context.view.page;
    c.profileOpen = context.view.profileOpen;
    c.assetCategory = context.view.assetCategory;
    // Either kind of return entry is enough: one kept by the Assets page for a profile, or a
    // suspended draft in the navigator's history.
    c.returnEntry = assetsPageView.hasProfileReturnEntry()
                    || context.navigator.hasDraftReturnEntry();
    const auto* asset = assetsPageView.getSelectedAsset();
    c.assetSelected = asset != nullptr;
    // The null test comes first in each of these, so with no asset selected both flags are false
    // rather than read through a null pointer.
    c.assetMissing = asset != nullptr && asset->missing;
    c.assetLinked = asset != nullptr && asset->useCount > 0;
    // This looks at the stored key, whereas assetSelected tells whether an asset entry was
    // returned for the selection.
    c.assetKeyEmpty = context.view.selectedAssetKey.isEmpty();
    c.coreFamily = context.view.coreFamily;
    c.userCoreSelected = context.userCores.getSelected() != nullptr;
    c.factoryCoreShown = context.view.factoryCoreId != noFactoryCore;
    c.pickingCoreForSlot = context.navigator.isPickingCore();
    const auto* engine = enginesPageView.getSelectedEngineSummary();
    c.engineSelected = engine != nullptr;
    // False both for a factory engine and for no selection at all. engineSelected tells these two
    // cases apart.
    c.userEngineSelected = engine != nullptr && ! engine->isFactory;
    c.oneCoreEngine = engine != nullptr && engine->oneCore;

    const auto s = computeLibraryButtonStates (c);
    applyFace (actionBar.newEngineButton, s.newEngine);
    applyFace (actionBar.loadButton, s.load);
    applyFace (actionBar.editButton, s.edit);
    applyFace (actionBar.duplicateButton, s.duplicate);
    applyFace (enginesPageView.getExportButton(), s.exportEngine);
    applyFace (actionBar.deleteButton, s.remove);
    assetsPageView.getImportButton().setVisible (s.importAsset.visible);
    // Import Asset does not go through applyFace: it keeps its caption, and whether it is enabled
    // depends on the running import alone. The menu's import item tests the same flag in its click
    // helper, so neither way starts a second import meanwhile.
    assetsPageView.getImportButton().setEnabled (! assetsPageView.isAssetImportRunning());
    applyFace (actionBar.moreActionsButton, s.moreActions);
    actionBar.moreActionsButton.setTitle (s.moreActions.tooltip);
}
} // namespace marivolute::create
