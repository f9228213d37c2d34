/*
 * Notes which engine plays when Create opens and later tells the host to play it again; remember
 * must run before restore for that choice to mean anything.
 */
#include "EntryEngine.h"

#include "../EngineSelectorMenu.h"
#include "../../Engines/CustomEngineManager.h"
#include "../../Processor/CreateHost.h"

namespace marivolute::createhost
{
void EntryEngine::remember (CreateHost& host, const juce::String& selectorText)
{
    auto* library = host.getEngineLibrary();
    const auto id = host.getCustomEngineId();
    fromCustom = ! id.isNull() && library != nullptr && library->findEngine (id) != nullptr;
    customId = fromCustom ? id : juce::Uuid::null();

    // Kept for a custom engine too, as restore falls back on it if that engine has been deleted.
    factoryIndex = host.getActiveEngineIndex();
    if (! fromCustom)
        if (const int i = engineIndexFromKey (selectorText); i >= 0)
            factoryIndex = i;

    savedEngine = false;
}

bool EntryEngine::restore (CreateHost& host) const
{
    auto* library = host.getEngineLibrary();
    if (fromCustom && library != nullptr && library->findEngine (customId) != nullptr)
    {
        host.activateCustomEngine (customId);
        return false;
    }
    // An index out of range is pulled in: -1 plays 0, and 7 plays 4.
    host.setActiveEngine (juce::jlimit (0, 4, factoryIndex));
    return true;
}
} // namespace marivolute::createhost
