// The panel's actions menu, built from WorkspaceMenus' tables over the
// panel's page, selections and button states, shown asynchronously.
#include "CreateEnginePanel.h"
#include "WorkspaceMenus.h"

namespace marivolute::create
{
namespace
{
// Collects the panel's state into one ActionsMenuState, builds the menu entries from that and
// shows them. menuStateOf copies a button's enabled flag, visibility and caption, so the entries
// start from the states the buttons already have. The menu runs asynchronously: showActionsMenu
// returns at once, and the choice reaches handleActionsMenuResult later.
MenuButtonState menuStateOf (const juce::Button& button)
{
    return { button.isEnabled(), button.isVisible(), button.getButtonText() };
}
} // namespace

void CreateEnginePanel::showActionsMenu()
{
    if (! isHomeMode())
        return;

    ActionsMenuState s;
    s.page = context.view.page;
    s.profileOpen = context.view.profileOpen;
    const auto* engine = enginesPageView.getSelectedEngineSummary();
    s.engineSelected = engine != nullptr;
    // The selected flag is tested first, so a null engine is not read.
    s.userEngineSelected = s.engineSelected && ! engine->isFactory;
    s.engineFilter = context.view.engineFilter;
    s.engineSort = context.view.engineSort;
    s.assetSort = context.view.assetSort;
    s.coreSort = context.view.coreSort;
    s.assetOwnerFilter = context.view.assetOwnerFilter;
    s.enginePage = context.view.enginePage;
    s.enginePageCount = enginesPageView.getEnginePageCount();
    s.assetCategory = context.view.assetCategory;
    s.assetPage = context.view.assetPage;
    s.assetPageCount = assetsPageView.getAssetPageCount();
    s.coreFamily = context.view.coreFamily;
    s.coreDetailOpen = coreDetail->isCoreDetailOpen();
    s.userCoreSelected = context.userCores.getSelected() != nullptr;
    s.corePage = context.view.corePage;
    s.corePageCount = coresPageView.getCorePageCount();
    s.newEngine = menuStateOf (actionBar.newEngineButton);
    s.load = menuStateOf (actionBar.loadButton);
    s.edit = menuStateOf (actionBar.editButton);
    s.duplicate = menuStateOf (actionBar.duplicateButton);
    s.exportEngine = menuStateOf (enginesPageView.getExportButton());
    s.remove = menuStateOf (actionBar.deleteButton);
    s.importAsset = menuStateOf (assetsPageView.getImportButton());

    auto menu = makePopupMenu (buildActionsMenuEntries (s));
    menu.setLookAndFeel (&getLookAndFeel());

    const auto anchor = frame.getMenuAnchorOnScreen();
    std::optional<juce::Rectangle<int>> userArea;
    // The strip is computed twice. This first one, without a screen area, only serves to find the
    // display under its centre; the one given to the options also takes that display's user area.
    // If no display is found, userArea stays empty and both results come from the same inputs.
    const auto strip = menuTargetStrip (anchor, std::nullopt);
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (strip.getCentre(), false))
        userArea = display->userArea;

    auto options = juce::PopupMenu::Options()
                       .withTargetComponent (&actionBar.moreActionsButton)
                       .withTargetScreenArea (menuTargetStrip (anchor, userArea))
                       .withParentComponent (getTopLevelComponent())
                       .withMinimumWidth (184)
                       .withMaximumNumColumns (1);
    // The panel can be deleted while the menu is open. The callback then finds a null pointer and
    // drops the result, where a captured raw pointer would dangle.
    juce::Component::SafePointer<CreateEnginePanel> weak (this);
    menu.showMenuAsync (options, [weak] (int result) {
        if (auto* panel = weak.getComponent())
            panel->handleActionsMenuResult (result);
    });
}
} // namespace marivolute::create
