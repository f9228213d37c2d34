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
    // Nothing is decoded here: art that is not ready yet is asked for, and
    // its arrival runs this again (onEngineArtLoaded).
    const int e = juce::jlimit (0, 4, engineIndex);
    // A custom visual's art still on its way is no longer wanted.
    ++customArtTicket;
    customArtPending = customArtHeld = false;
    customLookAndFeel.setActiveEngine (e);
    bool missing = ! customLookAndFeel.isEnginePackLoaded (e);
    if (marivolute::BackpanelCache::getInstance().isLoaded (e))
    {
        applyFactoryBackgrounds (e);
    }
    else
    {
        backgroundOff = backgroundOn = {};
        resetHqLitOverlayCache();
        missing = true;
    }
    currentVisual = marivolute::getFactoryEngineVisual (e);
    takeValueTextSettings (currentVisual);
    const auto art = marivolute::skin::chooseHqSwitchArt (currentVisual, [&missing] (const juce::String& path)
                                                          { return marivolute::ui::findHqSwitchSheet (path, &missing); });
    hqSwitch.setSwitchImages (art.sheet, art.off, art.on);
    if (missing)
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
    applyCanvasSize();
    applyEngineSkinToControls();
    refreshCreateOverlayTargets();
    repaint();
    repaint();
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

void MarivolutePluginEditor::applyFactoryBackgrounds (int index)
{
    std::tie (backgroundOff, backgroundOn) = getFactoryBackpanelImages (index);
    resetHqLitOverlayCache();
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
