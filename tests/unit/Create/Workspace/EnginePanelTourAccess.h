#pragma once

#include "Create/Workspace/CreateEnginePanel.h"

namespace marivolute::create
{
/** The page, setup and core-choice state the tour services read, and the
    controls they highlight. */
struct CreateEnginePanelTourAccess
{
    CreateEnginePanel& p;
    int& page() { return p.page; }
    int& setupStep() { return p.setupStep; }
    int& setupSubStep() { return p.setupSubStep; }
    bool& canvasChosen() { return p.canvasChosen; }
    bool* slotCoreChosen() { return p.slotCoreChosen; }
    int& coreFamily() { return p.coreFamily; }
    int& corePage() { return p.corePage; }
    uint8_t& factoryCoreId() { return p.factoryCoreId; }
    juce::Uuid& selectedUserCoreId() { return p.selectedUserCoreId; }
    juce::TextButton& newEngineButton() { return p.newEngineButton; }
    juce::TextButton& editButton() { return p.editButton; }
    juce::TextButton& loadButton() { return p.loadButton; }
    juce::TextButton& moreActionsButton() { return p.moreActionsButton; }
    juce::TextButton& saveEngineButton() { return p.saveEngineButton; }
    juce::TextButton& stepTab (int i) { return p.stepChipButtons[i]; }
    juce::TextButton& coreCountButton (int i) { return p.coreCountButtons[i]; }
    juce::TextButton& canvasButton (int i) { return p.canvasProfileButtons[i]; }
    juce::TextButton& importCore2Button() { return p.importCore2Button; }
    juce::ComboBox& slotRecipeBox (int i) { return p.slotRecipeBoxes[i]; }
    juce::TextButton& slotModifyButton (int i) { return p.slotModifyButtons[i]; }
    juce::TextEditor& tagsEditor() { return p.tagsEditor; }
};
} // namespace marivolute::create
