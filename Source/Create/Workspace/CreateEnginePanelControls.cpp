// The panel's child controls: their construction, captions, tooltips and
// click actions, the delete flow, the asset filter, and what the actions
// menu does with its result.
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
const char* const slotNames[2] { "Core 1", "Core 2" };

/** Repaints the whole panel on every state change of a button whose face
    the panel paints (hover, press, toggle). */
struct RepaintOnStateChange final : juce::Button::Listener
{
    explicit RepaintOnStateChange (juce::Component& c) : panel (c) {}
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override { panel.repaint(); }
    juce::Component& panel;
};

void hitArea (juce::Button& button)
{
    button.setAlpha (0.0f);
}

void applyFace (juce::Button& button, const ButtonFace& face)
{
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
    nameEditor.setMultiLine (false);
    nameEditor.setSelectAllWhenFocused (true);
    nameEditor.setFont (marivolute::ui::makeUiFont (12.5f, true));
    nameEditor.setColour (juce::TextEditor::backgroundColourId, CreateStyle::cardFillDark());
    nameEditor.setColour (juce::TextEditor::outlineColourId, CreateStyle::borderStrong());
    nameEditor.setColour (juce::TextEditor::focusedOutlineColourId, CreateStyle::accent());
    nameEditor.setColour (juce::TextEditor::textColourId, CreateStyle::textPrimary());
    nameEditor.onReturnKey = [this] { setupPage.commitDraftName(); };
    nameEditor.onFocusLost = [this] { setupPage.commitDraftName(); };

    descriptionEditor.setMultiLine (true, true);
    descriptionEditor.setReturnKeyStartsNewLine (true);
    styleWorkspaceTextEditor (descriptionEditor, "e.g. A lush slow chorus with wide movement.");
    descriptionEditor.onFocusLost = [this] { setupPage.commitDraftDescription(); };

    tagsEditor.setMultiLine (false);
    styleWorkspaceTextEditor (tagsEditor, "chorus, wide, slow - comma separated");
    tagsEditor.onReturnKey = [this] { setupPage.commitDraftTags(); };
    tagsEditor.onFocusLost = [this] { setupPage.commitDraftTags(); };

    for (auto* editor : { &nameEditor, &descriptionEditor, &tagsEditor })
        addAndMakeVisible (*editor);
}

void CreateEnginePanel::buildLibraryControls()
{
    const struct
    {
        juce::TextButton& button;
        const char* caption;
        const char* tooltip;
        std::function<void()> action;
    } actions[] = {
        { newEngineButton, "New Engine", "New engine", [this] { newEngineClicked(); } },
        { loadButton, "Load", "Load selected engine", [this] { loadClicked(); } },
        { editButton, "Edit", "Edit selected engine", [this] { editClicked(); } },
        { duplicateButton, "Duplicate", "Duplicate selected engine", [this] { duplicateClicked(); } },
        { enginesPageView.getExportButton(), "Export", "Export selected engine", [this] { exportClicked(); } },
        { deleteButton, "Delete", "", [this] { requestDeleteSelected(); } },
        { moreActionsButton, "More actions", "More actions", [this] { showActionsMenu(); } },
        { assetsPageView.getImportButton(), "Import Asset", "", [this] { assetsPageView.showImportAssetDialog(); } },
        { backStepButton, "Back", "Move to the previous engine-building stage", [this] { setupPage.stepSetupBack(); } },
        { nextStepButton, "Next", "Move to the next engine-building stage", [this] { setupPage.advanceSetup(); } },
    };
    for (const auto& a : actions)
    {
        a.button.setButtonText (a.caption);
        a.button.setTooltip (a.tooltip);
        a.button.onClick = a.action;
        addAndMakeVisible (a.button);
    }
    moreActionsButton.setTitle ("More actions");

    const char* const filterCaptions[3] { "All", "Yours", "Factory" };
    auto& engineFilterButtons = enginesPageView.getFilterButtons();
    auto& assetFilterButtons = assetsPageView.getFilterButtons();
    for (int i = 0; i < 3; ++i)
    {
        for (auto* button : { &engineFilterButtons[i], &assetFilterButtons[(size_t) i] })
        {
            button->setButtonText (filterCaptions[i]);
            button->setClickingTogglesState (true);
            hitArea (*button);
            addAndMakeVisible (*button);
        }
        engineFilterButtons[i].setRadioGroupId (7103);
        assetFilterButtons[(size_t) i].setRadioGroupId (7104);
        engineFilterButtons[i].onClick = [this, i] { enginesPageView.applyEngineFilter (i); };
        assetFilterButtons[(size_t) i].onClick = [this, i] { assetsPageView.setAssetOwnerFilter (i); };
    }
}

