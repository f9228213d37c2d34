// The setup's core-slot choice: which recipe each core of the draft runs,
// the two recipe menus, the Preview, Inspect and Modify buttons and the
// slot rows. The choice lives in the panel; the draft keeps only its lanes.

#include "SlotCoreChooser.h"

#include "CoreFamilies.h"
#include "CoreRecipes.h"
#include "SetupFlow.h"
#include "SlotCoreRows.h"

#include "Create/Model/UserCoreLibrary.h"
#include "DSP/ChorusCoreRegistry.h"

namespace marivolute::create
{
namespace
{
// Menu ids fall into two ranges: 100 plus the core id, so 100 to 116, and 1000 plus the index in
// userCores, so 1002 is the third entry. Id 0 stays free because a ComboBox uses it for no
// selection. The user ids hold only for the list the menu was filled from, so the menus must be
// filled again when that list changes.
constexpr int factoryItemBase = 100, userItemBase = 1000;
constexpr int lastFactoryCore = 16;

// Slot 0 needs just a draft, slot 1 a draft with two cores, and any other number is refused. This
// also guards the two-element arrays that callers index with the slot.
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
bool SlotCoreChooser::isSlotCoreChosen (int slot) const
{
    // The usability test must come first, since it checks the index. A choice stored for slot 1
    // survives a change to one core but reads as not chosen meanwhile.
    return isSlotUsable (*context.session, slot) && context.view.slotCoreChosen[slot];
}

void SlotCoreChooser::markSlotCoreChosen (int slot, const juce::Uuid& userCoreId)
{
    if (! isSlotUsable (*context.session, slot))
        return;
    // Records the choice only: neither the draft's lane nor the menus change here. A null id means
    // the slot runs the factory core named in the draft.
    context.view.slotCoreChosen[slot] = true;
    context.view.slotUserCoreIds[slot] = userCoreId;
}

void SlotCoreChooser::resetSlotCoreChoices()
{
    for (int i = 0; i < 2; ++i)
    {
        context.view.slotCoreChosen[i] = false;
        context.view.slotUserCoreIds[i] = juce::Uuid::null();
    }
    // After the flags are cleared, so that both menus fall back to their "choose" text.
    populateSlotCoreMenus();
}

void SlotCoreChooser::notePickInDraftReturn (const juce::Uuid& userCoreId)
{
    // Only an entry that carries the slot as chosen follows the pick: the
    // entries the core picker makes start unchosen and stay so.
    const int slot = context.pickSlot == 1 ? 1 : 0;
    // Going back restores the view from such an entry, so without this the slot would return with
    // the recipe it had before the pick.
    for (auto& entry : context.navigator.history)
        if (entry.isDraftReturn && entry.slotCoreChosen[slot])
            entry.slotUserCoreIds[slot] = userCoreId;
}

//==============================================================================
void SlotCoreChooser::populateSlotCoreMenus()
{
    // While this is set applySlotCoreChoice returns at once, so filling a menu can't be taken for
    // a user's choice. The old value comes back on every way out.
    const juce::ScopedValueSetter<bool> writing (context.syncing, true);
    const auto* draft = context.session->getActiveDraft();
    const bool oneCore = draft != nullptr && isOneCoreDraft (*draft);

    for (int s = 0; s < 2; ++s)
    {
        auto& menu = context.slotRecipeBoxes[s];
        menu.clear (juce::dontSendNotification);
        menu.setTextWhenNothingSelected (oneCore ? "Choose Core" : s == 0 ? "Choose Core 1" : "Choose Core 2");
        menu.setTextWhenNoChoicesAvailable ("No core recipes");

        for (const auto& family : coreFamilyTable)
        {
            menu.addSectionHeading (family.name);
            // The 4 bounds the read of coreIds whatever count says, and the id is tested before
            // its info is looked up.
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

        // Stays 0 unless the slot has a choice that still names an item. A chosen factory core 7
        // selects 107.
        int selected = 0;
        if (isSlotCoreChosen (s))
        {
            if (context.view.slotUserCoreIds[s].isNull())
            {
                // A core id outside the factory range names no item: the
                // menu shows its "choose" text rather than a blank.
                const int core = draftCoreOfSlot (*draft, s);
                selected = isFactoryCoreId (core) ? factoryItemBase + core : 0;
            }
            else
            {
                selected = 0;
                // Matched by id, not by position, because an entry's index can shift when the
                // library changes.
                for (size_t i = 0; i < userCores.size(); ++i)
                    if (userCores[i].id == context.view.slotUserCoreIds[s])
                    {
                        selected = userItemBase + (int) i;
                        break;
                    }
                if (selected == 0)
                {
                    // The recipe left the library (another instance deleted it).
                    context.view.slotUserCoreIds[s] = juce::Uuid::null();
                    // Only the choice is withdrawn; the draft's lane stays as it is. The next
                    // layout then hides the slot's three buttons.
                    context.view.slotCoreChosen[s] = false;
                }
            }
        }
        menu.setSelectedId (selected, juce::dontSendNotification);
    }
}

void SlotCoreChooser::applySlotCoreChoice (int slot, int itemId)
{
    // Drops calls made while the menus are being filled, slots the draft doesn't have, and the id
    // 0 of an empty menu.
    if (context.syncing || ! isSlotUsable (*context.session, slot) || itemId <= 0)
        return;

    if (itemId >= userItemBase && itemId < userItemBase + (int) userCores.size())
    {
        // A copy: the session's change notice refreshes this panel and
        // replaces the cache while the lane is written.
        const auto core = userCores[(size_t) (itemId - userItemBase)];
        // The view is written before the lane, so a refresh set off by the lane's change already
        // finds the new choice.
        context.view.slotCoreChosen[slot] = true;
        context.view.slotUserCoreIds[slot] = core.id;
        context.session->setLaneFromUserCore (slot, core);
    }
    else if (itemId >= factoryItemBase && itemId <= factoryItemBase + lastFactoryCore)
    {
        context.view.slotCoreChosen[slot] = true;
        context.view.slotUserCoreIds[slot] = juce::Uuid::null();
        // The range test above limits the difference to 0 to 16, so the cast loses nothing. An id
        // outside both ranges changes nothing and skips the layout too.
        context.session->setLaneCore (slot, (uint8_t) (itemId - factoryItemBase));
    }
    else
        return;

    // Asked again because a refresh during the lane write may fill the menus, which can withdraw a
    // choice whose recipe is gone.
    if (isSlotCoreChosen (slot))
    {
        // The chosen core is the one heard and edited.
        context.session->setHqAudition (slot == 1);
        context.surface.repaint();
    }
    // Called before the layout, so a step or sub-step it changes is laid out by the resized call
    // that follows.
    if (onCoreChosen != nullptr)
        onCoreChosen();
    context.surface.resized();
    context.surface.repaint();
}

void SlotCoreChooser::previewSlotCore (int slot)
{
    if (! isSlotCoreChosen (slot))
        return;
    // Switches which core is heard, true for slot 1, and leaves the lanes and the choice alone.
    context.session->setHqAudition (slot == 1);
    context.surface.repaint();
}

void SlotCoreChooser::inspectSlotCore (int slot)
{
    if (! isSlotCoreChosen (slot))
        return;

    juce::Uuid userCoreId = juce::Uuid::null();
    int family = yourCoresFamily;
    uint8_t factoryCore = noFactoryCore;
    // A user recipe is opened by its id. Without one the slot runs a factory core, whose id comes
    // from the draft and whose family must be found first.
    if (const auto* core = userCores.getSlotCore (slot))
        userCoreId = core->id;
    else
    {
        factoryCore = draftCoreOfSlot (*context.session->getActiveDraft(), slot);
        family = coreFamilyOfCore (factoryCore);
        // A core id no family holds has nothing to show.
        if (family < 0)
            return;
    }

    // Back returns to the choice of sound, with the slots' choices.
    auto target = context.view;
    // Changes go to a copy, so the current view still holds the slots' choices when jumpFromDraft
    // is called.
    target.setupStep = 0;
    target.setupSubStep = chooseSound;
    target.showLibraryPage (coresPage);
    target.clearAssetSelection();
    target.openCore (family, factoryCore, userCoreId);
    context.navigator.jumpFromDraft (target, slot);
}

void SlotCoreChooser::openCorePicker (int slot, int returnStep)
{
    const auto* draft = context.session->getActiveDraft();
    if (draft == nullptr || slot < 0 || slot > 1)
        return;
    // Reads the draft's core whether or not the slot has been chosen, unlike inspectSlotCore, so
    // the picker can open for a first choice.
    const uint8_t core = draftCoreOfSlot (*draft, slot);
    const int family = coreFamilyOfCore (core);
    if (family < 0)
        return;

    auto target = context.view;
    // Only the step is set; the sub-step stays as the current view has it.
    target.setupStep = returnStep;
    target.showLibraryPage (coresPage);
    target.clearAssetSelection();
    target.openCore (family, core, juce::Uuid::null());
    context.navigator.jumpFromDraft (target, slot);
}

void SlotCoreChooser::duplicateCoreForSlot (int slot)
{
    if (! isSlotCoreChosen (slot))
        return;
    // The slot already runs a user recipe, so it is opened as it is and no second copy is made.
    if (userCores.getSlotCore (slot) != nullptr)
        return inspectSlotCore (slot);

    const int base = draftCoreOfSlot (*context.session->getActiveDraft(), slot);
    // Tested before the save, so a core id without a family adds no recipe to the library.
    if (coreFamilyOfCore (base) < 0)
        return;

    UserCoreEntry recipe;
    // A failed save returns before the view or the lane is touched, so the slot keeps its factory
    // core.
    if (const auto saved = userCores.createFromFactoryCore ((uint8_t) base, recipe); saved.failed())
    {
        context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Core Save Failed", saved.getErrorMessage());
        return;
    }

    context.view.slotCoreChosen[slot] = true;
    context.view.slotUserCoreIds[slot] = recipe.id;
    // The local recipe, never an entry of the cache the notice replaces.
    context.session->setLaneFromUserCore (slot, recipe);
    // Last, because it looks up the slot's recipe again and should open the new copy, not the
    // factory core.
    inspectSlotCore (slot);
}

//==============================================================================
void SlotCoreChooser::hideSlotCoreControls()
{
    for (int s = 0; s < 2; ++s)
    {
        // The casts give the two control types one common pointer type, which the braced list
        // needs.
        for (juce::Component* c : { static_cast<juce::Component*> (&context.slotRecipeBoxes[s]),
                                    static_cast<juce::Component*> (&context.slotCoreButtons[s]) })
        {
            c->setVisible (false);
            c->setBounds ({});
        }
        context.slotPreviewButtons[s].setVisible (false);
        context.slotInspectButtons[s].setVisible (false);
        context.slotModifyButtons[s].setVisible (false);
    }
}

void SlotCoreChooser::layoutSlotCoreRows (juce::Rectangle<int> area)
{
    // Hiding comes first, so leaving the sound sub-step needs no clean-up of its own and a
    // one-core draft shows no leftover second row.
    hideSlotCoreControls();
    if (context.view.setupStep != 0 || context.view.setupSubStep != chooseSound)
        return;

    const auto* draft = context.session->getActiveDraft();
    // Without a draft the rows are computed as for two cores. Row r serves slot r in everything
    // below.
    const auto layout = computeSlotCoreRows (area, draft != nullptr && isOneCoreDraft (*draft));
    for (int r = 0; r < layout.rowCount; ++r)
    {
        const auto& row = layout.rows[r];
        // The card is painted with the setup cards; its button stays hidden.
        context.slotCoreButtons[r].setBounds (row.row);

        auto& menu = context.slotRecipeBoxes[r];
        menu.setBounds (row.menu);
        menu.setVisible (true);
        menu.setEnabled (true);

        if (! row.withButtons)
            continue;
        // Buttons of an unchosen slot get their bounds but stay hidden; applySlotCoreChoice ends
        // with a layout, which brings them up.
        const bool chosen = isSlotCoreChosen (r);
        juce::TextButton* buttons[3] { &context.slotPreviewButtons[r], &context.slotInspectButtons[r],
                                       &context.slotModifyButtons[r] };
        for (int i = 0; i < 3; ++i)
        {
            buttons[i]->setBounds (row.buttons[i]);
            buttons[i]->setVisible (chosen);
            buttons[i]->setEnabled (chosen);
        }
    }
}
} // namespace marivolute::create
