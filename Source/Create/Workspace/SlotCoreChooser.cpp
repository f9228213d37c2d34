// The setup's core-slot choice: which recipe each core of the draft runs,
// the two recipe menus, the Preview, Inspect and Modify buttons and the
// slot rows. The choice lives in the view; the draft keeps only its lanes.

#include "SlotCoreChooser.h"

#include "CoreFamilies.h"
#include "CoreRecipes.h"
#include "SetupFlow.h"
#include "SlotCoreRows.h"

#include "Create/Model/UserCoreLibrary.h"
#include "DSP/ChorusCoreRegistry.h"

#include <utility>

namespace marivolute::create
{
namespace
{
constexpr int factoryItemBase = 100, userItemBase = 1000;
constexpr int lastFactoryCore = 16;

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
SlotCoreChooser::SlotCoreChooser (WorkspaceContext& contextToUse, std::function<void()> choiceApplied)
    : context (contextToUse),
      session (*contextToUse.session),
      view (contextToUse.view),
      surface (contextToUse.surface),
      userCores (contextToUse.userCores),
      onChoiceApplied (std::move (choiceApplied))
{
    for (int s = 0; s < 2; ++s)
    {
        auto& row = controls[s];
        const juce::String core (s == 0 ? "Core 1" : "Core 2");
        const juce::String state (s == 0 ? "light-off" : "light-on");
        row.card.setButtonText (core);
        row.card.setTooltip ("Open the " + state + " core in Cores");
        // A hit area whose face the setup painter draws.
        row.card.setAlpha (0.0f);
        // The panel's own pointer handling takes the mouse; keyboard and
        // accessibility still reach the button.
        row.card.setInterceptsMouseClicks (false, false);
        row.card.onClick = [this, s] { openCorePicker (s, 0); };
        row.menu.setTooltip ("Choose the core recipe for " + core);
        row.menu.onChange = [this, s] { applySlotCoreChoice (s, controls[s].menu.getSelectedId()); };
        row.preview.setButtonText ("Preview");
        row.preview.setTooltip ("Preview " + core + " in the live draft");
        row.inspect.setButtonText ("Inspect");
        row.inspect.setTooltip ("Inspect " + core + " components and signal chain");
        row.modify.setButtonText ("Modify");
        row.modify.setTooltip ("Clone or edit " + core + " as a safe user recipe");
        row.preview.onClick = [this, s] { previewSlotCore (s); };
        row.inspect.onClick = [this, s] { inspectSlotCore (s); };
        row.modify.onClick = [this, s] { duplicateCoreForSlot (s); };
    }
}

bool SlotCoreChooser::isSlotCoreChosen (int slot) const
{
    return isSlotUsable (session, slot) && view.slotCoreChosen[slot];
}

void SlotCoreChooser::markSlotCoreChosen (int slot, const juce::Uuid& userCoreId)
{
    if (! isSlotUsable (session, slot))
        return;
    view.slotCoreChosen[slot] = true;
    view.slotUserCoreIds[slot] = userCoreId;
}

void SlotCoreChooser::resetSlotCoreChoices()
{
    for (int i = 0; i < 2; ++i)
    {
        view.slotCoreChosen[i] = false;
        view.slotUserCoreIds[i] = juce::Uuid::null();
    }
    populateSlotCoreMenus();
}

//==============================================================================
void SlotCoreChooser::populateSlotCoreMenus()
{
    const juce::ScopedValueSetter<bool> writing (context.syncing, true);
    const auto* draft = session.getActiveDraft();
    const bool oneCore = draft != nullptr && isOneCoreDraft (*draft);

    for (int s = 0; s < 2; ++s)
    {
        auto& menu = controls[s].menu;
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

void SlotCoreChooser::applySlotCoreChoice (int slot, int itemId)
{
    if (context.syncing || ! isSlotUsable (session, slot) || itemId <= 0)
        return;

    if (itemId >= userItemBase && itemId < userItemBase + (int) userCores.size())
    {
        // A copy: the session's change notice refreshes this panel and
        // replaces the cache while the lane is written.
        const auto core = userCores[(size_t) (itemId - userItemBase)];
        view.slotCoreChosen[slot] = true;
        view.slotUserCoreIds[slot] = core.id;
        session.setLaneFromUserCore (slot, core);
    }
    else if (itemId >= factoryItemBase && itemId <= factoryItemBase + lastFactoryCore)
    {
        view.slotCoreChosen[slot] = true;
        view.slotUserCoreIds[slot] = juce::Uuid::null();
        session.setLaneCore (slot, (uint8_t) (itemId - factoryItemBase));
    }
    else
        return;

    if (isSlotCoreChosen (slot))
    {
        // The chosen core is the one heard and edited.
        session.setHqAudition (slot == 1);
        surface.repaint();
    }
    onChoiceApplied();
    surface.resized();
    surface.repaint();
}

void SlotCoreChooser::previewSlotCore (int slot)
{
    if (! isSlotCoreChosen (slot))
        return;
    session.setHqAudition (slot == 1);
    surface.repaint();
}

void SlotCoreChooser::inspectSlotCore (int slot)
{
    if (! isSlotCoreChosen (slot))
        return;

    juce::Uuid userCoreId = juce::Uuid::null();
    int family = yourCoresFamily;
    uint8_t factoryCore = noFactoryCore;
    if (const auto* core = userCores.getSlotCore (slot))
        userCoreId = core->id;
    else
    {
        factoryCore = draftCoreOfSlot (*session.getActiveDraft(), slot);
        family = coreFamilyOfCore (factoryCore);
        // A core id no family holds has nothing to show.
        if (family < 0)
            return;
    }

    // Back returns to the choice of sound, with the slots' choices.
    auto target = view;
    target.setupStep = 0;
    target.setupSubStep = chooseSound;
    target.showLibraryPage (coresPage);
    target.clearAssetSelection();
    target.openCore (family, factoryCore, userCoreId);
    context.navigator.jumpFromDraft (target, slot);
}

void SlotCoreChooser::openCorePicker (int slot, int returnStep)
{
    const auto* draft = session.getActiveDraft();
    if (draft == nullptr || slot < 0 || slot > 1)
        return;
    const uint8_t core = draftCoreOfSlot (*draft, slot);
    const int family = coreFamilyOfCore (core);
    if (family < 0)
        return;

    auto target = view;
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
    if (userCores.getSlotCore (slot) != nullptr)
        return inspectSlotCore (slot);

    const int base = draftCoreOfSlot (*session.getActiveDraft(), slot);
    if (coreFamilyOfCore (base) < 0)
        return;

    UserCoreEntry recipe;
    if (const auto saved = userCores.createFromFactoryCore ((uint8_t) base, recipe); saved.failed())
    {
        context.boxes.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Core Save Failed", saved.getErrorMessage());
        return;
    }

    view.slotCoreChosen[slot] = true;
    view.slotUserCoreIds[slot] = recipe.id;
    // The local recipe, never an entry of the cache the notice replaces.
    session.setLaneFromUserCore (slot, recipe);
    inspectSlotCore (slot);
}

//==============================================================================
void SlotCoreChooser::hideSlotCoreControls()
{
    for (int s = 0; s < 2; ++s)
    {
        auto& row = controls[s];
        for (juce::Component* c : { static_cast<juce::Component*> (&row.menu), static_cast<juce::Component*> (&row.card) })
        {
            c->setVisible (false);
            c->setBounds ({});
        }
        row.preview.setVisible (false);
        row.inspect.setVisible (false);
        row.modify.setVisible (false);
    }
}

void SlotCoreChooser::layoutSlotCoreRows (juce::Rectangle<int> area)
{
    hideSlotCoreControls();
    if (view.setupStep != 0 || view.setupSubStep != chooseSound)
        return;

    const auto* draft = session.getActiveDraft();
    const auto layout = computeSlotCoreRows (area, draft != nullptr && isOneCoreDraft (*draft));
    for (int r = 0; r < layout.rowCount; ++r)
    {
        const auto& row = layout.rows[r];
        // The card is painted with the setup cards; its button stays hidden.
        controls[r].card.setBounds (row.row);

        auto& menu = controls[r].menu;
        menu.setBounds (row.menu);
        menu.setVisible (true);
        menu.setEnabled (true);

        if (! row.withButtons)
            continue;
        const bool chosen = isSlotCoreChosen (r);
        juce::TextButton* buttons[3] { &controls[r].preview, &controls[r].inspect, &controls[r].modify };
        for (int i = 0; i < 3; ++i)
        {
            buttons[i]->setBounds (row.buttons[i]);
            buttons[i]->setVisible (chosen);
            buttons[i]->setEnabled (chosen);
        }
    }
}
} // namespace marivolute::create