void CreateEnginePanel::buildSetupControls()
{
    for (int i = 0; i < canvasProfileCount; ++i)
    {
        const auto& profile = *getCanvasProfile (i);
        auto& button = canvasProfileButtons[i];
        button.setButtonText (profile.label);
        button.setTooltip (canvasProfileTooltip (profile));
        hitArea (button);
        button.onClick = [this, i]
        {
            const auto& p = *getCanvasProfile (i);
            if (p.custom)
                return setupPage.applyCustomCanvasSize();
            canvasChosen = true;
            session->setCanvasSize (p.id, p.label, p.width, p.height, false);
        };
    }

    const char* const stepCaptions[4] { "Setup", "Visuals", "Details", "Review" };
    for (int i = 0; i < 4; ++i)
    {
        auto& chip = stepChipButtons[i];
        chip.setButtonText (stepCaptions[i]);
        chip.setClickingTogglesState (true);
        chip.setRadioGroupId (7102);
        hitArea (chip);
        chip.onClick = [this, i] { setupPage.setSetupStep (i); };
    }

    for (auto& fix : reviewFixButtons)
    {
        fix.setButtonText ("Fix");
        fix.setTooltip ("Open the setting for this review item");
    }

    for (int position = 0; position < marivolute::assetRoleGroupCount; ++position)
    {
        const int group = marivolute::assetRoleGroupDisplayOrder[(size_t) position];
        const juce::String title (marivolute::assetRoleGroups[(size_t) group].title);
        auto& button = assetGroupButtons[position];
        button.setButtonText (title);
        button.setTooltip ("Open " + title + " in the Assets bay");
        hitArea (button);
        button.onClick = [this, group] { setupPage.openDraftAssetCategory (group); };
    }

    const char* const countCaptions[2] { "One Core", "Two Cores" };
    const char* const countTips[2] { "Create an engine with one chorus core and one panel state",
                                     "Create a switchable engine with light-off and light-on core states" };
    for (int i = 0; i < 2; ++i)
    {
        coreCountButtons[i].setButtonText (countCaptions[i]);
        coreCountButtons[i].setTooltip (countTips[i]);
        hitArea (coreCountButtons[i]);
        coreCountButtons[i].onClick = [this, i] { setupPage.chooseCoreCount (i == 1); };
    }

    for (int s = 0; s < 2; ++s)
    {
        const juce::String core (slotNames[s]);
        const juce::String state (s == 0 ? "light-off" : "light-on");
        slotCoreButtons[s].setButtonText (core);
        slotCoreButtons[s].setTooltip ("Open the " + state + " core in Cores");
        hitArea (slotCoreButtons[s]);
        // The panel's own pointer handling takes the mouse; keyboard and
        // accessibility still reach the button.
        slotCoreButtons[s].setInterceptsMouseClicks (false, false);
        slotCoreButtons[s].onClick = [this, s] { slotCoreChooser.openCorePicker (s, 0); };
        slotRecipeBoxes[s].setTooltip ("Choose the core recipe for " + core);
        slotRecipeBoxes[s].onChange = [this, s] { slotCoreChooser.applySlotCoreChoice (s, slotRecipeBoxes[s].getSelectedId()); };
        slotPreviewButtons[s].setButtonText ("Preview");
        slotPreviewButtons[s].setTooltip ("Preview " + core + " in the live draft");
        slotInspectButtons[s].setButtonText ("Inspect");
        slotInspectButtons[s].setTooltip ("Inspect " + core + " components and signal chain");
        slotModifyButtons[s].setButtonText ("Modify");
        slotModifyButtons[s].setTooltip ("Clone or edit " + core + " as a safe user recipe");
        slotPreviewButtons[s].onClick = [this, s] { slotCoreChooser.previewSlotCore (s); };
        slotInspectButtons[s].onClick = [this, s] { slotCoreChooser.inspectSlotCore (s); };
        slotModifyButtons[s].onClick = [this, s] { slotCoreChooser.duplicateCoreForSlot (s); };
    }

    for (auto* editor : { &canvasWidthEditor, &canvasHeightEditor })
    {
        styleDimensionEditor (*editor);
        editor->setTooltip (customCanvasRangeText);
        editor->onReturnKey = [this] { setupPage.applyCustomCanvasSize(); };
    }
    applyCanvasButton.setButtonText ("Apply");
    applyCanvasButton.setTooltip (customCanvasRangeText);
    applyCanvasButton.onClick = [this] { setupPage.applyCustomCanvasSize(); };

    importCore1Button.setButtonText ("Import Core 1");
    importCore2Button.setButtonText ("Import Core 2");
    hitArea (importCore1Button);
    hitArea (importCore2Button);
    importCore1Button.onClick = [this]
    {
        if (view.setupStep == 0 && view.setupSubStep == importPanelArt && ! canvasChosen)
            return setupPage.stepSetupSubStepBack();
        setupPage.choosePanelImage (0);
    };
    importCore2Button.onClick = [this] { setupPage.choosePanelImage (1); };

    for (auto* c : std::initializer_list<juce::Component*> { &applyCanvasButton, &canvasWidthEditor, &canvasHeightEditor,
                                                             &importCore1Button, &importCore2Button })
        addAndMakeVisible (*c);
    for (auto* group : std::initializer_list<juce::TextButton*> { canvasProfileButtons, assetGroupButtons })
        for (int i = 0; i < 6; ++i)
            addAndMakeVisible (group[i]);
    for (int i = 0; i < 4; ++i)
        addAndMakeVisible (stepChipButtons[i]);
    for (auto& fix : reviewFixButtons)
        addChildComponent (fix);
    for (int s = 0; s < 2; ++s)
        for (auto* c : std::initializer_list<juce::Component*> { &coreCountButtons[s], &slotCoreButtons[s], &slotRecipeBoxes[s],
                                                                 &slotPreviewButtons[s], &slotInspectButtons[s],
                                                                 &slotModifyButtons[s] })
            addAndMakeVisible (*c);
}

