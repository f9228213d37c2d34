// The Cores page of the workspace: the family overview and core grids, the
// page's selection and Back step, and the user recipe operations started
// from it (New Core, the module swap of a stage, delete).

#include "CoresPage.h"

#include "CoreFamilies.h"
#include "CoreRecipes.h"
#include "WorkspaceMenus.h"

#include "Create/Model/SoundModule.h"

#include <algorithm>
#include <numeric>

namespace marivolute::create
{
bool CoresPage::isYourCoresFamilySelected() const
{
    return context.view.coreFamily == yourCoresFamily;
}

std::vector<uint8_t> CoresPage::getFamilyCoreIds() const
{
    return familyCoreIds (context.view.coreFamily);
}

std::vector<int> CoresPage::getUserCoreIndices() const
{
    std::vector<int> indices;
    if (context.view.coreFamily == yourCoresFamily)
    {
        indices.resize (userCores.size());
        std::iota (indices.begin(), indices.end(), 0);
    }
    return indices;
}

int CoresPage::getCoreGridItemCount() const
{
    return context.view.coreFamily == 5 ? (int) userCores.size() : (int) getFamilyCoreIds().size();
}

int CoresPage::getCorePageCount() const
{
    const int count = context.view.coreFamily < 0 ? 6 : getCoreGridItemCount();
    return computeLibraryGrid (getInsetContentBounds (context.surface), frame.getGridCardArea(), count, -1,
                               context.view.corePage, 8, 0)
        .pageCount;
}

GridLayout CoresPage::getCoreGridLayout (int itemCount) const
{
    return computeLibraryGrid (getInsetContentBounds (context.surface), frame.getGridCardArea(), itemCount, -1,
                               context.view.corePage, 8, 0);
}

juce::Rectangle<int> CoresPage::getCoreFamilyCardBounds (int position) const
{
    return getCoreGridLayout (getFactoryCoreFamilyCount() + 1).getCardBounds (position);
}

juce::Rectangle<int> CoresPage::computeCoreGridLayout (int position) const
{
    return getCoreGridLayout (getCoreGridItemCount()).getCardBounds (position);
}

bool CoresPage::isCoresFamilyOpen() const
{
    return context.shell->isHomeMode() && context.view.page == coresPage && context.view.coreFamily >= 0;
}

void CoresPage::selectCoreFamily (int family)
{
    context.view.openCore (family, noFactoryCore, juce::Uuid::null());
    frame.resetWheel();
    context.shell->setDetailScroll (0);
    context.surface.resized();
    context.surface.repaint();
}

void CoresPage::stepBackOnCoresPage()
{
    if (context.view.factoryCoreId != noFactoryCore || userCores.getSelected() != nullptr)
        context.view.clearCoreSelection();
    else
        context.view.closeCoreFamily();
    context.shell->setDetailScroll (0);
    frame.resetWheel();
    context.surface.resized();
    context.surface.repaint();
}

void CoresPage::createUserCoreFromFactoryCore()
{
    // The core shown, else the first of the family open, so a new recipe
    // starts in the family it was asked for in.
    const int family = context.view.coreFamily;
    const uint8_t base = context.view.factoryCoreId < noFactoryCore ? context.view.factoryCoreId
                         : family >= 0 && family < getFactoryCoreFamilyCount() ? coreFamilyTable[(size_t) family].coreIds[0]
                                                                                : (uint8_t) 0;
    UserCoreEntry core;
    if (const auto result = userCores.createFromFactoryCore (base, core); result.failed())
    {
        context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Core Save Failed", result.getErrorMessage());
        return;
    }

    context.view.openCore (yourCoresFamily, noFactoryCore, core.id);
    context.shell->setDetailScroll (0);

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
        context.session->setSuspendedLaneFromUserCore (slot, core);
    }
    context.session->auditionUserCore (core, context.navigator.getPickLaneOr (context.session->getHqAudition() ? 1 : 0));

    context.surface.resized();
    context.surface.repaint();
}

juce::PopupMenu::Options CoresPage::getSwapMenuOptions()
{
    auto& actionBar = frame.getActions();
    const auto swapShown = frame.getShownScreenArea (actionBar.editButton);
    auto& control = swapShown.isEmpty() ? static_cast<juce::Component&> (actionBar.moreActionsButton) : actionBar.editButton;
    return juce::PopupMenu::Options()
        .withTargetComponent (&control)
        .withTargetScreenArea (swapShown.isEmpty() ? frame.getMenuAnchorOnScreen() : swapShown)
        .withParentComponent (context.surface.getTopLevelComponent())
        .withMinimumWidth (std::max (control.getWidth(), 154));
}

void CoresPage::showStageModuleSwapMenu()
{
    const auto* core = userCores.getSelected();
    if (core == nullptr || context.view.stageIndex < 0 || context.view.stageIndex >= (int) core->recipe.components.size())
        return;
    const auto& component = core->recipe.components[(size_t) context.view.stageIndex];
    const auto* current = findSoundModule (component.component);
    if (current == nullptr || ! current->swappable)
        return;

    std::vector<juce::String> candidates;
    std::vector<SwapMenuCandidate> items;
    for (const auto& module : getSoundModuleCatalogue())
        if (module.swappable && module.stage == current->stage)
        {
            candidates.push_back (module.id);
            items.push_back ({ module.name, module.id == component.component });
        }
    auto menu = makePopupMenu (buildStageSwapMenuEntries (stageDisplayName (current->stage), items));
    menu.setLookAndFeel (&context.surface.getLookAndFeel());

    // The page lives as long as the surface: the surface's pointer says whether it is still there.
    juce::Component::SafePointer<juce::Component> weak (&context.surface);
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
    if (result <= 0 || core == nullptr || core->id != coreId || context.view.stageIndex < 0
        || context.view.stageIndex >= (int) core->recipe.components.size() || result - 1 >= (int) candidates.size()
        || core->recipe.components[(size_t) context.view.stageIndex].id != componentId)
        return false;

    // Saved even when the module did not change (the current one chosen).
    core->recipe.replaceComponentModule (componentId, candidates[(size_t) result - 1]);
    const auto saved = userCores.save (*core);

    // The audition's change notice refreshes the panel and replaces the
    // cache: nothing may point into it across the call.
    const auto edited = *core;
    context.session->auditionUserCore (edited, context.navigator.getPickLaneOr (context.session->getHqAudition() ? 1 : 0));

    if (saved.failed())
        context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Core Save Failed", saved.getErrorMessage());
    else
        userCores.reload();
    context.surface.repaint();
    return true;
}

void CoresPage::confirmDeleteSelectedUserCore()
{
    const auto* core = userCores.getSelected();
    if (core == nullptr)
        return;

    juce::Component::SafePointer<juce::Component> weak (&context.surface);
    context.boxes.showConfirmation ("Delete Core", "Delete this user core recipe?", "Delete",
                                    [weak, page = this, copy = *core]
                                    {
                                        if (weak.getComponent() != nullptr)
                                            page->deleteUserCore (copy);
                                    },
                                    juce::MessageBoxIconType::WarningIcon);
}

void CoresPage::deleteUserCore (const UserCoreEntry& copy)
{
    if (const auto result = userCores.remove (copy); result.failed())
    {
        context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Core Was Not Deleted", result.getErrorMessage());
        return;
    }

    context.view.clearCoreSelection();
    context.shell->setDetailScroll (0);
    context.surface.resized();
    context.surface.repaint();
}
} // namespace marivolute::create
