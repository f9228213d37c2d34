// The Engines page: the engine selection, the grid and profile rectangles,
// the owner filter, the delete flow, the advanced menu and the export and
// import choosers.
#include "EnginesPage.h"

#include "EngineProfileLayout.h"
#include "LibraryLists.h"
#include "LibraryPageLayout.h"
#include "WorkspaceDialogs.h"
#include "WorkspaceFileChooser.h"
#include "WorkspaceMenus.h"

#include "Engines/AssetSets.h"

#include <algorithm>

namespace marivolute::create
{
//==============================================================================
// Engine selection and geometry
std::vector<int> EnginesPage::getVisibleEngineIndices() const
{
    return filterEngineIndices (context.engineItems, context.view.engineFilter);
}

const CreateEngineListItem* EnginesPage::getSelectedEngineSummary() const
{
    if (context.view.selectedEngineId.isNull())
        return nullptr;
    for (const auto& e : context.engineItems)
        if (e.id == context.view.selectedEngineId)
            return &e;
    return nullptr;
}

bool EnginesPage::isProfileShown() const
{
    return context.view.page == enginesPage && context.view.profileOpen && getSelectedEngineSummary() != nullptr;
}

bool EnginesPage::isProfileOpenHome() const
{
    return context.shell->isHomeMode() && context.view.page == enginesPage && context.view.profileOpen;
}

GridLayout EnginesPage::getEngineGridLayout() const
{
    return computeLibraryGrid (getInsetContentBounds (context.surface), context.shell->getGridCardArea(),
                               (int) getVisibleEngineIndices().size(), -1, context.view.enginePage, 8, 0);
}

int EnginesPage::getEnginePageCount() const
{
    return computeLibraryGrid (getInsetContentBounds (context.surface), context.shell->getGridCardArea(),
                               (int) filterEngineIndices (context.engineItems, context.view.engineFilter).size(), -1,
                               context.view.enginePage, 8, 0)
        .pageCount;
}

void EnginesPage::ensureSelectedEngineVisible (bool clearFilter)
{
    auto& view = context.view;
    if (view.page != enginesPage || view.selectedEngineId.isNull())
        return;
    auto visible = getVisibleEngineIndices();
    int j = indexOfSelectedEngine (visible, context.engineItems, view.selectedEngineId);
    if (j < 0 && clearFilter && view.engineFilter != ownerAll)
    {
        view.engineFilter = ownerAll;
        visible = getVisibleEngineIndices();
        j = indexOfSelectedEngine (visible, context.engineItems, view.selectedEngineId);
    }
    view.enginePage = computeLibraryGrid (getInsetContentBounds (context.surface), context.shell->getGridCardArea(),
                                          (int) visible.size(), j, view.enginePage, 8, 0)
                          .pageIndex;
}

void EnginesPage::selectFirstEngineOnPage()
{
    auto& view = context.view;
    if (view.page != enginesPage)
        return;
    const auto visible = getVisibleEngineIndices();
    if (visible.empty())
        view.selectedEngineId = juce::Uuid::null();
    else
    {
        const auto L = getEngineGridLayout();
        view.enginePage = L.pageIndex;
        const int j = juce::jlimit (0, (int) visible.size() - 1, L.pageIndex * L.perPage);
        view.selectedEngineId = context.engineItems[(size_t) visible[(size_t) j]].id;
    }
}

void EnginesPage::syncEngineSelection()
{
    auto& view = context.view;
    if (view.profileOpen)
    {
        if (getSelectedEngineSummary() != nullptr)
        {
            ensureSelectedEngineVisible (true);
            return;
        }
        view.profileOpen = false;
    }
    for (const auto& e : context.engineItems)
        if (e.isCurrent)
        {
            view.selectedEngineId = e.id;
            break;
        }
    if (getSelectedEngineSummary() == nullptr)
        view.selectedEngineId = context.engineItems.empty() ? juce::Uuid::null() : context.engineItems.front().id;
    ensureSelectedEngineVisible (true);
}

void EnginesPage::loadEngineAndShowProfile (const juce::Uuid& id)
{
    auto& view = context.view;
    if (id.isNull())
        return;
    view.selectedEngineId = id;
    context.session->loadLibraryEngine (id);
    context.engineItems = context.session->listLibraryEngines();
    for (const auto& e : context.engineItems)
        if (e.isCurrent)
        {
            view.selectedEngineId = e.id;
            break;
        }
    view.profileOpen = true;
    context.wheelAccumulator = 0.0f;
    ensureSelectedEngineVisible (true);
    context.surface.resized();
    context.surface.repaint();
}

void EnginesPage::applyEngineFilter (int filter)
{
    auto& view = context.view;
    view.engineFilter = filter;
    const auto visible = getVisibleEngineIndices();
    const bool shown = std::any_of (visible.begin(), visible.end(), [this] (int i) {
        return i >= 0 && i < (int) context.engineItems.size()
               && context.engineItems[(size_t) i].id == context.view.selectedEngineId;
    });
    if (shown)
    {
        ensureSelectedEngineVisible (false);
    }
    else
    {
        view.enginePage = 0;
        selectFirstEngineOnPage();
    }
    context.surface.resized();
    context.surface.repaint();
}

juce::Rectangle<int> EnginesPage::getEngineCardBounds (int i) const
{
    return getEngineGridLayout().getCardBounds (i);
}

juce::Rectangle<int> EnginesPage::getProfileViewBounds() const
{
    const auto v = getInsetContentBounds (context.surface);
    const auto a = context.shell->getGridCardArea();
    const int top = v.getY() + 42;
    const int bottom = std::min (a.getBottom() + 2, top + std::max (v.getHeight() - 84, 0));
    return { v.getX() + 14, std::min (top, bottom), std::max (v.getWidth() - 28, 0), std::max (bottom - top, 0) };
}

juce::Rectangle<int> EnginesPage::getProfileGroupCardRect (int position) const
{
    return getProfileGroupCardBounds (getProfileLayout (getProfileViewBounds()), position);
}

juce::Rectangle<int> EnginesPage::getProfileActionRect (int index) const
{
    if (index < 0 || index > 1)
        return {};
    return getProfileActionBounds (getProfileLayout (getProfileViewBounds()), index == 1);
}

bool EnginesPage::ownerFiltersCrowdedByArrows (juce::Rectangle<int> content) const
{
    // An open asset group keeps its filters in the header's row or in the
    // actions menu: a row more would push its second row of cards out of
    // the dock's first view.
    const auto firstArrow = context.shell->getPageArrowBounds (true);
    if (context.view.page != enginesPage || context.view.profileOpen || actionWidthClass (content) == 0
        || firstArrow.isEmpty())
        return false;
    const int available = content.getWidth() - 44;
    const int beside = std::min (available, firstArrow.getX() - 6 - (content.getX() + 22));
    return ownerFilterChipWidth (beside) == 0 && ownerFilterChipWidth (available) > 0;
}

//==============================================================================
// Delete, the advanced menu and the choosers
void EnginesPage::confirmDeleteEngine (const juce::Uuid& id)
{
    WorkspaceDialogs::Panel weak (&context);
    // Deleting the engine that plays hands the sound to a factory engine:
    // the question names it, so the change of sound is no surprise.
    const auto fallback = context.session->factoryEngineAfterDeleting (id);
    const auto question = fallback.isEmpty() ? juce::String ("Delete this custom engine?")
                                             : "Delete this custom engine? It is playing now; the faceplate will switch to "
                                                   + fallback + ".";
    context.boxes.showConfirmation ("Delete Engine", question, "Delete",
                                    [weak, id]
                                    {
                                        auto* panel = weak.getComponent();
                                        if (panel == nullptr || panel->session->deleteLibraryEngine (id))
                                            return;
                                        panel->boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Engine Was Not Deleted",
                                                                     "The engine may have changed in another plugin instance, or the "
                                                                     "library could not be written. This delete request made no changes. "
                                                                     "Your current sound and open draft are unchanged.");
                                    },
                                    juce::MessageBoxIconType::WarningIcon);
}

