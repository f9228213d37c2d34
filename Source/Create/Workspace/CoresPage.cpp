// The Cores page of the workspace: the family overview and core grids, the
// page's selection and Back step, and the user recipe operations started
// from it (New Core, the module swap of a stage, delete).

#include "CoresPage.h"

#include "CoreFamilies.h"
#include "CoreRecipes.h"
#include "LibraryLists.h"
#include "WorkspaceMenus.h"

#include "Create/Model/SoundModule.h"

#include <algorithm>
#include <numeric>

namespace marivolute::create
{
bool CoresPage::isYourCoresFamilySelected() const
{
    return view.coreFamily == yourCoresFamily;
}

std::vector<uint8_t> CoresPage::getFamilyCoreIds() const
{
    return familyCoreIds (view.coreFamily);
}

// Maps a card's place in the grid to an index into userCores. The painter and pressCoreCard both
// go through this list, so a press reaches the recipe that was drawn there. The sort is stable, so
// recipes with equal save times keep the cache's order.
std::vector<int> CoresPage::getUserCoreIndices() const
{
    std::vector<int> indices;
    if (view.coreFamily == yourCoresFamily)
    {
        indices.resize (userCores.size());
        std::iota (indices.begin(), indices.end(), 0);
        // The cache lists them by name; newest saved first on request.
        if (view.coreSort == librarySortDate)
            std::stable_sort (indices.begin(), indices.end(), [this] (int a, int b)
                              { return userCores[(size_t) a].savedMs > userCores[(size_t) b].savedMs; });
    }
    return indices;
}

// Counts without building the sorted index list, since the order has no effect on the number of
// cards.
int CoresPage::getCoreGridItemCount() const
{
    return view.coreFamily == 5 ? (int) userCores.size() : (int) getFamilyCoreIds().size();
}

int CoresPage::getCorePageCount() const
{
    // With no family open the grid shows six cards: the five factory families and Your Cores.
    const int count = view.coreFamily < 0 ? 6 : getCoreGridItemCount();
    return computeLibraryGrid (getInsetContentBounds (surface), frame.getGridCardArea(), count, -1,
                               view.corePage, 8, 0)
        .pageCount;
}

// Must use the same arguments as getCorePageCount, or the number of pages and the cards on them
// would disagree.
GridLayout CoresPage::getCoreGridLayout (int itemCount) const
{
    return computeLibraryGrid (getInsetContentBounds (surface), frame.getGridCardArea(), itemCount, -1,
                               view.corePage, 8, 0);
}

juce::Rectangle<int> CoresPage::getCoreFamilyCardBounds (int position) const
{
    return getCoreGridLayout (getFactoryCoreFamilyCount() + 1).getCardBounds (position);
}

juce::Rectangle<int> CoresPage::computeCoreGridLayout (int position) const
{
    return getCoreGridLayout (getCoreGridItemCount()).getCardBounds (position);
}

// The page keeps a plain pointer and does not own the detail. The callback captures this page, so
// the page has to exist whenever the detail calls it.
void CoresPage::attachDetail (CoreDetail& detailToUse)
{
    detail = &detailToUse;
    detail->onDuplicateFactoryCore = [this] { createUserCoreFromFactoryCore(); };
}

void CoresPage::scrollDetailToTop()
{
    // Null until attachDetail has been called; the page works without a detail.
    if (detail != nullptr)
        detail->setDetailScroll (0);
}

bool CoresPage::isCoresFamilyOpen() const
{
    return context.isHomeMode() && view.page == coresPage && view.coreFamily >= 0;
}

// Opens the family with no core chosen, so its grid is shown. The resize comes after the view has
// changed because the grid and the buttons are laid out from it.
void CoresPage::selectCoreFamily (int family)
{
    view.openCore (family, noFactoryCore, juce::Uuid::null());
    frame.resetWheel();
    scrollDetailToTop();
    surface.resized();
    surface.repaint();
}

// Goes back one level per call: from an open core to its family's grid, and from the grid to the
// family overview.
void CoresPage::stepBackOnCoresPage()
{
    if (view.factoryCoreId != noFactoryCore || userCores.getSelected() != nullptr)
        view.clearCoreSelection();
    else
        view.closeCoreFamily();
    scrollDetailToTop();
    frame.resetWheel();
    surface.resized();
    surface.repaint();
}

// Index is the card's place in the grid, looked up in the same list the painter uses. Each branch
// first shows the core, then, while a draft is picking, notes the choice and puts it in the
// draft's lane. A null id noted for the pick stands for a factory core.
void CoresPage::pressCoreCard (int index)
{
    if (view.coreFamily >= 0 && view.coreFamily < getFactoryCoreFamilyCount())
    {
        const auto ids = getFamilyCoreIds();
        if (index >= (int) ids.size())
            return;
        // Has to come before the lane is set below, which reads the chosen id back from the view.
        view.showCore (ids[(size_t) index], juce::Uuid::null());
        scrollDetailToTop();
        if (context.navigator.isPickingCore())
        {
            context.navigator.notePickedCore (juce::Uuid::null());
            session.setSuspendedLaneCore (context.navigator.getPickSlot(), view.factoryCoreId);
        }
    }
    else if (const auto users = getUserCoreIndices(); view.coreFamily == yourCoresFamily && index < (int) users.size())
    {
        // The session refreshes the panel (and so replaces the cache's
        // entries) while it writes the lane: hand it a copy and find the
        // entry again by id.
        const auto core = userCores[(size_t) users[(size_t) index]];
        view.showCore (noFactoryCore, core.id);
        scrollDetailToTop();
        const int lane = context.navigator.getPickLaneOr (session.getHqAudition() ? 1 : 0);
        if (context.navigator.isPickingCore())
        {
            context.navigator.notePickedCore (core.id);
            session.setSuspendedLaneFromUserCore (context.navigator.getPickSlot(), core);
        }
        // If the recipe is gone from the refreshed cache nothing is auditioned. The entry is
        // copied once more because auditioning can replace the cache as well.
        if (const auto* entry = userCores.find (core.id))
        {
            const auto fresh = *entry;
            session.auditionUserCore (fresh, lane);
        }
    }
    else
    {
        // No card at that index, or no family open: nothing changed, so there is nothing to lay
        // out or repaint.
        return;
    }
    surface.resized();
    surface.repaint();
}

// The recipe is created before the view is touched, so a failure leaves the user where they were
// with a message. After that the new recipe is opened in Your Cores, handed to a waiting draft and
// auditioned.
void CoresPage::createUserCoreFromFactoryCore()
{
    // The core shown, else the first of the family open, so a new recipe
    // starts in the family it was asked for in.
    const int family = view.coreFamily;
    // With family 3 open and no core shown the base is 9, the first id in its row. Your Cores and
    // the overview have no row to take from and fall back to core 0.
    const uint8_t base = view.factoryCoreId < noFactoryCore ? view.factoryCoreId
                         : family >= 0 && family < getFactoryCoreFamilyCount() ? coreFamilyTable[(size_t) family].coreIds[0]
                                                                                : (uint8_t) 0;
    UserCoreEntry core;
    if (const auto result = userCores.createFromFactoryCore (base, core); result.failed())
    {
        context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Core Save Failed", result.getErrorMessage());
        return;
    }

    view.openCore (yourCoresFamily, noFactoryCore, core.id);
    scrollDetailToTop();

    if (context.navigator.isPickingCore())
    {
        const int slot = context.navigator.getPickSlot();
        // The draft waits suspended while its slot's recipe is picked here:
        // the choice goes into its lane and into the entry that resumes it.
        for (auto& entry : context.navigator.history)
            if (entry.isDraftReturn)
            {
                entry.slotCoreChosen[slot] = true;
                entry.slotUserCoreIds[slot] = core.id;
            }
        session.setSuspendedLaneFromUserCore (slot, core);
    }
    // Runs whether or not a draft is picking. Here core is a local copy, so a cache refresh during
    // the call cannot invalidate it.
    session.auditionUserCore (core, context.navigator.getPickLaneOr (session.getHqAudition() ? 1 : 0));

    surface.resized();
    surface.repaint();
}

juce::PopupMenu::Options CoresPage::getSwapMenuOptions()
{
    auto& actionBar = frame.getActions();
    // An empty area means the swap button is not on screen, so the menu is tied to More instead.
    // The target component and the screen area must switch together, or the menu would open away
    // from its control.
    const auto swapShown = frame.getShownScreenArea (actionBar.editButton);
    auto& control = swapShown.isEmpty() ? static_cast<juce::Component&> (actionBar.moreActionsButton) : actionBar.editButton;
    return juce::PopupMenu::Options()
        .withTargetComponent (&control)
        .withTargetScreenArea (swapShown.isEmpty() ? frame.getMenuAnchorOnScreen() : swapShown)
        .withParentComponent (surface.getTopLevelComponent())
        .withMinimumWidth (std::max (control.getWidth(), 154));
}

// Offers the swappable modules of the same stage as the current one, with the current one marked.
// Does nothing without a selected recipe, for a stage out of range, or when the current module is
// unknown or fixed.
void CoresPage::showStageModuleSwapMenu()
{
    const auto* core = userCores.getSelected();
    if (core == nullptr || view.stageIndex < 0 || view.stageIndex >= (int) core->recipe.components.size())
        return;
    const auto& component = core->recipe.components[(size_t) view.stageIndex];
    const auto* current = findSoundModule (component.component);
    if (current == nullptr || ! current->swappable)
        return;

    // Filled side by side so that positions match: menu result 3 is candidates[2].
    std::vector<juce::String> candidates;
    std::vector<SwapMenuCandidate> items;
    for (const auto& module : getSoundModuleCatalogue())
        if (module.swappable && module.stage == current->stage)
        {
            candidates.push_back (module.id);
            items.push_back ({ module.name, module.id == component.component });
        }
    auto menu = makePopupMenu (buildStageSwapMenuEntries (stageDisplayName (current->stage), items));
    menu.setLookAndFeel (&surface.getLookAndFeel());

    // The page lives as long as the surface: the surface's pointer says whether it is still there.
    juce::Component::SafePointer<juce::Component> weak (&surface);
    // The menu returns later, when the cache may have been replaced and core may dangle. The
    // callback therefore carries ids and a copy of the candidates, and the recipe is looked up
    // again.
    menu.showMenuAsync (getSwapMenuOptions(),
                        [weak, page = this, coreId = core->id, componentId = component.id, candidates] (int result)
                        {
                            if (weak.getComponent() != nullptr)
                                page->handleStageModuleSwapResult (result, coreId, componentId, candidates);
                        });
}

bool CoresPage::handleStageModuleSwapResult (int result, const juce::Uuid& coreId, const juce::String& componentId,
                                                     const std::vector<juce::String>& candidates)
{
    auto* core = userCores.getSelected();
    // The selection may have moved while the menu was open. Comparing both the recipe id and the
    // component id keeps a late choice from changing another recipe or another stage.
    if (result <= 0 || core == nullptr || core->id != coreId || view.stageIndex < 0
        || view.stageIndex >= (int) core->recipe.components.size() || result - 1 >= (int) candidates.size()
        || core->recipe.components[(size_t) view.stageIndex].id != componentId)
        return false;

    // Saved even when the module did not change (the current one chosen).
    core->recipe.replaceComponentModule (componentId, candidates[(size_t) result - 1]);
    // The result is kept and reported after the audition, so the change is heard even when it
    // could not be saved.
    const auto saved = userCores.save (*core);

    // The audition's change notice refreshes the panel and replaces the
    // cache: nothing may point into it across the call.
    const auto edited = *core;
    session.auditionUserCore (edited, context.navigator.getPickLaneOr (session.getHqAudition() ? 1 : 0));

    if (saved.failed())
        context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Core Save Failed", saved.getErrorMessage());
    else
        userCores.reload();
    surface.repaint();
    // True means the choice was applied to the recipe; a failed save also returns it.
    return true;
}

void CoresPage::confirmDeleteSelectedUserCore()
{
    const auto* core = userCores.getSelected();
    if (core == nullptr)
        return;

    juce::Component::SafePointer<juce::Component> weak (&surface);
    // The dialog keeps a full copy of the recipe, so confirming deletes the one it asked about
    // even if the selection or the cache has changed since.
    context.boxes.showConfirmation ("Delete Core", "Delete this user core recipe?", "Delete",
                                    [weak, page = this, copy = *core]
                                    {
                                        if (weak.getComponent() != nullptr)
                                            page->deleteUserCore (copy);
                                    },
                                    juce::MessageBoxIconType::WarningIcon);
}

// A failed removal leaves the recipe open. On success the selection is cleared before the layout
// runs, so the page returns to the grid instead of pointing at a recipe that is gone.
void CoresPage::deleteUserCore (const UserCoreEntry& copy)
{
    if (const auto result = userCores.remove (copy); result.failed())
    {
        context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Core Was Not Deleted", result.getErrorMessage());
        return;
    }

    view.clearCoreSelection();
    scrollDetailToTop();
    surface.resized();
    surface.repaint();
}
} // namespace marivolute::create
