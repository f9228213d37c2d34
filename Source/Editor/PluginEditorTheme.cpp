// Loading the engine colours' skin art off the message thread: a request per
// colour whenever a colour is shown without its art (the first at
// construction, once the knobs' size is known), and after the first paint one
// thread that walks all five colours, the active one first. Each colour's
// files decode side by side on the asset repository's workers, and every
// finished colour reaches the message thread as a message.

#include "PluginEditor.h"
#include "PluginEditorOverlays.h"
#include "FaceplateSkin.h"

#include "../Processor/PluginProcessor.h"
#include "../Assets/AssetRepository.h"
#include "../Assets/FactoryArt.h"
#include "../Engines/CustomEngineDefinition.h"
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

/** One factory colour's art, decoded on request, on its way to the message thread. */
struct MarivolutePluginEditor::EngineArtMessage : juce::MessageManager::MessageBase
{
    void messageCallback() override
    {
        if (auto* target = dynamic_cast<MarivolutePluginEditor*> (editor.get()))
            target->onEngineArtLoaded (engineIndex, pack);
    }

    juce::WeakReference<juce::Component> editor;
    int engineIndex = 0;
    marivolute::ui::ThemeAssetPack pack;
};

namespace
{
/** Starts decoding, on the repository's workers, what a colour shows
    beside its skin pack: both backgrounds and its switch sheets. */
void prefetchEngineStills (int engine)
{
    AssetRepository::getInstance().prefetch ({ marivolute::factoryart::backpanelArtPath (engine, false),
                                               marivolute::factoryart::backpanelArtPath (engine, true) });
    marivolute::ui::prefetchHqSwitchSheets (marivolute::skin::factoryEngineSwitchPaths (engine));
}

/** Decodes everything a colour shows, side by side on the repository's
    workers, and waits for it; afterwards every piece is in its cache. Gives
    up between pictures once cancel is raised (the editor closed). */
marivolute::ui::ThemeAssetPack loadEngineArt (int engine, const std::atomic<bool>& cancel)
{
    prefetchEngineStills (engine);
    auto pack = marivolute::ui::CustomLookAndFeel::loadThemeAssetPack (engine, &cancel);
    if (cancel.load())
        return pack;
    getFactoryBackpanelImages (engine);
    for (const auto& path : marivolute::skin::factoryEngineSwitchPaths (engine))
        if (! cancel.load())
            marivolute::ui::loadHqSwitchSheet (path);
    return pack;
}

void themePreloadThreadMain (std::unique_ptr<ThemePreloadStart> block)
{
    for (const int c : themePreloadOrder (block->activeEngine))
    {
        if (block->cancelFlag->load())
            break;
        prefetchEngineStills (c);
        auto backpanels = getFactoryBackpanelImages (c);
        if (block->cancelFlag->load())
            break;
        auto pack = marivolute::ui::CustomLookAndFeel::loadThemeAssetPack (c, block->cancelFlag.get());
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
    // Whatever a later step finds missing asks again; the request is
    // only made once per colour while it runs.
    customLookAndFeel.setPackRequester ([this] (int engine) { requestEngineArt (engine); });
    if (! isFactoryEngineArtReady (themeEngineIndex))
        requestEngineArt (themeEngineIndex);
}

bool MarivolutePluginEditor::isFactoryEngineArtReady (int engineIndex) const
{
    const int e = juce::jlimit (0, 4, engineIndex);
    if (! marivolute::ui::CustomLookAndFeel::findCachedThemeAssetPack (e).has_value()
        || ! marivolute::BackpanelCache::getInstance().isLoaded (e))
        return false;
    bool missing = false;
    for (const auto& path : marivolute::skin::factoryEngineSwitchPaths (e))
        marivolute::ui::findHqSwitchSheet (path, &missing);
    return ! missing;
}

void MarivolutePluginEditor::requestEngineArt (int engineIndex)
{
    const int e = juce::jlimit (0, 4, engineIndex);
    if (holdArtRequests)
    {
        // The constructor sends them once the knobs' size is known.
        heldArtRequests[(size_t) e] = true;
        return;
    }
    if (engineArtRequested[(size_t) e])
        return;
    engineArtRequested[(size_t) e] = true;

    auto cancel = artCancelFlag;
    juce::WeakReference<juce::Component> weak (this);
    try
    {
        marivolute::ThemePreloadOwner::getInstance().start (cancel, [cancel, weak, e]
        {
            auto pack = loadEngineArt (e, *cancel);
            if (cancel->load())
                return;
            auto* message = new EngineArtMessage();
            message->editor = weak;
            message->engineIndex = e;
            message->pack = std::move (pack);
            message->post();
        });
    }
    catch (const std::system_error& error)
    {
        engineArtRequested[(size_t) e] = false;
        juce::Logger::writeToLog ("ERROR: the skin art of a colour could not start loading: " + juce::String (error.what()));
    }
}

bool MarivolutePluginEditor::isSkinArtPending() const noexcept
{
    for (int e = 0; e < 5; ++e)
        if (engineArtRequested[(size_t) e] || heldArtRequests[(size_t) e])
            return true;
    return holdArtRequests || artRefreshScheduled || customArtPending;
}

void MarivolutePluginEditor::releaseHeldArtRequests()
{
    holdArtRequests = false;
    updateSkinFrameSide();
    for (int e = 0; e < 5; ++e)
        if (std::exchange (heldArtRequests[(size_t) e], false))
            requestEngineArt (e);
    if (std::exchange (customArtHeld, false))
        requestCustomSkinArt();
}

void MarivolutePluginEditor::updateSkinFrameSide()
{
    if (holdArtRequests)
        return;
    int largest = 0;
    for (auto* knob : { &rateKnob, &depthKnob, &offsetKnob, &widthKnob, &mixKnob })
        largest = juce::jmax (largest, knob->getWidth(), knob->getHeight());
    if (largest <= 0)
        return;
    // Pixels on the display: a knob of 140 points on a density-2 screen shows 280.
    const float density = juce::jmax (1.0f, juce::Component::getApproximateScaleFactorForComponent (this));
    if (! marivolute::ui::raiseSkinFrameSide ((int) std::ceil ((float) largest * density)))
        return;

    // The packs made smaller are gone from the cache; the one shown is made
    // again at the new size (the others when they are shown), once the size
    // has stopped growing for a moment (a window being dragged larger).
    const int side = marivolute::ui::getSkinFrameSide();
    artRefreshScheduled = true;
    juce::Timer::callAfterDelay (250, [weak = juce::Component::SafePointer<MarivolutePluginEditor> (this), side]
    {
        if (weak == nullptr || marivolute::ui::getSkinFrameSide() != side)
            return;
        weak->artRefreshScheduled = false;
        AssetRepository::getInstance().dropCompactSheetsBelow (side);
        if (const int shown = weak->customLookAndFeel.getActiveEngine(); shown >= 0 && ! weak->customArtPending)
            weak->requestEngineArt (shown);
        else
            weak->requestCustomSkinArt();
    });
}

void MarivolutePluginEditor::onEngineArtLoaded (int engineIndex, const marivolute::ui::ThemeAssetPack& pack)
{
    const int e = juce::jlimit (0, 4, engineIndex);
    engineArtRequested[(size_t) e] = false;
    // A pack made before the knobs grew is shown until the one at their size
    // arrives: showing it asks for that one (setActiveEngine).
    customLookAndFeel.installThemeAssetPack (e, pack);
    // Shown now: put the rest of its art (backgrounds, switch) in place too.
    // The look-and-feel keeps the colour it shows until a custom look's art
    // arrives: a custom look on its way is shown already and stays.
    if (customLookAndFeel.getActiveEngine() == e && ! customArtPending && processor.getCustomEngineId().isNull())
        applyFactoryEngine (e);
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
    marivolute::ThemePreloadOwner::cancel (artCancelFlag);
}

void MarivolutePluginEditor::onThemePackLoaded (const ThemePackMessage& message)
{
    customLookAndFeel.installThemeAssetPack (message.engineIndex, message.pack);
    if (message.engineIndex != message.activeEngine || message.engineIndex != customLookAndFeel.getActiveEngine()
        || customArtPending)
        return;

    backgroundOff = message.backpanelOff;
    backgroundOn = message.backpanelOn;
    resetHqLitOverlayCache();
    traceSince ("editor_active_theme_ready_ms", constructionStartMs, "engine=" + juce::String (message.engineIndex));
    repaint();
}
