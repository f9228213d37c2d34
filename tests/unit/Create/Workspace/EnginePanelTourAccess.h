/*
 * Gives tests direct, writable access to the panel state behind the tour and to the controls it
 * highlights. The constructor gathers references from the panel's context, setup page and frame,
 * and the methods pass on references to single values and controls. Nothing is copied, so the
 * panel must outlive this object.
 */
#pragma once

#include "Create/Workspace/CreateEnginePanel.h"

namespace marivolute::create
{
/** The page, setup and core-choice state the tour services read, and the
    controls they highlight. */
struct CreateEnginePanelTourAccess
{
    CreateEnginePanelTourAccess (CreateEnginePanel& panel)
        : p (panel.getContext()), setup (panel.getSetupPage()), slots (panel.getSetupPage().getSlotCoreChooser()),
          actions (panel.getFrame().getActions())
    {
    }
    WorkspaceContext& p;
    DraftSetupPage& setup;
    SlotCoreChooser& slots;
    LibraryFrame::ActionButtons& actions;
    // Assigning through these references changes the value in place, with no refresh or notice; a
    // test sees the effect when it next asks the panel.
    int& page() { return p.view.page; }
    int& setupStep() { return p.view.setupStep; }
    int& setupSubStep() { return p.view.setupSubStep; }
    bool& canvasChosen() { return setup.getFlags().canvasChosen; }
    // Points at the first slot's flag; the caller indexes it by slot, 0 or 1, and nothing checks
    // the range.
    bool* slotCoreChosen() { return p.view.slotCoreChosen; }
    int& coreFamily() { return p.view.coreFamily; }
    int& corePage() { return p.view.corePage; }
    uint8_t& factoryCoreId() { return p.view.factoryCoreId; }
    juce::Uuid& selectedUserCoreId() { return p.view.selectedUserCoreId; }
    juce::TextButton& newEngineButton() { return actions.newEngineButton; }
    juce::TextButton& editButton() { return actions.editButton; }
    juce::TextButton& loadButton() { return actions.loadButton; }
    juce::TextButton& moreActionsButton() { return actions.moreActionsButton; }
    juce::TextButton& saveEngineButton() { return setup.getControls().saveEngineButton; }
    juce::TextButton& stepTab (int i) { return setup.getControls().stepChipButtons[i]; }
    juce::TextButton& coreCountButton (int i) { return setup.getControls().coreCountButtons[i]; }
    juce::TextButton& canvasButton (int i) { return setup.getControls().canvasProfileButtons[i]; }
    juce::TextButton& importCore2Button() { return setup.getControls().importCore2Button; }
    juce::ComboBox& slotRecipeBox (int i) { return slots.getControls (i).menu; }
    juce::TextButton& slotModifyButton (int i) { return slots.getControls (i).modify; }
    juce::TextEditor& tagsEditor() { return setup.getControls().tagsEditor.get(); }
};
} // namespace marivolute::create