void CreateEnginePanel::finishControlSetup()
{
    auto& previousPageButton = frame.getPageButton (true);
    auto& nextPageButton = frame.getPageButton (false);
    addAndMakeVisible (previousPageButton);
    addAndMakeVisible (nextPageButton);

    repaintOnStateChange = std::make_unique<RepaintOnStateChange> (*this);
    for (auto* button : { &newEngineButton, &loadButton, &editButton, &duplicateButton, &enginesPageView.getExportButton(),
                          &deleteButton, &moreActionsButton, &previousPageButton, &nextPageButton, &assetsPageView.getImportButton(),
                          &backStepButton, &nextStepButton, &saveEngineButton, &applyCanvasButton, &importCore1Button,
                          &importCore2Button })
        button->addListener (repaintOnStateChange.get());

    saveEngineButton.setButtonText ("Save Engine");
    saveEngineButton.setColour (juce::TextButton::buttonColourId, CreateStyle::accent().withAlpha (0.62f));
    saveEngineButton.setColour (juce::TextButton::buttonOnColourId, CreateStyle::accent().withAlpha (0.82f));
    saveEngineButton.setColour (juce::TextButton::textColourOffId, CreateStyle::textBright());
    saveEngineButton.onClick = [this]
    {
        if (! session->hasUnsavedChanges())
        {
            session->closeAllDrafts();
            return showEnginesPage();
        }
        setupPage.commitDraftName();
        setupPage.commitDraftDescription();
        setupPage.commitDraftTags();
        if (onSaveRequested != nullptr)
            onSaveRequested();
    };
    addAndMakeVisible (saveEngineButton);
}