void EnginesPage::showAdvancedMenu()
{
    const auto& view = context.view;
    if (view.selectedEngineId.isNull())
        return;
    const auto engine = std::find_if (context.engineItems.begin(), context.engineItems.end(),
                                      [this] (const auto& row) { return row.id == context.view.selectedEngineId; });
    const uint8_t core1 = engine != context.engineItems.end() ? engine->core1 : 0;
    const auto id = view.selectedEngineId;

    auto menu = makePopupMenu (buildAdvancedMenuEntries());
    menu.setLookAndFeel (&context.surface.getLookAndFeel());
    auto options = juce::PopupMenu::Options()
                       .withTargetComponent (&context.moreActionsButton)
                       .withTargetScreenArea (context.shell->getMenuAnchorOnScreen())
                       .withParentComponent (context.surface.getTopLevelComponent())
                       .withMinimumWidth (154);
    // The page lives as long as the surface it paints on.
    juce::Component::SafePointer<juce::Component> weak (&context.surface);
    menu.showMenuAsync (options, [weak, page = this, id, core1] (int result) {
        if (weak.getComponent() != nullptr)
            page->handleAdvancedMenuResult (result, id, core1);
    });
}

void EnginesPage::handleAdvancedMenuResult (int result, const juce::Uuid& engineId, uint8_t core1)
{
    if (result == 0 || engineId.isNull())
        return;
    if (result == 2)
        return context.navigator.selectFactoryCore (core1);

    context.session->openLibraryEngineAsDraft (engineId);
    context.navigator.enterDraft (-1);
    if (result == 1)
        context.shell->showVisualEditor();
}

