// Re-skinning the faceplate for the engine shown: the look-and-feel's art,
// both backgrounds, the HQ switch art, the readout colours and the accent
// handed to the drawer and the header; every re-skin ends with placing the
// controls again.

#include "PluginEditor.h"
#include "PluginEditorOverlays.h"
#include "FaceplateSkin.h"

#include "../Assets/AssetRepository.h"
#include "../Engines/AssetSets.h"
#include "../Assets/UserAssetStore.h"
#include "../Engines/CustomEngineDefinition.h"
#include "../Engines/CustomEngineManager.h"
#include "../Processor/PluginProcessor.h"
#include "../UI/TopHeaderBar.h"

void MarivolutePluginEditor::applyFactoryEngine (int engineIndex)
{
    // Nothing is decoded here: art that is not at hand is asked for, and
    // the pictures on show stay until it arrives (onEngineArtLoaded).
    const int e = juce::jlimit (0, 4, engineIndex);
    // A custom visual's art still on its way is no longer wanted.
    ++customArtTicket;
    customArtPending = customArtHeld = false;
    customLookAndFeel.setActiveEngine (e);
    currentVisual = marivolute::getFactoryEngineVisual (e);
    takeValueTextSettings (currentVisual);
    if (auto art = findEngineArt (e))
        showEngineArt (e, *art);
    else
        requestEngineArt (e);
    refreshControlTooltips (true);
    finishReskin();
}

void MarivolutePluginEditor::applyCustomEngineVisual (const marivolute::CustomEngineVisual& visual)
{
    // Its pictures decode on a worker; the faceplate keeps the art it shows
    // until they arrive (onCustomSkinArtLoaded).
    currentVisual = visual;
    takeValueTextSettings (currentVisual);
    requestCustomSkinArt();
    refreshControlTooltips (false);
    finishReskin();
}

void MarivolutePluginEditor::takeValueTextSettings (const marivolute::CustomEngineVisual& visual)
{
    valueFontId = marivolute::skin::valueFontIdOf (visual);
    valueTextBold = visual.value_text_bold;
}

void MarivolutePluginEditor::finishReskin()
{
    applyValueReadoutColours (currentVisual);
    applyAccentColour (currentVisual.accent_colour);
    // Its layout pass places the controls, refreshes Create's overlay
    // targets and repaints.
    applyCanvasSize();
    applyEngineSkinToControls();
}

void MarivolutePluginEditor::applyAccentColour (juce::Colour accent)
{
    drawer.setAccentColour (accent);
    if (header != nullptr)
        header->applyEngineColours (accent);
}

void MarivolutePluginEditor::syncEngineSkinFromProcessor()
{
    auto* library = processor.getCustomEngineManager();
    if (library == nullptr)
        return;

    const CustomEngineDefinition* entry = nullptr;
    const auto id = processor.getCustomEngineId();
    if (! id.isNull())
        if (const int selectorId = customEngineSelectorId (library, id); selectorId > 0)
        {
            entry = &library->engines[(size_t) selectorId - 1];
            engineSelector.setSelectedId (selectorId, juce::dontSendNotification);
        }

    if (entry == nullptr)
    {
        const int e = processor.getActiveEngineIndex();
        entry = library->getFactoryEngine (e);
        if (entry == nullptr)
            return;
        engineSelector.setSelectedId (factoryEngineSelectorId (library, e), juce::dontSendNotification);
    }

    if (entry->isFactory)
        applyFactoryEngine (entry->factoryIndex);
    else
        applyCustomEngineVisual (entry->visual);
    for (auto* slider : faceplateSliders())
        slider->repaint();
}

void MarivolutePluginEditor::resetHqLitOverlayCache()
{
    if (hqLitOverlay != nullptr)
        hqLitOverlay->dropCache();
}

void MarivolutePluginEditor::repaintHqLitOverlay()
{
    if (hqLitOverlay != nullptr)
        hqLitOverlay->repaint();
}