//==============================================================================
// Click actions of the library buttons
void CreateEnginePanel::newEngineClicked()
{
    if (coresPageView.isCoresFamilyOpen())
        return coresPageView.createUserCoreFromFactoryCore();
    if (enginesPageView.isProfileOpenHome())
        return enginesPageView.openSelectedEngineAtStep (0);
    session->newEngineDraft();
}

void CreateEnginePanel::loadClicked()
{
    if (assetsPageView.isAssetGroupOpen())
    {
        if (navigator.hasDraftReturnEntry())
            return assetsPageView.linkSelectedAssetToDraft();
        if (assetsPageView.hasProfileReturnEntry())
            return assetsPageView.linkSelectedAssetToProfileEngine();
        return assetsPageView.closeAssetCategory();
    }
    if (coresPageView.isCoresFamilyOpen())
    {
        const bool coreSelected = view.factoryCoreId != noFactoryCore || userCores.getSelected() != nullptr;
        if (! pickingCoreForSlot || ! coreSelected)
            return coresPageView.stepBackOnCoresPage();
        return goBack();
    }
    if (enginesPageView.isProfileOpenHome())
        return enginesPageView.openSelectedEngineAtStep (1);
    session->loadLibraryEngine (view.selectedEngineId);
}

void CreateEnginePanel::editClicked()
{
    if (coresPageView.isCoresFamilyOpen() && userCores.getSelected() != nullptr)
        return coresPageView.showStageModuleSwapMenu();
    if (assetsPageView.isAssetGroupOpen())
        return assetsPageView.showRenameAssetDialog();
    if (enginesPageView.isProfileOpenHome())
    {
        enginesPageView.openSelectedEngineAtStep (0);
        view.setupSubStep = chooseSound;
        setupPage.updatePanelSetupButtons();
        resized();
        repaint();
        return;
    }
    session->openLibraryEngineAsDraft (view.selectedEngineId);
}

void CreateEnginePanel::duplicateClicked()
{
    if (assetsPageView.isAssetGroupOpen())
        return assetsPageView.showMoveAssetDialog();
    if (enginesPageView.isProfileOpenHome())
        return enginesPageView.openSelectedEngineAtStep (2);
    session->duplicateLibraryEngine (view.selectedEngineId);
}

void CreateEnginePanel::exportClicked()
{
    if (enginesPageView.isProfileOpenHome())
        return enginesPageView.openSelectedEngineAtStep (3);
    enginesPageView.chooseExportFile();
}

//==============================================================================
// Delete and filters
void CreateEnginePanel::requestDeleteSelected()
{
    if (coresPageView.isCoresFamilyOpen() && userCores.getSelected() != nullptr)
        return coresPageView.confirmDeleteSelectedUserCore();
    if (assetsPageView.isAssetGroupOpen())
        return assetsPageView.confirmDeleteAsset();
    if (enginesPageView.isProfileOpenHome())
        return enginesPageView.showAdvancedMenu();
    enginesPageView.confirmDeleteEngine (view.selectedEngineId);
}

//==============================================================================
// Menu results
void CreateEnginePanel::handleActionsMenuResult (int result)
{
    const auto click = [] (juce::Button& button)
    {
        if (button.isEnabled())
            button.triggerClick();
    };

    const auto r = actionForMenuResult (result, view.profileOpen);
    switch (r.action)
    {
        case MenuAction::none: return;
        case MenuAction::clickNewEngine: return click (newEngineButton);
        case MenuAction::clickLoad: return click (loadButton);
        case MenuAction::clickEdit: return click (editButton);
        case MenuAction::clickDuplicate: return click (duplicateButton);
        case MenuAction::clickExport: return click (enginesPageView.getExportButton());
        case MenuAction::clickDelete: return click (deleteButton);
        case MenuAction::clickImportAsset: return click (assetsPageView.getImportButton());
        case MenuAction::duplicateSelectedEngine:
            if (! view.selectedEngineId.isNull())
                session->duplicateLibraryEngine (view.selectedEngineId);
            return;
        case MenuAction::importSignedEngine: return enginesPageView.chooseSignedEngineToImport();
        case MenuAction::exportSelectedEngine: return enginesPageView.chooseExportFile();
        case MenuAction::deleteSelectedEngine:
        {
            // Factory engines cannot be deleted: the item is offered for the user's own only.
            const auto* row = enginesPageView.getSelectedEngineSummary();
            if (row != nullptr && ! row->isFactory)
                enginesPageView.confirmDeleteEngine (view.selectedEngineId);
            return;
        }
        case MenuAction::engineFilter: return enginesPageView.getFilterButtons()[r.argument].triggerClick();
        case MenuAction::assetOwnerFilter: return assetsPageView.getFilterButtons()[(size_t) r.argument].triggerClick();
        case MenuAction::previousPage:
        case MenuAction::nextPage: return stepPage (r.action == MenuAction::nextPage ? 1 : -1);
    }
}

