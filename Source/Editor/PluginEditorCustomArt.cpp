// A custom engine's faceplate art, decoded on a worker whenever a custom
// visual is shown (at construction once the knobs' size is known). The
// faceplate keeps what it showed until the art arrives as a message; a
// visual shown later wins over an earlier one still on its way.

#include "PluginEditor.h"
#include "CustomSkinArt.h"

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
    const int ticket = ++customArtTicket;
    customArtPending = true;
    if (holdArtRequests)
    {
        // The constructor sends it once the knobs' size is known.
        customArtHeld = true;
        return;
    }

    auto cancel = artCancelFlag;
    juce::WeakReference<juce::Component> weak (this);
    try
    {
        marivolute::ThemePreloadOwner::getInstance().start (cancel, [cancel, weak, ticket, visual = currentVisual]
        {
            auto art = marivolute::loadCustomSkinArt (visual, cancel.get());
            if (cancel->load())
                return;
            auto* message = new CustomArtMessage();
            message->editor = weak;
            message->ticket = ticket;
            message->art = std::move (art);
            message->post();
        });
    }
    catch (const std::system_error& error)
    {
        customArtPending = false;
        juce::Logger::writeToLog ("ERROR: the custom engine's art could not start loading: " + juce::String (error.what()));
    }
}

void MarivolutePluginEditor::onCustomSkinArtLoaded (int ticket, const marivolute::CustomSkinArt& art)
{
    if (ticket != customArtTicket)
        return;
    customArtPending = false;
    customLookAndFeel.applyCustomEngineSkin (currentVisual, art.pack);
    hqSwitch.setSwitchImages (art.hqSwitch.sheet, art.hqSwitch.off, art.hqSwitch.on);
    std::tie (backgroundOff, backgroundOn) = art.backgrounds;
    resetHqLitOverlayCache();
    finishReskin();
}
