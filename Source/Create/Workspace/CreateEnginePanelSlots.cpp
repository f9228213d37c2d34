// The setup's core-slot choice: which recipe each core of the draft runs,
// the two recipe menus, the Preview, Inspect and Modify buttons and the
// slot rows. The choice lives in the panel; the draft keeps only its lanes.

#include "CreateEnginePanel.h"

#include "CoreRecipes.h"
#include "SlotCoreRows.h"

#include "DSP/ChorusCoreRegistry.h"

namespace marivolute::create
{
namespace
{
// Records which recipe each of the draft's two slots uses and writes it into the draft's lanes. In
// view, a chosen flag and a user core id describe a slot; a null id with the flag set means a
// factory core, whose number is read from the draft. Menu picks enter through applySlotCoreChoice.
// Inspect and Modify save the choices in a history entry, suspend the draft and open the Cores
// page. Session calls can replace userCores while they run, so recipes are passed as copies.
constexpr int factoryItemBase = 100, userItemBase = 1000;
// Factory items take ids 100 to 116 and user items start at 1000, so the two ranges cannot meet,
// and 0 stays free for no selection.
constexpr int lastFactoryCore = 16;

// Also serves as the range check for the two-element slot arrays: any slot other than 0 or 1 is
// refused, and slot 1 needs a two-core draft.
bool isSlotUsable (const CreateSession& session, int slot)
{
    const auto* draft = session.getActiveDraft();
    return draft != nullptr && (slot == 0 || (slot == 1 && ! isOneCoreDraft (*draft)));
}

/** The draft's core id of the slot: Core 1 for slot 0, Core 2 for slot 1. */
uint8_t draftCoreOfSlot (const EngineDraft& draft, int slot)
{
    return slot == 0 ? draft.nqCore : draft.hqCore;
}

bool isFactoryCoreId (int coreId)
{
    return coreId >= 0 && coreId <= lastFactoryCore;
}
} // namespace

//==============================================================================
bool CreateEnginePanel::isSlotCoreChosen (int slot) const
{
    // The order matters: the array is only indexed once the slot is known to be usable.
    return isSlotUsable (*session, slot) && view.slotCoreChosen[slot];
}

// Null has two meanings: the slot holds no user core, or its core is not in the cached list. A
// returned pointer leads into userCores and lasts only until that list is replaced.
const UserCoreEntry* CreateEnginePanel::getSlotUserCore (int slot) const
{
    if (slot < 0 || slot > 1 || view.slotUserCoreIds[slot].isNull())
        return nullptr;
    for (const auto& core : userCores)
        if (core.id == view.slotUserCoreIds[slot])
            return &core;
    return nullptr;
}

void CreateEnginePanel::markSlotCoreChosen (int slot, const juce::Uuid& userCoreId)
{
    if (! isSlotUsable (*session, slot))
        return;
    // Flag and id change together. A null userCoreId here marks the slot as running a factory
    // core.
    view.slotCoreChosen[slot] = true;
    view.slotUserCoreIds[slot] = userCoreId;
}

void CreateEnginePanel::resetSlotCoreChoices()
{
    for (int i = 0; i < 2; ++i)
    {
        view.slotCoreChosen[i] = false;
        view.slotUserCoreIds[i] = juce::Uuid::null();
    }
    // The menus are rebuilt after both slots are cleared, so they fall back to their "choose"
    // text.
    populateSlotCoreMenus();
}

void CreateEnginePanel::notePickInDraftReturn (const juce::Uuid& userCoreId)
{
    // Only an entry that carries the slot as chosen follows the pick: the
    // entries the core picker makes start unchosen and stay so.
    const int slot = pickSlot == 1 ? 1 : 0;
    for (auto& entry : navigator.history)
        if (entry.isDraftReturn && entry.slotCoreChosen[slot])
            entry.slotUserCoreIds[slot] = userCoreId;
}

//==============================================================================
void CreateEnginePanel::populateSlotCoreMenus()
{
    // Holds syncing true for the whole rebuild and restores the earlier value on exit, so
    // applySlotCoreChoice ignores changes made from here.
    const juce::ScopedValueSetter<bool> writing (syncing, true);
    const auto* draft = session->getActiveDraft();
    const bool oneCore = draft != nullptr && isOneCoreDraft (*draft);

    for (int s = 0; s < 2; ++s)
    {
        auto& menu = slotRecipeBoxes[s];
        menu.clear (juce::dontSendNotification);
        menu.setTextWhenNothingSelected (oneCore ? "Choose Core" : s == 0 ? "Choose Core 1" : "Choose Core 2");
        menu.setTextWhenNoChoicesAvailable ("No core recipes");

        for (const auto& family : coreFamilyTable)
        {
            menu.addSectionHeading (family.name);
            for (int i = 0; i < family.count && i < 4; ++i)
                if (isFactoryCoreId (family.coreIds[i]))
                    menu.addItem (getChorusCoreInfo (family.coreIds[i]).displayName, factoryItemBase + family.coreIds[i]);
        }

        if (! userCores.empty())
        {
            menu.addSectionHeading ("Your Cores");
            for (size_t i = 0; i < userCores.size(); ++i)
                menu.addItem (userCores[i].name, userItemBase + (int) i);
        }

        int selected = 0;
        if (isSlotCoreChosen (s))
        {
            if (view.slotUserCoreIds[s].isNull())
            {
                // A core id outside the factory range names no item: the
                // menu shows its "choose" text rather than a blank.
                const int core = draftCoreOfSlot (*draft, s);
                selected = isFactoryCoreId (core) ? factoryItemBase + core : 0;
            }
            else
            {
                selected = 0;
                for (size_t i = 0; i < userCores.size(); ++i)
                    if (userCores[i].id == view.slotUserCoreIds[s])
                    {
                        selected = userItemBase + (int) i;
                        break;
                    }
                if (selected == 0)
                {
                    // The recipe left the library (another instance deleted it).
                    view.slotUserCoreIds[s] = juce::Uuid::null();
                    view.slotCoreChosen[s] = false;
                }
            }
        }
        menu.setSelectedId (selected, juce::dontSendNotification);
    }
}

void CreateEnginePanel::applySlotCoreChoice (int slot, int itemId)
{
    // Three cases are ignored: the panel's own writes, a slot the draft lacks, and an id of 0,
    // which stands for no selection.
    if (syncing || ! isSlotUsable (*session, slot) || itemId <= 0)
        return;

    if (itemId >= userItemBase && itemId < userItemBase + (int) userCores.size())
    {
        // A copy: the session's change notice refreshes this panel and
        // replaces the cache while the lane is written.
        const auto core = userCores[(size_t) (itemId - userItemBase)];
        // The choice is stored before the lane is written, so a refresh during that write already
        // finds it.
        view.slotCoreChosen[slot] = true;
        view.slotUserCoreIds[slot] = core.id;
        session->setLaneFromUserCore (slot, core);
    }
    else if (itemId >= factoryItemBase && itemId <= factoryItemBase + lastFactoryCore)
    {
        view.slotCoreChosen[slot] = true;
        view.slotUserCoreIds[slot] = juce::Uuid::null();
        // Undoes the menu's offset: item 112 gives core 12.
        session->setLaneCore (slot, (uint8_t) (itemId - factoryItemBase));
    }
    else
        return;

    // Asked again because a refresh during the write can clear the choice, for example when the
    // core has left the library.
    if (isSlotCoreChosen (slot))
    {
        // The chosen core is the one heard and edited.
        session->setHqAudition (slot == 1);
        repaint();
    }
    updatePanelSetupButtons();
    resized();
    repaint();
}

void CreateEnginePanel::previewSlotCore (int slot)
{
    if (! isSlotCoreChosen (slot))
        return;
    session->setHqAudition (slot == 1);
    repaint();
}

void CreateEnginePanel::inspectSlotCore (int slot)
{
    if (! isSlotCoreChosen (slot))
        return;

    // These defaults describe a user core. For a factory core, the id stays null and the other two
    // are replaced by the draft's core and its family.
    juce::Uuid userCoreId = juce::Uuid::null();
    int family = yourCoresFamily;
    uint8_t factoryCore = noFactoryCore;
    if (const auto* core = getSlotUserCore (slot))
        userCoreId = core->id;
    else
    {
        factoryCore = draftCoreOfSlot (*session->getActiveDraft(), slot);
        family = coreFamilyOfCore (factoryCore);
        // A core id no family holds has nothing to show.
        if (family < 0)
            return;
    }

    // The history is replaced by a single entry, so Back leads straight to the draft's sound page.
    navigator.history.clear();
    WorkspaceViewState entry;
    entry.isDraftReturn = true;
    entry.setupStep = 0;
    entry.setupSubStep = chooseSound;
    for (int i = 0; i < 2; ++i)
    {
        // The entry carries both slots' choices through the visit. As the inspected slot is
        // flagged chosen in it, notePickInDraftReturn can later change its user core id.
        entry.slotCoreChosen[i] = view.slotCoreChosen[i];
        entry.slotUserCoreIds[i] = view.slotUserCoreIds[i];
    }
    navigator.history.push_back (entry);

    view.page = coresPage;
    wheelAccumulator = 0.0f;
    view.profileOpen = false;
    view.assetCategory = -1;
    view.assetPage = 0;
    view.selectedAssetKey.clear();
    view.stageIndex = 0;
    detailScroll = 0;
    view.corePage = 0;
    // With this flag and pickSlot set, tuning drags on the Cores page also write into the
    // suspended draft's lane for this slot.
    pickingCoreForSlot = true;
    pickSlot = (uint8_t) slot;
    view.coreFamily = family;
    view.factoryCoreId = factoryCore;
    view.selectedUserCoreId = userCoreId;

    // Suspended only after everything needed from the draft has been read and the view is
    // complete, so the refresh below shows the finished state.
    session->suspendActiveDraft();
    notifySectionChanged();
    refreshFromSession();
}

void CreateEnginePanel::duplicateCoreForSlot (int slot)
{
    if (! isSlotCoreChosen (slot))
        return;
    // A slot that already runs a user core needs no duplicate: that core itself is opened for
    // editing.
    if (getSlotUserCore (slot) != nullptr)
        return inspectSlotCore (slot);

    const int base = draftCoreOfSlot (*session->getActiveDraft(), slot);
    // Tested before anything is saved, so a core without a family leaves no new recipe in the
    // library.
    if (coreFamilyOfCore (base) < 0)
        return;

    const auto existing = UserCoreLibrary::loadAll();
    auto recipe = UserCoreLibrary::makeRecipeFromFactoryCore ((uint8_t) base);
    // The name is compared with recipes freshly loaded from the library, not with the panel's
    // cache, which may be behind.
    recipe.name = makeUniqueUserCoreName (recipe.name, existing);
    // Saved before any slot state changes, so a failure leaves the choice, the lane and the page
    // as they were.
    if (const auto saved = UserCoreLibrary::saveUserCore (recipe); saved.failed())
    {
        showMessageBox (juce::MessageBoxIconType::WarningIcon, "Core Save Failed", saved.getErrorMessage());
        return;
    }

    // The list must hold the new recipe before the slot refers to it. Otherwise
    // populateSlotCoreMenus would drop the choice as deleted, and inspectSlotCore would not find
    // the core by its id.
    coresPageView.reloadUserCores();
    coresPageView.announceUserCoreSaved();
    view.slotCoreChosen[slot] = true;
    view.slotUserCoreIds[slot] = recipe.id;
    // The local recipe, never an entry of the cache the notice replaces.
    session->setLaneFromUserCore (slot, recipe);
    inspectSlotCore (slot);
}

//==============================================================================
void CreateEnginePanel::hideSlotCoreControls()
{
    for (int s = 0; s < 2; ++s)
    {
        for (juce::Component* c : { static_cast<juce::Component*> (&slotRecipeBoxes[s]),
                                    static_cast<juce::Component*> (&slotCoreButtons[s]) })
        {
            c->setVisible (false);
            c->setBounds ({});
        }
        slotPreviewButtons[s].setVisible (false);
        slotInspectButtons[s].setVisible (false);
        slotModifyButtons[s].setVisible (false);
    }
}

void CreateEnginePanel::layoutSlotCoreRows (juce::Rectangle<int> area)
{
    // Everything starts hidden, so a row the layout leaves out, such as the second with a one-core
    // draft, does not linger from an earlier pass.
    hideSlotCoreControls();
    if (view.setupStep != 0 || view.setupSubStep != chooseSound)
        return;

    const auto* draft = session->getActiveDraft();
    const auto layout = computeSlotCoreRows (area, draft != nullptr && isOneCoreDraft (*draft));
    for (int r = 0; r < layout.rowCount; ++r)
    {
        const auto& row = layout.rows[r];
        // The card is painted with the setup cards; its button stays hidden.
        slotCoreButtons[r].setBounds (row.row);

        auto& menu = slotRecipeBoxes[r];
        menu.setBounds (row.menu);
        menu.setVisible (true);
        menu.setEnabled (true);

        // A row without room for buttons keeps them hidden from the reset above; its menu still
        // works.
        if (! row.withButtons)
            continue;
        // Until a core is chosen there is nothing to preview, inspect or modify, so the buttons
        // get their places but stay hidden and disabled.
        const bool chosen = isSlotCoreChosen (r);
        juce::TextButton* buttons[3] { &slotPreviewButtons[r], &slotInspectButtons[r], &slotModifyButtons[r] };
        for (int i = 0; i < 3; ++i)
        {
            buttons[i]->setBounds (row.buttons[i]);
            buttons[i]->setVisible (chosen);
            buttons[i]->setEnabled (chosen);
        }
    }
}
} // namespace marivolute::create
