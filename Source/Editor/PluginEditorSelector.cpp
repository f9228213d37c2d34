// The engine drop-down: filled from the engine library, hosted in the
// header, and the actions its choices lead to.

#include "PluginEditor.h"

#include "../Engines/CustomEngineManager.h"
#include "../Processor/PluginProcessor.h"
#include "../Processor/Diagnostics/SessionLog.h"
#include "../UI/TopHeaderBar.h"

//==============================================================================
void MarivolutePluginEditor::setupEngineSelector()
{
    // The library may be null; the menu is still built and the handler connected, but there is
    // then no current engine to select.
    auto* library = processor.getCustomEngineManager();
    engineSelector.library = library;
    buildEngineMenu (engineSelector, library, engineSelector.getSelectedId());

    // The header's refill is the one every later library change goes
    // through, so the list looks the same from the start.
    if (header != nullptr)
    {
        // The header has to hold the selector before it is asked to refill it.
        header->attachEngineSelector (&engineSelector);
        header->refreshEngineMenu (library);
    }

    engineSelector.onChange = [this] { onEngineSelectorChanged(); };

    if (library == nullptr)
        return;

    selectCurrentEngineInSelector();
}

// Turns the chosen id into an action. Engine ids are the library index plus one, so id 3 means
// engines[2]; the create entry and the two dividers have ids of their own and must be tested
// before that conversion.
void MarivolutePluginEditor::onEngineSelectorChanged()
{
    if (selectorGuard)
        return;

    const int id = engineSelector.getSelectedId();
    auto* library = processor.getCustomEngineManager();
    if (id <= 0 || library == nullptr)
        return;

    if (id == engineselector::createItemId)
    {
        // Creating is an action and not an engine, so the drop-down first goes back to showing the
        // active one.
        selectCurrentEngineInSelector();
        if (auto* log = processor.getSessionLog())
            log->log (10, "entry: engine selector");
        toggleCreate();
        return;
    }
    if (id == engineselector::factoryCustomDividerId || id == engineselector::customEngineDividerId)
    {
        selectCurrentEngineInSelector();
        return;
    }

    const int p = id - 1;
    if (p < 0 || p >= (int) library->engines.size())
        return;

    // Blocks re-entry if activation changes the selection. No return may be added before the flag
    // is cleared below, or the selector would stop responding.
    selectorGuard = true;
    // Copies: activating an engine may rebuild the library's list.
    const bool isFactory = library->engines[(size_t) p].isFactory;
    const int factoryIndex = library->engines[(size_t) p].factoryIndex;
    const auto engineId = library->engines[(size_t) p].id;
    const auto visual = library->engines[(size_t) p].visual;

    // The processor switches first, so the editor's visuals are applied with the new engine
    // already active.
    if (isFactory)
        processor.setActiveEngine (factoryIndex);
    else
        processor.activateCustomEngine (engineId);

    if (isFactory)
        applyFactoryEngine (factoryIndex);
    else
        applyCustomEngineVisual (visual);

    for (auto* slider : faceplateSliders())
        slider->repaint();
    repaint();
    selectorGuard = false;
}

// Shows the processor's active engine without notifying. The guard is put back to its earlier
// value, not simply cleared, so a call made while it is already set does not lift it too soon.
void MarivolutePluginEditor::selectCurrentEngineInSelector()
{
    const bool previous = selectorGuard;
    selectorGuard = true;

    auto* library = processor.getCustomEngineManager();
    const auto id = processor.getCustomEngineId();
    if (! id.isNull())
    {
        // A custom engine with no entry in the library leaves the present selection as it is.
        if (const int selectorId = customEngineSelectorId (library, id); selectorId > 0)
            engineSelector.setSelectedId (selectorId, juce::dontSendNotification);
    }
    else
    {
        engineSelector.setSelectedId (factoryEngineSelectorId (library, processor.getActiveEngineIndex()),
                                      juce::dontSendNotification);
    }
    selectorGuard = previous;
}

