// The Cores page of the workspace: the family overview and core grids, the
// page's selection and Back step, and the user recipe operations started
// from it (New Core, the module swap of a stage, delete).

#include "CreateEnginePanel.h"

#include "CoreRecipes.h"
#include "WorkspaceMenus.h"

#include "Create/Model/SoundModule.h"

#include <numeric>

namespace marivolute::create
{
bool CreateEnginePanel::isYourCoresFamilySelected() const
{
    return view.coreFamily == yourCoresFamily;
}

std::vector<uint8_t> CreateEnginePanel::getFamilyCoreIds() const
{
    return familyCoreIds (view.coreFamily);
}

// Lists positions in the userCores cache, not ids: with three user cores it gives 0, 1, 2. For any
// other family it is empty. The positions hold only until the cache is reloaded.
std::vector<int> CreateEnginePanel::getUserCoreIndices() const
{
    std::vector<int> indices;
    if (view.coreFamily == yourCoresFamily)
    {
        indices.resize (userCores.size());
        std::iota (indices.begin(), indices.end(), 0);
    }
    return indices;
}

// Finds the selection by id on every call, since reloadUserCores replaces the whole cache. The
// pointer leads into that cache, so callers must fetch it again after a reload. Null means that no
// id is set, or that the id is no longer in the cache.
UserCoreEntry* CreateEnginePanel::getSelectedUserCore()
{
    if (view.selectedUserCoreId.isNull())
        return nullptr;
    for (auto& core : userCores)
        if (core.id == view.selectedUserCoreId)
            return &core;
    return nullptr;
}

const UserCoreEntry* CreateEnginePanel::getSelectedUserCore() const
{
    // The cast is sound because the other overload changes nothing, and its result is handed out
    // as a pointer to const.
    return const_cast<CreateEnginePanel*> (this)->getSelectedUserCore();
}

// The family overview and the grid of cores share this layout and the page number in
// view.corePage. They differ only in the item count passed in, which is why changing level sets
// the page back to 0.
GridLayout CreateEnginePanel::getCoreGridLayout (int itemCount) const
{
    return computeLibraryGrid (getInsetContentBounds (*this), getGridCardArea(), itemCount, -1, view.corePage, 8, 0);
}

juce::Rectangle<int> CreateEnginePanel::getCoreFamilyCardBounds (int position) const
{
    // The grid holds one card more than there are factory families: with 5 of them the positions
    // run from 0 to 5.
    return getCoreGridLayout (getFactoryCoreFamilyCount() + 1).getCardBounds (position);
}

juce::Rectangle<int> CreateEnginePanel::computeCoreGridLayout (int position) const
{
    return getCoreGridLayout (getCoreGridItemCount()).getCardBounds (position);
}

void CreateEnginePanel::reloadUserCores()
{
    // The assignment replaces every entry, so any UserCoreEntry pointer or reference taken earlier
    // is invalid afterwards.
    userCores = unsavedUserCores.overlay (UserCoreLibrary::loadAll());
}

juce::Result CreateEnginePanel::saveUserCoreEdits (UserCoreEntry& entry)
{
    // The save goes through unsavedUserCores, the same store that reloadUserCores lays over the
    // library. The owner hears only of a successful save. A failure is returned for the caller to
    // report, and the cache is not reloaded here.
    const auto result = unsavedUserCores.save (entry);
    if (result.wasOk())
        announceUserCoreSaved();
    return result;
}

void CreateEnginePanel::announceUserCoreSaved()
{
    if (onUserCoreSaved != nullptr)
        onUserCoreSaved();
}

// Everything chosen below the family level is dropped, so that no core, stage, scroll position or
// page of the old family carries over. The state has to be complete before resized, which lays out
// from it.
void CreateEnginePanel::selectCoreFamily (int family)
{
    view.coreFamily = family;
    wheelAccumulator = 0.0f;
    view.stageIndex = 0;
    view.factoryCoreId = noFactoryCore;
    view.selectedUserCoreId = juce::Uuid::null();
    coreDetail->setDetailScroll (0);
    view.corePage = 0;
    resized();
    repaint();
}

// Goes up one level per call. From an open core it returns to the family's grid and leaves
// corePage alone, so a core opened from page 2 leads back to page 2. From the grid it goes to the
// family overview, family -1, at page 0. An id whose core has left the cache counts as no open
// core, so the second branch clears it too.
void CreateEnginePanel::stepBackOnCoresPage()
{
    if (view.factoryCoreId != noFactoryCore || getSelectedUserCore() != nullptr)
    {
        view.factoryCoreId = noFactoryCore;
        view.selectedUserCoreId = juce::Uuid::null();
        view.stageIndex = 0;
    }
    else
    {
        view.coreFamily = -1;
        view.corePage = 0;
        view.stageIndex = 0;
        view.selectedUserCoreId = juce::Uuid::null();
    }
    coreDetail->setDetailScroll (0);
    wheelAccumulator = 0.0f;
    resized();
    repaint();
}

void CreateEnginePanel::createUserCoreFromFactoryCore()
{
    // With no factory core open the recipe starts from factory core 0.
    const uint8_t base = view.factoryCoreId < noFactoryCore ? view.factoryCoreId : (uint8_t) 0;
    const auto existing = UserCoreLibrary::loadAll();
    auto core = UserCoreLibrary::makeRecipeFromFactoryCore (base);
    core.name = makeUniqueUserCoreName (core.name, existing);

    // Nothing in the view or the cache has changed yet, so a failed save can simply report and
    // return.
    if (const auto result = UserCoreLibrary::saveUserCore (core); result.failed())
    {
        showMessageBox (juce::MessageBoxIconType::WarningIcon, "Core Save Failed", result.getErrorMessage());
        return;
    }

    // The cache is reloaded before the new id is selected, because getSelectedUserCore finds a
    // core only once it is in the cache.
    reloadUserCores();
    announceUserCoreSaved();
    view.coreFamily = yourCoresFamily;
    view.factoryCoreId = noFactoryCore;
    view.selectedUserCoreId = core.id;
    view.stageIndex = 0;
    coreDetail->setDetailScroll (0);
    view.corePage = 0;

    const bool picking = pickingCoreForSlot;
    // The slot is used as an index below, so it is held to 0 or 1: a pickSlot of -1 gives 0, and 3
    // gives 1.
    const int slot = juce::jlimit (0, 1, (int) pickSlot);
    if (picking)
    {
        // The draft waits suspended while its slot's recipe is picked here:
        // the choice goes into its lane and into the entry that resumes it.
        for (auto& entry : navigator.history)
            if (entry.isDraftReturn)
            {
                entry.slotCoreChosen[slot] = true;
                entry.slotUserCoreIds[slot] = core.id;
            }
        session->setSuspendedLaneFromUserCore (slot, core);
    }
    // While picking, the core plays in the slot it was picked for. Otherwise the HQ audition
    // setting decides: 1 when on, 0 when off. The local copy is passed, not a cache entry, as the
    // call can replace the cache.
    session->auditionUserCore (core, picking ? slot : (session->getHqAudition() ? 1 : 0));

    resized();
    repaint();
}

void CreateEnginePanel::showStageModuleSwapMenu()
{
    const auto* core = getSelectedUserCore();
    if (core == nullptr || view.stageIndex < 0 || view.stageIndex >= (int) core->recipe.components.size())
        return;
    // The index was checked above, so this access is in range. A component that the catalogue does
    // not know, or whose module is not swappable, gets no menu.
    const auto& component = core->recipe.components[(size_t) view.stageIndex];
    const auto* current = findSoundModule (component.component);
    if (current == nullptr || ! current->swappable)
        return;

    std::vector<juce::String> candidates;
    std::vector<SwapMenuCandidate> items;
    // Both lists grow together, so an item and its module id share an index. Menu results start at
    // 1: choosing the third item returns 3 and means candidates[2].
    for (const auto& module : getSoundModuleCatalogue())
        if (module.swappable && module.stage == current->stage)
        {
            candidates.push_back (module.id);
            items.push_back ({ module.name, module.id == component.component });
        }
    auto menu = makePopupMenu (buildStageSwapMenuEntries (stageDisplayName (current->stage), items));
    menu.setLookAndFeel (&getLookAndFeel());

    // The menu answers later, when the panel may be gone and the cache replaced. The callback
    // therefore holds a safe pointer and copies of the ids instead of pointers into the cache.
    juce::Component::SafePointer<CreateEnginePanel> weak (this);
    menu.showMenuAsync (getSwapMenuOptions(),
                        [weak, coreId = core->id, componentId = component.id, candidates] (int result)
                        {
                            if (auto* panel = weak.getComponent())
                                panel->handleStageModuleSwapResult (result, coreId, componentId, candidates);
                        });
}

bool CreateEnginePanel::handleStageModuleSwapResult (int result, const juce::Uuid& coreId, const juce::String& componentId,
                                                     const std::vector<juce::String>& candidates)
{
    // Everything is checked again, since selection and recipe may have changed while the menu was
    // open. A result of 0 is a dismissed menu. With 4 candidates results 1 to 4 pass, while 5
    // fails because 5 - 1 is not below 4. On a mismatch nothing is changed.
    auto* core = getSelectedUserCore();
    if (result <= 0 || core == nullptr || core->id != coreId || view.stageIndex < 0
        || view.stageIndex >= (int) core->recipe.components.size() || result - 1 >= (int) candidates.size()
        || core->recipe.components[(size_t) view.stageIndex].id != componentId)
        return false;

    // Saved even when the module did not change (the current one chosen).
    core->recipe.replaceComponentModule (componentId, candidates[(size_t) result - 1]);
    // The recipe was changed in place in the cache. The outcome of the save is kept until after
    // the audition, so the edit is played even when it could not be written.
    const auto saved = saveUserCoreEdits (*core);

    // The audition's change notice refreshes the panel and replaces the
    // cache: nothing may point into it across the call.
    const auto edited = *core;
    session->auditionUserCore (edited, pickingCoreForSlot ? juce::jlimit (0, 1, (int) pickSlot)
                                                          : (session->getHqAudition() ? 1 : 0));

    if (saved.failed())
        showMessageBox (juce::MessageBoxIconType::WarningIcon, "Core Save Failed", saved.getErrorMessage());
    else
        reloadUserCores();
    repaint();
    // True says that the choice was applied, not that it was saved.
    return true;
}

void CreateEnginePanel::confirmDeleteSelectedUserCore()
{
    const auto* core = getSelectedUserCore();
    if (core == nullptr)
        return;

    // The question is answered later, so the callback takes a copy of the entry: a pointer into
    // the cache might not survive until then.
    juce::Component::SafePointer<CreateEnginePanel> weak (this);
    showConfirmation ("Delete Core", "Delete this user core recipe?", "Delete",
                      [weak, copy = *core]
                      {
                          if (auto* panel = weak.getComponent())
                              panel->deleteUserCore (copy);
                      },
                      juce::MessageBoxIconType::WarningIcon);
}

void CreateEnginePanel::deleteUserCore (const UserCoreEntry& copy)
{
    // The library entry goes first. If that fails, the cache, the held edits and the selection
    // stay as they were.
    if (const auto result = UserCoreLibrary::deleteUserCore (copy); result.failed())
    {
        showMessageBox (juce::MessageBoxIconType::WarningIcon, "Core Was Not Deleted", result.getErrorMessage());
        return;
    }

    // Forgetting comes before the reload, as otherwise edits still held for this core could be
    // laid over the library's list again.
    unsavedUserCores.forget (copy.id);
    reloadUserCores();
    // Only the core's selection is cleared. The family and page stay, so the view returns to the
    // grid the core was opened from.
    view.selectedUserCoreId = juce::Uuid::null();
    view.stageIndex = 0;
    coreDetail->setDetailScroll (0);
    resized();
    repaint();
}
} // namespace marivolute::create
