#include "HeaderEngineMenu.h"

#include "Engines/CustomEngineManager.h"

#include <utility>
#include <vector>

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

/** The engine items a box was last filled with (id and text, in order), kept
    on the box so that a refill with the same list leaves the items alone. */
struct FilledEngines final : juce::ReferenceCountedObject
{
    std::vector<std::pair<int, juce::String>> factory, user;
    int itemCount = 0;

    bool operator== (const FilledEngines& o) const { return factory == o.factory && user == o.user; }
};

const juce::Identifier& filledEnginesKey()
{
    static const juce::Identifier key ("marivoluteFilledEngines");
    return key;
}

void populateEngineMenu (juce::ComboBox& box, const CustomEngineManager* library, int requestedId)
{
    if (library == nullptr)
    {
        box.clear (juce::dontSendNotification);
        box.getProperties().remove (filledEnginesKey());
        return;
    }

    juce::ReferenceCountedObjectPtr<FilledEngines> wanted (new FilledEngines());
    for (size_t i = 0; i < library->engines.size(); ++i)
    {
        const auto& entry = library->engines[i];
        if (! entry.isFactory && isHiddenEngineName (entry.name))
            continue;
        // A combo box takes no item without text; such an entry cannot be offered.
        if (entry.name.isEmpty())
            continue;
        (entry.isFactory ? wanted->factory : wanted->user).emplace_back ((int) i + 1, entry.name);
    }
    wanted->itemCount = (int) (wanted->factory.size() + wanted->user.size()) + 3;

    // Every change of the library or the session refreshes the header; with
    // a thousand engines a refill costs milliseconds of the message thread
    // (Create's opening asks twice), so the same list is not refilled.
    auto* filled = dynamic_cast<FilledEngines*> (box.getProperties()[filledEnginesKey()].getObject());
    if (filled == nullptr || filled->itemCount != box.getNumItems() || ! (*filled == *wanted))
    {
        box.clear (juce::dontSendNotification);
        for (const auto& [id, name] : wanted->factory)
            box.addItem (name, id);
        box.addItem ("factory-custom-divider", engineMenuIds::factoryCustomDivider);
        box.setItemEnabled (engineMenuIds::factoryCustomDivider, false);
        box.addItem ("Create", engineMenuIds::create);
        box.addItem ("custom-engine-divider", engineMenuIds::customEngineDivider);
        box.setItemEnabled (engineMenuIds::customEngineDivider, false);
        for (const auto& [id, name] : wanted->user)
            box.addItem (name, id);
        box.getProperties().set (filledEnginesKey(), juce::var (wanted.get()));
    }

    const auto offered = [&wanted] (int id)
    {
        for (const auto* list : { &wanted->factory, &wanted->user })
            for (const auto& item : *list)
                if (item.first == id)
                    return true;
        return false;
    };
    const auto* first = ! wanted->factory.empty() ? &wanted->factory.front() : ! wanted->user.empty() ? &wanted->user.front() : nullptr;
    if (offered (requestedId))
        box.setSelectedId (requestedId, juce::dontSendNotification);
    else if (first != nullptr)
        box.setSelectedId (first->first, juce::dontSendNotification);
    else
        box.setSelectedId (0, juce::dontSendNotification);
}
} // namespace marivolute::ui
