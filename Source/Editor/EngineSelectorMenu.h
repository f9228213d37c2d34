#pragma once

// The engine selector: a combo box of the library's factory engines, a
// "Create" entry between two dividers, then the user's engines, and the
// popup it shows (coloured rows, a tick on the engine in use, thin divider
// rows). The popup is built by a function of its own so it can be inspected
// without showing it.

#include "../Engines/CustomEngineManager.h"
#include "../UI/KeyboardChoiceBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace engineselector
{
inline constexpr int createItemId = 900001;
inline constexpr int factoryCustomDividerId = 900002;
inline constexpr int customEngineDividerId = 900003;
inline constexpr int minimumPopupWidth = 172;
} // namespace engineselector

class EngineSelectorComboBox : public marivolute::ui::KeyboardChoiceBox
{
public:
    EngineSelectorComboBox();
    ~EngineSelectorComboBox() override;

    /** The processor's engine library; not owned, null until the editor sets it. */
    CustomEngineManager* library = nullptr;

    /** Shows the popup of buildEngineSelectorPopupMenu; a chosen enabled row
        becomes the selection with an asynchronous change notification. */
    void showPopup() override;

    /** What the popup's answer does: hides the popup and, for a chosen
        enabled row, selects it with an asynchronous change notification. */
    void popupResultChosen (int result);

    /** A thin line between the groups of the popup; never a selection. */
    class DividerMenuItem : public juce::PopupMenu::CustomComponent
    {
    public:
        DividerMenuItem();
        void getIdealSize (int& idealWidth, int& idealHeight) override;
        void paint (juce::Graphics& g) override;
    };

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (EngineSelectorComboBox)
    JUCE_DECLARE_NON_COPYABLE (EngineSelectorComboBox)
};

/** Refills the combo box from the library: factory engines (id = list
    position + 1), the first divider, "Create", the second divider, user
    engines. Selects restoreId when it is still listed, else the first
    engine; never notifies. A null library leaves the box empty. */
void buildEngineMenu (juce::ComboBox& combo, const CustomEngineManager* library, int restoreId);

/** The popup of the combo box's items: dividers as divider rows, every
    other row coloured, the selected one ticked; "No engines" (disabled)
    when the box is empty. The menu uses the combo box's look-and-feel. */
juce::PopupMenu buildEngineSelectorPopupMenu (const juce::ComboBox& combo, const CustomEngineManager* library);

/** Target the combo box, one column, at least 172 wide and 24 high rows
    (the box's width and height + 2 when larger), scrolled to the selection. */
juce::PopupMenu::Options engineSelectorPopupOptions (juce::ComboBox& combo);

/** Colour of a popup row: the Create entry's lilac, a library engine's
    accent, else by the colour word of the text. */
juce::Colour engineSelectorItemColour (int itemId, const juce::String& text, const CustomEngineManager* library);

/** "green" 0 .. "black" 4 (trimmed, any case); anything else -1. */
int engineIndexFromKey (const juce::String& key);

/** The selector id of a factory engine colour: the position of the first
    factory entry of that colour + 1, else engineIndex + 1. */
int factoryEngineSelectorId (const CustomEngineManager* library, int engineIndex);

/** The selector id of a library engine, or 0 when it is not listed. */
int customEngineSelectorId (const CustomEngineManager* library, const juce::Uuid& id);
