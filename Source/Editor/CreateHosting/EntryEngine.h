#pragma once

// The engine Create was opened from: what closing without a save plays
// again.

#include <juce_core/juce_core.h>

namespace marivolute
{
class CreateHost;
}

namespace marivolute::createhost
{
class EntryEngine
{
public:
    /** Remembers what plays as Create opens: the custom engine the host
        plays while the library holds it, else the factory colour, as the
        engine selector names it when its text is a colour (a change the
        faceplate shows before the host has it). A save is not yet made. */
    void remember (CreateHost& host, const juce::String& selectorText);

    /** Plays the remembered engine again: the custom engine, or its factory
        colour when it is not a custom engine or was deleted meanwhile. True
        when a factory colour plays. */
    bool restore (CreateHost& host) const;

    /** A draft was saved (it plays, and stays) or its edits given up. */
    void setSaved (bool saved) noexcept { savedEngine = saved; }
    bool isSaved() const noexcept { return savedEngine; }

private:
    bool fromCustom = false, savedEngine = false;
    juce::Uuid customId = juce::Uuid::null();
    int factoryIndex = 0;
};
} // namespace marivolute::createhost
