#include "HeaderEngineMenu.h"

#include "Engines/CustomEngineManager.h"

namespace marivolute::ui
{
namespace
{
/** Placeholder engines of the library that the header never offers. */
bool isHiddenEngineName (const juce::String& name)
{
    const auto key = name.trim().toLowerCase();
    return key == "test" || key == "white";
}
} // namespace

void populateEngineMenu (juce::ComboBox& box, const CustomEngineManager* library, int requestedId)
{
    box.clear (juce::dontSendNotification);
    if (library == nullptr)
        return;

    juce::Array<int> added;
    const auto addEngines = [&] (bool factory)
    {
        for (size_t i = 0; i < library->engines.size(); ++i)
        {
            const auto& entry = library->engines[i];
            if (entry.isFactory != factory || (! factory && isHiddenEngineName (entry.name)))
                continue;
            // A combo box takes no item without text; such an entry cannot be offered.
            if (entry.name.isEmpty())
                continue;
            const int id = (int) i + 1;
            box.addItem (entry.name, id);
            added.add (id);
        }
    };

    addEngines (true);
    box.addItem ("factory-custom-divider", engineMenuIds::factoryCustomDivider);
    box.setItemEnabled (engineMenuIds::factoryCustomDivider, false);
    box.addItem ("Create", engineMenuIds::create);
    box.addItem ("custom-engine-divider", engineMenuIds::customEngineDivider);
    box.setItemEnabled (engineMenuIds::customEngineDivider, false);
    addEngines (false);

    if (added.contains (requestedId))
        box.setSelectedId (requestedId, juce::dontSendNotification);
    else if (! added.isEmpty())
        box.setSelectedId (added.getFirst(), juce::dontSendNotification);
}
} // namespace marivolute::ui
