// A custom engine's faceplate art, decoded on a worker whenever a custom
// visual is shown (at construction once the knobs' size is known). The
// faceplate keeps what it showed until the art arrives as a message; a
// visual shown later wins over an earlier one still on its way.

#include "PluginEditor.h"
#include "CustomSkinArt.h"

#include "../Processor/PluginProcessor.h"
#include "../Util/ThemePreloadOwner.h"

struct MarivolutePluginEditor::CustomArtMessage : juce::MessageManager::MessageBase
{
    void messageCallback() override
    {
        if (auto* target = dynamic_cast<MarivolutePluginEditor*> (editor.get()))
            target->onCustomSkinArtLoaded (ticket, art);
    }

    juce::WeakReference<juce::Component> editor;
    int ticket = 0;
    marivolute::CustomSkinArt art;
};

void MarivolutePluginEditor::requestCustomSkinArt()
{
    ++customArtTicket;
    customArtPending = true;
    if (holdArtRequests)
    {
        // The constructor sends it once the knobs' size is known.
        customArtHeld = true;
        return;
    }
    // One load at a time: a look edited many times a second (Create) asks
    // again once the load under way arrives, for the newest visual only.
    if (! customArtInFlight)
        startCustomSkinArtLoad();
}

void MarivolutePluginEditor::startCustomSkinArtLoad()
{
    auto cancel = artCancelFlag;
    juce::WeakReference<juce::Component> weak (this);
    const auto sizes = customArtSizes (currentVisual);
    // A panel the faceplate draws is planned here, where the caption face
    // is cut into letters, and painted with the rest of the art.
    auto drawnPanel = marivolute::faceplate::planDrawnPanel (currentVisual, layout, processor.getActiveEngineIndex(), sizes.background);
    try
    {
        customArtInFlight = true;
        marivolute::ThemePreloadOwner::getInstance().start (cancel, [cancel, weak, ticket = customArtTicket,
                                                                     visual = currentVisual, sizes,
                                                                     drawnPanel = std::move (drawnPanel)]
        {
            auto art = marivolute::loadCustomSkinArt (visual, sizes, cancel.get(), &drawnPanel);
            auto message = std::make_unique<CustomArtMessage>();
            message->editor = weak;
            message->ticket = ticket;
            message->art = std::move (art);
            marivolute::ThemePreloadOwner::getInstance().postUnlessCancelled (cancel, [&message] { message.release()->post(); });
        });
    }
    catch (const std::system_error& error)
    {
        customArtInFlight = customArtPending = false;
        juce::Logger::writeToLog ("ERROR: the custom engine's art could not start loading: " + juce::String (error.what()));
    }
}

void MarivolutePluginEditor::onCustomSkinArtLoaded (int ticket, const marivolute::CustomSkinArt& art)
{
    customArtInFlight = false;
    if (ticket != customArtTicket)
    {
        // Another visual was shown meanwhile: its load starts now, unless a
        // factory colour took over.
        if (customArtPending)
            startCustomSkinArtLoad();
        return;
    }
    customArtPending = false;
    if (art.pack.complete)
    {
        customLookAndFeel.applyCustomEngineSkin (currentVisual, art.pack);
        hqSwitch.setSwitchImages (art.hqSwitch.sheet, art.hqSwitch.off, art.hqSwitch.on);
        std::tie (backgroundOff, backgroundOn) = art.backgrounds;
        resetHqLitOverlayCache();
        finishReskin();
    }
    letGoOfArtNotShown();
}
