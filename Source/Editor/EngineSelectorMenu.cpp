// Engine selector items, popup, divider rows and the id arithmetic the
// editor uses to show the engine in use.

#include "EngineSelectorMenu.h"

namespace es = engineselector;

EngineSelectorComboBox::EngineSelectorComboBox()
{
}

EngineSelectorComboBox::~EngineSelectorComboBox() = default;

// Builds the menu afresh on each opening from the items and selection the box has at that moment.
void EngineSelectorComboBox::showPopup()
{
    if (! isEnabled())
        return;

    auto menu = buildEngineSelectorPopupMenu (*this, library);
    // The menu answers after this function has returned, and the box may be gone by then; the weak
    // reference turns null in that case and the answer is dropped.
    juce::WeakReference<EngineSelectorComboBox> weak (this);

    menu.showMenuAsync (engineSelectorPopupOptions (*this),
                        [weak] (int result)
                        {
                            if (auto* box = weak.get())
                                box->popupResultChosen (result);
                        });
}

void EngineSelectorComboBox::popupResultChosen (int result)
{
    // Runs for every answer, including a dismissal, so the box leaves its popup-open state even
    // when nothing was picked.
    hidePopup();
    // A result of 0 means the menu was dismissed. Create passes this test like an engine does, so
    // its id becomes the selection and listeners have to handle it.
    if (result != 0 && isItemEnabled (result))
        setSelectedId (result, juce::sendNotificationAsync);
}

// Passing false stops a click on the row from triggering it as a menu choice.
EngineSelectorComboBox::DividerMenuItem::DividerMenuItem() : juce::PopupMenu::CustomComponent (false)
{
}

void EngineSelectorComboBox::DividerMenuItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = es::minimumPopupWidth;
    idealHeight = 7;
}

void EngineSelectorComboBox::DividerMenuItem::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x21ffffff));
    // With the ideal height of 7 the line is at y = 3, leaving three pixels above and below.
    g.fillRect (0, getHeight() / 2, getWidth(), 1);
}

// Ids come from the position in the library's list, not from the display order, so they change
// meaning when that list is reordered or shortened.
void buildEngineMenu (juce::ComboBox& combo, const CustomEngineManager* library, int restoreId)
{
    combo.clear (juce::dontSendNotification);
    if (library == nullptr)
        return;

    bool restoreFound = false, anyAdded = false;
    int firstId = 0;

    // Run twice over the same list, once per kind, so that the groups are separated while each
    // engine keeps the id of its real position.
    auto addEngines = [&] (bool factory)
    {
        const auto& engines = library->engines;
        for (size_t i = 0; i < engines.size(); ++i)
        {
            if (engines[i].isFactory != factory)
                continue;

            // The + 1 keeps 0 free, which a ComboBox uses for "nothing selected".
            const int id = (int) i + 1;
            combo.addItem (engines[i].name, id);
            anyAdded = true;
            // Factory engines are added first, so a user engine becomes the fallback only when the
            // library has no factory engine.
            if (firstId == 0)
                firstId = id;
            if (id == restoreId)
                restoreFound = true;
        }
    };

    addEngines (true);
    // The text is a placeholder that the popup does not draw, since divider ids get a component of
    // their own there.
    combo.addItem ("factory-custom-divider", es::factoryCustomDividerId);
    combo.setItemEnabled (es::factoryCustomDividerId, false);
    combo.addItem ("Create", es::createItemId);
    combo.addItem ("custom-engine-divider", es::customEngineDividerId);
    combo.setItemEnabled (es::customEngineDividerId, false);
    addEngines (false);

    // restoreFound is set only by engines, so a restoreId of createItemId falls back to the first
    // engine.
    if (restoreFound)
        combo.setSelectedId (restoreId, juce::dontSendNotification);
    else if (firstId != 0)
        combo.setSelectedId (firstId, juce::dontSendNotification);
    else if (anyAdded)
        combo.setSelectedId (0, juce::dontSendNotification);
}

