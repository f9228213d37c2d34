// Loading the engine colours' skin art off the message thread: one task at
// construction for the colour in use, and after the first paint one thread
// that walks all five colours, the active one first, and hands each finished
// pack to the message thread.

#include "PluginEditor.h"
#include "PluginEditorOverlays.h"
#include "FaceplateSkin.h"

#include "../Processor/PluginProcessor.h"
#include "../Util/ThemePreloadOwner.h"

namespace
{
/** What the preload thread owns while it runs. */
struct ThemePreloadStart
{
    juce::WeakReference<juce::Component> editor;
    std::shared_ptr<std::atomic<bool>> cancelFlag;
    int activeEngine = 0;
};
} // namespace

/** One loaded colour on its way to the message thread. */
struct MarivolutePluginEditor::ThemePackMessage : juce::MessageManager::MessageBase
{
    void messageCallback() override
    {
        if (auto* target = dynamic_cast<MarivolutePluginEditor*> (editor.get()))
            target->onThemePackLoaded (*this);
    }

    juce::WeakReference<juce::Component> editor;
    int engineIndex = 0;
    int activeEngine = 0;
    marivolute::ui::ThemeAssetPack pack;
    juce::Image backpanelOff, backpanelOn;
};

std::vector<int> themePreloadOrder (int activeEngine)
{
    const int first = juce::jlimit (0, 4, activeEngine);
    std::vector<int> order { first };
    for (int c = 0; c < 5; ++c)
        if (c != first)
            order.push_back (c);
    return order;
}

namespace
{
void themePreloadThreadMain (std::unique_ptr<ThemePreloadStart> block)
{
    for (const int c : themePreloadOrder (block->activeEngine))
    {
        if (block->cancelFlag->load())
            break;
        auto backpanels = getFactoryBackpanelImages (c);
        auto pack = marivolute::ui::CustomLookAndFeel::loadThemeAssetPack (c);
        if (block->cancelFlag->load())
            break;

        auto* message = new MarivolutePluginEditor::ThemePackMessage();
        message->editor = block->editor;
        message->engineIndex = c;
        message->activeEngine = block->activeEngine;
        message->pack = std::move (pack);
        message->backpanelOff = backpanels.first;
        message->backpanelOn = backpanels.second;
        message->post();
    }
}
} // namespace

void MarivolutePluginEditor::startActiveThemeLoad()
{
    const int engine = themeEngineIndex;
    activeThemeFuture = std::async (std::launch::async,
                                    [engine] { return marivolute::ui::CustomLookAndFeel::loadThemeAssetPack (engine); });
}

void MarivolutePluginEditor::runFirstPaintSteps()
{
    if (firstPaintDone)
        return;
    firstPaintDone = true;
    traceSince ("editor_first_paint_ms", constructionStartMs);

    if (themePreloadStarted)
        return;
    themePreloadStarted = true;
    if (! processor.getCustomEngineId().isNull())
        return;

    try
    {
        startThemePreload (juce::jmax (0, juce::jmin (4, engineSelector.getSelectedId() - 1)));
    }
    catch (const std::system_error& error)
    {
        // Without the thread, each colour's art loads when it is chosen.
        juce::Logger::writeToLog ("ERROR: the theme preload thread could not start: " + juce::String (error.what()));
    }
}

void MarivolutePluginEditor::startThemePreload (int activeEngine)
{
    marivolute::ThemePreloadOwner::cancel (themeCancelFlag);
    themeCancelFlag = std::make_shared<std::atomic<bool>> (false);

    auto block = std::make_unique<ThemePreloadStart>();
    block->editor = this;
    block->cancelFlag = themeCancelFlag;
    block->activeEngine = juce::jlimit (0, 4, activeEngine);

    marivolute::ThemePreloadOwner::getInstance().start (themeCancelFlag,
                                                        [b = std::shared_ptr<ThemePreloadStart> (std::move (block))]() mutable
    {
        themePreloadThreadMain (std::make_unique<ThemePreloadStart> (std::move (*b)));
    });
}

void MarivolutePluginEditor::stopThemePreload()
{
    // Never waits: the thread ends at its next look at the flag, and the
    // process-wide owner joins it before the last processor goes.
    marivolute::ThemePreloadOwner::cancel (themeCancelFlag);
}

void MarivolutePluginEditor::onThemePackLoaded (const ThemePackMessage& message)
{
    customLookAndFeel.installThemeAssetPack (message.engineIndex, message.pack);
    if (message.engineIndex != message.activeEngine)
        return;

    backgroundOff = message.backpanelOff;
    backgroundOn = message.backpanelOn;
    resetHqLitOverlayCache();
    traceSince ("editor_active_theme_ready_ms", constructionStartMs, "engine=" + juce::String (message.engineIndex));
    repaint();
}
