#pragma once

#include "WorkspaceContext.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace marivolute::create
{
/** The choice of each core slot of a draft: the slot rows' controls (the
    card, the recipe menu, Preview, Inspect and Modify) and what they do.
    Owned by the setup page; it depends on the workspace's context, finds
    the recipes in the shared cache and starts a core pick through the
    navigator. Message thread only.

    Core-slot choice of the setup: slot 0 is Core 1 (lane 0), slot 1 is
    Core 2 (lane 1, two-core engines only). A slot is usable while a draft
    is open and the engine has that core. */
class SlotCoreChooser
{
public:
    /** choiceApplied runs after a menu's choice went into the draft: the
        setup's buttons follow it. */
    SlotCoreChooser (WorkspaceContext& contextToUse, std::function<void()> choiceApplied);

    /** The controls of a slot row. The panel adds them in this order, which
        sets the hit order. */
    struct SlotControls
    {
        /** The card's hit area; the card is painted with the setup cards. */
        juce::TextButton card;
        juce::ComboBox menu;
        juce::TextButton preview, inspect, modify;
    };
    SlotControls& getControls (int slot) noexcept { return controls[slot == 1 ? 1 : 0]; }
    const SlotControls& getControls (int slot) const noexcept { return controls[slot == 1 ? 1 : 0]; }

    bool isSlotCoreChosen (int slot) const;
    /** Marks a usable slot of the open draft chosen (null id: its factory core). */
    void markSlotCoreChosen (int slot, const juce::Uuid& userCoreId);
    void resetSlotCoreChoices();
    /** Fills both recipe menus (factory cores by family, then Your Cores)
        and selects each slot's choice, without notification. */
    void populateSlotCoreMenus();
    /** A recipe menu's change: 100 + core id or 1000 + user core index. */
    void applySlotCoreChoice (int slot, int itemId);
    void previewSlotCore (int slot);
    /** Shows the slot's recipe on the Cores page, the draft waiting behind
        a draft-return entry. */
    void inspectSlotCore (int slot);
    /** The Cores page on the slot's factory core, picking the slot's core;
        Back returns to the draft at returnStep. */
    void openCorePicker (int slot, int returnStep);
    /** "Modify": a factory core becomes a saved user recipe on the slot,
        then opens; a user recipe just opens. */
    void duplicateCoreForSlot (int slot);
    void hideSlotCoreControls();
    /** The slot rows of "Choose sound" in area; every slot control hidden
        on any other step. */
    void layoutSlotCoreRows (juce::Rectangle<int> area);

private:
    WorkspaceContext& context;
    // The session, the view shown (the navigator's) and the surface painted
    // on, the cache of the user recipes: all outlive the chooser.
    CreateSession& session;
    WorkspaceView& view;
    juce::Component& surface;
    UserCoreCache& userCores;
    std::function<void()> onChoiceApplied;
    SlotControls controls[2];

    JUCE_DECLARE_NON_COPYABLE (SlotCoreChooser)
};
} // namespace marivolute::create
