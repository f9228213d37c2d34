#pragma once

#include "WorkspaceContext.h"

#include <functional>

namespace marivolute::create
{
/** The choice of each core slot of a draft: the slot menus, preview,
    inspect and modify, and a core picked for a slot on the Cores page.
    A plain object the panel dispatches to; it depends on the workspace's
    context, finds the recipes in the shared cache, and asks for anything
    else through context.shell. Message thread only.

    Core-slot choice of the setup: slot 0 is Core 1 (lane 0), slot 1 is
    Core 2 (lane 1, two-core engines only). A slot is usable while a draft
    is open and the engine has that core. */
class SlotCoreChooser
{
public:
    explicit SlotCoreChooser (WorkspaceContext& contextToUse) : context (contextToUse), userCores (contextToUse.userCores) {}

    bool isSlotCoreChosen (int slot) const;
    /** Marks a usable slot of the open draft chosen (null id: its factory core). */
    void markSlotCoreChosen (int slot, const juce::Uuid& userCoreId);
    void resetSlotCoreChoices();
    /** A core picked on the Cores page for pickSlot: a draft-return entry
        that marks the slot chosen follows it (null id: a factory core). */
    void notePickInDraftReturn (const juce::Uuid& userCoreId);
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

    /** A slot's core was chosen from its menu: the setup's buttons follow. */
    std::function<void()> onCoreChosen;

private:
    WorkspaceContext& context;
    UserCoreCache& userCores;

    JUCE_DECLARE_NON_COPYABLE (SlotCoreChooser)
};
} // namespace marivolute::create