void EnginesPage::openSelectedEngineAtStep (int step)
{
    if (context.view.selectedEngineId.isNull())
        return;
    context.session->openLibraryEngineAsDraft (context.view.selectedEngineId);
    if (step == 0)
        context.coreCountChosen = context.canvasChosen = true;
    context.navigator.enterDraft (step);
}

void EnginesPage::openProfileAssetCategory (int group)
{
    if (group < 0 || group >= assetRoleGroupCount)
        return;

    // The first of the engine's assets in the group that the group lists;
    // the refresh after the jump brings its page into view.
    const auto& roles = marivolute::assetRoleGroups[(size_t) group];
    const auto items = listAssetGridItems (group, ownerAll, assetItems);
    juce::String key;
    if (const auto* engine = getSelectedEngineSummary())
        for (const auto& ref : engine->assets)
        {
            if (! roles.containsRole (ref.role))
                continue;
            const auto candidate = marivolute::getAssetKey (ref);
            for (const int item : items)
                if (assetKeyOfItem (item, group, assetItems) == candidate)
                {
                    key = candidate;
                    break;
                }
            if (key.isNotEmpty())
                break;
        }

    auto target = context.view;
    target.showLibraryPage (assetsPage);
    target.assetOwnerFilter = ownerAll;
    target.openAssetCategory (group, key);
    context.navigator.goTo (target, WorkspaceNavigator::Jump::remember);
}

void EnginesPage::chooseExportFile()
{
    if (context.exportRunning)
        return;
    const auto row = std::find_if (context.engineItems.begin(), context.engineItems.end(),
                                   [this] (const auto& item) { return item.id == context.view.selectedEngineId; });
    if (row == context.engineItems.end())
        return;

    FileChooserRequest request;
    request.title = "Export Engine";
    request.initialLocation = suggestedExportFile (juce::File::getSpecialLocation (juce::File::userDesktopDirectory),
                                                   row->name, marivolute::hasUserAssetRefs (row->assets));
    request.patterns = "*.dvn;*.dvn.zip";
    request.save = true;
    // Replacing a file the user already has is theirs to confirm.
    request.warnAboutOverwriting = true;
    WorkspaceDialogs::Panel weak (&context);
    launchFileChooser (request, context.fileChooser, [weak] (const juce::File& file) {
        if (auto* p = weak.getComponent())
            WorkspaceDialogs::onExportFileChosen (*p, file);
    });
}

void EnginesPage::chooseSignedEngineToImport()
{
    if (context.exportRunning)
        return;
    FileChooserRequest request;
    request.title = "Import Signed Marivolute Engine";
    request.initialLocation = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    request.patterns = "*.dvn;*.dvn.zip;*.zip";
    WorkspaceDialogs::Panel weak (&context);
    launchFileChooser (request, context.fileChooser, [weak] (const juce::File& file) {
        if (auto* p = weak.getComponent())
            WorkspaceDialogs::onSignedEngineFileChosen (*p, file);
    });
}
} // namespace marivolute::create