void CreateEnginePanel::stepPage (int delta)
{
    if (view.page == enginesPage && ! view.profileOpen)
    {
        const int old = view.enginePage;
        view.enginePage = juce::jlimit (0, std::max (enginesPageView.getEnginePageCount() - 1, 0), view.enginePage + delta);
        frame.startPageSlide ("engine-grid", old, view.enginePage);
        enginesPageView.selectFirstEngineOnPage();
    }
    else if (view.page == assetsPage)
    {
        const int old = view.assetPage;
        view.assetPage = juce::jlimit (0, std::max (assetsPageView.getAssetPageCount() - 1, 0), view.assetPage + delta);
        frame.startPageSlide (view.assetCategory < 0 ? "asset-categories" : "asset-grid", old, view.assetPage);
        if (view.assetCategory >= 0)
            assetsPageView.selectFirstAssetOfPage();
    }
    else if (view.page == coresPage)
    {
        const int old = view.corePage;
        view.corePage = juce::jlimit (0, std::max (coresPageView.getCorePageCount() - 1, 0), view.corePage + delta);
        frame.startPageSlide (view.coreFamily < 0 ? "core-families" : "core-grid", old, view.corePage);
    }
    resized();
    repaint();
}

//==============================================================================
void CreateEnginePanel::updateButtonsForPage()
{
    LibraryButtonContext c;
    c.home = isHomeMode();
    c.page = view.page;
    c.profileOpen = view.profileOpen;
    c.assetCategory = view.assetCategory;
    c.returnEntry = assetsPageView.hasProfileReturnEntry()
                    || navigator.hasDraftReturnEntry();
    const auto* asset = assetsPageView.getSelectedAsset();
    c.assetSelected = asset != nullptr;
    c.assetMissing = asset != nullptr && asset->missing;
    c.assetLinked = asset != nullptr && asset->useCount > 0;
    c.assetKeyEmpty = view.selectedAssetKey.isEmpty();
    c.coreFamily = view.coreFamily;
    c.userCoreSelected = userCores.getSelected() != nullptr;
    c.factoryCoreShown = view.factoryCoreId != noFactoryCore;
    c.pickingCoreForSlot = pickingCoreForSlot;
    const auto* engine = enginesPageView.getSelectedEngineSummary();
    c.engineSelected = engine != nullptr;
    c.userEngineSelected = engine != nullptr && ! engine->isFactory;
    c.oneCoreEngine = engine != nullptr && engine->oneCore;

    const auto s = computeLibraryButtonStates (c);
    applyFace (newEngineButton, s.newEngine);
    applyFace (loadButton, s.load);
    applyFace (editButton, s.edit);
    applyFace (duplicateButton, s.duplicate);
    applyFace (enginesPageView.getExportButton(), s.exportEngine);
    applyFace (deleteButton, s.remove);
    assetsPageView.getImportButton().setVisible (s.importAsset.visible);
    assetsPageView.getImportButton().setEnabled (! assetsPageView.isAssetImportRunning());
    applyFace (moreActionsButton, s.moreActions);
    moreActionsButton.setTitle (s.moreActions.tooltip);
}
} // namespace marivolute::create