int engineIndexFromKey (const juce::String& key)
{
    const auto k = key.trim().toLowerCase();
    const char* const words[] = { "green", "blue", "red", "purple", "black" };
    for (int i = 0; i < 5; ++i)
        if (k == words[i])
            return i;
    return -1;
}

// The id decides before the text does: Create first, then a library position, and only then the
// colour word. A user engine named "Red" thus shows its own accent.
juce::Colour engineSelectorItemColour (int itemId, const juce::String& text, const CustomEngineManager* library)
{
    if (itemId == es::createItemId)
        return juce::Colour (0xffb88dd8).brighter (0.22f);

    // Ids 1 to size map to indexes 0 to size - 1; the lower bound is tested before the cast, so a
    // negative id cannot turn into a huge index.
    if (library != nullptr && itemId >= 1 && (size_t) itemId <= library->engines.size())
        return library->engines[(size_t) (itemId - 1)].visual.accent_colour;

    switch (engineIndexFromKey (text))
    {
        case 0: return juce::Colour (0xff80ef80);
        case 1: return juce::Colour (0xff7fb8ff);
        case 2: return juce::Colour (0xffff8d8b);
        case 3: return juce::Colour (0xffb88dd8);
        case 4: return juce::Colour (0xffffffff);
        default: return juce::Colours::white.withAlpha (0.86f);
    }
}

juce::PopupMenu buildEngineSelectorPopupMenu (const juce::ComboBox& combo, const CustomEngineManager* library)
{
    juce::PopupMenu menu;
    const int selectedId = combo.getSelectedId();

    if (combo.getNumItems() == 0)
    {
        // Disabled, so id 1 cannot be returned as though it were the first engine.
        menu.addItem (1, "No engines", false);
    }
    else
    {
        for (int i = 0; i < combo.getNumItems(); ++i)
        {
            const int id = combo.getItemId (i);
            const auto text = combo.getItemText (i);

            if (id == es::factoryCustomDividerId || id == es::customEngineDividerId)
            {
                juce::PopupMenu::Item divider;
                divider.itemID = id;
                divider.text = text;
                divider.isEnabled = false;
                // The item holds the component by reference count, so nothing here deletes it.
                divider.customComponent = new EngineSelectorComboBox::DividerMenuItem();
                menu.addItem (std::move (divider));
                continue;
            }

            menu.addColouredItem (id, text, engineSelectorItemColour (id, text, library), true, id == selectedId, nullptr);
        }
    }

    menu.setLookAndFeel (&combo.getLookAndFeel());
    return menu;
}

juce::PopupMenu::Options engineSelectorPopupOptions (juce::ComboBox& combo)
{
    // A box 150 wide and 20 high gives a popup at least 172 wide with rows of 24; one 200 wide and
    // 30 high gives 200 and 32.
    auto options = juce::PopupMenu::Options()
                       .withTargetComponent (&combo)
                       .withMinimumWidth (juce::jmax (combo.getWidth(), es::minimumPopupWidth))
                       .withMaximumNumColumns (1)
                       .withStandardItemHeight (juce::jmax (combo.getHeight() + 2, 24));

    // Skipped for id 0, which matches no row.
    if (const int selectedId = combo.getSelectedId(); selectedId != 0)
        options = options.withInitiallySelectedItem (selectedId).withItemThatMustBeVisible (selectedId);

    return options;
}

// Inverse of the id rule in buildEngineMenu. If factoryIndex 3 sits at list position 0 the result
// is 1; with no library, engine 3 gives 4.
int factoryEngineSelectorId (const CustomEngineManager* library, int engineIndex)
{
    if (library != nullptr)
        for (size_t i = 0; i < library->engines.size(); ++i)
            if (library->engines[i].isFactory && library->engines[i].factoryIndex == engineIndex)
                return (int) i + 1;
    return engineIndex + 1;
}

int customEngineSelectorId (const CustomEngineManager* library, const juce::Uuid& id)
{
    if (library == nullptr || id.isNull())
        return 0;
    // Adding 1 turns a list position into a selector id, and a result of -1 into 0, the "no
    // selection" id.
    return library->indexOfEngine (id) + 1;
}
